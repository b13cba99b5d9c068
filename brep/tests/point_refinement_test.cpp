// Point refinement onto iso lines (a tilted great circle crossing a sphere's latitude and
// longitude lines, in closed form), facet grid line intervals, span point counts, chord
// straightness and the Bezier point and tangent by subdivision.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/faces/point_refinement.h"
#include "gco/records/conic.h"
#include "geometry/curves/pcurve_kind_eval.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

// The unit sphere about z (u latitude, v longitude) and the great circle
// (cos t, sin t cos a, sin t sin a) of tilt a.
struct sphere_and_circle {
  surftest::surface_block sb;
  int sphere = 0;
  gco::conic* circle = nullptr;
  double a = 1.0;
  sphere_and_circle() {
    sphere = surftest::add_sphere(sb, 1.0, kO, kX, kZ);
    const double y[3] = {0, std::cos(a), std::sin(a)};
    circle = surftest::arc(kO, 1.0, kX, y, -M_PI, M_PI);
  }
  ~sphere_and_circle() { free_conic(&circle); }
  void circle_point(double t, double* p) const {
    p[0] = std::cos(t);
    p[1] = std::sin(t) * std::cos(a);
    p[2] = std::sin(t) * std::sin(a);
  }
};

TEST(RefinePointOnSurface, CrossingOfACircleWithIsoLines) {
  sphere_and_circle s;
  struct refine_case {
    const char* what;
    int fixed;
    double value;  // the iso line's u (fixed 1) or v (fixed 2)
    double t;      // the circle's parameter at the crossing, closed form
  };
  const double u0 = 0.3, v0 = 0.4;
  const refine_case cases[] = {
      {"latitude line", 1, u0, std::asin(std::sin(u0) / std::sin(s.a))},
      {"longitude line", 2, v0, std::atan(std::tan(v0) / std::cos(s.a))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double exact[3];
    s.circle_point(c.t, exact);
    const double free_exact = c.fixed == 1 ? std::atan2(exact[1], exact[0]) : std::asin(exact[2]);
    // Start 0.05 along the circle and 0.02 off the sphere, the free parameter guessed 0.1 off.
    double point[3];
    s.circle_point(c.t + 0.05, point);
    for (double& x : point) x *= 1.02;
    double uv[2] = {c.fixed == 1 ? c.value : free_exact + 0.1,
                    c.fixed == 1 ? free_exact + 0.1 : c.value};
    double param = -99;
    ASSERT_EQ(refine_point_on_surface(s.circle, GCO_CONIC, &s.sb.b, s.sphere, c.fixed, uv, point,
                                      1e-9, &param),
              0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(point[i], exact[i], 1e-8);
    EXPECT_EQ(uv[c.fixed - 1], c.value);
    EXPECT_NEAR(uv[2 - c.fixed], free_exact, 1e-8);
    double on[3];
    ASSERT_EQ(surftest::curve_point(GCO_CONIC, s.circle, param, 0, on), 0);
    EXPECT_LT(surftest::distance(on, exact), 1e-8);

    // Already at the crossing: it stays there.
    double again[3] = {exact[0], exact[1], exact[2]};
    ASSERT_EQ(refine_point_on_surface(s.circle, GCO_CONIC, &s.sb.b, s.sphere, c.fixed, uv, again,
                                      1e-9, &param),
              0);
    EXPECT_LT(surftest::distance(again, exact), 1e-9);
  }
}

TEST(RefinePointOnSurface, FivePassesWithoutConvergenceAreNotASuccess) {
  // A circle tilted by only 0.1 meets the latitude line 0.04 at a shallow angle; from 0.6
  // along it five passes do not settle within 1e-6.
  sphere_and_circle s;
  s.a = 0.1;
  const double y[3] = {0, std::cos(s.a), std::sin(s.a)};
  free_conic(&s.circle);
  s.circle = surftest::arc(kO, 1.0, kX, y, -M_PI, M_PI);
  const double u0 = 0.04, t = std::asin(std::sin(u0) / std::sin(s.a));
  double point[3];
  s.circle_point(t + 0.6, point);
  double uv[2] = {u0, std::atan2(point[1], point[0])};
  double param = -99;
  ASSERT_EQ(refine_point_on_surface(s.circle, GCO_CONIC, &s.sb.b, s.sphere, 1, uv, point, 1e-6,
                                    &param),
            1);
  // The outputs hold the last pass: a point of the circle, short of the crossing.
  double on[3];
  ASSERT_EQ(surftest::curve_point(GCO_CONIC, s.circle, param, 0, on), 0);
  EXPECT_LT(surftest::distance(on, point), 1e-6);
  EXPECT_GT(std::fabs(point[2] - std::sin(u0)), 1e-6);
  EXPECT_EQ(uv[0], u0);
}

TEST(RefinePointOnSurface, FailuresLeaveTheInputs) {
  sphere_and_circle s;
  double point[3] = {1, 0.1, 0.1}, uv[2] = {0.3, 0.1}, param = -99;
  struct bad_case {
    const char* what;
    void* curve;
    int type;
    int surface;
    int fixed;
    double tol;
  };
  const bad_case cases[] = {
      {"no such surface", s.circle, GCO_CONIC, 999, 1, 1e-9},
      {"fixed parameter 3", s.circle, GCO_CONIC, s.sphere, 3, 1e-9},
      {"a curve type that is not a conic, string or pcurve", s.circle, GCO_POINT, s.sphere, 1,
       1e-9},
      {"zero tolerance", s.circle, GCO_CONIC, s.sphere, 1, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refine_point_on_surface(c.curve, c.type, &s.sb.b, c.surface, c.fixed, uv, point,
                                      c.tol, &param),
              -1);
    EXPECT_EQ(point[1], 0.1);
    EXPECT_EQ(uv[1], 0.1);
    EXPECT_EQ(param, -99);
  }
}

TEST(ClampGridLineIntervals, IntervalsKeptInsideTheGrid) {
  struct clamp_case {
    const char* what;
    std::vector<double> grid;
    double lo, hi;
    std::vector<double> params;
    std::vector<int> flags;
    std::vector<double> want;
    std::vector<int> want_flags;
  };
  const std::vector<double> g10 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::vector<double> gm1 = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const clamp_case cases[] = {
      // D = 0.01, F = 9.99.
      {"reaching below D: cut at D", g10, 0, 10, {-2, 5}, {1, -1}, {0.01, 5}, {1, -1}},
      {"wholly below D and the first line: removed", g10, 0, 10, {-2, -1}, {1, -1}, {}, {}},
      {"wholly above F but inside the last line: a sliver", g10, 0, 10, {9.995, 12}, {1, -1},
       {9.995, 9.9955}, {1, -1}},
      {"reaching above F: cut at F", g10, 0, 10, {3, 11}, {1, -1}, {3, 9.99}, {1, -1}},
      {"wholly above the last line: removed", g10, 0, 10, {10, 12}, {1, -1}, {}, {}},
      {"inside: unchanged", g10, 0, 10, {2, 7}, {1, -1}, {2, 7}, {1, -1}},
      {"not an inside pair: left alone", g10, 0, 10, {-2, 5, -3, 12}, {-1, 1, 1, 1},
       {-2, 5, -3, 12}, {-1, 1, 1, 1}},
      {"two removed in a row, then the next pair is still examined", g10, 0, 10,
       {-3, -2, -1.5, -1, -2, 4}, {1, -1, 1, -1, 1, -1}, {0.01, 4}, {1, -1}},
      // D = -0.98 (the grid starts below the box): a run below D but past the first line.
      {"wholly below D but past the first line: a sliver", gm1, 0, 10, {-3, -0.99}, {1, -1},
       {0.1 * -1 + 0.9 * -0.99, -0.99}, {1, -1}},
      {"an odd trailing entry is not a pair", g10, 0, 10, {-2, 5, -4}, {1, -1, 1},
       {0.01, 5, -4}, {1, -1, 1}},
  };
  for (int direction = 1; direction <= 2; ++direction) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ogl_face_data grid;
      // The other direction gets lines that would give other limits.
      (direction == 1 ? grid.u_values : grid.v_values) = c.grid;
      (direction == 1 ? grid.v_values : grid.u_values) = {-50, 50};
      grid.nuvals = (int)grid.u_values.size();
      grid.nvvals = (int)grid.v_values.size();
      const double box[4] = {direction == 1 ? c.lo : -40, direction == 2 ? c.lo : -40,
                             direction == 1 ? c.hi : 40, direction == 2 ? c.hi : 40};
      std::vector<double> p = c.params;
      std::vector<int> f = c.flags;
      int count = (int)p.size();
      clamp_grid_line_intervals(grid, box, direction, p.data(), f.data(), &count);
      ASSERT_EQ(count, (int)c.want.size());
      for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(p[i], c.want[i], 1e-12) << i;
        EXPECT_EQ(f[i], c.want_flags[i]) << i;
      }
    }
  }
  // Another direction, or a single grid line: nothing changes.
  ogl_face_data one;
  one.u_values = {5};
  one.nuvals = 1;
  double p[2] = {-2, 5};
  int f[2] = {1, -1}, count = 2;
  const double box[4] = {0, 0, 10, 10};
  clamp_grid_line_intervals(one, box, 1, p, f, &count);
  clamp_grid_line_intervals(one, box, 3, p, f, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(p[0], -2);
}

