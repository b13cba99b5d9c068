// Reading assemblies: a turned and moved grandchild's transform against the product of its
// placements, an instance met twice in the tree, parents of instances, the work part, and
// an object in two reference sets and a reference set's frame.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct assem_reads : nx_fixture {
  std::string leaf, sub, top;
  tag_t body = 0, point = 0, set_a = 0, set_b = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    leaf = path("leaf.prt"), sub = path("sub.prt"), top = path("top.prt");
    tag_t p = 0, f = 0;
    ASSERT_EQ(UF_PART_new(leaf.c_str(), UF_PART_metric, &p), 0);
    const double corner[3] = {1, 2, 3}, xyz[3] = {4, 5, 6};
    char* lens[3] = {const_cast<char*>("4"), const_cast<char*>("5"), const_cast<char*>("6")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    ASSERT_EQ(UF_CURVE_create_point(xyz, &point), 0);
    const double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(UF_ASSEM_create_ref_set("A", o, m, &body, 1, &set_a), 0);
    const tag_t both[2] = {point, body};
    ASSERT_EQ(UF_ASSEM_create_ref_set("B", o, m, both, 2, &set_b), 0);
    ASSERT_EQ(UF_PART_save(), 0);
  }
};

// Rotation about axis k (0 x, 1 y, 2 z) by angle a, as rows.
void rotation(int k, double a, double r[3][3]) {
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  for (int u = 0; u < 3; ++u)
    for (int v = 0; v < 3; ++v) r[u][v] = u == v ? 1 : 0;
  r[i][i] = std::cos(a), r[i][j] = -std::sin(a);
  r[j][i] = std::sin(a), r[j][j] = std::cos(a);
}

