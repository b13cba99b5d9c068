/*
 * Groups, inserts, cuts at and reduces knots in vectors that store n + p - 1 values. Cutting
 * raises the cut value to multiplicity p by knot insertion, so that a control point lies on the
 * curve there, and then copies out one side. Surface reduction groups the knots of one direction,
 * checks that the surplus control points coincide, and compacts net and knots together, first in u
 * and then in v. The array-building helpers hand ownership of new arrays to the caller, and
 * tolerances on knots are shares of the knot range.
 */
#include "geometry/curves/knots.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "framework/run_log.h"

namespace {

void group_knots(const double* knots, int count, double fraction, int* out_count,
                 double** values, int** mults) {
  *out_count = 0;
  *values = nullptr;
  *mults = nullptr;
  // The outputs are already zero and null here, so every early return leaves values that can be
  // passed to delete[].
  if (!knots || count <= 0) return;
  double* v = new (std::nothrow) double[(size_t)count];
  int* k = new (std::nothrow) int[(size_t)count];
  if (!v || !k) {
    delete[] v;
    delete[] k;
    progress_error("Error in memory allocation\n");
    return;
  }
  // The range is taken from the first and last entries, so the knots must be sorted. For 0 0 0 1 2
  // 2 2 the result is values 0, 1, 2 with multiplicities 3, 1, 3.
  const double tol = fraction * (knots[count - 1] - knots[0]);
  int groups = 1;
  v[0] = knots[0];
  k[0] = 1;
  for (int i = 1; i < count; ++i) {
    // Compared with the value that opened the group, so a slow creep splits eventually.
    if (knots[i] > v[groups - 1] + tol) {
      v[groups] = knots[i];
      k[groups] = 1;
      ++groups;
    } else {
      ++k[groups - 1];
    }
  }
  *out_count = groups;
  *values = v;
  *mults = k;
}

// Squared-distance test of the knot reducer: pairs clearly inside skip the square root.
bool within_tol(const double* a, const double* b, double tol) {
  const double dx = std::fabs(a[0] - b[0]);
  const double dy = std::fabs(a[1] - b[1]);
  const double dz = std::fabs(a[2] - b[2]);
  // If all three differences are within 0.575 tol, the distance is at most 0.575 times the root of
  // 3, about 0.996 tol, so accepting without the root cannot pass a pair that is too far apart.
  const double quick = 0.575 * tol;
  if (dx <= quick && dy <= quick && dz <= quick) return true;
  return std::sqrt(dx * dx + dy * dy + dz * dz) <= tol;
}

// The psurface net seen as a grid: direction 0 runs along u (columns), 1 along v (rows).
struct net_view {
  // Not owned. The sizes are read from the surface at each call, so they follow a reduction at
  // once.
  gco::psurface* s;
  int dir;
  int count() const { return dir == 0 ? s->ncols : s->nrows; }
  int lines() const { return dir == 0 ? s->nrows : s->ncols; }
  int degree() const { return dir == 0 ? s->degree_u : s->degree_v; }
  double* knots() const { return dir == 0 ? s->uknots : s->vknots; }
  double* at(int line, int pos) const {
    return dir == 0 ? s->rows[line] + 4 * pos : s->rows[pos] + 4 * line;
  }
};

// Drops positions [from, from + e) of the direction, keeping the block compact and the row
// pointers at row r * ncols.
void drop_positions(gco::psurface* s, int dir, int from, int e) {
  // The net must be one contiguous block starting at rows[0], with row r at r * ncols; the moves
  // below rely on it.
  double* block = s->rows[0];
  const int nc = s->ncols, nr = s->nrows;
  if (dir == 0) {
    const int nnc = nc - e;
    int w = 0;
    for (int r = 0; r < nr; ++r) {
      for (int c = 0; c < nc; ++c) {
        if (c >= from && c < from + e) continue;
        // The write position w never passes the read position, so an ascending copy within the
        // block loses nothing. Dropping columns 1 and 2 of five keeps 0, 3 and 4 of each row.
        std::memmove(block + 4 * w, block + 4 * (r * nc + c), 4 * sizeof(double));
        ++w;
      }
    }
    s->ncols = (int16_t)nnc;
  } else {
    std::memmove(block + 4 * (size_t)from * nc, block + 4 * (size_t)(from + e) * nc,
                 4 * sizeof(double) * (size_t)(nr - from - e) * nc);
    s->nrows = (int16_t)(nr - e);
  }
  // Dropping columns changes the row stride, so the pointers are rebuilt from the block with the
  // new ncols.
  for (int r = 0; r < s->nrows; ++r) s->rows[r] = block + 4 * (size_t)r * s->ncols;
}

// One direction of psurface_reduce_knots. 0, or -1 at the first knot that cannot be reduced.
int reduce_direction(gco::psurface* s, int dir, double tol) {
  net_view net{s, dir};
  const int p = net.degree();
  int nk = net.count() + p - 1;
  double* K = net.knots();
  if (!K || nk <= 0) return 0;
  int groups = 0;
  double* values = nullptr;
  int* mults = nullptr;
  // The groups are found once. The loop then edits K in place, while values and mults keep
  // describing the vector as it was at the start.
  unique_knots(K, nk, &groups, &values, &mults);
  if (groups == 0) return -1;  // no memory: nothing can be judged
  // Index of the current group's first knot in the reduced vector, which is also the index of the
  // control point on the curve there once the multiplicity is p.
  int b = 0;
  int result = 0;
  for (int g = 0; g < groups; ++g) {
    const int e = mults[g] - p;
    const bool last = g == groups - 1;
    if (e > 0) {
      // At the end of the curve the final point is the one to keep, so the last group merges
      // towards it; the other groups merge towards their first point.
      const int keep = last ? b + e : b;              // the point that stays
      const int first_drop = last ? b : b + 1;        // the e points merged into it
      for (int line = 0; line < net.lines() && result == 0; ++line) {
        for (int t = 0; t < e; ++t) {
          if (!within_tol(net.at(line, first_drop + t), net.at(line, keep), tol)) {
            result = -1;
            break;
          }
        }
      }
      // All lines are checked before anything moves, so a failing knot leaves the surface as the
      // previous group left it.
      if (result != 0) break;
      if (last) {
        // The last point moves to position b; the last p knots move down by e.
        for (int line = 0; line < net.lines(); ++line)
          std::memcpy(net.at(line, b), net.at(line, b + e), 4 * sizeof(double));
        std::memmove(K + nk - p - e, K + nk - p, (size_t)p * sizeof(double));
        drop_positions(s, dir, b + 1, e);
      } else {
        // With p = 2 and knots 0 0 1 1 1 2 2, the middle group has b = 2 and e = 1: the last two
        // knots move down by one, giving 0 0 1 1 2 2, and point 3 is dropped.
        std::memmove(K + b + p, K + b + p + e, (size_t)(nk - b - p - e) * sizeof(double));
        drop_positions(s, dir, b + 1, e);
      }
      // Later groups are addressed in the shortened vector, so nk loses e and b advances by the p
      // knots that remain.
      nk -= e;
      b += p;
    } else {
      b += mults[g];
    }
  }
  delete[] values;
  delete[] mults;
  return result;
}

}  // namespace

