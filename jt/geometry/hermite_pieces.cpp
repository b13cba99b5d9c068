/*
 * Rebuilds a curve of high degree as cubic pieces that share its points and tangents. The pcurve
 * is cut into Bezier spans, each span is given split parameters by tolerance, derivatives are
 * sampled at all of these parameters, and the samples become cubic poles. Sampling and pole
 * building must agree on the layout of the entry array, in which an interior breakpoint takes two
 * entries. The record is changed at the very end, after every step that can fail.
 */
#include "jt/geometry/hermite_pieces.h"

#include <new>
#include <vector>

#include "brep/prep/patch_derivs.h"
#include "brep/shapes/pipe_centre_line.h"
#include "brep/shapes/spiral_edges.h"
#include "framework/run_log.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/uv_bezier_fit.h"

namespace {

// npoints is stored as int16_t, so a larger count would not fit. With np = 3 (n - 1) + 1 the limit
// is met exactly at n = 10923 parameters.
constexpr int kMaxPoles = 32767;

// Entry index on the left and on the right of each parameter, by the walk both routines
// share (a breakpoint position not met in order adds no second entry).
void entry_indices(int n, const int* positions, int S, std::vector<int>* left,
                   std::vector<int>* right) {
  // For n = 4, S = 2 and positions {2} the left indices become 0, 1, 2, 4 and the right ones 0, 1,
  // 3, 4: five entries, with the breakpoint at k = 2 owning entries 2 and 3.
  left->assign((size_t)n, 0);
  right->assign((size_t)n, 0);
  int j = 0, e = 0;
  for (int k = 0; k < n; ++k) {
    (*left)[k] = e;
    if (S > 1 && j < S - 1 && k == positions[j]) {
      ++j;
      ++e;
    }
    (*right)[k] = e;
    ++e;
  }
}

}  // namespace

int pcurve_hermite_data(gco::pcurve* pc, const double* poles, const double* weights,
                        const double* t, int n, const int* positions, int S, const int* mults,
                        int add_origin, double* entries) {
  const bool ok = pc && pc->knots && poles && t && entries && n >= 1 &&
                  (S <= 1 || (positions && mults)) && (pc->rational <= 0 || weights);
  // o is the knot offset that selects the span to evaluate in. With multiplicities 5, 2, 5 it goes
  // from 0 to 2 at the interior breakpoint; mults[0] is not added, since o counts from the first
  // span.
  int j = 0, o = 0;
  double* out = entries;
  for (int k = 0; ok && k < n; ++k) {
    if (S > 1 && j < S - 1 && k == positions[j]) {
      if (pcurve_derivs_at(pc, t[k], o, 2, add_origin, out) != 0) break;
      out += HERMITE_ENTRY_DOUBLES;
      ++j;
      o += mults[j];
      if (pcurve_derivs_at(pc, t[k], o, 2, add_origin, out) != 0) break;
    } else if (eval_bspline_curve_derivs(poles, pc->npoints, pc->degree, pc->knots,
                                         pc->rational > 0 ? 1 : 0, weights, 3, 2, t[k], out) != 0) {
      break;
    }
    out += HERMITE_ENTRY_DOUBLES;
    // The last parameter is the one way to success; bad arguments and every break end in the error
    // below.
    if (k == n - 1) return 0;
  }
  progress_error("Error obtaining derivative data\n");
  return -1;
}

void hermite_cubic_poles(const double* entries, const double* t, int n, const int* positions, int S,
                         double* Q) {
  std::vector<int> left, right;
  entry_indices(n, positions, S, &left, &right);
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < 3; ++c)
      Q[9 * k + c] = entries[(size_t)right[k] * HERMITE_ENTRY_DOUBLES + c];
  for (int j = 0; j + 1 < n; ++j) {
    const double h = t[j + 1] - t[j];
    // A piece starts with the derivative from its own side of t[j] and ends with the one from its
    // own side of t[j + 1], so a kink at a breakpoint survives. With h = 0.6 and D0 = 5 the inner
    // pole lies 0.6 / 3 * 5 = 1 from the start point.
    const double* D0 = entries + (size_t)right[j] * HERMITE_ENTRY_DOUBLES + 3;
    const double* D1 = entries + (size_t)left[j + 1] * HERMITE_ENTRY_DOUBLES + 3;
    for (int c = 0; c < 3; ++c) {
      Q[9 * j + 3 + c] = Q[9 * j + c] + h / 3.0 * D0[c];
      Q[9 * j + 6 + c] = Q[9 * j + 9 + c] - h / 3.0 * D1[c];
    }
  }
}