TEST_F(assem_reads, a_grandchilds_transform_is_the_product_of_its_placements) {
  // sub holds leaf turned 30 degrees about X and moved; top holds sub twice, the first
  // turned 50 degrees about Z and moved.
  const double a1 = std::acos(-1.0) / 6, a2 = 5 * std::acos(-1.0) / 18;
  double r1[3][3], r2[3][3];
  rotation(0, a1, r1);
  rotation(2, a2, r2);
  const double t1[3] = {3, -4, 12}, t2[3] = {-20, 7.5, 1};
  // The placement's X and Y axes are the rotation's columns.
  const double m1[6] = {r1[0][0], r1[1][0], r1[2][0], r1[0][1], r1[1][1], r1[2][1]};
  const double m2[6] = {r2[0][0], r2[1][0], r2[2][0], r2[0][1], r2[1][1], r2[2][1]};
  const double ident[6] = {1, 0, 0, 0, 1, 0}, far[3] = {0, 0, 500};
  tag_t sp = 0, tp = 0, leaf_inst = 0, s1 = 0, s2 = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(sub.c_str(), UF_PART_metric, &sp), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "B", "L", t1, m1, 0, &leaf_inst, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, sub.c_str(), "", "S1", t2, m2, 0, &s1, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, sub.c_str(), "", "S2", far, ident, 0, &s2, &st), 0);
  EXPECT_EQ(UF_ASSEM_ask_parent_of_instance(leaf_inst), sp);
  EXPECT_EQ(UF_ASSEM_ask_parent_of_instance(s2), tp);
  EXPECT_EQ(UF_ASSEM_ask_parent_of_instance(body), 0);
  // The closed form: R = R2 R1, t = R2 t1 + t2.
  double want[3][4];
  for (int i = 0; i < 3; ++i) {
    want[i][3] = t2[i];
    for (int j = 0; j < 3; ++j) {
      want[i][j] = 0;
      for (int k = 0; k < 3; ++k) want[i][j] += r2[i][k] * r1[k][j];
      want[i][3] += r2[i][j] * t1[j];
    }
  }
  // The leaf instance sits under both sub occurrences, first under S1.
  tag_t* occs = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occs_of_inst(leaf_inst, &occs), 2);
  const tag_t grandchild = occs[0], other = occs[1];
  UF_free(occs);
  EXPECT_EQ(UF_ASSEM_ask_part_occs_of_inst(body, &occs), -1);
  EXPECT_EQ(occs, nullptr);
  double t[4][4];
  ASSERT_EQ(UF_ASSEM_ask_transform_of_occ(grandchild, t), 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(t[i][j], want[i][j], 1e-12) << i << j;
  EXPECT_EQ(t[3][0], 0.0);
  EXPECT_EQ(t[3][3], 1.0);
  ASSERT_EQ(UF_ASSEM_ask_transform_of_occ(other, t), 0);
  EXPECT_NEAR(t[2][3], 500 + t1[2], 1e-12);
  // An object occurrence takes its part occurrence's transform.
  const tag_t body_occ = UF_ASSEM_cycle_ents_in_part_occ(grandchild, 0);
  ASSERT_NE(body_occ, 0);
  ASSERT_EQ(UF_ASSEM_ask_transform_of_occ(body_occ, t), 0);
  EXPECT_NEAR(t[0][3], want[0][3], 1e-12);
  EXPECT_NEAR(t[1][2], want[1][2], 1e-12);
  // Its kernel tag is the prototype's, and maps back to the prototype.
  int ps = 0, ps_proto = 0;
  ASSERT_EQ(UF_PS_ask_ps_tag_of_object(body_occ, &ps), 0);
  ASSERT_EQ(UF_PS_ask_ps_tag_of_object(body, &ps_proto), 0);
  EXPECT_EQ(ps, ps_proto);
  tag_t back = 0;
  ASSERT_EQ(UF_PS_ask_object_of_ps_tag(ps, &back), 0);
  EXPECT_EQ(back, body);
  EXPECT_EQ(UF_ASSEM_ask_prototype_of_occ(body_occ), body);
  // The root is the identity; an instance is no occurrence.
  ASSERT_EQ(UF_ASSEM_ask_transform_of_occ(UF_ASSEM_ask_root_part_occ(tp), t), 0);
  EXPECT_EQ(t[0][0], 1.0);
  EXPECT_EQ(t[0][3], 0.0);
  EXPECT_EQ(UF_ASSEM_ask_transform_of_occ(s1, t), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(t[1][1], 1.0);
}

TEST_F(assem_reads, modl_ask_object_lists_own_objects_then_occurrences) {
  // top holds its own point and leaf twice (reference set B: the point and the body).
  tag_t tp = 0, i1 = 0, i2 = 0, own = 0;
  nx_load_status st;
  const double o1[3] = {0, 0, 0}, o2[3] = {0, 0, 50}, ident[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, leaf.c_str(), "B", "L1", o1, ident, 0, &i1, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, leaf.c_str(), "B", "L2", o2, ident, 0, &i2, &st), 0);
  const double at[3] = {9, 9, 9};
  ASSERT_EQ(UF_CURVE_create_point(at, &own), 0);
  auto walk = [](int type, int subtype) {
    std::vector<tag_t> seen;
    tag_t t = 0;
    do {
      EXPECT_EQ(UF_MODL_ask_object(type, subtype, &t), 0);
      if (t) seen.push_back(t);
    } while (t && seen.size() < 10);
    return seen;
  };
  const std::vector<tag_t> points = walk(UF_point_type, 0);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0], own);
  for (int k = 1; k < 3; ++k) {
    EXPECT_EQ(UF_ASSEM_is_occurrence(points[k]), 1);
    EXPECT_EQ(UF_ASSEM_ask_prototype_of_occ(points[k]), point);
  }
  EXPECT_NE(points[1], points[2]);
  const std::vector<tag_t> bodies = walk(UF_solid_type, UF_solid_body_subtype);
  ASSERT_EQ(bodies.size(), 2u);  // top has none of its own
  for (tag_t b : bodies) EXPECT_EQ(UF_ASSEM_ask_prototype_of_occ(b), body);
  // Part occurrences are still their own walk, and the leaf lists only its objects.
  EXPECT_EQ(walk(UF_component_type, 1).size(), 2u);
  const tag_t lp = UF_PART_ask_part_tag(leaf.c_str());
  ASSERT_NE(lp, 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(lp), 0);
  EXPECT_EQ(walk(UF_point_type, 0), std::vector<tag_t>{point});
}

