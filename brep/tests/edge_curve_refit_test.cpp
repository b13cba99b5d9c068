// Edge curve refit: angle steps, sampling of conics and pcurves, the knot walk (a gentle
// curve gives one Bezier, a turning curve evenly spaced knots, an inflection a knot), control
// parameters, and refits of arcs and circles onto the circle where a plane cuts a cylinder,
// checked by dense sampling against the closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/check/edge_curve_refit.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double kPi = 3.14159265358979323846;

double off_circle(gco::pcurve* pc, double r, double z, int count = 1001) {
  std::vector<double> t(count), out(3 * count);
  for (int i = 0; i < count; ++i) t[i] = double(i) / (count - 1);
  EXPECT_EQ(eval_pcurve_points(pc, count, t.data(), 1, out.data()), 0);
  double worst = 0.0;
  for (int i = 0; i < count; ++i) {
    const double* p = &out[3 * i];
    worst = std::max(worst, std::hypot(std::hypot(p[0], p[1]) - r, p[2] - z));
  }
  return worst;
}

int distinct_knots(const gco::pcurve* pc) {
  int m = 0;
  double* v = nullptr;
  get_distinct_knots(pc->knots, pc->npoints + pc->degree - 1, pc->degree, &m, &v);
  delete[] v;
  return m;
}

TEST(EdgeCurveRefit, AngleStepTable) {
  struct step_case {
    int a, b;
    double e;
  };
  const step_case cases[] = {{3, 1, 0.2},  {3, 3, 0.5}, {1, 0, 0.2},   {5, 1, 0.32},
                             {5, 5, 0.5},  {8, 9, 1.5}, {9, 1, 0.5},   {12, 12, 1.57079}};
  for (const step_case& c : cases)
    EXPECT_DOUBLE_EQ(refit_angle_step(c.a, c.b), c.e) << c.a << ", " << c.b;
}

TEST(EdgeCurveRefit, SampleParametersOfConicsAndPcurves) {
  surftest::surface_block sb;
  struct conic_case {
    const char* what;
    gco::conic* c;
    int a;
    int pieces;
  };
  const double par_o[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double vtx[3] = {0, 0, 0};
  const conic_case cases[] = {
      {"full circle, degree 3", surftest::arc(kO, 2.0, kX, kY, 0.0, 2 * kPi), 3, 4},
      {"arc of 1 radian", surftest::arc(kO, 2.0, kX, kY, 0.0, 1.0), 3, 1},
      {"full circle, degree 6", surftest::arc(kO, 2.0, kX, kY, 0.0, 2 * kPi), 6, 2},
      {"full circle, degree 9", surftest::arc(kO, 2.0, kX, kY, 0.0, 2 * kPi), 9, 3},
      {"parabola across its vertex beyond 2 hmajor on both sides",
       create_conic(208, vtx, 0.0, 1.0, -2.5, 2.5, par_o), 3, 4},
      {"parabola on one side", create_conic(208, vtx, 0.0, 1.0, 0.5, 1.0, par_o), 3, 1},
  };
  for (const conic_case& c : cases) {
    const int id = sb.add(GCO_CONIC, c.c);
    std::vector<double> s;
    ASSERT_EQ(refit_sample_params(&sb.b, id, c.a, &s), 0) << c.what;
    ASSERT_EQ((int)s.size(), c.pieces + 1) << c.what;
    const auto* rec = static_cast<gco::conic*>(sb.record(id));
    EXPECT_EQ(s.front(), rec->start_angle) << c.what;
    EXPECT_EQ(s.back(), rec->end_angle) << c.what;
    const double piece = (rec->end_angle - rec->start_angle) / c.pieces;
    for (size_t i = 1; i < s.size(); ++i) EXPECT_NEAR(s[i] - s[i - 1], piece, 1e-12) << c.what;
  }

  // A pcurve: each span between distinct knots in degree parts, the knots themselves exact.
  std::vector<double> xyzw;
  for (int j = 0; j < 5; ++j) xyzw.insert(xyzw.end(), {double(j), 0.1 * j * j, 0, 1});
  const int pc = sb.add(GCO_PCURVE, surftest::nurbs(3, xyzw, {0, 0, 0, 1.5, 4, 4, 4}, 0));
  std::vector<double> s;
  ASSERT_EQ(refit_sample_params(&sb.b, pc, 3, &s), 0);
  const std::vector<double> want = {0, 0.5, 1.0, 1.5, 1.5 + 2.5 / 3, 1.5 + 5.0 / 3, 4};
  ASSERT_EQ(s.size(), want.size());
  for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], want[i], 1e-12);
  EXPECT_EQ(s[3], 1.5);

  const int plane = surftest::add_plane(sb, kO, kX, kY);
  EXPECT_EQ(refit_sample_params(&sb.b, plane, 3, &s), -1);
}

