// Sketch reads: a sketch on a turned plane gives its csys, objects, dimensions (with the
// measured expression), constraints and the extrusion made of it, also after save and open;
// faults.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using v3 = std::array<double, 3>;

// Makes one sketch from known numbers and checks that the read calls give them back, in the same
// session and after save and open. make_sketch() fills sk, rect, arc and pt, which the tests
// compare with, so it has to be called before any read. take() copies and frees the arrays the
// reads hand out. reads() turns a sketch into text without tags, so that two sessions can be
// compared.
struct sketch_reads : nx_fixture {
  tag_t part = 0;
  tag_t sk = 0;
  std::vector<tag_t> rect;
  tag_t arc = 0, pt = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("k.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    // Belongs to no dimension: a read that merely took the part's first expression would give 3
    // instead of the measured 10 or 2.
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=3", &e), 0);
  }
  tag_t line(v3 a, v3 b) {
    nx_curve_line l;
    for (int k = 0; k < 3; ++k) {
      l.start_point[k] = a[static_cast<size_t>(k)];
      l.end_point[k] = b[static_cast<size_t>(k)];
    }
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // Sketch "SK" on the plane through (1, 2, 3) with X = +Y and Y = -X: a 10 x 5 rectangle in
  // z = 3, an arc of radius 2 and a point; a horizontal dimension along the first line, a
  // radius dimension and a parallel constraint.
  void make_sketch() {
    // Each line starts where the last one ended and the fourth returns to (1, 2, 3), so the
    // rectangle can also serve as the closed profile of an extrusion.
    rect = {line({1, 2, 3}, {11, 2, 3}), line({11, 2, 3}, {11, 7, 3}), line({11, 7, 3}, {1, 7, 3}),
            line({1, 7, 3}, {1, 2, 3})};
    tag_t mtx = 0;
    const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(UF_CSYS_create_matrix(ident, &mtx), 0);
    nx_curve_arc a;
    a.matrix_tag = mtx;
    a.end_angle = 3;
    a.arc_center[0] = 20, a.arc_center[1] = 2, a.arc_center[2] = 3;
    a.radius = 2;
    ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
    const double at[3] = {0, 0, 3};
    ASSERT_EQ(UF_CURVE_create_point(at, &pt), 0);
    // The name has to be opened first, because creating a sketch while none is active is refused.
    ASSERT_EQ(UF_SKET_initialize_sketch("SK", &sk), 0);
    // The X direction, the Y direction, then the origin. Z is not passed but comes back from the
    // info read as X x Y: (0, 1, 0) x (-1, 0, 0) = (0, 0, 1).
    const double m[9] = {0, 1, 0, -1, 0, 0, 1, 2, 3};
    ASSERT_EQ(UF_SKET_create_sketch("SK", 2, m, nullptr, nullptr, 0, &sk), 0);
    // Rectangle, arc, point: the object read is expected to return them in this order.
    std::vector<tag_t> objs = rect;
    objs.push_back(arc);
    objs.push_back(pt);
    ASSERT_EQ(UF_SKET_add_objects(sk, static_cast<int>(objs.size()), objs.data()), 0);
    nx_sket_dim_object d[2];
    // Both ends of the dimension sit on the same line. The second entry's modifier picks the end
    // point, while the first keeps its default for the start.
    d[0].object = d[1].object = rect[0];
    d[1].assoc_modifier = UF_SKET_last_end_point;
    const double o1[3] = {6, 0, 3}, o2[3] = {22, 4, 3};
    // Overwritten by each constraint call; the tests find the constraints through the reads
    // instead.
    tag_t con = 0;
    ASSERT_EQ(UF_SKET_create_dimensional_constraint(sk, UF_SKET_horizontal_dim, 2, d, o1, &con), 0);
    nx_sket_dim_object r[1];
    r[0].object = arc;
    r[0].assoc_type = UF_SKET_arc_center;
    ASSERT_EQ(UF_SKET_create_dimensional_constraint(sk, UF_SKET_radius_dim, 1, r, o2, &con), 0);
    nx_sket_con_geom g[2];
    g[0].geom = rect[0];
    g[1].geom = rect[2];
    ASSERT_EQ(UF_SKET_create_geometric_constraint(sk, UF_SKET_parallel, 2, g, &con), 0);
    ASSERT_EQ(UF_SKET_update_sketch(sk), 0);
    // Leaves no sketch active, so that a test can open a second one.
    ASSERT_EQ(UF_SKET_terminate_sketch(), 0);
  }
  // Takes over the array: it is copied and then freed, so the caller must not use the pointer
  // again. A count of 0 gives an empty vector.
  static std::vector<tag_t> take(int n, tag_t* a) {
    std::vector<tag_t> out(a, a + n);
    UF_free(a);
    return out;
  }
  static int type_of(tag_t t) {
    int type = 0, sub = 0;
    EXPECT_EQ(UF_OBJ_ask_type_and_subtype(t, &type, &sub), 0);
    return type;
  }
  // What the reads give, in words (tags as object types), for comparing two sessions.
  std::string reads(tag_t sketch) {
    std::string out;
    // Objects are written by type because their tags may differ after the part is opened again.
    // std::to_string prints six decimals, so smaller differences between two sessions do not show.
    nx_sket_info info;
    EXPECT_EQ(UF_SKET_ask_sketch_info(sketch, &info), 0);
    out += std::string(info.name) + " " + std::to_string(info.subtype);
    for (double v : info.csys) out += " " + std::to_string(v);
    int n = 0;
    tag_t* a = nullptr;
    EXPECT_EQ(UF_SKET_ask_geoms_of_sketch(sketch, &n, &a), 0);
    // The vector that take() returns lives until the loop ends, so it can be looped over directly
    // although the array behind it is already freed.
    for (tag_t t : take(n, a)) out += " g" + std::to_string(type_of(t));
    EXPECT_EQ(UF_SKET_ask_dimensions_of_sketch(sketch, &n, &a), 0);
    for (tag_t d : take(n, a)) {
      int type = 0;
      nx_sket_dim_object objs[2];
      double origin[3];
      tag_t exp = 0;
      EXPECT_EQ(UF_SKET_read_dimension(sketch, d, &type, objs, origin, &exp), 0);
      double v = 0;
      EXPECT_EQ(UF_MODL_ask_exp_tag_value(exp, &v), 0);
      out += " d" + std::to_string(type) + "=" + std::to_string(v) + "@" + std::to_string(origin[0]);
      // Both entries are written, also for a dimension on one object. An empty entry has tag 0 and
      // is written as type 0 without a lookup, which would record a failure.
      for (const nx_sket_dim_object& o : objs)
        out += " " + std::to_string(o.object ? type_of(o.object) : 0) + "/" +
               std::to_string(o.assoc_type) + "/" + std::to_string(o.assoc_modifier);
    }
    EXPECT_EQ(UF_SKET_ask_geo_cons_of_sketch(sketch, &n, &a), 0);
    for (tag_t k : take(n, a)) {
      int type = 0, count = 0;
      nx_sket_con_geom* geoms = nullptr;
      EXPECT_EQ(UF_SKET_read_geometric_constraint(k, &type, &count, &geoms), 0);
      out += " c" + std::to_string(type) + "x" + std::to_string(count);
      UF_free(geoms);
    }
    return out;
  }
};

TEST_F(sketch_reads, a_sketch_reads_back_with_its_plane_objects_dimensions_and_constraints) {
  make_sketch();
  nx_sket_info info;
  ASSERT_EQ(UF_SKET_ask_sketch_info(sk, &info), 0);
  EXPECT_STREQ(info.name, "SK");
  EXPECT_EQ(info.subtype, NXK_SKETCH_CURRENT);
  EXPECT_EQ(info.csys_tag, 0);
  // X, Y, Z = X x Y, then the origin last.
  const std::vector<double> csys(info.csys, info.csys + 12);
  // Compared exactly, which works because every component is a whole number: X, Y, the derived Z
  // and the origin (1, 2, 3).
  EXPECT_EQ(csys, (std::vector<double>{0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3}));
  int n = 0;
  tag_t* a = nullptr;
  ASSERT_EQ(UF_SKET_ask_geoms_of_sketch(sk, &n, &a), 0);
  std::vector<tag_t> want = rect;
  want.push_back(arc);
  want.push_back(pt);
  EXPECT_EQ(take(n, a), want);
  ASSERT_EQ(UF_SKET_ask_dimensions_of_sketch(sk, &n, &a), 0);
  const std::vector<tag_t> dims = take(n, a);
  ASSERT_EQ(dims.size(), 2u);
  // The horizontal dimension: both ends of the first line, 10 apart along X.
  int type = 0;
  nx_sket_dim_object objs[2];
  double origin[3];
  tag_t exp = 0;
  ASSERT_EQ(UF_SKET_read_dimension(sk, dims[0], &type, objs, origin, &exp), 0);
  EXPECT_EQ(type, UF_SKET_horizontal_dim);
  EXPECT_EQ(objs[0].object, rect[0]);
  EXPECT_EQ(objs[1].object, rect[0]);
  // Checks both modifiers in one number: 0 for the first and 1 for the second make 0 x 10 + 1 = 1.
  EXPECT_EQ(objs[0].assoc_modifier * 10 + objs[1].assoc_modifier, 1);
  EXPECT_EQ((v3{origin[0], origin[1], origin[2]}), (v3{6, 0, 3}));
  double v = 0;
  ASSERT_EQ(UF_MODL_ask_exp_tag_value(exp, &v), 0);
  // The measured value: the first line runs from x = 1 to x = 11.
  EXPECT_EQ(v, 10);
  // The radius: one object, the second empty.
  ASSERT_EQ(UF_SKET_read_dimension(sk, dims[1], &type, objs, origin, &exp), 0);
  EXPECT_EQ(type, UF_SKET_radius_dim);
  EXPECT_EQ(objs[0].object, arc);
  EXPECT_EQ(objs[0].assoc_type, UF_SKET_arc_center);
  // The entry still held the horizontal dimension's second object, so the read has to clear it and
  // not merely leave it alone.
  EXPECT_EQ(objs[1].object, 0);
  EXPECT_EQ(objs[1].assoc_type, UF_SKET_assoc_type_none);
  ASSERT_EQ(UF_MODL_ask_exp_tag_value(exp, &v), 0);
  EXPECT_EQ(v, 2);
  ASSERT_EQ(UF_SKET_ask_geo_cons_of_sketch(sk, &n, &a), 0);
  const std::vector<tag_t> cons = take(n, a);
  ASSERT_EQ(cons.size(), 1u);
  int ctype = 0, count = 0;
  nx_sket_con_geom* geoms = nullptr;
  ASSERT_EQ(UF_SKET_read_geometric_constraint(cons[0], &ctype, &count, &geoms), 0);
  EXPECT_EQ(ctype, UF_SKET_parallel);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(geoms[1].geom, rect[2]);
  UF_free(geoms);
  // Every array from the reads has been freed by now, through take() or UF_free, so one left over
  // would show in this count.
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

TEST_F(sketch_reads, the_features_of_a_sketch_are_those_made_of_its_curves) {
  make_sketch();
  // An extrusion of the sketch's rectangle, and a block.
  nx_list_p prof = nullptr, made = nullptr;
  UF_MODL_create_list(&prof);
  for (tag_t t : rect) UF_MODL_put_list_item(prof, t);
  // The limits and offsets are arrays of char* and not const char*, hence the casts on the
  // literals.
  char* limits[2] = {const_cast<char*>("0"), const_cast<char*>("4")};
  char* offsets[2] = {const_cast<char*>("0"), const_cast<char*>("0")};
  // The block's corner at x = 50 is far from the rectangle, which ends at x = 11, and no sketch
  // curve goes into it.
  const double z[3] = {0, 0, 1}, c[3] = {50, 0, 0};
  ASSERT_EQ(UF_MODL_create_extrusion(prof, nullptr, "0", limits, offsets, nullptr, 0, 1, z,
                                     UF_NULLSIGN, &made), 0);
  tag_t ext = 0;
  UF_MODL_ask_list_item(made, 0, &ext);
  UF_MODL_delete_list(&made);
  UF_MODL_delete_list(&prof);
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t blk = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c, lens, &blk), 0);
  nx_list_p feats = nullptr;
  ASSERT_EQ(UF_SKET_ask_sketch_features(sk, &feats), 0);
  int n = 0;
  ASSERT_EQ(UF_MODL_ask_list_count(feats, &n), 0);
  // One and not two: the block is in the same part but uses none of the sketch's curves.
  ASSERT_EQ(n, 1);
  tag_t f = 0;
  UF_MODL_ask_list_item(feats, 0, &f);
  EXPECT_EQ(f, ext);
  UF_MODL_delete_list(&feats);
  // The same reads after save and open.
  const std::string before = reads(sk);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("k.prt").c_str(), &part, &st), 0);
  UF_PART_free_load_status(&st);
  tag_t again = 0;
  // The sketch is looked up by type, as the tag from before the close is no longer to be relied
  // on.
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_sketch_type, &again), 0);
  ASSERT_NE(again, 0);
  EXPECT_EQ(reads(again), before);
  // The radius dimension: type 17, value 2, origin at x = 22. Without this, two texts that both
  // lacked the dimensions would pass as equal.
  EXPECT_NE(before.find(" d17=2.000000@22"), std::string::npos) << before;
}

