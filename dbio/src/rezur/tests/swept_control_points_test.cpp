// Control nets of swept circular surfaces, checked by evaluating the nets they make
// against the closed forms of cylinders and cones, and spiral breaks against the spiral.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dbio/src/rezur/shapes/swept_control_points.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct curve_ptr {
  gco::pcurve* pc = nullptr;
  ~curve_ptr() {
    if (pc) free_pcurve(&pc);
  }
};

// A non-rational NURBS of one Bezier span on [0, 1], from unweighted points.
void make_bezier(curve_ptr& c, const std::vector<double>& xyz) {
  const int n = (int)xyz.size() / 3, p = n - 1;
  std::vector<double> pts;
  for (int i = 0; i < n; ++i) pts.insert(pts.end(), {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 1});
  std::vector<double> knots;
  for (int i = 0; i < p; ++i) knots.push_back(0.0);
  for (int i = 0; i < p; ++i) knots.push_back(1.0);
  const double origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  c.pc = create_pcurve(702, p, n, pts.data(), knots.data(), origin, 0, ext, 0, 0, 0, 126, 0);
  ASSERT_NE(c.pc, nullptr);
}

// A line as a cubic, so the v breakpoints repeat three times.
void make_cubic_line(curve_ptr& c, const double a[3], const double b[3]) {
  std::vector<double> xyz;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) xyz.push_back(a[k] + (b[k] - a[k]) * i / 3.0);
  make_bezier(c, xyz);
}

// A sweep up z from 0 to 10: centre and path as cubic lines, tangent +z, radius r0 to r1.
void make_z_sweep(curve_ptr& d, curve_ptr& p, curve_ptr& t, curve_ptr& r, double r0, double r1) {
  const double o[3] = {0, 0, 0}, top[3] = {0, 0, 10};
  make_cubic_line(d, o, top);
  make_cubic_line(p, o, top);
  make_bezier(t, {0, 0, 1, 0, 0, 1});
  make_bezier(r, {r0, 0, 0, r1, 0, 0});
}

struct swept_net {
  int m = 0, n = 0;
  double *tk = nullptr, *vk = nullptr, *patches = nullptr, *centres = nullptr;
  std::vector<std::vector<double>> rows;
  std::vector<double*> net;
  ~swept_net() {
    delete[] tk;
    delete[] vk;
    delete[] patches;
    delete[] centres;
  }
  // The builders' order: corners, v edges, arc middles, twists.
  void build(const curve_ptr& d, const curve_ptr& p, const curve_ptr& t, const curve_ptr& r,
             double a0, double a1) {
    const double range[2] = {a0, a1};
    ASSERT_EQ(eval_swept_circle_corners(d.pc, p.pc, t.pc, r.pc, range, &m, &n, &tk, &vk,
                                        &patches, &centres),
              0);
    rows.assign((size_t)3 * n + 1, std::vector<double>((size_t)4 * (2 * m + 1), 0.0));
    net.clear();
    for (auto& row : rows) net.push_back(row.data());
    for (int j = 0; j <= n; ++j)
      for (int c = 0; c <= m; ++c) {
        const int jj = j < n ? j : n - 1, a = j < n ? 0 : 1;
        const int i = c < m ? c : m - 1, b = c < m ? 0 : 1;
        const double* s = patches + (size_t)(jj * m + i) * kSweptPatchDoubles + (2 * a + b) * 18;
        double* q = net[3 * j] + 8 * c;
        q[0] = s[0], q[1] = s[1], q[2] = s[2], q[3] = 1.0;
      }
    ASSERT_EQ(bezier_edge_points_from_tangents(net.data(), m, n, 1, vk, 2, patches), 0);
    ASSERT_EQ(arc_middle_points_for_rows(net.data(), m, n, 3, centres, 1e-6), 0);
    ASSERT_EQ(bezier_inner_points_from_twists(net.data(), 2, m, n, tk, vk, patches), 0);
  }
  // Point of the rational Bezier patch (i, j) at local (s, t) in [0, 1]^2.
  void point(int i, int j, double s, double t, double out[3]) const {
    const double bs[3] = {(1 - s) * (1 - s), 2 * s * (1 - s), s * s};
    const double bt[4] = {(1 - t) * (1 - t) * (1 - t), 3 * t * (1 - t) * (1 - t),
                          3 * t * t * (1 - t), t * t * t};
    double h[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) {
        const double* q = net[3 * j + r] + 4 * (2 * i + c);
        for (int k = 0; k < 4; ++k) h[k] += bs[c] * bt[r] * q[k];
      }
    for (int k = 0; k < 3; ++k) out[k] = h[k] / h[3];
  }
};

