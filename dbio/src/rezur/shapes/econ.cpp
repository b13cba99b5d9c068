/*
 * Turns size keywords into an eccentric reducer and appends its sewn solid to the caller's block.
 * create_econ_shape parses and checks the sizes and derives the axial length; build_econ_solid
 * makes the geometry in a scratch block, starting with the two halves of the round side from
 * build_econ_surfaces. The two end planes follow, and sewing joins all four into a solid. The
 * caller's block is touched only through append_shape_entities, and the origin is advanced last,
 * once the append has succeeded.
 */
#include "dbio/src/rezur/shapes/econ.h"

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
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

namespace {

// A degree-1 pcurve from a to b, weights 1, knots 0 and 1.
gco::pcurve* line_curve(const double a[3], const double b[3]) {
  const double pts[8] = {a[0], a[1], a[2], 1.0, b[0], b[1], b[2], 1.0};
  const double knots[2] = {0.0, 1.0}, origin[3] = {0, 0, 0}, ext[2] = {0.0, 1.0};
  return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 126, 0);
}


}  // namespace

int build_econ_surfaces(gco_block* b, double d, double d2, double h, const double O[3],
                        const double frame[9], int ids[2]) {
  const double* X = frame;
  const double* Y = frame + 3;
  double f0[3], f1[3], p1[3], r0[3], r1[3];
  // f0 to f1 is the flat side, O to p1 the path of the circle's centre, and r0 to r1 the radius
  // vector. With d = 100 and d2 = 60 the centre shifts by 20 and the radius ends at 30, so centre
  // plus radius stays at 50 along Y throughout.
  for (int i = 0; i < 3; ++i) {
    f0[i] = O[i] + d / 2 * Y[i];
    f1[i] = O[i] + h * X[i] + d / 2 * Y[i];
    p1[i] = O[i] + h * X[i] + (d - d2) / 2 * Y[i];
    r0[i] = d / 2 * Y[i];
    r1[i] = d2 / 2 * Y[i];
  }
  curve_owner def, P, T, R;
  def.pc = line_curve(f0, f1);
  P.pc = line_curve(O, p1);
  T.pc = line_curve(X, X);
  R.pc = line_curve(r0, r1);
  if (!def.pc || !P.pc || !T.pc || !R.pc) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  // The whole turn at once, so both halves run the same way round and face out.
  const double range[2] = {0.0, 8.0 * std::atan(1.0)};
  int m = 0, n = 0;
  double *tk = nullptr, *vk = nullptr, *patches = nullptr, *centres = nullptr;
  // The full turn has to come back as four arcs round and one span along, because the indexing
  // below is fixed to that layout.
  if (eval_swept_circle_corners(def.pc, P.pc, T.pc, R.pc, range, &m, &n, &tk, &vk, &patches,
                                &centres) != 0 ||
      m != 4 || n != 1) {
    delete[] tk;
    delete[] vk;
    delete[] patches;
    delete[] centres;
    progress_error("Unable to obtain derivatives for econ surfaces\n");
    return -1;
  }
  // Each row holds nine points of four doubles: arc corners at 0, 2, 4, 6 and 8, with the gaps
  // filled by arc_middle_points_for_rows.
  std::vector<std::vector<double>> rows(2, std::vector<double>(4 * 9, 0.0));
  double* net[2] = {rows[0].data(), rows[1].data()};
  for (int a = 0; a < 2; ++a)
    for (int c = 0; c <= m; ++c) {
      // The closing column has no patch of its own, so c = 4 reads the end corner of patch 3.
      const int i = c < m ? c : m - 1, e = c < m ? 0 : 1;
      const double* s = patches + (size_t)i * kSweptPatchDoubles + (2 * a + e) * 18;
      double* q = net[a] + 8 * c;
      q[0] = s[0], q[1] = s[1], q[2] = s[2], q[3] = 1.0;
    }
  const int arcs = arc_middle_points_for_rows(net, m, n, 1, centres, 0.0001);
  delete[] tk;
  delete[] vk;
  delete[] patches;
  delete[] centres;
  if (arcs != 0) {
    progress_write("Error: Unable to calculate u-direction control points\n");
    return -1;
  }
  // Each half is two quarter arcs that meet at the double knot pi / 2, which lets separate
  // degree-2 arcs share one surface.
  const double half_turn = 4.0 * std::atan(1.0), quarter = half_turn / 2;
  const double uknots[6] = {0, 0, quarter, quarter, half_turn, half_turn}, vknots[2] = {0, 1};
  for (int half = 0; half < 2; ++half) {
    double pts[40], origin[3];
    // The halves share a column: half 0 takes points 0 to 4 and half 1 takes points 4 to 8, so
    // they meet there exactly.
    const double* first = net[0] + 4 * (4 * half);
    for (int k = 0; k < 3; ++k) origin[k] = first[k] / first[3];
    for (int a = 0; a < 2; ++a)
      for (int c = 0; c < 5; ++c) {
        const double* q = net[a] + 4 * (4 * half + c);
        double* o = pts + 4 * (5 * a + c);
        for (int k = 0; k < 3; ++k) o[k] = q[k] / q[3] - origin[k];
        o[3] = q[3];
      }
    gco::psurface* s = create_psurface(802, 2, 1, 5, 2, pts, 0.0, uknots, vknots, origin, 0, 0,
                                       1, 0, 0, 128, 0);
    const int at = s ? put_shape_slot(b, b->count, GCO_PSURFACE, 'n', s) : -1;
    if (at < 0) {
      progress_error("Memory allocation error\n");
      return -1;
    }
    ids[half] = at;
  }
  return 0;
}

