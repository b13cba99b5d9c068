// What the NX stand-in asks of the kernel: a face's parameter box (ENPBEN), partitions that
// receive what is made while current, and tags kept below the NX tags' range.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"

namespace {

struct nx_environment : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0); }
  void TearDown() override { psk_stop_session(); }
};

int surface_of(int face) {
  int surf = 0, sense = 0, err = 0;
  IDSOFF(&face, &surf, &sense, &err);
  EXPECT_EQ(err, 0);
  return surf;
}

std::vector<int> vertices_of(int face) {
  const int cls = PSK_CLASS_VERTEX;
  int list = 0, n = 0, err = 0;
  IDCOEN(&face, &cls, &list, &n, &err);
  EXPECT_EQ(err, 0);
  std::vector<int> v = fx_list_items(list);
  DELENT(&list, &err);
  return v;
}

std::array<double, 3> point_of(int vertex) {
  int point = 0, err = 0;
  IDPOFV(&vertex, &point, &err);
  std::array<double, 3> p{};
  OUTPOI(&point, p.data(), &err);
  EXPECT_EQ(err, 0);
  return p;
}

TEST_F(nx_environment, face_parameter_box_spans_a_10_by_20_face) {
  // A 10 x 20 x 30 mm box away from the origin: each face's box has its two side lengths,
  // and its corners evaluate to the face's four vertices.
  const std::array<double, 3> lo{0.1, -0.2, 0.3}, hi{0.11, -0.18, 0.33};
  fx_body box = fx_box(lo, hi);
  ASSERT_EQ(box.ifail, 0);
  int seen_10_by_20 = 0;
  for (int face : box.faces) {
    double range[4] = {-1, -1, -1, -1};
    int err = -1;
    ENPBEN(&face, range, &err);
    ASSERT_EQ(err, 0);
    std::vector<double> sides{range[1] - range[0], range[3] - range[2]};
    std::sort(sides.begin(), sides.end());
    if (std::fabs(sides[0] - 0.01) < 1e-12 && std::fabs(sides[1] - 0.02) < 1e-12)
      ++seen_10_by_20;
    const int surf = surface_of(face);
    std::set<std::array<long, 3>> corners, vertices;
    auto key = [](const double* p) {
      return std::array<long, 3>{std::lround(p[0] * 1e9), std::lround(p[1] * 1e9),
                                 std::lround(p[2] * 1e9)};
    };
    for (int c = 0; c < 4; ++c) {
      const double uv[2] = {range[c & 1], range[2 + (c >> 1)]};
      double p[3], n[3];
      ENPOPS(&surf, uv, p, n, &err);
      ASSERT_EQ(err, 0);
      corners.insert(key(p));
    }
    for (int v : vertices_of(face)) vertices.insert(key(point_of(v).data()));
    EXPECT_EQ(corners, vertices);
  }
  EXPECT_EQ(seen_10_by_20, 2);  // bottom and top
  // Anything but a face is refused, outputs zero.
  int edge = 0;
  for (size_t i = 0; i < box.tags.size() && !edge; ++i)
    if (psk_get(box.tags[i])->cls == PSK_CLASS_EDGE) edge = box.tags[i];
  ASSERT_NE(edge, 0);
  double range[4] = {7, 7, 7, 7};
  int err = 0;
  ENPBEN(&edge, range, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  EXPECT_EQ(range[0], 0.0);
  // Neither a tag not yet given nor an NX stand-in's tag is an entity here.
  for (int bad : {psk_next_tag() + 5, 1000000001}) {
    ENPBEN(&bad, range, &err);
    EXPECT_EQ(err, PSK_ERR_BAD_TAG);
  }
}

// The identifiers (OUIDEN) of the live entities in tags (from, to).
std::vector<int> identifiers_between(int from, int to) {
  std::vector<int> ids;
  for (int t : psk_live_tags()) {
    if (t <= from || t >= to) continue;
    int id = 0, err = 0;
    OUIDEN(&t, &id, &err);
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST_F(nx_environment, bodies_land_in_the_current_partition) {
  EXPECT_EQ(psk_current_partition(), 0);
  fx_body first = fx_unit_cube();
  ASSERT_EQ(first.ifail, 0);
  int in = -1;
  ASSERT_EQ(psk_partition_of(first.body, &in), 0);
  EXPECT_EQ(in, 0);
  // A new partition is empty and not current until set.
  int p1 = 0;
  ASSERT_EQ(psk_create_partition(&p1), 0);
  EXPECT_NE(p1, 0);
  EXPECT_EQ(psk_current_partition(), 0);
  ASSERT_EQ(psk_set_current_partition(p1), 0);
  EXPECT_EQ(psk_current_partition(), p1);
  // A partition numbers its entities (OUIDEN) from 1.
  auto new_point_identifier = [] {
    const double x = 0.5, y = 0.25, z = 0;
    int point = 0, id = 0, err = 0;
    CRCAPO(&x, &y, &z, &point, &err);
    OUIDEN(&point, &id, &err);
    EXPECT_EQ(err, 0);
    return id;
  };
  const int before = psk_next_tag();
  EXPECT_EQ(new_point_identifier(), 1);
  fx_body second = fx_cylinder(0.2, 0.5);
  ASSERT_EQ(second.ifail, 0);
  // Everything made lands in p1: topology, geometry, lists.
  for (int t : psk_live_tags()) {
    if (t < before) continue;
    ASSERT_EQ(psk_partition_of(t, &in), 0);
    EXPECT_EQ(in, p1) << t;
  }
  // Back in the first partition, numbers go on after the cube's.
  const std::vector<int> cube_ids = identifiers_between(0, p1);
  ASSERT_EQ(psk_set_current_partition(0), 0);
  EXPECT_GT(new_point_identifier(), cube_ids.back());
  fx_body third = fx_sphere(0.1);
  ASSERT_EQ(third.ifail, 0);
  ASSERT_EQ(psk_partition_of(third.body, &in), 0);
  EXPECT_EQ(in, 0);
  // Only 0 and partition tags can be made current.
  EXPECT_EQ(psk_set_current_partition(first.body), PSK_ERR_BAD_TAG);
  EXPECT_EQ(psk_set_current_partition(-3), PSK_ERR_BAD_TAG);
  EXPECT_EQ(psk_current_partition(), 0);
  EXPECT_EQ(psk_partition_of(psk_next_tag() + 1, &in), PSK_ERR_BAD_TAG);
}

TEST_F(nx_environment, partitions_outlive_roll_back_and_end_with_the_session) {
  psk_set_interface_marks(1);
  int err = -1;
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  int p = 0;
  ASSERT_EQ(psk_create_partition(&p), 0);
  ASSERT_EQ(psk_set_current_partition(p), 0);
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  psk_set_interface_marks(-1);
  // The cube is undone, the partition stays current and usable.
  EXPECT_EQ(psk_get(cube.body), nullptr);
  EXPECT_EQ(psk_current_partition(), p);
  EXPECT_EQ(psk_set_current_partition(0), 0);
  EXPECT_EQ(psk_set_current_partition(p), 0);
  psk_stop_session();
  EXPECT_EQ(psk_create_partition(&p), PSK_ERR_NOT_STARTED);
  EXPECT_EQ(p, 0);
  ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0);
  EXPECT_EQ(psk_current_partition(), 0);
}

// Sessions started with the tag counter near the limit; the counter is put back after.
struct tag_space : ::testing::Test {
  int saved = 0;
  void SetUp() override { saved = psk_next_tag(); }
  void TearDown() override {
    psk_stop_session();
    psk_set_next_tag(saved);
  }
};

TEST_F(tag_space, tags_stay_below_the_nx_range) {
  // Up to the reserve a session works; its tags are below 10^9.
  psk_set_next_tag(PSK_TAG_LIMIT - PSK_TAG_RESERVE - 50);
  ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0);
  std::vector<int> made;
  int err = 0;
  for (;;) {
    const double x = 1, y = 2, z = 3;
    int point = -1;
    CRCAPO(&x, &y, &z, &point, &err);
    if (err) {
      EXPECT_EQ(point, 0);
      break;
    }
    made.push_back(point);
    ASSERT_LT(made.size(), 50u);
  }
  EXPECT_EQ(err, PSK_ERR_OUT_OF_MEMORY);
  ASSERT_FALSE(made.empty());
  for (int t : made) EXPECT_LT(t, PSK_TAG_LIMIT);
  // Past the reserve every way of making entities is refused, and nothing is made.
  const std::string dump = psk_dump();
  int list = -1, type = PSK_LIST_INT;
  CRLIST(&type, &list, &err);
  EXPECT_EQ(err, PSK_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(list, 0);
  int p = -1;
  EXPECT_EQ(psk_create_partition(&p), PSK_ERR_OUT_OF_MEMORY);
  std::vector<int> roots;
  EXPECT_EQ(psk_read_bodies("PSK 1\nEND\n", &roots), PSK_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(psk_receive_file("/nonexistent/part.x_t", &roots), PSK_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(psk_dump(), dump);
  double q[3];
  OUTPOI(&made[0], q, &err);
  EXPECT_EQ(err, PSK_ERR_OUT_OF_MEMORY);
  // Enquiries are refused alike, and a spent process starts no new session.
  psk_stop_session();
  EXPECT_EQ(psk_start_session(PSK_ENV_NX), PSK_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(psk_session_running(), 0);
}

}  // namespace