TEST(DistributeSpanPoints, TablesEndAtTheTarget) {
  struct span_case {
    const char* what;
    int target, b, mode;
    std::vector<double> table;
    std::vector<int> flags;  // one per value
    std::vector<double> want;
  };
  const std::vector<double> two = {0, 1, 2, 3, 4, 4.25, 4.5, 4.75, 5};
  const std::vector<int> zero(9, 0);
  std::vector<int> held = zero;
  held[4] = 1;
  std::vector<double> scaled;
  for (double x : two) scaled.push_back(1.4 * x);
  const span_case cases[] = {
      {"one span scaled, the last span never rounded", 6, 2, 2, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0},
       {0, 1.5, 3, 4.5, 6}},
      {"mode 2, flags 0: the first end rounded up from 5.1 to 6", 7, 2, 2, two, zero,
       {0, 1.5, 3, 4.5, 6, 6.25, 6.5, 6.75, 7}},
      {"mode 2, the first span held by its flag: scaled evenly", 7, 2, 2, two, held, scaled},
      {"mode 1 with b below 2 rounds whatever the flags", 7, 1, 1, two, held,
       {0, 1.5, 3, 4.5, 6, 6.25, 6.5, 6.75, 7}},
      {"mode 1 with b = 2 does not round", 7, 2, 1, two, zero, scaled},
      {"any other mode never rounds", 7, 0, 0, two, zero, scaled},
      {"a shrinking table is scaled, not rounded", 4, 2, 2, {0, 1, 2, 3, 4, 4.5, 5, 5.5, 8}, zero,
       {0, 0.5, 1, 1.5, 2, 2.25, 2.5, 2.75, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> t = c.table;
    const int n = ((int)t.size() - 1) / 4;
    distribute_span_points(n, c.target, t.data(), nullptr, c.b, c.flags.data(), c.mode);
    ASSERT_EQ(t.size(), c.want.size());
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.want[i], 1e-12) << i;
    EXPECT_DOUBLE_EQ(t.back(), c.target);
  }
  // Three spans, rounding each inner end up to a whole count; the table stays ordered.
  std::vector<double> t = {0, 0.2, 0.5, 0.8, 1, 1.3, 1.6, 1.9, 2.2, 2.4, 2.6, 2.8, 3};
  const std::vector<int> f(13, 0);
  distribute_span_points(3, 10, t.data(), nullptr, 2, f.data(), 2);
  EXPECT_DOUBLE_EQ(t.back(), 10.0);
  EXPECT_EQ(t[4], std::floor(t[4]));
  EXPECT_EQ(t[8], std::floor(t[8]));
  for (size_t i = 1; i < t.size(); ++i) EXPECT_LE(t[i - 1], t[i]) << i;
}

