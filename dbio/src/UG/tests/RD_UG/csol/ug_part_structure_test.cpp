// The part structure kept in step with the bodies read (per reference set or one entry, an
// unclaimed entry claimed, "None" when no set is valid, ranges lent by the part's entries),
// the detail of a component told apart as a promotion or link detail, promoted dittos placed
// at the component whose promotion faces are nearest, a solid copied for a second reference
// set, and the promotion predicates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/part_structure.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/vertex.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"

namespace {

// The code under test keeps its state in globals (ug_read_state, ug_solid_lists,
// ug_extract_body_count, nx_read_options), so the fixture empties the lists on both sides of a
// test, and a test fills in just the entries it needs. Reference sets are on and unique
// occurrences off unless a test's row says otherwise. The block with the cube comes from the base
// fixture, which is why the base is set up first and torn down last.
struct part_structure : ug_bodies_test {
  void SetUp() override {
    ug_bodies_test::SetUp();
    reset_ug_read_state();
    reset_ug_solid_lists();
    ug_extract_body_count = 0;
    nx_read_options.ref_set = 1;
    nx_read_options.unique_occ = 0;
    progress_log.debug = 1;
  }
  void TearDown() override {
    reset_ug_read_state();
    reset_ug_solid_lists();
    ug_extract_body_count = 0;
    ug_bodies_test::TearDown();
  }
  // A body tag of -1 makes the entry unclaimed, and a start and end of -1 mean that it has no
  // range to lend. occ_tag is left at its default, so a test that matches by occurrence must set
  // it afterwards.
  static ug_part_struc entry(const char* part, const char* refset, int detail, int body, int start = -1, int end = -1) {
    ug_part_struc p;
    p.part_name = part;
    p.refset_name = refset;
    p.gco_detail_id = detail;
    p.body_tag = body;
    p.start_ngco = start;
    p.end_ngco = end;
    return p;
  }
  // Makes a 10 x 10 x 10 block with its corner at (x, 0, 0), so x = 100 spans 100 to 110. The tag
  // returned is the feature's, not the body's, since the promotion code asks for faces by feature.
  // NX takes the lengths as writable strings, hence the casts.
  static tag_t block_feature(double x) {
    const double corner[3] = {x, 0, 0};
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("10"), const_cast<char*>("10")};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    return f;
  }
  // A ditto of `detail` appended to the block (slot id unlike its index).
  int add_ditto(int detail) {
    // The first nine numbers are the rotation and the last three the origin, so transform[9] is
    // the x of the origin. It stays 0 until a ditto is placed, which is how the tests see that one
    // was not moved.
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(grow_gco_block(&block, block.count + 1), 0);
    // The new index is the old count. The slot is addressed only after the block has grown,
    // because before that the index may lie past its end.
    const int at = block.count++;
    gco_slot& s = block.slots[at];
    s.id = 7000 + at;
    s.header = create_entity_header(600, GCO_DITTO, 1, 'm', 'y', 'y', 'n');
    s.record = create_ditto(2710, detail, 1.0, identity);
    return at;
  }
  // The record is looked up by index on each call, so no pointer is held while the block grows.
  // The cast is unchecked: the index must be one that add_ditto gave.
  gco::ditto* ditto_at(int at) { return static_cast<gco::ditto*>(block.slots[at].record); }
  // The name's prefix tells the kind of extract (PROMOTION, LINKED_BODY, EXTRACT_BODY), and ditto
  // is a slot index, not a slot id. The sign of ditto_id carries state: placing the ditto negates
  // it, so only a positive one is still free.
  static ug_extract_body promotion(tag_t feature, int detail, int ditto, const char* name = "PROMOTION(3)") {
    ug_extract_body e;
    e.extract_tag = feature;
    e.extract_name = name;
    e.detail_id = detail;
    e.ditto_id = ditto;
    return e;
  }
  // A quarter turn about z with origin (x, y, z). As the rotation differs from the identity that
  // add_ditto writes, comparing all twelve numbers shows that the whole transform was taken over
  // and not just the origin.
  static std::vector<double> placement(double x, double y, double z) {
    return {0, 1, 0, -1, 0, 0, 0, 0, 1, x, y, z};
  }
};

