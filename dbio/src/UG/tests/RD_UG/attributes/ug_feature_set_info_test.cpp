// Top-level NX feature sets and NX groups as GCO groups: nesting, names,
// owned groups, the search range of the slot reuse, an exception part way, and the account.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/attributes/ug_feature_set_info.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Each test builds feature sets or groups in a new part, calls get_feature_set_info once and
// compares the GCO groups it appended to the block. groups_from reduces those slots to id,
// visibility, usage and TAG, so whole lists can be compared in slot order. Usage 'n' marks a
// top-level group and 'g' one that is a member of another. Slot 0 is filled beforehand, so new
// groups start at slot 1 unless a test fills more.
struct ug_feature_set_info : ug_fixture {
  tag_t part = 0;
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("g.prt").c_str(), UF_PART_metric, &part), 0);
    ASSERT_EQ(grow_gco_block(&block, 4), 0);
    block.slots[0].id = 7;  // ids unlike indices
    block.slots[0].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    block.slots[0].record = create_point(0);
    block.count = 1;
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  static tag_t block_feature(double x) {
    // The blocks are 1 long in x and the tests place them 5 apart, so they do not touch each
    // other.
    const double corner[3] = {x, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    return f;
  }
  tag_t set_of(std::vector<tag_t> features) {
    tag_t s = 0;
    EXPECT_EQ(nxk_make_feature_set(part, features.data(), static_cast<int>(features.size()), &s),
              0);
    return s;
  }
  // The groups made, as (slot id, visibility, usage, TAG text).
  struct made {
    int id;
    char visibility, usage;
    std::string tag;
    // The defaulted comparison covers all four fields, which lets EXPECT_EQ compare whole vectors
    // of groups.
    bool operator==(const made&) const = default;
  };
  std::vector<made> groups_from(int first) {
    std::vector<made> out;
    for (int i = first; i < block.count; ++i) {
      const gco_slot& s = block.slots[i];
      // Slots without a header, and those of other types, are passed over, so the lists below hold
      // groups only.
      if (!s.header || s.header->type != GCO_GROUP) continue;
      std::string tag;
      // A group without a TAG is recorded with an empty text, which is how the expected lists show
      // an unnamed set.
      if (get_tag_attr(&block, i, tag) != 0) tag.clear();
      out.push_back({s.id, s.header->visible, s.header->subordinate, tag});
    }
    return out;
  }
  std::vector<int> members(int group) {
    // The cast holds only for a slot whose record is a detail, so pass the index of a group. The
    // ids in the result are slot indices.
    auto* d = static_cast<gco::detail*>(block.slots[group].record);
    return std::vector<int>(d->ent_ids, d->ent_ids + d->num_ents);
  }
};

TEST_F(ug_feature_set_info, top_level_sets_become_groups_and_nested_ones_their_members) {
  // The inner set has to exist first, because the outer one is made from its tag.
  const tag_t inner = set_of({block_feature(0)});
  const tag_t outer = set_of({block_feature(5), inner});
  const tag_t unnamed = set_of({block_feature(10)});
  const tag_t hidden = set_of({block_feature(15)});
  const tag_t shown = set_of({block_feature(20)});
  ASSERT_EQ(UF_OBJ_set_name(outer, "OUTER"), 0);
  ASSERT_EQ(UF_OBJ_set_blank_status(hidden, 1), 0);
  ASSERT_EQ(get_feature_set_info(&block, part), 0);
  // One group per top-level set; the nested set's group is made by the set reader, as a
  // member of the outer one.
  std::vector<made> top;
  for (const made& m : groups_from(1))
    if (m.usage == 'n') top.push_back(m);
  // The groups come in the order the sets were made. The hidden set still gets its group, with
  // visibility 'n' taken from its blank status.
  EXPECT_EQ(top, (std::vector<made>{{static_cast<int>(outer), 'y', 'n', "OUTER"},
                                    {static_cast<int>(unnamed), 'y', 'n', ""},
                                    {static_cast<int>(hidden), 'n', 'n', ""},
                                    {static_cast<int>(shown), 'y', 'n', ""}}));
  EXPECT_TRUE(logged("INFO : Tag " + std::to_string(hidden) + " has name '', isBlanked = 1"));
  int outer_slot = -1, inner_slot = -1;
  for (int i = 1; i < block.count; ++i) {
    // Slots are found by id, which for a group is the tag of its set, since the order of outer and
    // inner in the block is not assumed.
    if (block.slots[i].id == static_cast<int>(outer)) outer_slot = i;
    if (block.slots[i].id == static_cast<int>(inner)) inner_slot = i;
  }
  ASSERT_GT(inner_slot, 0);
  EXPECT_EQ(has_attr_code(&block, outer_slot, 1002), -2);  // its colour
  EXPECT_EQ(block.slots[inner_slot].header->subordinate, 'g');
  // The outer set lists its block first and the inner set second, so the inner group has to be the
  // last member.
  EXPECT_EQ(members(outer_slot).back(), inner_slot);
  EXPECT_TRUE(logged("INFO : FSET tag " + std::to_string(outer) + " is TOP LEVEL group tag"));
  EXPECT_TRUE(logged("INFO : Num Parents = 1"));
  EXPECT_TRUE(logged("INFO : parent " + std::to_string(outer) + " Type (205 "));
  EXPECT_TRUE(logged("Type 'FSET' Tag " + std::to_string(outer)));
  EXPECT_TRUE(logged(" is a CONTAINER feature"));
  EXPECT_TRUE(logged("\tMember : 'BLOCK("));
  // The walk ran inside an undo mark it undid.
  EXPECT_NE(nxk_session_report().find("undo marks 0\n"), std::string::npos);
}

