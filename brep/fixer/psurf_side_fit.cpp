/*
 * Bends one side of a NURBS psurface onto another surface and makes the fitted side the curve of
 * the given edge. The side is taken out as a pcurve, cut to the span between the edge's vertices,
 * and its control row, with knots added beside those vertices, goes to
 * massage_psurf_edge_to_surface. The edge curve, its trim and the vertex positions change only
 * after that fit succeeds, while the psurface may already have a higher degree and more knots when
 * a later step fails.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/psurf_edge_fix.h"
#include "brep/fixer/psurf_row_fit.h"
#include "brep/fixer/psurf_side_support.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/edge.h"
#include "gco/slot_access.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/iso_curves.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Tangent agreement of the boundary curve and the edge's current curve at the start vertex;
// false when any step fails (the boundary is then taken as open).
bool closed_direction(gco_block* block, int curve, gco::pcurve* B, const double V1[3], double t1,
                      double tol, double* c) {
  // The two curves have parameters of their own, so V1 is projected to find where on the edge's
  // curve its tangent has to be taken.
  double foot[3], param = 0.0, d = 0.0;
  if (project_point_to_curve_tol(block, curve, V1, tol, foot, &param, &d) != 0) return false;
  // Elements 3 to 5 of each array are the tangent; a positive product means both curves run the
  // same way at V1.
  double ct[6], bt[6];
  if (eval_gco_curve_tangents(block, curve, 1, &param, 0, ct) != 0) return false;
  if (eval_pcurve_tangents(B, 1, &t1, 0, bt) != 0) return false;
  *c = dot3(ct + 3, bt + 3);
  return true;
}

// Parameters of the two ends on a closed boundary made to run in the old curve's direction.
void unwrap_closed(double* t1, double* t2, double s, double e, double c, double hi, double lo,
                   bool closed_edge) {
  const double P = e - s;
  if (c > hi && *t1 > *t2) {
    // Same direction but descending, so the span crosses the seam. On a range 0 to 1, t1 = 0.9 and
    // t2 = 0.2 give t2 = 1.2; t1 = 1.0 and t2 = 0.3 give t1 = 0, because a start lying on the seam
    // can move to the low end and stay in range.
    if (*t2 + P > e + 0.01 * P && *t1 - P > s - 0.01 * P)
      *t1 -= P;
    else
      *t2 += P;
  } else if (c < lo && *t2 > *t1) {
    // The mirror case for opposite directions: t1 = 0.2 and t2 = 0.9 become 1.2 and 0.9, so the
    // descending order is kept for the caller to read as reversal.
    if (*t1 + P > e + 0.01 * P && *t2 - P > s - 0.01 * P)
      *t2 -= P;
    else
      *t1 += P;
  } else if (closed_edge) {
    *t2 += c > 0.0 ? P : -P;
  }
}

gco::psurface* slot_psurface(gco_block* block, int id) {
  return gco_record_of<gco::psurface>(block, id, GCO_PSURFACE);
}

}  // namespace

int fit_psurf_edge_to_surface(gco_block* block, double tol, int psurf, int form, int other,
                              edge_data edge, const std::vector<vertex_data>& vertices,
                              int depth) {
  ++depth;
  auto* e = gco_record_of<gco::edge>(block, edge.edge, GCO_EDGE);
  gco::vertex* vr[2] = {edge_vertex_record(block, edge, 0), edge_vertex_record(block, edge, 1)};
  gco::psurface* ps = slot_psurface(block, psurf);
  if (!e || !vr[0] || !vr[1] || !ps || form < 1 || form > 4) return -1;
  const int curve = e->curvid;
  const bool closed_edge = e->vertid[0] == e->vertid[1];
  double V[2][3];
  int corner[2], nsurf[2];
  for (int k = 0; k < 2; ++k) {
    std::copy(vr[k]->org, vr[k]->org + 3, V[k]);
    const int idx = k == 0 ? edge.start : edge.end;
    const int code = vertex_code_on(vertices, idx, psurf);
    // Any other code counts as 0, not a corner, and the row's end point is then not pinned to the
    // vertex.
    corner[k] = code >= 1 && code <= 4 ? code : 0;
    nsurf[k] = idx >= 0 && idx < static_cast<int>(vertices.size()) ? vertices[idx].nsurf : 0;
  }
  const bool in_u = form >= 3;
  const int deg = in_u ? ps->degree_u : ps->degree_v;
  // A linear side is raised by 2, a quadratic one by 1. The record keeps its identity, so ps stays
  // valid, but arrays read from it before this are stale.
  if (deg < 3 && raise_psurf_degree(ps, in_u ? 1 : 2, 3 - deg) != 0) {
    if (fix_debug) progress_info("Cannot increase degree of solid %d from %d\n", psurf, deg);
    return -1;
  }
  gco::pcurve* B = nullptr;
  if (psurface_iso_pcurve(ps, side_iso_direction(form), side_iso_value(form), 1, &B) != 0 || !B)
    return -1;
  const double itol = 0.01 * tol;
  double foot[3], t1 = 0.0, t2 = 0.0, d = 0.0;
  if (pcurve_point_inversion(B, V[0], itol, foot, &t1, &d) != 0 ||
      pcurve_point_inversion(B, V[1], itol, foot, &t2, &d) != 0) {
    free_pcurve(&B);
    return -1;
  }
  int closed = 0;
  double range[2] = {0.0, 0.0}, c = 0.0;
  check_pcurve_closed(B, &closed, range);
  bool is_closed = closed == 1 && closed_direction(block, curve, B, V[0], t1, tol, &c);
  // With both limits 0 the sign of c alone decides the direction.
  if (is_closed) unwrap_closed(&t1, &t2, range[0], range[1], c, 0.0, 0.0, closed_edge);

  B->trim_flag = 1;
  B->extents[0] = std::min(t1, t2);
  B->extents[1] = std::max(t1, t2);
  const bool trimmed = trim_pcurve_to_extents2(&B) == 0;
  bool reversed = false;
  // Descending parameters mean the edge runs against the side. After the swap t1 and t2 ascend in
  // the psurface's parameter, and `reversed` remembers that the start vertex lies at the high end.
  if (t1 > t2) {
    if (trimmed) {
      reverse_pcurve_with_cache(&B);
      reversed = true;
    }
    std::swap(t1, t2);
  }

  // Knots beside the vertices, so that the side bends between them only.
  {
    const double* kn = in_u ? ps->uknots : ps->vknots;
    const int p = in_u ? ps->degree_u : ps->degree_v;
    const int n = in_u ? ps->ncols : ps->nrows;
    const double k0 = kn[0], kL = kn[n + p - 2], R = kL - k0;
    std::vector<double> add;
    auto near_count = [&](double t) {
      int cnt = 0;
      for (int i = p; i <= n - 1; ++i)
        if (std::fabs(kn[i] - t) <= 0.025 * R) ++cnt;
      return cnt;
    };
    if (t1 > k0 + 0.05 * R) {
      // Knots already within 2.5% of the range count towards the degree. With degree 3 and none
      // near, t1, t1 - 0.001R and t1 - 0.002R are added, stepping away from the span between the
      // vertices; a count at or above the degree adds none.
      const int want = std::min(p - near_count(t1), 3);
      for (int j = 0; j < want; ++j) add.push_back(t1 - 0.001 * R * j);
    }
    if (t2 < kL - 0.05 * R) {
      const int want = std::min(p - near_count(t2), 3);
      for (int j = 0; j < want; ++j) add.push_back(t2 + 0.001 * R * j);
    }
    if (!add.empty()) {
      std::vector<int> ones(add.size(), 1);
      gco::psurface* cur = ps;
      const int st = in_u ? psurf_insert_u_knots(&cur, add.data(), ones.data(), static_cast<int>(add.size()))
                          : psurf_insert_v_knots(&cur, add.data(), ones.data(), static_cast<int>(add.size()));
      if (st == 0) {
        // The insertion freed the old record, so the slot must point to the new one before
        // anything else reads it. After a failed insertion the old record is intact and the fit
        // goes on without the extra knots.
        block->slots[psurf].record = cur;
        ps = cur;
      }
    }
  }
  // Read again because the insertion may have replaced the record and its arrays.
  const double* kn = in_u ? ps->uknots : ps->vknots;
  const int p = in_u ? ps->degree_u : ps->degree_v;
  const int n = in_u ? ps->ncols : ps->nrows;
  int K = 0, E = n;
  for (int i = 0; i < n; ++i)
    if (kn[i] > t1) {
      // K is the first control point that acts at t1. For degree 3, knots 0 0 0 1 2 3 4 4 4 and t1
      // = 1.5, i is 4 and K is 1.
      K = i > p ? i - p : 0;
      break;
    }
  for (int i = K; i < n; ++i)
    if (kn[i] > t2) {
      // E is one past the last point of the range, capped at n.
      E = i > n - p - 1 ? n : i + p;
      break;
    }
  // The chord fractions below need at least two points, so the range is widened upwards, or
  // downwards at the end of the row.
  if (E < K + 2) {
    if (n >= K + 2)
      E = K + 2;
    else if (E - 2 >= 0)
      K = E - 2;
  }
  if (!trimmed) {
    free_pcurve(&B);
    return -1;
  }

  // Where the vertices go, and the offsets of those that stay.
  double target[2][3], off[2][3] = {{0, 0, 0}, {0, 0, 0}};
  for (int k = 0; k < 2; ++k) {
    std::copy(V[k], V[k] + 3, target[k]);
    double f[3], tk = 0.0, dk = 0.0, S[3], uv[2];
    // If either step fails, the vertex keeps its own position as target and a zero offset.
    if (pcurve_point_inversion(B, V[k], itol, f, &tk, &dk) != 0 ||
        eval_surface_point_normal(f, block, other, itol, 0, S, uv) != 0)
      continue;
    // A vertex with nsurf 2 may move onto the other surface; any other one stays, and its distance
    // vector from that surface is spread along the row instead.
    if (nsurf[k] == 2)
      std::copy(S, S + 3, target[k]);
    else
      for (int j = 0; j < 3; ++j) off[k][j] = V[k][j] - S[j];
  }
  B->massage_surface = other;
  B->massage_tag = kMassageSurfaceTag;

  psurf_side side;
  if (!get_psurf_side(ps, form, &side)) {
    free_pcurve(&B);
    return -1;
  }
  std::vector<double> row(3 * n), w(n), chord(n, 0.0);
  int rational = 0;
  for (int i = 0; i < n; ++i) {
    const double* P = side.point(i);
    // Net points are relative to the record's origin, while the fit takes absolute ones.
    for (int j = 0; j < 3; ++j) row[3 * i + j] = P[j] + ps->origin[j];
    w[i] = P[3];
    if (std::fabs(w[i] - w[0]) > 1e-6) rational = 1;
    if (i > 0) {
      double dd = 0.0;
      for (int j = 0; j < 3; ++j) dd += (row[3 * i + j] - row[3 * (i - 1) + j]) * (row[3 * i + j] - row[3 * (i - 1) + j]);
      chord[i] = chord[i - 1] + std::sqrt(dd);
    }
  }
  const double C = chord[E - 1] - chord[K];
  if (C > 0.0)
    for (int j = K; j < E; ++j) {
      const double s = (chord[j] - chord[K]) / C;
      // a weights the start vertex's offset, b the end vertex's. At a quarter of the chord they
      // are 0.75 and 0.25, or 0.25 and 0.75 when reversed, since the row keeps the psurface's
      // order.
      const double a = reversed ? s : 1.0 - s, b = reversed ? 1.0 - s : s;
      for (int q = 0; q < 3; ++q) row[3 * j + q] += a * off[0][q] + b * off[1][q];
    }
  // Corner points are set exactly, after the blend, so that the blend cannot shift them.
  if (corner[0]) std::copy(target[0], target[0] + 3, &row[3 * (reversed ? n - 1 : 0)]);
  if (corner[1]) std::copy(target[1], target[1] + 3, &row[3 * (reversed ? 0 : n - 1)]);
  std::vector<double> knots(kn, kn + n + p - 1);
  int status = massage_psurf_edge_to_surface(block, ps, form, B, tol, n, p, knots.data(), row.data(),
                                             w.data(), rational, 1);
  if (fix_debug)
    progress_info(status == 0 ? "edge pspr surface %d form %d edge %d to surface %d ok\n"
                              : "edge pspr surface %d form %d edge %d to surface %d not ok\n",
                  psurf, form, edge.edge, other);
  free_pcurve(&B);
  if (status != 0) return status;

  // The refitted side becomes the edge curve.
  gco::pcurve* pc = nullptr;
  // The side is already fitted here, so without its curve the result is still 0 and the old edge
  // curve stays.
  if (psurface_iso_pcurve(ps, side_iso_direction(form), side_iso_value(form), 1, &pc) != 0 || !pc)
    return 0;
  const int ctype = gco_slot_type(block, curve);
  if (ctype != GCO_CONIC && ctype != GCO_STRING && ctype != GCO_PCURVE) {
    free_pcurve(&pc);
    return -1;
  }
  // pc is still read below and is not freed here after the installation.
  install_edge_pcurve(block, curve, pc);
  double dist[2] = {0.0, 0.0}, tt[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k) {
    double f[3];
    // Both vertices get a parameter and a distance on the new curve, but only one with nsurf 2 is
    // moved to its foot point.
    if (pcurve_point_inversion(pc, target[k], itol, f, &tt[k], &dist[k]) == 0 && nsurf[k] == 2)
      std::copy(f, f + 3, vr[k]->org);
  }
  // Here c between -0.1 and 0.1 counts as undecided, and the parameters of an open edge are then
  // left alone.
  if (is_closed) unwrap_closed(&tt[0], &tt[1], range[0], range[1], c, 0.1, -0.1, closed_edge);
  if (tt[0] <= tt[1]) {
    if (set_curve_trim(block, curve, tt[0], tt[1]) != 0) status = -1;
  } else {
    // Trim limits must ascend, so the curve is trimmed first and then reversed to run from start
    // to end vertex. The slot is rewritten because the reversal takes the pointer by address and
    // may change it.
    if (set_curve_trim(block, curve, tt[1], tt[0]) != 0) status = -1;
    auto* cur = gco_record_of<gco::pcurve>(block, curve, GCO_PCURVE);
    if (cur) {
      reverse_pcurve_with_cache(&cur);
      block->slots[curve].record = cur;
    }
  }
  // Another pass starts from the vertex positions just stored. Called with depth 0, this makes at
  // most three passes.
  if ((dist[0] > tol || dist[1] > tol) && depth < 3)
    return fit_psurf_edge_to_surface(block, tol, psurf, form, other, edge, vertices, depth);
  return status;
}
