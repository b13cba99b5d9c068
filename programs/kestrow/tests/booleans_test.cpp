// Kernel booleans with roll back: the retry sequence the call log shows when the kernel
// refuses (a subtraction's shifts by where the tool ends up), disjoint unions handed back
// unchanged, an enclosed tool subtracted, an intersection, and the two sides of a plane
// split. Volumes against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/booleans.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

struct session {
  session() {
    freshrun::reset_run();
    psk_clear_faults();
    if (psk_session_running()) psk_stop_session();
    psk_start_session(PSK_ENV_PS);
    ps_csg_shift = 1e-6;
  }
  ~session() {
    psk_clear_faults();
    psk_stop_session();
  }
};

double volume_of(int body) {
  const int one = 1, selector = 14004;
  const double accuracy = 0.99;
  int l[5] = {0, 0, 0, 0, 0}, err = 0;
  MASSPR(&one, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
  double v = -1.0;
  const int first = 1;
  if (err == 0) GTRLLI(&l[1], &first, &one, &v, &err);
  return err == 0 ? v : -1.0;
}

// The calls of one routine in the log, in order, as their argument summaries.
std::vector<std::string> calls_of(const std::string& routine) {
  std::vector<std::string> v;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == routine) v.push_back(c.args);
  return v;
}

int plane_z(double z, double nz) {
  const double p[3] = {0, 0, z}, n[3] = {0, 0, nz};
  int plane = 0, err = 0;
  CRPLSU(p, n, &plane, &err);
  return plane;
}

}  // namespace

TEST(BooleanRetry, RefusedUnionTriesTheSwappedUnionThenShiftsAlongTheTable) {
  session s;
  fx_body a = fx_box({0, 0, 0}, {2, 2, 2});
  fx_body b = fx_box({1, 1, 1}, {3, 3, 3});
  // The first union, the swapped one and the first shifted one are refused.
  for (int k = 0; k < 3; ++k) psk_fault("UNIBYS", 1, 9003, 0, 0);
  psk_clear_calls();
  std::vector<int> out;
  testsupport::run_log_capture cap;
  ASSERT_EQ(union_bodies_retry_ps(a.body, 1, &b.body, &out), 0) << cap.str();
  EXPECT_EQ(calls_of("UNIBYS").size(), 4u);
  EXPECT_EQ(calls_of("ROLBLM").size(), 3u);
  EXPECT_TRUE(cap.has("Roll back and retry - attempt 1\n"));
  EXPECT_TRUE(cap.has("Roll back and retry - attempt 2\n"));
  EXPECT_TRUE(cap.has("Roll back and retry - attempt 3\n"));
  EXPECT_TRUE(cap.has("Error in union - code 9003\n"));
  // s/2 along (1,1,1), then along (-1,-1,-1).
  EXPECT_TRUE(cap.has("translate    0.000000500\n")) << cap.str();
  ASSERT_EQ(out.size(), 1u);
  // Two 2 m cubes overlapping in a 1 m cube, the tool moved by 0.5 um: 15 m3 to 1e-5.
  EXPECT_NEAR(volume_of(out[0]), 15.0, 1e-5);
}

