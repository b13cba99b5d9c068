/*
 * Builds B-rep blocks for boxes, cones, cylinders, tubes and spheres. The create routines check
 * the kind and the radii of a request and choose a layout; the layout finds its corner points,
 * allocates a block of fixed size and fills numbered slots with surfaces, faces, curves, edges and
 * vertices. Round shapes are split into two halves at angles 0 and pi of a frame from
 * rotation_axis_frame, so their seams lie at + and - X. Records refer to each other by slot
 * number, so the tables of a layout must agree with one another. Once the slots are allocated,
 * each layout ends in scratch::hand_over, which gets the success flag.
 */
#include "brep/shapes/primitives_brep.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/shapes/block_faces.h"
#include "brep/shapes/pipe_faces.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_range.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Radii at or below this (model units, not scaled) make an apex or a plain cylinder.
constexpr double kSmallRadius = 0.01;
// A radius that is not positive bounds nothing: its circles and discs collapse to points.
bool bounds_nothing(double r) { return !(r > 0.0); }

using scratch::frame_arc;
using scratch::put;
using scratch::uv_line;

// One straight or circular edge of a rotational layout with its curve.
struct edge_def {
  // pos and curve are the slots of the edge and of its curve, v0 and v1 those of the start and end
  // vertex, f0 and f1 those of the two faces that meet there. The points are borrowed, mostly from
  // local arrays of the layout, so a table must not outlive the call that made it.
  int pos, curve;
  bool arc;
  const double* a;  // arc centre, or line start
  const double* b;  // line end (unused for arcs)
  double r, a0, a1;
  int v0, v1, f0, f1;
};
// The edges listed must be the ones that name this vertex as v0 or v1 in the edge table.
struct vertex_def {
  int pos;
  const double* p;
  std::vector<int> edges;
};

// X, Y, Z matter for the arcs alone: angle 0 lies on X and pi / 2 on Y, with the arc centre taken
// from the row. A failure leaves the earlier edges in the block for the caller's hand_over to deal
// with.
bool put_edges(gco_block* b, const std::vector<edge_def>& edges, const double X[3],
               const double Y[3], const double Z[3]) {
  for (const edge_def& e : edges) {
    void* curve = e.arc ? static_cast<void*>(frame_arc(e.a, e.r, e.a0, e.a1, X, Y, Z))
                        : static_cast<void*>(scratch::line_string(e.a, e.b));
    if (!put(b, e.curve, e.arc ? GCO_CONIC : GCO_STRING, curve)) return false;
    if (!scratch::put_edge(b, e.pos, e.curve, e.f0, e.f1, e.v0, e.v1)) return false;
  }
  return true;
}

bool put_vertices(gco_block* b, const std::vector<vertex_def>& verts) {
  for (const vertex_def& v : verts)
    if (!scratch::put_vertex(b, v.pos, v.p, v.edges.data(), static_cast<int>(v.edges.size())))
      return false;
  return true;
}

// Takes two neighbouring slots, the plane at plane_pos and the face after it. The uses carry a
// sign: the layouts pass negative ones at the base and positive ones at the top, since the same
// arcs seen from outside run the other way round there.
bool disc_face(gco_block* b, const double C[3], const double X[3], const double Y[3],
               const double Z[3], double r, int plane_pos, std::vector<int> uses) {
  gco::plane* pl = nullptr;
  gco::face* f = nullptr;
  if (create_circle_plane_face(C, X, Y, Z, r, 0, plane_pos, uses.data(), &pl, &f) != 0) return false;
  return put(b, plane_pos, GCO_PLANE, pl) && put(b, plane_pos + 1, GCO_FACE, f);
}

// Of the four uses the two outer arcs come first and then the two of the hole, as in {-13, -14,
// -20, -19}, where 13 and 14 lie on the outer radius.
bool annulus_face(gco_block* b, const double C[3], const double X[3], const double Y[3],
                  const double Z[3], double ri, double ro, int plane_pos, std::vector<int> uses) {
  gco::plane* pl = nullptr;
  gco::face* f = nullptr;
  if (create_annulus_plane_face(C, X, Y, Z, ri, ro, 0, plane_pos, uses.data(), &pl, &f) != 0)
    return false;
  return put(b, plane_pos, GCO_PLANE, pl) && put(b, plane_pos + 1, GCO_FACE, f);
}

