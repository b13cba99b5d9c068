// Every type and subtype the readers' object listing walks: one object each, made in a
// shuffled order, comes back from UF_MODL_ask_object alone and then 0, as made and after
// save and open; and the drafting objects the drafting calls make are found under the pair
// of their kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// The readers' listing order (a datum axis pair twice: the readers ask for it twice).
const std::vector<std::pair<int, int>> k_table = {
    {2, 0},    {3, 0},    {3, 1},    {3, 101},  {5, 0},    {5, 1},    {6, 0},    {6, 2},
    {6, 3},    {6, 4},    {8, 0},    {9, 0},    {9, 1},    {9, 101},  {16, 0},   {17, 0},
    {18, 0},   {19, 0},   {20, 0},   {21, 0},   {22, 0},   {23, 0},   {24, 0},   {43, 0},
    {46, 0},   {46, 1},   {63, 1},   {25, 1},   {25, 2},   {25, 3},   {25, 4},   {25, 10},
    {25, 6},   {25, 7},   {25, 13},  {25, 19},  {25, 5},   {25, 14},  {25, 15},  {25, 20},
    {25, 21},  {25, 45},  {25, 16},  {247, 0},  {251, 1},  {251, 0},  {251, 4},  {26, 1},
    {26, 2},   {26, 3},   {26, 4},   {26, 5},   {26, 6},   {26, 7},   {26, 8},   {26, 9},
    {26, 10},  {26, 11},  {26, 12},  {26, 13},  {26, 14},  {26, 15},  {26, 16},  {26, 20},
    {45, 0},   {155, 0},  {155, 1},  {155, 2},  {155, 3},  {155, 4},  {155, 5},  {155, 6},
    {155, 7},  {158, 0},  {158, 1},  {158, 2},  {139, 0},  {139, 3},  {151, 0},  {197, 1},
    {197, 0},  {164, 0},  {164, 1},  {165, 0},  {165, 1},  {196, 0},  {196, 0},  {70, 0}};

struct listing_table : nx_fixture {
  tag_t part = 0;
  void reopen() {
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close_all(), 0);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("t.prt").c_str(), &part, &st), 0);
  }
};

std::vector<tag_t> listing(int type, int subtype) {
  std::vector<tag_t> out;
  tag_t t = 0;
  for (int guard = 0; guard < 100; ++guard) {
    EXPECT_EQ(UF_MODL_ask_object(type, subtype, &t), 0) << type << "/" << subtype;
    if (!t) break;
    out.push_back(t);
  }
  return out;
}

std::string handle(tag_t t) {
  char* h = UF_TAG_ask_handle_of_tag(t);
  std::string s = h ? h : "";
  UF_free(h);
  return s;
}

TEST_F(listing_table, every_pair_lists_its_one_object_then_nothing_as_made_and_reopened) {
  const double o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  tag_t child = 0, inst = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(path("child.prt").c_str(), UF_PART_metric, &child), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);

  std::vector<std::pair<int, int>> pairs;
  for (const auto& pr : k_table)
    if (pairs.empty() || std::find(pairs.begin(), pairs.end(), pr) == pairs.end())
      pairs.push_back(pr);
  // Made shuffled (a stride prime to the count), so that pid order is not table order.
  const size_t n = pairs.size();
  std::map<std::pair<int, int>, std::string> made;
  for (size_t i = 0; i < n; ++i) {
    const auto& pr = pairs[(i * 31 + 7) % n];
    ASSERT_FALSE(made.count(pr));
    tag_t t = 0;
    if (pr.first == UF_component_type) {
      ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, path("child.prt").c_str(), "", "C", o, ident,
                                              0, &inst, &st), 0);
      made[pr] = "";  // an occurrence: checked by its component data
      continue;
    }
    ASSERT_EQ(nxk_make_object(part, pr.first, pr.second, &t), 0) << pr.first << "/" << pr.second;
    made[pr] = handle(t);
  }
  ASSERT_EQ(made.size(), n);

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "after save and open" : "as made");
    for (const auto& pr : k_table) {
      const std::vector<tag_t> got = listing(pr.first, pr.second);
      ASSERT_EQ(got.size(), 1u) << pr.first << "/" << pr.second;
      if (pr.first == UF_component_type) {
        char pn[NXK_PART_NAME_BUFSIZE], rs[NXK_TEXT_BUFSIZE], name[NXK_TEXT_BUFSIZE];
        double oo[3], m[9], tr[4][4];
        ASSERT_EQ(UF_ASSEM_ask_component_data(got[0], pn, rs, name, oo, m, tr), 0);
        EXPECT_STREQ(name, "C");
        continue;
      }
      int type = 0, sub = 0;
      ASSERT_EQ(UF_OBJ_ask_type_and_subtype(got[0], &type, &sub), 0);
      EXPECT_EQ(std::make_pair(type, sub), pr);
      EXPECT_EQ(handle(got[0]), made[pr]) << pr.first << "/" << pr.second;
      // After the object itself the pair is exhausted.
      tag_t t = got[0];
      ASSERT_EQ(UF_MODL_ask_object(pr.first, pr.second, &t), 0);
      EXPECT_EQ(t, 0);
    }
    if (pass == 0) reopen();
  }
}

