// The solid table of an NX read on stand-in parts: bodies and body occurrences with their
// prototypes and required flags, the screening of promoted prototypes, and the checks that
// record extracted and linked bodies (and suppress a body's inherited features).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/objects/ug_entity_count.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/RD_UG/ug_solid_table.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

tag_t make_block(double x) {
  const double corner[3] = {x, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t f = 0, body = 0;
  EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  return body;
}

std::vector<tag_t> features_of(tag_t body) {
  nx_list_p list = nullptr;
  EXPECT_EQ(UF_MODL_ask_body_feats(body, &list), 0);
  int n = 0;
  UF_MODL_ask_list_count(list, &n);
  std::vector<tag_t> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(list, i, &out[static_cast<size_t>(i)]);
  UF_MODL_delete_list(&list);
  return out;
}

int suppressed(tag_t feature) {
  int s = -1;
  UF_MODL_ask_suppress_feature(feature, &s);
  return s;
}

struct ug_solid_table : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    reset_ug_solid_lists();
    progress_log.debug = 1;
    env("QVL_DEBUG", "1");
    start();
  }
  void TearDown() override {
    reset_ug_solid_lists();
    reset_ug_read_state();
    write_options.smart = 0;
    ug_fixture::TearDown();
  }
  // An assembly "top.prt" with its own block and two instances of "leaf.prt" (one block);
  // [out] the leaf's body (the occurrences' prototype once the leaf is loaded).
  tag_t make_assembly(tag_t* own) {
    tag_t leaf = 0;
    EXPECT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
    make_block(0);
    EXPECT_EQ(UF_PART_save(), 0);
    tag_t top = 0;
    EXPECT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
    *own = make_block(20);
    const double rows[6] = {1, 0, 0, 0, 1, 0};
    for (double x : {0.0, 10.0}) {
      const double origin[3] = {x, 0, 0};
      tag_t inst = 0;
      nx_load_status st;
      EXPECT_EQ(UF_ASSEM_add_part_to_assembly(top, path("leaf.prt").c_str(), "", "LEAF", origin, rows,
                                              0, &inst, &st),
                0);
    }
    return top;
  }
};

// Entries in object order with prototypes and required flags; n counts every object met;
// a blanked body is not required; the occurrence count and the owner line of each occurrence.
TEST_F(ug_solid_table, lists_bodies_and_occurrences_in_object_order) {
  tag_t own = 0;
  const tag_t top = make_assembly(&own);
  const tag_t blanked = make_block(40);
  ASSERT_EQ(UF_OBJ_set_blank_status(blanked, 1), 0);
  int objects = 2;  // the two body occurrences
  for (tag_t o = 0; UF_OBJ_cycle_all(top, &o) == 0 && o;) ++objects;

  int n = 5;
  ASSERT_EQ(build_ug_solid_table(top, 0, &n), 0);
  EXPECT_EQ(n, 5 + objects);
  ASSERT_EQ(solid_table.entries.size(), 4u);
  EXPECT_EQ(solid_table.solid_count, 4);
  EXPECT_EQ(solid_table.occurrence_count, 2);
  EXPECT_EQ(solid_table.entries[0].body, own);
  EXPECT_EQ(solid_table.entries[0].prototype, 0);
  EXPECT_EQ(solid_table.entries[0].required, 1);
  EXPECT_EQ(solid_table.entries[1].body, blanked);
  EXPECT_EQ(solid_table.entries[1].required, 0);
  for (int i : {2, 3}) {
    const ug_solid_entry& e = solid_table.entries[static_cast<size_t>(i)];
    EXPECT_EQ(UF_ASSEM_is_occurrence(e.body), 1);
    EXPECT_EQ(e.prototype, UF_ASSEM_ask_prototype_of_occ(e.body));
    EXPECT_NE(e.prototype, 0);
    EXPECT_EQ(e.required, 1);
    tag_t component = 0;
    EXPECT_EQ(ask_component_of_body_occ(e.body, &component), 0);
    EXPECT_EQ(component, UF_ASSEM_ask_part_occurrence(e.body));
  }
  EXPECT_TRUE(logged("component owner = 'LEAF'")) << log();
  EXPECT_TRUE(ug_solid_lists.promotions.empty());
  tag_t none = 1;
  EXPECT_EQ(ask_component_of_body_occ(own, &none), 0);
  EXPECT_EQ(none, 0);
}

