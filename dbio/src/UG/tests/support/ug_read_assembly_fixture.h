#pragma once
// A stand-in NX assembly for the read leg's assembly tests, made by UF calls and saved:
//
//   top.prt (mm)  A1, A2  a.prt through "BODY"   (A2 turned 90 degrees about Z)
//                 A3      a.prt through "LIGHT"
//                 B1      b.prt through "R"      (R: origin moved, turned 90 degrees about Z)
//                 CH      c.prt, its occurrence blanked (hidden)
//                 D1      d.prt, whose file is removed (missing)
//                 E1      e.prt through "Empty"
//   b.prt (inch)  C1      c.prt at (1, 2, 3) inches; R holds C1 and a line
//   a.prt (mm)    a block (in BODY and LIGHT), a point (in BODY), a point in no set
//   c.prt, d.prt, e.prt (mm): one point each
//
// After SetUp the NX session runs, top is the displayed part, the read state is reset and
// then holds what the root records (record_root); the call log is cleared.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

struct ug_read_assembly_fixture : ug_fixture {
  std::string top_file, a_file, b_file, c_file, d_file, e_file;
  tag_t top = 0, a = 0, b = 0, c = 0, e = 0;
  tag_t a_body = 0, a_point = 0, a_loose = 0, a_set_body = 0, a_set_light = 0;
  tag_t b_line = 0, b_set_r = 0, inst_c1 = 0;
  tag_t inst_a1 = 0, inst_a2 = 0, inst_a3 = 0, inst_b1 = 0, inst_ch = 0, inst_d1 = 0, inst_e1 = 0;
  tag_t root_occ = 0;
  tag_t occ_a1 = 0, occ_a2 = 0, occ_a3 = 0, occ_b1 = 0, occ_ch = 0, occ_d1 = 0, occ_e1 = 0;
  tag_t occ_c1 = 0;  // C1 under B1

  // Placements in top (mm) and in b (inch); R's frame in b (inch).
  static constexpr double a1_at[3] = {100, 0, 0}, a2_at[3] = {0, 50, 0}, a3_at[3] = {0, 0, 70};
  static constexpr double b1_at[3] = {10, 20, 30}, c1_at[3] = {1, 2, 3};
  static constexpr double r_origin[3] = {2, 3, 0};
  static constexpr double r_rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // X along Y
  static constexpr double ident[6] = {1, 0, 0, 0, 1, 0}, turned[6] = {0, 1, 0, -1, 0, 0};

  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    top_file = path("top.prt"), a_file = path("a.prt"), b_file = path("b.prt");
    c_file = path("c.prt"), d_file = path("d.prt"), e_file = path("e.prt");
    const double at[3] = {1, 1, 1}, zero[3] = {0, 0, 0}, unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t p = 0, f = 0;
    nx_load_status st;
    // Leaves.
    ASSERT_EQ(UF_PART_new(c_file.c_str(), UF_PART_metric, &c), 0);
    ASSERT_EQ(UF_CURVE_create_point(at, &p), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    tag_t d = 0;
    ASSERT_EQ(UF_PART_new(d_file.c_str(), UF_PART_metric, &d), 0);
    ASSERT_EQ(UF_CURVE_create_point(at, &p), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_new(e_file.c_str(), UF_PART_metric, &e), 0);
    ASSERT_EQ(UF_CURVE_create_point(at, &p), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    // A: a block in both sets, a point in BODY, a point in none.
    ASSERT_EQ(UF_PART_new(a_file.c_str(), UF_PART_metric, &a), 0);
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("10"), const_cast<char*>("10")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, zero, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &a_body), 0);
    ASSERT_EQ(UF_CURVE_create_point(at, &a_point), 0);
    ASSERT_EQ(UF_CURVE_create_point(zero, &a_loose), 0);
    const tag_t body_members[2] = {a_body, a_point};
    ASSERT_EQ(UF_ASSEM_create_ref_set("BODY", zero, unit, body_members, 2, &a_set_body), 0);
    ASSERT_EQ(UF_ASSEM_create_ref_set("LIGHT", zero, unit, &a_body, 1, &a_set_light), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    // B, an inch sub-assembly of C, with reference set R.
    ASSERT_EQ(UF_PART_new(b_file.c_str(), UF_PART_english, &b), 0);
    nx_curve_line line{{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(UF_CURVE_create_line(&line, &b_line), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(b, c_file.c_str(), "", "C1", c1_at, ident, 0, &inst_c1, &st), 0);
    const tag_t r_members[2] = {b_line, inst_c1};
    ASSERT_EQ(UF_ASSEM_create_ref_set("R", r_origin, r_rows, r_members, 2, &b_set_r), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    // The top assembly.
    ASSERT_EQ(UF_PART_new(top_file.c_str(), UF_PART_metric, &top), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, a_file.c_str(), "BODY", "A1", a1_at, ident, 0, &inst_a1, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, a_file.c_str(), "BODY", "A2", a2_at, turned, 0, &inst_a2, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, a_file.c_str(), "LIGHT", "A3", a3_at, ident, 0, &inst_a3, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, b_file.c_str(), "R", "B1", b1_at, ident, 0, &inst_b1, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, c_file.c_str(), "", "CH", zero, ident, 0, &inst_ch, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, d_file.c_str(), "", "D1", zero, ident, 0, &inst_d1, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, e_file.c_str(), "Empty", "E1", zero, ident, 0, &inst_e1, &st), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    std::filesystem::remove(d_file);
    root_occ = UF_ASSEM_ask_root_part_occ(top);
    ASSERT_NE(root_occ, 0);
    occ_a1 = occ_of(root_occ, inst_a1), occ_a2 = occ_of(root_occ, inst_a2);
    occ_a3 = occ_of(root_occ, inst_a3), occ_b1 = occ_of(root_occ, inst_b1);
    occ_ch = occ_of(root_occ, inst_ch), occ_d1 = occ_of(root_occ, inst_d1);
    occ_e1 = occ_of(root_occ, inst_e1), occ_c1 = occ_of(occ_b1, inst_c1);
    ASSERT_NE(occ_c1, 0);
    ASSERT_EQ(UF_OBJ_set_blank_status(occ_ch, 1), 0);
    record_root();
    nxk_clear_calls();
  }
  void TearDown() override {
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // What the root sets before an assembly read: the input part, its root occurrence and the
  // default colours (a component in one of them counts as uncoloured).
  void record_root() {
    ug_read_state.input_part = top_file;
    ug_read_state.root_part_occ = root_occ;
    get_default_object_colours(&ug_read_state.default_object_colour,
                               &ug_read_state.default_creation_colour);
  }
  // The occurrence of `instance` under part occurrence `parent`.
  static tag_t occ_of(tag_t parent, tag_t instance) { return UF_ASSEM_ask_part_occ_of_inst(parent, instance); }
};
