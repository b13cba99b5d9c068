// Smart scalars and points, assembly-context transforms and WAVE linked bodies: values,
// refusals, the part file (save-open-save identical, broken references refused).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct smart : nx_fixture {
  static void write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // The fields of the first record of `kind` whose first field is `pid`.
  static std::vector<std::string> record(const std::string& file, const std::string& kind,
                                         const std::string& pid) {
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_file(file.c_str(), &recs, &fault), 0) << fault;
    for (const nxk_prt_record& r : recs)
      if (r.kind == kind && !r.fields.empty() && r.fields[0] == pid) return r.fields;
    return {};
  }
  static std::string pid_of(tag_t t) {
    // The call log names objects "#<pid>".
    nxk_clear_calls();
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(t, &type, &subtype);
    const std::string args = nxk_calls().back().args;
    return args.substr(1, args.find_first_not_of("0123456789", 1) - 1);
  }
};

TEST_F(smart, a_point_of_three_scalars_keeps_them_and_round_trips) {
  tag_t part = 0, other = 0, sx = 0, sy = 0, sz = 0, foreign = 0, point = 0, line = 0;
  ASSERT_EQ(UF_PART_new(path("o.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_SO_create_scalar_double(other, 0, 1.0, &foreign), 0);
  ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
  ASSERT_EQ(UF_SO_create_scalar_double(part, 0, 1.5, &sx), 0);
  ASSERT_EQ(UF_SO_create_scalar_double(part, 0, -2.0, &sy), 0);
  ASSERT_EQ(UF_SO_create_scalar_double(sx, 0, 1e3, &sz), 0);  // an object of the part will do
  double v = 0;
  ASSERT_EQ(UF_SO_ask_double_of_scalar(sz, &v), 0);
  EXPECT_EQ(v, 1e3);
  tag_t t = 0;
  const double nan = std::nan("");
  struct bad {
    tag_t object;
    int option;
    double value;
    int status;
  } bads[] = {{part, 4, 1.0, NXK_ERR_INVALID_ARG}, {part, -1, 1.0, NXK_ERR_INVALID_ARG},
              {part, 0, nan, NXK_ERR_INVALID_ARG}, {part, 0, INFINITY, NXK_ERR_INVALID_ARG},
              {123456, 0, 1.0, NXK_ERR_BAD_TAG}};
  for (const bad& b : bads) {
    EXPECT_EQ(UF_SO_create_scalar_double(b.object, b.option, b.value, &t), b.status) << b.option;
    EXPECT_EQ(t, 0);
  }
  const double a[3] = {0, 0, 0}, e[3] = {1, 0, 0};
  nx_curve_line l{{a[0], a[1], a[2]}, {e[0], e[1], e[2]}};
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  const tag_t with_line[3] = {sx, line, sz}, with_foreign[3] = {sx, sy, foreign};
  EXPECT_EQ(UF_SO_create_point_3_scalars(part, 3, with_line, &t), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_SO_create_point_3_scalars(part, 3, with_foreign, &t), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(t, 0);
  const tag_t xyz[3] = {sx, sy, sz};
  ASSERT_EQ(UF_SO_create_point_3_scalars(part, 3, xyz, &point), 0);
  int type = 0, subtype = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(point, &type, &subtype), 0);
  EXPECT_EQ(type, UF_point_type);
  // A scalar a point stands on stays.
  EXPECT_EQ(UF_OBJ_delete_object(sy), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::vector<std::string> g = record(path("s.prt"), "G", pid_of(point));
  ASSERT_EQ(g.size(), 11u);
  EXPECT_EQ(g[1], "POINT");
  EXPECT_EQ((std::vector<std::string>(g.begin() + 2, g.end())),
            (std::vector<std::string>{"0", "3", pid_of(sx), pid_of(sy), pid_of(sz), "3", "1.5", "-2", "1000"}));
  const std::string text = read(path("s.prt")), px = pid_of(sx);
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("s.prt").c_str(), &again, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("s2.prt").c_str()), 0);
  EXPECT_EQ(read(path("s2.prt")), text);
  // A smart point naming something other than a scalar is refused.
  const std::string scalar_o = "O " + px + " 310 ";
  std::string broken = text;
  broken.replace(broken.find(scalar_o), scalar_o.size(), "O " + px + " 2 ");
  const std::string scalar_g = "G " + px + " SCALAR 1 0 0 1 1.5";
  broken.replace(broken.find(scalar_g), scalar_g.size(), "G " + px + " POINT 0 0 3 1.5 0 0");
  write(path("b.prt"), broken);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_file(path("b.prt").c_str(), &recs, &fault), NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("a smart point's scalar pid names no scalar"), std::string::npos) << fault;
}

// A leaf holding a block (1, 2, 3) + (4, 5, 6) placed in a top part turned a quarter about Z
// ((x, y, z) -> (-y, x, z)) at (100, 0, 0).
struct linked : smart {
  tag_t leaf = 0, top = 0, body = 0, occ = 0;
  void SetUp() override {
    smart::SetUp();
    tag_t f = 0, inst = 0;
    ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
    const double corner[3] = {1, 2, 3};
    char* lens[3] = {const_cast<char*>("4"), const_cast<char*>("5"), const_cast<char*>("6")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
    const double o[3] = {100, 0, 0}, turned[6] = {0, 1, 0, -1, 0, 0};
    nx_load_status st;
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("leaf.prt").c_str(), "", "L", o, turned, 0,
                                            &inst, &st), 0);
    occ = UF_ASSEM_ask_part_occ_of_inst(UF_ASSEM_ask_root_part_occ(top), inst);
    ASSERT_NE(occ, 0);
  }
  static void centre_of(tag_t b, double c[3], double* volume) {
    double props[47], stats[13];
    const double acc = 0.99;
    ASSERT_EQ(UF_MODL_ask_mass_props_3d(&b, 1, 1, 4, 0.0, 1, &acc, props, stats), 0);
    for (int i = 0; i < 3; ++i) c[i] = props[3 + i] * 1000;
    *volume = props[1] * 1e9;
  }
};