TEST_F(assem_reads, reference_sets_of_an_object_and_the_work_part) {
  const tag_t lp = UF_PART_ask_part_tag(leaf.c_str());
  struct row {
    tag_t object;
    std::vector<tag_t> sets;
  } rows[] = {{body, {set_a, set_b}}, {point, {set_b}}, {set_a, {}}};
  for (const row& r : rows) {
    int member = -1, n = -1;
    tag_t* sets = nullptr;
    ASSERT_EQ(UF_ASSEM_is_ref_set_member(r.object, &member), 0);
    EXPECT_EQ(member, r.sets.empty() ? 0 : 1);
    ASSERT_EQ(UF_ASSEM_ask_ref_sets(r.object, &n, &sets), 0);
    EXPECT_EQ(std::vector<tag_t>(sets, sets + n), r.sets);
    UF_free(sets);
  }
  int n = 0;
  tag_t* members = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_ref_set_members(set_b, &n, &members), 0);
  EXPECT_EQ(std::vector<tag_t>(members, members + n), (std::vector<tag_t>{point, body}));
  UF_free(members);
  // A member deleted leaves the set.
  ASSERT_EQ(UF_OBJ_delete_object(point), 0);
  ASSERT_EQ(UF_ASSEM_ask_ref_set_members(set_b, &n, &members), 0);
  EXPECT_EQ(std::vector<tag_t>(members, members + n), (std::vector<tag_t>{body}));
  UF_free(members);
  EXPECT_EQ(UF_ASSEM_ask_ref_set_members(body, &n, &members), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_ASSEM_is_ref_set_member(point, &n), NXK_ERR_NOT_ALIVE);
  EXPECT_EQ(UF_ASSEM_ask_ref_sets(lp, &n, &members), NXK_ERR_BAD_TAG);
  // A reference set's orientation is the frame it was made with.
  const double at[3] = {7, -8, 9}, turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  tag_t set_c = 0;
  ASSERT_EQ(UF_ASSEM_create_ref_set("C", at, turned, &body, 1, &set_c), 0);
  double origin[3], frame[9];
  ASSERT_EQ(UF_ASSEM_ask_orientation(set_c, origin, frame), 0);
  EXPECT_EQ(std::vector<double>(origin, origin + 3), std::vector<double>(at, at + 3));
  EXPECT_EQ(std::vector<double>(frame, frame + 9), std::vector<double>(turned, turned + 9));

  // The work part moves without the display part.
  tag_t other = 0;
  ASSERT_EQ(UF_PART_new(sub.c_str(), UF_PART_metric, &other), 0);
  EXPECT_EQ(UF_ASSEM_ask_work_part(), other);
  ASSERT_EQ(UF_ASSEM_set_work_part(lp), 0);
  EXPECT_EQ(UF_ASSEM_ask_work_part(), lp);
  EXPECT_EQ(UF_PART_ask_display_part(), other);
  tag_t made = 0;
  const double xyz[3] = {0, 0, 0};
  ASSERT_EQ(UF_CURVE_create_point(xyz, &made), 0);
  tag_t owner = 0;
  ASSERT_EQ(UF_OBJ_ask_owning_part(made, &owner), 0);
  EXPECT_EQ(owner, lp);
  EXPECT_EQ(UF_ASSEM_set_work_part(body), NXK_ERR_BAD_TAG);
  EXPECT_EQ(UF_ASSEM_ask_work_part(), lp);
}

