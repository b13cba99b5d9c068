// NX groups' members as GCO group members: nesting, members met twice, slot 0, unsupported
// types, open solids and facets standing for bodies, the argument checks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/attributes/ug_group_members.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/point.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Runs the group reader on small NX groups built in a fresh metric part, against a GCO block
// filled by hand. Each test creates NX objects, registers their tags as slot ids through add(),
// calls process_group_members_ug, then checks the member list of the group's slot, the slots'
// subordinate flags and the log. Slots are numbered in the order of the add() calls, so the first
// call fills slot 0, which is not accepted as a member. The read state is global, so it is reset
// both before and after a test.
struct ug_group_members : ug_fixture {
  tag_t part = 0;
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  int add(int id, int type, int second_id = -1) {
    // Growing comes before the reference to the slot is taken, because a grown block may have
    // moved its slots.
    if (block.count >= block.capacity) grow_gco_block(&block, block.count + 1);
    gco_slot& s = block.slots[block.count];
    s.id = id;
    s.second_id = second_id;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    // A group starts as a detail with no members, so what members() later returns was put there by
    // the reader. Types other than group and point get no record.
    s.record = type == GCO_GROUP   ? static_cast<void*>(create_detail(2700, 0, nullptr))
               : type == GCO_POINT ? static_cast<void*>(create_point(0))
                                   : nullptr;
    return block.count++;
  }
  // Returns slot numbers, not NX tags. The slot must hold a group, since its record is read as a
  // detail without a check.
  std::vector<int> members(int group) {
    auto* d = static_cast<gco::detail*>(block.slots[group].record);
    return std::vector<int>(d->ent_ids, d->ent_ids + d->num_ents);
  }
  static tag_t point() {
    const double at[3] = {1, 2, 3};
    tag_t p = 0;
    EXPECT_EQ(UF_CURVE_create_point(at, &p), 0);
    return p;
  }
  static tag_t line() {
    nx_curve_line l;
    l.end_point[0] = 4;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  static tag_t group_of(std::vector<tag_t> members) {
    tag_t g = 0;
    EXPECT_EQ(UF_GROUP_create_group(members.data(), static_cast<int>(members.size()), &g), 0);
    return g;
  }
};

TEST_F(ug_group_members, a_group_in_a_group_becomes_a_member_group_with_its_line) {
  const tag_t p0 = point();
  const tag_t l = line();
  const tag_t inner = group_of({l});
  ASSERT_EQ(UF_OBJ_set_name(inner, "INNER"), 0);
  const tag_t outer = group_of({p0, inner});
  add(static_cast<int>(p0), GCO_POINT);  // slot 0: never a member
  const int line_slot = add(static_cast<int>(l), GCO_STRING);
  const int group = add(static_cast<int>(outer), GCO_GROUP);
  // Going in, slot 0 is the point, 1 the line and 2 the outer group. The inner group has no slot
  // yet, so it is appended as slot 3 and the count rises from 3 to 4.
  ASSERT_EQ(process_group_members_ug(&block, group, outer, group), 0);
  ASSERT_EQ(block.count, 4);
  const int made = 3;
  EXPECT_EQ(block.slots[made].id, static_cast<int>(inner));
  EXPECT_EQ(block.slots[made].header->type, GCO_GROUP);
  EXPECT_EQ(block.slots[made].header->subordinate, 'g');
  EXPECT_EQ(members(group), (std::vector<int>{made}));
  EXPECT_EQ(members(made), (std::vector<int>{line_slot}));
  EXPECT_EQ(block.slots[line_slot].header->subordinate, 'g');
  EXPECT_EQ(block.slots[0].header->subordinate, 'n');
  // The point does have a slot, but that is slot 0, so the lookup reports its tag as not found and
  // the outer group lists the inner group alone.
  EXPECT_TRUE(logged("INFO : Can't find entity tag " + std::to_string(p0)));
  EXPECT_TRUE(logged("INFO : Group 'INNER' created at gco id 3"));
  // Read again: the inner group is found, not made again, and its line listed once.
  ASSERT_EQ(process_group_members_ug(&block, group, outer, group), 0);
  EXPECT_EQ(block.count, 4);
  EXPECT_EQ(members(made), (std::vector<int>{line_slot}));
  EXPECT_TRUE(logged("is aleady a group member"));
  // An undo mark left behind would stay in the NX session, so the count must be back at zero after
  // both reads.
  EXPECT_NE(nxk_session_report().find("undo marks 0\n"), std::string::npos);
}

TEST_F(ug_group_members, unsupported_types_and_stand_ins_for_bodies) {
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t f1 = 0, f2 = 0, b1 = 0, b2 = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f1), 0);
  // The first block ends at x = 1, so this one at x = 10 stays clear of it and the two features
  // give two separate bodies.
  const double far[3] = {10, 0, 0};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, far, lens, &f2), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f1, &b1), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f2, &b2), 0);
  // A feature (no GCO counterpart), a body read as an open solid, a body replaced by facets.
  const tag_t g = group_of({f1, b1, b2});
  add(1, GCO_POINT);
  const int open = add(static_cast<int>(b1), GCO_OSOLID);
  // The facets are reached in two steps: body tag b2 matches the slot with id -b2, and that slot's
  // second id -77 leads to the slot with id 77, the facets added next.
  add(-static_cast<int>(b2), GCO_BSOLID, -77);
  const int facets = add(77, GCO_FSOL);
  const int group = add(static_cast<int>(g), GCO_GROUP);
  ASSERT_EQ(process_group_members_ug(&block, group, g, group), 0);
  EXPECT_TRUE(logged("INFO : Group Type 205 is unsupported"));
  // Without convergent bodies the facets are not searched.
  EXPECT_EQ(members(group), (std::vector<int>{open}));
  ug_read_state.convergent_body_count = 1;
  // The second pass runs on the same group slot: the open solid stays listed once, and the facets
  // are appended behind it now that the convergent body count is not zero.
  ASSERT_EQ(process_group_members_ug(&block, group, g, group), 0);
  EXPECT_EQ(members(group), (std::vector<int>{open, facets}));
}

