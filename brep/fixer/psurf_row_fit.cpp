/*
 * Fits a boundary row of a psurface net to a target and keeps the net, knots and degree consistent
 * while doing so. massage_psurf_edge_to_surface moves the control points of a separate row curve
 * until samples of it lie on the target, adds knots and calls itself where the row is too stiff,
 * and hands an accepted row to fix_psurf_to_points. That function inserts the missing knots across
 * the whole net before overwriting the side. Stored knot vectors hold n + p - 1 values, one fewer
 * at each end than the textbook form. Changes of net shape are built in new arrays first, so a
 * failure there leaves the psurface intact.
 */
#include "brep/fixer/psurf_row_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/faces/massage.h"
#include "framework/run_log.h"
#include "gco/geometry_services.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/nurbs_inversion.h"
#include "geometry/surfaces/psurface_trim.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace {

using vec = std::vector<double>;

// Forms 1 and 2 are the first and last column, so their points advance with v, one per row of the
// net.
bool along_v(int form) { return form == 1 || form == 2; }

// The record's net as x, y, z points and separate weights, row after row.
void split_net(const gco::psurface* ps, vec* pts, vec* w) {
  const size_t np = static_cast<size_t>(ps->ncols) * ps->nrows;
  pts->resize(3 * np);
  w->resize(np);
  // Reads the whole net through the first row pointer, which requires the rows to lie one after
  // another in a single block, as make_rows lays them out.
  const double* src = ps->rows[0];
  for (size_t i = 0; i < np; ++i) {
    for (int k = 0; k < 3; ++k) (*pts)[3 * i + k] = src[4 * i + k];
    (*w)[i] = src[4 * i + 3];
  }
}

// A new row table over one block of nr x nc points of 4 doubles.
double** make_rows(int nc, int nr) {
  // All points sit in one allocation owned by rows[0], and the other row pointers only point into
  // it.
  double* block = new double[static_cast<size_t>(nc) * nr * 4];
  double** rows = new double*[nr];
  for (int r = 0; r < nr; ++r) rows[r] = block + static_cast<size_t>(r) * nc * 4;
  return rows;
}

void free_rows(double** rows) {
  if (!rows) return;
  delete[] rows[0];
  delete[] rows;
}

// Takes ownership of rows and releases the old net. It does not touch the counts, knots or
// degrees, so the caller must set them to match before the record is used again.
void replace_net(gco::psurface* ps, double** rows) {
  free_rows(ps->rows);
  ps->rows = rows;
  free_psurface_iso_cache(&ps->cache);
  ps->closure_cache = 0;
}

// Row curve of the fit: n absolute points, weights, degree, stored knots.
struct row_curve {
  // The pointers are borrowed. Since points refers to the array being corrected, row_point sees
  // each correction without a new row_curve.
  int n = 0, p = 0;
  const double* knots = nullptr;
  const double* points = nullptr;
  const double* weights = nullptr;
  int rational = 0;
};

int row_basis(const row_curve& c, double t, double* N, int* first) {
  return eval_bspline_basis(c.n + c.p - 1, c.p, c.knots, t, 0, N, first);
}

