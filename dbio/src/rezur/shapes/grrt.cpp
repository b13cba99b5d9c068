/*
 * Builds a closed solid running from a rectangle to a circle. create_grrt_shape reads the
 * keywords, settles the placement and picks either the given frame or the path of an NLINE, then
 * passes the sizes to build_rect_to_round_solid. That function has create_rect_to_round_surfaces
 * lay down ten surfaces in a fixed slot order, bounds the planes with edges through the same
 * corner points, and sews the faces. The work is done in a scratch block, so the caller's block
 * gets entities only after sewing has been tried, and the origin moves to the end of the shape
 * last.
 */
#include "dbio/src/rezur/shapes/grrt.h"

#include <cmath>
#include <utility>
#include <vector>

#include "brep/shapes/sheet_from_surface.h"
#include "dbio/src/rezur/shapes/procedural_edges.h"
#include "dbio/src/rezur/shapes/shape_keywords.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "dbio/src/rezur/shapes/shape_support.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/curve_utils.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/planes_lines.h"

namespace {

// C repeats its first corner as C[4], so side j is C[j] to C[j+1] with no wrap-around. Q holds
// circle points 45 degrees apart: the even ones bound the quarter arcs, the odd ones are their
// midpoints. E is the circle's centre.
struct corners {
  double C[5][3], Q[9][3], E[3];
};

// Surfaces and edges both take their points from here with the same arguments, so they agree
// exactly. Side j pairs with Q[2j] and corner C[j+1] with the arc Q[2j] to Q[2j+2]; reordering one
// array alone would twist the shape.
void make_corners(double L, double W, double H, double D, double yoff, double zoff,
                  const double O[3], const double* f, corners& c) {
  const double* X = f;
  const double* Y = f + 3;
  const double* Z = f + 6;
  // With W = 4 and H = 2, C[0] lies at Y 2, Z 1, C[1] at Y -2, Z 1, C[2] at Y -2, Z -1 and C[3] at
  // Y 2, Z -1.
  const double sy[4] = {1, -1, -1, 1}, sz[4] = {1, 1, -1, -1};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) c.C[j][i] = O[i] + sy[j] * W / 2 * Y[i] + sz[j] * H / 2 * Z[i];
    c.C[4][i] = c.C[0][i];
    c.E[i] = O[i] + L * X[i] + yoff * Y[i] + zoff * Z[i];
  }
  for (int k = 0; k <= 8; ++k) {
    // atan(1) is 45 degrees, so k = 0 is on +Z, k = 2 on -Y, k = 4 on -Z and k = 6 on +Y, the same
    // way round as the corners. k = 8 returns to Q[0] up to rounding.
    const double a = k * std::atan(1.0);
    for (int i = 0; i < 3; ++i)
      c.Q[k][i] = c.E[i] + D / 2 * (std::cos(a) * Z[i] - std::sin(a) * Y[i]);
  }
}

}  // namespace

int create_rect_to_round_surfaces(gco_block* b, double L, double W, double H, double D,
                                  double yoff, double zoff, const double O[3],
                                  const double frame[9], int slots[10]) {
  corners c;
  make_corners(L, W, H, D, yoff, zoff, O, frame, c);
  const double* X = frame;
  const double* Y = frame + 3;
  const double* Z = frame + 6;
  double mX[3], mY[3];
  for (int i = 0; i < 3; ++i) {
    mX[i] = -X[i];
    mY[i] = -Y[i];
  }
  int next = b->count;
  slots[0] = next;
  // The axes -Y and Z have the cross product -X, so the start plane faces out of the solid; Y and
  // Z do the same for +X at the end.
  if (put_shape_plane(b, &next, mX, O, mY, Z) != 0) goto no_memory;
  slots[1] = next;
  if (put_shape_plane(b, &next, X, c.E, Y, Z) != 0) goto no_memory;
  for (int j = 0; j < 4; ++j) {
    double u[3], q[3], N[3], v[3];
    for (int i = 0; i < 3; ++i) {
      u[i] = c.C[j + 1][i] - c.C[j][i];
      q[i] = c.Q[2 * j][i] - c.C[j][i];
    }
    unit3(u);
    // Side crossed with the direction to the apex points outwards: for j = 0, u is -Y and the X
    // part of q gives +Z. The corners and apex must not be collinear, or N has no direction.
    vec_cross(u, q, N);
    unit3(N);
    vec_cross(N, u, v);
    slots[2 + j] = next;
    if (put_shape_plane(b, &next, N, c.C[j], u, v) != 0) goto no_memory;
  }
  // The patches below take their slots from b->count, so it must first stand behind the six
  // planes.
  b->count = next;
  for (int j = 0; j < 4; ++j) {
    const double pts[9] = {c.Q[2 * j][0],     c.Q[2 * j][1],     c.Q[2 * j][2],
                           c.Q[2 * j + 1][0], c.Q[2 * j + 1][1], c.Q[2 * j + 1][2],
                           c.Q[2 * j + 2][0], c.Q[2 * j + 2][1], c.Q[2 * j + 2][2]};
    gco::pcurve* pc = arc_pcurve_3points(pts);
    if (!pc) goto no_memory;
    const int n = pc->npoints;
    std::vector<double> net((size_t)8 * n);
    const double org[3] = {pc->points[0] + pc->origin[0], pc->points[1] + pc->origin[1],
                           pc->points[2] + pc->origin[2]};
    for (int k = 0; k < n; ++k) {
      for (int i = 0; i < 3; ++i) {
        net[4 * k + i] = pc->points[4 * k + i] + pc->origin[i] - org[i];
        // The second row is one corner repeated n times, which shrinks that edge to a point.
        net[4 * (n + k) + i] = c.C[j + 1][i] - org[i];
      }
      // Equal weights in both rows make the surface at v exactly (1 - v) times the arc point plus
      // v times the corner.
      net[4 * k + 3] = net[4 * (n + k) + 3] = pc->points[4 * k + 3];
    }
    const double vknots[2] = {0, 1};
    gco::psurface* s = create_psurface(802, pc->degree, 1, n, 2, net.data(), 0.0, pc->knots,
                                       vknots, org, 0, 0, 1, 0, 0, 128, 0);
    // Freed only after create_psurface has read its degree and knots, and before the failure test,
    // so both paths release it.
    free_pcurve(&pc);
    slots[6 + j] = s ? put_shape_slot(b, b->count, GCO_PSURFACE, 'n', s, 0, 20) : -1;
    if (slots[6 + j] < 0) goto no_memory;
  }
  return 0;
no_memory:
  progress_error("Memory allocation error\n");
  return -1;
}

