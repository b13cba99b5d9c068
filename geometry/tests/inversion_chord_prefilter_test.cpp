// The inversion's look at the other sample intervals, with the intervals beyond reach told
// from squares first, against measuring every chord: wiggly curves of many spans (so that
// other intervals hold near feet), points on, near and far from them, and the same curves
// a million units from the origin, where the rounding of the distances is largest.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/pcurve_inversion.h"
#include "support/occt_oracle.h"

namespace {

struct result {
  int rc = 0;
  double foot[3] = {0, 0, 0}, t = 0, d = 0;
  bool operator==(const result& o) const {
    return rc == o.rc && std::memcmp(foot, o.foot, sizeof foot) == 0 &&
           std::memcmp(&t, &o.t, sizeof t) == 0 && std::memcmp(&d, &o.d, sizeof d) == 0;
  }
};

// Points about curve points (spreads 0, 1e-3, 0.05, 0.5 and 3 of the net's size), inverted
// in turn.
std::vector<result> invert_about(gco::pcurve* pc, std::mt19937& rng) {
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  const double size = oracle::net_size(*pc);
  const double a = pc->knots[0], b = pc->knots[pc->npoints + pc->degree - 2];
  const double spreads[] = {0.0, 1e-3, 0.05, 0.5, 3.0};
  std::vector<result> out;
  for (int i = 0; i < 100; ++i) {
    const double t0 = a + (b - a) * (i + 0.37) / 100.0;
    double q[3];
    EXPECT_EQ(eval_nurbs_pcurve_points(pc, 1, &t0, 0, q), 0);
    const double s = spreads[i % 5] * size;
    const double P[3] = {q[0] + s * uni(rng), q[1] + s * uni(rng), q[2] + s * uni(rng)};
    result r;
    r.rc = pcurve_point_inversion(pc, P, 1e-7, r.foot, &r.t, &r.d);
    out.push_back(r);
  }
  return out;
}

}  // namespace

TEST(InversionChordPrefilter, PassesOverTheIntervalsTheChordsWould) {
  const bool was = set_inversion_chord_prefilter(true);
  int compared = 0;
  for (int cc = 0; cc < 36; ++cc) {
    const int p = 1 + cc % 9;
    const bool rational = cc % 2 == 1, repeats = cc % 3 == 2, far_off = cc % 4 == 3;
    std::vector<result> runs[2];
    for (int pass = 0; pass < 2; ++pass) {
      set_inversion_chord_prefilter(pass == 1);
      reset_inversion_memos();
      std::mt19937 rng(900 + cc);
      gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, p, p + 12 + cc % 11, -1.0, 3.0,
                                                    rational, repeats);
      ASSERT_NE(pc, nullptr);
      if (far_off)
        for (double& o : pc->origin) o += 1e6;
      runs[pass] = invert_about(pc, rng);
      free_pcurve(&pc);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i) {
      EXPECT_TRUE(runs[0][i] == runs[1][i]) << "degree " << p << " curve " << cc << " point " << i;
      compared += runs[0][i].rc == 0;
    }
  }
  EXPECT_GT(compared, 3000);
  set_inversion_chord_prefilter(was);
}
