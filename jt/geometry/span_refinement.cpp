/*
 * Turns B-spline curves into polynomial segments in power form and then finds one parameter list
 * fine enough for a whole set of them. row_curve_power_segments raises interior knots to full
 * multiplicity, which leaves Bezier pieces to convert. refine_span_params takes such segments from
 * several curves with common breakpoints and splits each span for all curves together. Both build
 * their results in local vectors and hand them over only at the end.
 */
#include "jt/geometry/span_refinement.h"

#include <new>
#include <vector>

#include "brep/shapes/sweep_numerics.h"
#include "framework/run_log.h"
#include "geometry/curves/bezier_fit.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/uv_bezier_fit.h"

int row_curve_power_segments(const double* poles, int npoles, int degree, const double* knots,
                             int rational, const double* weights, std::vector<double>* segments,
                             std::vector<double>* breakpoints, int* nseg, int* seg_degree) {
  const int p = degree, N = npoles;
  if (!poles || !knots || !segments || !breakpoints || !nseg || !seg_degree || p < 1 || N < p + 1 ||
      (rational && !weights))
    return -1;
  const int e = rational ? (p > 2 ? 11 : 9) : p;
  const int m = N + p - 1;
  try {
    std::vector<double> K(knots, knots + m);
    const double tol = 1e-7 * (K[m - 1] - K[0]);
    // Groups: the first p stored knots, then a knot joins the current group unless it lies
    // beyond the group's value by more than tol or the group is full.
    std::vector<double> values{K[0]};
    // The first group counts as full from the start, so the next knot always opens a new one.
    std::vector<int> members{p};
    for (int i = p; i < m; ++i) {
      if (K[i] > values.back() + tol || members.back() == p) {
        values.push_back(K[i]);
        members.push_back(1);
      } else {
        // Snapping to the group's value makes the knots exactly equal for the insertion below.
        K[i] = values.back();
        ++members.back();
      }
    }
    const int S = (int)values.size() - 1;
    if (S < 1) return -1;
    int extra = 0;
    // Each interior group lacks p minus its members. A cubic with 5 poles and knots 0 0 0 1 2 2 2
    // needs 2 more, giving 7 poles for 2 segments.
    for (int g = 1; g < S; ++g) extra += p - members[g];
    std::vector<double> P((size_t)(N + extra) * 3), W((size_t)(N + extra), 1.0),
        KK((size_t)(m + extra));
    for (int i = 0; i < 3 * N; ++i) P[i] = poles[i];
    if (rational)
      for (int i = 0; i < N; ++i) W[i] = weights[i];
    for (int i = 0; i < m; ++i) KK[i] = K[i];
    int np = N;
    for (int g = 1; g < S; ++g) {
      if (members[g] >= p) continue;
      if (insert_knot(P.data(), &np, p, KK.data(), rational ? 1 : 0, rational ? W.data() : nullptr,
                      3, values[g], p - members[g]) != 0)
        return -1;
    }
    // Holds only if the last group has p members too.
    if (np != S * p + 1) return -1;
    std::vector<double> out((size_t)S * (e + 1) * 3), bez((size_t)(e + 1) * 3);
    for (int h = 0; h < S; ++h) {
      // Neighbouring segments share an end pole, so segment h starts at pole h * p.
      const double* cp = &P[(size_t)h * p * 3];
      double* dst = &out[(size_t)h * (e + 1) * 3];
      if (rational) {
        if (rational_bezier_to_polynomial(cp, &W[(size_t)h * p], p, 3, e, bez.data()) != 0)
          return -1;
        bezier_to_power_basis(bez.data(), e, 3, dst);
      } else {
        bezier_to_power_basis(cp, p, 3, dst);
      }
    }
    *segments = std::move(out);
    *breakpoints = std::move(values);
    *nseg = S;
    *seg_degree = e;
    return 0;
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation error\n");
    return -1;
  }
}

int refine_span_params(const double* const* curves, int K, int nseg, int e, const double* bp,
                       double tol, std::vector<double>* t, std::vector<int>* positions) {
  if (!curves || K < 1 || nseg < 1 || e < 0 || !bp || !t || !positions) return -1;
  for (int j = 0; j < K; ++j)
    if (!curves[j]) return -1;
  try {
    const size_t stride = (size_t)(e + 1) * 3;
    std::vector<double> out{bp[0]};
    std::vector<int> pos((size_t)(nseg - 1), -1);
    std::vector<double> seg(stride * K);
    // At most 100 pieces give 101 fractions.
    double fr[101];
    for (int i = 0; i < nseg; ++i) {
      for (int j = 0; j < K; ++j)
        for (size_t c = 0; c < stride; ++c) seg[stride * j + c] = curves[j][stride * i + c];
      int count = 0;
      if (split_power_segments_by_tolerance(seg.data(), K, e, tol, &count, fr) != 0) return -1;
      // Fraction 0 is skipped because that point is already in the list. Between 2 and 4,
      // fractions 0, 0.5, 1 add 3 and 4.
      for (int l = 1; l < count; ++l) out.push_back(bp[i] + fr[l] * (bp[i + 1] - bp[i]));
      // The point added last is the segment's end, bp[i + 1].
      if (i < nseg - 1) pos[i] = (int)out.size() - 1;
    }
    *t = std::move(out);
    *positions = std::move(pos);
    return 0;
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation error\n");
    return -1;
  }
}
