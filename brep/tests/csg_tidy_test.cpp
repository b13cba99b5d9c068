// CSG direction tidy-up: the snap step on sets of directions (parallel within 1e-7 made
// exactly parallel, near-axis ones axial, square within 1e-4 made exactly square), then
// the driver over a history whose operands it gathers, snaps and writes back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brep/shapes/csg_prep.h"
#include "brep/shapes/csg_tidy.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/csol.h"
#include "gco/records/feature_info.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/vector_algebra.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using vec3 = std::array<double, 3>;

// Divides by the length, so a zero vector would give NaN; the callers here pass non-zero vectors.
vec3 unit(vec3 v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / n, v[1] / n, v[2] / n};
}
double dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// d turned by angle a about the axis square to d and k.
vec3 tilted(vec3 d, vec3 k, double a) {
  const vec3 u = unit(d);
  const double c = dot(u, k);
  // w is the part of k square to u, scaled to length one, so k must not be parallel to d. With d =
  // (0, 0, 1), k = (1, 0, 0) and a = 1e-8 the result is (1e-8, 0, 1): the tilt goes towards k.
  vec3 w = unit({k[0] - c * u[0], k[1] - c * u[1], k[2] - c * u[2]});
  return {std::cos(a) * u[0] + std::sin(a) * w[0], std::cos(a) * u[1] + std::sin(a) * w[1],
          std::cos(a) * u[2] + std::sin(a) * w[2]};
}

// Run state, options and the progress log are reset before a test, so settings or log text left by
// an earlier one cannot change its result.
class CsgTidy : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

// Builds a set that holds axes through the origin and nothing else. The directions go in as given,
// without scaling, so a case can feed components that are off by 1e-11.
prim_direction_set axes(std::initializer_list<vec3> dirs) {
  prim_direction_set s;
  for (const vec3& d : dirs) s.axes.push_back({{0, 0, 0}, {d[0], d[1], d[2]}});
  return s;
}
vec3 axis(const prim_direction_sets& sets, int set, int k = 0) {
  const double* d = sets[set].axes[k].dir;
  return {d[0], d[1], d[2]};
}

// The two directions sit in separate sets, so the snap has to compare across primitives and not
// just inside one.
TEST_F(CsgTidy, NearlyParallelDirectionsBecomeOne) {
  const vec3 a = unit({0.3, -0.5, 0.8});
  struct parallel_case {
    const char* name;
    vec3 first, second;
    vec3 expect;   // the first one's result; zero: not fixed beforehand
    double sign;   // the second against the first
  };
  // In the third case the first direction is 1e-8 from z and the second has off-axis parts of
  // 2e-11 and 3e-11. Both must end on (0, 0, 1), so the nearly axial member decides although it
  // comes second. In the fourth the first one is nearly -z and its partner points the other way,
  // hence the sign -1.
  const parallel_case cases[] = {
      {"1e-8 apart", a, tilted(a, {1, 0, 0}, 1e-8), {0, 0, 0}, 1},
      {"antiparallel", a, tilted({-a[0], -a[1], -a[2]}, {0, 1, 0}, 3e-8), {0, 0, 0}, -1},
      {"one within 1e-10 of z", tilted({0, 0, 1}, {1, 0, 0}, 1e-8), {2e-11, -3e-11, 1}, {0, 0, 1}, 1},
      {"the leader within 1e-10 of -z", {1e-11, 0, -1}, tilted({0, 0, 1}, {0, 1, 0}, 5e-8), {0, 0, -1}, -1},
      {"one component small", {0, 0.6, 0.8 + 1e-11}, {3e-11, 0.6, 0.8}, unit({0, 0.6, 0.8}), 1}};
  for (const parallel_case& c : cases) {
    SCOPED_TRACE(c.name);
    prim_direction_sets sets = {axes({c.first}), axes({c.second})};
    ASSERT_EQ(align_primitive_directions(sets), 0);
    const vec3 r0 = axis(sets, 0), r1 = axis(sets, 1);
    // Compared without tolerance, since parallel directions must agree to the last bit. For sign
    // -1 a zero component becomes -0.0, which still compares equal to 0.0.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r1[k], c.sign * r0[k]) << k;  // exactly
    EXPECT_NEAR(dot(r0, r0), 1.0, 1e-15);
    // A zero vector in expect means the common direction is not known in advance; then just the
    // agreement and the unit length are tested.
    if (c.expect != vec3{0, 0, 0}) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(r0[k], c.expect[k], 1e-10) << k;
      // True for the expected results along z or -z. Being within 1e-10 is not enough there: x and
      // y must be exactly zero.
      if (std::fabs(c.expect[0]) + std::fabs(c.expect[1]) == 0) {
        EXPECT_EQ(r0[0], 0.0);
        EXPECT_EQ(r0[1], 0.0);
      }
    }
  }
}

