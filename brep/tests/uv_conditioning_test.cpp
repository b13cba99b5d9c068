// Conditioning of uv samples: snapping onto box edges (and the sampled method leaving out a
// repeat that would move nothing), uv derivatives at poles, along box edges and with badly
// conditioned partials, and pole ends; closed forms throughout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "brep/faces/edge_uv_sampling.h"
#include "brep/faces/uv_conditioning.h"
#include "support/uv_curve_bits.h"

namespace {

// Surface samples with the same partials everywhere (the point is not read here).
std::vector<double> flat_surface(int N, const double* Su, const double* Sv) {
  std::vector<double> s;
  for (int i = 0; i < N; ++i) {
    s.insert(s.end(), {0, 0, 0});
    s.insert(s.end(), Su, Su + 3);
    s.insert(s.end(), Sv, Sv + 3);
  }
  return s;
}

TEST(SnapUvToBoxEdges, Table) {
  const double Su[3] = {1, 0, 0}, Sv[3] = {0, 1, 0}, box[4] = {0, 0, 1, 1};
  struct snap_case {
    const char* what;
    std::vector<double> uv, expected;
  };
  const std::vector<snap_case> cases = {
      {"curve along u just above vmin lands on it", {0.1, 0.005, 0.5, 0.004, 0.9, 0.003},
       {0.1, 0, 0.5, 0, 0.9, 0}},
      {"first u snaps alone when the first step in u is large", {0.005, 0.3, 0.5, 0.004, 0.9, 0.002},
       {0, 0.3, 0.5, 0, 0.9, 0}},
      {"last sample: on the edge with its neighbour, and its u alone to umax",
       {0.5, 0, 0.7, 0, 0.995, 0.002}, {0.5, 0, 0.7, 0, 1, 0}},
      {"last sample off the edge when its neighbour is", {0.2, 0.5, 0.5, 0.5, 0.8, 0.005},
       {0.2, 0.5, 0.5, 0.5, 0.8, 0.005}},
      {"curve along v near umax snaps u", {0.996, 0.1, 0.997, 0.5, 0.998, 0.9},
       {1, 0.1, 1, 0.5, 1, 0.9}},
      {"samples already on the edge stay", {0.1, 0, 0.5, 0, 0.9, 0}, {0.1, 0, 0.5, 0, 0.9, 0}},
      {"a sample at -0 takes the edge's +0", {0.1, 0, 0.5, -0.0, 0.9, 0}, {0.1, 0, 0.5, 0, 0.9, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> uv = c.uv, again = c.uv;
    const int N = (int)uv.size() / 2;
    const std::vector<double> s = flat_surface(N, Su, Sv);
    EXPECT_EQ(snap_uv_to_box_edges(uv.data(), s.data(), N, 0.01, box), 0);
    for (size_t k = 0; k < uv.size(); ++k) EXPECT_DOUBLE_EQ(uv[k], c.expected[k]) << k;
    // The reporting form: the same snapping, 1 exactly when a bit of uv changed.
    const int moved = snap_uv_to_box_edges_moved(again.data(), s.data(), N, 0.01, box);
    EXPECT_EQ(std::memcmp(again.data(), uv.data(), uv.size() * sizeof(double)), 0);
    EXPECT_EQ(moved, std::memcmp(again.data(), c.uv.data(), uv.size() * sizeof(double)) != 0);
  }
}

// The first fitting pass without the snapping that moved nothing after the projection, and
// with it: the same uv curves on every edge use of the face fixtures.
TEST(SnapUvToBoxEdges, RepeatSnapLeftOutOnlyWhereItMovesNothing) {
  EXPECT_GT(uvbits::expect_fixture_uses_alike(&sampled_skip_resnap), 0);
}

// A curve along v = vmin of the cylinder (cos v, sin v, u), its uv samples 1e-9 above the
// edge and its derivative leaning slightly off it: snapping puts every sample on the edge,
// and the derivatives keep dv = 0 there, the last sample included.
TEST(ComputeUvTangents, AlongBoxEdgeOfCylinder) {
  const int N = 6;
  const double box[4] = {0, 0, 2, 2 * M_PI};
  std::vector<double> uv, surface, curve, params;
  for (int i = 0; i < N; ++i) {
    const double u = 0.2 * i, v = 1e-9 * (i + 1);
    uv.insert(uv.end(), {u, v});
    surface.insert(surface.end(), {std::cos(v), std::sin(v), u, 0, 0, 1, -std::sin(v), std::cos(v), 0});
    curve.insert(curve.end(), {std::cos(v), std::sin(v), u, 0, 1e-4, 1});
    params.push_back(0.2 * i);
  }
  snap_uv_to_box_edges(uv.data(), surface.data(), N, 1e-6, box);
  for (int i = 0; i < N; ++i) EXPECT_EQ(uv[2 * i + 1], 0.0) << i;
  std::vector<double> d(2 * N, 9.0);
  ASSERT_EQ(compute_uv_tangents(curve.data(), surface.data(), uv.data(), params.data(), N, 0, 0,
                                box, d.data()),
            0);
  for (int i = 0; i < N; ++i) {
    EXPECT_NEAR(d[2 * i], 1.0, 1e-12) << i;
    EXPECT_EQ(d[2 * i + 1], 0.0) << i;
  }
}

// A meridian of the unit sphere (u latitude, v longitude) leaving the north pole:
// u = pi/2 - t, v = 0.7. At the pole Sv vanishes; the derivative is |C'|/|Su| negated on
// the umax pole at the first sample. Elsewhere the closed form is (-1, 0).
TEST(ComputeUvTangents, SpherePoleAndClosedForm) {
  const int N = 5;
  const double box[4] = {-M_PI / 2, -M_PI, M_PI / 2, M_PI}, v = 0.7;
  std::vector<double> uv, surface, curve, params;
  for (int i = 0; i < N; ++i) {
    const double t = 0.1 * i, u = M_PI / 2 - t;
    const double cu = i == 0 ? 0.0 : std::cos(u), su = std::sin(u);
    const double S[3] = {cu * std::cos(v), cu * std::sin(v), su};
    const double Su[3] = {-su * std::cos(v), -su * std::sin(v), cu};
    const double Sv[3] = {-cu * std::sin(v), cu * std::cos(v), 0};
    uv.insert(uv.end(), {u, v});
    surface.insert(surface.end(), {S[0], S[1], S[2], Su[0], Su[1], Su[2], Sv[0], Sv[1], Sv[2]});
    curve.insert(curve.end(), {S[0], S[1], S[2], -Su[0], -Su[1], -Su[2]});
    params.push_back(t);
  }
  std::vector<double> d(2 * N);
  ASSERT_EQ(compute_uv_tangents(curve.data(), surface.data(), uv.data(), params.data(), N, 3, 0,
                                box, d.data()),
            0);
  for (int i = 0; i < N; ++i) {
    EXPECT_NEAR(d[2 * i], -1.0, 1e-12) << i;
    EXPECT_NEAR(d[2 * i + 1], 0.0, 1e-12) << i;
  }
  // The same pole at an interior sample has no derivative.
  std::swap_ranges(surface.begin(), surface.begin() + 9, surface.begin() + 18);
  EXPECT_EQ(compute_uv_tangents(curve.data(), surface.data(), uv.data(), params.data(), N, 3, 0,
                                box, d.data()),
            -1);
}

// Partials at an angle with cosine above 0.95: derivatives by the parabola through three
// samples, exact for the quadratic uv(t) = (t^2, t) on uneven parameters; two samples give
// the chord slope.
TEST(ComputeUvTangents, FiniteDifferencesWhenBadlyConditioned) {
  const double Su[3] = {1, 0, 0}, Sv[3] = {1, 0.1, 0}, box[4] = {-10, -10, 10, 10};
  const std::vector<double> t = {0.0, 0.5, 1.5, 1.75};
  std::vector<double> uv, curve;
  for (double x : t) {
    uv.insert(uv.end(), {x * x, x});
    curve.insert(curve.end(), {0, 0, 0, 1, 0, 0});
  }
  const std::vector<double> s = flat_surface(4, Su, Sv);
  std::vector<double> d(8);
  ASSERT_EQ(compute_uv_tangents(curve.data(), s.data(), uv.data(), t.data(), 4, 0, 0, box, d.data()), 0);
  const double at[4] = {0.5, 0.5, 1.5, 1.5};  // ends take the slope of the next sample in
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(d[2 * i], 2 * at[i], 1e-12) << i;
    EXPECT_NEAR(d[2 * i + 1], 1.0, 1e-12) << i;
  }
  ASSERT_EQ(compute_uv_tangents(curve.data(), s.data(), uv.data(), t.data(), 2, 0, 0, box, d.data()), 0);
  EXPECT_NEAR(d[0], 0.5, 1e-12);
  EXPECT_NEAR(d[2], 0.5, 1e-12);
  // No partials at all: no derivative.
  const double zero[3] = {0, 0, 0};
  const std::vector<double> z = flat_surface(4, zero, zero);
  EXPECT_EQ(compute_uv_tangents(curve.data(), z.data(), uv.data(), t.data(), 4, 0, 0, box, d.data()), -1);
}

// Pole ends on a u pole (u code 3, v free): ten samples whose v agree give samples 0-3 that
// v and zero dv; five samples extrapolate v and dv, exact for linear data; a value past the
// box edge is pulled back onto it.
TEST(FixUvPoleEnds, AlignOrExtrapolate) {
  const double box[4] = {-M_PI / 2, -M_PI, M_PI / 2, M_PI};
  std::vector<double> uv, d;
  for (int i = 0; i < 10; ++i) {
    uv.insert(uv.end(), {M_PI / 2 - 0.1 * i, i < 2 ? 2.5 : 0.4 + 0.0002 * (i % 2)});
    d.insert(d.end(), {-1.0, 0.3});
  }
  ASSERT_EQ(fix_uv_pole_ends(uv.data(), d.data(), 10, 1e-3, 3, 0, box), 0);
  const double mean = (0.4 + 0.4002 + 0.4) / 3;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(uv[2 * i + 1], mean, 1e-12) << i;
    EXPECT_EQ(d[2 * i + 1], 0.0) << i;
  }
  std::vector<double> u5, d5;
  for (int i = 0; i < 5; ++i) {
    u5.insert(u5.end(), {M_PI / 2 - 0.1 * i, i == 0 ? 3.0 : 0.3 + 0.1 * i});
    d5.insert(d5.end(), {-1.0, i == 0 ? 7.0 : 0.2 + 0.05 * i});
  }
  ASSERT_EQ(fix_uv_pole_ends(u5.data(), d5.data(), 5, 1e-3, 3, 0, box), 0);
  EXPECT_NEAR(u5[1], 0.3, 1e-12);
  EXPECT_NEAR(d5[1], 0.2, 1e-12);
  for (int i = 0; i < 5; ++i) {
    u5[2 * i + 1] = -M_PI - 0.02 + 0.04 * i;
    u5[2 * i] = M_PI / 2 - 0.1 * i;
  }
  u5[1] = 0;
  ASSERT_EQ(fix_uv_pole_ends(u5.data(), d5.data(), 5, 1e-3, 3, 0, box), 0);
  EXPECT_DOUBLE_EQ(u5[1], -M_PI);  // 3 V1 - 3 V2 + V3 = -pi - 0.02, V1 inside the box
}

}  // namespace
