// Booleans between body sets: unions cluster bodies by clash (chains across the two sets end
// as one body, bodies that clash with nothing pass through), subtractions find tools inside
// their target, intersections drop targets that meet no tool, splits by plane check the
// operation code. Results are checked by volume and box against closed forms.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/plane.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/body_set_booleans.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

double volume_of(const std::vector<int>& bodies) {
  double total = 0;
  for (int body : bodies) {
    const int n = 1, selector = PSK_MASS_AMOUNT_AREA;
    const double accuracy = 0.99;
    int area = 0, volume = 0, mass = 0, centre = 0, inertia = 0, err = 0;
    MASSPR(&n, &body, &selector, &accuracy, &area, &volume, &mass, &centre, &inertia, &err);
    EXPECT_EQ(err, 0) << body;
    double v = 0;
    const int first = 1, one = 1;
    GTRLLI(&volume, &first, &one, &v, &err);
    total += v;
  }
  return total;
}

bool alive(int tag) {
  int types[4] = {0}, n = 0, err = 0;
  const int max = 4;
  ENENTY(&tag, &max, types, &n, &err);
  return err == 0;
}

std::vector<std::string> booleans_called() {
  std::vector<std::string> out;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == "UNIBYS" || c.routine == "SUBBYS" || c.routine == "INTBYS")
      out.push_back(c.routine + " " + c.args);
  return out;
}

// A box from x0 to x1, unit in y and z.
int slab(double x0, double x1) { return fx_box({x0, 0, 0}, {x1, 1, 1}).body; }

struct fresh_state {
  fresh_state() { freshrun::reset_run(); }
};

struct body_set_booleans : ::testing::Test {
  fresh_state fresh;
  testsupport::run_log_capture log;
  void SetUp() override {
    progress_log.errors = progress_log.info = 1;
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
  }
};

}  // namespace

TEST_F(body_set_booleans, unions_cluster_by_clash) {
  struct row {
    const char* name;
    std::vector<std::array<double, 2>> a, b;
    size_t bodies;
    double volume;
  } rows[] = {
      // a1-b1-a2-b2 overlapping in turn: one body.
      {"chain", {{0, 1.5}, {2, 3.5}}, {{1, 2.5}, {3, 4.5}}, 1, 4.5},
      // Only a2 meets b1: a1 and b2 pass through.
      {"one pair", {{0, 1}, {5, 6.5}}, {{6, 7}, {10, 11}}, 3, 1 + 2 + 1},
      // Nothing meets: all four pass through.
      {"apart", {{0, 1}, {2, 3}}, {{4, 5}, {6, 7}}, 4, 4},
      // One body of A meets both of B.
      {"star", {{0, 3}, {10, 11}}, {{-1, 0.5}, {2.5, 4}}, 2, 5 + 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<int> a, b, out;
    for (const auto& x : r.a) a.push_back(slab(x[0], x[1]));
    for (const auto& x : r.b) b.push_back(slab(x[0], x[1]));
    ASSERT_EQ(union_body_sets_ps(2, a.data(), 2, b.data(), &out), 0) << log.str();
    EXPECT_EQ(out.size(), r.bodies);
    EXPECT_NEAR(volume_of(out), r.volume, 1e-6);
  }
  EXPECT_TRUE(log.has("Union - 2 solids with no clash processed\n")) << log.str();
  EXPECT_TRUE(log.has("Union - 4 solids with no clash processed\n"));
}

TEST_F(body_set_booleans, a_union_with_one_body_on_a_side_is_one_kernel_union) {
  const int a1 = slab(0, 1.5), a2 = slab(1, 2.5), b1 = slab(2, 3);
  const int a[2] = {a1, a2}, b[1] = {b1};
  std::vector<int> out;
  psk_clear_calls();
  ASSERT_EQ(union_body_sets_ps(2, a, 1, b, &out), 0) << log.str();
  EXPECT_TRUE(log.has("Union of 2 bodies with " + std::to_string(b1) + "\n")) << log.str();
  const std::vector<std::string> calls = booleans_called();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find("target " + std::to_string(b1)), std::string::npos) << calls[0];
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(volume_of(out), 3.0, 1e-6);
}

TEST_F(body_set_booleans, a_tool_enclosed_by_its_target_is_subtracted) {
  const int target = fx_box({0, 0, 0}, {4, 4, 4}).body;
  const int inner = fx_box({1, 1, 1}, {2, 2, 3}).body;   // inside, touching no face
  const int away = fx_box({10, 0, 0}, {11, 1, 1}).body;  // meets nothing
  const int tools[2] = {inner, away};
  std::vector<int> out;
  ASSERT_EQ(subtract_body_sets_ps(1, &target, 2, tools, &out), 0) << log.str();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(volume_of(out), 64.0 - 2.0, 1e-6);
  EXPECT_FALSE(alive(away));  // a tool that served no target is deleted
}

