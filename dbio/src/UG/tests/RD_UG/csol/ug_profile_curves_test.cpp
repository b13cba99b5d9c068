// A sweep's profile tags as GCO curves: reused, copied from an edge, read through the kernel
// or through NX Open.
#include <cmath>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/nx_curve_read.h"
#include "dbio/src/UG/RD_UG/csol/profile_curves.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "ug_feature_fixture.h"

namespace {

// Curves and bodies are made in a new NX part, while the slots they are read into belong to the
// block. The block is enlarged up front because RD_ps_solid_UG is handed the bare slot array and
// its capacity, and so cannot enlarge the block itself.
struct profile_curves_test : ug_feature_test {
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    ASSERT_EQ(grow_gco_block(&block, 400), 0);
  }
  // Makes the line in the NX part only. The block knows nothing of it until it is read or a test
  // gives a slot its tag.
  tag_t nx_line(const vec3& a, const vec3& b) {
    nx_curve_line l;
    for (int i = 0; i < 3; ++i) l.start_point[i] = a[i], l.end_point[i] = b[i];
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  std::vector<vec3> ends(int id) {
    double e[6];
    EXPECT_EQ(curve_end_points_by_id(&block, id, e), 0);
    return {{e[0], e[1], e[2]}, {e[3], e[4], e[5]}};
  }
  // The curve's ends are a and b (either way) and its midpoint their middle.
  void expect_segment(int id, const vec3& a, const vec3& b) {
    const auto e = ends(id);
    EXPECT_TRUE((near(e[0], a) && near(e[1], b)) || (near(e[0], b) && near(e[1], a))) << id;
    const double half = 0.5;
    double m[3];
    ASSERT_EQ(eval_gco_curve(&block, id, 1, &half, 1, m), 0);
    EXPECT_TRUE(near({m[0], m[1], m[2]}, {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}, 1e-6));
  }
  // The tests expect 'g' here on a curve used as a profile, whether it was reused or newly read.
  char last_flag(int id) { return block.slots[id].header->subordinate; }
};

TEST_F(profile_curves_test, ALineReadBeforeIsReusedAndFlagged) {
  const tag_t t = nx_line({0, 0, 0}, {10, 0, 0});
  const int slot = line({0, 0, 0}, {10, 0, 0});
  // A slot counts as the curve read before when its id equals the NX tag, so this assignment is
  // what links the two. The slot must then be returned as it is, with the block no longer than
  // before.
  block.slots[slot].id = static_cast<int>(t);
  const int before = block.count;
  tag_t tags[1] = {t};
  std::vector<int> ids;
  EXPECT_EQ(read_profile_curves(&block, 1, tags, &ids), 0);
  EXPECT_EQ(ids, std::vector<int>({slot}));
  EXPECT_EQ(block.count, before);
  EXPECT_EQ(last_flag(slot), 'g');
}

TEST_F(profile_curves_test, ASlotOfAnotherTypeIsSkippedAndTheCurveReadAnew) {
  const tag_t t = nx_line({1, 2, 3}, {4, 6, 3});
  const int pt = add(GCO_POINT, create_point(-1));
  // The id matches but the slot holds a point, so the type has to be checked too. Afterwards two
  // slots carry this tag, the point and the new string, and a search by id alone would be
  // ambiguous.
  block.slots[pt].id = static_cast<int>(t);
  env("QVL_DEBUG", "1");
  tag_t tags[1] = {t};
  std::vector<int> ids;
  EXPECT_EQ(read_profile_curves(&block, 1, tags, &ids), 0);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_NE(ids[0], pt);
  const gco_slot& s = block.slots[ids[0]];
  EXPECT_EQ(s.id, static_cast<int>(t));
  EXPECT_EQ(s.header->type, GCO_STRING);
  EXPECT_EQ(s.header->visible, 'y');
  EXPECT_EQ(last_flag(ids[0]), 'g');
  expect_segment(ids[0], {1, 2, 3}, {4, 6, 3});
  EXPECT_TRUE(logged("<FEAT> - WARNING - matching he_id of curve " + std::to_string(pt) + " is of type '1'\n"));
  EXPECT_TRUE(logged("<FEAT> - Warning - profile curve " + std::to_string(t) + " not found in gco\n"));
}

TEST_F(profile_curves_test, ABlankedCurveIsReadHiddenOnItsLayer) {
  const tag_t t = nx_line({0, 0, 0}, {0, 5, 0});
  ASSERT_EQ(UF_OBJ_set_layer(t, 7), 0);
  ASSERT_EQ(UF_OBJ_set_blank_status(t, 1), 0);
  tag_t tags[1] = {t};
  std::vector<int> ids;
  EXPECT_EQ(read_profile_curves(&block, 1, tags, &ids), 0);
  ASSERT_EQ(ids.size(), 1u);
  const entity_header* h = block.slots[ids[0]].header;
  // Blank status and layer are taken from the NX object, but hiding the curve does not keep it
  // from being a profile: the 'g' is set all the same.
  EXPECT_EQ(h->visible, 'n');
  EXPECT_EQ(h->layer, 7);
  EXPECT_EQ(h->subordinate, 'g');
}

TEST_F(profile_curves_test, AnEdgeOfABodyReadBeforeGivesACopyOfItsCurve) {
  const tag_t body = box({0, 0, 0}, {10, 20, 30});
  int word = 0;
  // Reading the body first puts its edges in the block with their NX tags as slot ids, which is
  // how the profile reader can find the edge without asking NX for the curve.
  ASSERT_EQ(RD_ps_solid_UG(body, 1, block.slots, block.capacity, &block.count, &word, 0), 0) << log();
  const nx_edge e = edge_between(body, {0, 0, 0}, {10, 0, 0});
  int edge_slot = -1;
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].id == static_cast<int>(e.tag) && block.slots[i].header->type == GCO_EDGE) edge_slot = i;
  ASSERT_GE(edge_slot, 0);
  const int own = static_cast<gco::edge*>(block.slots[edge_slot].record)->curvid;
  const int before = block.count;
  tag_t tags[1] = {e.tag};
  std::vector<int> ids;
  EXPECT_EQ(read_profile_curves(&block, 1, tags, &ids), 0);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0], before);
  // The edge goes on using its own curve, so the profile gets a separate slot and a separate
  // record. With a shared one, flagging or changing the profile curve would also alter the solid's
  // edge.
  EXPECT_NE(ids[0], own);
  EXPECT_EQ(block.count, before + 1);
  EXPECT_NE(block.slots[ids[0]].record, block.slots[own].record);
  expect_segment(ids[0], e.start, e.end);
}

