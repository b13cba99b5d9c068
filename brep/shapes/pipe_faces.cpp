/*
 * Makes the geometry of pipes, cylinders and cones: section planes with their circles, surfaces of
 * revolution, and the faces that lie on them. The public functions mostly prepare arguments for a
 * few shared helpers: disc and annulus go through planar_circle_face, cone and cylinder sides
 * through side_face, and the swept surfaces end in revolve. pipe_start_frame_line chooses axes and
 * leaves the rest to pipe_start_plane_and_circle. Nothing is kept between calls, and results reach
 * the out pointers only after the last step that can fail.
 */
#include "brep/shapes/pipe_faces.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/shapes/revolved_faces.h"
#include "brep/shapes/sweep_numerics.h"
#include "gco/records/generator.h"
#include "gco/vector_algebra.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The fourth coefficient makes n . x + d = 0 hold at org: normal (0, 0, 1) through z = 5 gives d =
// -5.
gco::plane* plane_through(const double n[3], const double org[3], const double u[3],
                          const double v[3]) {
  return create_plane(2500, n[0], n[1], n[2], -vec_dot(n, org), org, u, v);
}

gco::string* two_point_string(const double a[3], const double b[3]) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({{302, 2, pts}});
}

// A surface of revolution about axis with a copy of the curve as generator; the caller
// keeps axis and curve.
gco::srevolution* revolve(gco::string* axis, int curve_type, void* curve, double start,
                          double end) {
  if (!axis || !curve) return nullptr;
  // The generator is only a carrier for building the surface and is released below whether or not
  // the surface was made.
  gco::generator* gen = create_generator(1200, curve_type, &curve);
  gco::srevolution* sr = nullptr;
  if (gen && gen->curve) sr = create_srevolution(1300, start, end, &axis, &gen);
  if (gen) free_generator(&gen);
  return sr;
}

// The generator string from P0 + r0 R to P1 + r1 R revolved about P0-P1.
gco::srevolution* lateral_surface(const double P0[3], const double P1[3], const double R[3],
                                  double r0, double r1, double start, double end) {
  double g0[3], g1[3];
  for (int i = 0; i < 3; ++i) {
    g0[i] = P0[i] + r0 * R[i];
    g1[i] = P1[i] + r1 * R[i];
  }
  gco::string* axis = two_point_string(P0, P1);
  gco::string* gen = two_point_string(g0, g1);
  gco::srevolution* sr = axis && gen ? revolve(axis, GCO_STRING, gen, start, end) : nullptr;
  if (axis) free_string(&axis);
  if (gen) free_string(&gen);
  return sr;
}

// The disc or annulus: loops of half circles, outer (upper, lower) then inner reversed.
int planar_circle_face(const double C[3], const double X[3], const double Y[3], const double N[3],
                       const double* radii, int nloops, int solid, int surface,
                       const int* edges, gco::plane** plane_out, gco::face** face_out) {
  if (!C || !X || !Y || !N || !edges || !plane_out || !face_out) return -1;
  // The sign of the first edge speaks for the whole face, so all edges must carry the same one.
  // Edges -7, -8 become uses 7, 8 with face direction -1.
  const int sign = edges[0] < 0 ? -1 : 1;
  std::vector<gco::pcurve*> curves(2 * nloops, nullptr);
  std::vector<int> uses, dirs, loops;
  uv_arc_pcurve(0.0, kPi, radii[0], &curves[0]);
  uv_arc_pcurve(kPi, 2.0 * kPi, radii[0], &curves[1]);
  if (nloops == 2) {
    // The inner circle runs through negative angles, against the outer one, to match the direction
    // -1 its uses get below.
    uv_arc_pcurve(0.0, -kPi, radii[1], &curves[2]);
    uv_arc_pcurve(-kPi, -2.0 * kPi, radii[1], &curves[3]);
  }
  for (int l = 0; l < nloops; ++l) {
    loops.push_back(2);
    for (int k = 0; k < 2; ++k) {
      uses.push_back(edges[2 * l + k] * sign);
      dirs.push_back(l == 0 ? 1 : -1);
    }
  }
  gco::plane* pl = plane_through(N, C, X, Y);
  if (!pl) {
    // The curves have not yet gone to make_face_with_loops, so this exit has to release them
    // itself.
    free_uv_curve_list(curves);
    return -1;
  }
  gco::face* f = nullptr;
  if (make_face_with_loops(solid, surface, sign, loops, uses, dirs, curves, &f) != 0) {
    free_plane(&pl);
    return -1;
  }
  *plane_out = pl;
  *face_out = f;
  return 0;
}

