/*
 * Projects ordered point lists onto a surface one point at a time, and carries pcurves into a
 * plane's (u, v). The walk predicts a start (u, v) from the two feet before it, projects from
 * there, and then lets an acceptance test replace a foot that jumped, flipped its normal or left
 * the widened box. The test passes its findings on in one walk_state, so points must be handled in
 * list order. The psurface variant gets its first foot from a corner search at either end of the
 * list and hands the rest to the same walk.
 */
#include "brep/faces/curve_on_surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/psurface.h"
#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/nurbs_corner_search.h"
#include "geometry/surfaces/nurbs_eval_state.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

void location_line(const double* p) {
  progress_error("  at location %.9f %.9f %.9f", p[0], p[1], p[2]);
}

// What one point leaves for the test of the next: dp is the square distance of the reference foot,
// np the normal at the foot stored last. E stays fixed during a walk.
struct walk_state {
  double dp = 0.0;
  double np[3] = {0.0, 0.0, 0.0};
  double E[4] = {0.0, 0.0, 0.0, 0.0};  // the box widened by 5 % per side
};

// Acceptance test of point i against point i - 1 (normal flip, box crossing, jump).
void accept_point(const double* points, int i, gco_block* block, int surface_id, double tol,
                  double* surface, double* uv, walk_state* w) {
  double* si = surface + 9 * (size_t)i;
  double* ui = uv + 2 * (size_t)i;
  const double* up = uv + 2 * (size_t)(i - 1);
  double di = vec_dist2_inline(points + 3 * (size_t)i, si);
  double ni[3];
  vec_cross_inline(si + 3, si + 6, ni);
  // Only the step that leaves the widened box counts as a crossing. A point whose predecessor was
  // already outside does not trigger again, so a list may run on beyond the box.
  const bool crossed = (ui[0] < w->E[0] && w->E[0] < up[0]) || (ui[0] > w->E[2] && w->E[2] > up[0]) ||
                       (ui[1] < w->E[1] && w->E[1] < up[1]) || (ui[1] > w->E[3] && w->E[3] > up[1]);
  // The substitute is large enough to pass the test below, and as the bound it lets a fresh foot
  // win even when that is farther than the present one: dp = 1e-8 gives 1e-3, above both 1e4 * dp
  // = 1e-4 and 1e-6.
  if (vec_dot_inline(ni, w->np) < 0.0 || crossed) di = w->dp > 1e-9 ? 1e5 * w->dp : 1.0;
  // These are squares: a foot is suspect when its distance grew a hundredfold and exceeds 0.001,
  // or grew tenfold and exceeds 0.1. With dp = 1e-10, a point 0.002 away (4e-6) is projected
  // afresh.
  if ((di > 1e4 * w->dp && di > 1e-6) || (di > 100.0 * w->dp && di > 0.01)) {
    double bound = di;
    // A fresh projection that is not nearer leaves the reference distance as it was.
    if (reproject_point_fresh(points + 3 * (size_t)i, block, surface_id, tol, &bound, si, ui) == 0) {
      w->dp = bound;
      vec_cross_inline(si + 3, si + 6, ni);
    }
  } else {
    w->dp = di;
  }
  for (int k = 0; k < 3; ++k) w->np[k] = ni[k];
}

}  // namespace

int reproject_point_fresh(const double* point, gco_block* block, int surface_id, double tol,
                          double* bound, double* surface, double* uv) {
  double res[9], u[2] = {uv[0], uv[1]};
  if (project_point_to_surface(point, block, surface_id, tol, 0, 1, res, u) < 0) return -1;
  const double d = vec_dist2_inline(point, res);
  if (!(d < *bound)) return -1;
  std::copy(res, res + 9, surface);
  uv[0] = u[0];
  uv[1] = u[1];
  *bound = d;
  return 0;
}

