// Spiral edge curves against the closed-form spiral P(theta): sample counts, segment ends,
// rise, mirroring, the template route, and knot removal on pcurves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "brep/shapes/spiral_edges.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using vec3 = std::array<double, 3>;

class SpiralEdge : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override {
    if (pc) free_pcurve(&pc);
    reset_progress_log();
  }
  gco::pcurve* pc = nullptr;
};

struct spiral_def {
  double a, b, c, d, L;
  int hand;
};

// The closed-form spiral in its local frame.
vec3 spiral_point(const spiral_def& s, double t) {
  const double H = s.L * (s.c + (s.d - s.c) / 2) / (2 * kPi);
  const double z = t * (s.c + (s.d - s.c) * t / (2 * s.L)) / (2 * kPi);
  const double rho = std::fabs(H) < 1e-6 ? s.a - t * (s.a - s.b) / s.L : s.a + (s.b - s.a) * z / H;
  return {rho * std::cos(t), (s.hand == 1 ? 1 : -1) * rho * std::sin(t), z};
}

const double kO[3] = {1.0, -2.0, 0.5};
// Local x, y, z axes in model space: a rotation about (1, 1, 1) by 120 degrees (x -> y -> z).
const double kR[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};

vec3 placed(const vec3& q) {
  vec3 p;
  for (int c = 0; c < 3; ++c) p[c] = kO[c] + q[0] * kR[c] + q[1] * kR[3 + c] + q[2] * kR[6 + c];
  return p;
}

vec3 curve_at(gco::pcurve* c, double t) {
  vec3 p;
  EXPECT_EQ(eval_pcurve_points(c, 1, &t, 0, p.data()), 0);
  return p;
}

double dist(vec3 a, vec3 b) { return std::hypot(std::hypot(a[0] - b[0], a[1] - b[1]), a[2] - b[2]); }

double worst_deviation(gco::pcurve* c, const spiral_def& s, int samples = 2000) {
  double worst = 0.0;
  for (int i = 0; i <= samples; ++i) {
    const double t = s.L * i / samples;
    worst = std::fmax(worst, dist(curve_at(c, t), placed(spiral_point(s, t))));
  }
  return worst;
}

TEST_F(SpiralEdge, CurvesFollowTheSpiralOnTheirSampleSteps) {
  struct spiral_case {
    const char* name;
    spiral_def s;
    int steps;  // sample steps over L
  };
  const double tol = 1e-4;
  const std::vector<spiral_case> cases = {
      {"quarter of radius 2", {2, 2, 0, 0, kPi / 2, 1}, 13},
      {"quarter of radius 10", {10, 10, 0, 0, kPi / 2, 1}, 26},
      {"small half turn", {0.4, 0.4, 0, 0, kPi, 1}, 13},
      {"helix of pitch 5", {1.5, 1.5, 5, 5, 4 * kPi, 1}, 101},
      {"flat spiral", {3, 1, 0, 0, 3 * kPi, 1}, 76},
      {"mirrored cone spiral", {1, 2, 2, 2, 2 * kPi, 0}, 51},
  };
  for (const spiral_case& c : cases) {
    SCOPED_TRACE(c.name);
    const spiral_def& s = c.s;
    ASSERT_EQ(build_spiral_pcurve(s.a, s.b, s.c, s.d, s.L, tol, kO, kR, s.hand, &pc), 0);
    EXPECT_EQ(pc->degree, 3);
    EXPECT_EQ(pc->kind, 'n');
    EXPECT_EQ(pc->rational, 0);
    EXPECT_EQ(pc->iges_type, 126);
    EXPECT_EQ(pc->trim_flag, 0);
    // Origin at the first point, stored relative to it.
    for (int q = 0; q < 3; ++q) EXPECT_EQ(pc->points[q], 0.0);
    EXPECT_LT(dist({pc->origin[0], pc->origin[1], pc->origin[2]}, placed(spiral_point(s, 0))), 1e-12);
    const int m = pcurve_knot_count(3, pc->npoints);
    EXPECT_EQ(pc->knots[0], 0.0);
    EXPECT_NEAR(pc->knots[m - 1], s.L, 1e-12);
    // Segment ends sit on the sample steps.
    const double step = s.L / c.steps;
    for (int k = 0; k < m; ++k) {
      const double q = pc->knots[k] / step;
      EXPECT_NEAR(q, std::round(q), 1e-9) << k;
    }
    // Fitted within tol; knot removal at 10 tol may add at most that much for each knot it
    // took, and it never takes more than the fit's 3 (steps + 1) - 2 points held.
    const int removed_bound = 3 * (c.steps + 1) - 2 - pc->npoints;
    EXPECT_LT(worst_deviation(pc, s), tol * (1.0 + 10.0 * removed_bound));
    EXPECT_LT(dist(curve_at(pc, s.L), placed(spiral_point(s, s.L))), 1e-12);
    free_pcurve(&pc);
  }
}