TEST(SweptControlPoints, ThetaSpansNeverExceedARightAngle) {
  curve_ptr d, p, t, r;
  make_z_sweep(d, p, t, r, 5, 5);
  struct row {
    double a0, a1;
    int spans;
  } rows[] = {{0, kPi / 2, 1}, {0, kPi / 2 + 1e-9, 2}, {1.0, 1.0 + kPi, 2}, {0, 3 * kPi / 2, 3},
              {0, 2 * kPi, 4}, {0, 0.1, 1}};
  for (const auto& rw : rows) {
    swept_net s;
    s.build(d, p, t, r, rw.a0, rw.a1);
    EXPECT_EQ(s.m, rw.spans) << rw.a1 - rw.a0;
    EXPECT_EQ(s.n, 1);
    // Knots from 0, every breakpoint twice, spans of equal angle.
    const double h = (rw.a1 - rw.a0) / rw.spans;
    for (int i = 0; i <= s.m; ++i) {
      EXPECT_NEAR(s.tk[2 * i], i * h, 1e-14);
      EXPECT_NEAR(s.tk[2 * i + 1], i * h, 1e-14);
    }
    EXPECT_DOUBLE_EQ(s.vk[0], 0.0);
    EXPECT_DOUBLE_EQ(s.vk[2], 0.0);
    EXPECT_DOUBLE_EQ(s.vk[3], 1.0);
    EXPECT_DOUBLE_EQ(s.vk[5], 1.0);
  }
}

TEST(SweptControlPoints, NoAngleRangeOrNoCurveIsRefused) {
  curve_ptr d, p, t, r;
  make_z_sweep(d, p, t, r, 5, 5);
  int m = 7, n = 7;
  double *tk = nullptr, *vk = nullptr, *pr = nullptr, *cl = nullptr;
  for (double a1 : {0.0, -0.5}) {
    const double range[2] = {0.0, a1};
    EXPECT_EQ(eval_swept_circle_corners(d.pc, p.pc, t.pc, r.pc, range, &m, &n, &tk, &vk, &pr, &cl),
              -1);
  }
  const double range[2] = {0.0, 1.0};
  EXPECT_EQ(eval_swept_circle_corners(d.pc, p.pc, nullptr, r.pc, range, &m, &n, &tk, &vk, &pr, &cl),
            -1);
  EXPECT_EQ(m, 7);
  EXPECT_EQ(tk, nullptr);
  EXPECT_EQ(cl, nullptr);
}

// A cone frustum about z, radius 3 at z = 0 to 6 at z = 10: the net's surface lies on it,
// inside its patches too; quarter spans carry the middle weight cos 45.
TEST(SweptControlPoints, ConeNetLiesOnTheCone) {
  curve_ptr d, p, t, r;
  make_z_sweep(d, p, t, r, 3, 6);
  swept_net s;
  s.build(d, p, t, r, 0.0, 3 * kPi / 2);
  ASSERT_EQ(s.m, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.net[0][4 * (2 * i + 1) + 3], std::cos(kPi / 4), 1e-12);
  for (int i = 0; i < s.m; ++i)
    for (int a = 0; a <= 8; ++a)
      for (int b = 0; b <= 8; ++b) {
        double x[3];
        s.point(i, 0, a / 8.0, b / 8.0, x);
        EXPECT_NEAR(std::hypot(x[0], x[1]), 3.0 + 0.3 * x[2], 1e-9);
        EXPECT_NEAR(x[2], 10.0 * b / 8.0, 1e-9);
        // Angles stay inside the span's quarter.
        const double ang = std::atan2(x[1], x[0]);
        const double lo = i * kPi / 2 - 1e-9;
        const double wrapped = ang < lo - 1e-6 ? ang + 2 * kPi : ang;
        EXPECT_GE(wrapped, lo);
        EXPECT_LE(wrapped, (i + 1) * kPi / 2 + 1e-9);
      }
  // The centre list is P at the breakpoints.
  EXPECT_NEAR(s.centres[5], 10.0, 1e-12);
}