int walk_point_list_uv(const double* points, int n, gco_block* block, int surface_id,
                       double tol, const double* ref_normal, double* surface, double* uv) {
  if (n < 1) return -1;
  double B[4] = {0.0, 0.0, 1.0, 1.0};
  get_surface_param_box(block, surface_id, B);
  walk_state w;
  const double wu = 0.05 * (B[2] - B[0]), wv = 0.05 * (B[3] - B[1]);
  w.E[0] = B[0] - wu;
  w.E[1] = B[1] - wv;
  w.E[2] = B[2] + wu;
  w.E[3] = B[3] + wv;
  // Noted before the clamping: a guess outside the box in one direction waives the out-of-box test
  // of the first foot in that direction.
  const bool uclamped = uv[0] < B[0] || uv[0] > B[2];
  const bool vclamped = uv[1] < B[1] || uv[1] > B[3];
  uv[0] = std::clamp(uv[0], B[0], B[2]);
  uv[1] = std::clamp(uv[1], B[1], B[3]);
  if (project_point_to_surface(points, block, surface_id, tol, 1, 1, surface, uv) < 0) {
    progress_error("Error in defining normal of start point of list");
    location_line(points);
    return -1;
  }
  if (n == 1) return 0;
  double d = vec_dist2_inline(points, surface);
  const bool out_of_box = ((uv[0] < w.E[0] || uv[0] > w.E[2]) && !uclamped) ||
                          ((uv[1] < w.E[1] || uv[1] > w.E[3]) && !vclamped);
  // The first foot is doubted when it is farther off than a tenth of the first chord, capped at
  // 0.1: a chord of 0.5 gives 0.01 * 0.25, a distance of 0.05. If the unguided projection fails,
  // the guided one runs again to refill surface and uv.
  if (d > 0.01 * std::min(1.0, vec_dist2_inline(points, points + 3)) || out_of_box) {
    if (project_point_to_surface(points, block, surface_id, tol, 0, 1, surface, uv) == 0)
      d = vec_dist2_inline(points, surface);
    else
      project_point_to_surface(points, block, surface_id, tol, 1, 1, surface, uv);
  }
  double n0[3];
  vec_cross_inline(surface + 3, surface + 6, n0);
  // A foot whose normal opposes the reference may give way to one up to about 316 times farther
  // off (1e5 in squares), as the side counts for more than nearness here.
  if (vec_dot_inline(n0, ref_normal) < 0.0) {
    double bound = d > 1e-9 ? 1e5 * d : 1.0;
    if (reproject_point_fresh(points, block, surface_id, tol, &bound, surface, uv) == 0)
      vec_cross_inline(surface + 3, surface + 6, n0);
    d = bound;
  }
  w.dp = d;
  for (int k = 0; k < 3; ++k) w.np[k] = n0[k];
  uv[2] = uv[0];
  uv[3] = uv[1];
  if (project_point_to_surface(points + 3, block, surface_id, tol, 1, 1, surface + 9, uv + 2) < 0) {
    progress_error("Error in defining normal of second point of list");
    location_line(points + 3);
    return -1;
  }
  accept_point(points, 1, block, surface_id, tol, surface, uv, &w);
  for (int i = 2; i < n; ++i) {
    const double* P2 = points + 3 * (size_t)i;
    double* ui = uv + 2 * (size_t)i;
    predict_list_uv(points, i, B, uv);
    if (project_point_to_surface(P2, block, surface_id, tol, 1, 1, surface + 9 * (size_t)i, ui) < 0) {
      progress_error("Error in defining normal of point %d of list", i);
      location_line(P2);
      return -1;
    }
    // Must run before the next prediction, which reads the uv that this test may replace.
    accept_point(points, i, block, surface_id, tol, surface, uv, &w);
  }
  return 0;
}

int psurface_point_list_uv(const double* points, int n, gco_block* block, int surface_id,
                           double tol, double* surface, double* uv) {
  if (n < 2) return -1;
  gco_slot* slot = gco_slot_at(block, surface_id);
  if (!slot || !slot->header || !slot->record || slot->header->type != GCO_PSURFACE) return -1;
  auto* s = static_cast<gco::psurface*>(slot->record);
  if (s->kind != 'n') return -1;
  int uc = 0, vc = 0, ucode = 0, vcode = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  psurface_closed(s, &uc, &vc, box);
  if (uc || vc) return -1;
  psurface_degenerate_ends(s, &ucode, &vcode, box);
  if (ucode || vcode) return -1;
  psurface_param_box(s, box);
  auto far_apart = [&](const double* p, const double* q) {
    for (int k = 0; k < 3; ++k)
      if (std::fabs(p[k] - q[k]) > 100.0 * tol) return true;
    return false;
  };
  auto corner = [&](const double* p) {
    psurface_eval_scope scope(s);
    if (!scope.ok()) return -1;
    return psurface_corner_search(p, s, 10.0 * tol, 0, 0, 0, 0, 0, box, surface, uv);
  };
  // The boundary search takes the best boundary point within a hundred of its tolerances,
  // but a point that lies inside the surface near a corner (the next turn of a thread flank
  // by the flank's start) is no boundary point: a fresh projection that comes nearer wins.
  auto settle = [&](const double* p) {
    const double lim = 10.0 * tol;
    double bound = vec_dist2_inline(p, surface);
    // The result is not tested: when the fresh foot is no nearer, the corner's foot stands.
    if (bound > lim * lim) reproject_point_fresh(p, block, surface_id, tol, &bound, surface, uv);
  };
  double ref[3];
  if (far_apart(points, points + 3) && corner(points) == 0) {
    settle(points);
    uv[2] = uv[0];
    uv[3] = uv[1];
    vec_cross_inline(surface + 3, surface + 6, ref);
    return walk_point_list_uv(points + 3, n - 1, block, surface_id, tol, ref, surface + 9, uv + 2) == 0
               ? 0
               : -1;
  }
  // Reached only when the first end gave no corner foot; a walk that failed from the first end is
  // not tried again from this one.
  const double* last = points + 3 * (size_t)(n - 1);
  if (!far_apart(last, last - 3) || corner(last) != 0) return -1;
  settle(last);
  // Walk the list backwards from its last point, then put everything back in order.
  std::vector<double> rev(3 * (size_t)n);
  for (int i = 0; i < n; ++i)
    std::copy(points + 3 * (size_t)(n - 1 - i), points + 3 * (size_t)(n - i), rev.begin() + 3 * (size_t)i);
  uv[2] = uv[0];
  uv[3] = uv[1];
  vec_cross_inline(surface + 3, surface + 6, ref);
  if (walk_point_list_uv(rev.data() + 3, n - 1, block, surface_id, tol, ref, surface + 9, uv + 2) != 0)
    return -1;
  // Slot 0 holds the last point's foot, so surface and uv are mirrored together; for odd n the
  // middle entry stays in place.
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    std::swap_ranges(surface + 9 * (size_t)i, surface + 9 * (size_t)i + 9, surface + 9 * (size_t)j);
    std::swap_ranges(uv + 2 * (size_t)i, uv + 2 * (size_t)i + 2, uv + 2 * (size_t)j);
  }
  return 0;
}