int build_econ_solid(gco_block* b, double d, double d2, double h, const double O[3],
                     const double frame[9], double unit_factor, bool* faces_left) {
  if (faces_left) *faces_left = false;
  if (!b || !O || !frame) return -1;
  auto fail = [&](const char* message) {
    progress_error("%s", message);
    free_gco_block(b);
    return -1;
  };
  const double* X = frame;
  const double* Y = frame + 3;
  const double* Z = frame + 6;
  int sides[2];
  if (build_econ_surfaces(b, d, d2, h, O, frame, sides) != 0)
    return fail("Unable to construct the Econ surfaces\n");
  // End planes facing out of the solid.
  double E[3], mX[3], mY[3];
  // -Y x Z = -X and Y x Z = X, so each pair of plane axes agrees with its outward normal.
  for (int i = 0; i < 3; ++i) {
    E[i] = O[i] + h * X[i];
    mX[i] = -X[i];
    mY[i] = -Y[i];
  }
  int planes[2];
  int next = b->count;
  planes[0] = next;
  if (put_shape_plane(b, &next, mX, O, mY, Z) != 0) return fail("Memory allocation error\n");
  planes[1] = next;
  if (put_shape_plane(b, &next, X, E, Y, Z) != 0) return fail("Memory allocation error\n");
  b->count = next;
  const half_solid_messages say{"Unable to create Eccentric Cone Faces\n",
                                "Unsupported edge curve type for Eccentric Cone Face\n",
                                "Unable to create planar Faces for Eccentric Cone\n",
                                "Unable to create Solid for Econ. Shape left as Faces.\n"};
  // Returned without fail(), which would empty b and lose the faces that a failed sewing leaves
  // for the caller.
  return sew_two_half_solid(b, sides, planes, unit_factor, say, faces_left);
}

int create_econ_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                      double unit_size) {
  if (!block || !origin || !frame) return -1;
  const double scale = shape_length_scale(unit_size);
  shape_axes a = shape_axes_from_frame(frame);
  double d = 0, d2 = 0, l = 0;
  for (const auto& [name, v] : shape_keyword_values(keywords)) {
    if (name == "d" || name == "d1") {
      d = v * scale;
    } else if (name == "d2") {
      d2 = v * scale;
    } else if (name == "l") {
      l = v * scale;
    } else if (!take_placement_keyword(name, v, scale, a, origin)) {
      progress_error("Error - Unrecognized keyword %s\n", name.c_str());
    }
  }
  settle_shape_placement(a, frame, origin);
  // A size that was not given is still 0 and is refused here too.
  if (!(d > 0 && d2 > 0 && l > 0)) {
    progress_error("Error - Econ values are not valid: D = %f, D2 = %f, L = %f\n", d, d2, l);
    return -1;
  }
  // The sloping side must be longer than the offset of the circles, or there is no length.
  const double offset = std::fabs(d - d2);
  if (!(l > offset)) {
    progress_error("Error - Econ length L = %f is not above |D - D2| = %f\n", l, offset);
    return -1;
  }
  // The sloping side is the hypotenuse: l = 50 with d = 100 and d2 = 60 has offset 40 and so h =
  // 30.
  const double h = std::sqrt(l * l - offset * offset);
  gco_block scratch;
  bool left = false;
  if (build_econ_solid(&scratch, d, d2, h, origin, frame, run_options.units_factor, &left) != 0) {
    progress_error("Error - Unable to build Econ\n");
    if (left) append_shape_entities(&scratch, block, 0, 0, false);
    free_gco_block(&scratch);
    return -1;
  }
  const int appended = append_shape_entities(&scratch, block, 0, 0, false);
  free_gco_block(&scratch);
  if (appended != 0) return -1;
  // The end circle's centre: with the sizes above, 30 along X and 20 along Y.
  for (int i = 0; i < 3; ++i) origin[i] += h * frame[i] + (d - d2) / 2 * frame[3 + i];
  return 0;
}
