/*
 * Builds a rectangular-to-round elbow as a sewn solid. create_rrel_shape takes the bend from
 * keywords or from an NLINE arc, checks the sizes, and has create_rrel_surfaces fill a scratch
 * block with ten surfaces. build_rrel_faces then turns these into faces, which are sewn and
 * appended to the caller's block. Curves and nets are all made on one set of break angles, so
 * neighbouring surfaces share whole columns of control points and meet exactly. The order of the
 * list array ties the two stages together: face directions, start corners and end arcs are picked
 * by its indices.
 */
#include "dbio/src/rezur/shapes/rrel.h"

#include <cmath>
#include <vector>

#include "brep/shapes/sheet_from_surface.h"
#include "dbio/src/rezur/shapes/procedural_edges.h"
#include "dbio/src/rezur/shapes/shape_keywords.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "dbio/src/rezur/shapes/shape_support.h"
#include "dbio/src/rezur/shapes/swept_control_points.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "geometry/curves/planes_lines.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Holds pointers into the caller's frame and centre, so it must not outlive them. theta is a
// divisor in point() and must not be 0; create_rrel_shape refuses such a bend beforehand.
struct bend_frame {
  const double *Y, *Z, *C;
  double R, theta;
  // Outward radial b(φ) and forward tangent t(φ) = Z x b.
  void radial(double a, double b[3], double db[3]) const {
    // At angle 0 the radial is -Y, from C back to the start centre, and its derivative is Z x -Y =
    // X, the travel at the start. At 90 degrees the radial has turned to X.
    double b0[3] = {-Y[0], -Y[1], -Y[2]}, zb[3];
    vec_cross(Z, b0, zb);
    for (int i = 0; i < 3; ++i) {
      b[i] = std::cos(a) * b0[i] + std::sin(a) * zb[i];
      db[i] = -std::sin(a) * b0[i] + std::cos(a) * zb[i];
    }
  }
  // The point at radius rho and height z (both linear in s = φ / Θ) at angle a, and its
  // derivative by a.
  void point(double a, double rho0, double rho1, double z0, double z1, double* p,
             double* d) const {
    double b[3], db[3];
    radial(a, b, db);
    // The derivative follows from the product rule, since radius, height and direction all change
    // with a. For rho from 400 to 350, halfway round gives rho = 375 and drho = -50 / theta.
    const double s = a / theta, rho = rho0 + (rho1 - rho0) * s, drho = (rho1 - rho0) / theta;
    const double z = z0 + (z1 - z0) * s, dz = (z1 - z0) / theta;
    for (int i = 0; i < 3; ++i) {
      p[i] = C[i] + rho * b[i] + z * Z[i];
      d[i] = drho * b[i] + rho * db[i] + dz * Z[i];
    }
  }
};