int side_face(const double P0[3], const double P1[3], const double R[3], double r0, double r1,
              double start, double end, int solid, int surface, const int edges[4],
              const int dirs[4], int dirn, gco::srevolution** surface_out, gco::face** face_out) {
  if (!P0 || !P1 || !R || !edges || !surface_out || !face_out) return -1;
  gco::srevolution* sr = lateral_surface(P0, P1, R, r0, r1, start, end);
  if (!sr) return -1;
  gco::face* f = nullptr;
  // The uv box must match the surface's own parameters: u runs 0 to 1 along the two-point
  // generator, and v takes the same start and end angles that lateral_surface received.
  if (uv_rectangle_face(0.0, 1.0, start, end, solid, surface, edges, dirs, dirn, &f) != 0) {
    free_srevolution(&sr);
    return -1;
  }
  *surface_out = sr;
  *face_out = f;
  return 0;
}

}  // namespace

// Leaving out the smallest component of D keeps q1 well away from zero length: for a unit D it is
// at least sqrt(2/3) long before normalising. D = (0, 0, 1) gives k = 0, i = 1, j = 2, so Q1 = (0,
// 1, 0), the second axis is (-1, 0, 0), and the plane normal Q1 x Q2 points along D again.
int pipe_start_frame_line(const double S[3], const double D[3], double radius, double Q1[3],
                          gco::plane** plane_out, gco::conic* arcs_out[2]) {
  if (!S || !D || !Q1) return -1;
  int k = 0;
  for (int c = 1; c < 3; ++c)
    if (std::fabs(D[c]) < std::fabs(D[k])) k = c;
  const int i = k == 0 ? 1 : 0;
  const int j = 3 - k - i;
  double q1[3] = {0.0, 0.0, 0.0}, q2[3];
  q1[i] = D[j];
  q1[j] = -D[i];
  if (vec_normalize(q1) != 0) return -1;
  if (vec_unit_cross(D, q1, q2, 0.001) != 0) return -1;
  if (pipe_start_plane_and_circle(S, radius, q1, q2, plane_out, arcs_out) != 0) return -1;
  // Q1 is written last, so a failure in the plane or the arcs leaves the caller's vector as it
  // was.
  for (int c = 0; c < 3; ++c) Q1[c] = q1[c];
  return 0;
}

int pipe_start_plane_and_circle(const double C[3], double radius, const double X[3],
                                const double Y[3], gco::plane** plane_out,
                                gco::conic* arcs_out[2]) {
  if (!C || !X || !Y || !plane_out || !arcs_out) return -1;
  double N[3];
  if (vec_unit_cross(X, Y, N, 1e-6) != 0) return -1;
  // build_axis_system works on copies of the axes, so the plane below is still built from the
  // caller's X and Y.
  double x[3] = {X[0], X[1], X[2]}, y[3] = {Y[0], Y[1], Y[2]}, local[3], m[9];
  if (build_axis_system(C, x, y, local, m) != 0) return -1;
  const double two_pi = 8.0 * std::atan(1.0);
  // Both arcs share centre, radius and matrix, so they meet exactly at the angles 0 and pi. local
  // is the centre in the conic's own frame, not in model space.
  gco::conic* a0 = create_conic(200, local, radius, 0.0, two_pi / 2.0, m);
  gco::conic* a1 = create_conic(200, local, radius, two_pi / 2.0, two_pi, m);
  gco::plane* pl = plane_through(N, C, X, Y);
  // All three records are attempted before the test, so whichever of them exist are released
  // together.
  if (!a0 || !a1 || !pl) {
    if (a0) free_conic(&a0);
    if (a1) free_conic(&a1);
    if (pl) free_plane(&pl);
    return -1;
  }
  *plane_out = pl;
  arcs_out[0] = a0;
  arcs_out[1] = a1;
  return 0;
}