TEST_F(ug_group_members, refused_arguments_leave_no_undo_mark) {
  const tag_t p = point();
  const tag_t g = group_of({p});
  add(1, GCO_POINT);
  const int group = add(static_cast<int>(g), GCO_GROUP);
  const int other = add(static_cast<int>(g) + 1, GCO_GROUP);
  // Carries the right tag but the wrong type, so the refusal below can come from the type check
  // alone; the slot in other has the right type and a tag one too high.
  const int not_group = add(static_cast<int>(g), GCO_POINT);
  EXPECT_EQ(process_group_members_ug(&block, 0, p, group), -1);       // no NX group
  EXPECT_EQ(process_group_members_ug(&block, 0, g, other), -1);       // another group's slot
  EXPECT_EQ(process_group_members_ug(&block, 0, g, not_group), -1);   // no GCO group
  EXPECT_EQ(process_group_members_ug(&block, 0, g, block.count), -1); // outside the block
  EXPECT_NE(nxk_session_report().find("undo marks 0\n"), std::string::npos);
}

TEST_F(ug_group_members, an_exception_keeps_what_was_added) {
  const tag_t l1 = line(), l2 = line();
  const tag_t g = group_of({l1, l2});
  add(1, GCO_POINT);
  const int s1 = add(static_cast<int>(l1), GCO_STRING);
  add(static_cast<int>(l2), GCO_STRING);
  const int group = add(static_cast<int>(g), GCO_GROUP);
  // The fault hits the first removal of an undo mark, when the members have already been entered.
  // The call therefore still returns 0 and the list keeps its content.
  ASSERT_EQ(nxk_fault("Session::UndoLastNVisibleMarks", 1, 990008, 0), 0);
  // The exception message goes to standard output rather than to the run log, so it has to be
  // captured around the call.
  testing::internal::CaptureStdout();
  EXPECT_EQ(process_group_members_ug(&block, 0, g, group), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'process_group_members_ug' : Message : "),
            std::string::npos);
  EXPECT_EQ(members(group).front(), s1);
}

}  // namespace