TEST_F(body_set_booleans, a_target_enclosed_by_its_tool_and_tools_shared_by_two_targets) {
  // Two targets: each gets its own copy of the tool they both meet.
  const int t1 = slab(0, 2), t2 = slab(3, 5), tool = slab(1, 4);
  const int targets[2] = {t1, t2};
  std::vector<int> out;
  ASSERT_EQ(subtract_body_sets_ps(2, targets, 1, &tool, &out), 0) << log.str();
  EXPECT_EQ(out.size(), 2u);
  EXPECT_NEAR(volume_of(out), 2.0, 1e-6);
  EXPECT_FALSE(alive(tool));
  // A target wholly inside the tool is used up.
  const int small = fx_box({1, 1, 1}, {2, 2, 2}).body, big = fx_box({0, 0, 0}, {4, 4, 4}).body;
  ASSERT_EQ(subtract_body_sets_ps(1, &small, 1, &big, &out), 0) << log.str();
  EXPECT_NEAR(volume_of(out), 0.0, 1e-9);
  EXPECT_TRUE(log.has("Subtract result 0 bodies"));
}

TEST_F(body_set_booleans, intersections_keep_what_clashes_and_delete_targets_meeting_nothing) {
  const int t1 = slab(0, 2), t2 = slab(10, 12), tool = slab(1, 3);
  const int targets[2] = {t1, t2};
  std::vector<int> out;
  ASSERT_EQ(intersect_body_sets_ps(2, targets, 1, &tool, &out), 0) << log.str();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(volume_of(out), 1.0, 1e-6);
  EXPECT_FALSE(alive(t2));
  EXPECT_FALSE(alive(tool));
}

TEST_F(body_set_booleans, plane_splits_accept_only_operations_four_and_five) {
  int plane = 0, err = 0;
  const double p[3] = {0.5, 0, 0}, n[3] = {1, 0, 0};
  CRPLSU(p, n, &plane, &err);
  const int box = slab(0, 1);
  std::vector<int> out;
  psk_clear_calls();
  EXPECT_EQ(split_bodies_by_plane_ps(3, plane, 1, &box, &out), -1);
  EXPECT_TRUE(psk_calls().empty());
  ASSERT_EQ(split_bodies_by_plane_ps(4, plane, 1, &box, &out), 0) << log.str();
  ASSERT_EQ(out.size(), 1u);
  double bx[6];
  ENBXEN(&out[0], bx, &err);
  EXPECT_NEAR(bx[0], 0.5, 1e-9);
  EXPECT_NEAR(bx[3], 1.0, 1e-9);
}

TEST_F(body_set_booleans, a_surface_split_cuts_the_targets_the_sheet_meets) {
  gco_block block;
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  facefix::add_entity(&block, GCO_PLANE, 'n', create_plane(-1));  // filler
  const int plane = facefix::add_entity(&block, GCO_PLANE, 'n', create_plane(2500, 0, 0, 1, 0, org, u, v));
  ps_length_scale = 1000.0;
  const int sheet = fx_square_sheet(1.0).body;  // z = 0, normal +z, over [0, 1]^2
  const int cut = fx_box({0.2, 0.2, -0.3}, {0.6, 0.7, 0.5}).body;
  const int apart = fx_box({0.2, 0.2, 2}, {0.6, 0.7, 3}).body;
  struct row {
    int op;
    double low, high;
  } rows[] = {{4, 0.0, 0.5}, {5, -0.3, 0.0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.op);
    int tool = 0, t1 = 0, t2 = 0, err = 0;
    COPYEN(&sheet, &tool, &err);
    COPYEN(&apart, &t1, &err);
    COPYEN(&cut, &t2, &err);
    const int targets[2] = {t1, t2};
    std::vector<int> out;
    ASSERT_EQ(split_bodies_by_surface_ps(r.op, tool, &block, plane, 2, targets, &out), 0) << log.str();
    ASSERT_EQ(out.size(), 2u) << log.str();
    // The sheet misses it: it comes back whole (the stand-in's clash test refuses sheets,
    // so the split itself finds it whole).
    double box[6];
    ENBXEN(&out[0], box, &err);
    EXPECT_NEAR(box[2], 2.0, 1e-9);
    EXPECT_NEAR(box[5], 3.0, 1e-9);
    ENBXEN(&out[1], box, &err);
    EXPECT_NEAR(box[2], r.low, 1e-9);
    EXPECT_NEAR(box[5], r.high, 1e-9);
    EXPECT_NEAR(volume_of({out[1]}), 0.4 * 0.5 * (r.high - r.low), 1e-9);
  }
  free_gco_block(&block);
}