// Sums the p + 1 control points that act at one parameter. The weights are read only for a
// rational row, and a zero weight sum skips the division.
void row_point(const row_curve& c, const double* N, int first, double out[3]) {
  double s[3] = {0, 0, 0}, ws = 0.0;
  for (int k = 0; k <= c.p; ++k) {
    const int i = first + k;
    const double w = c.rational ? N[k] * c.weights[i] : N[k];
    for (int j = 0; j < 3; ++j) s[j] += w * c.points[3 * i + j];
    ws += w;
  }
  for (int j = 0; j < 3; ++j) out[j] = (c.rational && ws != 0.0) ? s[j] / ws : s[j];
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dist3(const double* a, const double* b) {
  double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(dot3(d, d));
}

// Parameter of a point beyond the ends of the boundary pcurve, by the end tangents.
struct ends_frame {
  double Ea[3], Ta[3], Eb[3], Tb[3];
  double a, b, A, B;
  // Uses the end tangents as a first-order guess: with the end at the origin, tangent (2,0,0) and
  // X = (-1,0,0), the offset is -2/4 = -0.5. A point that is not clearly beyond one end gets a
  // value 5000 outside the window, so in_ext rejects it.
  double extrapolate(const double X[3]) const {
    double da[3], db[3];
    for (int k = 0; k < 3; ++k) {
      da[k] = X[k] - Ea[k];
      db[k] = X[k] - Eb[k];
    }
    const double ta = dot3(Ta, Ta), tb = dot3(Tb, Tb);
    const double ga = ta > 0.0 ? dot3(da, Ta) / ta : 0.0;
    const double gb = tb > 0.0 ? dot3(db, Tb) / tb : 0.0;
    if (ga < 0.0 && gb <= 0.0) return a + ga;
    if (gb > 0.0 && ga >= 0.0) return b + gb;
    return std::fabs(gb) > std::fabs(ga) ? B + 5000.0 : A - 5000.0;
  }
  bool in_ext(double q) const { return q >= A && q <= B; }
  bool in_own(double q) const { return q >= a && q <= b; }
};

// Works on copies and leaves ps as it is. On success the caller owns the new rows and knots and
// must either install or free them.
int insert_net_knots(gco::psurface* ps, bool in_u, const double* knots, const int* mults,
                     int count, double*** out_rows, double** out_knots, int* out_n) {
  const int p = in_u ? ps->degree_u : ps->degree_v;
  int total = 0;
  for (int i = 0; i < count; ++i) total += mults[i];
  int nc = ps->ncols, nr = ps->nrows;
  const int n0 = in_u ? nc : nr;
  vec pts, w;
  split_net(ps, &pts, &w);
  // The copies are sized for all insertions at once, because the insertion calls extend the arrays
  // in place and raise nc or nr as they go.
  const size_t room = static_cast<size_t>(in_u ? (nc + total) * nr : nc * (nr + total));
  pts.resize(3 * room);
  w.resize(room);
  vec k(in_u ? ps->uknots : ps->vknots, (in_u ? ps->uknots : ps->vknots) + n0 + p - 1);
  k.resize(n0 + p - 1 + total);
  for (int i = 0; i < count; ++i) {
    if (mults[i] < 1) continue;
    const int st = in_u ? net_insert_knot_dir1(pts.data(), &nc, nr, p, k.data(), ps->rational,
                                               w.data(), knots[i], mults[i])
                        : net_insert_knot_dir2(pts.data(), nc, &nr, p, k.data(), ps->rational,
                                               w.data(), knots[i], mults[i]);
    // Nothing has been allocated with new yet, so this return leaks nothing.
    if (st != 0) return -1;
  }
  double** rows = make_rows(nc, nr);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      const size_t i = static_cast<size_t>(r) * nc + c;
      for (int j = 0; j < 3; ++j) rows[r][4 * c + j] = pts[3 * i + j];
      // A non-rational net gets unit weights here, whatever the weight slots held before.
      rows[r][4 * c + 3] = ps->rational ? w[i] : 1.0;
    }
  const int n1 = in_u ? nc : nr;
  *out_knots = new double[n1 + p - 1];
  std::copy(k.begin(), k.begin() + (n1 + p - 1), *out_knots);
  *out_rows = rows;
  *out_n = n1;
  return 0;
}

// Replaces the record in the slot by a new one, so pointers to the old psurface are invalid after
// success. On failure the slot keeps its record.
int psurf_insert_knots(gco::psurface** slot_ps, bool in_u, const double* knots,
                       const int* mults, int count) {
  if (!slot_ps || !*slot_ps) return -1;
  gco::psurface* ps = *slot_ps;
  if (ps->kind != 'n' || !ps->rows || !ps->uknots || !ps->vknots || count < 0) return -1;
  const int p = in_u ? ps->degree_u : ps->degree_v;
  // More than p copies of a knot would go beyond the multiplicity that the stored form keeps at
  // its ends.
  for (int i = 0; i < count; ++i)
    if (mults[i] > p) return -1;
  double** rows = nullptr;
  double* nk = nullptr;
  int n1 = 0;
  if (insert_net_knots(ps, in_u, knots, mults, count, &rows, &nk, &n1) != 0) return -1;
  const int nc = in_u ? n1 : ps->ncols, nr = in_u ? ps->nrows : n1;
  gco::psurface* out = nullptr;
  // Point counts are stored as 16-bit integers, so a larger net is refused. The old record must
  // still exist here because its origin, flags and other knot vector are passed on.
  if (nc <= 32767 && nr <= 32767)
    out = create_psurface(802, ps->degree_u, ps->degree_v, nc, nr, rows[0], ps->spare_value,
                          in_u ? nk : ps->uknots, in_u ? ps->vknots : nk, ps->origin,
                          ps->uniform_u, ps->uniform_v, ps->rational, ps->uclosed, ps->vclosed,
                          ps->iges_type, ps->planar);
  free_rows(rows);
  delete[] nk;
  if (!out) return -1;
  free_psurface(slot_ps);
  *slot_ps = out;
  return 0;
}

}  // namespace