// A corner patch swept from the curves: net rows along the bend, quarter arcs across.
int corner_patch(gco_block* b, const gco::pcurve* def, const gco::pcurve* P,
                 const gco::pcurve* T, const gco::pcurve* R, std::vector<std::vector<double>>& net_out,
                 int* nrows_out) {
  const double range[2] = {0.0, kPi / 2};
  int m = 0, n = 0;
  double *tk = nullptr, *vk = nullptr, *patches = nullptr, *centres = nullptr;
  auto release = [&]() {
    delete[] tk;
    delete[] vk;
    delete[] patches;
    delete[] centres;
  };
  // One quarter arc has to span the patch (m = 1), because the net below has room for just three
  // columns. The four arrays are owned here, so each way out has to call release().
  if (eval_swept_circle_corners(def, P, T, R, range, &m, &n, &tk, &vk, &patches, &centres) != 0 ||
      m != 1) {
    release();
    progress_error("Unable to obtain derivatives for RREL surfaces\n");
    return -1;
  }
  // n cubic pieces along the bend share their end rows: n = 4 gives 13 rows. Each row holds three
  // points of x, y, z and weight.
  const int nrows = 3 * n + 1;
  std::vector<std::vector<double>> rows((size_t)nrows, std::vector<double>(12, 0.0));
  // These pointers refer to the storage of rows, which must not be resized while net is in use.
  std::vector<double*> net;
  for (auto& r : rows) net.push_back(r.data());
  // Places the patch corners in every third row, in columns 0 and 2. The last break has no patch
  // starting at it, so it reads the far corners of the last one: with n = 4, j = 4 uses patch 3
  // with a = 1 and fills row 12.
  for (int j = 0; j <= n; ++j)
    for (int c = 0; c <= 1; ++c) {
      const int jj = j < n ? j : n - 1, a = j < n ? 0 : 1;
      const double* s = patches + (size_t)jj * kSweptPatchDoubles + (2 * a + c) * 18;
      double* q = net[3 * j] + 8 * c;
      q[0] = s[0], q[1] = s[1], q[2] = s[2], q[3] = 1.0;
    }
  // The order matters: the points along the bend build on the corners, the middle arc points on
  // those rows, and the inner points on both. The first failure skips the rest.
  int rc = 0;
  if (bezier_edge_points_from_tangents(net.data(), 1, n, 1, vk, 2, patches) != 0) {
    progress_write("Error: Unable to calculate v-direction control points\n");
    rc = -1;
  } else if (arc_middle_points_for_rows(net.data(), 1, n, 3, centres, 1e-4) != 0) {
    progress_write("Error: Unable to calculate u-direction control points\n");
    rc = -1;
  } else if (bezier_inner_points_from_twists(net.data(), 2, 1, n, tk, vk, patches) != 0) {
    progress_write("Error: Unable to calculate patch internal control points\n");
    rc = -1;
  }
  if (rc != 0) {
    release();
    return -1;
  }
  // Ordinary coordinates with the weights.
  for (auto& r : rows)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) r[4 * c + k] /= r[4 * c + 3];
  // The knot arrays leave out the outermost knot at each end, so their length is points + degree -
  // 1. Across, that is 3 + 2 - 1 = 4; along the bend, 13 rows need 15 knots, which is 5 breaks
  // three times each.
  const double uknots[4] = {0, 0, kPi / 2, kPi / 2};
  const double* org = rows[0].data();
  std::vector<double> pts;
  for (auto& r : rows)
    for (int c = 0; c < 3; ++c)
      pts.insert(pts.end(), {r[4 * c] - org[0], r[4 * c + 1] - org[1], r[4 * c + 2] - org[2],
                             r[4 * c + 3]});
  const double origin[3] = {org[0], org[1], org[2]};
  gco::psurface* s = create_psurface(802, 2, 3, 3, nrows, pts.data(), 0.0, uknots, vk, origin, 0, 0,
                                     1, 0, 0, 128, 0);
  // Only now may the arrays go, as vk supplies the knots for the surface just made.
  release();
  // The net is handed back in absolute coordinates, not relative to the surface's origin, because
  // the reflections and fill-ins are built from it.
  net_out = rows;
  *nrows_out = nrows;
  return s ? put_shape_slot(b, b->count, GCO_PSURFACE, 'g', s, 0, 20) : -1;
}

// The reflection of a net across the plane through P square to Z.
std::vector<std::vector<double>> reflected(const std::vector<std::vector<double>>& net,
                                           const double* P, const double* Z) {
  // Moves each point by twice its signed distance to the plane, so Z must be of unit length: a
  // point 50 above P gets t = -50 and ends 50 below. Weights stay as they are, since a reflection
  // does not alter them.
  auto out = net;
  for (auto& r : out)
    for (int c = 0; c < 3; ++c) {
      double* q = &r[4 * c];
      const double t = (P[0] - q[0]) * Z[0] + (P[1] - q[1]) * Z[1] + (P[2] - q[2]) * Z[2];
      for (int k = 0; k < 3; ++k) q[k] += 2 * t * Z[k];
    }
  return out;
}

