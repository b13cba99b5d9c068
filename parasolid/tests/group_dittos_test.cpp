// Groups turned into details placed by identity dittos, and groups of axis systems
// dissolved; every result is written as a GCO file and read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/espace.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "parasolid/builder/group_dittos.h"
#include "support/face_fixtures.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

void fresh_run(bool dissolve = false) {
  reset_run_state();
  reset_options();
  tess_options.remove_axis_system_groups = dissolve ? 1 : 0;
}

int add_curve(gco_block* b) { return facefix::add_entity(b, GCO_CONIC, 'g', create_conic(-1)); }
int add_axes(gco_block* b) { return facefix::add_entity(b, GCO_ESPACE, 'g', create_espace(-1)); }
int add_group(gco_block* b, const std::vector<int>& m, char mark, int type = GCO_GROUP) {
  return facefix::add_entity(b, type, mark,
                             create_detail(type == GCO_GROUP ? 2701 : 2700, (int)m.size(),
                                           m.empty() ? nullptr : m.data()));
}
std::vector<int> members(gco_block* b, int d) {
  const auto* r = static_cast<gco::detail*>(b->slots[d].record);
  return r->ent_ids ? std::vector<int>(r->ent_ids, r->ent_ids + r->num_ents) : std::vector<int>();
}
int parent_ditto(gco_block* b, int id) {
  int at = -1, n = 1;
  int32_t v = -1;
  if (find_attr_by_code(b, id, 40000, &at) != 0) return -1;
  EXPECT_STREQ(slot_attributes(b, id)->items[at].name, "PARENT DITTO");
  EXPECT_EQ(slot_attributes(b, id)->items[at].flag, 'u');
  get_attr_ints(b, id, at, &n, &v);
  return v;
}

// The block written as GCO and read back: types, marks and member lists as they stand.
void expect_round_trip(gco_block* b) {
  testsupport::scratch_dir dir;
  const std::string path = dir.file("groups.gco");
  ASSERT_EQ(write_gco_file(path.c_str(), 1, b->slots, b->count), 0);
  facefix::fixture_block rb;
  ASSERT_EQ(read_gco_file(path.c_str(), &rb.b), b->count);
  for (int i = 0; i < b->count; ++i) {
    SCOPED_TRACE(i);
    if (b->slots[i].id < 0) continue;
    EXPECT_EQ(gco_slot_type(&rb.b, i), gco_slot_type(b, i));
    EXPECT_EQ(rb.b.slots[i].header->subordinate, b->slots[i].header->subordinate);
    const int t = gco_slot_type(b, i);
    if (t == GCO_DETAIL || t == GCO_GROUP) {
      EXPECT_EQ(members(&rb.b, i), members(b, i));
    }
    if (t == GCO_DITTO) {
      EXPECT_EQ(static_cast<gco::ditto*>(rb.b.slots[i].record)->detail_id,
                static_cast<gco::ditto*>(b->slots[i].record)->detail_id);
    }
  }
}

}  // namespace

// A top-level group of three curves becomes an owned detail placed by one new top-level
// ditto (identity, scale 1, the group's TAG or "UNKNOWN", its visibility); the detail names
// the ditto in PARENT DITTO.
TEST(GroupDittos, TopLevelGroupBecomesDittoedDetail) {
  for (const char* tag : {"bracket", ""}) {
    SCOPED_TRACE(tag);
    fresh_run();
    facefix::fixture_block fb;
    const std::vector<int> curves = {add_curve(&fb.b), add_curve(&fb.b), add_curve(&fb.b)};
    const int g = add_group(&fb.b, curves, 'n');
    fb.b.slots[g].header->visible = 'n';
    if (*tag) add_tag_attr(&fb.b, g, tag);
    const int c0 = fb.b.count;
    convert_groups_to_dittos(&fb.b);
    ASSERT_EQ(fb.b.count, c0 + 1);
    const int d = c0;
    EXPECT_EQ(gco_slot_type(&fb.b, g), GCO_DETAIL);
    EXPECT_EQ(static_cast<gco::detail*>(fb.b.slots[g].record)->rec_type, GCO_DETAIL);
    EXPECT_EQ(fb.b.slots[g].header->subordinate, 'g');
    EXPECT_EQ(members(&fb.b, g), curves);
    ASSERT_EQ(gco_slot_type(&fb.b, d), GCO_DITTO);
    const auto* rec = static_cast<gco::ditto*>(fb.b.slots[d].record);
    EXPECT_EQ(rec->detail_id, g);
    EXPECT_EQ(rec->scale, 1.0);
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(rec->transform[k], identity[k]);
    EXPECT_EQ(fb.b.slots[d].header->subordinate, 'n');
    EXPECT_EQ(fb.b.slots[d].header->visible, 'n');
    EXPECT_EQ(fb.b.slots[d].id, g);
    std::string dt;
    ASSERT_EQ(get_tag_attr(&fb.b, d, dt), 0);
    EXPECT_EQ(dt, *tag ? tag : "UNKNOWN");
    EXPECT_EQ(parent_ditto(&fb.b, g), d);
    expect_round_trip(&fb.b);
  }
}