// A promoted prototype that the part does not list drops one required occurrence per
// standing: two occurrences end with neither required.
TEST_F(ug_solid_table, promoted_prototype_not_listed_drops_its_occurrences) {
  tag_t own = 0;
  const tag_t top = make_assembly(&own);
  ASSERT_EQ(nxk_answer("UF_OBJ_is_object_a_promotion", {1}), 0);
  ASSERT_EQ(nxk_answer("UF_OBJ_is_object_a_promotion", {1}), 0);
  int n = 0;
  ASSERT_EQ(build_ug_solid_table(top, 0, &n), 0);
  ASSERT_EQ(ug_solid_lists.promotions.size(), 2u);
  ASSERT_EQ(solid_table.entries.size(), 3u);
  EXPECT_EQ(solid_table.entries[0].required, 1);
  EXPECT_EQ(solid_table.entries[1].required, 0);
  EXPECT_EQ(solid_table.entries[2].required, 0);
  EXPECT_TRUE(logged("is a promotion - may not be required")) << log();
  EXPECT_TRUE(logged("INFO : revised solid processing requirements :-\n"));
}

// With smart the stage checks every entry: an EXTRACT_BODY copy met through two occurrences
// of its part is recorded once, against its prototype.
TEST_F(ug_solid_table, stage_records_an_extract_met_twice_once) {
  tag_t leaf = 0;
  ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
  const tag_t parent = make_block(0);
  tag_t feature = 0, copy = 0;
  ASSERT_EQ(nxk_create_extract_body(parent, &feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feature, &copy), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t top = 0;
  ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
  const double rows[6] = {1, 0, 0, 0, 1, 0};
  for (double x : {0.0, 10.0}) {
    const double origin[3] = {x, 0, 0};
    tag_t inst = 0;
    nx_load_status st;
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("leaf.prt").c_str(), "", "LEAF", origin, rows, 0,
                                            &inst, &st),
              0);
  }
  write_options.smart = 1;
  int n = 0;
  ASSERT_EQ(build_ug_solid_table(top, 0, &n), 0);
  ASSERT_EQ(solid_table.entries.size(), 4u);
  ASSERT_EQ(ug_solid_lists.extract_bodies.size(), 1u);
  const ug_extract_body& e = ug_solid_lists.extract_bodies[0];
  EXPECT_EQ(e.extract_tag, feature);
  EXPECT_EQ(e.body_id, static_cast<int>(copy));
  EXPECT_EQ(e.parent_body_id, -static_cast<int>(parent));
  EXPECT_TRUE(ug_solid_lists.promote_bodies.empty());
}