TEST_F(CsgTidy, NearlySquareDirectionsBecomeSquare) {
  const vec3 n = unit({0.2, 0.1, 1});
  struct square_case {
    const char* name;
    vec3 plane_normal, vector;
    bool squared;
  };
  const vec3 e = unit({1, -0.5, 0.2});
  const double c = dot(e, n);
  // Takes the part of e along n away, which leaves a direction square to n as the start for the
  // tilted cases.
  const vec3 sq = unit({e[0] - c * n[0], e[1] - c * n[1], e[2] - c * n[2]});  // square to n
  // The limit of 1e-4 is in radians. 0.001 degrees is about 1.7e-5 and gets squared; 0.1 degrees
  // is about 1.7e-3 and stays. In the axis vector case the dot product starts near 1e-5, inside
  // the limit.
  const square_case cases[] = {
      {"89.999 degrees", n, tilted(sq, n, 0.001 * kPi / 180), true},
      {"89.9 degrees", n, tilted(sq, n, 0.1 * kPi / 180), false},
      // An exact axis direction stays; its partner turns.
      {"axis vector", unit({1e-5, 0.6, 0.8}), {1, 0, 0}, true},
      {"two axis directions", {0, 0, 1}, {1, 0, 0}, true}};
  for (const square_case& k : cases) {
    SCOPED_TRACE(k.name);
    prim_direction_set s;
    s.planes.push_back({{k.plane_normal[0], k.plane_normal[1], k.plane_normal[2]}, 0.0, {0, 0, 0}});
    s.vectors.push_back({{k.vector[0], k.vector[1], k.vector[2]}});
    prim_direction_sets sets = {s};
    // Taken before the call, because the snap changes the set in place and the unsquared case
    // needs the old value to compare with.
    const double before = dot(k.plane_normal, k.vector);
    ASSERT_EQ(align_primitive_directions(sets), 0);
    const double* pn = sets[0].planes[0].normal;
    const double* v = sets[0].vectors[0].dir;
    const double after = pn[0] * v[0] + pn[1] * v[1] + pn[2] * v[2];
    if (k.squared)
      EXPECT_NEAR(after, 0.0, 1e-15);
    else
      EXPECT_NEAR(after, before, 1e-15);
    // Holds for the two cases whose vector is exactly x. The vector must come back unchanged, so
    // any turn needed has to be made by the plane normal.
    if (k.vector[1] == 0 && k.vector[2] == 0) {
      EXPECT_EQ(v[0], 1.0);
      EXPECT_EQ(v[1], 0.0);
      EXPECT_EQ(v[2], 0.0);
    }
  }
}

// Three near-copies of one direction: the mean takes each in (the one met in both
// passes twice), and every member ends exactly on the leader.
TEST_F(CsgTidy, ClustersTakeEveryMember) {
  const vec3 a = unit({1, 2, 3});
  // Both copies are tilted 4e-8 from a, so no two members are more than 8e-8 apart and all pairs
  // lie within the 1e-7 limit. Two members share a set and the third is in another.
  prim_direction_sets sets = {axes({a, tilted(a, {1, 0, 0}, 4e-8)}), axes({tilted(a, {0, 1, 0}, -4e-8)})};
  ASSERT_EQ(align_primitive_directions(sets), 0);
  const vec3 r = axis(sets, 0);
  EXPECT_EQ(axis(sets, 0, 1), r);
  EXPECT_EQ(axis(sets, 1), r);
  // Rounding can push the dot product a little above 1, where acos returns NaN; fmin caps it.
  EXPECT_LT(std::acos(std::fmin(1.0, dot(r, a))), 1e-7);
}

TEST_F(CsgTidy, DriverSnapsTheOperandsOfAHistory) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  facefix::add_entity(b, GCO_PLANE, 'g', nullptr);
  const auto add_psol = [&](int kind, void* prim) {
    gco::psol* p = create_psol(2600, kind);
    p->prim = prim;
    return facefix::add_entity(b, GCO_PSOL, 'n', p);
  };
  gco::feature_info* fi = create_feature_info(0);
  // The two cylinder axes differ by 2e-8, which is inside the parallel limit. Their lengths, 2 and
  // 3, differ so that the check below can tell whether a length was kept.
  const vec3 d1 = unit({0.1, 0.2, 1}), d2 = tilted(d1, {1, 0, 0}, 2e-8);
  const double p1[3] = {0, 0, 0}, q1[3] = {2 * d1[0], 2 * d1[1], 2 * d1[2]};
  const double p2[3] = {5, 0, 0}, q2[3] = {5 + 3 * d2[0], 3 * d2[1], 3 * d2[2]};
  const int c1 = add_psol(3, create_prot(2600, fi, p1, q1, 0.0, "0", 1.0, "1", 2.0, "2"));
  const int c2 = add_psol(3, create_prot(2600, fi, p2, q2, 0.0, "0", 1.0, "1", 3.0, "3"));
  free_feature_info(&fi);
  const int hole = add_psol(16, create_phole(0));
  // Three operations of code and two operands. A positive operand is an entity, a negative one the
  // result of that earlier operation, and 0 is absent: -1 is the first result, -2 the second.
  const int32_t ops[9] = {3, c1, c2, 3, -1, hole, 1, -2, 0};
  const int32_t ids[3] = {1, 2, 3};
  const int h = facefix::add_entity(b, GCO_CSOL, 'n', create_csol(2800, 3, ops, ids, 0, nullptr));
  testlog::captured_log log;
  // The hole's kind 16 is reported in the log but does not make the call fail.
  EXPECT_EQ(tidy_csg_primitive_directions(h, b, 0), 0);
  const auto* r1 = static_cast<gco::prot*>(static_cast<gco::psol*>(b->slots[c1].record)->prim);
  const auto* r2 = static_cast<gco::prot*>(static_cast<gco::psol*>(b->slots[c2].record)->prim);
  vec3 a1, a2;
  for (int k = 0; k < 3; ++k) {
    // Dividing by the original lengths gives the axes back. They agree only if the driver wrote
    // new end points that keep the lengths 2 and 3.
    a1[k] = (r1->top_point[k] - r1->base_point[k]) / 2;
    a2[k] = (r2->top_point[k] - r2->base_point[k]) / 3;
  }
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a1[k], a2[k], 1e-15) << k;
  const std::string text = log.text();
  EXPECT_NE(text.find("**********************************************************\nSecond print\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("unknown type 16  " + std::to_string(hole) + "\n"), std::string::npos) << text;
  // c1 is a primitive and not a history, so the driver refuses it.
  EXPECT_EQ(tidy_csg_primitive_directions(c1, b, 0), -1);
}

}  // namespace