// Changes the record in place, so the caller's pointer stays valid. points are absolute and run
// along the side in rising parameter order.
int fix_psurf_to_points(gco::psurface* ps, int form, const double* points, const double* weights,
                        int count, const double* new_knots, int nknots) {
  if (fix_debug) progress_info("Using fix_psurf_to_points\n");
  if (!ps || !ps->rows || form < 1 || form > 4 || !points || !weights || count < 1) return -1;
  const bool in_u = !along_v(form);
  if (nknots > 0) {
    const int n0 = in_u ? ps->ncols : ps->nrows;
    // Each listed knot adds exactly one point: a side of 4 points with 2 new knots needs count 6.
    // A knot wanted twice must be listed twice.
    if (count != n0 + nknots || !new_knots || ps->kind != 'n') return -1;
    std::vector<int> ones(nknots, 1);
    double** rows = nullptr;
    double* nk = nullptr;
    int n1 = 0;
    if (insert_net_knots(ps, in_u, new_knots, ones.data(), nknots, &rows, &nk, &n1) != 0)
      return -1;
    // The net is replaced first, then the count and knots of the same direction, which together
    // make the record consistent again.
    replace_net(ps, rows);
    if (in_u) {
      ps->ncols = static_cast<int16_t>(n1);
      delete[] ps->uknots;
      ps->uknots = nk;
    } else {
      ps->nrows = static_cast<int16_t>(n1);
      delete[] ps->vknots;
      ps->vknots = nk;
    }
  }
  // Also catches a call without new knots whose count does not match the side, which would
  // otherwise write outside the net.
  if (in_u ? ps->ncols != count : ps->nrows != count) {
    if (fix_debug)
      progress_info(in_u ? "Error adding u points for psurf edge\n"
                         : "Error adding v points for psurf edge\n");
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    double* q;
    switch (form) {
      case 1: q = ps->rows[i]; break;
      case 2: q = ps->rows[i] + 4 * (ps->ncols - 1); break;
      case 3: q = ps->rows[0] + 4 * i; break;
      default: q = ps->rows[ps->nrows - 1] + 4 * i; break;
    }
    for (int k = 0; k < 3; ++k) q[k] = points[3 * i + k] - ps->origin[k];
    q[3] = weights[i];
  }
  // Needed even after replace_net, since the boundary has been rewritten since then and a call
  // without knots never passed through it.
  free_psurface_iso_cache(&ps->cache);
  ps->closure_cache = 0;
  return 0;
}

