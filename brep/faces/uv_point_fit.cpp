/*
 * Projects a list of 3D points onto a surface, adjusts the uv list at pole ends and fits one cubic
 * uv pcurve through it. The projection takes the whole list from closed forms where it can, and
 * otherwise walks it, starting each further point from a uv set beforehand and carrying a
 * reference distance and normal from point to point to notice jumps. The fit works through the uv
 * list in runs that share their end points and joins each run's B-spline onto the knots and
 * control points gathered so far. The caller carries the uv list from one step to the next.
 */
#include "brep/faces/uv_point_fit.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"
#include "brep/faces/curve_on_surface.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/curves/uv_bezier_fit.h"
#include "geometry/surfaces/surface_projection.h"
#include "brep/faces/uv_lines_fit.h"

namespace {

void location_line(const double* p) {
  progress_error("  at location %.9f %.9f %.9f", p[0], p[1], p[2]);
}

// Jump test of point i: a flipped normal or a jump in square distance asks for a fresh
// projection. [in/out] *r_ref; [out] normal of the point as kept.
void jump_test(const double* P, gco_block* block, int surface_id, double tol, double* s9,
               double* uv, const double* n_prev, double* r_ref, double* n_out) {
  double r = vec_dist2_inline(P, s9);
  vec_cross_inline(s9 + 3, s9 + 6, n_out);
  // A flipped normal replaces r by a value sure to pass the test below: a *r_ref of 4e-6 gives
  // 0.4, above both 1e4 * *r_ref = 0.04 and 1e-6, and a tiny *r_ref gives 1.0.
  if (vec_dot_inline(n_out, n_prev) < 0.0) r = *r_ref > 1e-9 ? 1e5 * *r_ref : 1.0;
  // These are squared distances, so the limits mean over 100 times the reference distance and over
  // 0.001, or over 10 times and over 0.1.
  if ((r > 1e4 * *r_ref && r > 1e-6) || (r > 100.0 * *r_ref && r > 0.01)) {
    double bound = r;
    // When this returns nonzero *r_ref keeps its old value, so a far point does not loosen the
    // test for the points after it.
    if (reproject_point_fresh(P, block, surface_id, tol, &bound, s9, uv) == 0) {
      *r_ref = bound;
      vec_cross_inline(s9 + 3, s9 + 6, n_out);
    }
  } else {
    *r_ref = r;
  }
}

}  // namespace

int point_list_closed_form = 1;

int project_point_list_to_surface(const double* points, int N, gco_block* block, int surface_id,
                                  double tol, double* surface, double* uv) {
  if (N < 1) return -1;
  const psurface_setup_scope setups;
  // The slot and type as the single-point projection dispatches on them.
  if (point_list_closed_form == 1 && block && surface_id >= 0 && surface_id < block->count &&
      block->slots[surface_id].record) {
    const void* rec = block->slots[surface_id].record;
    const int type = *static_cast<const int32_t*>(rec);
    if ((type == GCO_PLANE || type == GCO_CYLINDER || type == GCO_CONE || type == GCO_SPHERE ||
         type == GCO_TORUS) &&
        project_points_closed_form(points, N, type, rec, surface, uv) == 0)
      return 0;
  }
  if (N == 1) {
    if (project_point_to_surface(points, block, surface_id, tol, 0, 1, surface, uv) < 0) {
      progress_error("Error in defining normal of only point of list");
      location_line(points);
      return -1;
    }
    return 0;
  }
  // The walk starts at the second point, whose uv then becomes the start for the first one. After
  // that it runs on from point 2 upwards.
  if (project_point_to_surface(points + 3, block, surface_id, tol, 0, 1, surface + 9, uv + 2) < 0) {
    progress_error("Error in defining normal of first point of list");
    location_line(points + 3);
    return -1;
  }
  double r_ref = vec_dist2_inline(points + 3, surface + 9);
  double n_prev[3], n_cur[3];
  vec_cross_inline(surface + 9 + 3, surface + 9 + 6, n_prev);
  uv[0] = uv[2];
  uv[1] = uv[3];
  if (project_point_to_surface(points, block, surface_id, tol, 1, 1, surface, uv) < 0) {
    progress_error("Error in defining normal of 1st point of list");
    location_line(points);
    return -1;
  }
  // The first point's normal goes to n_cur only. n_prev stays the second point's, because point 2,
  // tested next, is that point's neighbour. r_ref does carry over from this call.
  jump_test(points, block, surface_id, tol, surface, uv, n_prev, &r_ref, n_cur);
  double B[4] = {0.0, 0.0, 1.0, 1.0};
  get_surface_param_box(block, surface_id, B);
  for (int i = 2; i < N; ++i) {
    const double* P2 = points + 3 * (size_t)i;
    double* ui = uv + 2 * (size_t)i;
    predict_list_uv(points, i, B, uv);
    double* si = surface + 9 * (size_t)i;
    if (project_point_to_surface(P2, block, surface_id, tol, 1, 1, si, ui) < 0) {
      progress_error("Error in defining normal of point %d of list", i);
      location_line(P2);
      return -1;
    }
    jump_test(P2, block, surface_id, tol, si, ui, n_prev, &r_ref, n_cur);
    for (int k = 0; k < 3; ++k) n_prev[k] = n_cur[k];
  }
  return 0;
}