// The uses go round the half side: straight edge at a0, arc at E, straight edge at a1, arc at S. A
// 0 stands for a side that has shrunk to a point, as at an apex.
bool cone_face(gco_block* b, const double S[3], const double E[3], const double X[3], double r1,
               double r2, double a0, double a1, int surf_pos, std::vector<int> uses) {
  gco::srevolution* sr = nullptr;
  gco::face* f = nullptr;
  if (create_cone_side_face(S, E, X, r1, r2, a0, a1, 0, surf_pos, uses.data(), &sr, &f) != 0)
    return false;
  return put(b, surf_pos, GCO_SREVOLUTION, sr) && put(b, surf_pos + 1, GCO_FACE, f);
}

// The order of uses is that of cone_face. The sign of the radius tells the outer wall from the
// bore: tube_layout passes r2 for the one and -r1 for the other.
bool cylinder_face(gco_block* b, const double S[3], const double E[3], const double X[3],
                   double signed_r, double a0, double a1, int surf_pos, std::vector<int> uses) {
  gco::srevolution* sr = nullptr;
  gco::face* f = nullptr;
  if (create_cylinder_side_face(S, E, X, signed_r, a0, a1, 0, surf_pos, uses.data(), &sr, &f) != 0)
    return false;
  return put(b, surf_pos, GCO_SREVOLUTION, sr) && put(b, surf_pos + 1, GCO_FACE, f);
}

void axis_point(const double C[3], const double X[3], double s, double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = C[k] + s * X[k];
}

// Checks that the record is a primitive solid with data, but not which kind it is. The cast holds
// just for kinds that store a prot, so the kind has to be settled by the caller.
const gco::prot* request_prot(const gco_slot* request) {
  if (!request || !request->record) return nullptr;
  const auto* p = static_cast<const gco::psol*>(request->record);
  if (p->rec_type != GCO_PSOL || !p->prim) return nullptr;
  return static_cast<const gco::prot*>(p->prim);
}

// The kind of a primitive request, or 0 when it holds none.
int request_kind(const gco_slot* request) {
  // 0 matches none of the kinds the create routines ask for, so an empty request fails the same
  // test as a wrong one.
  if (!request || !request->record) return 0;
  const auto* p = static_cast<const gco::psol*>(request->record);
  return p->rec_type == GCO_PSOL && p->prim ? p->kind : 0;
}

