/*
 * Reshapes one boundary row or column of a psurface net so that it meets a neighbouring surface,
 * then takes that side's iso-curve as the edge curve. fix_psurf_edge_type3 picks the path: a plane
 * moves the control points directly, surfaces that already meet only get a new curve, and
 * otherwise the boundary curve is massaged onto the other surface and written back into the net.
 * Each path changes the net first and reads the curve from it afterwards, because the curve is
 * built from the net. Net points are stored relative to the psurface origin, so geometry tests add
 * the origin and writes subtract it.
 */
#include "brep/fixer/psurf_edge_fix.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/massage.h"
#include "brep/fixer/psurf_row_fit.h"
#include "brep/fixer/psurf_side_support.h"
#include "brep/fixer/tcyl_classify.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_range.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dist3(const double* a, const double* b) {
  double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(dot3(d, d));
}

// Gives -1 for a null plane, so a caller can test one status for both a missing plane and a normal
// that cannot be formed from uvec and vvec.
int plane_unit_normal(const gco::plane* pl, double tol, double n[3]) {
  return pl ? vec_unit_cross(pl->uvec, pl->vvec, n, tol) : -1;
}

}  // namespace

// The net must already have its final shape, since the new curve is built from it. Until
// install_edge_pcurve is reached the edge still has its old curve, and each failure after the new
// one is built frees it here.
int set_edge_curve_to_psurf_boundary(gco_block* block, int psurf, int form, edge_data edge) {
  auto* ps = gco_record_of<gco::psurface>(block, psurf, GCO_PSURFACE);
  auto* e = gco_record_of<gco::edge>(block, edge.edge, GCO_EDGE);
  if (!ps || !e || form < 1 || form > 4) return -1;
  const int curve = e->curvid;
  // Two interior points of the old curve are enough to tell its direction. They are evaluated
  // before the install, while the old record is still in the slot.
  double samples[6];
  const double at[2] = {0.3, 0.7};
  int st = eval_gco_curve(block, curve, 2, at, 1, samples);
  gco::pcurve* pc = nullptr;
  if (psurface_iso_pcurve_by_kind(ps, side_iso_direction(form), side_iso_value(form), 1, &pc) != 0 ||
      !pc)
    return -1;
  double foot[3], t1 = 0.0, t2 = 0.0, d = 0.0;
  if (st == 0) st = project_point_to_pcurve(pc, samples, foot, &t1, &d);
  if (st == 0) st = project_point_to_pcurve(pc, samples + 3, foot, &t2, &d);
  if (st != 0) {
    free_pcurve(&pc);
    return st;
  }
  // The feet of the 0.3 and 0.7 samples must come in rising order on the new curve. For example,
  // feet at 0.68 and 0.31 mean that it runs against the old one and is reversed.
  if (t1 > t2) reverse_pcurve_with_cache(&pc);
  install_edge_pcurve(block, curve, pc);
  return 0;
}