int build_rect_to_round_solid(gco_block* b, double L, double W, double H, double D, double yoff,
                              double zoff, const double O[3], const double frame[9],
                              double unit_factor, bool* faces_left) {
  if (faces_left) *faces_left = false;
  // Empties the whole block, so b must not hold anything the caller wants to keep.
  auto fail = [&](const char* message) {
    progress_error("%s", message);
    free_gco_block(b);
    return -1;
  };
  int slots[10];
  if (create_rect_to_round_surfaces(b, L, W, H, D, yoff, zoff, O, frame, slots) != 0)
    return fail("Unable to create Reducer surfaces\n");
  corners c;
  make_corners(L, W, H, D, yoff, zoff, O, frame, c);
  int faces[4];
  for (int j = 0; j < 4; ++j) {
    if (sheet_face_of(b, slots[6 + j], &faces[j]) != 0)
      return fail("Unable to create Reducer curved Faces\n");
    // The patch runs from arc to corner: at the top of patch 0 the directions -Y and -X have the
    // cross product -Z, into the solid. The face is therefore reversed.
    static_cast<gco::face*>(b->slots[faces[j]].record)->dirn = -1;
  }
  std::vector<int> curves;
  auto line = [&](const double* p, const double* q) {
    const int at = put_line_string(b, p, q, 20);
    if (at >= 0) curves.push_back(at);
    return at >= 0;
  };
  const char* profile = "Error - Unable to create profile for Reducer Face\n";
  // This order, C[0], C[3], C[2], C[1], is counter-clockwise about the start plane's normal -X, so
  // the senses can all be 1.
  if (!line(c.C[0], c.C[3]) || !line(c.C[3], c.C[2]) || !line(c.C[2], c.C[1]) ||
      !line(c.C[1], c.C[0]))
    return fail(profile);
  for (int j = 0; j < 4; ++j) {
    // The end circle is bounded by copies of the patches' own arc edges, so the end face and the
    // patches meet on the same curves.
    const int at = copy_face_edge_curve(b, faces[j], 0, 1, 20);
    if (at == -1) return fail("Unsupported edge curve type for Reducer Face\n");
    if (at < 0) return fail("Memory allocation error\n");
    curves.push_back(at);
  }
  for (int j = 0; j < 4; ++j)
    if (!line(c.C[j], c.C[j + 1]) || !line(c.C[j + 1], c.Q[2 * j]) || !line(c.Q[2 * j], c.C[j]))
      return fail(profile);
  // Edges per plane, in the slot order start, end, triangles. The sum of 20 must match the curves
  // pushed above, in the same order.
  const int counts[6] = {4, 4, 3, 3, 3, 3};
  std::vector<int> senses(curves.size(), 1), made;
  int next = b->count;
  if (rebuild_face_edges(b, &next, slots, 6, curves.data(), senses.data(), counts, &made) != 0)
    return fail("Unable to create planar Faces for Reducer\n");
  b->count = next;
  int id = -1;
  // The 10 are four patch faces and six plane faces. This failure bypasses fail, so b still holds
  // the faces and the caller has to free it.
  if (sew_faces_into_solid(b, 10, unit_factor, &id) != 0) {
    progress_error("Unable to create rectangular to round reducer. Shape left as Faces.\n");
    if (faces_left) *faces_left = true;
    return -1;
  }
  return 0;
}