// Radii come as arguments and not from the request, because a plain cylinder uses this layout with
// its outer radius at both ends.
int frustum_layout(const gco_slot* request, const double S[3], const double E[3], double r1,
                   double r2, gco_block* out) {
  double X[3], Y[3], Z[3];
  if (rotation_axis_frame(S, E, X, Y, Z) != 0) return -1;
  double P0[3], P1[3], P2[3], P3[3];
  // The two points at each end lie at angles 0 and pi, where the half arcs meet: P0 and P1 at S,
  // P2 and P3 at E.
  axis_point(S, X, r1, P0);
  axis_point(S, X, -r1, P1);
  axis_point(E, X, r2, P2);
  axis_point(E, X, -r2, P3);
  gco_block b;
  // Slot 0 is the solid, 1 to 8 hold surface and face pairs, 9 to 14 edges, 15 to 20 their curves
  // in the same order and 21 to 24 vertices: 25 in all.
  if (!scratch::alloc_slots(request->header, request->id, 25, &b)) return -1;
  // The second arc at each end runs back from angle pi to the start, so its vertices are those of
  // the first exchanged: edge 9 goes 21 to 22 and edge 10 goes 22 to 21.
  const std::vector<edge_def> edges = {
      {9, 15, true, S, nullptr, r1, 0.0, kPi, 21, 22, 2, 6},
      {10, 16, true, S, nullptr, r1, kPi, 2 * kPi, 22, 21, 2, 8},
      {11, 17, false, P0, P2, 0, 0, 0, 21, 23, 6, 8},
      {12, 18, false, P1, P3, 0, 0, 0, 22, 24, 6, 8},
      {13, 19, true, E, nullptr, r2, 0.0, kPi, 23, 24, 4, 6},
      {14, 20, true, E, nullptr, r2, kPi, 2 * kPi, 24, 23, 4, 8}};
  const std::vector<vertex_def> verts = {
      {21, P0, {9, 10, 11}}, {22, P1, {9, 10, 12}}, {23, P2, {11, 13, 14}}, {24, P3, {12, 13, 14}}};
  // Both side faces use the straight edges 11 and 12, in exchanged places: the half from pi to 2
  // pi begins where the first one ends.
  const bool ok = scratch::put_solid(&b, {2, 4, 6, 8}) &&
                  disc_face(&b, S, X, Y, Z, r1, 1, {-9, -10}) &&
                  disc_face(&b, E, X, Y, Z, r2, 3, {13, 14}) &&
                  cone_face(&b, S, E, X, r1, r2, 0.0, kPi, 5, {11, 13, 12, 9}) &&
                  cone_face(&b, S, E, X, r1, r2, kPi, 2 * kPi, 7, {12, 14, 11, 10}) &&
                  put_edges(&b, edges, X, Y, Z) && put_vertices(&b, verts);
  return scratch::hand_over(ok, &b, out);
}

// The cone of radius r at B with its apex at A.
int apex_layout(const gco_slot* request, const double B[3], const double A[3], double r,
                gco_block* out) {
  // The axis runs from the base circle to the apex, so the layout also serves a cone whose circle
  // is at the top point: the caller exchanges the two points.
  double X[3], Y[3], Z[3];
  if (rotation_axis_frame(B, A, X, Y, Z) != 0) return -1;
  double P0[3], P1[3];
  axis_point(B, X, r, P0);
  axis_point(B, X, -r, P1);
  gco_block b;
  // One disc and two half sides take slots 1 to 6, then four edges, four curves and three vertices
  // make 18.
  if (!scratch::alloc_slots(request->header, request->id, 18, &b)) return -1;
  const std::vector<edge_def> edges = {
      {7, 11, true, B, nullptr, r, 0.0, kPi, 15, 16, 2, 4},
      {8, 12, true, B, nullptr, r, kPi, 2 * kPi, 16, 15, 2, 6},
      {9, 13, false, P0, A, 0, 0, 0, 15, 17, 4, 6},
      {10, 14, false, P1, A, 0, 0, 0, 16, 17, 4, 6}};
  // The apex at 17 joins just the two straight edges, as no arc is made there.
  const std::vector<vertex_def> verts = {{15, P0, {7, 8, 9}}, {16, P1, {7, 8, 10}}, {17, A, {9, 10}}};
  // The half sides have the radius 0 at their far end and a 0 use in the place where the frustum
  // has its top arc.
  const bool ok = scratch::put_solid(&b, {2, 4, 6}) &&
                  disc_face(&b, B, X, Y, Z, r, 1, {-7, -8}) &&
                  cone_face(&b, B, A, X, r, 0.0, 0.0, kPi, 3, {9, 0, 10, 7}) &&
                  cone_face(&b, B, A, X, r, 0.0, kPi, 2 * kPi, 5, {10, 0, 9, 8}) &&
                  put_edges(&b, edges, X, Y, Z) && put_vertices(&b, verts);
  return scratch::hand_over(ok, &b, out);
}