TEST_F(ug_feature_set_info, a_slot_before_the_call_is_not_reused_and_one_group_per_tag) {
  const tag_t set = set_of({block_feature(0)});
  // Slot 1 looks just like a group already made for this set, with the same id and type. As it was
  // there before the call it must not be taken, so the new group lands in slot 2, and only one is
  // made.
  block.slots[1].id = static_cast<int>(set);
  block.slots[1].header = create_entity_header(600, GCO_GROUP, 1, 'm', 'y', 'y', 'n');
  block.slots[1].record = create_detail(2700, 0, nullptr);
  block.count = 2;
  ASSERT_EQ(get_feature_set_info(&block, part), 0);
  EXPECT_EQ(groups_from(2), (std::vector<made>{{static_cast<int>(set), 'y', 'n', ""}}));
}

TEST_F(ug_feature_set_info, nx_groups_owned_by_others_make_no_group) {
  tag_t points[2] = {};
  const double at[3] = {1, 2, 3};
  for (tag_t& p : points) ASSERT_EQ(UF_CURVE_create_point(at, &p), 0);
  tag_t inner = 0, outer = 0;
  ASSERT_EQ(UF_GROUP_create_group(points, 2, &inner), 0);
  // The outer group's only member is the inner group, so just the outer one counts as top level.
  ASSERT_EQ(UF_GROUP_create_group(&inner, 1, &outer), 0);
  ASSERT_EQ(UF_OBJ_set_name(outer, "G1"), 0);
  ASSERT_EQ(get_feature_set_info(&block, part), 0);
  // The top-level group is made first and its member after it, so the outer group is at the front.
  EXPECT_EQ(groups_from(1).front(), (made{static_cast<int>(outer), 'y', 'n', "G1"}));
  EXPECT_TRUE(logged("INFO : group tag (" + std::to_string(inner) + ") owned by Group Tag " +
                     std::to_string(outer)));
  EXPECT_TRUE(logged("INFO : Group tag " + std::to_string(inner) + " has 2 members"));
  EXPECT_TRUE(logged("INFO : Group tag " + std::to_string(outer) + " is TOP LEVEL group tag"));
  // The member reader made the inner group, a member of the outer one.
  std::vector<made> all = groups_from(1);
  // Exactly two groups: the inner one comes in as a member and is not made again as a group of its
  // own.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].id, static_cast<int>(inner));
  EXPECT_EQ(all[1].usage, 'g');
}

TEST_F(ug_feature_set_info, an_exception_keeps_the_groups_made_before_it) {
  const tag_t first = set_of({block_feature(0)});
  // Each set follows its own block, so the order is block, set, block, set, and the fourth feature
  // is this second set.
  set_of({block_feature(5)});
  // The fourth feature's container query throws: the first set (feature 2) is done.
  ASSERT_EQ(nxk_fault("Feature::ContainerFeature", 4, 990008, 0), 0);
  // The error text is looked for on standard output and not in the log, so capturing starts just
  // before the call.
  testing::internal::CaptureStdout();
  // An exception part way still gives 0, so the result alone does not tell a caller that sets were
  // left out.
  ASSERT_EQ(get_feature_set_info(&block, part), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'get_feature_set_info' : Message : "),
            std::string::npos);
  EXPECT_NE(out.find(" Code : 990008"), std::string::npos);
  EXPECT_EQ(groups_from(1), (std::vector<made>{{static_cast<int>(first), 'y', 'n', ""}}));
}

}  // namespace