TEST(BooleanRetry, ShiftThatPartsTheBodiesIsTriedTheOtherWay) {
  session s;
  ps_csg_shift = 1e-3;
  // Two 1 m cubes face to face at x = 1: the shift along (1,1,1) moves the tool off the
  // target, leaving two bodies, so the union runs once more with the tool moved the other way.
  fx_body a = fx_box({0, 0, 0}, {1, 1, 1});
  fx_body b = fx_box({1, 0, 0}, {2, 1, 1});
  psk_fault("UNIBYS", 1, 9003, 0, 0);
  psk_fault("UNIBYS", 1, 9003, 0, 0);
  psk_clear_calls();
  std::vector<int> out;
  testsupport::run_log_capture cap;
  ASSERT_EQ(union_bodies_retry_ps(a.body, 1, &b.body, &out), 0) << cap.str();
  EXPECT_EQ(calls_of("UNIBYS").size(), 4u);
  EXPECT_TRUE(cap.has("Roll back and retry - attempt 3\n")) << cap.str();
  ASSERT_EQ(out.size(), 1u);
  // The tool 0.5 mm back along (-1,-1,-1): the union spans x from 0 to 2 - 0.5e-3 / sqrt 3.
  const double d = 0.5e-3 / std::sqrt(3.0);
  double box[6];
  int err = 0;
  ENBXEN(&out[0], box, &err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(box[3], 2.0 - d, 1e-9);
  EXPECT_NEAR(box[1], -d, 1e-9);
  // Each cube 1 m3; the overlap is d by (1 - d) by (1 - d).
  EXPECT_NEAR(volume_of(out[0]), 2.0 - d * (1 - d) * (1 - d), 1e-6);
}

TEST(BooleanRetry, DisjointUnionHandsBackTheInputsInOrder) {
  session s;
  fx_body a = fx_box({0, 0, 0}, {1, 1, 1});
  fx_body b = fx_box({5, 0, 0}, {6, 1, 1});
  std::vector<int> out;
  testsupport::run_log_capture cap;
  ASSERT_EQ(union_bodies_retry_ps(a.body, 1, &b.body, &out), 0);
  EXPECT_EQ(out, (std::vector<int>{a.body, b.body}));
  EXPECT_NEAR(volume_of(out[0]), 1.0, 1e-9);
}

TEST(BooleanRetry, UnionWithoutRollBackFailsAtOnce) {
  session s;
  fx_body a = fx_box({0, 0, 0}, {2, 2, 2});
  fx_body b = fx_box({1, 1, 1}, {3, 3, 3});
  psk_set_interface_marks(0);
  psk_fault("UNIBYS", 1, 9003, 0, 0);
  std::vector<int> out;
  testsupport::run_log_capture cap;
  EXPECT_NE(union_bodies_retry_ps(a.body, 1, &b.body, &out), 0);
  psk_set_interface_marks(-1);
  EXPECT_TRUE(cap.has("Roll back NOT available\n"));
  EXPECT_EQ(calls_of("UNIBYS").size(), 1u);
}

TEST(BooleanRetry, SubtractAndIntersectAgainstClosedForms) {
  session s;
  {
    // An enclosed tool: V - v.
    fx_body a = fx_box({0, 0, 0}, {4, 4, 4});
    fx_body b = fx_box({1, 1, 1}, {2, 2, 2});
    std::vector<int> out;
    testsupport::run_log_capture cap;
    ASSERT_EQ(subtract_bodies_retry_ps(a.body, 1, &b.body, &out), 0) << cap.str();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(volume_of(out[0]), 63.0, 1e-6);
    EXPECT_TRUE(cap.has("Subtract result 1 body :  "));
  }
  {
    fx_body a = fx_box({0, 0, 0}, {2, 2, 2});
    fx_body b = fx_box({1, 1, 1}, {3, 3, 3});
    psk_fault("INTBYS", 1, 9003, 0, 0);
    std::vector<int> out;
    testsupport::run_log_capture cap;
    ASSERT_EQ(intersect_bodies_retry_ps(a.body, 1, &b.body, &out), 0) << cap.str();
    ASSERT_EQ(out.size(), 1u);
    // Shifted by 1e-6 along (1,1,1)/sqrt 3 the common cube loses ~sqrt 3 e-6 per side.
    EXPECT_NEAR(volume_of(out[0]), 1.0, 1e-5);
    EXPECT_TRUE(cap.has("Error in intersect - code 9003\n"));
  }
}

TEST(BooleanRetry, PlaneSplitKeepsTheFirstSideForFourAndTheSecondForFive) {
  struct {
    int op;
    double zlo, zhi;
  } cases[] = {{4, 1, 4}, {5, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    session s;
    fx_body a = fx_box({0, 0, 0}, {2, 3, 4});
    const int plane = plane_z(1.0, 1.0);
    std::vector<int> out;
    testsupport::run_log_capture cap;
    ASSERT_EQ(split_bodies_by_plane_retry_ps(c.op, plane, 1, &a.body, &out), 0) << cap.str();
    ASSERT_EQ(out.size(), 1u);
    double box[6];
    int err = 0;
    ENBXEN(&out[0], box, &err);
    EXPECT_NEAR(box[2], c.zlo, 1e-9);
    EXPECT_NEAR(box[5], c.zhi, 1e-9);
    EXPECT_NEAR(volume_of(out[0]), 6.0 * (c.zhi - c.zlo), 1e-6);
  }
}

TEST(BooleanRetry, SeveralToolsFallBackToOneAtATime) {
  session s;
  fx_body a = fx_box({0, 0, 0}, {4, 4, 4});
  fx_body b = fx_box({3, 0, 0}, {6, 4, 4});
  fx_body c = fx_box({0, 3, 0}, {4, 6, 4});
  const int tools[2] = {b.body, c.body};
  // The first union and its four shifted tries are refused; single unions go through.
  for (int k = 0; k < 5; ++k) psk_fault("UNIBYS", 1, 9003, 0, 0);
  std::vector<int> out;
  testsupport::run_log_capture cap;
  ASSERT_EQ(union_bodies_retry_ps(a.body, 2, tools, &out), 0) << cap.str();
  EXPECT_TRUE(cap.has("Multiple solid union failed - try individual operations\n")) << cap.str();
  EXPECT_TRUE(cap.has("Single unions successful - resulting solid "));
  ASSERT_EQ(out.size(), 1u);
  // 64 + 48 + 48 - 16 (a, b) - 16 (a, c) - 4 (b, c) + 4 (all three).
  EXPECT_NEAR(volume_of(out[0]), 128.0, 1e-4);
}

// Each shifted attempt of a subtraction moves the tool from where it stood (the roll back
// undoes the earlier moves) by the table's distance along the table's direction: with the
// first k tries refused, the corner the tool cuts out of the block has its inner vertex at
// (3, 3, 3) plus that shift, and the block loses (1 - dx)(1 - dy)(1 - dz).
TEST(BooleanRetry, SubtractionShiftsRunAlongItsTable) {
  const double s = 0.01, h = s / 2;
  struct {
    int refused;
    double dir[3];
    double distance;
  } rows[] = {{1, {1, 1, 1}, h},
              {2, {1, -1, -1}, h},
              {3, {1, -1, -1}, s},
              {4, {1, 1, -1}, s},
              {5, {1, -1, -1}, s}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.refused);
    session ss;
    ps_csg_shift = s;
    fx_body a = fx_box({0, 0, 0}, {4, 4, 4});
    fx_body b = fx_box({3, 3, 3}, {5, 5, 5});
    for (int k = 0; k < r.refused; ++k) psk_fault("SUBBYS", 1, 9003, 0, 0);
    std::vector<int> out;
    testsupport::run_log_capture cap;
    ASSERT_EQ(subtract_bodies_retry_ps(a.body, 1, &b.body, &out), 0) << cap.str();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(calls_of("SUBBYS").size(), static_cast<size_t>(r.refused + 1));
    const double n = std::sqrt(3.0);
    double corner[3], removed = 1.0;
    for (int k = 0; k < 3; ++k) {
      const double d = r.distance * r.dir[k] / n;
      corner[k] = 3.0 + d;
      removed *= 1.0 - d;
    }
    EXPECT_NEAR(volume_of(out[0]), 64.0 - removed, 1e-6);
    int list = 0, count = 0, err = 0;
    const int vertex = PSK_CLASS_VERTEX;
    IDCOEN(&out[0], &vertex, &list, &count, &err);
    ASSERT_EQ(err, 0);
    double nearest = 1e300;
    for (int v : fx_list_items(list)) {
      int point = 0;
      double p[3];
      IDPOFV(&v, &point, &err);
      OUTPOI(&point, p, &err);
      nearest = std::min(nearest, std::hypot(std::hypot(p[0] - corner[0], p[1] - corner[1]),
                                             p[2] - corner[2]));
    }
    EXPECT_LT(nearest, 1e-9);
  }
}

TEST(BooleanRetry, SubtractionOfSeveralToolsFallsBackToOneAtATime) {
  session s;
  fx_body a = fx_box({0, 0, 0}, {4, 4, 4});
  fx_body b = fx_box({1, 1, 1}, {2, 2, 2});
  fx_body c = fx_box({3, 3, 3}, {5, 5, 5});
  const int tools[2] = {b.body, c.body};
  for (int k = 0; k < 6; ++k) psk_fault("SUBBYS", 1, 9003, 0, 0);
  std::vector<int> out;
  testsupport::run_log_capture cap;
  ASSERT_EQ(subtract_bodies_retry_ps(a.body, 2, tools, &out), 0) << cap.str();
  EXPECT_TRUE(cap.has("Multiple solid subtract failed - try individual operations\n"));
  EXPECT_TRUE(cap.has("translate  0.00000100000\n")) << cap.str();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(volume_of(out[0]), 64.0 - 1.0 - 1.0, 1e-4);
}

TEST(BooleanRetry, LastSingleSubtractionThatCutsTheTargetInTwoHandsBackBothPieces) {
  session s;
  fx_body a = fx_box({0, 0, 0}, {4, 4, 4});
  // A square hole through the block, then a slab through it that parts it at x = 2 .. 2.5.
  fx_body hole = fx_box({0.5, 0.5, -1}, {1, 1, 5});
  fx_body slab = fx_box({2, -1, -1}, {2.5, 5, 5});
  const int tools[2] = {hole.body, slab.body};
  for (int k = 0; k < 6; ++k) psk_fault("SUBBYS", 1, 9003, 0, 0);
  std::vector<int> out;
  testsupport::run_log_capture cap;
  ASSERT_EQ(subtract_bodies_retry_ps(a.body, 2, tools, &out), 0) << cap.str();
  EXPECT_TRUE(cap.has("Multiple solid subtract failed - try individual operations\n"));
  ASSERT_EQ(out.size(), 2u) << cap.str();
  std::vector<double> v = {volume_of(out[0]), volume_of(out[1])};
  std::sort(v.begin(), v.end());
  // x from 2.5 to 4: 1.5 x 4 x 4; x from 0 to 2 less the 0.5 x 0.5 x 4 hole.
  EXPECT_NEAR(v[0], 24.0, 1e-4);
  EXPECT_NEAR(v[1], 31.0, 1e-4);
}