// Nested groups convert depth first: an owned group's ditto (marked 'g') takes its place in
// its parent's list; a group inside a detail likewise.
TEST(GroupDittos, MemberGroupsReplacedByTheirDittos) {
  fresh_run();
  facefix::fixture_block fb;
  const int inner = add_group(&fb.b, {add_curve(&fb.b), add_curve(&fb.b)}, 'g');
  const int c = add_curve(&fb.b);
  const int outer = add_group(&fb.b, {c, inner}, 'n');
  const int in_detail = add_group(&fb.b, {add_curve(&fb.b)}, 'g');
  const int detail = add_group(&fb.b, {in_detail}, 'n', GCO_DETAIL);
  const int c0 = fb.b.count;
  convert_groups_to_dittos(&fb.b);
  // New dittos in walk order: the inner group's, the outer one's, the detail member's.
  ASSERT_EQ(fb.b.count, c0 + 3);
  const int inner_ditto = c0, outer_ditto = c0 + 1, detail_ditto = c0 + 2;
  EXPECT_EQ(members(&fb.b, outer), std::vector<int>({c, inner_ditto}));
  EXPECT_EQ(members(&fb.b, detail), std::vector<int>({detail_ditto}));
  for (int id : {inner, outer, in_detail}) EXPECT_EQ(gco_slot_type(&fb.b, id), GCO_DETAIL);
  EXPECT_EQ(fb.b.slots[inner_ditto].header->subordinate, 'g');
  EXPECT_EQ(fb.b.slots[detail_ditto].header->subordinate, 'g');
  EXPECT_EQ(fb.b.slots[outer_ditto].header->subordinate, 'n');
  EXPECT_EQ(static_cast<gco::ditto*>(fb.b.slots[outer_ditto].record)->detail_id, outer);
  EXPECT_EQ(parent_ditto(&fb.b, inner), inner_ditto);
  EXPECT_EQ(parent_ditto(&fb.b, in_detail), detail_ditto);
  expect_round_trip(&fb.b);
}

// Dissolving groups of axis systems: a top-level one goes and its axes become top level; one
// inside an owned group gives its place to its first axis system and appends the second, and
// the group that held it is left a group (no ditto). One inside a top-level group makes its
// axes top level, and that group's list no longer names the cleared slot. Without the
// setting every group converts.
TEST(GroupDittos, AxisSystemGroupsDissolved) {
  for (bool dissolve : {true, false}) {
    SCOPED_TRACE(dissolve);
    fresh_run(dissolve);
    facefix::fixture_block fb;
    const int a1 = add_axes(&fb.b), a2 = add_axes(&fb.b);
    const int top = add_group(&fb.b, {a1, a2}, 'n');
    const int a3 = add_axes(&fb.b), a4 = add_axes(&fb.b);
    const int axes = add_group(&fb.b, {a3, a4}, 'g');
    const int p = add_curve(&fb.b), q = add_curve(&fb.b);
    const int holder = add_group(&fb.b, {p, axes, q}, 'g');
    const int outer = add_group(&fb.b, {holder}, 'n');
    const int a5 = add_axes(&fb.b), a6 = add_axes(&fb.b);
    const int axes2 = add_group(&fb.b, {a5, a6}, 'g');
    const int r = add_curve(&fb.b);
    const int holder2 = add_group(&fb.b, {axes2, r}, 'n');
    const int c0 = fb.b.count;
    convert_groups_to_dittos(&fb.b);
    if (dissolve) {
      EXPECT_EQ(fb.b.count, c0);
      for (int g : {top, axes, axes2}) {
        EXPECT_LT(fb.b.slots[g].id, 0);
        EXPECT_EQ(fb.b.slots[g].header->type, 0);
      }
      for (int a : {a1, a2, a5, a6}) EXPECT_EQ(fb.b.slots[a].header->subordinate, 'n');
      EXPECT_EQ(members(&fb.b, holder), std::vector<int>({p, a3, q, a4}));
      EXPECT_EQ(fb.b.slots[a3].header->subordinate, 'g');
      EXPECT_EQ(members(&fb.b, holder2), std::vector<int>({r}));
      for (int g : {holder, outer, holder2}) EXPECT_EQ(gco_slot_type(&fb.b, g), GCO_GROUP);
    } else {
      EXPECT_EQ(fb.b.count, c0 + 6);
      for (int g : {top, axes, holder, outer, axes2, holder2})
        EXPECT_EQ(gco_slot_type(&fb.b, g), GCO_DETAIL);
    }
    expect_round_trip(&fb.b);
  }
}

TEST(GroupDittos, OnlyAxisSystems) {
  fresh_run();
  facefix::fixture_block fb;
  const struct {
    std::vector<int> m;
    int want;
  } rows[] = {{{add_axes(&fb.b), add_axes(&fb.b)}, 1}, {{}, 1}, {{add_axes(&fb.b), add_curve(&fb.b)}, 0}};
  for (const auto& r : rows) EXPECT_EQ(group_has_only_axis_systems(&fb.b, add_group(&fb.b, r.m, 'n')), r.want);
}

// A group among its own members is reported once and left a group.
TEST(GroupDittos, GroupCycleReported) {
  fresh_run();
  facefix::fixture_block fb;
  add_curve(&fb.b);
  const int g = add_group(&fb.b, {0, 1}, 'n');
  static_cast<gco::detail*>(fb.b.slots[g].record)->ent_ids[1] = g;
  testsupport::run_log_capture log;
  convert_groups_to_dittos(&fb.b);
  EXPECT_TRUE(log.has("Error - group " + std::to_string(g) + " is a member of itself\n"));
  EXPECT_EQ(gco_slot_type(&fb.b, g), GCO_GROUP);
}
