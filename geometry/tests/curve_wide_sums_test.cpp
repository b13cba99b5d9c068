// The record curves' point and tangent sums four lanes wide against the scalar sums, bit for
// bit: lone parameters and parameters with known spans, every fixed degree, polynomial and
// rational, inside, on the range ends and on repeated interior knots.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"
#include "support/occt_oracle.h"

namespace {

// Switches the global choice between scalar and wide sums for one scope. The old value is taken in
// the initialiser list, before the body overwrites it.
struct curve_wide_setting {
  explicit curve_wide_setting(int v) : old(curve_wide_sums) { curve_wide_sums = v; }
  ~curve_wide_setting() { curve_wide_sums = old; }
  int old;
};

TEST(CurveWideSums, SameBitsAsTheScalarSums) {
  std::mt19937 rng(60);
  for (int p = 1; p <= 12; ++p)
    for (int rational = 0; rational < 2; ++rational) {
      SCOPED_TRACE(testing::Message() << "degree " << p << " rational " << rational);
      gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, p, p + 5, -1.0, 2.0, rational == 1, true);
      const int m = pcurve_knot_count(p, pc->npoints);
      const double* U = pc->knots;
      // The range ends come first, then the first and last interior knots: with end knots held p
      // times, degree 2 and 7 points give m = 8 and so U[2] and U[5].
      std::vector<double> ts = {U[0], U[m - 1], U[p], U[m - p - 1]};
      std::uniform_real_distribution<double> f(U[0], U[m - 1]);
      for (int k = 0; k < 30; ++k) ts.push_back(f(rng));
      std::vector<int> firsts(ts.size(), 0);
      // Spans are looked up once, outside the loop over the two modes, so both modes sum over
      // identical spans.
      for (size_t k = 0; k < ts.size(); ++k)
        ASSERT_EQ(find_knot_span(m, p, U, ts[k], &firsts[k]), 0);
      const size_t n = ts.size();
      std::vector<double> pts[2], tans[2], listed[2];
      for (int wide = 0; wide < 2; ++wide) {
        curve_wide_setting setting(wide);
        pts[wide].assign(3 * n, 0.0);
        tans[wide].assign(6 * n, 0.0);
        listed[wide].assign(6 * n, 0.0);
        for (size_t k = 0; k < n; ++k) {
          ASSERT_EQ(eval_pcurve_points(pc, 1, &ts[k], 0, &pts[wide][3 * k]), 0);
          ASSERT_EQ(eval_pcurve_tangents(pc, 1, &ts[k], 0, &tans[wide][6 * k]), 0);
        }
        // Hands over the whole list with its spans already known, a separate route from the lone
        // parameters above, which have their span found inside each call.
        ASSERT_EQ(eval_pcurve_params(pc, (int)n, ts.data(), 0, firsts.data(), 1,
                                     listed[wide].data()),
                  0);
      }
      // Comparing bytes is stricter than comparing values: it tells 0.0 from -0.0, and a sum added
      // up in another order fails as soon as one rounding differs.
      EXPECT_EQ(std::memcmp(pts[0].data(), pts[1].data(), sizeof(double) * pts[0].size()), 0);
      EXPECT_EQ(std::memcmp(tans[0].data(), tans[1].data(), sizeof(double) * tans[0].size()), 0);
      EXPECT_EQ(
          std::memcmp(listed[0].data(), listed[1].data(), sizeof(double) * listed[0].size()), 0);
      free_pcurve(&pc);
    }
}

}  // namespace