// No list of valid sets: the body's own sets stand (not one "None" entry for all).
TEST_F(part_structure, a_body_gets_an_entry_per_reference_set_or_one_without) {
  // With reference sets on, the two names give two entries in the order of the names. With them
  // off, the names are ignored and a single entry with an empty set name is made.
  struct row {
    int ref_set;
    std::vector<std::string> want;
  } rows[] = {{1, {"MODEL", "LIGHT"}}, {0, {""}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.ref_set);
    // Without this the second row would still see the entries that the first row made for the same
    // part and body.
    ug_read_state.part_struc.clear();
    nx_read_options.ref_set = r.ref_set;
    std::vector<std::string> names = {"MODEL", "LIGHT"};
    int detail = -1;
    ug_part_struc* out = nullptr;
    ASSERT_EQ(update_part_struc("p.prt", 4242, 17, names, &detail, &out), 0);
    ASSERT_EQ(ug_read_state.part_struc.size(), r.want.size());
    for (size_t i = 0; i < r.want.size(); ++i) {
      const ug_part_struc& p = ug_read_state.part_struc[i];
      EXPECT_EQ(p.part_name, "p.prt");
      EXPECT_EQ(p.refset_name, r.want[i]);
      EXPECT_EQ(p.body_tag, 4242);
      // No detail exists yet for a new entry, so its id is -1, and the caller's detail stays -1
      // too. The 17 passed in becomes both ends of the range, as no earlier entry of the part can
      // lend one.
      EXPECT_EQ(p.gco_detail_id, -1);
      EXPECT_EQ(p.occ_tag, -1);
      EXPECT_EQ(p.start_ngco, 17);
      EXPECT_EQ(p.end_ngco, 17);
    }
    // The result points into the vector at the last entry added, so it holds only until part_struc
    // grows again.
    EXPECT_EQ(out, &ug_read_state.part_struc.back());
    EXPECT_EQ(detail, -1);
  }
}

TEST_F(part_structure, an_unclaimed_entry_is_claimed_and_a_known_one_gives_its_detail) {
  // Index 0 has the right set but another part, index 1 the right part but another set and a body
  // already, and index 2 matches both and is free. Only the last may be claimed, and its detail 5
  // is handed back.
  ug_read_state.part_struc = {entry("q.prt", "MODEL", 3, -1), entry("p.prt", "LIGHT", 9, 11, 40, 50),
                              entry("p.prt", "MODEL", 5, -1)};
  std::vector<std::string> names = {"MODEL"};
  int detail = -1;
  ug_part_struc* out = nullptr;
  ASSERT_EQ(update_part_struc("p.prt", 4242, 17, names, &detail, &out), 0);
  ASSERT_EQ(ug_read_state.part_struc.size(), 3u);
  EXPECT_EQ(out, &ug_read_state.part_struc[2]);
  EXPECT_EQ(out->body_tag, 4242);
  EXPECT_EQ(detail, 5);
  EXPECT_EQ(ug_read_state.part_struc[0].body_tag, -1);  // another part's entry is left alone
  // Asked again: found, the detail given, nothing added.
  detail = -1;
  ASSERT_EQ(update_part_struc("p.prt", 4242, 30, names, &detail, &out), 0);
  EXPECT_EQ(ug_read_state.part_struc.size(), 3u);
  EXPECT_EQ(detail, 5);
  EXPECT_TRUE(logged("<FEAT> - detail 5 already created\n")) << log();
  // Another body of the part under a new set: appended with the range the part's entry lends.
  names = {"SIMPLE"};
  ASSERT_EQ(update_part_struc("p.prt", 5353, 30, names, &detail, &out), 0);
  ASSERT_EQ(ug_read_state.part_struc.size(), 4u);
  EXPECT_EQ(out->refset_name, "SIMPLE");
  // The 30 passed in is not used here: the range 40 to 50 comes from the LIGHT entry at index 1,
  // although that entry belongs to body 11.
  EXPECT_EQ(out->start_ngco, 40);
  EXPECT_EQ(out->end_ngco, 50);
}