int create_grrt_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double /*figure_units*/) {
  if (!block || !origin || !frame) return -1;
  const double scale = shape_length_scale(unit_size);
  shape_axes a = shape_axes_from_frame(frame);
  double L = 0, W = 0, H = 0, D = 0, yoff = 0, zoff = 0;
  bool has_l = false;
  int offsets = 0;
  for (const auto& [n, v] : shape_keyword_values(keywords)) {
    if (n == "l") {
      L = v * scale;
      has_l = true;
    } else if (n == "w") {
      W = v * scale;
    } else if (n == "h") {
      H = v * scale;
    } else if (n == "d" || n == "d1") {
      D = v * scale;
    } else if (n == "yoff") {
      yoff = v * scale;
      offsets |= 1;
    } else if (n == "zoff") {
      zoff = v * scale;
      offsets |= 2;
    } else if (!take_placement_keyword(n, v, scale, a, origin)) {
      progress_error("Error - Unrecognized keyword %s\n", n.c_str());
    }
  }
  settle_shape_placement(a, frame, origin);
  // Presence counts, not value: yoff = 0 still selects this form. An offset without l leaves L at
  // 0 and is refused below.
  const bool keyword_form = offsets != 0 || has_l;
  int id = 0, layer = 0;
  double F[9], P[3], last[3];
  for (int i = 0; i < 9; ++i) F[i] = frame[i];
  for (int i = 0; i < 3; ++i) P[i] = origin[i];
  if (!keyword_form) {
    std::vector<double> p;
    if (nline_count < 1 || nline_first_section(block, p, &id, &layer) != 0) {
      report_missing_nline("GRRT");
      return -1;
    }
    const int n = (int)p.size() / 3;
    double X[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]}, Y[3], Z[3];
    unit3(X);
    const double Z0[3] = {0, 0, 1};
    vec_cross(Z0, X, Y);
    // The first segment is parallel to global Z, so Z0 x X gives no direction. Five points let a
    // later segment supply Y or Z; it is expected to be square to X.
    if (std::sqrt(Y[0] * Y[0] + Y[1] * Y[1] + Y[2] * Y[2]) < 1e-6) {
      bool differs = false;
      if (n == 5)
        for (int i = 0; i < 3; ++i) differs |= std::fabs(p[6 + i] - p[3 + i]) > 1e-6;
      if (n == 5 && differs) {
        for (int i = 0; i < 3; ++i) Y[i] = p[6 + i] - p[3 + i];
        unit3(Y);
        vec_cross(X, Y, Z);
      } else if (n == 5) {
        for (int i = 0; i < 3; ++i) Z[i] = p[9 + i] - p[6 + i];
        unit3(Z);
        vec_cross(Z, X, Y);
      } else {
        // For X = (0, 0, 1) this gives Z = (-1, 0, 0), which is X x Y. The swap then puts the
        // smaller size along Y.
        Y[0] = 0, Y[1] = 1, Y[2] = 0;
        Z[0] = -X[2], Z[1] = 0, Z[2] = 0;
        if (W > H) std::swap(W, H);
      }
    } else {
      unit3(Y);
      vec_cross(X, Y, Z);
    }
    double K[3];
    for (int i = 0; i < 3; ++i) {
      K[i] = p[3 * (n - 1) + i] - p[i];
      last[i] = p[3 * (n - 1) + i];
      P[i] = p[i];
      F[i] = X[i];
      F[3 + i] = Y[i];
      F[6 + i] = Z[i];
    }
    // Projecting the chord on the axes gives the offsets: points (0,0,0), (100,0,0) and finally
    // (300,50,20) yield L = 300, yoff = 50, zoff = 20.
    L = X[0] * K[0] + X[1] * K[1] + X[2] * K[2];
    yoff = Y[0] * K[0] + Y[1] * K[1] + Y[2] * K[2];
    zoff = Z[0] * K[0] + Z[1] * K[1] + Z[2] * K[2];
  }
  // No size or no length: the corner arcs and triangles would be degenerate.
  if (!(W > 0 && H > 0 && D > 0 && L > 0)) {
    // The negated test also catches NaN, which fails every comparison.
    progress_error("Error - GRRT values are not valid: L = %f, W = %f, H = %f, D = %f\n", L, W, H,
                   D);
    progress_error("Error: Unable to create solid for GRRT\n");
    return -1;
  }
  gco_block scratch;
  bool left = false;
  if (build_rect_to_round_solid(&scratch, L, W, H, D, yoff, zoff, P, F, run_options.units_factor,
                                &left) != 0) {
    if (left) append_shape_entities(&scratch, block, id, layer, true);
    free_gco_block(&scratch);
    progress_error("Error: Unable to create solid for GRRT\n");
    return -1;
  }
  const int rc = append_shape_entities(&scratch, block, id, layer, true);
  free_gco_block(&scratch);
  if (rc != 0) return -1;
  if (keyword_form) {
    // The offsets are left out: from (0,0,0) along X with L = 100 and yoff = 20 the origin becomes
    // (100,0,0), while the circle is centred at (100,20,0).
    for (int i = 0; i < 3; ++i) origin[i] += L * frame[i];
  } else {
    for (int i = 0; i < 9; ++i) frame[i] = F[i];
    for (int i = 0; i < 3; ++i) origin[i] = last[i];
  }
  progress_info("NLINE Following procedural shape was generated\n");
  return 0;
}