// Stores the points relative to the first one, which becomes the surface's origin. cols must be
// the number of four-value points in each row. Returns the slot, or -1.
int surface_from_net(gco_block* b, const std::vector<std::vector<double>>& net, int cols,
                     int degree_u, const double* uknots, const double* vknots, int rational) {
  const double* org = net[0].data();
  std::vector<double> pts;
  for (auto& r : net)
    for (int c = 0; c < cols; ++c)
      pts.insert(pts.end(), {r[4 * c] - org[0], r[4 * c + 1] - org[1], r[4 * c + 2] - org[2],
                             r[4 * c + 3]});
  const double origin[3] = {org[0], org[1], org[2]};
  gco::psurface* s = create_psurface(802, degree_u, 3, cols, (int)net.size(), pts.data(), 0.0,
                                     uknots, vknots, origin, 0, 0, rational, 0, 0, 128, 0);
  return s ? put_shape_slot(b, b->count, GCO_PSURFACE, 'g', s, 0, 20) : -1;
}

}  // namespace

int create_rrel_surfaces(gco_block* b, double W, double H, double D, double R, double theta,
                         const double P[3], const double C[3], const double frame[9],
                         int list[10]) {
  const double* X = frame;
  const double* Y = frame + 3;
  const double* Z = frame + 6;
  const bend_frame bf{Y, Z, C, R, theta};
  // Breaks fine enough for the outermost edge; every curve is made on them, so the patches
  // share their rows and the radius curves pair like points with their definitions.
  std::vector<double> t;
  // A generous radius beyond the section's outer edge: R 300, W 200, H 100 and D 150 give 300 +
  // 100 + 150 = 550.
  const double outer = R + std::fmax(W, D) / 2 + std::fmax(H, D);
  if (spiral_knot_angles(outer, outer, 0, 0, theta, 1e-4, &t) != 0) {
    progress_error("Error: Unable to create definition Pcurve for RREL\n");
    return -1;
  }
  // Tangent curve for the sweep: the forward tangent negated, so the arcs turn from the
  // outer side to the top (outer patch) and from the top to the inner side (inner patch).
  curve_owner T;
  T.pc = hermite_pcurve_on_angles(
      [&](double a, double* p, double* d) {
        double bb[3], db[3];
        bf.radial(a, bb, db);
        vec_cross(Z, bb, p);  // forward tangent
        vec_cross(Z, db, d);
        for (int i = 0; i < 3; ++i) {
          p[i] = -p[i];
          d[i] = -d[i];
        }
      },
      t);
  if (!T.pc) {
    progress_error("Error: Unable to calculate derivative curve of RREL centreline\n");
    return -1;
  }
  // In patch_def, d_ is the definition curve and c_ the arc centre, with radius rho and height z
  // at the start (0) and end (1) of the bend.
  const double hw = W / 2, hh = H / 2, hd = D / 2;
  struct patch_def {
    double d_rho0, d_rho1, d_z0, d_z1, c_rho0, c_rho1, c_z0, c_z1;
  };
  // Outer: definition from the outer top corner to the circle's outer point; inner: from the
  // inner top corner to the circle's top; centres from the corners to the circle's centre.
  const patch_def defs[2] = {{R + hw, R + hd, hh, 0, R + hw, R, hh, 0},
                             {R - hw, R, hh, hd, R - hw, R, hh, 0}};
  std::vector<std::vector<double>> nets[4];
  int nrows = 0;
  for (int k = 0; k < 2; ++k) {
    // Definition minus centre is the arc's radius vector. For the outer patch it points outwards
    // and for the inner one upwards, with length D s / 2 in both: D 150 gives 0 at the start, 37.5
    // halfway and 75 at the end. Each patch therefore starts as a single point, the rectangle's
    // corner.
    const patch_def& pd = defs[k];
    curve_owner def, cen, rad;
    def.pc = hermite_pcurve_on_angles(
        [&](double a, double* p, double* d) { bf.point(a, pd.d_rho0, pd.d_rho1, pd.d_z0, pd.d_z1, p, d); },
        t);
    cen.pc = hermite_pcurve_on_angles(
        [&](double a, double* p, double* d) { bf.point(a, pd.c_rho0, pd.c_rho1, pd.c_z0, pd.c_z1, p, d); },
        t);
    // The radius curve is computed from the same two point() calls as the other curves, derivative
    // included, so the three agree at every break.
    rad.pc = hermite_pcurve_on_angles(
        [&](double a, double* p, double* d) {
          double p1[3], d1[3], p2[3], d2[3];
          bf.point(a, pd.d_rho0, pd.d_rho1, pd.d_z0, pd.d_z1, p1, d1);
          bf.point(a, pd.c_rho0, pd.c_rho1, pd.c_z0, pd.c_z1, p2, d2);
          for (int i = 0; i < 3; ++i) {
            p[i] = p1[i] - p2[i];
            d[i] = d1[i] - d2[i];
          }
        },
        t);
    if (!def.pc || !cen.pc || !rad.pc) {
      progress_error(k ? "Error: Unable to create radius Pcurve for inner RREL surfaces\n"
                       : "Error: Unable to create radius Pcurve for RREL\n");
      return -1;
    }
    const int at = corner_patch(b, def.pc, cen.pc, T.pc, rad.pc, nets[2 * k], &nrows);
    if (at < 0) return -1;
    list[2 * k] = at;
    // The section is symmetric about the plane of the bend, so the bottom patches are mirror
    // images and need no sweep of their own.
    nets[2 * k + 1] = reflected(nets[2 * k], P, Z);
  }
  // v knots as the patches have them (every break three times).
  std::vector<double> vk;
  // Gives three knots per break, which fits the 3n + 1 rows of every net used below.
  for (double v : t) vk.insert(vk.end(), {v, v, v});
  const double uk2[4] = {0, 0, kPi / 2, kPi / 2}, uk1[2] = {0, 1};
  for (int k = 0; k < 2; ++k) {
    // The surfaces are made in the order 0, 2, 1, 3, so a surface's slot has to be looked up in
    // list and not counted on from list[0].
    list[2 * k + 1] = surface_from_net(b, nets[2 * k + 1], 3, 2, uk2, vk.data(), 1);
    if (list[2 * k + 1] < 0) return -1;
  }
  // Fill-ins between patch columns: top, outer side, bottom, inner side.
  const int pairs[4][4] = {{0, 2, 2, 0}, {0, 0, 1, 0}, {1, 2, 3, 0}, {2, 2, 3, 2}};
  for (int f = 0; f < 4; ++f) {
    // Each entry of pairs is net, column, net, column. The top, for example, joins column 2 of the
    // outer top patch to column 0 of the inner top patch. Copying whole columns makes the
    // fill-in's edges coincide with those of the patches.
    std::vector<std::vector<double>> net((size_t)nrows, std::vector<double>(8));
    for (int r = 0; r < nrows; ++r)
      for (int side = 0; side < 2; ++side) {
        const double* q = &nets[pairs[f][2 * side]][r][4 * pairs[f][2 * side + 1]];
        for (int k = 0; k < 3; ++k) net[r][4 * side + k] = q[k];
        net[r][4 * side + 3] = 1.0;
      }
    list[4 + f] = surface_from_net(b, net, 2, 1, uk1, vk.data(), 0);
    if (list[4 + f] < 0) {
      progress_write("Error: Unable to calculate RREL fill-in surfaces\n");
      return -1;
    }
  }
  // End planes: the start square to X, the end square to the travel there.
  double mX[3], mY[3], mZ[3], E[3], N[3], v[3], bb[3], db[3];
  // The radial at the end of the bend gives both the end centre E and the outward normal N = Z x
  // b. For a 90 degree bend b is X, so N is Y and E is C + R X.
  bf.radial(theta, bb, db);
  vec_cross(Z, bb, N);
  for (int i = 0; i < 3; ++i) {
    mX[i] = -X[i];
    mY[i] = -Y[i];
    mZ[i] = -Z[i];
    E[i] = C[i] + R * bb[i];
  }
  vec_cross(N, mZ, v);
  // The two planes go into neighbouring entries, list[8] and list[9], because build_rrel_faces
  // passes list + 8 on as an array of two.
  int next = b->count;
  list[8] = next;
  if (put_shape_plane(b, &next, mX, P, mY, Z) != 0) return -1;
  list[9] = next;
  if (put_shape_plane(b, &next, N, E, mZ, v) != 0) return -1;
  b->count = next;
  return 0;
}