TEST_F(part_structure, with_no_valid_set_the_body_is_recorded_under_none) {
  ug_valid_refset v;
  v.part_name = "p.prt";
  v.refset_name = "FINAL";
  // A single entry in this list is enough to turn the check on. Only FINAL is valid for p.prt, so
  // both names the body brings are refused.
  ug_read_state.valid_refsets.push_back(v);
  std::vector<std::string> names = {"MODEL", "LIGHT"};
  int detail = -1;
  ug_part_struc* out = nullptr;
  ASSERT_EQ(update_part_struc("p.prt", 4242, 3, names, &detail, &out), 0);
  // The caller's vector is rewritten in place, so a caller that needs the original names
  // afterwards must keep its own copy. That is also why the names are filled in again before the
  // next call.
  EXPECT_EQ(names, std::vector<std::string>{"None"});
  ASSERT_EQ(ug_read_state.part_struc.size(), 1u);
  EXPECT_EQ(ug_read_state.part_struc[0].refset_name, "None");
  EXPECT_TRUE(logged("<INFO> - Refset 'MODEL' in part 'p.prt is NOT a valid refset\n")) << log();
  // One valid name: the others are skipped.
  ug_read_state.part_struc.clear();
  names = {"MODEL", "FINAL"};
  ASSERT_EQ(update_part_struc("p.prt", 4242, 3, names, &detail, &out), 0);
  ASSERT_EQ(ug_read_state.part_struc.size(), 1u);
  EXPECT_EQ(ug_read_state.part_struc[0].refset_name, "FINAL");
}

TEST_F(part_structure, the_top_part_records_only_parents_of_extract_bodies) {
  // A part name equal to input_part marks the top part. Its bodies are passed over with a return
  // of 0, so success alone does not mean that an entry was made and out was set.
  ug_read_state.input_part = "top.prt";
  std::vector<std::string> names = {"MODEL"};
  int detail = -1;
  ug_part_struc* out = nullptr;
  ASSERT_EQ(update_part_struc("top.prt", 4242, 3, names, &detail, &out), 0);
  EXPECT_TRUE(ug_read_state.part_struc.empty());
  // The count is held apart from the list, so the test sets both. Body 4242 is still skipped
  // because the one extract names 5353 as its parent, and the same call with 5353 then adds the
  // entry.
  ug_extract_body_count = 1;
  ug_extract_body e = promotion(77, -1, -1, "EXTRACT_BODY(4)");
  e.parent_body_id = 5353;
  ug_solid_lists.extract_bodies.push_back(e);
  ASSERT_EQ(update_part_struc("top.prt", 4242, 3, names, &detail, &out), 0);
  EXPECT_TRUE(ug_read_state.part_struc.empty());
  ASSERT_EQ(update_part_struc("top.prt", 5353, 3, names, &detail, &out), 0);
  ASSERT_EQ(ug_read_state.part_struc.size(), 1u);
  EXPECT_EQ(out->body_tag, 5353);
}

