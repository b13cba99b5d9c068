/*
 * Helpers that work directly on a psurface's control net and knots: raising linear directions to a
 * higher degree, snapping a trim bound to a nearby knot, and copying one side's row onto a
 * matching side of another psurface. The degree raise builds a new record and leaves its source
 * alone, whereas the boundary copy writes into the target's arrays in place.
 */
#include "brep/fixer/psurf_side_ops.h"

#include <cmath>
#include <vector>

#include "gco/slot_access.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_trim.h"

namespace {

// One side of a psurface's net by boundary form.
struct side_ref {
  // n and p are the point count and degree along the side. The pointers lead into the record
  // itself, so writing through knots or point() changes ps.
  int n = 0;
  int p = 0;
  double* knots = nullptr;
  int start_corner = 0, end_corner = 0;
  int form = 0;
  gco::psurface* ps = nullptr;
  double* point(int i) const {
    switch (form) {
      case 1: return ps->rows[i];
      case 2: return ps->rows[i] + 4 * (ps->ncols - 1);
      case 3: return ps->rows[0] + 4 * i;
      default: return ps->rows[ps->nrows - 1] + 4 * i;
    }
  }
};

bool get_side(gco::psurface* ps, int form, side_ref* s) {
  if (!ps || !ps->rows || ps->kind != 'n' || form < 1 || form > 4) return false;
  s->ps = ps;
  s->form = form;
  if (form <= 2) {
    s->n = ps->nrows;
    s->p = ps->degree_v;
    s->knots = ps->vknots;
  } else {
    s->n = ps->ncols;
    s->p = ps->degree_u;
    s->knots = ps->uknots;
  }
  // Corners are numbered by row, then column: 0 and 1 are the ends of the first row, 2 and 3 those
  // of the last. Form 2, the last column, therefore runs from 1 to 3.
  static const int starts[4] = {0, 1, 0, 2}, ends[4] = {2, 3, 1, 3};
  s->start_corner = starts[form - 1];
  s->end_corner = ends[form - 1];
  return s->knots != nullptr && s->n >= 2;
}

void corner_point(const gco::psurface* ps, int corner, double out[3]) {
  const int r = corner >= 2 ? ps->nrows - 1 : 0;
  const int c = (corner % 2) ? ps->ncols - 1 : 0;
  for (int k = 0; k < 3; ++k) out[k] = ps->rows[r][4 * c + k] + ps->origin[k];
}

double dist2(const double a[3], const double b[3]) {
  double s = 0.0;
  for (int k = 0; k < 3; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return s;
}

// Raises one linear direction of a working net (nr rows of nc points of 4 doubles).
void raise_net_linear(std::vector<double>* net, int* nc, int* nr, bool along_u, int n) {
  const int oc = *nc, orr = *nr;
  // Each span between two points becomes n spans: 3 points raised to degree 3 give 3 * 2 + 1 = 7.
  const int nnc = along_u ? n * (oc - 1) + 1 : oc;
  const int nnr = along_u ? orr : n * (orr - 1) + 1;
  std::vector<double> out(static_cast<size_t>(nnc) * nnr * 4);
  auto at = [](std::vector<double>& v, int cols, int r, int c) { return &v[(r * cols + c) * 4]; };
  for (int r = 0; r < nnr; ++r) {
    for (int c = 0; c < nnc; ++c) {
      const int idx = along_u ? c : r;
      const int i0 = idx / n, k = idx % n;
      const double* p = along_u ? at(*net, oc, r, i0) : at(*net, oc, i0, c);
      // At k = 0 the point is an old one and q is p, which also keeps the last index from reading
      // past the net.
      const double* q = k == 0 ? p : (along_u ? at(*net, oc, r, i0 + 1) : at(*net, oc, i0 + 1, c));
      double* o = at(out, nnc, r, c);
      // For n = 3 the two new points between p and q are (2p + q) / 3 and (p + 2q) / 3.
      for (int j = 0; j < 4; ++j) o[j] = ((n - k) * p[j] + k * q[j]) / n;
    }
  }
  net->swap(out);
  *nc = nnc;
  *nr = nnr;
}

std::vector<double> repeat_knots(const double* knots, int m, int n) {
  std::vector<double> out;
  out.reserve(static_cast<size_t>(m) * n);
  // A linear direction has as many knots as points. Knots 0 1 2 with n = 3 become 0 0 0 1 1 1 2 2
  // 2, the 7 + 3 - 1 values that 7 points of degree 3 need.
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) out.push_back(knots[i]);
  return out;
}

}  // namespace

int raise_linear_psurf_degree(const gco::psurface* ps, int n, gco::psurface** out) {
  if (!out) return -1;
  *out = nullptr;
  if (!ps || !ps->rows || ps->kind != 'n' || !ps->uknots || !ps->vknots || n < 1) return -1;
  if (ps->degree_u != 1 && ps->degree_v != 1) return -1;
  int nc = ps->ncols, nr = ps->nrows;
  // One copy from rows[0] takes the whole net, which relies on the rows lying one after another in
  // memory.
  std::vector<double> net(ps->rows[0], ps->rows[0] + static_cast<size_t>(nc) * nr * 4);
  int du = ps->degree_u, dv = ps->degree_v, uu = ps->uniform_u, uv = ps->uniform_v;
  std::vector<double> uk(ps->uknots, ps->uknots + nc + du - 1);
  std::vector<double> vk(ps->vknots, ps->vknots + nr + dv - 1);
  if (du == 1) {
    uk = repeat_knots(ps->uknots, nc, n);
    raise_net_linear(&net, &nc, &nr, true, n);
    du = n;
    uu = 0;
  }
  // If both directions are linear, this works on the net already widened in u, with nc updated.
  if (dv == 1) {
    vk = repeat_knots(ps->vknots, nr, n);
    raise_net_linear(&net, &nc, &nr, false, n);
    dv = n;
    uv = 0;
  }
  if (nc > 32767 || nr > 32767) return -1;
  *out = create_psurface(802, du, dv, nc, nr, net.data(), ps->spare_value, uk.data(), vk.data(),
                         ps->origin, uu, uv, ps->rational, ps->uclosed, ps->vclosed, 0,
                         ps->planar);
  return *out ? 0 : -1;
}

