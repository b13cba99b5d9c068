/*
 * Works out parameter ranges from a face's uv box and a surface's knots, then cuts or continues
 * the psurface to them. The face-level functions choose a start and an end and pass them to
 * psurface_trim_extend, which cuts directly when the range lies inside the knots and otherwise
 * lengthens a copy with extend_lines and swaps its contents in. The two functions that cut at
 * knots finish with extend_psurf_to_face, because a chosen knot may lie slightly inside the face's
 * range. The surface record keeps its address throughout, so pointers to it stay valid.
 */
#include "brep/prep/psurf_face_trim.h"

#include <cmath>
#include <utility>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_trim.h"

namespace {

// A point of the net in homogeneous form (x w, y w, z w, w); w is 1 on a plain net.
struct hpoint {
  double x[4];
};

// Value of the blossom of span k's polynomial (full knots T, points P of that span's
// curve) at args[0 .. p-1]: de Boor with one argument per level.
hpoint blossom(const std::vector<hpoint>& P, const std::vector<double>& T, int p, int k,
               const double* args) {
  // Points k-p to k are the p+1 that shape span k. They are copied because the levels overwrite
  // them, and P is needed again for the next control point.
  std::vector<hpoint> d(P.begin() + (k - p), P.begin() + k + 1);
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      // j runs downward so that d[j - 1] still holds the previous level. Since i <= k and i+p+1-r
      // >= k+1, the divisor spans at least knot span k and is positive whenever that span has
      // length.
      const int i = k - p + j;
      const double a = (args[r - 1] - T[i]) / (T[i + p + 1 - r] - T[i]);
      for (int c = 0; c < 4; ++c) d[j].x[c] = (1.0 - a) * d[j - 1].x[c] + a * d[j].x[c];
    }
  return d[p];
}

// Continues the end span (side 2) or the start span (side 1) of each line of the net in
// direction dir to the knot value x, keeping the curve on its old range: the end knots
// become x and the control points that hang on them the blossoms of the end polynomial.
int extend_lines(gco::psurface* s, int dir, int side, double x) {
  const int p = dir == 1 ? s->degree_u : s->degree_v;
  const int n = dir == 1 ? s->ncols : s->nrows;
  const int nlines = dir == 1 ? s->nrows : s->ncols;
  double* stored = dir == 1 ? s->uknots : s->vknots;
  // The record stores n+p-1 knots, one fewer at each end than de Boor needs. Repeating the first
  // and last fills them in: with n = 4 and p = 3, stored 0 0 0 1 1 1 becomes 0 0 0 0 1 1 1 1.
  const int m = n + p - 1;
  std::vector<double> T((size_t)m + 2);
  T[0] = stored[0];
  for (int i = 0; i < m; ++i) T[i + 1] = stored[i];
  T[m + 1] = stored[m - 1];
  const int k = side == 2 ? n - 1 : p;  // the span being continued
  // blossom divides by knot differences around this span, so an empty span is refused before the
  // net is touched.
  if (!(T[k + 1] > T[k])) return -1;
  std::vector<double> Tn = T;
  if (side == 2)
    for (int i = n; i <= n + p; ++i) Tn[i] = x;
  else
    for (int i = 0; i <= p; ++i) Tn[i] = x;
  const bool rational = s->rational > 0;
  for (int l = 0; l < nlines; ++l) {
    auto at = [&](int i) { return dir == 1 ? s->rows[l] + 4 * i : s->rows[i] + 4 * l; };
    std::vector<hpoint> P((size_t)n);
    for (int i = 0; i < n; ++i) {
      const double* q = at(i);
      const double w = rational ? q[3] : 1.0;
      P[i] = {{q[0] * w, q[1] * w, q[2] * w, w}};
    }
    std::vector<hpoint> out;
    // Just p points depend on the moved knots. For n = 4, p = 3, side 2 and knots 0 to 1 they are
    // points 1 to 3, with arguments (0, 0, x), (0, x, x) and (x, x, x); the last is the new end
    // point.
    const int first = side == 2 ? n - p : 0, last = side == 2 ? n - 1 : p - 1;
    for (int i = first; i <= last; ++i) {
      hpoint h = blossom(P, T, p, k, &Tn[i + 1]);
      // A weight continued too far can reach zero or below, and the point could not be divided
      // back. Lines handled earlier are already changed by then, so the caller must pass a copy it
      // can discard.
      if (rational && !(h.x[3] > 0.0)) return -1;
      out.push_back(h);
    }
    for (int i = first; i <= last; ++i) {
      const hpoint& h = out[i - first];
      double* q = at(i);
      const double w = rational ? h.x[3] : 1.0;
      for (int c = 0; c < 3; ++c) q[c] = h.x[c] / w;
      if (rational) q[3] = w;
    }
  }
  if (side == 2)
    for (int i = m - p; i < m; ++i) stored[i] = x;
  else
    for (int i = 0; i < p; ++i) stored[i] = x;
  return 0;
}