// r1 is the bore and r2 the outer radius. The bore repeats the outer wall's pattern: its edges lie
// six slots after the matching outer ones, its vertices four and its side faces four.
int tube_layout(const gco_slot* request, const double S[3], const double E[3], double r1,
                double r2, gco_block* out) {
  double X[3], Y[3], Z[3];
  if (rotation_axis_frame(S, E, X, Y, Z) != 0) return -1;
  double P[8][3];
  // The first four points lie on the outer wall and the last four on the bore, in the order of the
  // vertex slots 37 to 44.
  axis_point(S, X, r2, P[0]);
  axis_point(S, X, -r2, P[1]);
  axis_point(E, X, r2, P[2]);
  axis_point(E, X, -r2, P[3]);
  axis_point(S, X, r1, P[4]);
  axis_point(S, X, -r1, P[5]);
  axis_point(E, X, r1, P[6]);
  axis_point(E, X, -r1, P[7]);
  gco_block b;
  // One solid, six surface and face pairs, twelve edges, twelve curves and eight vertices.
  if (!scratch::alloc_slots(request->header, request->id, 45, &b)) return -1;
  const std::vector<edge_def> edges = {
      {13, 25, true, S, nullptr, r2, 0.0, kPi, 37, 38, 2, 6},
      {14, 26, true, S, nullptr, r2, kPi, 2 * kPi, 38, 37, 2, 8},
      {15, 27, false, P[0], P[2], 0, 0, 0, 37, 39, 6, 8},
      {16, 28, false, P[1], P[3], 0, 0, 0, 38, 40, 6, 8},
      {17, 29, true, E, nullptr, r2, 0.0, kPi, 39, 40, 4, 6},
      {18, 30, true, E, nullptr, r2, kPi, 2 * kPi, 40, 39, 4, 8},
      {19, 31, true, S, nullptr, r1, 0.0, kPi, 41, 42, 2, 10},
      {20, 32, true, S, nullptr, r1, kPi, 2 * kPi, 42, 41, 2, 12},
      {21, 33, false, P[4], P[6], 0, 0, 0, 41, 43, 10, 12},
      {22, 34, false, P[5], P[7], 0, 0, 0, 42, 44, 10, 12},
      {23, 35, true, E, nullptr, r1, 0.0, kPi, 43, 44, 4, 10},
      {24, 36, true, E, nullptr, r1, kPi, 2 * kPi, 44, 43, 4, 12}};
  const std::vector<vertex_def> verts = {
      {37, P[0], {13, 14, 15}}, {38, P[1], {13, 14, 16}}, {39, P[2], {15, 17, 18}},
      {40, P[3], {16, 17, 18}}, {41, P[4], {19, 20, 21}}, {42, P[5], {19, 20, 22}},
      {43, P[6], {21, 23, 24}}, {44, P[7], {22, 23, 24}}};
  // The end rings at 2 and 4 tie the two walls together: each has arcs of both, while a side face
  // stays on one wall.
  const bool ok = scratch::put_solid(&b, {2, 4, 6, 8, 10, 12}) &&
                  annulus_face(&b, S, X, Y, Z, r1, r2, 1, {-13, -14, -20, -19}) &&
                  annulus_face(&b, E, X, Y, Z, r1, r2, 3, {17, 18, 24, 23}) &&
                  cylinder_face(&b, S, E, X, r2, 0.0, kPi, 5, {15, 17, 16, 13}) &&
                  cylinder_face(&b, S, E, X, r2, kPi, 2 * kPi, 7, {16, 18, 15, 14}) &&
                  cylinder_face(&b, S, E, X, -r1, 0.0, kPi, 9, {21, 23, 22, 19}) &&
                  cylinder_face(&b, S, E, X, -r1, kPi, 2 * kPi, 11, {22, 24, 21, 20}) &&
                  put_edges(&b, edges, X, Y, Z) && put_vertices(&b, verts);
  return scratch::hand_over(ok, &b, out);
}

// Half meridian of the sphere over a0..a1: from the pole C - r Z through C + r X (0..pi).
gco::conic* meridian(const double C[3], double r, const double X[3], const double Y[3],
                     const double Z[3], double a0, double a1) {
  // With -Z and X as the first two axes the third must be -Y to stay right-handed. Angle 0 is the
  // pole at -Z, pi / 2 the point on +X and pi the pole at +Z; from pi to 2 pi the arc comes back
  // down through -X.
  double mZ[3], mY[3];
  for (int k = 0; k < 3; ++k) {
    mZ[k] = -Z[k];
    mY[k] = -Y[k];
  }
  return frame_arc(C, r, a0, a1, mZ, X, mY);
}