// Derivatives of samples of the planar curve (t, f'(t)) given as tangent directions.
std::vector<double> tangents(const std::vector<double>& t, double (*slope)(double)) {
  std::vector<double> d;
  for (double x : t) d.insert(d.end(), {1.0, slope(x), 0.0});
  return d;
}

TEST(EdgeCurveRefit, KnotWalk) {
  // A gentle curve (total turning below e): only its ends.
  {
    const std::vector<double> s = {0, 0.5, 1};
    const auto d = tangents(s, [](double x) { return 0.05 * x; });
    std::vector<double> K;
    refit_knot_walk(s, d.data(), 0.2, &K);
    EXPECT_EQ(K, (std::vector<double>{0, 1}));
  }
  // y = x^3 turns one way, then the other: a knot at the sample before the flip (x = 0).
  {
    const std::vector<double> s = {-1, -0.5, 0, 0.5, 1};
    const auto d = tangents(s, [](double x) { return 3 * x * x; });
    std::vector<double> K;
    refit_knot_walk(s, d.data(), 1.57079, &K);
    EXPECT_EQ(K, (std::vector<double>{-1, 0, 1}));
  }
  // A circle sampled at quarter turns with e = 0.2: every quarter gets evenly spaced knots,
  // spaced as the turning allows (about 0.2 of angle each).
  {
    std::vector<double> s, d;
    for (int q = 0; q <= 4; ++q) {
      s.push_back(q * kPi / 2);
      d.insert(d.end(), {-std::sin(q * kPi / 2), std::cos(q * kPi / 2), 0.0});
    }
    std::vector<double> K;
    refit_knot_walk(s, d.data(), 0.2, &K);
    // 7 + 8 + 8 knots in the first three quarters; the last stretch ends at the last sample
    // without knots of its own.
    ASSERT_EQ(K.size(), 25u);
    EXPECT_EQ(K.front(), 0.0);
    EXPECT_EQ(K.back(), 2 * kPi);
    for (size_t i = 1; i + 1 < K.size(); ++i) EXPECT_NEAR(K[i] - K[i - 1], 0.2, 1e-9) << i;
    EXPECT_NEAR(K[23], 4.6, 1e-9);
  }
  // When the last stretch turns less than a tenth of e, the last knot moves to the end.
  {
    const std::vector<double> s = {0, 1, 2, 2.1};
    const double a[4] = {0.0, 0.25, 0.5, 0.505};  // tangent angles
    std::vector<double> d;
    for (double x : a) d.insert(d.end(), {std::cos(x), std::sin(x), 0.0});
    std::vector<double> K;
    refit_knot_walk(s, d.data(), 0.2, &K);
    ASSERT_GE(K.size(), 3u);
    EXPECT_EQ(K.back(), 2.1);
    EXPECT_LT(K[K.size() - 2], 2.0);
  }
}

TEST(EdgeCurveRefit, ControlParameters) {
  std::vector<double> K = {0, 1}, c;
  ASSERT_EQ(refit_control_params(3, &K, &c), 0);
  EXPECT_EQ(c.size(), 4u);
  EXPECT_NEAR(c[1], 1.0 / 3, 1e-15);
  K = {0, 1, 2, 3};
  ASSERT_EQ(refit_control_params(3, &K, &c), 0);
  EXPECT_EQ(c, (std::vector<double>{0, 0.5, 1, 2, 2.5, 3}));
  K = {0, 1, 2};  // even degree with three knots keeps the ends only
  ASSERT_EQ(refit_control_params(4, &K, &c), 0);
  EXPECT_EQ(K, (std::vector<double>{0, 2}));
  EXPECT_EQ(c, (std::vector<double>{0, 0.5, 1, 1.5, 2}));
  K = {0, 1, 2, 3, 4};
  ASSERT_EQ(refit_control_params(2, &K, &c), 0);
  // Halfway to the middle of K[1], K[2]; the middles; halfway from the last middle.
  EXPECT_EQ(c, (std::vector<double>{0, 0.75, 1.5, 2.5, 3.25, 4}));
  K = {0};
  EXPECT_EQ(refit_control_params(3, &K, &c), -1);
}