// R has to be a unit vector square to the line, or the swept radius differs from radius. With
// radius 2 and R = (0, 1, 0) the line (0, 0, 0) to (5, 0, 0) gets the generator (0, 2, 0) to (5,
// 2, 0).
int create_pipe_line_surface(const gco::string* centre_line, const double R[3], double radius,
                             double start, double end, gco::srevolution** out) {
  if (!centre_line || !R || !out || centre_line->nsections < 1 || !centre_line->sections ||
      centre_line->sections[0].npoints < 2 || !centre_line->sections[0].points)
    return -1;
  gco::string* axis = const_cast<gco::string*>(centre_line);
  gco::string* gen = copy_string(&axis);
  if (!gen) return -1;
  gco::string_section& sec = gen->sections[0];
  for (int p = 0; p < sec.npoints; ++p)
    for (int c = 0; c < 3; ++c) sec.points[3 * p + c] += radius * R[c];
  gco::srevolution* sr = revolve(axis, GCO_STRING, gen, start, end);
  free_string(&gen);
  if (!sr) return -1;
  *out = sr;
  return 0;
}

// Angle 0 leaves the generator where it stands, so half_arc must be the section at the start of
// the centre arc. An arc from pi/2 to pi therefore sweeps 0 to pi/2, not its own angles.
int create_pipe_arc_surface(const gco::conic* centre_arc, const gco::conic* half_arc,
                            gco::srevolution** out) {
  if (!centre_arc || !half_arc || !out) return -1;
  double C[3], X[3], Y[3], Z[3], C1[3];
  mat3_mult_vec_axes(centre_arc->vertex, &centre_arc->orient[0][0], C, X, Y, Z);
  vec_add(C, Z, C1);
  gco::string* axis = two_point_string(C, C1);
  // A failed axis needs no test of its own, because revolve returns null for a null axis.
  gco::srevolution* sr =
      revolve(axis, GCO_CONIC, const_cast<gco::conic*>(half_arc), 0.0,
              centre_arc->end_angle - centre_arc->start_angle);
  if (axis) free_string(&axis);
  if (!sr) return -1;
  *out = sr;
  return 0;
}

int plane_of_conic(const gco::conic* c, gco::plane** out) {
  if (!c || !out) return -1;
  double C[3], X[3], Y[3], Z[3];
  // The stored centre is in the conic's frame, so it has to be turned into model space before it
  // can serve as the plane's origin.
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], C, X, Y, Z);
  gco::plane* pl = plane_through(Z, C, X, Y);
  if (!pl) return -1;
  *out = pl;
  return 0;
}

int create_circle_plane_face(const double C[3], const double X[3], const double Y[3],
                             const double N[3], double radius, int solid, int surface,
                             const int edges[2], gco::plane** plane_out, gco::face** face_out) {
  const double radii[1] = {radius};
  return planar_circle_face(C, X, Y, N, radii, 1, solid, surface, edges, plane_out, face_out);
}

int create_annulus_plane_face(const double C[3], const double X[3], const double Y[3],
                              const double N[3], double inner_radius, double outer_radius,
                              int solid, int surface, const int edges[4], gco::plane** plane_out,
                              gco::face** face_out) {
  // The order is swapped against the parameters because planar_circle_face takes the first radius
  // as the outer loop.
  const double radii[2] = {outer_radius, inner_radius};
  return planar_circle_face(C, X, Y, N, radii, 2, solid, surface, edges, plane_out, face_out);
}

int create_cone_side_face(const double P0[3], const double P1[3], const double R[3], double r0,
                          double r1, double start, double end, int solid, int surface,
                          const int edges[4], gco::srevolution** surface_out,
                          gco::face** face_out) {
  // Tested here as well as in side_face, because the next line already reads edges[1].
  if (!edges) return -1;
  const int dirs[4] = {1, edges[1] > 0 ? 1 : 0, -1, -1};
  return side_face(P0, P1, R, r0, r1, start, end, solid, surface, edges, dirs, -1, surface_out,
                   face_out);
}

int create_cylinder_side_face(const double P0[3], const double P1[3], const double R[3],
                              double radius, double start, double end, int solid, int surface,
                              const int edges[4], gco::srevolution** surface_out,
                              gco::face** face_out) {
  const int dirs[4] = {1, 1, -1, -1};
  // The sign of radius only selects the face direction: -3 gives the same surface as 3, with
  // direction 1 instead of -1.
  const int dirn = radius < 0.0 ? 1 : -1;
  const double r = std::fabs(radius);
  return side_face(P0, P1, R, r, r, start, end, solid, surface, edges, dirs, dirn, surface_out,
                   face_out);
}