// A radius that starts at 0 (a point growing into a circle): the first row collapses, its
// middle points sit on the point and take the next row's weights.
TEST(SweptControlPoints, DegenerateFirstRowTakesTheNextRowsWeights) {
  curve_ptr d, p, t, r;
  make_z_sweep(d, p, t, r, 0, 4);
  swept_net s;
  s.build(d, p, t, r, 0.0, kPi);
  ASSERT_EQ(s.m, 2);
  for (int i = 0; i < 2; ++i) {
    const double* q = s.net[0] + 4 * (2 * i + 1);
    EXPECT_NEAR(q[3], std::cos(kPi / 4), 1e-12);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k] / q[3], 0.0, 1e-12);
    EXPECT_NEAR(q[3], s.net[3][4 * (2 * i + 1) + 3], 1e-15);
  }
  for (int b = 0; b <= 8; ++b) {
    double x[3];
    s.point(1, 0, 0.3, b / 8.0, x);
    EXPECT_NEAR(x[2], 10.0 * b / 8.0, 1e-9);
    EXPECT_NEAR(std::hypot(x[0], x[1]), 0.4 * x[2], 1e-9);
  }
}

// A degree-1 centre line has no second derivative: Svv of a cylinder is 0; a bent cubic
// centre line gives its own second derivative.
TEST(SweptControlPoints, SecondDerivativeAlongTheCurve) {
  curve_ptr d, t, r, line, bent;
  const double o[3] = {0, 0, 0}, top[3] = {0, 0, 10};
  make_cubic_line(d, o, top);
  make_bezier(line, {0, 0, 0, 0, 0, 10});
  make_bezier(bent, {0, 0, 0, 0, 0, 5, 0, 0, 5, 0, 0, 10});
  make_bezier(t, {0, 0, 1, 0, 0, 1});
  make_bezier(r, {2, 0, 0, 2, 0, 0});
  for (int which = 0; which < 2; ++which) {
    int m = 0, n = 0;
    double *tk = nullptr, *vk = nullptr, *pr = nullptr, *cl = nullptr;
    const double range[2] = {0.0, kPi / 2};
    ASSERT_EQ(eval_swept_circle_corners(d.pc, which ? bent.pc : line.pc, t.pc, r.pc, range, &m,
                                        &n, &tk, &vk, &pr, &cl),
              0);
    for (int corner = 0; corner < 4; ++corner) {
      const double* svv = pr + corner * 18 + 12;
      const double* sv = pr + corner * 18 + 9;
      if (which == 0) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(svv[k], 0.0);
        EXPECT_NEAR(sv[2], 10.0, 1e-12);
      } else {
        // P = Bezier (0,0,0),(0,0,5),(0,0,5),(0,0,10): P'' = 6(P0 - 2P1 + P2) at 0.
        const double expect = corner < 2 ? -30.0 : 30.0;
        EXPECT_NEAR(svv[2], expect, 1e-9);
      }
    }
    delete[] tk;
    delete[] vk;
    delete[] pr;
    delete[] cl;
  }
}