// One half of the sphere between the rotation angles a0 and a1: the surface of revolution
// of the meridian about C -> C + Z and a face of four uses, the second and fourth the
// collapsed sides at the poles. The sign of uses[0] gives the use directions.
bool build_sphere_half_face(gco_block* b, const double C[3], double r, const double X[3],
                            const double Y[3], const double Z[3], double a0, double a1,
                            int surf_pos, const int uses[4]) {
  // Each half has its own copy of the meridian from 0 to pi as generator, apart from the edge
  // curves in slots 7 and 8.
  if (!scratch::put_revolution(b, surf_pos, C, Z, meridian(C, r, X, Y, Z, 0.0, kPi), a0, a1)) return false;
  gco::face* f = create_face(2100, 0, surf_pos, 1, 4, -1);
  if (!put(b, surf_pos + 1, GCO_FACE, f)) return false;
  // One sign serves the whole face. Uses {-6, 0, -5, 0} give s = -1, so the edges are stored as 6,
  // 0, 5, 0 with directions -1, 0, -1, 0.
  const int s = uses[0] < 0 ? -1 : 1;
  f->nedges[0] = 4;
  const double corners[5][2] = {{0, a0}, {kPi, a0}, {kPi, a1}, {0, a1}, {0, a0}};
  // The pole sides have edge 0 and direction 0 but still get a uv curve, since in the (generator,
  // rotation) rectangle they have full length and the loop would not close without them.
  for (int k = 0; k < 4; ++k) {
    f->edgeptr[k] = uses[k] * s;
    f->direction[k] = (k % 2 == 0) ? s : 0;
    f->edgecurve[k] = uv_line(corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1]);
    if (!f->edgecurve[k]) return false;
  }
  return true;
}

}  // namespace

// Z points from A to B, and X and Y are chosen from Z alone, so the same axis direction gives the
// same seam position. For (0, 0, 0) and (0, 0, 5) the result is X = (1, 0, 0), Y = (0, 1, 0), Z =
// (0, 0, 1). Outputs are untouched on failure.
int rotation_axis_frame(const double A[3], const double B[3], double X[3], double Y[3],
                        double Z[3]) {
  double z[3];
  vec_sub(B, A, z);
  // The limit is on the squared length, so points closer than about 0.0003 units count as one.
  if (vec_dot(z, z) < 1e-7) {
    progress_error("rotation axis calculation failure\n");
    progress_error("points %f %f %f,  %f %f %f\n", A[0], A[1], A[2], B[0], B[1], B[2]);
    return -1;
  }
  vec_normalize(z);
  int i, j;
  // Picks the two largest components of z as i and j. Exchanging them with one sign turned gives a
  // vector square to z, as z[j] z[i] - z[i] z[j] = 0, and it cannot vanish because the largest
  // component is in it. For z = (1, 0, 0) it is (0, -1, 0).
  if (std::fabs(z[2]) > std::fabs(z[1])) {
    i = 2;
    j = std::fabs(z[1]) > std::fabs(z[0]) ? 1 : 0;
  } else {
    i = 1;
    j = std::fabs(z[2]) > std::fabs(z[0]) ? 2 : 0;
  }
  double xp[3] = {0.0, 0.0, 0.0}, y[3], x[3];
  xp[j] = z[i];
  xp[i] = -z[j];
  vec_cross(z, xp, y);
  if (vec_normalize(y) != 0) return -1;
  vec_cross(y, z, x);
  for (int k = 0; k < 3; ++k) {
    X[k] = x[k];
    Y[k] = y[k];
    Z[k] = z[k];
  }
  return 0;
}