void util_uniform_knot_mults(int p, int n, int* count, double** values, int** mults) {
  // For p = 3 and n = 6 this gives the values 0 to 3 with multiplicities 3, 1, 1, 3, whose sum is
  // the stored knot count of 8.
  int c = n - p + 1;
  if (c < 1) c = 1;
  double* v = new (std::nothrow) double[(size_t)c];
  int* k = new (std::nothrow) int[(size_t)c];
  if (!v || !k) {
    delete[] v;
    delete[] k;
    *count = 0;
    *values = nullptr;
    *mults = nullptr;
    return;
  }
  for (int i = 0; i < c; ++i) {
    v[i] = (double)i;
    k[i] = 1;
  }
  k[0] = p;
  // With a single value this writes the same entry again, so its multiplicity is p and not 2p.
  k[c - 1] = p;
  *count = c;
  *values = v;
  *mults = k;
}

void unique_knots(const double* knots, int count, int* out_count, double** values, int** mults) {
  group_knots(knots, count, 1e-7, out_count, values, mults);
}

void merge_close_knots(const double* knots, int count, double fraction, int* out_count,
                       double** values, int** mults) {
  group_knots(knots, count, fraction, out_count, values, mults);
}

void get_distinct_knots(const double* knots, int m, int p, int* out_count, double** values) {
  *out_count = 0;
  *values = nullptr;
  if (!knots || m <= 0) return;
  double* v = new (std::nothrow) double[(size_t)m];
  if (!v) return;
  const double tol = 1e-7 * (knots[m - 1] - knots[0]);
  int c = 0;
  v[c++] = knots[0];
  // Skips the p start knots and stops at the first of the end knots. For p = 3 and 0 0 0 1 2 2 2
  // only indices 3 and 4 are read, giving 0, 1, 2. The i < m test guards a negative p.
  for (int i = p < 0 ? 0 : p; i <= m - p && i < m; ++i) {
    if (knots[i] > v[c - 1] + tol) v[c++] = knots[i];
  }
  *out_count = c;
  *values = v;
}