TEST(TestPointsOnChord, DistancesPositionsAndTheFarthestPoint) {
  struct chord_case {
    const char* what;
    std::vector<double> pts;
    double tol;
    int result;
    std::vector<double> positions;  // checked when result >= 0
    int far;
  };
  const std::vector<double> bump = {0, 0, 0, 1, 0.001, 0, 2, 0, 0};
  const chord_case cases[] = {
      {"within the tolerance", bump, 0.01, 1, {0, 1, 2}, 1},
      {"beyond it", bump, 0.0005, 0, {0, 1, 2}, 1},
      {"four points, the farthest the second inner one", {0, 0, 0, 1, 0.001, 0, 2, -0.003, 0, 4, 0, 0},
       0.01, 1, {0, 1, 2, 4}, 2},
      {"the same at a tighter tolerance", {0, 0, 0, 1, 0.001, 0, 2, -0.003, 0, 4, 0, 0}, 0.002, 0,
       {0, 1, 2, 4}, 2},
      {"inner points on the chord: the first of them is the farthest",
       {0, 0, 0, 1, 0, 0, 2, 0, 0, 5, 0, 0}, 1e-9, 1, {0, 1, 2, 5}, 1},
      {"two points: no inner point", {0, 0, 0, 0, 3, 4}, 0.1, 1, {0, 5}, 0},
      {"a distance equal to the tolerance is within it", {0, 0, 0, 1, 0, 0.5, 2, 0, 0}, 0.5, 1,
       {0, 1, 2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int k = (int)c.pts.size() / 3;
    double start[3], dir[3];
    std::vector<double> pos(k, -7.0);
    int far = -7;
    ASSERT_EQ(test_points_on_chord(c.pts.data(), k, c.tol, start, dir, pos.data(), &far),
              c.result);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(start[i], c.pts[i]);
    const double* last = &c.pts[3 * (k - 1)];
    const double len = std::sqrt((last[0] - start[0]) * (last[0] - start[0]) +
                                 (last[1] - start[1]) * (last[1] - start[1]) +
                                 (last[2] - start[2]) * (last[2] - start[2]));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(dir[i], (last[i] - start[i]) / len, 1e-15);
    for (int i = 0; i < k; ++i) EXPECT_NEAR(pos[i], c.positions[i], 1e-12) << i;
    EXPECT_EQ(far, c.far);
  }
  // A chord shorter than the tolerance: -1, the direction holds the undivided chord.
  double start[3], dir[3], pos[3] = {-7, -7, -7};
  int far = -7;
  EXPECT_EQ(test_points_on_chord(bump.data(), 3, 3.0, start, dir, pos, &far), -1);
  EXPECT_EQ(dir[0], 2.0);
  EXPECT_EQ(dir[1], 0.0);
  EXPECT_EQ(pos[0], -7);
  EXPECT_EQ(far, -7);
  const double closed[9] = {0, 0, 0, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(test_points_on_chord(closed, 3, 0.01, start, dir, pos, &far), -1);
  EXPECT_EQ(test_points_on_chord(closed, 3, 0.0, start, dir, pos, &far), -1);
  EXPECT_EQ(test_points_on_chord(closed, 1, 0.0, start, dir, pos, &far), -1);
}

TEST(EvalBezierPoint, PointsAndTangentsOnBothBranches) {
  // A line: the tangent is the derivative over the degree, on both sides of t = 0.95.
  const double line[8] = {0, 0, 0, 1, 1, 1, 1, 1};
  for (double t : {0.5, 0.97}) {
    SCOPED_TRACE(t);
    double out[6];
    ASSERT_EQ(eval_bezier_point(line, 3, 1, t, out), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(out[i], t, 1e-15);
      EXPECT_NEAR(out[3 + i], 1.0, 1e-15);
    }
  }
  // A cubic in the plane: B(t) = sum P_i B_i(t), B'(t)/3 in closed form.
  const double P[4][2] = {{0, 0}, {1, 2}, {3, 3}, {4, 0}};
  double cubic[12];
  for (int i = 0; i < 4; ++i) {
    cubic[3 * i] = P[i][0];
    cubic[3 * i + 1] = P[i][1];
    cubic[3 * i + 2] = 1.0;
  }
  // The rational quarter circle from (1, 0) to (0, 1): weights 1, cos 45, 1.
  const double w = std::sqrt(0.5);
  const double quarter[9] = {1, 0, 1, w, w, w, 0, 1, 1};
  for (double t : {0.0, 0.3, 0.7, 0.949, 0.95, 0.99, 1.0}) {
    SCOPED_TRACE(t);
    const double s = 1 - t;
    const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    const double d[3] = {s * s, 2 * s * t, t * t};  // B'(t) / 3 = sum d_i (P_(i+1) - P_i)
    double out[4];
    ASSERT_EQ(eval_bezier_point(cubic, 2, 3, t, out), 0);
    for (int c = 0; c < 2; ++c) {
      double p = 0, dp = 0;
      for (int i = 0; i < 4; ++i) p += b[i] * P[i][c];
      for (int i = 0; i < 3; ++i) dp += d[i] * (P[i + 1][c] - P[i][c]);
      EXPECT_NEAR(out[c], p, 1e-12);
      EXPECT_NEAR(out[2 + c], dp, 1e-12);
    }
    // Circle: the point on it, the tangent along it and equal to half the derivative of
    // the rational form, (x, y)' = (N' W - N W') / W^2.
    ASSERT_EQ(eval_bezier_point(quarter, 2, 2, t, out), 0);
    EXPECT_NEAR(out[0] * out[0] + out[1] * out[1], 1.0, 1e-12);
    const double Nx = s * s + 2 * s * t * w, Ny = 2 * s * t * w + t * t;
    const double W = s * s + 2 * s * t * w + t * t;
    const double dNx = -2 * s + 2 * (s - t) * w, dNy = 2 * (s - t) * w + 2 * t;
    const double dW = -2 * s + 2 * (s - t) * w + 2 * t;
    EXPECT_NEAR(out[0], Nx / W, 1e-12);
    EXPECT_NEAR(out[2], 0.5 * (dNx * W - Nx * dW) / (W * W), 1e-12);
    EXPECT_NEAR(out[3], 0.5 * (dNy * W - Ny * dW) / (W * W), 1e-12);
  }
}

}  // namespace