gco::psurface* face_psurface(gco_block* block, int face_id, gco::face** face) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return nullptr;
  *face = f;
  return gco_record_of<gco::psurface>(block, f->surfid, GCO_PSURFACE);
}

// Distinct knots of direction dir: explicit for kind 'n', uniform otherwise.
void direction_knots(const gco::psurface* s, int dir, int* count, double** values, int** mults) {
  // The callers own the two returned arrays and release them with delete[].
  const int p = dir == 1 ? s->degree_u : s->degree_v, n = dir == 1 ? s->ncols : s->nrows;
  const double* k = dir == 1 ? s->uknots : s->vknots;
  if (s->kind == 'n' && k)
    unique_knots(k, n + p - 1, count, values, mults);
  else
    util_uniform_knot_mults(p, n, count, values, mults);
}

bool tolerant_modelling() {
  return ps_bridge_options.pstolmodel >= 1 && ps_bridge_options.pstolmodel <= 99;
}

}  // namespace

int psurface_trim_extend(gco::psurface* s, int dir, double start, double end) {
  if (!s || (dir != 1 && dir != 2) || !s->rows) return -1;
  double box[4];
  psurface_param_box(s, box);
  const double k0 = box[dir - 1], k1 = box[dir + 1], range = k1 - k0;
  // Written as a negated comparison so that a NaN start or end is refused too.
  if (!(end > start + 1e-4 * range)) return -1;
  if (start >= k0 - 1e-8 * range && end <= k1 + 1e-8 * range)
    return dir == 1 ? psurface_trim_u(s, start, end) : psurface_trim_v(s, start, end);
  // Past the knot range: extend a copy, then cut it, and hand over only a finished record.
  gco::psurface* src = s;
  gco::psurface* w = copy_psurface(&src);
  if (!w) return -1;
  // The copy of a Bspline or Bezier record carries no flags or origin; they are the source's.
  for (int i = 0; i < 3; ++i) w->origin[i] = s->origin[i];
  w->uniform_u = s->uniform_u;
  w->uniform_v = s->uniform_v;
  w->rational = s->rational;
  w->uclosed = s->uclosed;
  w->vclosed = s->vclosed;
  w->iges_type = s->iges_type;
  w->planar = s->planar;
  // extend_lines writes into the stored knot arrays, so a surface of another kind than 'n' first
  // gets explicit knots.
  int rc = w->kind == 'n' ? 0 : psurface_set_uniform_knots(w);
  int ucode = 0, vcode = 0;
  double cbox[4];
  if (rc == 0) psurface_degenerate_ends(w, &ucode, &vcode, cbox);
  const int code = dir == 1 ? ucode : vcode;
  // a and b are the ends actually reached. With knots 0 to 1, start -0.1 on a collapsed side and
  // end 1.1, a stays 0 and b becomes 1.1, so the final cut is to [0, 1.1].
  double a = k0, b = k1;
  // A side collapsed to a point is a pole: the surface does not go on past it.
  if (rc == 0 && start < k0 && !(code & 1)) {
    rc = extend_lines(w, dir, 1, start);
    a = start;
  }
  if (rc == 0 && end > k1 && !(code & 2)) {
    rc = extend_lines(w, dir, 2, end);
    b = end;
  }
  if (rc == 0) {
    w->closure_cache = 0;
    const double lo = start > a ? start : a, hi = end < b ? end : b;
    rc = dir == 1 ? psurface_trim_u(w, lo, hi) : psurface_trim_v(w, lo, hi);
  } else {
    progress_error("Error in parametric trimming of surface\n");
  }
  if (rc != 0) {
    free_psurface(&w);
    return -1;
  }
  if (dir == 1)
    w->uclosed = 0;
  else
    w->vclosed = 0;
  w->closure_cache = 0;
  if (w->cache) free_psurface_iso_cache(&w->cache);
  // Exchanging contents keeps the caller's pointer valid; freeing w then releases the old
  // contents.
  std::swap(*s, *w);
  free_psurface(&w);
  return 0;
}

int extend_psurf_to_face(gco_block* block, int face_id, int dir, const double box[4]) {
  gco::face* f = nullptr;
  gco::psurface* s = face_psurface(block, face_id, &f);
  if (!s || (dir != 1 && dir != 2) || !box) return -1;
  double pbox[4];
  psurface_param_box(s, pbox);
  const double smin = pbox[dir - 1], smax = pbox[dir + 1];
  const double lo = box[dir - 1], hi = box[dir + 1], R = hi - lo;
  const double m = 5e-5 * R, e = (dir == 1 ? 1e-8 : 2e-7) * (smax - smin);
  // For a surface range 0 to 1 and a face range 0.2 to 1, ns stays 0 and ne becomes 1 + 5e-5 * 0.8
  // = 1.00004. An untouched end is copied exactly, which is why the equality test below is enough.
  const double ns = lo < smin + e ? lo - m : smin;
  const double ne = hi > smax - e ? hi + m : smax;
  if (ns == smin && ne == smax) return 0;
  return psurface_trim_extend(s, dir, ns, ne) == 0 ? 1 : -1;
}

