// One-parameter pcurve evaluation and evaluation on known spans give the bits of the basis
// at t followed by rational_curve_derivs on the split control points, the documented path.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/curves/bspline_basis_fixed.h"
#include "geometry/curves/bspline_eval.h"
#include "support/occt_oracle.h"

namespace {

struct reference_curve {
  std::vector<double> xyz, w;
};

reference_curve split(const gco::pcurve* pc) {
  reference_curve r;
  for (int i = 0; i < pc->npoints; ++i) {
    for (int c = 0; c < 3; ++c) r.xyz.push_back(pc->points[4 * i + c]);
    r.w.push_back(pc->points[4 * i + 3]);
  }
  return r;
}

// [out] out: 6 doubles (point, derivative); returns the basis's or the sums' status.
int reference_eval(const gco::pcurve* pc, const reference_curve& r, double t, int nderiv,
                   const double* origin, double* out, int* first) {
  const int p = pc->degree;
  std::vector<double> basis(2 * (p + 1));
  if (eval_bspline_basis(pcurve_knot_count(p, pc->npoints), p, pc->knots, t, nderiv,
                         basis.data(), first) != 0)
    return -1;
  return rational_curve_derivs(r.xyz.data(), pc->rational ? r.w.data() : nullptr, p,
                               pc->rational, 3, nderiv, basis.data(), *first, origin, out);
}

bool same_bits(const double* a, const double* b, int n) {
  return std::memcmp(a, b, sizeof(double) * (size_t)n) == 0;
}

// Degrees on both sides of the fixed-degree limits, with and without weights and repeated
// knots: one parameter at a time through the points, tangent and origin-free evaluators
// (absolute, normalised over the trim range), at knots, next to the end knots and on the
// extension; the sample-table evaluator on the reference's spans. Parameters beyond the
// allowed extension are refused without writing.
TEST(PcurvePointEval, OneParameterGivesTheBitsOfTheBasisPath) {
  std::mt19937 rng(4903);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int p = 1; p <= 9; ++p)
    for (int variant = 0; variant < 4; ++variant) {
      const bool rational = variant & 1, repeats = variant & 2;
      gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, p, p + 6, -1.0, 3.0, rational, repeats);
      ASSERT_NE(pc, nullptr);
      pc->trim_flag = 1;
      pc->extents[0] = -0.5;
      pc->extents[1] = 2.5;
      const reference_curve r = split(pc);
      const int m = pcurve_knot_count(p, pc->npoints);
      std::uniform_real_distribution<double> in(-1.2, 3.2);
      std::vector<double> ts = {pc->knots[0], pc->knots[m - 1], pc->knots[m / 2],
                                pc->knots[m - 1] - 1e-13, pc->knots[0] + 1e-13};
      for (int i = 0; i < 12; ++i) ts.push_back(in(rng));
      for (double t : ts) {
        SCOPED_TRACE(testing::Message() << "p " << p << " variant " << variant << " t " << t);
        double want[6], got[6];
        int first = 0;
        ASSERT_EQ(reference_eval(pc, r, t, 1, pc->origin, want, &first), 0);
        ASSERT_EQ(eval_nurbs_pcurve_tangents(pc, 1, &t, 0, got), 0);
        EXPECT_TRUE(same_bits(got, want, 6));
        ASSERT_EQ(eval_nurbs_pcurve_points(pc, 1, &t, 0, got), 0);
        EXPECT_TRUE(same_bits(got, want, 3));
        double bare[6];
        ASSERT_EQ(reference_eval(pc, r, t, 1, nullptr, want, &first), 0);
        ASSERT_EQ(eval_pcurve_point_derivs(pc, 1, &t, 0, bare), 0);
        EXPECT_TRUE(same_bits(bare, want, 6));
        // Known spans take t as it is (no snap to the end knots).
        double known[6], basis[20];
        ASSERT_EQ(bspline_basis_derivs_general(p, pc->knots, t, 1, first, basis), 0);
        ASSERT_EQ(rational_curve_derivs(r.xyz.data(), pc->rational ? r.w.data() : nullptr, p,
                                        pc->rational, 3, 1, basis, first, pc->origin, want),
                  0);
        ASSERT_EQ(eval_pcurve_params(pc, 1, &t, 0, &first, 1, known), 0);
        EXPECT_TRUE(same_bits(known, want, 6));
        const double u = (t - pc->extents[0]) / (pc->extents[1] - pc->extents[0]);
        const double mapped = pc->extents[0] + u * (pc->extents[1] - pc->extents[0]);
        ASSERT_EQ(reference_eval(pc, r, mapped, 1, pc->origin, want, &first), 0);
        ASSERT_EQ(eval_nurbs_pcurve_tangents(pc, 1, &u, 1, got), 0);
        EXPECT_TRUE(same_bits(got, want, 6));
      }
      const double R = pc->knots[m - 1] - pc->knots[0];
      for (double t : {pc->knots[0] - 2.5 * R, pc->knots[m - 1] + 2.5 * R}) {
        double got[6] = {nan, nan, nan, nan, nan, nan};
        EXPECT_EQ(eval_nurbs_pcurve_tangents(pc, 1, &t, 0, got), -1);
        for (double g : got) EXPECT_TRUE(g != g);
      }
      free_pcurve(&pc);
    }
}

}  // namespace