int insert_knot(double* points, int* npoints, int degree, double* knots, int rational,
                double* weights, int dim, double u, int r) {
  if (!points || !npoints || !knots || degree < 1 || dim < 1 || (rational && !weights))
    return -1;
  const int p = degree;
  int n = *npoints;
  if (n < p + 1) return -1;
  if (r <= 0) return 0;
  // Checked before the first write, so a refusal leaves the arrays untouched.
  if (rational) {
    for (int i = 0; i < n; ++i)
      if (weights[i] == 0.0) return -1;  // the division back would make NaN
  }
  int m = n + p - 1;
  double* P = points;
  double* K = knots;
  double* W = weights;
  const double tol = 1e-7 * (K[m - 1] - K[0]);
  // The bounds themselves are never compared with u, so a value outside the range falls into the
  // first or last span.
  int lo = p - 1, hi = m - p;
  while (lo < hi - 1) {
    int mid = (lo + hi) / 2;
    if (u - tol > K[mid])
      lo = mid;
    else
      hi = mid;
  }
  const int s = hi;
  // Blending must act on weighted coordinates; the weights are blended alongside and divided out
  // at the end.
  if (rational) {
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < dim; ++c) P[i * dim + c] *= W[i];
  }
  for (int j = 0; j < r; ++j) {
    std::memmove(P + (size_t)(s + 1) * dim, P + (size_t)s * dim,
                 (size_t)(n - s) * dim * sizeof(double));
    if (rational) std::memmove(W + s + 1, W + s, (size_t)(n - s) * sizeof(double));
    std::memmove(K + s + p, K + s + p - 1, (size_t)(m - (s + p - 1)) * sizeof(double));
    // Runs downwards so that point k - 1 and knot k + p - 1 still hold their old values when read.
    // Each repeat blends one point fewer, as u already occurs j more times.
    for (int k = s; k >= s - p + j + 1; --k) {
      const double a = K[k - 1];
      const double b = K[k + p - 1];
      // An empty span gives alpha 0 and leaves the point alone instead of dividing by zero. For p
      // = 2, knots 0 0 1 1 and u = 0.5, alpha is 0.5 twice, which yields the midpoints of both
      // legs.
      const double alpha = (b - a < tol) ? 0.0 : (b - u) / (b - a);
      for (int c = 0; c < dim; ++c)
        P[k * dim + c] += alpha * (P[(k - 1) * dim + c] - P[k * dim + c]);
      if (rational) W[k] += alpha * (W[k - 1] - W[k]);
      K[k + p - 1] = K[k + p - 2];
    }
    K[s] = u;
    ++n;
    ++m;
  }
  if (rational) {
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < dim; ++c) P[i * dim + c] /= W[i];
  }
  *npoints = n;
  return 0;
}