TEST_F(listing_table, listing_objects_are_displayable_but_gdt_is_not) {
  ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
  // The readers accept a listed object by its layer; a GD&T object has none to give.
  for (int type : {16, 24, 151, 155, 158, 164, 165, 247, 251}) {
    tag_t t = 0;
    ASSERT_EQ(nxk_make_object(part, type, 0, &t), 0) << type;
    int displayable = -1;
    ASSERT_EQ(UF_OBJ_is_displayable(t, &displayable), 0);
    EXPECT_EQ(displayable, type == 251 ? 0 : 1) << type;
    nx_obj_disp_props props;
    EXPECT_EQ(UF_OBJ_ask_display_properties(t, &props), type == 251 ? NXK_ERR_WRONG_TYPE : 0)
        << type;
    if (type != 251) {
      EXPECT_GT(props.layer, 0) << type;
    }
  }
  // Types the stand-in keeps nothing of, and subtypes past NX's 254, are still refused.
  tag_t t = 0;
  EXPECT_EQ(UF_MODL_ask_object(4, 0, &t), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_make_object(part, 152, 0, &t), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_MODL_ask_object(3, 255, &t), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_make_object(part, 3, 255, &t), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_make_object(part, 3, 254, &t), 0);
}

TEST_F(listing_table, drafting_calls_make_objects_the_listing_finds_under_their_kind) {
  ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
  nx_curve_line l;
  l.end_point[0] = 30;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  nx_drf_object a, b, pos;
  ASSERT_EQ(UF_DRF_init_object_structure(&a), 0);
  a.object_tag = line, a.object_assoc_type = UF_DRF_end_point, a.object_assoc_modifier = 1;
  b = a;
  b.object_assoc_modifier = 2;
  ASSERT_EQ(UF_DRF_init_object_structure(&pos), 0);
  pos.object_assoc_type = UF_DRF_dwg_pos;
  char row[] = "NOTE";
  char* rows[] = {row};
  const double o[3] = {5, 5, 0}, leader[3] = {0, 0, 0};
  // GD&T datums on a block's faces: each its own tolerance feature.
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  tag_t feat = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &feat), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feat, &body), 0);
  nx_list_p list = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &list), 0);
  tag_t faces[2];
  ASSERT_EQ(UF_MODL_ask_list_item(list, 0, &faces[0]), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(list, 1, &faces[1]), 0);
  ASSERT_EQ(UF_MODL_delete_list(&list), 0);
  char labels[2][2] = {"A", "B"};
  // Kinds made alternately, so that each pair's objects are not adjacent in pid order.
  std::map<std::pair<int, int>, std::vector<std::string>> made;
  for (int round = 0; round < 2; ++round) {
    tag_t t = 0;
    nx_gdt_feature f;
    ASSERT_EQ(UF_GDT_init(UF_GDT_FEATURE, &f), 0);
    f.num_faces = 1, f.faces = &faces[round];
    nx_gdt_datum d;
    ASSERT_EQ(UF_GDT_init(UF_GDT_DATUM, &d), 0);
    d.label = labels[round];
    ASSERT_EQ(UF_GDT_create_datum_identifier(&f, &d, &t), 0);
    made[{251, UF_gdt_feature_subtype}].push_back(handle(t));
    ASSERT_EQ(UF_DRF_create_horizontal_dim(&a, &b, nullptr, o, &t), 0);
    made[{UF_dimension_type, UF_dim_horizontal_subtype}].push_back(handle(t));
    ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &t), 0);
    made[{UF_drafting_entity_type, UF_draft_note_subtype}].push_back(handle(t));
    ASSERT_EQ(UF_DRF_create_label(1, rows, o, 2, &pos, leader, &t), 0);
    made[{UF_drafting_entity_type, UF_draft_label_subtype}].push_back(handle(t));
    ASSERT_EQ(UF_DRF_create_id_symbol(1, "1", "", o, 0, 0, NULL_TAG, leader, &t), 0);
    made[{UF_drafting_entity_type, UF_draft_id_symbol_subtype}].push_back(handle(t));
    ASSERT_EQ(UF_DRF_create_vertical_dim(&a, &b, nullptr, o, &t), 0);
    made[{UF_dimension_type, UF_dim_vertical_subtype}].push_back(handle(t));
  }
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "after save and open" : "as made");
    for (const auto& kv : made) {
      ASSERT_NE(std::find(k_table.begin(), k_table.end(), kv.first), k_table.end());
      std::vector<std::string> got;
      for (tag_t t : listing(kv.first.first, kv.first.second)) got.push_back(handle(t));
      EXPECT_EQ(got, kv.second) << kv.first.first << "/" << kv.first.second;
    }
    // The drafting reads answer for a listed object.
    const std::vector<tag_t> notes = listing(UF_drafting_entity_type, UF_draft_note_subtype);
    ASSERT_EQ(notes.size(), 2u);
    double origin[3] = {0, 0, 0};
    ASSERT_EQ(UF_DRF_ask_origin(notes[1], origin), 0);
    EXPECT_DOUBLE_EQ(origin[0], 5);
    EXPECT_DOUBLE_EQ(origin[1], 5);
    if (pass == 0) reopen();
  }
}

}  // namespace