TEST_F(profile_curves_test, ADeadEdgeIsReadAsItsSuccessor) {
  const tag_t body = box({0, 0, 0}, {10, 10, 10});
  const tag_t other = box({50, 50, 50}, {2, 2, 2});
  const nx_edge live = edge_between(body, {0, 0, 0}, {0, 0, 10});
  const nx_edge dead = edge_between(other, {50, 50, 50}, {52, 50, 50});
  // The two edges differ in place and length, so the ends of the curve read show which was used:
  // the live edge runs from (0, 0, 0) to (0, 0, 10), the dead one started at (50, 50, 50).
  ASSERT_EQ(nxk_retire(dead.tag, live.tag), 0);
  const tag_t l = nx_line({0, 0, 0}, {3, 0, 0});
  tag_t tags[2] = {l, dead.tag};
  std::vector<int> ids;
  EXPECT_EQ(read_profile_curves(&block, 2, tags, &ids), 0) << log();
  EXPECT_EQ(tags[0], l);
  // The caller's tag array is updated in place, so later lookups with it use the live tag. The
  // line's tag before it stays as it was.
  EXPECT_EQ(tags[1], live.tag);
  ASSERT_EQ(ids.size(), 2u);
  expect_segment(ids[1], live.start, live.end);
  EXPECT_EQ(last_flag(ids[1]), 'g');
  // The edge slot now carries the live tag, so the next sweep finds it and copies its curve.
  std::vector<int> again;
  EXPECT_EQ(read_profile_curves(&block, 1, &tags[1], &again), 0);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again[0], ids[1]);
  expect_segment(again[0], live.start, live.end);
}