// Works out which control points the edge's vertices span, shifts them along the plane normal and
// lets the adjacent row follow where it lies close. It fails before touching the net if the plane,
// the side or a vertex projection is unusable.
int move_psurf_edge_to_plane(gco_block* block, int psurf, int form, int plane, edge_data edge) {
  auto* pl = gco_record_of<gco::plane>(block, plane, GCO_PLANE);
  auto* ps = gco_record_of<gco::psurface>(block, psurf, GCO_PSURFACE);
  double n[3];
  if (!pl || plane_unit_normal(pl, 1e-5, n) != 0) return -1;
  psurf_side side;
  if (!get_psurf_side(ps, form, &side)) return -1;
  const double K = std::max({read_work_gap(edge.gap1), read_work_gap(edge.gap2),
                             read_work_gap(edge.face_gap)});
  // Parameters of the two vertices along the side: v for forms 1 and 2, u for 3 and 4. They may
  // come in either order, hence lo and hi below.
  double a = 0.0, b = 0.0;
  for (int k = 0; k < 2; ++k) {
    const gco::vertex* v = edge_vertex_record(block, edge, k);
    double foot[3], uv[2];
    if (!v || eval_surface_point_normal(v->org, block, psurf, 1e-5, 0, foot, uv) != 0) return -1;
    (k == 0 ? a : b) = form <= 2 ? uv[1] : uv[0];
  }
  const int p = side.p, cnt = side.n;
  const double* kn = side.knots;
  // The stored knot vector has cnt + p - 1 entries, so the last index is cnt + p - 2. With 4
  // points and degree 3 that is index 5.
  const double k0 = kn[0], kL = kn[cnt + p - 2], R = kL - k0;
  const double lo = std::min(a, b), hi = std::max(a, b);
  // Index of the first knot above x, or -1 when x is at or past the last knot searched. Starting
  // at p skips the repeated knots at the low end.
  auto first_above = [&](double x) {
    for (int i = p; i < cnt; ++i)
      if (kn[i] > x) return i;
    return -1;
  };
  // Points J up to but not including g are moved. The defaults take the whole side with no taper,
  // which is what an edge covering over 90 % of the range gets.
  int J = 0, g = cnt, taper = 0;
  double E = 0.5;
  if (std::fabs(b - a) > 0.9 * R) {
    // the whole side, no taper
  } else if (std::fabs(a - k0) < 0.05 * R || std::fabs(b - k0) < 0.05 * R) {
    const int i = first_above(hi);
    g = i < 0 ? cnt : i;
    // E is the share of the last knot span that the edge covers. With a span from 2 to 4 and hi at
    // 3 it is 0.5. A zero-length span keeps the default and avoids a division by zero.
    if (i > 0 && kn[i] - kn[i - 1] > 0.0) E = (hi - kn[i - 1]) / (kn[i] - kn[i - 1]);
    taper = 1;
  } else if (std::fabs(a - kL) < 0.05 * R || std::fabs(b - kL) < 0.05 * R) {
    // Mirror case for an edge that ends at the high end: the moved points start p before the span
    // holding lo, and E measures the part of that span above lo.
    const int i = first_above(lo);
    J = i < 0 ? cnt - p : i - p;
    if (i > 0 && kn[i] - kn[i - 1] > 0.0) E = (kn[i] - lo) / (kn[i] - kn[i - 1]);
    taper = 2;
  } else {
    const int i = first_above(lo), j = first_above(hi);
    J = i < 0 ? 0 : i - p;
    g = j < 0 ? cnt : j;
  }
  J = std::max(J, 0);
  // With fewer than four points across the side, the adjacent row is also the opposite side or the
  // row next to it, so moving it would disturb that side too.
  const bool adjacent = (form <= 2 ? ps->ncols : ps->nrows) >= 4;
  for (int j = J; j < g; ++j) {
    double factor = 1.0;
    // The last p moved points fade from the full shift towards E, which avoids an abrupt step
    // where the edge stops. With p = 3, g = 6 and E = 0.5, points 3, 4 and 5 get factors 1, 0.83
    // and 0.67.
    if (taper == 1 && j > g - p - 1) factor = (1.0 - E) * (g - j) / p + E;
    if (taper == 2 && j < J + p) factor = (j + 1 - J) * (1.0 - E) / p + E;
    double* P = side.point(j);
    double abs_p[3], rel[3];
    for (int k = 0; k < 3; ++k) {
      abs_p[k] = P[k] + ps->origin[k];
      rel[k] = abs_p[k] - pl->org[k];
    }
    // The signed distance to the plane is limited so that a control point lying far off cannot
    // distort the side. With K = 0.01, a point 0.05 away moves by only 0.02.
    const double s = std::clamp(dot3(rel, n), -2.0 * K, 2.0 * K);
    const double D = s * factor;
    for (int k = 0; k < 3; ++k) P[k] -= D * n[k];
    if (!adjacent) continue;
    double* Q = side.adjacent(j);
    for (int k = 0; k < 3; ++k) rel[k] = Q[k] + ps->origin[k] - pl->org[k];
    const double u = dot3(rel, n);
    // The adjacent point drops onto the plane if it is about as near as the shift, takes the same
    // shift if moderately near, and otherwise stays. For D = 0.01, distances 0.012, 0.03 and 0.06
    // give these three outcomes.
    if (1.25 * std::fabs(D) > std::fabs(u))
      for (int k = 0; k < 3; ++k) Q[k] -= u * n[k];
    else if (5.0 * std::fabs(D) > std::fabs(u))
      for (int k = 0; k < 3; ++k) Q[k] -= D * n[k];
  }
  // Both caches describe the old net, so they are cleared before the boundary curve is taken from
  // it.
  free_psurface_iso_cache(&ps->cache);
  ps->closure_cache = 0;
  return set_edge_curve_to_psurf_boundary(block, psurf, form, edge);
}