int pcurve_to_hermite_cubic(gco::pcurve* pc, double tol) {
  if (!pc) return -1;
  if (pc->degree < 4) return 0;
  if (pc->kind != 'n' || !pc->points || !pc->knots || pc->npoints < pc->degree + 1) return -1;
  const int p = pc->degree, N = pc->npoints;
  const bool rational = pc->rational > 0;
  // The stored knots leave out one at each end of the full vector: 6 points of degree 5 have 10
  // knots here, not 12.
  const int m = N + p - 1;
  // Declared outside the try block so that the handler can free them; they are nulled once copied,
  // or a later bad_alloc would free them twice.
  double* values = nullptr;
  int* mults = nullptr;
  try {
    std::vector<double> xyz((size_t)N * 3), w((size_t)N, 1.0);
    for (int i = 0; i < N; ++i) {
      for (int c = 0; c < 3; ++c) xyz[(size_t)i * 3 + c] = pc->points[(size_t)i * 4 + c];
      w[i] = pc->points[(size_t)i * 4 + 3];
    }
    std::vector<double> segs;
    int nseg = 0, sd = 0;
    const int split = split_bspline_to_bezier(xyz.data(), N, p, pc->knots, rational ? 1 : 0,
                                              rational ? w.data() : nullptr, &segs, &nseg, &sd);
    int count = 0;
    merge_close_knots(pc->knots, m, 1e-8, &count, &values, &mults);
    const int S = count - 1;
    // Spans and breakpoints are indexed by the same i below, so their counts must match.
    if (split != 0 || S < 1 || S != nseg) {
      delete[] values;
      delete[] mults;
      progress_error("Error: Number of Bezier segments does not agree with pcurve knot vector\n");
      return -1;
    }
    std::vector<double> bp(values, values + count);
    std::vector<int> mu(mults, mults + count);
    delete[] values;
    delete[] mults;
    values = nullptr;
    mults = nullptr;
    std::vector<double> t{bp[0]};
    std::vector<int> pos((size_t)(S - 1), -1);
    double fr[101];
    for (int i = 0; i < S; ++i) {
      int nf = 0;
      split_bezier_by_tolerance(&segs[(size_t)i * (sd + 1) * 3], sd + 1, tol, 3, &nf, fr);
      // fr[0] is the span's start, already in t. On a span from 2 to 4, fractions 0, 0.5, 1 add 3
      // and 4, and the last one added is the breakpoint that pos records.
      for (int l = 1; l < nf; ++l) t.push_back(bp[i] + fr[l] * (bp[i + 1] - bp[i]));
      if (i < S - 1) pos[i] = (int)t.size() - 1;
    }
    const int n = (int)t.size();
    std::vector<double> entries((size_t)(n + S - 1) * HERMITE_ENTRY_DOUBLES);
    // The poles went in without the origin and add_origin is 0, so the new poles are relative to
    // the origin the record keeps. The old knots are read here, which is why the swap waits until
    // later.
    if (pcurve_hermite_data(pc, xyz.data(), w.data(), t.data(), n, pos.data(), S, mu.data(), 0,
                            entries.data()) != 0)
      return -1;
    const int np = 3 * (n - 1) + 1;
    if (np > kMaxPoles) {
      progress_error("Error: reduced pcurve needs more than 32767 poles\n");
      return -1;
    }
    std::vector<double> Q((size_t)np * 3);
    hermite_cubic_poles(entries.data(), t.data(), n, pos.data(), S, Q.data());
    double* pts = new (std::nothrow) double[(size_t)np * 4];
    double* kn = new (std::nothrow) double[(size_t)n * 3];
    if (!pts || !kn) {
      delete[] pts;
      delete[] kn;
      progress_error("Memory allocation error\n");
      return -1;
    }
    for (int i = 0; i < np; ++i) {
      for (int c = 0; c < 3; ++c) pts[(size_t)i * 4 + c] = Q[(size_t)i * 3 + c];
      pts[(size_t)i * 4 + 3] = 1.0;
    }
    // Three of each value make 3n knots, which equals np + 3 - 1, the count for a cubic in this
    // storage.
    for (int k = 0; k < n; ++k) kn[3 * k] = kn[3 * k + 1] = kn[3 * k + 2] = t[k];
    delete[] pc->points;
    delete[] pc->knots;
    pc->points = pts;
    pc->knots = kn;
    pc->degree = 3;
    pc->npoints = (int16_t)np;
    pc->rational = 0;
    free_pcurve_data(&pc->cache);
  } catch (const std::bad_alloc&) {
    delete[] values;
    delete[] mults;
    progress_error("Memory allocation error\n");
    return -1;
  }
  return 0;
}

int reduce_pcurve_degree(gco::pcurve* pc, double tol) {
  if (!pc) return -1;
  if (pc->degree < 4) return 0;
  if (pcurve_to_hermite_cubic(pc, tol) != 0) return -1;
  if (remove_pcurve_knots(pc, tol) != 0) {
    progress_error("Error whilst removing multiple knots\n");
    return -1;
  }
  return 0;
}