int fix_uv_list_pole_ends(int N, double x, double* uv, int ucode, int vcode, const double* box) {
  if (N < 2 || !uv) return 0;
  for (int end = 0; end < 2; ++end) {
    const int e = end == 0 ? 0 : N - 1;
    const int s = end == 0 ? 1 : -1;
    double* pe = uv + 2 * (size_t)e;
    // Bit 1 of a code marks the low side of its direction and bit 2 the high side. An end that is
    // not within x of a marked side stays as it is.
    const bool on_u = ((ucode & 1) && std::fabs(pe[0] - box[0]) < x) ||
                      ((ucode & 2) && std::fabs(pe[0] - box[2]) < x);
    const bool on_v = ((vcode & 1) && std::fabs(pe[1] - box[1]) < x) ||
                      ((vcode & 2) && std::fabs(pe[1] - box[3]) < x);
    if (!on_u && !on_v) continue;
    const double* p1 = uv + 2 * (size_t)(e + s);
    const double* p2 = N >= 3 ? uv + 2 * (size_t)(e + 2 * s) : p1;
    // c: the coordinate replaced; o: the one it follows.
    const int c = ucode != 0 ? 1 : 0, o = 1 - c;
    // Extends the line through the two neighbours: with u kept, p2 = (0.2, 0.5), p1 = (0.1, 0.6)
    // and the end at u = 0, v becomes 0.6 + (-1) * (0 - 0.1) = 0.7. With three points p2 would be
    // the opposite end, and with nearly equal p1[o] and p2[o] the slope would blow up, so both
    // cases copy p1.
    if (N >= 4 && std::fabs(p1[o] - p2[o]) > 1e-7)
      pe[c] = p1[c] + (p1[c] - p2[c]) / (p1[o] - p2[o]) * (pe[o] - p1[o]);
    else
      pe[c] = p1[c];
  }
  return 0;
}