// Raises the degree by k in u when dir is 1 and in v for any other value. Every row or column is
// elevated as a separate curve, and ps is changed only after all of them have succeeded.
int raise_psurf_degree(gco::psurface* ps, int dir, int k) {
  if (!ps || !ps->rows || ps->kind != 'n' || !ps->uknots || !ps->vknots || k < 0) return -1;
  if (k == 0) return 0;
  const bool in_u = dir == 1;
  const int p = in_u ? ps->degree_u : ps->degree_v;
  const int ncurves = in_u ? ps->nrows : ps->ncols;
  const int n = in_u ? ps->ncols : ps->nrows;
  const double* stored = in_u ? ps->uknots : ps->vknots;
  if (p < 1 || n < p + 1) return -1;
  // Elevation needs the full knot vector, so the first and last knots are repeated once more. For
  // 4 points of degree 3 the stored 6 knots become 8.
  vec full(n + p + 1);
  full[0] = stored[0];
  std::copy(stored, stored + n + p - 1, full.begin() + 1);
  full[n + p] = stored[n + p - 2];
  std::vector<vec> curves(ncurves);
  int new_n = 0, new_m = 0;
  vec new_full;
  for (int c = 0; c < ncurves; ++c) {
    vec hp(4 * n);
    for (int i = 0; i < n; ++i) {
      const double* P = in_u ? ps->rows[c] + 4 * i : ps->rows[i] + 4 * c;
      // Points are multiplied by their weights because elevation is linear only in homogeneous
      // coordinates. The division is undone when the new net is filled.
      for (int j = 0; j < 3; ++j) hp[4 * i + j] = P[j] * P[3];
      hp[4 * i + 3] = P[3];
    }
    int nn = 0, nm = 0;
    double* np = nullptr;
    double* nk = nullptr;
    // Every curve must come out with the same number of points, or the results would not form a
    // rectangular net.
    if (bspline_elevate_degree(n, hp.data(), p, full.data(), k, &nn, &np, &nm, &nk) != 0 ||
        (c > 0 && nn != new_n)) {
      delete[] np;
      delete[] nk;
      return -1;
    }
    curves[c].assign(np, np + 4 * nn);
    // All curves share one knot vector, so the first result serves for the whole direction.
    if (c == 0) {
      new_n = nn;
      new_m = nm;
      new_full.assign(nk, nk + nm);
    }
    delete[] np;
    delete[] nk;
  }
  if (new_n > 32767 || new_m != new_n + p + k + 1) return -1;
  const int nc = in_u ? new_n : ps->ncols, nr = in_u ? ps->nrows : new_n;
  double** rows = make_rows(nc, nr);
  for (int c = 0; c < ncurves; ++c)
    for (int i = 0; i < new_n; ++i) {
      const double* h = &curves[c][4 * i];
      double* P = in_u ? rows[c] + 4 * i : rows[i] + 4 * c;
      const double w = h[3];
      for (int j = 0; j < 3; ++j) P[j] = w != 0.0 ? h[j] / w : h[j];
      P[3] = w;
    }
  // Drops the outer knot at each end to return to the stored form. Raising a line of 2 points by 2
  // gives 4 points and 8 full knots, of which 6 are kept.
  double* nk = new double[new_m - 2];
  std::copy(new_full.begin() + 1, new_full.end() - 1, nk);
  replace_net(ps, rows);
  if (in_u) {
    delete[] ps->uknots;
    ps->uknots = nk;
    ps->degree_u = static_cast<int16_t>(p + k);
    ps->ncols = static_cast<int16_t>(new_n);
  } else {
    delete[] ps->vknots;
    ps->vknots = nk;
    ps->degree_v = static_cast<int16_t>(p + k);
    ps->nrows = static_cast<int16_t>(new_n);
  }
  return 0;
}

int psurf_insert_u_knots(gco::psurface** slot_ps, const double* knots, const int* mults,
                         int count) {
  return psurf_insert_knots(slot_ps, true, knots, mults, count);
}

int psurf_insert_v_knots(gco::psurface** slot_ps, const double* knots, const int* mults,
                         int count) {
  return psurf_insert_knots(slot_ps, false, knots, mults, count);
}