TEST_F(sketch_reads, faults) {
  make_sketch();
  // A second sketch: its dimension is no dimension of the first.
  tag_t other = 0, l = line({0, 0, 0}, {4, 0, 0});
  ASSERT_EQ(UF_SKET_initialize_sketch("OTHER", &other), 0);
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
  ASSERT_EQ(UF_SKET_create_sketch("OTHER", 2, m, nullptr, nullptr, 0, &other), 0);
  ASSERT_EQ(UF_SKET_add_objects(other, 1, &l), 0);
  nx_sket_dim_object d[2];
  d[0].object = d[1].object = l;
  d[1].assoc_modifier = 1;
  const double o[3] = {0, 0, 0};
  tag_t con = 0;
  // The dimension is made while the second sketch is active and on that sketch's own line, so it
  // has no tie to the first.
  ASSERT_EQ(UF_SKET_create_dimensional_constraint(other, UF_SKET_parallel_dim, 2, d, o, &con), 0);
  ASSERT_EQ(UF_SKET_terminate_sketch(), 0);
  int n = 0;
  tag_t* a = nullptr;
  ASSERT_EQ(UF_SKET_ask_dimensions_of_sketch(other, &n, &a), 0);
  const std::vector<tag_t> dims = take(n, a);
  ASSERT_EQ(dims.size(), 1u);
  // type and exp start at 7, so the zeros checked below must have been written by the refused
  // read.
  int type = 7;
  nx_sket_dim_object objs[2];
  double origin[3];
  tag_t exp = 7;
  // The tag names a real dimension, but one of the other sketch; that counts as a wrong type and
  // not as a bad tag.
  EXPECT_EQ(UF_SKET_read_dimension(sk, dims[0], &type, objs, origin, &exp), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(exp, 0);
  EXPECT_EQ(objs[0].assoc_type, 0);
  // Not a sketch, a bad tag, an injected fault.
  nx_sket_info info;
  EXPECT_EQ(UF_SKET_ask_sketch_info(l, &info), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_SKET_ask_geoms_of_sketch(12345, &n, &a), NXK_ERR_BAD_TAG);
  EXPECT_EQ(n, 0);
  // Set only after the ordinary refusals above. Even with an injected code the read has to give an
  // empty name and a zero origin, not the sketch's real values.
  ASSERT_EQ(nxk_fault("UF_SKET_ask_sketch_info", 1, 990099, 0), 0);
  EXPECT_EQ(UF_SKET_ask_sketch_info(sk, &info), 990099);
  EXPECT_STREQ(info.name, "");
  EXPECT_EQ(info.csys[9], 0.0);
  ASSERT_EQ(nxk_fault_tag("UF_SKET_ask_geo_cons_of_sketch", sk, 990010), 0);
  EXPECT_EQ(UF_SKET_ask_geo_cons_of_sketch(sk, &n, &a), 990010);
  // A null array on failure means that the caller has nothing to free.
  EXPECT_EQ(a, nullptr);
  // A deleted object drops out of the sketch's objects.
  ASSERT_EQ(UF_OBJ_delete_object(pt), 0);
  ASSERT_EQ(UF_SKET_ask_geoms_of_sketch(sk, &n, &a), 0);
  // Six objects were added, four lines, an arc and a point; without the point five remain.
  EXPECT_EQ(take(n, a).size(), 5u);
}

}  // namespace