TEST_F(part_structure, the_detail_of_a_component_and_its_kind) {
  // p.prt has two entries so that the key in use decides between detail 4 and 8. t.prt has an
  // entry without a detail, which must give the same failure as no entry at all.
  ug_read_state.part_struc = {entry("p.prt", "MODEL", 4, 1), entry("p.prt", "LIGHT", 8, 1),
                              entry("r.prt", "MODEL", 12, 2), entry("s.prt", "MODEL", 20, 3), entry("t.prt", "MODEL", -1, 4)};
  ug_read_state.part_struc[0].occ_tag = 600;
  ug_read_state.part_struc[1].occ_tag = 601;
  // Detail 4 is listed as well, but under EXTRACT_BODY. It must still count as an ordinary detail,
  // so being in the list is not enough: the kind in the name decides.
  ug_solid_lists.extract_bodies = {promotion(70, 12, -1, "PROMOTION(2)"), promotion(71, 20, -1, "LINKED_BODY(5)"),
                                   promotion(72, 4, -1, "EXTRACT_BODY(1)")};
  struct row {
    const char* part;
    tag_t occ;
    const char* refset;
    int unique_occ, ref_set;
    // A result of 1 is an ordinary detail, 0 a promotion or link detail, and -1 none found. The
    // key follows the options: the set name with ref_set, the occurrence with unique_occ (600
    // gives 4, 602 nothing), otherwise the part name alone, where the later entry's 8 is given
    // rather than 4.
    int result, detail;
  } rows[] = {
      {"p.prt", 0, "LIGHT", 0, 1, 1, 8},   {"p.prt", 0, "MODEL", 0, 1, 1, 4},  {"p.prt", 600, "", 1, 0, 1, 4},
      {"p.prt", 0, "", 0, 0, 1, 8},        {"r.prt", 0, "MODEL", 0, 1, 0, 12}, {"s.prt", 0, "MODEL", 0, 1, 0, 20},
      {"t.prt", 0, "MODEL", 0, 1, -1, -7}, {"p.prt", 602, "", 1, 0, -1, -7},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.part) + " " + r.refset + " " + std::to_string(r.occ));
    nx_read_options.unique_occ = r.unique_occ;
    nx_read_options.ref_set = r.ref_set;
    // A value no entry holds, so the -1 rows can show that the output is left untouched on
    // failure.
    int detail = -7;
    EXPECT_EQ(find_ditto_detail(r.part, r.occ, r.refset, &detail), r.result);
    EXPECT_EQ(detail, r.detail);
  }
  EXPECT_TRUE(logged("<FEAT> - Detail '12' is a PROMOTION detail id\n"));
  EXPECT_TRUE(logged("<FEAT> - Detail '20' is a LINKED_BODY detail id\n"));
  EXPECT_TRUE(logged("Error obtaining detail number for ditto\n"));
}