// The screening on hand-made tables (tags unlike positions): a prototype listed once keeps
// its occurrences; listed twice, or not at all, each standing drops the first required one.
TEST_F(ug_solid_table, promotion_screening_table) {
  const tag_t P = 7001, A = 9003, B = 9005;
  struct row {
    const char* what;
    std::vector<ug_solid_entry> table;
    std::vector<tag_t> promotions;
    std::vector<int> required;
  };
  const std::vector<row> rows = {
      {"listed once", {{P, 0, 1}, {A, P, 1}, {B, P, 1}}, {P, P}, {1, 1, 1}},
      {"not listed, two standings", {{A, P, 1}, {B, P, 1}}, {P, P}, {0, 0}},
      {"not listed, one standing", {{A, P, 1}, {B, P, 1}}, {P}, {0, 1}},
      {"listed twice", {{P, 0, 1}, {P, 0, 1}, {A, P, 1}}, {P}, {1, 1, 0}},
      {"already not required passed over", {{A, P, 0}, {B, P, 1}}, {P}, {0, 0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    solid_table.entries = r.table;
    ug_solid_lists.promotions = r.promotions;
    screen_promoted_solids();
    ASSERT_EQ(solid_table.entries.size(), r.required.size());
    for (size_t i = 0; i < r.required.size(); ++i) EXPECT_EQ(solid_table.entries[i].required, r.required[i]) << i;
  }
}

// EXTRACT_BODY features of a prototype are recorded once, with the negated tool body as
// parent; a second occurrence adds nothing; without smart nothing is recorded; a dead body -1.
TEST_F(ug_solid_table, extract_body_recorded_once) {
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("x.prt").c_str(), UF_PART_metric, &part), 0);
  const tag_t parent = make_block(0);
  tag_t feature = 0, copy = 0;
  ASSERT_EQ(nxk_create_extract_body(parent, &feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feature, &copy), 0);

  EXPECT_EQ(check_extract_body(copy, 8001), 0);
  EXPECT_TRUE(ug_solid_lists.extract_bodies.empty());
  write_options.smart = 1;
  EXPECT_EQ(check_extract_body(copy, 8001), 0);
  EXPECT_EQ(check_extract_body(copy, 8002), 0);
  ASSERT_EQ(ug_solid_lists.extract_bodies.size(), 1u);
  const ug_extract_body& e = ug_solid_lists.extract_bodies[0];
  EXPECT_EQ(e.extract_tag, feature);
  EXPECT_EQ(e.body_id, static_cast<int>(copy));
  EXPECT_EQ(e.parent_body_id, -static_cast<int>(parent));
  EXPECT_EQ(e.detail_id, -1);
  EXPECT_EQ(e.ditto_id, -1);
  EXPECT_EQ(e.num_feat, 0);
  char* name = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_name(feature, &name), 0);
  EXPECT_EQ(e.extract_name, name);
  UF_free(name);
  // A body without EXTRACT_BODY features adds nothing.
  EXPECT_EQ(check_extract_body(parent, 8003), 0);
  EXPECT_EQ(ug_solid_lists.extract_bodies.size(), 1u);

  ASSERT_EQ(UF_OBJ_delete_object(parent), 0);
  EXPECT_EQ(check_extract_body(parent, 8004), -1);
  EXPECT_TRUE(logged("<FEAT> - Body tag " + std::to_string(parent) + " is not alive\n")) << log();
}

// The suppression of a body's features: states 1 for those the reader suppressed, flag 1,
// the tool body found; a body whose features are all suppressed already keeps every state
// 2, flag 0 and an untouched part.
TEST_F(ug_solid_table, suppression_records_states_and_tool_body) {
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
  const tag_t parent = make_block(0);
  tag_t feature = 0, copy = 0;
  ASSERT_EQ(nxk_create_extract_body(parent, &feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feature, &copy), 0);
  const std::vector<tag_t> feats = features_of(copy);
  ASSERT_FALSE(feats.empty());

  ug_promote_body rec;
  tag_t tool = 0;
  ASSERT_EQ(suppress_body_features_ug(copy, {"EXTRACT_BODY"}, &rec, &tool), 0);
  EXPECT_EQ(tool, parent);
  EXPECT_EQ(rec.suppress_flag, 1);
  EXPECT_EQ(rec.num_feat, static_cast<int>(feats.size()));
  EXPECT_EQ(rec.feat_tags, feats);
  for (size_t i = 0; i < feats.size(); ++i) {
    EXPECT_EQ(rec.suppress_states[i], 1) << i;
    EXPECT_EQ(suppressed(feats[i]), 1) << i;
  }
  EXPECT_EQ(rec.feat_types[0], "EXTRACT_BODY");

  nxk_clear_calls();
  ug_promote_body again;
  ASSERT_EQ(suppress_body_features_ug(copy, {}, &again, nullptr), 0);
  EXPECT_EQ(again.suppress_flag, 0);
  EXPECT_EQ(again.suppress_states, std::vector<int>(feats.size(), 2));
  EXPECT_FALSE(called("UF_MODL_suppress_feature"));

  // No tool body among the parents of a looked-up type: -1, later features zeroed.
  ug_promote_body none;
  EXPECT_EQ(suppress_body_features_ug(parent, {"BLOCK"}, &none, nullptr), -1);
  ASSERT_EQ(none.num_feat, static_cast<int>(features_of(parent).size()));
  EXPECT_EQ(none.suppress_flag, 0);
}

