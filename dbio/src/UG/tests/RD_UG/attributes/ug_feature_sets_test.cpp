// NX feature sets as GCO groups: one body per chain of features, sheet bodies, the facet
// fallback, nested sets met again and in a cycle, GCO id 0, and the argument checks.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/attributes/ug_feature_sets.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/point.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/standin.h"
#include "support/ug_fixture.h"

namespace {

// Each test fills slots with the headers and ids that entities read earlier would have, then calls
// process_feature_children_ug through run() and looks at the members of the group's detail record.
// A child feature leads to an NX body or coordinate system, which is matched to a slot by tag and
// GCO type and added by slot index. A nested set gets a group of its own and is walked in turn.
// The group passed in must be a slot whose id is the tag of the set.
struct ug_feature_sets : ug_fixture {
  tag_t part = 0;
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("f.prt").c_str(), UF_PART_metric, &part), 0);
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
    // Index 0 is taken by a point with id 7, so groups and solids added by the tests begin at
    // index 1.
    add(7, GCO_POINT, 'n');  // slot 0: ids unlike indices
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  int add(int id, int type, char usage, int second_id = -1) {
    // Growing comes before the reference below is taken, because growth may move the slots.
    if (block.count >= block.capacity) grow_gco_block(&block, block.count + 1);
    gco_slot& s = block.slots[block.count];
    s.id = id;
    s.second_id = second_id;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', usage);
    // Only the header matters to the search; records of the types freed as they are.
    s.record = type == GCO_GROUP   ? static_cast<void*>(create_detail(2701, 0, nullptr))
               : type == GCO_POINT ? static_cast<void*>(create_point(0))
                                   : nullptr;
    // The result is the index of the new slot, the value that member lists hold.
    return block.count++;
  }
  std::vector<int> members(int group) {
    auto* d = static_cast<gco::detail*>(block.slots[group].record);
    return std::vector<int>(d->ent_ids, d->ent_ids + d->num_ents);
  }
  tag_t set_of(std::vector<tag_t> features) {
    tag_t s = 0;
    EXPECT_EQ(nxk_make_feature_set(part, features.data(), static_cast<int>(features.size()), &s), 0);
    return s;
  }
  static tag_t block_feature(double x) {
    const double corner[3] = {x, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    return f;
  }
  static tag_t body_of(tag_t feature) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &b), 0);
    return b;
  }
  static tag_t blend_on(tag_t body) {
    // Two lists are needed: one receives all edges of the body, the other carries just the first
    // edge to the blend. Both belong to the caller and are deleted at the end.
    nx_list_p edges = nullptr, one = nullptr;
    tag_t edge = 0, f = 0;
    EXPECT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
    EXPECT_EQ(UF_MODL_ask_list_item(edges, 0, &edge), 0);
    EXPECT_EQ(UF_MODL_create_list(&one), 0);
    EXPECT_EQ(UF_MODL_put_list_item(one, edge), 0);
    // The radius 0.2 fits the blocks used here, whose shortest side is 1.
    EXPECT_EQ(UF_MODL_create_blend("0.2", one, 0, 0, 0, 0.01, &f), 0);
    UF_MODL_delete_list(&edges);
    UF_MODL_delete_list(&one);
    return f;
  }
  int run(tag_t set, const std::vector<tag_t>& children, int group) {
    // `group` is a slot index, not a slot id, and the count must match the children passed.
    return process_feature_children_ug(&block, 1, set, static_cast<int>(children.size()),
                                       children.data(), group);
  }
};

TEST_F(ug_feature_sets, a_body_of_a_chain_is_added_once_by_its_last_feature) {
  const tag_t extrude = block_feature(0);
  const tag_t body = body_of(extrude);
  const tag_t blend = blend_on(body);
  // Both features lead to the same body, so without the skip the body would be offered to the
  // group twice.
  const tag_t set = set_of({extrude, blend});
  const int group = add(static_cast<int>(set), GCO_GROUP, 'n');
  const int solid = add(static_cast<int>(body), GCO_BSOLID, 'n');
  ASSERT_EQ(run(set, {extrude, blend}, group), 0);
  EXPECT_TRUE(logged("INFO : skipping (subordinate) body " + std::to_string(body) +
                     " - child body exists"));
  EXPECT_EQ(members(group), (std::vector<int>{solid}));
  EXPECT_EQ(block.slots[solid].header->subordinate, 'g');
  // Read again: the member is refused, the list unchanged.
  ASSERT_EQ(run(set, {extrude, blend}, group), 0);
  EXPECT_TRUE(logged("is aleady a group member"));
  EXPECT_EQ(members(group), (std::vector<int>{solid}));
}