int snap_to_distinct_knot(const gco::psurface* ps, double* value, int dir, double f) {
  if (!ps || !value) return 0;
  const double* knots = dir == 1 ? ps->uknots : ps->vknots;
  const int p = dir == 1 ? ps->degree_u : ps->degree_v;
  const int npts = dir == 1 ? ps->ncols : ps->nrows;
  if (!knots || npts + p - 1 <= 0) return 0;
  int m = 0;
  double* k = nullptr;
  get_distinct_knots(knots, npts + p - 1, p, &m, &k);
  int snapped = 0;
  if (k && m >= 2) {
    const double v = *value;
    // The absolute difference lets a value slightly before the first knot snap too; one beyond the
    // last knot is left as it is.
    if (std::fabs(v - k[0]) < f * (k[1] - k[0])) {
      *value = k[0];
      snapped = 1;
    }
    for (int i = 1; !snapped && i < m; ++i) {
      // The tolerance is a fraction of the span the value lies in. With knots 0, 1, 3 and f =
      // 0.001, 2.999 snaps to 3 because 0.001 is below 0.002. A value exactly on a later knot
      // returns 0 unchanged.
      if (k[i] > v && k[i] - v < f * (k[i] - k[i - 1])) {
        *value = k[i];
        snapped = 1;
      } else if (i < m - 1 && k[i] < v && v - k[i] < f * (k[i + 1] - k[i])) {
        *value = k[i];
        snapped = 1;
      }
    }
  }
  delete[] k;
  return snapped;
}

int trim_surface_at_knot(gco_block* block, int surf, int dir, int bound, double low,
                         double high) {
  if (dir != 1 && dir != 2) return 0;
  auto trim = [&](double a, double b) {
    return dir == 1 ? trim_surface_u(block, surf, a, b) : trim_surface_v(block, surf, a, b);
  };
  const auto* ps = gco_record_of<gco::psurface>(block, surf, GCO_PSURFACE);
  if (ps) {
    double value = bound == 1 ? low : high;
    if (snap_to_distinct_knot(ps, &value, dir, 0.001)) {
      // A snap counts only if it narrows the range. With knots one apart, low = 0.9995 moves up to
      // 1, while 1.0005 would move down to 1 and is trimmed as given.
      if (bound == 1 && value > low) return trim(value, high);
      if (bound != 1 && value < high) return trim(low, value);
    }
  }
  return trim(low, high);
}

int copy_psurf_boundary(gco_block* block, int a, int fa, int b, int fb) {
  auto* A = gco_record_of<gco::psurface>(block, a, GCO_PSURFACE);
  auto* B = gco_record_of<gco::psurface>(block, b, GCO_PSURFACE);
  side_ref sa, sb;
  if (!A || !B || !get_side(A, fa, &sa) || !get_side(B, fb, &sb)) return -1;
  double SA[3], EA[3], SB[3], EB[3];
  corner_point(A, sa.start_corner, SA);
  corner_point(A, sa.end_corner, EA);
  corner_point(B, sb.start_corner, SB);
  corner_point(B, sb.end_corner, EB);
  bool same;
  // Squared distances, so corners must agree within 0.01. If the ends of a side coincide and both
  // orders match, the same direction wins.
  if (dist2(SA, SB) < 1e-4 && dist2(EA, EB) < 1e-4)
    same = true;
  else if (dist2(SA, EB) < 1e-4 && dist2(EA, SB) < 1e-4)
    same = false;
  else
    return -1;
  // Points are copied one to one, so counts and degrees must agree. This and the range check come
  // before the first write, so a -1 leaves B as it was.
  if (sa.n != sb.n || sa.p != sb.p) return -1;
  const int n = sa.n, K = n + sa.p - 2;
  if (K < 1) return -1;
  const double ra = sa.knots[K] - sa.knots[0];
  if (!(std::fabs(ra) > 0.0)) return -1;
  // Maps A's knot range onto B's, whose end knots stay. Reversed, A's 0 1 4 on a B range of 0 to 8
  // gives s = 2 and an inner knot of 8 - 2 = 6.
  const double s = (sb.knots[K] - sb.knots[0]) / ra;
  for (int i = 1; i < K; ++i) {
    const double d = (sa.knots[i] - sa.knots[0]) * s;
    if (same)
      sb.knots[i] = sb.knots[0] + d;
    else
      sb.knots[K - i] = sb.knots[K] - d;
  }
  // The end points are left out, so B keeps its corners. The weights of B's row also stay, as only
  // the three coordinates are written, shifted from A's origin to B's.
  for (int i = 1; i <= n - 2; ++i) {
    const double* pa = sa.point(i);
    double* pb = sb.point(same ? i : n - 1 - i);
    for (int k = 0; k < 3; ++k) pb[k] = pa[k] + A->origin[k] - B->origin[k];
  }
  // Iso curves cached for B describe the old net and must go.
  free_psurface_iso_cache(&B->cache);
  return 0;
}