// Two promotions of one detail, one near x = 0, one near x = 100: each component takes the
// ditto of the promotion nearest its origin, the next one the other, then none is left.
TEST_F(part_structure, components_of_a_promotion_detail_take_the_nearest_dittos) {
  const tag_t near0 = block_feature(0), near100 = block_feature(100);
  const int detail = 1;
  const int d0 = add_ditto(detail), d100 = add_ditto(detail);
  ug_solid_lists.extract_bodies = {promotion(near0, detail, d0), promotion(near100, detail, d100)};
  // The origin (104, 2, 3) lies within the block spanning x 100 to 110, so d100 is nearest
  // although it comes second in the list. The origin (1, 1, 1) lies within the block at 0, whose
  // ditto d0 is then the only one left.
  const std::vector<double> first = placement(104, 2, 3), second = placement(1, 1, 1), third = placement(0, 0, 0);
  ASSERT_EQ(place_promoted_ditto(block.slots, block.count, detail, first.data(), 2.5), 0) << log();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(ditto_at(d100)->transform[i], first[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(ditto_at(d100)->scale, 2.5);
  // The negated index marks the ditto as taken while still telling which slot it was. This keeps a
  // later component of the same detail from moving it again.
  EXPECT_EQ(ug_solid_lists.extract_bodies[1].ditto_id, -d100);
  EXPECT_EQ(ditto_at(d0)->transform[9], 0);  // the other one is not moved
  // The second component gets the ditto left, though its origin is nearer the other block.
  ASSERT_EQ(place_promoted_ditto(block.slots, block.count, detail, second.data(), 1.0), 0);
  EXPECT_EQ(ditto_at(d0)->transform[9], 1);
  EXPECT_EQ(ug_solid_lists.extract_bodies[0].ditto_id, -d0);
  // None left: -1, nothing changed.
  EXPECT_EQ(place_promoted_ditto(block.slots, block.count, detail, third.data(), 1.0), -1);
  EXPECT_EQ(ditto_at(d0)->transform[9], 1);
  EXPECT_EQ(ditto_at(d100)->transform[9], 104);
}

// A face point at the origin ends that candidate's face search; the other is searched in full.
TEST_F(part_structure, a_face_point_at_the_origin_ends_the_search) {
  const tag_t a = block_feature(0), b = block_feature(100);
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_faces(a, &faces), 0);
  int n_faces = 0;
  UF_MODL_ask_list_count(faces, &n_faces);
  tag_t face = 0;
  UF_MODL_ask_list_item(faces, 0, &face);
  UF_MODL_delete_list(&faces);
  // With a single face, stopping early and searching in full would make the same number of calls,
  // and the count below would prove nothing.
  ASSERT_GT(n_faces, 1);
  int type = 0, norm = 0;
  double point[3], dir[3], box[6], radius, rad_data;
  ASSERT_EQ(UF_MODL_ask_face_data(face, &type, point, dir, box, &radius, &rad_data, &norm), 0);
  const int da = add_ditto(1), db = add_ditto(1);
  ug_solid_lists.extract_bodies = {promotion(a, 1, da), promotion(b, 1, db)};
  const std::vector<double> at = placement(point[0], point[1], point[2]);
  // The test itself has just called UF_MODL_ask_face_data to get the point, so the record is
  // cleared to count only the calls of the placement.
  nxk_clear_calls();
  ASSERT_EQ(place_promoted_ditto(block.slots, block.count, 1, at.data(), 1.0), 0);
  int asked = 0;
  for (const std::string& r : routines()) asked += r == "UF_MODL_ask_face_data";
  // Candidate a stops after its first face, which is at distance zero, and b is asked for each of
  // its faces. Both are blocks of one shape, so a's count serves for b: with six faces that makes
  // 1 + 6 = 7 calls.
  EXPECT_EQ(asked, 1 + n_faces);
  EXPECT_EQ(ditto_at(da)->transform[9], point[0]);
}

TEST_F(part_structure, a_chosen_slot_that_is_no_ditto_of_the_detail_changes_nothing) {
  const tag_t a = block_feature(0);
  const int other = add_ditto(9);
  const std::vector<double> at = placement(5, 5, 5);
  struct row {
    int ditto;
    const char* message;
  } rows[] = {{other, "<FEAT> - Error - detail '1' for ditto "}, {cube.solid, "<FEAT> - Error - gco id "},
              {block.count + 50, "<FEAT> - Error - gco id "}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.ditto);
    ug_solid_lists.extract_bodies = {promotion(a, 1, r.ditto)};
    EXPECT_EQ(place_promoted_ditto(block.slots, block.count, 1, at.data(), 1.0), -1);
    EXPECT_TRUE(logged(r.message));
    EXPECT_EQ(ug_solid_lists.extract_bodies[0].ditto_id, r.ditto);
  }
  EXPECT_EQ(ditto_at(other)->transform[9], 0);
  // A failing face query: its code, nothing moved.
  const int mine = add_ditto(1);
  ug_solid_lists.extract_bodies = {promotion(a, 1, mine)};
  // The injected code must come back unchanged, distinct from the -1 for no usable ditto. The
  // candidate keeps its positive ditto_id and so is still free.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_face_data", 2, 990010, 0), 0);
  EXPECT_EQ(place_promoted_ditto(block.slots, block.count, 1, at.data(), 1.0), 990010);
  EXPECT_EQ(ditto_at(mine)->transform[9], 0);
  EXPECT_EQ(ug_solid_lists.extract_bodies[0].ditto_id, mine);
}