namespace {

int cut_in_place(double* points, int* npoints, int degree, double* knots, int rational,
                 double* weights, int dim, double u, int side) {
  if (!points || !npoints || !knots || degree < 1 || dim < 1 || (rational && !weights) ||
      (side != 1 && side != 2))
    return -1;
  const int p = degree;
  const int n = *npoints;
  if (n < p + 1) return -1;
  const int m = n + p - 1;
  const double* K = knots;
  const double tol = 1e-7 * (K[m - 1] - K[0]);
  // Kept because u may be replaced by a nearby knot; the repeated cut at the end needs the
  // original value. It runs only if the piece lost points, so the recursion ends.
  const double requested = u;

  // Room for up to p inserted knots, which the caller's arrays need not have.
  std::vector<double> wp((size_t)(n + p) * dim), wk((size_t)(m + p)), ww(rational ? n + p : 0);
  std::memcpy(wp.data(), points, (size_t)n * dim * sizeof(double));
  std::memcpy(wk.data(), knots, (size_t)m * sizeof(double));
  if (rational) std::memcpy(ww.data(), weights, (size_t)n * sizeof(double));

  // With tol = 1e-6 and u = 5, a knot at 5.000005 is snapped to for side 2, where it would leave a
  // tiny first interval; side 1 ends the scan before it.
  const double near = side == 1 ? tol : 10.0 * tol;
  int e = 0, c = 0;
  bool extend = false;
  for (int i = p; i < m - p && K[i] < u + near; ++i) {
    bool match = false;
    if (std::fabs(K[i] - u) < tol) {
      match = true;
    } else if (side == 2 && K[i] > u && K[i] - u < 10.0 * tol) {
      match = extend = true;
    } else if (side == 1 && K[i] < u && u - K[i] < 10.0 * tol) {
      match = extend = true;
    }
    // From here e is the multiplicity at the cut and c the number of interior knots before it.
    if (match) {
      u = K[i];
      e = 1;
      for (int k = i + 1; k < m && K[k] < u + tol; ++k) ++e;
      break;
    }
    ++c;
  }

  int wn = n;
  // Multiplicity p at u puts a control point on the curve there, so both pieces can be read
  // straight out of the arrays.
  if (e < p) {
    if (insert_knot(wp.data(), &wn, p, wk.data(), rational, rational ? ww.data() : nullptr, dim,
                    u, p - e) != 0)
      return -1;
  }

  // Copies beyond p belong to neither piece, so side 2 skips them as if they lay before the cut.
  if (side == 2 && e > p) c += e - p;
  // With p = 3, knots 0 0 0 1 2 2 2 and u = 1.5, c is 1 and wn is 8: side 1 gets 5 points and side
  // 2 gets 4, with the point at the cut in both.
  const int newn = side == 1 ? c + p + 1 : wn - c - p;
  // A piece too short to be a curve (only a corrupt knot vector gives one) is a failure.
  if (newn < p + 1) return -1;
  if (side == 1) {
    std::memcpy(points, wp.data(), (size_t)newn * dim * sizeof(double));
    std::memcpy(knots, wk.data(), (size_t)(c + 2 * p) * sizeof(double));
    if (rational) std::memcpy(weights, ww.data(), (size_t)newn * sizeof(double));
    // The existing copies may differ from u by up to the tolerance, so the end knots are set to
    // exactly one value.
    if (e > 0)
      for (int k = c + p; k < c + 2 * p; ++k) knots[k] = u;
  } else {
    std::memcpy(points, wp.data() + (size_t)(wn - newn) * dim, (size_t)newn * dim * sizeof(double));
    std::memcpy(knots, wk.data() + p + c, (size_t)(wn - 1 - c) * sizeof(double));
    if (rational) std::memcpy(weights, ww.data() + (wn - newn), (size_t)newn * sizeof(double));
    if (e > 0)
      for (int k = 0; k < p; ++k) knots[k] = u;
  }
  *npoints = newn;
  // A cut snapped to a knot just beside the requested value: extend the end piece to it,
  // so no knot interval shorter than 10 tol is left at the cut.
  if (extend && newn < n)
    return cut_in_place(points, npoints, degree, knots, rational, weights, dim, requested, side);
  return 0;
}

}  // namespace

