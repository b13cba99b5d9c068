// Curves of degree 6 to 16 evaluated by every entry that takes the basis at a parameter
// (lone parameters, known spans, runs, lists whose neighbours change span) give the bits of
// the general basis loops followed by the plain sums of rational_curve_derivs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/curves/bspline_basis_fixed.h"
#include "geometry/curves/bspline_eval.h"
#include "support/occt_oracle.h"

namespace {

bool same_bits(const double* a, const double* b, size_t n) {
  return std::memcmp(a, b, sizeof(double) * n) == 0;
}

// The general route written out: span from the search, end snap, general basis, plain sums
// on split control points. [out] out: 3 (nderiv + 1) doubles; *first the span's first point.
struct general_route {
  const gco::pcurve* pc;
  std::vector<double> xyz, w;
  explicit general_route(const gco::pcurve* c) : pc(c) {
    for (int i = 0; i < c->npoints; ++i) {
      for (int k = 0; k < 3; ++k) xyz.push_back(c->points[4 * i + k]);
      w.push_back(c->points[4 * i + 3]);
    }
  }
  int m() const { return pcurve_knot_count(pc->degree, pc->npoints); }
  int span_first(double t) const {
    std::vector<double> scratch_basis(2 * (pc->degree + 1));
    int first = -1;
    if (eval_bspline_basis(m(), pc->degree, pc->knots, t, 0, scratch_basis.data(), &first) != 0)
      return -1;
    return first;
  }
  // Known span: t as given. Lone parameter (snap true): t within 1e-10 of the knot range of
  // an end knot is that knot.
  int eval(double t, int first, int nderiv, bool snap, const double* origin, double* out) const {
    const int p = pc->degree;
    const double* U = pc->knots;
    if (snap) {
      const double tol = 1e-10 * (U[m() - 1] - U[0]);
      if (std::fabs(t - U[0]) < tol) t = U[0];
      if (std::fabs(t - U[m() - 1]) < tol) t = U[m() - 1];
    }
    std::vector<double> basis((size_t)(nderiv + 1) * (p + 1));
    if (bspline_basis_derivs_general(p, U, t, nderiv, first, basis.data()) != 0) return -1;
    return rational_curve_derivs(xyz.data(), pc->rational ? w.data() : nullptr, p, pc->rational,
                                 3, nderiv, basis.data(), first, origin, out);
  }
};

// Every interior knot, the next doubles either side of it and a hair (1e-9 of the range)
// either side; the end knots, just inside and just beyond them; random interior points.
std::vector<double> parameters(std::mt19937& rng, const gco::pcurve* pc) {
  const int m = pcurve_knot_count(pc->degree, pc->npoints);
  const double* U = pc->knots;
  const double R = U[m - 1] - U[0], hair = 1e-9 * R;
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> ts;
  for (int i = 0; i < m; ++i) {
    if (i > 0 && U[i] == U[i - 1]) continue;
    const double k = U[i];
    for (double t : {k, std::nextafter(k, -inf), std::nextafter(k, inf), k - hair, k + hair})
      ts.push_back(t);
  }
  ts.push_back(U[0] - 0.05 * R);
  ts.push_back(U[m - 1] + 0.05 * R);
  std::uniform_real_distribution<double> in(U[0], U[m - 1]);
  for (int i = 0; i < 24; ++i) ts.push_back(in(rng));
  return ts;
}

struct high_degree_case {
  int p;
  bool rational, repeats;
};

class HighDegreeEval : public testing::TestWithParam<high_degree_case> {};

// Lone parameters through the points, tangent, origin-free and sample-cache entries, known
// spans through the sample-table entries (one at a time and in runs), and the basis itself
// at each parameter for every derivative order up to one above the degree.
TEST_P(HighDegreeEval, OneParameterAndKnownSpansGiveTheGeneralBits) {
  const high_degree_case hc = GetParam();
  std::mt19937 rng(7100 + 4 * hc.p + 2 * hc.rational + hc.repeats);
  gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, hc.p, hc.p + 9, -1.0, 3.0, hc.rational,
                                                hc.repeats);
  ASSERT_NE(pc, nullptr);
  const general_route ref(pc);
  const std::vector<double> ts = parameters(rng, pc);
  std::vector<double> run_t;
  std::vector<int> run_first;
  for (double t : ts) {
    SCOPED_TRACE(testing::Message() << "t " << t);
    const int first = ref.span_first(t);
    ASSERT_GE(first, 0);
    double want[6], got[6];
    ASSERT_EQ(ref.eval(t, first, 1, true, pc->origin, want), 0);
    ASSERT_EQ(eval_nurbs_pcurve_tangents(pc, 1, &t, 0, got), 0);
    EXPECT_TRUE(same_bits(got, want, 6));
    ASSERT_EQ(eval_nurbs_pcurve_tangent_cached(pc, t, got), 0);
    EXPECT_TRUE(same_bits(got, want, 6));
    ASSERT_EQ(ref.eval(t, first, 0, true, pc->origin, want), 0);
    ASSERT_EQ(eval_nurbs_pcurve_points(pc, 1, &t, 0, got), 0);
    EXPECT_TRUE(same_bits(got, want, 3));
    ASSERT_EQ(ref.eval(t, first, 1, true, nullptr, want), 0);
    ASSERT_EQ(eval_pcurve_point_derivs(pc, 1, &t, 0, got), 0);
    EXPECT_TRUE(same_bits(got, want, 6));
    for (int deriv = 0; deriv <= 1; ++deriv) {
      ASSERT_EQ(ref.eval(t, first, deriv, false, pc->origin, want), 0);
      ASSERT_EQ(eval_pcurve_params(pc, 1, &t, 0, &first, deriv, got), 0);
      EXPECT_TRUE(same_bits(got, want, 3 * (deriv + 1))) << "deriv " << deriv;
    }
    for (int nderiv = 0; nderiv <= hc.p + 1; ++nderiv) {
      const size_t size = (size_t)(nderiv + 1) * (hc.p + 1);
      std::vector<double> g(size), f(size);
      ASSERT_EQ(bspline_basis_derivs_general(hc.p, pc->knots, t, nderiv, first, g.data()), 0);
      ASSERT_EQ(bspline_basis_derivs(hc.p, pc->knots, t, nderiv, first, f.data()), 0);
      EXPECT_TRUE(same_bits(g.data(), f.data(), size)) << "nderiv " << nderiv;
    }
    run_t.push_back(t);
    run_first.push_back(first);
  }
  // Runs of parameters in one span, as sample tables hand them over.
  std::vector<size_t> order(run_t.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return run_first[a] < run_first[b]; });
  std::vector<double> sorted_t, got(6 * order.size());
  std::vector<int> sorted_first;
  for (size_t i : order) {
    sorted_t.push_back(run_t[i]);
    sorted_first.push_back(run_first[i]);
  }
  ASSERT_EQ(eval_pcurve_params_runs(pc, (int)sorted_t.size(), sorted_t.data(),
                                    sorted_first.data(), got.data()),
            0);
  for (size_t k = 0; k < sorted_t.size(); ++k) {
    double want[6];
    ASSERT_EQ(ref.eval(sorted_t[k], sorted_first[k], 1, false, pc->origin, want), 0);
    EXPECT_TRUE(same_bits(&got[6 * k], want, 6)) << "run entry " << k << " t " << sorted_t[k];
  }
  free_pcurve(&pc);
}