TEST_F(linked, a_linked_body_lies_where_the_occurrence_places_its_prototype) {
  tag_t xform = 0, feature = 0, made = 0;
  ASSERT_EQ(UF_SO_create_xform_assy_ctxt(top, occ, 0, &xform), 0);
  double map[12];
  ASSERT_EQ(UF_SO_ask_xform_matrix(xform, map), 0);
  const double want[12] = {0, -1, 0, 100, 1, 0, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(map[i], want[i], 1e-12) << i;
  ASSERT_EQ(UF_WAVE_create_linked_body(body, xform, top, 1, &feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feature, &made), 0);
  tag_t owner = 0;
  ASSERT_EQ(UF_OBJ_ask_owning_part(made, &owner), 0);
  EXPECT_EQ(owner, top);
  char* name = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_name(feature, &name), 0);
  EXPECT_EQ(std::string(name).substr(0, 12), "LINKED_BODY(");
  UF_free(name);
  // The block's centre (3, 4.5, 6) turned to (-4.5, 3, 6) and moved: (95.5, 3, 6).
  double c[3], volume = 0;
  centre_of(made, c, &volume);
  EXPECT_NEAR(volume, 120, 1e-9);
  const double at[3] = {95.5, 3, 6};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], at[i], 1e-9) << i;
  // Without a transform the copy lies as the body does in its own part.
  tag_t plain = 0, plain_body = 0;
  ASSERT_EQ(UF_WAVE_create_linked_body(body, 0, top, 0, &plain), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(plain, &plain_body), 0);
  centre_of(plain_body, c, &volume);
  EXPECT_NEAR(c[0], 3, 1e-9);
  // Saved and opened again: the same bytes, the body where it was.
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("top.prt"));
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("top.prt").c_str(), &again, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("top2.prt").c_str()), 0);
  EXPECT_EQ(read(path("top2.prt")), text);
  EXPECT_NE(text.find(" XFORM 0 0 12 "), std::string::npos);
}

TEST_F(linked, transforms_and_links_of_the_wrong_kind_are_refused) {
  tag_t other = 0, other_occ = 0, inst = 0, x = 0, top_x = 0, f = 0;
  ASSERT_EQ(UF_SO_create_xform_assy_ctxt(top, occ, 0, &top_x), 0);
  ASSERT_EQ(UF_PART_new(path("other.prt").c_str(), UF_PART_metric, &other), 0);
  const double o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(other, path("leaf.prt").c_str(), "", "M", o, ident, 0,
                                          &inst, &st), 0);
  other_occ = UF_ASSEM_ask_part_occ_of_inst(UF_ASSEM_ask_root_part_occ(other), inst);
  const tag_t body_occ = UF_ASSEM_cycle_ents_in_part_occ(occ, 0);
  ASSERT_NE(body_occ, 0);
  struct xrow {
    tag_t from, to;
    int status;
  } xrows[] = {{other_occ, 0, NXK_ERR_WRONG_TYPE},  // another part's tree
               {occ, occ, NXK_ERR_NOT_AVAILABLE},
               {body_occ, 0, NXK_ERR_WRONG_TYPE},
               {body, 0, NXK_ERR_WRONG_TYPE}};
  for (const xrow& r : xrows) {
    EXPECT_EQ(UF_SO_create_xform_assy_ctxt(top, r.from, r.to, &x), r.status);
    EXPECT_EQ(x, 0);
  }
  struct lrow {
    tag_t body, xform, part;
    int status;
  } lrows[] = {{body_occ, top_x, top, NXK_ERR_WRONG_TYPE},  // the prototype is linked
               {body, inst, other, NXK_ERR_WRONG_TYPE},
               {body, top_x, other, NXK_ERR_INVALID_ARG}};  // a transform of another part
  for (const lrow& r : lrows) {
    EXPECT_EQ(UF_WAVE_create_linked_body(r.body, r.xform, r.part, 1, &f), r.status);
    EXPECT_EQ(f, 0);
  }
}

}  // namespace