TEST_F(ug_feature_sets, a_sheet_is_found_only_as_an_open_solid) {
  // The line runs parallel to the x axis at distance 1. Turning it from 0 to 90 degrees about that
  // axis sweeps an open quarter cylinder, which gives a sheet and not a solid.
  nx_curve_line l;
  l.start_point[1] = 1;
  l.end_point[0] = 5;
  l.end_point[1] = 1;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  nx_list_p objs = nullptr, feats = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&objs), 0);
  ASSERT_EQ(UF_MODL_put_list_item(objs, line), 0);
  const char* const limit[2] = {"0", "90"};
  const double origin[3] = {0, 0, 0}, axis[3] = {1, 0, 0};
  ASSERT_EQ(UF_MODL_create_revolved(objs, limit, origin, axis, 0, &feats), 0);
  tag_t revolve = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(feats, 0, &revolve), 0);
  UF_MODL_delete_list(&objs);
  UF_MODL_delete_list(&feats);
  const tag_t sheet = body_of(revolve);
  int body_type = 0;
  ASSERT_EQ(UF_MODL_ask_body_type(sheet, &body_type), 0);
  // This is a precondition of the test: were the body of another type, the search below would not
  // be the one for sheets.
  ASSERT_EQ(body_type, 5602);
  const tag_t set = set_of({revolve});
  const int group = add(static_cast<int>(set), GCO_GROUP, 'n');
  // Two slots share the sheet's tag and the GCO_BSOLID one comes first, so a search by id alone
  // would pick the wrong slot.
  add(static_cast<int>(sheet), GCO_BSOLID, 'n');
  const int open = add(static_cast<int>(sheet), GCO_OSOLID, 'n');
  ASSERT_EQ(run(set, {revolve}, group), 0);
  EXPECT_EQ(members(group), (std::vector<int>{open}));
}

TEST_F(ug_feature_sets, facets_stand_for_a_body_only_after_a_convergent_body) {
  const tag_t f = block_feature(0);
  const tag_t body = body_of(f);
  const tag_t set = set_of({f});
  const int group = add(static_cast<int>(set), GCO_GROUP, 'n');
  // The body's slot carries the negated tag, so a search for the plain tag does not find it. Its
  // second id of -5000 pairs with the facet slot's id of 5000, and that is the way from the body
  // to its facets.
  add(-static_cast<int>(body), GCO_BSOLID, 'n', -5000);
  const int facets = add(5000, GCO_FSOL, 'n');
  // SetUp has reset the read state, so the convergent body count is not yet raised. The walk ends
  // in the log line and an empty group.
  ASSERT_EQ(run(set, {f}, group), 0);
  EXPECT_TRUE(logged("INFO : Can't find entity tag " + std::to_string(body) + " (gcoType 26)"));
  EXPECT_TRUE(members(group).empty());
  // Nothing but this count changes between the two runs, so it alone decides whether the facets
  // may be used.
  ug_read_state.convergent_body_count = 1;
  ASSERT_EQ(run(set, {f}, group), 0);
  EXPECT_EQ(members(group), (std::vector<int>{facets}));
  EXPECT_TRUE(logged("INFO : Gco id " + std::to_string(facets) + " (type 28) added to group"));
}

TEST_F(ug_feature_sets, gco_id_zero_is_never_a_member) {
  const tag_t f = block_feature(0);
  const tag_t body = body_of(f);
  const tag_t set = set_of({f});
  // Slot 0 is made to match the body in both id and type, so its index is the only reason left to
  // refuse it.
  block.slots[0].id = static_cast<int>(body);
  block.slots[0].header->type = GCO_BSOLID;
  auto* pt = static_cast<gco::point*>(block.slots[0].record);
  // The record is still a point while the header now says GCO_BSOLID. It is freed as a point here
  // and set to null, so that freeing the block does not treat it as a solid.
  free_point(&pt);
  block.slots[0].record = nullptr;
  const int group = add(static_cast<int>(set), GCO_GROUP, 'n');
  ASSERT_EQ(run(set, {f}, group), 0);
  EXPECT_TRUE(members(group).empty());
  EXPECT_TRUE(logged("INFO : Can't find entity tag " + std::to_string(body)));
}