TEST_F(assem_reads, missing_components_are_listed_and_a_jt_path_opens_our_text) {
  // top holds sub and a "_jt.prt" child; sub holds leaf. The jt child and leaf go missing.
  const std::string jt = path("bolt_jt.prt");
  tag_t p = 0, sp = 0, tp = 0, inst = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(jt.c_str(), UF_PART_metric, &p), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const double o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_EQ(UF_PART_new(sub.c_str(), UF_PART_metric, &sp), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "", "L", o, ident, 0, &inst, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, sub.c_str(), "", "S", o, ident, 0, &inst, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, jt.c_str(), "", "J", o, ident, 0, &inst, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  // The part file's text under a ".jt" name opens as the part it holds.
  const std::string jt_text = read(jt);
  ASSERT_FALSE(jt_text.empty());
  std::filesystem::rename(jt, path("bolt.jt"));
  std::filesystem::remove(leaf);
  ASSERT_EQ(UF_PART_open(top.c_str(), &tp, &st), 0);
  EXPECT_EQ(st.failed, 0);
  ASSERT_EQ(st.n_components, 2);
  // In load order: sub's child while sub opens, then top's own.
  EXPECT_STREQ(st.component_files[0], leaf.c_str());
  EXPECT_STREQ(st.component_files[1], jt.c_str());
  EXPECT_EQ(st.component_statuses[0], NXK_ERR_NO_FILE);
  EXPECT_EQ(st.component_statuses[1], NXK_ERR_NO_FILE);
  ASSERT_EQ(UF_PART_free_load_status(&st), 0);
  EXPECT_EQ(st.component_files, nullptr);
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
  // Opening a loaded part again lists nothing.
  ASSERT_EQ(UF_PART_open(top.c_str(), &tp, &st), 0);
  EXPECT_EQ(st.n_components, 0);
  tag_t jp = 0;
  ASSERT_EQ(UF_PART_open(path("bolt.jt").c_str(), &jp, &st), 0);
  EXPECT_EQ(st.n_components, 0);
  int units = 0;
  ASSERT_EQ(UF_PART_ask_units(jp, &units), 0);
  EXPECT_EQ(units, UF_PART_metric);
  EXPECT_EQ(UF_ASSEM_ask_work_part(), jp);
}

TEST_F(assem_reads, arrangements_are_active_per_part_and_used_per_component) {
  tag_t sp = 0, tp = 0, i1 = 0, i2 = 0, filler = 0, a1 = 0, a2 = 0, other = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(sub.c_str(), UF_PART_metric, &sp), 0);
  ASSERT_EQ(nxk_make_object(sp, UF_point_type, 0, &filler), 0);
  ASSERT_EQ(nxk_make_object(sp, UF_arrangement_type, 0, &a1), 0);
  ASSERT_EQ(nxk_make_object(sp, UF_arrangement_type, 0, &a2), 0);
  ASSERT_EQ(UF_OBJ_set_name(a1, "ASSEMBLED"), 0);
  ASSERT_EQ(UF_OBJ_set_name(a2, "OPEN"), 0);
  const double o1[3] = {1, 2, 3}, o2[3] = {0, 0, 0}, turned[6] = {0, 1, 0, -1, 0, 0};
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(sp, leaf.c_str(), "", "L", o2, turned, 0, &i1, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &tp), 0);
  ASSERT_EQ(nxk_make_object(tp, UF_arrangement_type, 0, &other), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, sub.c_str(), "", "S1", o1, turned, 0, &i1, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(tp, sub.c_str(), "", "S2", o2, turned, 0, &i2, &st), 0);
  // Orientation: the placement as given, rows X, Y, Z.
  double origin[3], rows[9];
  ASSERT_EQ(UF_ASSEM_ask_orientation(i1, origin, rows), 0);
  EXPECT_EQ(origin[2], 3.0);
  const double want_rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(rows[k], want_rows[k], 1e-15) << k;
  EXPECT_EQ(UF_ASSEM_ask_orientation(sp, origin, rows), NXK_ERR_BAD_TAG);
  int n = -1;
  tag_t* list = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_explosions(tp, &n, &list), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(list, nullptr);

  ASSERT_EQ(UF_ASSEM_ask_arrangements_in_part(sp, &n, &list), 0);
  EXPECT_EQ(std::vector<tag_t>(list, list + n), (std::vector<tag_t>{a1, a2}));
  UF_free(list);
  tag_t t = 0;
  ASSERT_EQ(UF_ASSEM_ask_default_arrangement(sp, &t), 0);
  EXPECT_EQ(t, a1);
  ASSERT_EQ(UF_ASSEM_ask_active_arrangement(sp, &t), 0);
  EXPECT_EQ(t, a1);
  char* name = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_name_of_arrangement(a2, &name), 0);
  EXPECT_STREQ(name, "OPEN");
  UF_free(name);
  EXPECT_EQ(UF_ASSEM_ask_name_of_arrangement(filler, &name), NXK_ERR_WRONG_TYPE);
  // Components use their part's active arrangement until set; each keeps its own.
  tag_t* kids = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(UF_ASSEM_ask_root_part_occ(tp), &kids), 2);
  const tag_t c1 = kids[0], c2 = kids[1];
  UF_free(kids);
  ASSERT_EQ(UF_ASSEM_set_active_arrangement(a2), 0);
  ASSERT_EQ(UF_ASSEM_ask_active_arrangement(sp, &t), 0);
  EXPECT_EQ(t, a2);
  ASSERT_EQ(UF_ASSEM_ask_default_arrangement(sp, &t), 0);
  EXPECT_EQ(t, a1);
  ASSERT_EQ(UF_ASSEM_set_used_arrangement(c1, a1), 0);
  struct row {
    tag_t component, want;
  } rows_[] = {{c1, a1}, {c2, a2}};
  for (const row& r : rows_) {
    ASSERT_EQ(UF_ASSEM_ask_used_arrangement(r.component, &t), 0);
    EXPECT_EQ(t, r.want);
  }
  EXPECT_EQ(UF_ASSEM_set_used_arrangement(c2, other), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_ASSEM_set_used_arrangement(i1, a1), NXK_ERR_WRONG_TYPE);
  ASSERT_EQ(UF_ASSEM_ask_used_arrangement(c2, &t), 0);
  EXPECT_EQ(t, a2);
  ASSERT_EQ(UF_ASSEM_ask_active_arrangement(tp, &t), 0);
  EXPECT_EQ(t, other);
  // The active arrangement deleted: the first is active again.
  ASSERT_EQ(UF_OBJ_delete_object(a2), 0);
  ASSERT_EQ(UF_ASSEM_ask_active_arrangement(sp, &t), 0);
  EXPECT_EQ(t, a1);
  ASSERT_EQ(UF_ASSEM_ask_used_arrangement(c2, &t), 0);
  EXPECT_EQ(t, a1);
}

}  // namespace