namespace {

// Makes faces of the eight side surfaces first, then bounds the two end planes. The end circle is
// copied from edges of the corner faces, so those have to exist before the planes are trimmed.
int build_rrel_faces(gco_block* b, const int list[10]) {
  int faces[8];
  for (int s = 0; s < 8; ++s) {
    if (sheet_face_of(b, list[s], &faces[s]) != 0) {
      progress_error("Unable to create RREL Faces\n");
      return -1;
    }
    // On these four surfaces the across direction times the travel points into the body, so their
    // faces are reversed. The top runs from outer to inner side, which gives -b x t = -Z. The
    // bottom patches 1 and 3 are reflections, which already turns their normals round.
    if (s == 0 || s == 2 || s == 4 || s == 7)
      static_cast<gco::face*>(b->slots[faces[s]].record)->dirn = -1;
  }
  auto first_point = [&](int s, double* q) {
    const auto* ps = static_cast<const gco::psurface*>(b->slots[list[s]].record);
    for (int i = 0; i < 3; ++i) q[i] = ps->rows[0][i] + ps->origin[i];
  };
  // A corner patch begins as a single point, so its first control point is the rectangle's corner.
  // Taken as outer top, inner top, inner bottom, outer bottom, the loop runs counter-clockwise
  // about the start plane's normal -X.
  double c[4][3];
  first_point(0, c[0]);
  first_point(2, c[1]);
  first_point(3, c[2]);
  first_point(1, c[3]);
  std::vector<int> curves;
  for (int k = 0; k < 4; ++k) {
    const int at = put_line_string(b, c[k], c[(k + 1) % 4], 20);
    if (at < 0) {
      progress_error("Error - Unable to create profile for RREL start Face\n");
      return -1;
    }
    curves.push_back(at);
  }
  // One quarter arc from each corner face makes up the end circle, in the order outer top, outer
  // bottom, inner bottom, inner top.
  const int order[4] = {0, 1, 3, 2};
  for (int k = 0; k < 4; ++k) {
    const int at = copy_face_edge_curve(b, faces[order[k]], 2, 3, 20);
    if (at == -1) {
      progress_error("Unsupported edge curve type for Reducer Face\n");
      return -1;
    }
    if (at < 0) return -1;
    curves.push_back(at);
  }
  // The arcs of the mirrored bottom faces run the other way round, so they are used backwards to
  // close the circle. The first four curves bound the start plane and the last four the end plane,
  // matching list[8] and list[9].
  const int senses[8] = {1, 1, 1, 1, 1, -1, -1, 1}, counts[2] = {4, 4};
  int next = b->count;
  std::vector<int> made;
  if (rebuild_face_edges(b, &next, list + 8, 2, curves.data(), senses, counts, &made) != 0) {
    progress_error("Unable to create planar Faces for RREL\n");
    return -1;
  }
  b->count = next;
  return 0;
}

}  // namespace