TEST_F(SpiralEdge, HelixRisesByItsPitchPerTurnAndMirrors) {
  ASSERT_EQ(build_spiral_pcurve(2, 2, 5, 5, 4 * kPi, 1e-4, kO, kR, 1, &pc), 0);
  const vec3 end = curve_at(pc, 4 * kPi);
  EXPECT_LT(dist(end, placed({2, 0, 10})), 1e-9);
  gco::pcurve* mirror = nullptr;
  ASSERT_EQ(build_spiral_pcurve(2, 2, 5, 5, 4 * kPi, 1e-4, kO, kR, 0, &mirror), 0);
  // Mirrored in the local x-z plane: local y negated, x and z kept.
  for (double t : {0.3, 1.0, 2.5, 7.0, 12.0}) {
    const vec3 p = curve_at(pc, t), q = curve_at(mirror, t);
    double lp[3], lq[3];
    for (int k = 0; k < 3; ++k) {
      lp[k] = lq[k] = 0.0;
      for (int c = 0; c < 3; ++c) {
        lp[k] += (p[c] - kO[c]) * kR[3 * k + c];
        lq[k] += (q[c] - kO[c]) * kR[3 * k + c];
      }
    }
    EXPECT_NEAR(lp[0], lq[0], 2e-3);
    EXPECT_NEAR(lp[1], -lq[1], 2e-3);
    EXPECT_NEAR(lp[2], lq[2], 2e-3);
    EXPECT_NEAR(std::hypot(lq[0], lq[1]), 2.0, 2e-3);
  }
  free_pcurve(&mirror);
}

TEST_F(SpiralEdge, TemplateKnotsGiveTheSegmentEnds) {
  const spiral_def lead = {3, 3, 1, 1, 2 * kPi, 1};
  ASSERT_EQ(build_spiral_pcurve(lead.a, lead.b, lead.c, lead.d, lead.L, 1e-4, kO, kR, 1, &pc), 0);
  gco::pcurve* companion = nullptr;
  const spiral_def comp = {3.5, 3.5, 1, 1, pc->knots[pcurve_knot_count(3, pc->npoints) - 1], 1};
  ASSERT_EQ(build_spiral_pcurve_on_knots(comp.a, comp.b, comp.c, comp.d, 1e-4, kO, kR, 1, pc, &companion), 0);
  // Every knot of the companion is a knot value of the template.
  const int mt = pcurve_knot_count(3, pc->npoints), mc = pcurve_knot_count(3, companion->npoints);
  for (int k = 0; k < mc; ++k) {
    bool found = false;
    for (int j = 0; j < mt; ++j) found = found || std::fabs(companion->knots[k] - pc->knots[j]) < 1e-9;
    EXPECT_TRUE(found) << k;
  }
  EXPECT_LT(dist(curve_at(companion, 0.0), placed(spiral_point(comp, 0.0))), 1e-12);
  EXPECT_LT(dist(curve_at(companion, comp.L), placed(spiral_point(comp, comp.L))), 1e-12);
  EXPECT_LT(worst_deviation(companion, comp), 1e-2);
  free_pcurve(&companion);

  gco::pcurve* quadratic = create_line_pcurve(0, 0, 0, 1, 0, 0, &quadratic) == 0 ? quadratic : nullptr;
  ASSERT_NE(quadratic, nullptr);
  quadratic->degree = 2;
  companion = reinterpret_cast<gco::pcurve*>(0x1);
  EXPECT_EQ(build_spiral_pcurve_on_knots(1, 1, 0, 0, 1e-4, kO, kR, 1, quadratic, &companion), -1);
  EXPECT_EQ(companion, reinterpret_cast<gco::pcurve*>(0x1));
  quadratic->degree = 1;
  free_pcurve(&quadratic);
}

TEST_F(SpiralEdge, KnotRemovalTakesOnlyWhatTheCurveCanLose) {
  // A cubic Bezier cut at 1/2 into two segments (the triple knot adds nothing): removal
  // gives back the one segment. The same cut with a kink keeps its knots.
  const vec3 P[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
  const auto lerp = [](vec3 a, vec3 b) { return vec3{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}; };
  const vec3 a1 = lerp(P[0], P[1]), b1 = lerp(P[1], P[2]), c1 = lerp(P[2], P[3]);
  const vec3 a2 = lerp(a1, b1), b2 = lerp(b1, c1), m = lerp(a2, b2);
  const vec3 cps[7] = {P[0], a1, a2, m, b2, c1, P[3]};
  const auto make = [&](double kink) {
    std::vector<double> pts;
    for (int i = 0; i < 7; ++i) pts.insert(pts.end(), {cps[i][0], cps[i][1] + (i == 4 ? kink : 0.0), cps[i][2], 1.0});
    const double knots[9] = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, o[3] = {0, 0, 0}, ext[2] = {0, 1};
    return create_pcurve(702, 3, 7, pts.data(), knots, o, 0, ext, 0, 0, 0, 0, 0);
  };
  pc = make(0.0);
  ASSERT_EQ(remove_pcurve_knots(pc, 1e-9), 0);
  EXPECT_EQ(pc->npoints, 4);
  for (int i = 0; i <= 20; ++i) {
    const double t = i / 20.0, s = 1 - t;
    vec3 want;
    for (int c = 0; c < 3; ++c)
      want[c] = s * s * s * P[0][c] + 3 * s * s * t * P[1][c] + 3 * s * t * t * P[2][c] + t * t * t * P[3][c];
    EXPECT_LT(dist(curve_at(pc, t), want), 1e-9) << t;
  }
  // One segment left alone.
  ASSERT_EQ(remove_pcurve_knots(pc, 1.0), 0);
  EXPECT_EQ(pc->npoints, 4);
  free_pcurve(&pc);

  pc = make(0.5);
  std::vector<vec3> before;
  for (int i = 0; i <= 20; ++i) before.push_back(curve_at(pc, i / 20.0));
  ASSERT_EQ(remove_pcurve_knots(pc, 1e-3), 0);
  EXPECT_EQ(pc->npoints, 7);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(dist(curve_at(pc, i / 20.0), before[i]), 0.0);
}

}  // namespace