int project_psurf_edge_to_plane(gco_block* block, edge_data edge,
                                const std::vector<vertex_data>& vertices, int plane, int psurf,
                                int form) {
  auto* pl = gco_record_of<gco::plane>(block, plane, GCO_PLANE);
  auto* ps = gco_record_of<gco::psurface>(block, psurf, GCO_PSURFACE);
  auto* e = gco_record_of<gco::edge>(block, edge.edge, GCO_EDGE);
  double n[3];
  if (!pl || !e || plane_unit_normal(pl, 1e-6, n) != 0) return -1;
  psurf_side side;
  if (!get_psurf_side(ps, form, &side)) return -1;
  // Corner vertices pin the side's ends.
  const gco::vertex* pin[2] = {nullptr, nullptr};
  // A vertex whose position code on psurf is one of the side's two corner codes fixes that end.
  // The edge may run either way along the side, so each vertex is tested against both codes.
  for (int k = 0; k < 2; ++k) {
    const int code = vertex_code_on(vertices, k == 0 ? edge.start : edge.end, psurf);
    const gco::vertex* v = edge_vertex_record(block, edge, k);
    if (code == side_start_code(form)) pin[0] = v;
    if (code == side_end_code(form)) pin[1] = v;
  }
  const int cnt = side.n;
  // All intersections are collected before any point is written, so a line that does not meet the
  // plane returns -1 with the net unchanged.
  std::vector<double> hits(3 * cnt);
  for (int j = 0; j < cnt; ++j) {
    if ((j == 0 && pin[0]) || (j == cnt - 1 && pin[1])) continue;
    const double* P = side.point(j);
    const double* Q = side.adjacent(j);
    double abs_p[3], d[3];
    for (int k = 0; k < 3; ++k) {
      abs_p[k] = P[k] + ps->origin[k];
      d[k] = Q[k] - P[k];
    }
    if (intersect_line_plane(abs_p, d, pl->org, n, &hits[3 * j]) != 0) return -1;
  }
  // A pinned end takes the vertex position itself instead of an intersection, which keeps the
  // corner joined to the vertex. Its unused entry in hits stays zero.
  for (int j = 0; j < cnt; ++j) {
    double* P = side.point(j);
    const double* src = &hits[3 * j];
    if (j == 0 && pin[0]) src = pin[0]->org;
    if (j == cnt - 1 && pin[1]) src = pin[1]->org;
    for (int k = 0; k < 3; ++k) P[k] = src[k] - ps->origin[k];
  }
  free_psurface_iso_cache(&ps->cache);
  ps->closure_cache = 0;
  // The new curve is made before the old one goes, so a failure leaves the edge its curve.
  double samples[6];
  const double at[2] = {0.3, 0.7};
  // The old curve is sampled now because the install below replaces it. The status is kept, and a
  // failure here does not stop the new curve from being installed.
  const int sampled = eval_gco_curve(block, e->curvid, 2, at, 1, samples);
  gco::pcurve* pc = nullptr;
  if (psurface_iso_pcurve_by_kind(ps, side_iso_direction(form), side_iso_value(form), 1, &pc) != 0 ||
      !pc)
    return -1;
  install_edge_pcurve(block, e->curvid, pc);
  double foot[3], t1 = 0.0, t2 = 0.0, d = 0.0;
  int st = sampled;
  if (sampled == 0) {
    st += project_point_to_pcurve(pc, samples, foot, &t1, &d);
    st += project_point_to_pcurve(pc, samples + 3, foot, &t2, &d);
  }
  // The curve is already in the slot at this point. Reversal takes the pointer by address and may
  // change it, so the slot is set again to the resulting record.
  if (st == 0 && t1 > t2) {
    reverse_pcurve_with_cache(&pc);
    block->slots[e->curvid].record = pc;
  }
  return st;
}