// Linked bodies: the count of LINKED_BODY features; with smart the body gets one record
// whose parent is the link source (the link's tool body), and its features are suppressed;
// without smart nothing is recorded. A link whose source is gone names no tool body: -1.
// (A united tool keeps its own features, so the stand-in gives no body two links.)
TEST_F(ug_solid_table, linked_body_recorded_once) {
  tag_t src_part = 0;
  ASSERT_EQ(UF_PART_new(path("src.prt").c_str(), UF_PART_metric, &src_part), 0);
  const tag_t source = make_block(0);
  const tag_t source2 = make_block(0.5);
  const tag_t gone = make_block(60);
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("lnk.prt").c_str(), UF_PART_metric, &part), 0);
  tag_t link = 0, linked = 0, link2 = 0, linked2 = 0, link3 = 0, linked3 = 0;
  ASSERT_EQ(UF_WAVE_create_linked_body(source, 0, part, 1, &link), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(link, &linked), 0);
  ASSERT_EQ(UF_WAVE_create_linked_body(source2, 0, part, 1, &link2), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(link2, &linked2), 0);
  ASSERT_EQ(UF_MODL_unite_bodies(linked, linked2), 0);
  ASSERT_EQ(UF_WAVE_create_linked_body(gone, 0, part, 1, &link3), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(link3, &linked3), 0);
  const tag_t plain = make_block(30);

  EXPECT_EQ(check_linked_body(0, plain), 0);
  EXPECT_EQ(check_linked_body(0, linked), 1);
  EXPECT_TRUE(ug_solid_lists.promote_bodies.empty());

  write_options.smart = 1;
  EXPECT_EQ(check_linked_body(0, linked), 1);
  EXPECT_EQ(check_linked_body(0, linked), 1);  // already recorded: no second record
  ASSERT_EQ(ug_solid_lists.promote_bodies.size(), 1u);
  {
    const ug_promote_body& r = ug_solid_lists.promote_bodies[0];
    EXPECT_EQ(r.body, linked);
    EXPECT_EQ(r.parent, source);
    EXPECT_EQ(r.suppress_flag, 1);
    const std::vector<tag_t> feats = features_of(linked);
    ASSERT_EQ(feats.size(), 2u);
    EXPECT_EQ(r.feat_tags, feats);
    EXPECT_EQ(r.feat_types[0], "LINKED_BODY");
    EXPECT_EQ(r.suppress_states, std::vector<int>(feats.size(), 1));
    EXPECT_EQ(suppressed(link), 1);
  }

  ASSERT_EQ(UF_OBJ_delete_object(gone), 0);
  EXPECT_EQ(check_linked_body(0, linked3), -1);
  ASSERT_EQ(ug_solid_lists.promote_bodies.size(), 2u);
  EXPECT_EQ(ug_solid_lists.promote_bodies[1].parent, 0);
  EXPECT_EQ(ug_solid_lists.promote_bodies[1].suppress_flag, 0);
  EXPECT_EQ(suppressed(link3), 0);
  EXPECT_TRUE(logged("Can't find tool body for solid '" + std::to_string(linked3) + "'")) << log();

  ASSERT_EQ(UF_OBJ_delete_object(plain), 0);
  EXPECT_EQ(check_linked_body(0, plain), -1);
}

// A prototype NX calls a promotion is 1 (its promotion feature asked), another 0; a dead
// body -1.
TEST_F(ug_solid_table, promoted_body_check) {
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
  const tag_t body = make_block(0), proto = make_block(10);
  EXPECT_EQ(check_promoted_body(proto, body), 0);
  EXPECT_TRUE(logged("<FEAT> - solid '" + std::to_string(proto) + "' is not a promotion\n")) << log();
  ASSERT_EQ(nxk_answer("UF_OBJ_is_object_a_promotion", {1}), 0);
  EXPECT_EQ(check_promoted_body(proto, body), 1);
  EXPECT_TRUE(called("UF_MODL_ask_prom_feat_of_solid"));
  ASSERT_EQ(UF_OBJ_delete_object(body), 0);
  EXPECT_EQ(check_promoted_body(proto, body), -1);
}

}  // namespace