TEST(SweptControlPoints, InnerPointsRefuseOtherDegrees) {
  std::vector<double> row(16, 1.0);
  double* net[1] = {row.data()};
  EXPECT_EQ(bezier_inner_points_from_twists(net, 4, 1, 1, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(row[0], 1.0);
}

// The spiral again, for the test's own check of every piece.
void spiral(double a, double b, double c, double d, double total, double th, double out[3],
            double der[3]) {
  const double rise = total * (c + (d - c) / 2) / (2 * kPi);
  const double z = th * (c + th * (d - c) / (2 * total)) / (2 * kPi);
  const double dz = (c + th * (d - c) / total) / (2 * kPi);
  const bool flat = std::fabs(rise) < 1e-6;
  const double rho = flat ? a - th * (a - b) / total : a + (b - a) * z / rise;
  const double drho = flat ? -(a - b) / total : (b - a) * dz / rise;
  out[0] = rho * std::cos(th), out[1] = rho * std::sin(th), out[2] = z;
  der[0] = drho * std::cos(th) - rho * std::sin(th);
  der[1] = drho * std::sin(th) + rho * std::cos(th);
  der[2] = dz;
}

TEST(SweptControlPoints, SpiralBreaksKeepEveryPieceWithinTolerance) {
  struct row {
    double a, b, c, d, total, tol;
  } rows[] = {{10, 10, 0, 0, 2 * kPi, 1e-3},      // a circle: breaks from the tolerance only
              {10, 4, 0, 0, 3 * kPi, 1e-3},       // flat spiral
              {150, 150, 40, 80, 4 * kPi, 1e-2},  // helix of growing pitch
              {100, 60, 20, 20, 2.5 * kPi, 1e-2}};
  for (const auto& rw : rows) {
    std::vector<double> br;
    ASSERT_EQ(spiral_knot_angles(rw.a, rw.b, rw.c, rw.d, rw.total, rw.tol, &br), 0);
    ASSERT_GE(br.size(), 2u);
    EXPECT_EQ(br.front(), 0.0);
    EXPECT_DOUBLE_EQ(br.back(), rw.total);
    EXPECT_GT(br.size(), 2u);  // none of these fits one cubic
    for (size_t k = 0; k + 1 < br.size(); ++k) {
      ASSERT_LT(br[k], br[k + 1]);
      double p0[3], d0[3], p1[3], d1[3];
      spiral(rw.a, rw.b, rw.c, rw.d, rw.total, br[k], p0, d0);
      spiral(rw.a, rw.b, rw.c, rw.d, rw.total, br[k + 1], p1, d1);
      const double dt = br[k + 1] - br[k];
      for (int q = 1; q < 40; ++q) {
        const double u = q / 40.0;
        const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
        const double h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
        double c[3], dc[3], e2 = 0;
        spiral(rw.a, rw.b, rw.c, rw.d, rw.total, br[k] + u * dt, c, dc);
        for (int i = 0; i < 3; ++i) {
          const double hv = h00 * p0[i] + h10 * dt * d0[i] + h01 * p1[i] + h11 * dt * d1[i];
          e2 += (hv - c[i]) * (hv - c[i]);
        }
        // A cubic piece's error peaks between the test quarters; allow a small margin.
        EXPECT_LT(std::sqrt(e2), 1.2 * rw.tol) << rw.a << " piece " << k << " u " << u;
      }
    }
  }
}

TEST(SweptControlPoints, SpiralEdgeCases) {
  std::vector<double> br;
  // Less than one sample step: the two ends only.
  ASSERT_EQ(spiral_knot_angles(1, 1, 0, 0, 0.01, 1e-3, &br), 0);
  EXPECT_EQ(br, (std::vector<double>{0.0, 0.01}));
  // A tolerance one sampling step cannot meet.
  EXPECT_EQ(spiral_knot_angles(1000, 1000, 0, 0, 2 * kPi, 1e-12, &br), -1);
  EXPECT_TRUE(br.empty());
  EXPECT_EQ(spiral_knot_angles(1, 1, 0, 0, 0.0, 1e-3, &br), -1);
}

}  // namespace