int edge_range_end_flags(gco_block* block, int surf, int form, edge_data edge, int* flags) {
  if (!flags) return -1;
  auto* e = gco_record_of<gco::edge>(block, edge.edge, GCO_EDGE);
  if (!e) return -1;
  double box[4];
  bool have = false;
  // The box of the edge's own face on surf is preferred, as a trimmed face can cover less than its
  // surface. The surface's parameter box is the fallback.
  for (int k = 0; k < e->nface && k < 2 && !have; ++k) {
    const auto* f = gco_record_of<gco::face>(block, e->faceid[k], GCO_FACE);
    if (f && f->surfid == surf && get_face_uv_box(f, box) == 0) have = true;
  }
  if (!have) get_surface_param_box(block, surf, box);
  // The tolerance is scaled by the units factor, and a factor of zero or less counts as 1 so that
  // the division stays defined.
  const double ptol = 0.0001 / (run_options.units_factor > 0.0 ? run_options.units_factor : 1.0);
  double w[2];
  for (int k = 0; k < 2; ++k) {
    const gco::vertex* v = edge_vertex_record(block, edge, k);
    double foot[3], uv[2];
    if (!v || eval_surface_point_normal(v->org, block, surf, ptol, 0, foot, uv) != 0) return -1;
    w[k] = form > 2 ? uv[0] : uv[1];
  }
  const double mn = form > 2 ? box[0] : box[1], mx = form > 2 ? box[2] : box[3];
  const double lo = std::min(w[0], w[1]), hi = std::max(w[0], w[1]);
  // For a range of 0 to 10 the slack is 0.1, so an edge running from 0.05 to 7 sets only the low
  // flag. An edge reaching both ends gives 3.
  const double slack = 0.01 * (mx - mn);
  *flags = (std::fabs(lo - mn) < slack ? 1 : 0) | (std::fabs(hi - mx) < slack ? 2 : 0);
  return 0;
}

int massage_psurf_boundary_curve(gco::pcurve* pc, double start[3], double end[3],
                                 gco_block* block, int other, double tol, double** points,
                                 double** weights, int* count, double** knots, int* nknots) {
  if (!points || !weights || !count || !knots || !nknots) return -1;
  *points = *weights = *knots = nullptr;
  *count = *nknots = 0;
  if (!pc || !pc->points || !pc->knots || pc->npoints < 2 || !start || !end) return -1;
  const int n = pc->npoints, p = pc->degree, m = n + p - 1;
  // Working copies with the origin added. The massage rewrites pc, and the old knots in kn are
  // needed afterwards to tell which ones were inserted.
  std::vector<double> pts(3 * n), w(n), kn(pc->knots, pc->knots + m);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) pts[3 * i + k] = pc->points[4 * i + k] + pc->origin[k];
    w[i] = pc->points[4 * i + 3];
  }
  const double ds = dist3(start, &pts[0]), de = dist3(end, &pts[3 * (n - 1)]);
  if (fix_debug && (ds > 0.001 || de > 0.001))
    progress_debug("Edge projection end points distance %f %f\n", ds, de);
  double fs[3], fe[3], uv[2];
  if (eval_surface_point_normal(start, block, other, tol, 0, fs, uv) != 0 ||
      eval_surface_point_normal(end, block, other, tol, 0, fe, uv) != 0)
    return -1;
  const double ps_ = dist3(start, fs), pe = dist3(end, fe);
  if (fix_debug && (ps_ > tol || pe > tol))
    progress_debug("Edge projection end points surface distance %f %f\n", ps_, pe);
  // The projected points go both into the curve's ends and back into start and end, so the
  // vertices and the side finish at identical positions.
  for (int k = 0; k < 3; ++k) {
    pts[k] = start[k] = fs[k];
    pts[3 * (n - 1) + k] = end[k] = fe[k];
  }
  if (massage_curve_to_surface(block, other, -1, pc, tol, n, p, kn.data(), pts.data(), w.data(),
                               pc->rational, 0) != 0)
    return -1;
  const int nn = pc->npoints, nm = nn + p - 2;
  std::vector<double> added;
  // Walks the old and new knots together and collects those without an old partner. Old 0 0 0 1 1
  // 1 against new 0 0 0 0.5 1 1 1 yields 0.5, and the walk stops once nn - n knots are found.
  for (int i = 0, j = 0; i < nm && static_cast<int>(added.size()) < nn - n; ++i) {
    if (j < m && std::fabs(pc->knots[i] - kn[j]) <= 1e-10)
      ++j;
    else
      added.push_back(pc->knots[i]);
  }
  *points = new double[3 * nn];
  *weights = new double[nn];
  for (int i = 0; i < nn; ++i) {
    for (int k = 0; k < 3; ++k) (*points)[3 * i + k] = pc->points[4 * i + k] + pc->origin[k];
    (*weights)[i] = pc->points[4 * i + 3];
  }
  *count = nn;
  *nknots = static_cast<int>(added.size());
  *knots = new double[std::max<size_t>(added.size(), 1)];
  std::copy(added.begin(), added.end(), *knots);
  return 0;
}