// A list in which no two neighbours share a span evaluates each parameter by its basis:
// points, and points with first derivatives.
TEST_P(HighDegreeEval, ListsWhoseNeighboursChangeSpanGiveTheGeneralBits) {
  const high_degree_case hc = GetParam();
  std::mt19937 rng(7300 + 4 * hc.p + 2 * hc.rational + hc.repeats);
  // Points enough for three spans even where knots repeat up to the degree.
  gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, hc.p, 4 * hc.p + 4, -1.0, 3.0,
                                                hc.rational, hc.repeats);
  ASSERT_NE(pc, nullptr);
  const general_route ref(pc);
  // Middles of three distinct spans of non-zero length, to put between neighbours.
  const int m = ref.m();
  std::vector<double> mids;
  for (int s = hc.p - 1; s < m - hc.p && mids.size() < 64; ++s)
    if (pc->knots[s + 1] > pc->knots[s]) mids.push_back(0.5 * (pc->knots[s] + pc->knots[s + 1]));
  ASSERT_GE(mids.size(), 3u);
  const double partners[3] = {mids.front(), mids[mids.size() / 2], mids.back()};
  std::vector<double> list;
  std::vector<int> firsts;
  auto append = [&](double t) {
    list.push_back(t);
    firsts.push_back(ref.span_first(t));
  };
  for (double t : parameters(rng, pc)) {
    const int f = ref.span_first(t);
    if (!list.empty() && firsts.back() == f) {
      for (double q : partners) {
        const int fq = ref.span_first(q);
        if (fq != f && fq != firsts.back()) {
          append(q);
          break;
        }
      }
    }
    append(t);
  }
  for (size_t k = 1; k < firsts.size(); ++k) ASSERT_NE(firsts[k], firsts[k - 1]) << k;
  const int n = (int)list.size();
  std::vector<double> tangents(6 * (size_t)n), points(3 * (size_t)n);
  ASSERT_EQ(eval_nurbs_pcurve_tangents(pc, n, list.data(), 0, tangents.data()), 0);
  ASSERT_EQ(eval_nurbs_pcurve_points(pc, n, list.data(), 0, points.data()), 0);
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(testing::Message() << "entry " << k << " t " << list[k]);
    double want[6];
    ASSERT_EQ(ref.eval(list[k], firsts[k], 1, true, pc->origin, want), 0);
    EXPECT_TRUE(same_bits(&tangents[6 * (size_t)k], want, 6));
    ASSERT_EQ(ref.eval(list[k], firsts[k], 0, true, pc->origin, want), 0);
    EXPECT_TRUE(same_bits(&points[3 * (size_t)k], want, 3));
  }
  free_pcurve(&pc);
}

std::vector<high_degree_case> high_degree_cases() {
  std::vector<high_degree_case> v;
  for (int p = 6; p <= kFixedBasisMaxDegree; ++p)
    for (int variant = 0; variant < 4; ++variant)
      v.push_back({p, (variant & 1) != 0, (variant & 2) != 0});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Degrees, HighDegreeEval, testing::ValuesIn(high_degree_cases()),
                         [](const testing::TestParamInfo<high_degree_case>& info) {
                           return "p" + std::to_string(info.param.p) +
                                  (info.param.rational ? "_rational" : "_polynomial") +
                                  (info.param.repeats ? "_repeated_knots" : "");
                         });

}  // namespace