// points is both input and working storage, so it holds moved points even when the call fails.
// Each call handles one knot vector, and finer ones are handled by calling itself with level
// counted up.
int massage_psurf_edge_to_surface(gco_block* block, gco::psurface* ps, int form,
                                  gco::pcurve* boundary, double tol, int n, int p,
                                  const double* knots, double* points, const double* weights,
                                  int rational, int level) {
  ++level;
  if (!ps || !boundary || !knots || !points || !weights || n < p + 1 || p < 1 || form < 1 ||
      form > 4)
    return -1;
  // A boundary tagged with a massage surface makes that surface the target. Otherwise target is -1
  // and the row is fitted to the boundary curve itself.
  const int target = (boundary->massage_tag == kMassageSurfaceTag && boundary->massage_surface >= 0)
                         ? boundary->massage_surface
                         : -1;
  ends_frame fr;
  get_pcurve_extents(boundary, &fr.a, &fr.b);
  const double L = fr.b - fr.a;
  // Samples up to 5 % beyond the curve's ends still count, so the row can run slightly past the
  // boundary without losing its correction.
  fr.A = fr.a - 0.05 * L;
  fr.B = fr.b + 0.05 * L;
  const double ptol = 0.01 * tol;
  const int m = n + p - 1;

  // Distinct knots and the parameter where each control point's basis peaks.
  int nd = 0;
  double* dv = nullptr;
  int* dm = nullptr;
  unique_knots(knots, m, &nd, &dv, &dm);
  // The knots go into vectors at once so that the many early returns below have nothing to free.
  vec kv(dv, dv + nd);
  std::vector<int> km(dm, dm + nd);
  delete[] dv;
  delete[] dm;
  if (nd < 2) return -1;
  vec t(n, 0.0), peak(n, 0.0), N((p + 1) * n), basis(p + 1);
  std::vector<int> span(n, 0);
  for (int j = 1; j < nd; ++j)
    for (int s = 1; s <= 9; ++s) {
      // Nine inner samples per span find where each basis function is largest. For a single cubic
      // span from 0 to 1, the second point gets 0.3, where its basis is 0.441 against 0.432 at
      // 0.4.
      const double x = kv[j - 1] + s * (kv[j] - kv[j - 1]) / 10.0;
      int first = 0;
      if (eval_bspline_basis(m, p, knots, x, 0, basis.data(), &first) != 0) continue;
      for (int k = 0; k <= p; ++k) {
        const int i = first + k;
        if (i >= 0 && i < n && basis[k] > peak[i]) {
          peak[i] = basis[k];
          t[i] = x;
        }
      }
    }
  std::vector<bool> pinned(n, false);
  // At a knot repeated p times the curve passes through control point idx. Its parameter is
  // therefore exact, and the peak of 1 keeps it out of the correction passes.
  for (int j = 0, idx = 0; j < nd; idx += km[j], ++j)
    if (km[j] == p && idx < n) {
      peak[idx] = 1.0;
      t[idx] = kv[j];
      pinned[idx] = true;
    }

  // End points and tangents of the boundary pcurve.
  double ev[12];
  const double ab[2] = {fr.a, fr.b};
  // The result holds point and tangent at the start, then point and tangent at the end, three
  // values each.
  if (eval_nurbs_pcurve_tangents(boundary, 2, ab, 0, ev) != 0) return -1;
  for (int k = 0; k < 3; ++k) {
    fr.Ea[k] = ev[k];
    fr.Ta[k] = ev[3 + k];
    fr.Eb[k] = ev[6 + k];
    fr.Tb[k] = ev[9 + k];
  }

  // Pinned control points go onto the surface once.
  for (int i = 0; i < n; ++i) {
    if (!pinned[i]) continue;
    double* P = points + 3 * i;
    double foot[3], q = 0.0, d = 0.0;
    const int st = project_point_to_pcurve(boundary, P, foot, &q, &d);
    if (st != 0) q = fr.extrapolate(P);
    // A pinned point outside the widened window keeps its place, as the target says nothing
    // reliable about it there.
    if (!fr.in_ext(q)) continue;
    if (target >= 0) {
      double sf[3], uv[2];
      if (eval_surface_point_normal(P, block, target, ptol, 0, sf, uv) != 0) {
        if (fix_debug) progress_debug("Massage point pt to surface Error\n");
        return -1;
      }
      for (int k = 0; k < 3; ++k) P[k] = sf[k];
    } else if (st == 0) {
      for (int k = 0; k < 3; ++k) P[k] = foot[k];
    }
  }

  row_curve rc{n, p, knots, points, weights, rational};
  // The sample parameters and knots stay fixed during the passes, so the basis values are computed
  // once and reused.
  for (int i = 0; i < n; ++i)
    if (row_basis(rc, t[i], &N[(p + 1) * i], &span[i]) != 0) return -1;

  // Correction passes.
  vec C(3 * n), e(n, 0.0), g(3 * n, 0.0), q(n, 0.0), uv(2 * n, 0.0);
  std::vector<bool> qin(n, false);
  for (int pass = 0; pass < 100; ++pass) {
    for (int i = 0; i < n; ++i) {
      double* Ci = &C[3 * i];
      row_point(rc, &N[(p + 1) * i], span[i], Ci);
      double foot[3], d = 0.0, qi = q[i];
      // The first pass searches from scratch, and later ones start from the previous parameter
      // because the points move little between passes.
      const int st = pcurve_point_inversion_from(boundary, Ci, pass > 0 ? 1 : 0, tol, foot, &qi, &d);
      if (st != 0) qi = fr.extrapolate(Ci);
      q[i] = qi;
      qin[i] = fr.in_ext(qi);
      double* gi = &g[3 * i];
      // A sample outside the window is given zero error, so it neither moves a point nor adds to a
      // neighbour's share.
      if (!qin[i]) {
        e[i] = 0.0;
        gi[0] = gi[1] = gi[2] = 0.0;
        continue;
      }
      double S[3];
      if (target >= 0) {
        if (eval_surface_point_normal(Ci, block, target, ptol, pass > 0 ? 2 : 0, S, &uv[2 * i]) != 0) {
          if (fix_debug) progress_debug("Massage point pt to surf Error\n");
          return -1;
        }
      } else {
        for (int k = 0; k < 3; ++k) S[k] = foot[k];
      }
      e[i] = dist3(Ci, S);
      for (int k = 0; k < 3; ++k) gi[k] = Ci[k] - S[k];
      // Below this size the offset is left unscaled, which avoids dividing by a distance close to
      // zero.
      if (e[i] > 0.001 * tol)
        for (int k = 0; k < 3; ++k) gi[k] /= e[i];
    }
    bool again = false;
    for (int i = 0; i < n; ++i) {
      // Skips pinned points, points whose basis never rises above 0.0001, and samples that are
      // already close enough. The error test also guards the divisions by e[i] below.
      if (!(peak[i] > 0.0001 && peak[i] < 0.9999 && e[i] > 0.0001 * tol)) continue;
      const double* Ni = &N[(p + 1) * i];
      int U = 0;
      for (int k = 1; k <= p; ++k)
        if (Ni[k] > Ni[U]) U = k;
      double W = Ni[U];
      // Neighbours being pulled in a similar direction also move the curve here, so their share is
      // added to the divisor to prevent overshoot. With basis values 0.25, 0.5, 0.25 and equal
      // errors W is 1 and the step is e, where 0.5 alone would give twice that.
      if (U > 0 && i > 0 && dot3(&g[3 * (i - 1)], &g[3 * i]) > 0.1) W += (e[i - 1] / e[i]) * Ni[U - 1];
      if (U < p && i < n - 1 && dot3(&g[3 * i], &g[3 * (i + 1)]) > 0.1)
        W += (e[i + 1] / e[i]) * Ni[U + 1];
      if (!(W > 0.0)) continue;
      const double v = e[i] / W;
      const int j = span[i] + U;
      if (j < 0 || j >= n) continue;
      for (int k = 0; k < 3; ++k) points[3 * j + k] -= v * g[3 * i + k];
      // Another pass is worthwhile only while some control point still moves by more than a tenth
      // of the tolerance.
      if (v > 0.1 * tol) again = true;
    }
    if (!again) break;
  }

  // Check between control points; count the knots each span needs.
  int result = 0;
  std::vector<int> cnt(nd, 0);
  for (int i = 1; i < n; ++i) {
    // The passes looked only at the peak parameters, so the row is now tested halfway between
    // them, where it can still bulge away from the target.
    const double tm = 0.5 * (t[i - 1] + t[i]);
    int first = 0;
    if (row_basis(rc, tm, basis.data(), &first) != 0) return -1;
    double Q[3], foot[3], r = 0.0, d = 0.0;
    row_point(rc, basis.data(), first, Q);
    if (project_point_to_pcurve(boundary, Q, foot, &r, &d) != 0) {
      // A failed projection leaves d at zero, so the extra 5000 pushes the parameter outside both
      // ranges and the sample is skipped.
      r = fr.extrapolate(Q);
      if (r > fr.b) r += 5000.0;
      if (r < fr.a) r -= 5000.0;
    }
    // V becomes the upper knot of the span containing tm, so kv[V - 1] and kv[V] enclose it. The
    // last span is the limit.
    int V = 1;
    while (V < nd - 1 && !(kv[V] > tm)) ++V;
    // Distance from the sample to the target. A surface search starts from the mean uv of both
    // neighbouring samples, or from one of them if any_start allows it. Without a target surface
    // the curve distance d is used.
    auto miss = [&](bool any_start, double* w) {
      if (target < 0) {
        *w = d;
        return 0;
      }
      double start[2] = {0, 0};
      int flags = 0;
      if (qin[i - 1] && qin[i]) {
        start[0] = 0.5 * (uv[2 * (i - 1)] + uv[2 * i]);
        start[1] = 0.5 * (uv[2 * (i - 1) + 1] + uv[2 * i + 1]);
        flags = 2;
      } else if (any_start && (qin[i - 1] || qin[i])) {
        const int j = qin[i - 1] ? i - 1 : i;
        start[0] = uv[2 * j];
        start[1] = uv[2 * j + 1];
        flags = 2;
      }
      double S[3];
      if (eval_surface_point_normal(Q, block, target, ptol, flags, S, start) != 0) {
        if (fix_debug) progress_debug("Massage point pt to surf Error\n");
        return -1;
      }
      *w = dist3(Q, S);
      return 0;
    };
    double w = 0.0;
    if (fr.in_own(r)) {
      if (miss(true, &w) != 0) return -1;
      if (w > tol) {
        result = -1;
        // The number of new knots grows with the miss: with tol 0.01, a miss of 0.05 asks for 2
        // and one of 0.2 for 3. A span keeps its largest request.
        const int k = w > 1000 * tol ? 10 : w > 100 * tol ? 5 : w > 10 * tol ? 3 : w > 4 * tol ? 2 : 1;
        if (cnt[V] < k) cnt[V] = k;
        // The neighbouring spans get one knot as well, which softens the change in spacing. The
        // first and last spans are left out of this.
        if (V > 2 && cnt[V - 1] == 0) cnt[V - 1] = 1;
        if (V < nd - 2 && cnt[V + 1] == 0) cnt[V + 1] = 1;
      }
    } else if (fr.in_ext(r) && d > tol && level < 3) {
      if (miss(false, &w) != 0) return -1;
      const int k = w > 100 * tol ? 4 : w > tol ? 1 : 0;
      while (k > 0 && cnt[V] < 2 * k) cnt[V] += k;
    }
  }

  vec added;
  // The new knots divide the span evenly: two knots between 0 and 3 land at 1 and 2.
  for (int V = 1; V < nd; ++V)
    for (int j = 1; j <= cnt[V]; ++j) added.push_back(kv[V - 1] + j * (kv[V] - kv[V - 1]) / (cnt[V] + 1));

  const bool in_u = !along_v(form);
  // A miss within the boundary's own range always requests a knot, so an empty list means that no
  // such miss was found.
  if (added.empty()) {
    // The fit stands: the row's knots that the psurface lacks go in with the row.
    const double* pk = in_u ? ps->uknots : ps->vknots;
    const int pn = in_u ? ps->ncols : ps->nrows;
    const int pm = pn + p - 1;
    const double range = knots[m - 1] - knots[0];
    vec fresh;
    int j = p;
    // Indices p to n - 2 are the interior knots, as the p copies at each end are common to both
    // vectors. The match tolerance scales with the knot range.
    for (int i = p; i <= n - 2; ++i) {
      if (pk && j < pm && std::fabs(knots[i] - pk[j]) <= 1e-9 * range)
        ++j;
      else
        fresh.push_back(knots[i]);
    }
    // The message is only a trace. A mismatch is turned down by fix_psurf_to_points, whose count
    // test then fails.
    if (static_cast<int>(fresh.size()) != n - pn && fix_debug)
      progress_error("Add knots to surface inconsistency Error\n");
    return fix_psurf_to_points(ps, form, points, weights, n, fresh.data(),
                               static_cast<int>(fresh.size()));
  }
  // Returning here leaves the psurface as it was, since the row is written only in the branch
  // above.
  if (!massage_may_refine(level, static_cast<int>(added.size()), nd)) return result;

  const int nn = n + static_cast<int>(added.size());
  vec rp(3 * nn), rw(nn), rk(nn + p - 1);
  std::copy(points, points + 3 * n, rp.begin());
  // A non-rational row uses its first weight throughout, so the refined row starts with uniform
  // weights.
  for (int i = 0; i < n; ++i) rw[i] = rational ? weights[i] : weights[0];
  std::copy(knots, knots + m, rk.begin());
  int cur = n, sum = 0;
  // The buffers were sized for all the new knots, and cur rises with each insertion. Insertion
  // keeps the curve's shape, so the next level starts from the fit reached so far.
  for (double u : added) sum += insert_knot(rp.data(), &cur, p, rk.data(), rational, rw.data(), 3, u, 1);
  if (sum != 0) return sum;
  // Insertion only carries weights of a rational row; the others keep the first one.
  if (!rational) std::fill(rw.begin(), rw.end(), rw[0]);
  return massage_psurf_edge_to_surface(block, ps, form, boundary, tol, cur, p, rk.data(), rp.data(),
                                       rw.data(), rational, level);
}