TEST_F(ug_feature_sets, a_nested_set_met_twice_gets_one_group_and_one_membership) {
  const tag_t f = block_feature(0);
  const tag_t body = body_of(f);
  const tag_t inner = set_of({f});
  const tag_t outer = set_of({inner});
  const int group = add(static_cast<int>(outer), GCO_GROUP, 'n');
  const int solid = add(static_cast<int>(body), GCO_BSOLID, 'n');
  // The same child is passed twice. The first pass makes a group in slot 3 and adds the solid to
  // it; the second finds that group again, so neither the count nor the member lists grow.
  ASSERT_EQ(run(outer, {inner, inner}, group), 0);
  ASSERT_EQ(block.count, 4);  // one group made, at the count
  const gco_slot& g = block.slots[3];
  EXPECT_EQ(g.id, static_cast<int>(inner));
  EXPECT_EQ(g.header->type, GCO_GROUP);
  EXPECT_EQ(g.header->subordinate, 'g');
  EXPECT_EQ(static_cast<gco::detail*>(g.record)->rec_type, GCO_GROUP);
  EXPECT_EQ(members(group), (std::vector<int>{3}));
  EXPECT_EQ(members(3), (std::vector<int>{solid}));
  // The inner set is walked again on the second pass, which is why the solid, and not just the
  // group, is reported as a member already.
  EXPECT_TRUE(logged("INFO : Gco id (" + std::to_string(solid) + ") Tag " + std::to_string(body) +
                     " GcoType 26 is aleady a group member"));
}

TEST_F(ug_feature_sets, a_datum_csys_adds_its_coordinate_system) {
  using namespace NXOpen;
  Part* display = Session::GetSession()->Parts()->Display();
  // A null argument asks for a builder of a new feature, not one that edits an existing feature.
  Features::DatumCsysBuilder* b = display->Features()->CreateDatumCsysBuilder(nullptr);
  Matrix3x3 m;
  CartesianCoordinateSystem* cs =
      display->CoordinateSystems()->CreateCoordinateSystem(Point3d(0, 0, 0), m, false);
  b->SetCsys(cs);
  NXObject* made = b->Commit();
  // The builder is destroyed only after Commit has returned the feature, which lives on without
  // it.
  b->Destroy();
  const tag_t csys_feature = made->Tag();
  const tag_t set = set_of({csys_feature});
  const int group = add(static_cast<int>(set), GCO_GROUP, 'n');
  // The slot carries the tag of the coordinate system, not of the feature, so the walk has to go
  // from the feature to the system it holds.
  const int csys = add(static_cast<int>(cs->Tag()), GCO_ESPACE, 'n');
  ASSERT_EQ(run(set, {csys_feature}, group), 0);
  EXPECT_EQ(members(group), (std::vector<int>{csys}));
}

TEST_F(ug_feature_sets, a_cycle_of_sets_ends_in_an_error) {
  const tag_t f = block_feature(0);
  const tag_t a = set_of({f});
  const tag_t b = set_of({a});
  const int group = add(static_cast<int>(a), GCO_GROUP, 'n');
  // A's children given as B, whose own child is A.
  ASSERT_EQ(run(a, {b}, group), 0);
  EXPECT_TRUE(logged("ERROR : FeatureSet Tag " + std::to_string(a) + " holds itself"));
  EXPECT_EQ(block.count, 3);  // B's group only
}

TEST_F(ug_feature_sets, bad_arguments_return_minus_one_and_keep_the_mark) {
  const tag_t f = block_feature(0);
  const tag_t set = set_of({f});
  const int group = add(static_cast<int>(set), GCO_GROUP, 'n');
  // This slot has the right id but is a point, so it tests the type check apart from the id check.
  const int other = add(static_cast<int>(set), GCO_POINT, 'n');
  EXPECT_EQ(run(body_of(f), {f}, group), -1);  // no feature
  EXPECT_EQ(run(set, {f}, 0), -1);             // the slot is not the set's
  EXPECT_EQ(run(set, {f}, other), -1);         // no group
  EXPECT_EQ(run(set, {f}, 99), -1);            // beyond the block
  // This must come before the valid call below, which does undo its mark and would make the check
  // fail.
  EXPECT_FALSE(called("Session::UndoLastNVisibleMarks"));
  ASSERT_EQ(run(set, {f}, group), 0);
  EXPECT_TRUE(called("Session::UndoLastNVisibleMarks"));
  // The four refused walks keep their marks; the normal return undoes its own.
  EXPECT_NE(nxk_session_report().find("undo marks 4 "), std::string::npos) << nxk_session_report();
}

}  // namespace