TEST_F(profile_curves_test, ADatumAxisGivesNoCurveAndIsFound) {
  const double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 1};
  tag_t feat = 0;
  ASSERT_EQ(UF_MODL_create_fixed_daxis(p1, p2, &feat), 0);
  int no = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(feat, &no, &objs), 0);
  ASSERT_EQ(no, 1);
  const tag_t axis = objs[0];
  // NX allocates the array of objects and the caller frees it, so the axis tag is copied out
  // first.
  UF_free(objs);
  int type = 0, subtype = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(axis, &type, &subtype), 0);
  ASSERT_EQ(type, UF_datum_axis_type);
  tag_t tags[2] = {nx_line({0, 0, 0}, {1, 0, 0}), axis};
  std::vector<int> ids;
  EXPECT_EQ(read_profile_curves(&block, 2, tags, &ids), -1);
  // The line before the axis has been read and stays in the list, so on a return of -1 ids can
  // hold fewer curves than there were tags.
  EXPECT_EQ(ids.size(), 1u);
  EXPECT_TRUE(logged("<FEAT> - <ERROR> - profile_curve " + std::to_string(axis) + " is of type '196' (not processed)\n"));
  // The result is an index into the tags, not a tag. With a count of 1 only the line is looked at,
  // which gives -1.
  EXPECT_EQ(find_datum_axis_curve(2, tags), 1);
  EXPECT_EQ(find_datum_axis_curve(1, tags), -1);
}

TEST_F(profile_curves_test, EdgeSlotsWithBrokenTopologyAreNoMatch) {
  // An edge slot with the tag's id whose first face id lies outside the block and whose
  // curve is not there: NX's body query fails on it, and it is passed over, not followed.
  const tag_t body = box({0, 0, 0}, {4, 4, 4});
  const nx_edge e = edge_between(body, {0, 0, 0}, {4, 0, 0});
  auto* rec = create_edge(-1);
  // Both ids point far beyond the block, so using either as an index without a range check would
  // read outside the slots.
  rec->curvid = 100000;
  rec->nface = 1;
  rec->faceid[0] = 99999;
  const int bad = add(GCO_EDGE, rec);
  block.slots[bad].id = static_cast<int>(e.tag);
  nxk_fault("UF_MODL_ask_edge_body", 2, 990001, 1);
  tag_t tags[1] = {e.tag};
  std::vector<int> ids;
  EXPECT_EQ(read_profile_curves(&block, 1, tags, &ids), 0) << log();
  ASSERT_EQ(ids.size(), 1u);
  // The curve id of the broken edge must not be passed on. The edge is read from NX instead, and
  // its ends prove that the right curve came back.
  EXPECT_NE(ids[0], 100000);
  expect_segment(ids[0], e.start, e.end);
}

TEST_F(profile_curves_test, ReadNxCurveRefusesOtherTypes) {
  gco_slot s;
  int type = 0;
  const double p[3] = {1, 1, 1};
  tag_t pt = 0;
  ASSERT_EQ(UF_CURVE_create_point(p, &pt), 0);
  EXPECT_EQ(read_nx_curve(pt, &s, &type), -1);
  // A refused type must leave the slot empty, so the caller has no half-made record to release.
  EXPECT_EQ(s.record, nullptr);
  EXPECT_TRUE(logged("Error - unsupported curve type 2\n"));
}

}  // namespace
