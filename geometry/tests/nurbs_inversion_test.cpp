// Point inversion from a start parameter: beside Open CASCADE's point-on-curve projection and
// closed forms on polynomial and rational curves of every kind, and the fall-back to the
// general inversion when the start leads nowhere.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/nurbs_inversion.h"
#include "geometry/curves/pcurve_inversion.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_curves.h"

namespace {

struct owned_curve {
  gco::pcurve* pc = nullptr;
  explicit owned_curve(gco::pcurve* p) : pc(p) {}
  ~owned_curve() {
    if (pc) free_pcurve(&pc);
  }
  owned_curve(const owned_curve&) = delete;
  owned_curve& operator=(const owned_curve&) = delete;
};

std::vector<double> with_unit_weights(const std::vector<double>& xyz) {
  std::vector<double> xyzw;
  for (size_t i = 0; i + 2 < xyz.size(); i += 3)
    xyzw.insert(xyzw.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 1.0});
  return xyzw;
}

// Point and derivative by the curve's own kind evaluator.
void eval6(gco::pcurve* pc, double t, double* out) {
  ASSERT_EQ(eval_pcurve_tangents(pc, 1, &t, 0, out), 0);
}

void eval3(gco::pcurve* pc, double t, double* out) {
  ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, out), 0);
}

double len3(const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// The point at curve parameter t moved by `off` along a unit normal of the curve there
// (the tangent's component-free direction nearest to `hint`).
void point_off_curve(gco::pcurve* pc, double t, double off, const double hint[3], double P[3]) {
  double c[6];
  eval6(pc, t, c);
  const double* d = c + 3;
  const double s = (hint[0] * d[0] + hint[1] * d[1] + hint[2] * d[2]) /
                   (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double n[3] = {hint[0] - s * d[0], hint[1] - s * d[1], hint[2] - s * d[2]};
  const double ln = len3(n);
  for (int k = 0; k < 3; ++k) P[k] = c[k] + off * n[k] / ln;
}

// The curves of the table.
enum curve_id { kSCubic, kArcQuarter, kRationalCubic, kHairpin, kBezierKind, kBsplineKind };

gco::pcurve* make_curve(curve_id id) {
  const double origin[3] = {2.0, -1.0, 0.5};
  switch (id) {
    case kSCubic:  // a polynomial S in 3D on [0, 4], interior knots 1, 2.5, 3
      return oracle::make_nurbs_pcurve(
          3,
          with_unit_weights({0, 0, 0, 1, 2, 0.5, 3, 2.5, 0, 4, 0, -0.5, 6, -1, 0, 7, 1, 1, 8, 3,
                             0.5}),
          {0, 0, 0, 1, 2.5, 3, 4, 4, 4}, origin, 0);
    case kArcQuarter: {  // circle radius 2 about the origin point, exact rational quadratic
      const double w = std::sqrt(0.5);
      return oracle::make_nurbs_pcurve(2, {2, 0, 0, 1, 2, 2, 0, w, 0, 2, 0, 1}, {0, 0, 1, 1},
                                       origin, 1);
    }
    case kRationalCubic:
      return oracle::make_nurbs_pcurve(3,
                                       {0, 0, 0, 1, 1, 2, 1, 0.4, 3, 2.5, -1, 2.5, 5, 0, 0, 0.7,
                                        6, 1.5, 1, 1.8, 8, 2, 0, 1},
                                       {-1, -1, -1, 0.5, 1.2, 2, 2, 2}, origin, 1);
    case kHairpin:  // a tight but smooth turn near t = 0.5, radius of curvature about 0.03
      return oracle::make_nurbs_pcurve(3, with_unit_weights({0, 0, 0, 3, 0, 0, 3, 0.2, 0, 0, 0.2, 0}),
                                       {0, 0, 0, 1, 1, 1}, origin, 0);
    case kBezierKind: {  // kind 'z' with weights: evaluated on 0..1 without origin
      const double pts[] = {0, 0, 0, 1, 1, 2, 0, 2, 3, 2, 1, 0.5, 4, 0, 0, 1};
      gco::pcurve* pc = create_pcurve(701, 3, 4, pts);
      if (pc) pc->rational = 1;
      return pc;
    }
    case kBsplineKind: {  // kind 's': uniform knots 0..3
      const double pts[] = {0, 0, 0, 1, 1, 1, 0, 1, 2, -1, 1, 1, 3, 0.5, 0, 1, 4, 2, -1, 1, 5, 0, 0, 1};
      return create_pcurve(700, 2, 6, pts);
    }
  }
  return nullptr;
}

const char* curve_name(curve_id id) {
  static const char* names[] = {"S cubic", "quarter arc", "rational cubic", "hairpin",
                                "Bezier kind", "B-spline kind"};
  return names[id];
}

// Points near and off the curve and near the hairpin's turn, each with the start offset
// from the answer; the answer is Open CASCADE's nearest point.
TEST(NurbsPointInversion, AgreesWithOcctProjection) {
  struct row {
    curve_id curve;
    double t;        // curve parameter the point stands off
    double off;      // distance along the normal
    double hint[3];  // side of the normal
    double start;    // start parameter given to the inversion, relative to t
  } rows[] = {
      {kSCubic, 0.7, 1e-3, {0, 0, 1}, 0.2},       {kSCubic, 1.8, 0.05, {0, 1, 0}, -0.4},
      {kSCubic, 3.4, 0.3, {0, 0, 1}, 0.25},       {kSCubic, 2.5, 1e-9, {1, 0, 0}, 0.05},
      {kArcQuarter, 0.3, 0.4, {1, 1, 0}, 0.3},    {kArcQuarter, 0.8, -1.2, {1, 1, 0}, -0.4},
      {kArcQuarter, 0.5, 0.7, {0, 0, 1}, 0.1},    {kRationalCubic, -0.6, 0.02, {0, 1, 0}, 0.3},
      {kRationalCubic, 0.5, 0.1, {0, 0, 1}, -0.2}, {kRationalCubic, 1.7, 0.2, {0, 1, 1}, -0.3},
      {kHairpin, 0.5, 0.005, {1, 0, 0}, 0.02},    {kHairpin, 0.48, 0.01, {1, 0, 0}, 0.03},
      {kHairpin, 0.5, 0.004, {0, 0, 1}, -0.01},   {kBezierKind, 0.35, 0.1, {0, 1, 0}, 0.15},
      {kBezierKind, 0.9, 0.3, {0, 0, 1}, -0.2},   {kBsplineKind, 1.3, 0.05, {0, 0, 1}, 0.4},
      {kBsplineKind, 2.6, 0.2, {0, 1, 0}, -0.3},
  };
  for (const row& r : rows) {
    owned_curve c(make_curve(r.curve));
    ASSERT_NE(c.pc, nullptr);
    const std::string where = std::string(curve_name(r.curve)) + " t=" + std::to_string(r.t);
    double P[3];
    point_off_curve(c.pc, r.t, r.off, r.hint, P);
    double ot, od;
    ASSERT_TRUE(oracle::occt_nearest(*c.pc, P, &ot, &od, nullptr)) << where;
    const double size = oracle::net_size(*c.pc);
    double foot[3], t = r.t + r.start, d = -1.0;
    ASSERT_EQ(nurbs_point_inversion(c.pc, P, 1, 1e-9 * size, foot, &t, &d), 0) << where;
    EXPECT_NEAR(d, od, 1e-8 * size) << where;
    EXPECT_NEAR(t, ot, 1e-6) << where;
    EXPECT_NEAR(d, std::fabs(r.off), 1e-7 * size) << where;
    double at[3];
    eval3(c.pc, t, at);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], foot[k], 1e-10 * size) << where;
    const double dd[3] = {P[0] - foot[0], P[1] - foot[1], P[2] - foot[2]};
    EXPECT_NEAR(len3(dd), d, 1e-12 * size) << where;
  }
}