int cut_bspline_at_param(double* points, int* npoints, int degree, double* knots, int rational,
                         double* weights, int dim, double u, int side) {
  if (!points || !npoints || !knots || degree < 1 || dim < 1 || (rational && !weights) ||
      *npoints < degree + 1)
    return -1;
  // Worked on copies so that a failure in the repeated cut leaves the caller's arrays alone.
  const int n = *npoints;
  // The copies need no spare room: insertion happens in larger buffers of the cutting routine, and
  // the piece has at most n points.
  std::vector<double> P(points, points + (size_t)n * dim), K(knots, knots + n + degree - 1);
  std::vector<double> W;
  if (rational) W.assign(weights, weights + n);
  int nn = n;
  if (cut_in_place(P.data(), &nn, degree, K.data(), rational, rational ? W.data() : nullptr, dim,
                   u, side) != 0)
    return -1;
  std::memcpy(points, P.data(), (size_t)nn * dim * sizeof(double));
  std::memcpy(knots, K.data(), (size_t)(nn + degree - 1) * sizeof(double));
  if (rational) std::memcpy(weights, W.data(), (size_t)nn * sizeof(double));
  *npoints = nn;
  return 0;
}

int psurface_set_uniform_knots(gco::psurface* surf) {
  if (!surf) return -1;
  if (surf->kind != 's' && surf->kind != 'z') return 0;
  const int mu = surf->ncols + surf->degree_u - 1;
  const int mv = surf->nrows + surf->degree_v - 1;
  if (mu <= 0 || mv <= 0) return -1;
  double* uk = new (std::nothrow) double[(size_t)mu];
  double* vk = new (std::nothrow) double[(size_t)mv];
  // Both arrays must exist before the old ones are released, so a failed allocation leaves the
  // surface unchanged.
  if (!uk || !vk) {
    delete[] uk;
    delete[] vk;
    return -1;
  }
  util_uniform_knots(surf->degree_u, mu, uk);
  util_uniform_knots(surf->degree_v, mv, vk);
  delete[] surf->uknots;
  delete[] surf->vknots;
  surf->uknots = uk;
  surf->vknots = vk;
  surf->uniform_u = 0;
  surf->uniform_v = 0;
  surf->rational = 0;
  surf->kind = 'n';
  return 0;
}

int psurface_reduce_knots(gco::psurface* surf, double tol) {
  if (!surf) return -1;
  if (surf->kind != 'n') return 0;
  if (!surf->rows || surf->ncols <= 0 || surf->nrows <= 0) return -1;
  // The v direction is attempted only after u has succeeded; it then works on the net with its
  // columns already reduced.
  if (reduce_direction(surf, 0, tol) != 0) return -1;
  return reduce_direction(surf, 1, tol);
}

void bezier_point_derivative(const double* ctrl, int n, int d, double x, double* out) {
  if (n < 1) {
    for (int c = 0; c < d; ++c) {
      out[c] = ctrl[c];
      out[d + c] = 0.0;
    }
    return;
  }
  std::vector<double> q(ctrl, ctrl + (size_t)(n + 1) * d);
  // Choosing the side by x keeps the divisor below, 1 - x or x, at 0.5 or more for x from 0 to 1,
  // so the ends need no special case.
  if (x < 0.5) {
    for (int L = 1; L <= n; ++L) {
      if (L == n) {
        // R is point 1 of level n - 1, still in place.
        for (int c = 0; c < d; ++c) out[d + c] = q[d + c];
      }
      for (int j = 0; j <= n - L; ++j)
        for (int c = 0; c < d; ++c) q[j * d + c] = (1.0 - x) * q[j * d + c] + x * q[(j + 1) * d + c];
    }
    for (int c = 0; c < d; ++c) {
      out[c] = q[c];
      // The point is (1 - x) A + x R, so R minus the point is (1 - x)(R - A). For n = 1, values 0
      // and 10 and x = 0.25, the point is 2.5 and the derivative 7.5 / 0.75 = 10.
      out[d + c] = n * (out[d + c] - out[c]) / (1.0 - x);
    }
  } else {
    for (int L = 1; L <= n; ++L) {
      if (L == n) {
        for (int c = 0; c < d; ++c) out[d + c] = q[(n - 1) * d + c];
      }
      // Runs downwards because each entry needs the old value of the one before it; the result
      // gathers in the last point instead of the first.
      for (int j = n; j >= L; --j)
        for (int c = 0; c < d; ++c) q[j * d + c] = x * q[j * d + c] + (1.0 - x) * q[(j - 1) * d + c];
    }
    for (int c = 0; c < d; ++c) {
      out[c] = q[n * d + c];
      out[d + c] = n * (out[c] - out[d + c]) / x;
    }
  }
}