// Directions need not be unit vectors: the true side is L times the length of the direction.
int build_box_brep(const entity_header* source, int solid_slot_id, const double origin[3],
                   const double D1[3], const double D2[3], const double D3[3],
                   const double L[3], gco_block* out) {
  if (!origin || !D1 || !D2 || !D3 || !L || !out) return -1;
  // The uv curves measure along unit directions; a direction too short to scale is passed
  // as it is, so the face maker reports the degenerate plane.
  double D[3][3], len[3];
  const double* raw[3] = {D1, D2, D3};
  for (int a = 0; a < 3; ++a) {
    const double n = vec_norm(raw[a]);
    const double f = n > 1e-12 ? 1.0 / n : 1.0;
    for (int k = 0; k < 3; ++k) D[a][k] = raw[a][k] * f;
    // The length taken out of the direction goes into the side, so the corners do not move: a
    // direction of length 2 with L = 3 becomes a unit direction and a side of 6.
    len[a] = L[a] * (n > 1e-12 ? n : 1.0);
  }
  // Corners 1, 2 and 3 lie one side away from the origin along D1, D2 and D3; 4 is D1 + D2, 5 is
  // D2 + D3, 6 is D1 + D3 and 7 the far corner. The tables below name corners by these numbers.
  double C[8][3];
  for (int k = 0; k < 3; ++k) {
    C[0][k] = origin[k];
    C[1][k] = C[0][k] + len[0] * D[0][k];
    C[2][k] = C[0][k] + len[1] * D[1][k];
    C[3][k] = C[0][k] + len[2] * D[2][k];
    C[4][k] = C[1][k] + len[1] * D[1][k];
    C[5][k] = C[2][k] + len[2] * D[2][k];
    C[6][k] = C[3][k] + len[0] * D[0][k];
    C[7][k] = C[6][k] + len[1] * D[1][k];
  }
  double n12[3];
  vec_cross(D1, D2, n12);
  // Negative for a left-handed set of directions. The face table is written for a right-handed
  // box, so the sign goes to the face maker along with each row.
  const int s = vec_dot(n12, D3) < 0.0 ? -1 : 1;

  gco_block b;
  if (!scratch::alloc_slots(source, solid_slot_id, 45, &b)) return -1;
  bool ok = scratch::put_solid(&b, {2, 4, 6, 8, 10, 12});
  // A face starts at a corner and spans two directions by index, with u x v pointing out of a
  // right-handed box. The edges follow its border from that corner: first along u, then the far
  // side, back, and home.
  struct face_row {
    int corner, u, v;
    int edges[4];
  };
  // The first face starts at the origin with u = D2 and v = D1, so u x v is -D3, outward at the
  // bottom. Its edges join corners 0 and 2 (13), 2 and 4 (14), 1 and 4 (15), 0 and 1 (16).
  static const face_row faces[6] = {{0, 1, 0, {13, 14, 15, 16}}, {0, 2, 1, {17, 18, 19, 13}},
                                    {0, 0, 2, {16, 20, 21, 17}}, {3, 0, 1, {21, 22, 23, 18}},
                                    {1, 1, 2, {15, 24, 22, 20}}, {2, 2, 0, {19, 23, 24, 14}}};
  for (int i = 0; ok && i < 6; ++i) {
    const face_row& r = faces[i];
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    ok = create_block_face(C[r.corner], D[r.u], D[r.v], len[r.u], len[r.v], 0, 2 * i + 1,
                           r.edges, s, &pl, &f) == 0 &&
         put(&b, 2 * i + 1, GCO_PLANE, pl) && put(&b, 2 * i + 2, GCO_FACE, f);
    if (ok)
      for (int k = 0; k < 4; ++k)
        if (f->edgecurve[k]) {
          f->edgecurve[k]->planar = 1;
          f->edgecurve[k]->iges_type = 1;
        }
  }
  struct edge_row {
    // from and to are corner numbers, turned into vertex slots by adding 37; f0 and f1 are already
    // face slots.
    int from, to, f0, f1;
  };
  // Row k is the edge in slot 13 + k with its line in 25 + k. Its two faces must be the ones whose
  // rows list that edge: 13 stands in the first two faces, in slots 2 and 4.
  static const edge_row edges[12] = {{0, 2, 2, 4},  {2, 4, 2, 12}, {1, 4, 2, 10}, {0, 1, 2, 6},
                                     {0, 3, 4, 6},  {3, 5, 4, 8},  {2, 5, 4, 12}, {1, 6, 6, 10},
                                     {3, 6, 6, 8},  {6, 7, 8, 10}, {5, 7, 8, 12}, {4, 7, 10, 12}};
  for (int k = 0; ok && k < 12; ++k) {
    const edge_row& e = edges[k];
    ok = put(&b, 25 + k, GCO_STRING, scratch::line_string(C[e.from], C[e.to])) &&
         scratch::put_edge(&b, 13 + k, 25 + k, e.f0, e.f1, 37 + e.from, 37 + e.to);
  }
  // Row k lists the three edges that have corner k at an end; for corner 0 they are 13, 16 and 17.
  static const int vertex_edges[8][3] = {{13, 16, 17}, {15, 16, 20}, {13, 14, 19}, {17, 18, 21},
                                         {14, 15, 24}, {18, 19, 23}, {20, 21, 22}, {22, 23, 24}};
  for (int k = 0; ok && k < 8; ++k)
    ok = scratch::put_vertex(&b, 37 + k, C[k],
                             {vertex_edges[k][0], vertex_edges[k][1], vertex_edges[k][2]});
  return scratch::hand_over(ok, &b, out);
}