int create_rrel_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double /*figure_units*/) {
  if (!block || !origin || !frame) return -1;
  const double scale = shape_length_scale(unit_size);
  shape_axes ax = shape_axes_from_frame(frame);
  // W, H, D and R are scaled lengths that must be given or derived, as 0 is refused below; ang
  // stays in degrees and is not scaled.
  double W = 0, H = 0, D = 0, R = 0, ang = 90;
  bool has_rad = false;
  for (const auto& [name, v] : shape_keyword_values(keywords)) {
    if (name == "w") W = v * scale;
    else if (name == "h") H = v * scale;
    else if (name == "d" || name == "d1") D = v * scale;
    else if (name == "rad") {
      R = v * scale;
      has_rad = true;
    } else if (name == "ang") ang = v;
    else if (!take_placement_keyword(name, v, scale, ax, origin))
      progress_error("Error - Unrecognized keyword %s\n", name.c_str());
  }
  settle_shape_placement(ax, frame, origin);
  double theta = ang * kPi / 180.0, C[3], last[3] = {0, 0, 0};
  int id = 0, layer = 0;
  // The presence of rad decides the form, not its value. In the NLINE form the arc's own angle and
  // radius replace ang and R.
  if (!has_rad) {
    std::vector<double> p;
    if (nline_count < 1 || nline_first_section(block, p, &id, &layer) != 0) {
      report_missing_nline("RREL");
      return -1;
    }
    gco::conic* arc = nline_arc(p, 0);
    if (!arc) return -1;
    theta = arc->end_angle - arc->start_angle;
    R = arc->hmajor;
    // The third column of the arc's orientation is its normal. The centre is stored in the arc's
    // own axes, so the loop below rotates it into model coordinates before Y is taken from the
    // first point towards it.
    double Yn[3], Zn[3] = {arc->orient[0][2], arc->orient[1][2], arc->orient[2][2]}, Xn[3];
    for (int i = 0; i < 3; ++i) {
      C[i] = 0;
      for (int k = 0; k < 3; ++k) C[i] += arc->orient[i][k] * arc->vertex[k];
      Yn[i] = C[i] - p[i];
      origin[i] = p[i];
      // Kept aside because origin must stay at the start of the bend while the surfaces are built.
      last[i] = p[3 * (p.size() / 3 - 1) + i];
    }
    free_conic(&arc);
    unit3(Yn);
    // Z the arc's own normal (the turn's sense at any angle); X = Y x Z.
    vec_cross(Yn, Zn, Xn);
    for (int i = 0; i < 3; ++i) {
      frame[i] = Xn[i];
      frame[3 + i] = Yn[i];
      frame[6 + i] = Zn[i];
    }
  }
  // Written as a negated test so that a NaN is refused too. R above half the larger width keeps
  // the inner side off the bend axis: W 200 and D 300 need R above 150. The small margin lets a
  // full turn pass despite rounding.
  if (!(W > 0 && H > 0 && D > 0 && R > std::fmax(W, D) / 2 && theta > 0 &&
        theta <= 2 * kPi + 1e-12)) {
    progress_error("Error - RREL values are not valid: W = %f, H = %f, D = %f, RAD = %f\n", W, H,
                   D, R);
    progress_error("Error: Unable to create Surfaces for RREL\n");
    return -1;
  }
  for (int i = 0; i < 3; ++i) C[i] = origin[i] + R * frame[3 + i];
  gco_block b;
  int list[10];
  if (create_rrel_surfaces(&b, W, H, D, R, theta, origin, C, frame, list) != 0) {
    free_gco_block(&b);
    progress_error("Error: Unable to create Surfaces for RREL\n");
    return -1;
  }
  if (build_rrel_faces(&b, list) != 0) {
    free_gco_block(&b);
    progress_error("Error: Unable to create Faces for RREL\n");
    return -1;
  }
  int sid = -1;
  // If sewing fails, the unsewn entities are still appended, but the call returns -1 and the
  // origin is not moved to the end of the bend.
  if (sew_faces_into_solid(&b, 10, run_options.units_factor, &sid) != 0) {
    append_shape_entities(&b, block, id, layer, true);
    free_gco_block(&b);
    progress_error("Unable to create RREL.\n");
    return -1;
  }
  const int rc = append_shape_entities(&b, block, id, layer, true);
  free_gco_block(&b);
  if (rc != 0) return -1;
  if (has_rad) {
    // Turns the start centre about Z through C by theta. With O at 0, R 300 and 90 degrees, C is
    // (0,300,0), v is (0,-300,0) and zv is (300,0,0), so the origin moves to (300,300,0). v is
    // taken before the loop overwrites origin.
    double v[3] = {origin[0] - C[0], origin[1] - C[1], origin[2] - C[2]}, zv[3];
    const double* Z = frame + 6;
    vec_cross(Z, v, zv);
    for (int i = 0; i < 3; ++i) origin[i] = C[i] + std::cos(theta) * v[i] + std::sin(theta) * zv[i];
  } else {
    for (int i = 0; i < 3; ++i) origin[i] = last[i];
    progress_info("NLINE Following procedural shape was generated\n");
  }
  return 0;
}