int fix_psurf_edge_type3(gco_block* block, double tol, int psurf, int form, int other,
                         edge_data edge, const std::vector<vertex_data>& vertices) {
  if (gco_slot_type(block, other) == GCO_PLANE)
    return move_psurf_edge_to_plane(block, psurf, form, other, edge);
  auto* e = gco_record_of<gco::edge>(block, edge.edge, GCO_EDGE);
  const int curve = e ? e->curvid : -1;
  if (tol > read_work_gap(edge.face_gap)) {
    const int st = set_edge_curve_to_psurf_boundary(block, psurf, form, edge);
    if (fix_debug) {
      if (st != 0)
        progress_debug("Failure to fix the psurf edge\n");
      else
        progress_debug("psurf type 3 edge curve %d fixed\n", curve);
    }
    return st;
  }
  auto* ps = gco_record_of<gco::psurface>(block, psurf, GCO_PSURFACE);
  double corners[12];
  if (!ps || form < 1 || form > 4 || get_psurface_corner_points(ps, corners) != 0) return -1;
  gco::vertex* v1 = edge_vertex_record(block, edge, 0);
  gco::vertex* v2 = edge_vertex_record(block, edge, 1);
  if (!v1 || !v2) return -1;
  // Decides whether the edge runs from corner A to corner B or back, by comparing both vertices
  // with both corners.
  const double* A = corners + 3 * side_start_corner(form);
  const double* B = corners + 3 * side_end_corner(form);
  const double a1 = dist3(A, v1->org), b2 = dist3(B, v2->org);
  const double a2 = dist3(A, v2->org), b1 = dist3(B, v1->org);
  int order = 0;  // 1 in order, 2 swapped
  if (a1 < 0.001 && b2 < 0.001)
    order = 1;
  else if (a2 < 0.001 && b1 < 0.001)
    order = 2;
  // Tries 0.0025, 0.00625 and 0.015625 in turn. The opposite pairing must lie outside the same
  // limit, so a very short edge that would match both ways stays undecided.
  for (double G = 0.0025; order == 0 && G < 0.02; G *= 2.5) {
    if (a1 < G && b2 < G && a2 > G && b1 > G)
      order = 1;
    else if (a2 < G && b1 < G && a1 > G && b2 > G)
      order = 2;
  }
  // The vertices are not clearly at the side's two corners, so the edge may cover only part of it
  // and the whole row cannot be pinned to them.
  if (order == 0)
    return fit_psurf_edge_to_surface(block, tol, psurf, form, other, edge, vertices, 0);
  // The vertices are put in the side's order, because the boundary curve's first point is paired
  // with corner A whichever way the edge runs.
  gco::vertex* at_a = order == 1 ? v1 : v2;
  gco::vertex* at_b = order == 1 ? v2 : v1;
  int type = 0;
  void* rec = nullptr;
  if (get_surface_iso_curve(block, psurf, side_iso_direction(form), side_iso_value(form), 1, &type,
                            &rec) != 0 ||
      !rec)
    return -1;
  gco::pcurve* pc = type == GCO_PCURVE ? static_cast<gco::pcurve*>(rec) : nullptr;
  // Only a pcurve has the control points and knots that can go back into the net. Another curve
  // type is released according to its type.
  if (!pc) {
    free_curve_record(rec, type);
    return -1;
  }
  double *pts = nullptr, *w = nullptr, *kn = nullptr;
  int cnt = 0, nk = 0;
  int st = massage_psurf_boundary_curve(pc, at_a->org, at_b->org, block, other, tol, &pts, &w, &cnt,
                                        &kn, &nk);
  if (st == 0) {
    ps = gco_record_of<gco::psurface>(block, psurf, GCO_PSURFACE);
    st = fix_psurf_to_points(ps, form, pts, w, cnt, kn, nk);
  }
  if (fix_debug)
    progress_debug(st == 0 ? "edge 3ps surface %d form %d edge %d to surface %d ok\n"
                           : "edge 3ps surface %d form %d edge %d to surface %d not ok\n",
                   psurf, form, edge.edge, other);
  // Runs on success and failure alike. The arrays are null after a failed massage, and delete[] on
  // null does nothing.
  delete[] pts;
  delete[] w;
  delete[] kn;
  free_pcurve(&pc);
  if (st != 0) return st;
  st = set_edge_curve_to_psurf_boundary(block, psurf, form, edge);
  if (st == 0 && fix_debug) progress_debug("psurf type 3 edge curve %d fixed\n", curve);
  return st;
}