int create_proc_box_brep(const gco_slot* request, gco_block* out) {
  // The kind is tested before the cast below, since a box keeps its data in a ppipd and not in the
  // prot used by the round kinds.
  if (request_kind(request) != 2 || !out) {
    progress_error("create_proc_box_brep - the primitive is not a box\n");
    return -1;
  }
  const auto* p = static_cast<const gco::ppipd*>(static_cast<const gco::psol*>(request->record)->prim);
  return build_box_brep(request->header, request->id, p->origin, p->x_axis, p->y_axis, p->z_axis,
                        p->sizes, out);
}

// Takes the radii as they are; the choice between frustum and apex is made in
// create_proc_cone_brep.
int build_frustum_brep(const gco_slot* request, gco_block* out) {
  const gco::prot* p = request_prot(request);
  if (!p || !out) return -1;
  return frustum_layout(request, p->base_point, p->top_point, p->radius1, p->radius2, out);
}

// The circle is at the base point and the apex at the top point. radius2 is not looked at.
int build_apex_cone_brep(const gco_slot* request, gco_block* out) {
  const gco::prot* p = request_prot(request);
  if (!p || !out) return -1;
  return apex_layout(request, p->base_point, p->top_point, p->radius1, out);
}

// Expects radius1 to be the bore and smaller than radius2, which create_proc_cyl_brep checks
// before it calls.
int build_tube_brep(const gco_slot* request, gco_block* out) {
  const gco::prot* p = request_prot(request);
  if (!p || !out) return -1;
  return tube_layout(request, p->base_point, p->top_point, p->radius1, p->radius2, out);
}

// Chooses by the top radius first. With radii 5 and 3 it builds a frustum, with 5 and 0.005 a cone
// with its apex at the top, with 0 and 5 a cone with its apex at the base point. The base is
// tested just for being positive, so 0.005 and 5 is still a frustum.
int create_proc_cone_brep(gco_slot* request, gco_block* out) {
  if (request_kind(request) != 4 || !out) {
    progress_error("create_proc_cone_brep - the primitive is not a cone\n");
    return -1;
  }
  auto* p = static_cast<gco::prot*>(static_cast<gco::psol*>(request->record)->prim);
  if (p->radius2 > kSmallRadius) {
    // A base without radius would be a collapsed disc: the apex goes to the base instead.
    if (bounds_nothing(p->radius1))
      return apex_layout(request, p->top_point, p->base_point, p->radius2, out);
    return build_frustum_brep(request, out);
  }
  // This changes the caller's record, and does so before the base radius is tested, so the top
  // radius stays 0 even when the call then fails.
  p->radius2 = 0.0;
  if (bounds_nothing(p->radius1)) {
    progress_error("Error: cone with no base or top radius\n");
    return -1;
  }
  return build_apex_cone_brep(request, out);
}