int trim_closed_psurf_to_face(gco_block* block, int face_id, int dir, const double box[4]) {
  gco::face* f = nullptr;
  gco::psurface* s = face_psurface(block, face_id, &f);
  if (!s || (dir != 1 && dir != 2) || !box) return -1;
  const double lo = box[dir - 1], hi = box[dir + 1], R = hi - lo;
  const double g = 5e-6 * R, h = 0.001 * R;
  int m = 0;
  double* k = nullptr;
  int* mult = nullptr;
  direction_knots(s, dir, &m, &k, &mult);
  if (m < 2) {
    delete[] k;
    delete[] mult;
    return -1;
  }
  const bool start_close = k[0] >= lo - h;
  double start = k[0], end = k[m - 1];
  bool trim = false;
  if (m >= 3) {
    for (int i = 1; i <= m - 2; ++i) {
      // The last interior knot not beyond lo + g wins as start, and the first later one from hi -
      // g on becomes the end. Knots 0 1 2 3 4 with a face range of 1.2 to 2.5 give the cut [1, 3].
      if (k[i] <= lo + g) {
        start = k[i];
        trim = true;
        continue;
      }
      for (int j = i; j <= m - 2; ++j)
        if (k[j] >= hi - g) {
          end = k[j];
          trim = true;
          break;
        }
      break;
    }
    // The margins are used when neither side found a knot; one knot is enough to keep the other
    // end at the full knot range.
    if (!trim) {
      if (!start_close) {
        start = lo - h;
        trim = true;
      }
      if (k[m - 1] > hi + h) {
        end = hi + h;
        trim = true;
      }
    }
  } else {
    if (!start_close) start = lo - h;
    const bool end_moved = k[m - 1] > hi + h;
    if (end_moved) end = hi + h;
    trim = !start_close || end_moved;
  }
  delete[] k;
  delete[] mult;
  if (!trim) return -1;
  if (psurface_trim_extend(s, dir, start, end) != 0) return -1;
  if (dir == 1)
    s->uclosed = 0;
  else
    s->vclosed = 0;
  // The start knot may lie up to g inside the face's range, and likewise the end knot, so coverage
  // is restored here.
  const int x = extend_psurf_to_face(block, face_id, dir, box);
  return x < 0 ? -1 : (x == 1 ? 1 : 0);
}

int trim_psurf_to_face_c0_knots(gco_block* block, int face_id, int dir) {
  gco::face* f = nullptr;
  gco::psurface* s = face_psurface(block, face_id, &f);
  if (!s || (dir != 1 && dir != 2)) return -1;
  double box[4];
  if (get_face_uv_box(f, box) != 0) return 0;
  bool trimmed = false;
  if (s->kind == 'n') {
    const int p = dir == 1 ? s->degree_u : s->degree_v;
    const double lo = box[dir - 1], hi = box[dir + 1], R = hi - lo;
    // With R = 2 this gives 0.01 in tolerant modelling and 1e-5 otherwise; with R = 0.05 the
    // tolerant value is 0.005.
    const double e = tolerant_modelling() ? (R > 0.1 ? 0.01 : 0.1 * R) : 5e-6 * R;
    int m = 0;
    double* k = nullptr;
    int* mult = nullptr;
    direction_knots(s, dir, &m, &k, &mult);
    if (m >= 3) {
      double start = k[0], end = k[m - 1];
      double ds = std::fabs(k[0] - lo), de = std::fabs(k[m - 1] - hi);
      bool taken = false;
      for (int i = 1; i <= m - 2; ++i) {
        if (mult[i] == p && k[i] <= lo + e && std::fabs(k[i] - lo) < ds) {
          start = k[i];
          ds = std::fabs(k[i] - lo);
          taken = true;
          continue;
        }
        if (k[i] <= lo) continue;
        for (int j = i; j <= m - 2; ++j) {
          // A knot just inside hi can beat one beyond it: for hi = 2, e = 0.01 and C0 knots 1.995
          // and 2.5, the end becomes 1.995. The extension after the cut brings the surface back
          // over the face.
          if (mult[j] != p || k[j] < hi - e || !(std::fabs(k[j] - hi) < de)) continue;
          end = k[j];
          de = std::fabs(k[j] - hi);
          taken = true;
          if (k[j] >= hi) break;
        }
        break;
      }
      if (taken) {
        if (psurface_trim_extend(s, dir, start, end) != 0) {
          delete[] k;
          delete[] mult;
          return -1;
        }
        trimmed = true;
      }
    }
    delete[] k;
    delete[] mult;
  }
  const int a = extend_psurf_to_face(block, face_id, dir, box);
  if (a < 0) return -1;
  const int b = extend_psurf_to_face(block, face_id, dir == 1 ? 2 : 1, box);
  if (b < 0) return -1;
  return (trimmed || a == 1 || b == 1) ? 1 : 0;
}