// Refits onto the circle in which the plane z = 1 cuts the cylinder of radius 5, sampled
// densely against the closed form. An old curve on that circle stays on it. An old curve 3
// tol outside it is pulled onto it when the fit to the old curve needs no new knot; when it
// does need knots, the refit follows the old curve only (the surfaces are not consulted).
TEST(EdgeCurveRefit, ArcsAndCircleRefitOntoTheIntersection) {
  reset_options();
  const double tol = 1e-3, R = 5.0;
  struct arc_case {
    const char* what;
    double a0, a1;
    double offset;     // of the old curve, in tol
    double follows;    // radius the result lies on, in tol off R
  };
  const arc_case cases[] = {
      {"quarter arc on the circle", 0.3, 0.3 + kPi / 2, 0, 0},
      {"arc of 2.5 radians on the circle", -1.0, 1.5, 0, 0},
      {"full circle on the circle", 0.0, 2 * kPi, 0, 0},
      {"arc of 0.5 radians 3 tol outside: one Bezier, pulled onto the circle", 0.2, 0.7, 3, 0},
      {"quarter arc 3 tol outside: refined on the old curve", 0.3, 0.3 + kPi / 2, 3, 3},
  };
  for (const arc_case& c : cases) {
    surftest::surface_block sb;
    const int cyl = surftest::add_cylinder(sb, R, kO, kX, kZ);
    const double org[3] = {0, 0, 1};
    const int pl = surftest::add_plane(sb, org, kX, kY);
    const int old = sb.add(GCO_CONIC, surftest::arc(org, R + c.offset * tol, kX, kY, c.a0, c.a1));
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(massage_edge_curve(&sb.b, old, 3, 1, cyl, pl, tol, &pc), 0) << c.what;
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->degree, 3);
    EXPECT_EQ(pc->kind, 'n');
    EXPECT_EQ(pc->rational, 0);
    EXPECT_LE(off_circle(pc, R + c.follows * tol, 1.0), tol) << c.what;
    // It starts and ends where the old curve does, seen from the axis.
    double ends[6];
    const double t01[2] = {0.0, 1.0};
    ASSERT_EQ(eval_pcurve_points(pc, 2, t01, 1, ends), 0);
    EXPECT_NEAR(std::atan2(ends[1], ends[0]), std::atan2(std::sin(c.a0), std::cos(c.a0)), 1e-6);
    EXPECT_NEAR(std::atan2(ends[4], ends[3]), std::atan2(std::sin(c.a1), std::cos(c.a1)), 1e-6);
    surftest::free_curve(GCO_PCURVE, reinterpret_cast<void**>(&pc));
  }
}

// A gently curved arc on one plane gives a single Bezier of degree + 1 control points.
TEST(EdgeCurveRefit, GentleArcGivesOneBezier) {
  reset_options();
  surftest::surface_block sb;
  const int pl = surftest::add_plane(sb, kO, kX, kY);
  const int old = sb.add(GCO_CONIC, surftest::arc(kO, 3.0, kX, kY, 0.0, 0.15));
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(massage_edge_curve(&sb.b, old, 3, 1, pl, -1, 1e-4, &pc), 0);
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->npoints, 4);
  EXPECT_EQ(distinct_knots(pc), 2);
  EXPECT_LE(off_circle(pc, 3.0, 0.0), 1e-4);
  surftest::free_curve(GCO_PCURVE, reinterpret_cast<void**>(&pc));
}

TEST(EdgeCurveRefit, StringsAndOtherTypes) {
  reset_options();
  surftest::surface_block sb;
  const int pl = surftest::add_plane(sb, kO, kX, kY);
  const double a[3] = {0, 0, 0}, b[3] = {2, 1, 0};
  const int str = sb.add(GCO_STRING, surftest::line(a, b));
  gco::pcurve* pc = nullptr;
  // Converted at once, even with a surface given; the string record is freed and its slot
  // left for the caller to fill.
  ASSERT_EQ(massage_edge_curve(&sb.b, str, 3, 1, pl, -1, 1e-3, &pc), 0);
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->degree, 1);
  EXPECT_EQ(pc->npoints, 2);
  EXPECT_EQ(sb.b.slots[str].record, nullptr);
  double ends[6];
  const double t01[2] = {0.0, 1.0};
  ASSERT_EQ(eval_pcurve_points(pc, 2, t01, 1, ends), 0);
  EXPECT_NEAR(ends[3], 2.0, 1e-12);
  EXPECT_NEAR(ends[4], 1.0, 1e-12);
  surftest::free_curve(GCO_PCURVE, reinterpret_cast<void**>(&pc));

  gco::pcurve* none = nullptr;
  EXPECT_EQ(massage_edge_curve(&sb.b, pl, 3, 1, pl, -1, 1e-3, &none), -1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(massage_edge_curve(&sb.b, 999, 3, 1, pl, -1, 1e-3, &none), -1);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