int create_proc_cyl_brep(const gco_slot* request, gco_block* out) {
  if (request_kind(request) != 3 || !out) {
    progress_error("create_proc_cyl_brep - the primitive is not a cylinder\n");
    return -1;
  }
  const auto* p = static_cast<const gco::prot*>(static_cast<const gco::psol*>(request->record)->prim);
  // radius2 is the outer radius and radius1 the bore. The test is written so that a value that is
  // no number is refused too.
  if (bounds_nothing(p->radius2)) {
    progress_error("Error: cylinder radius %g is not positive\n", p->radius2);
    return -1;
  }
  // A bore of 0.01 or less is ignored and gives a solid cylinder. With an outer radius of 10, a
  // bore of 4 gives a tube and one of 10 is refused, as it would leave no wall.
  if (p->radius1 > kSmallRadius) {
    if (p->radius1 >= p->radius2) {
      progress_error("Error: cylinder bore radius %g not below its radius %g\n", p->radius1,
                     p->radius2);
      return -1;
    }
    return build_tube_brep(request, out);
  }
  // A plain cylinder is the frustum of equal radii; the prot keeps its first value.
  return frustum_layout(request, p->base_point, p->top_point, p->radius2, p->radius2, out);
}

int create_proc_sph_brep(const gco_slot* request, gco_block* out) {
  if (request_kind(request) != 1 || !out) {
    progress_error("create_proc_sph_brep - the primitive is not a sphere\n");
    return -1;
  }
  // The pointer needs no test: request_kind returned 1, which requires the same record type and
  // data that request_prot looks for.
  const double r = request_prot(request)->radius2;
  if (bounds_nothing(r)) {
    progress_error("Error: sphere radius %g is not positive\n", r);
    return -1;
  }
  return build_sphere_brep(request, out);
}

int build_sphere_brep(const gco_slot* request, gco_block* out) {
  const gco::prot* p = request_prot(request);
  if (!p || !out) return -1;
  const double* C = p->base_point;
  const double r = p->radius2;
  // A sphere has no axis of its own, so one is set along (1, 1, 1) from the centre. The poles and
  // the seam lie by that direction and the top point of the prot is not read.
  const double diag[3] = {C[0] + 1.0, C[1] + 1.0, C[2] + 1.0};
  double X[3], Y[3], Z[3];
  if (rotation_axis_frame(C, diag, X, Y, Z) != 0) return -1;
  gco_block b;
  if (!scratch::alloc_slots(request->header, request->id, 11, &b)) return -1;
  // Half one goes up edge 5 and down edge 6, both along their curves. Half two meets the same
  // edges from the other side, up against 6 and down against 5, hence the negative signs and the
  // changed order.
  const int uses_a[4] = {5, 0, 6, 0}, uses_b[4] = {-6, 0, -5, 0};
  bool ok = scratch::put_solid(&b, {2, 4}) &&
            build_sphere_half_face(&b, C, r, X, Y, Z, 0.0, kPi, 1, uses_a) &&
            build_sphere_half_face(&b, C, r, X, Y, Z, kPi, 2 * kPi, 3, uses_b) &&
            put(&b, 7, GCO_CONIC, meridian(C, r, X, Y, Z, 0.0, kPi)) &&
            put(&b, 8, GCO_CONIC, meridian(C, r, X, Y, Z, kPi, 2 * kPi)) &&
            scratch::put_edge(&b, 5, 7, 2, 4, 9, 10) && scratch::put_edge(&b, 6, 8, 2, 4, 10, 9);
  // The pole points are read back from the conic in slot 7, which must already be in the block:
  // its start becomes vertex 9 and its end vertex 10, as edge 5 names them.
  double ends[6];
  ok = ok && curve_end_points_by_id(&b, 7, ends) == 0 &&
       scratch::put_vertex(&b, 9, ends, {5, 6}) && scratch::put_vertex(&b, 10, ends + 3, {5, 6});
  return scratch::hand_over(ok, &b, out);
}