// The cube read for reference set MODEL sits in its detail; read again for LIGHT it is
// copied with its faces, edges and vertices to the end of the block under new gco ids.
TEST_F(part_structure, a_repeated_solid_is_copied_with_new_ids_and_usage_n) {
  const int body = 4242;
  // The solid is found by its slot id, which holds the body tag. The flag 'g' is set so that the
  // 'n' on the copy can be seen to be written and not carried over.
  block.slots[cube.solid].id = body;
  block.slots[cube.solid].header->subordinate = 'g';
  ASSERT_EQ(grow_gco_block(&block, block.count + 1), 0);
  const int detail = block.count++;
  const int32_t members[1] = {cube.solid};
  block.slots[detail].id = 8800;
  block.slots[detail].header = create_entity_header(600, GCO_DETAIL, 1, 'm', 'y', 'y', 'n');
  block.slots[detail].record = create_detail(2700, 1, members);
  ug_read_state.part_struc = {entry("p.prt", "MODEL", detail, body)};
  // Sized after the detail was appended, so the flags cover the whole block as it stands before
  // the copy.
  std::vector<char> flags(static_cast<size_t>(block.count), 0);
  ASSERT_EQ(mark_brep_members(&block, cube.solid, 0, flags), 0);
  int used = 0;
  for (char f : flags) used += f ? 1 : 0;

  EXPECT_EQ(copy_repeated_solid("p.prt", "MODEL", body, &block), 0);  // same set: nothing
  EXPECT_EQ(copy_repeated_solid("p.prt", "LIGHT", 99, &block), 0);    // no such solid
  const int before = block.count;
  ASSERT_EQ(copy_repeated_solid("p.prt", "LIGHT", body, &block), 1) << log();
  // The marked members do not include the solid itself, hence the extra 1. The copy of the solid
  // comes first, at the old count, and that is why it can be addressed as slots[before] below.
  ASSERT_EQ(block.count, before + 1 + used);  // the solid, then what it uses
  const gco_slot& copy = block.slots[before];
  ASSERT_NE(copy.header, nullptr);
  EXPECT_EQ(copy.header->type, GCO_BSOLID);
  EXPECT_EQ(copy.header->subordinate, 'n');
  // Copy and original share the body tag as slot id, so only the slot index tells them apart.
  EXPECT_EQ(copy.id, body);
  EXPECT_EQ(block.slots[cube.solid].header->subordinate, 'g');  // the original is kept
  // Every sub-entity of the copy lies in the new range, and its vertices are the cube's.
  std::vector<char> copied(static_cast<size_t>(block.count), 0);
  ASSERT_EQ(mark_brep_members(&block, before, 0, copied), 0);
  std::vector<std::vector<double>> old_points, new_points;
  for (int i = 0; i < block.count; ++i) {
    // The index test has to come first: flags has the length of the old block, and i runs on into
    // the copied range.
    const bool was = i < before && flags[static_cast<size_t>(i)];
    const bool now = copied[static_cast<size_t>(i)] != 0;
    if (now) {
      EXPECT_GE(i, before);
    }
    const gco_slot& s = block.slots[i];
    if ((!was && !now) || !s.header || s.header->type != GCO_VERTEX) continue;
    const auto* v = static_cast<const gco::vertex*>(s.record);
    (now ? new_points : old_points).push_back({v->org[0], v->org[1], v->org[2]});
  }
  // Sorted because the order in which vertices were copied does not matter, only that the same
  // eight corners are there.
  std::sort(old_points.begin(), old_points.end());
  std::sort(new_points.begin(), new_points.end());
  EXPECT_EQ(new_points.size(), 8u);
  EXPECT_EQ(new_points, old_points);
}

TEST_F(part_structure, promotion_predicates) {
  ug_promote_body linked, promoted;
  linked.body = 10;
  linked.parent = 11;
  // The link type is second in the list, so the whole list has to be searched and not just its
  // first type.
  linked.feat_types = {"BLOCK", "LINKED_BODY"};
  promoted.body = 20;
  promoted.parent = 21;
  promoted.feat_types = {"PROMOTION"};
  ug_solid_lists.promote_bodies = {linked, promoted};
  ug_extract_body e = promotion(77, -1, -1, "EXTRACT_BODY(4)");
  e.body_id = 30;
  e.parent_body_id = 31;
  ug_solid_lists.extract_bodies = {e};
  struct row {
    tag_t tag;
    int related, parent;
  } rows[] = {{11, 1, 1}, {21, 0, 1}, {10, 0, 0}, {30, 1, 0}, {31, 1, 0}, {99, 0, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.tag);
    EXPECT_EQ(is_promotion_related_body(r.tag), r.related);
    EXPECT_EQ(is_promote_parent_body(r.tag), r.parent);
  }
  const tag_t f = block_feature(0);
  EXPECT_EQ(is_brep_feature(f), 0);
  EXPECT_TRUE(logged("<INFO> - Feat " + std::to_string(f) + " is type 'BLOCK'\n")) << log();
  // A failed type query also answers 0, so the caller cannot tell it from a feature of another
  // type except by the log.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_feat_type", 1, 990001, 0), 0);
  EXPECT_EQ(is_brep_feature(f), 0);
  EXPECT_TRUE(logged("UF_MODL_ask_feat_type in BREP check"));
}

}  // namespace