int pcurve_to_plane_uv(const gco::plane* plane, gco::pcurve* pc, double* ends,
                       gco::pcurve** out) {
  gco::pcurve* src = pc;
  gco::pcurve* copy = copy_pcurve(&src);
  *out = copy;
  if (!copy) return -1;
  return map_pcurve_to_plane_uv(plane, out, ends);
}

int map_pcurve_to_plane_uv(const gco::plane* plane, gco::pcurve** pc, double* ends) {
  if (!*pc || trim_pcurve_to_extents(pc) < 0) return -1;
  gco::pcurve* copy = *pc;
  const double* O = plane->org;
  const double* U = plane->uvec;
  const double* V = plane->vvec;
  // Control points are relative to the curve's origin, so the origin's offset from the plane goes
  // in before the dot products and comes out after: an offset of 5 along U and a point 2 further
  // on give x = 7, stored as 2 with the new origin at 5. The end points in space rely on U and V
  // being unit and perpendicular.
  const double ro[3] = {copy->origin[0] - O[0], copy->origin[1] - O[1], copy->origin[2] - O[2]};
  const double ou = vec_dot_inline(ro, U), ov = vec_dot_inline(ro, V);
  for (int i = 0; i < copy->npoints; ++i) {
    double* c = copy->points + 4 * (size_t)i;
    const double X[3] = {ro[0] + c[0], ro[1] + c[1], ro[2] + c[2]};  // relative to O
    const double x = vec_dot_inline(X, U), y = vec_dot_inline(X, V);
    if (i == 0 || i == copy->npoints - 1) {
      double* e = ends + (i == 0 ? 0 : 3);
      for (int k = 0; k < 3; ++k) e[k] = O[k] + x * U[k] + y * V[k];
    }
    c[0] = x - ou;
    c[1] = y - ov;
    c[2] = 0.0;
  }
  copy->origin[0] = ou;
  copy->origin[1] = ov;
  copy->origin[2] = 0.0;
  // The cached samples were taken from the space curve and no longer match the mapped points.
  free_pcurve_data(&copy->cache);
  return 0;
}

namespace {
// Start prediction of one coordinate from the two previous points.
double predict(double prev, double prev2, double rho, double lo, double hi) {
  if (std::fabs(prev - prev2) >= 0.25 * (hi - lo)) return prev;
  double x = prev + rho * (prev - prev2);
  // Clamped only when this step would cross the edge: in a box 0 to 1, going 0.8, 0.9 with rho = 2
  // gives 1.1 and so 1.0, while a list already beyond 1 may go on outside.
  if (x > hi && prev <= hi) x = hi;
  if (x < lo && prev >= lo) x = lo;
  return x;
}
}  // namespace

void predict_list_uv(const double* points, int i, const double box[4], double* uv) {
  const double* P0 = points + 3 * (size_t)(i - 2);
  const double* P1 = points + 3 * (size_t)(i - 1);
  const double* P2 = points + 3 * (size_t)i;
  const double a[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
  const double b[3] = {P2[0] - P1[0], P2[1] - P1[1], P2[2] - P1[2]};
  const double aa = vec_dot_inline(a, a);
  // The part of the new chord that runs along the old one, over the old length; a turn back makes
  // it negative. A previous chord shorter than about 0.0003 gives 0, so the start is simply the
  // previous uv.
  double rho = aa > 1e-7 ? vec_dot_inline(a, b) / aa : 0.0;
  if (rho > 2.0) rho = 2.0;
  double* ui = uv + 2 * (size_t)i;
  ui[0] = predict(ui[-2], ui[-4], rho, box[0], box[2]);
  ui[1] = predict(ui[-1], ui[-3], rho, box[1], box[3]);
}