int fit_uv_points_bspline(const double* uv, int N, int a, gco::pcurve** out) {
  if (!uv || N < 2) return -1;
  {
    gco::pcurve* line = nullptr;
    if (straight_uv_list_line(uv, N, &line) == 0) {
      *out = line;
      return 0;
    }
  }
  if (a < 4) return -1;
  // With a = 12, 25 points make two runs, 0..12 and 12..24. A list that leaves a remainder is
  // refused.
  const int R = (N - 1) / a;
  if (R < 1 || N != R * a + 1) return -1;
  // The Bezier has at most 10 control points and at least three fewer than the run has points: a =
  // 8 gives 6 for 9 points.
  const int m = a >= 12 ? 10 : a - 2;
  const int n = a + 1;
  std::vector<double> knots, cps;  // curve so far: stored knots, (u, v, 0, 1) points
  double h_prev = 0.0;             // last run joined: its last knot interval times its L
  std::vector<double> t((size_t)n), bez((size_t)m * 2), breaks(101);
  for (int r = 0; r < R; ++r) {
    const double* pts = uv + 2 * (size_t)r * a;
    chord_height_params(n, pts, 2, t.data());
    const double L = t[n - 1];
    if (!(L > 0.0)) return -1;
    for (double& x : t) x /= L;
    double step = 0.0, d2 = 0.0;
    // Fits once, then refits up to twice while the parameter correction still moves by more than
    // 1e-4. The Bezier itself is not kept: it only supplies the breaks and the corrected t for the
    // B-spline fit below.
    for (int k = 0; k < 3 && (k == 0 || step > 1e-4); ++k) {
      if (fit_bezier_fixed_ends(pts, n, t.data(), 2, m, bez.data()) < 0) return -1;
      correct_bezier_params(bez.data(), m, n, pts, 2, t.data(), &step, &d2);
    }
    int nb = 0;
    split_bezier_by_tolerance(bez.data(), m, 1e-4, 2, &nb, breaks.data());
    if (nb > a - 3) return -1;
    fit_breaks_to_params(&nb, breaks.data(), n, t.data());
    int nk = 0;
    double* kn = nullptr;
    breaks_to_knots(nb, breaks.data(), 3, 1, &nk, &kn);
    std::vector<double> k(kn, kn + nk);
    delete[] kn;
    // The stored knots leave out the outermost one at each end, so a cubic has two more of them
    // than control points: 0 0 0 1 1 1 goes with 4 points.
    const int ncp = nk - 2;
    std::vector<double> ctrl((size_t)ncp * 2);
    if (fit_bspline_fixed_ends(n, pts, t.data(), 3, 2, nk, k.data(), ncp, ctrl.data()) < 0)
      return -1;
    const double h_last = (k[nk - 1] - k[nk - 4]) * L;
    if (r == 0) {
      for (double x : k) knots.push_back(x * L);
      for (int i = 0; i < ncp; ++i) cps.insert(cps.end(), {ctrl[2 * i], ctrl[2 * i + 1], 0.0, 1.0});
      h_prev = h_last;
      continue;
    }
    const double* Q0 = ctrl.data();
    const double* Q1 = ctrl.data() + 2;
    // P and Z point into cps, so they may be read only before the resize and inserts below.
    const double* P = &cps[cps.size() - 8];
    const double* Z = &cps[cps.size() - 4];  // the curve's last point, Q0
    const double c = std::hypot(Q1[0] - Q0[0], Q1[1] - Q0[1]);
    const double g = std::hypot(Z[0] - P[0], Z[1] - P[1]);
    const double h_first = (k[3] - k[0]) * L;
    if (!(c > 0.0) || !(g > 0.0) || !(h_first > 0.0) || !(h_prev > 0.0)) return -1;
    const double lambda = g / (c + g);
    const double J[2] = {P[0] + lambda * (Q1[0] - P[0]), P[1] + lambda * (Q1[1] - P[1])};
    // J divides P-Q1 in the ratio g to c. If the junction lies within 1e-4 of it the runs meet
    // without a corner, so the shared point and one of its three knots go, leaving a double knot.
    // Otherwise both stay and keep the corner.
    if ((Q0[0] - J[0]) * (Q0[0] - J[0]) + (Q0[1] - J[1]) * (Q0[1] - J[1]) < 1e-8) {
      knots.pop_back();
      cps.resize(cps.size() - 4);
    }
    const double sigma = c * h_prev * L / (g * h_first);
    const double K = knots.back();
    // The run's first three knots coincide with the junction already stored, hence j = 3; likewise
    // its first control point is skipped. Adding K relies on the run's knots starting at 0.
    for (int j = 3; j < nk; ++j) knots.push_back(K + sigma * k[j]);
    for (int i = 1; i < ncp; ++i) cps.insert(cps.end(), {ctrl[2 * i], ctrl[2 * i + 1], 0.0, 1.0});
    h_prev = h_last;
  }
  const int np = (int)cps.size() / 4;
  if (np > 32767) return -1;
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {knots.front(), knots.back()};
  gco::pcurve* pc = create_pcurve(702, 3, np, cps.data(), knots.data(), origin, 0, ext, 0, 0, 0, 0, 0);
  if (!pc) return -1;
  *out = pc;
  return 0;
}