// Random curves of degree 1 to 5, points a little off the curve, starts inside the knot
// interval of the answer: the same foot as Open CASCADE and as the general inversion.
TEST(NurbsPointInversion, RandomCurvesNearStartsMatchOcct) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  int checked = 0;
  for (int cc = 0; cc < 30; ++cc) {
    const int p = 1 + cc % 5;
    owned_curve c(oracle::random_nurbs_pcurve(rng, p, p + 3 + cc % 6, -1.0, 3.0, cc % 2 == 1,
                                              false));
    const double size = oracle::net_size(*c.pc);
    for (int i = 0; i < 5; ++i) {
      const double t0 = -1.0 + 4.0 * (0.05 + 0.9 * uni(rng));
      const double hint[3] = {uni(rng) - 0.5, uni(rng) - 0.5, uni(rng) - 0.5};
      double P[3];
      point_off_curve(c.pc, t0, 1e-3, hint, P);
      double gf[3], gt, gd;
      if (pcurve_point_inversion(c.pc, P, 1e-9 * size, gf, &gt, &gd) != 0) continue;
      if (std::fabs(gd - 1e-3) > 1e-7) continue;  // the curve passes nearer elsewhere
      double foot[3], t = t0 + 0.002 * (uni(rng) - 0.5), d;
      ASSERT_EQ(nurbs_point_inversion(c.pc, P, 1, 1e-9 * size, foot, &t, &d), 0);
      double ot, od;
      ASSERT_TRUE(oracle::occt_nearest(*c.pc, P, &ot, &od, nullptr));
      EXPECT_NEAR(d, od, 1e-8 * size) << cc << " " << i;
      EXPECT_NEAR(t, gt, 1e-6) << cc << " " << i;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

// Beyond an open end the foot lies on the curve's extension: on the circle itself for the
// exact arc (closed form), perpendicular and nearer than the end point for the S cubic.
TEST(NurbsPointInversion, BeyondTheEndsOnTheExtension) {
  owned_curve arc(make_curve(kArcQuarter));
  const double* o = arc.pc->origin;
  struct row {
    double angle, radius, start;
  } rows[] = {{1.9, 3.0, 0.9}, {-0.3, 1.5, 0.1}, {1.7, 2.0, 1.0}};
  for (const row& r : rows) {
    const double P[3] = {o[0] + r.radius * std::cos(r.angle), o[1] + r.radius * std::sin(r.angle),
                         o[2]};
    double foot[3], t = r.start, d;
    ASSERT_EQ(nurbs_point_inversion(arc.pc, P, 1, 1e-10, foot, &t, &d), 0) << r.angle;
    EXPECT_NEAR(d, std::fabs(r.radius - 2.0), 1e-8) << r.angle;
    EXPECT_NEAR(std::atan2(foot[1] - o[1], foot[0] - o[0]), r.angle, 1e-8) << r.angle;
    EXPECT_TRUE(t < 0.0 || t > 1.0) << r.angle;
  }

  owned_curve s(make_curve(kSCubic));
  double e[6];
  eval6(s.pc, 4.0, e);
  const double P[3] = {e[0] + 0.2 * e[3], e[1] + 0.2 * e[4] + 0.05, e[2] + 0.2 * e[5]};
  double foot[3], t = 3.9, d;
  ASSERT_EQ(nurbs_point_inversion(s.pc, P, 1, 1e-10, foot, &t, &d), 0);
  EXPECT_GT(t, 4.0);
  double c[6];
  eval6(s.pc, t, c);
  const double diff[3] = {P[0] - c[0], P[1] - c[1], P[2] - c[2]};
  EXPECT_NEAR((diff[0] * c[3] + diff[1] * c[4] + diff[2] * c[5]) / len3(c + 3), 0.0, 1e-8);
  const double to_end[3] = {P[0] - e[0], P[1] - e[1], P[2] - e[2]};
  EXPECT_LT(d, len3(to_end));
}

// Starts that lead nowhere end in the general inversion, whose global answer comes back
// unchanged: another mode, a start far outside the range, a start on a stationary point,
// a record without knots.
TEST(NurbsPointInversion, DeadEndsFallBackToTheGlobalAnswer) {
  owned_curve s(make_curve(kSCubic));
  // Stationary at its start: the first two control points coincide.
  owned_curve still(oracle::make_nurbs_pcurve(
      3, with_unit_weights({0, 0, 0, 0, 0, 0, 2, 3, 0, 4, -1, 0, 6, 1, 0}), {0, 0, 0, 1, 2, 2, 2},
      nullptr, 0));
  struct row {
    gco::pcurve* pc;
    double P[3];
    int mode;
    double start;
  } rows[] = {
      {s.pc, {6.5, 1.2, 1.0}, 0, 0.0},
      {s.pc, {4.5, 3.0, 0.0}, 1, 1e6},
      {s.pc, {2.0, -0.5, 0.8}, 1, -5e3},
      {s.pc, {3.0, 0.5, 0.3}, 1, std::nan("")},
      {still.pc, {3.5, 0.5, 0.2}, 1, 0.0},
  };
  for (const row& r : rows) {
    double gf[3], gt = 0.0, gd;
    ASSERT_EQ(pcurve_point_inversion(r.pc, r.P, 1e-9, gf, &gt, &gd), 0);
    double ot, od;
    ASSERT_TRUE(oracle::occt_nearest(*r.pc, r.P, &ot, &od, nullptr));
    ASSERT_NEAR(gd, od, 1e-8);
    double foot[3], t = r.start, d;
    ASSERT_EQ(nurbs_point_inversion(r.pc, r.P, r.mode, 1e-9, foot, &t, &d), 0) << r.start;
    EXPECT_NEAR(t, gt, 1e-9) << r.start;
    EXPECT_NEAR(d, gd, 1e-10) << r.start;
  }
  // The other name is the same routine.
  double f1[3], t1 = 1.0, d1, f2[3], t2 = 1.0, d2;
  const double P[3] = {3.0, 1.0, 0.0};
  ASSERT_EQ(nurbs_point_inversion(s.pc, P, 1, 1e-9, f1, &t1, &d1), 0);
  ASSERT_EQ(pcurve_point_inversion_from(s.pc, P, 1, 1e-9, f2, &t2, &d2), 0);
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(d1, d2);

  // Unusable records fail through the general inversion, nothing read past their arrays.
  gco::pcurve empty;
  empty.kind = 'n';
  double t = 0.5, d, foot[3];
  EXPECT_NE(nurbs_point_inversion(&empty, P, 1, 1e-9, foot, &t, &d), 0);
  EXPECT_EQ(nurbs_point_inversion(nullptr, P, 1, 1e-9, foot, &t, &d), -1);
}

}  // namespace
