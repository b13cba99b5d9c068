// Profiles of primitive features (frames, curves, texts), contour curves and sketches from
// curves: the work coordinate system and the temporary coordinate systems on every path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/features/profiles_ug.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/records/prot.h"
#include "support/ug_geom_probe.h"
#include "ug_feature_fixture.h"

namespace {

struct ug_profiles : ug_feature_test {
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    reset_feature_writer_state();
  }
  int prot(int kind, const vec3& base, const vec3& top, double r1, double r2, double h) {
    gco::feature_info* f = create_feature_info(0);
    gco::prot* p = create_prot(2600, f, base.data(), top.data(), r1, "", r2, "", h, "");
    free_feature_info(&f);
    return psol(kind, p);
  }
  int block_prim(const vec3& o, const vec3& u, const vec3& v, const vec3& w, const vec3& sizes) {
    gco::feature_info* f = create_feature_info(0);
    const char* exps[3] = {"", "", ""};
    gco::ppipd* p = create_ppipd(2600, f, o.data(), u.data(), v.data(), w.data(), sizes.data(),
                                 exps, 0.0, "0.0");
    free_feature_info(&f);
    return psol(2, p);
  }
  // An arc of radius r about c in the XY plane, from 0 to a quarter turn.
  int arc(const vec3& c, double r) {
    const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return add(GCO_CONIC, create_conic(200, c.data(), r, 0.0, std::atan(1.0) * 2, orient));
  }
  static tag_t wcs() {
    tag_t t = 0;
    EXPECT_EQ(UF_CSYS_ask_wcs(&t), 0);
    return t;
  }
  int csys_count() const {
    int n = 0;
    tag_t t = 0;
    while (UF_OBJ_cycle_objs_in_part(part, UF_coordinate_system_type, &t) == 0 && t) ++n;
    return n;
  }
  static vec3 at(tag_t curve, int end) {
    const std::vector<double> lim = nx_curve_limits(curve);
    const std::vector<double> p = nx_curve_point(curve, lim[static_cast<size_t>(end)]);
    return {p[0], p[1], p[2]};
  }
  static void expect_near(const vec3& a, const vec3& b, const char* what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[static_cast<size_t>(k)], b[static_cast<size_t>(k)], 1e-9) << what;
  }
  static void expect_frame(const double* f, const vec3& o, const vec3& x, const vec3& y) {
    expect_near({f[0], f[1], f[2]}, o, "origin");
    expect_near({f[3], f[4], f[5]}, x, "X direction");
    expect_near({f[6], f[7], f[8]}, y, "Y direction");
  }
  // Every sampled point of the curve lies at distance r from c in the plane through c with
  // normal n.
  static void expect_circle(tag_t curve, const vec3& c, const vec3& n, double r) {
    const std::vector<double> lim = nx_curve_limits(curve);
    for (int i = 0; i <= 8; ++i) {
      const double t = lim[0] + (lim[1] - lim[0]) * i / 8.0;
      const std::vector<double> p = nx_curve_point(curve, t);
      const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
      EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), r, 1e-9) << i;
      EXPECT_NEAR(d[0] * n[0] + d[1] * n[1] + d[2] * n[2], 0.0, 1e-9) << i;
    }
  }
};

TEST_F(ug_profiles, cylinder_frames_take_the_reference_axis_by_the_axis_x_component) {
  struct row {
    vec3 base, top;
    vec3 x, y;  // u and 5 v of the frame
    const char* height;
  };
  const row rows[] = {
      // Along X |d.x| = 1 is not below 0.1: reference Z, u = X x Z = -Y, v = X x u = -Z.
      {{1, 2, 3}, {11, 2, 3}, {0, -1, 0}, {0, 0, -5}, "10"},
      // Along Z: reference X, u = Z x X = Y, v = Z x Y = -X.
      {{0, 0, 0}, {0, 0, 7.5}, {0, 1, 0}, {-5, 0, 0}, "7.5"},
  };
  for (const row& r : rows) {
    ug_primitive_profile pr;
    ASSERT_EQ(cylinder_profile_ug(&block, prot(3, r.base, r.top, 0, 2, 0), &pr), 0) << log();
    expect_frame(pr.frame, r.base, r.x, r.y);
    vec3 d;
    for (int k = 0; k < 3; ++k) d[static_cast<size_t>(k)] = r.top[static_cast<size_t>(k)] - r.base[static_cast<size_t>(k)];
    const double h = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    expect_near({pr.direction[0], pr.direction[1], pr.direction[2]}, {d[0] / h, d[1] / h, d[2] / h},
                "direction");
    ASSERT_EQ(pr.curves.size(), 1u);
    expect_circle(pr.curves[0], r.base, {d[0] / h, d[1] / h, d[2] / h}, 2.0);
    EXPECT_EQ(pr.limits[0], "0.0");
    EXPECT_EQ(pr.limits[1], r.height);
    EXPECT_EQ(pr.offsets[0], "0.0");
    EXPECT_EQ(pr.offsets[1], "0.0");
    EXPECT_EQ(pr.taper, "0.0");
  }
  ug_primitive_profile pr;
  EXPECT_EQ(cylinder_profile_ug(&block, prot(3, {1, 1, 1}, {1, 1, 1}, 0, 2, 0), &pr), -1);
  EXPECT_TRUE(logged("ERROR : in cylinder definition - zero height\n"));
  EXPECT_TRUE(pr.curves.empty());
  EXPECT_EQ(run_status.write_status, 0);
  // A slot holding another kind is refused, not read as a cylinder.
  EXPECT_EQ(cylinder_profile_ug(&block, prot(4, {0, 0, 0}, {0, 0, 1}, 1, 1, 1), &pr), -1);
}

TEST_F(ug_profiles, a_block_profile_is_a_closed_loop_extruded_along_unit_w) {
  // W is a unit vector with the length 50 beside it: the direction stays unit (W / 50 would
  // be 0.02 long).
  const int b = block_prim({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 20, 50});
  ug_primitive_profile pr;
  ASSERT_EQ(ppiped_profile_ug(&block, b, &pr), 0) << log();
  expect_near({pr.direction[0], pr.direction[1], pr.direction[2]}, {0, 0, 1}, "direction");
  EXPECT_EQ(pr.limits[0], "0.0");
  EXPECT_EQ(pr.limits[1], "50");
  expect_frame(pr.frame, {1, 2, 3}, {1, 0, 0}, {0, 20, 0});
  // P0, P1, P3, P2 and back to P0.
  const vec3 loop[5] = {{1, 2, 3}, {11, 2, 3}, {11, 22, 3}, {1, 22, 3}, {1, 2, 3}};
  ASSERT_EQ(pr.curves.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    int type = 0, subtype = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(pr.curves[i], &type, &subtype), 0);
    EXPECT_EQ(type, UF_line_type);
    expect_near(at(pr.curves[i], 0), loop[i], "start");
    expect_near(at(pr.curves[i], 1), loop[i + 1], "end");
  }
  // A W edge of no length is refused.
  EXPECT_EQ(ppiped_profile_ug(&block, block_prim({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                 {1, 1, 0}),
                              &pr),
            -1);
  EXPECT_TRUE(logged("ERROR : in parallelepiped definition - zero dist\n"));
}

TEST_F(ug_profiles, cone_profiles_run_from_the_axis_to_the_rim_and_back) {
  // Top radius 0: base centre -> base rim -> apex.
  ug_primitive_profile pr;
  ASSERT_EQ(cone_profile_ug(&block, prot(4, {0, 0, 0}, {0, 0, 10}, 3, 0, 10), &pr), 0) << log();
  ASSERT_EQ(pr.curves.size(), 2u);
  expect_near(at(pr.curves[0], 0), {0, 0, 0}, "centre");
  expect_near(at(pr.curves[0], 1), {0, 3, 0}, "rim");  // u = Z x X = Y
  expect_near(at(pr.curves[1], 1), {0, 0, 10}, "apex");
  expect_near({pr.axis_point[0], pr.axis_point[1], pr.axis_point[2]}, {0, 0, 0}, "axis point");
  expect_near({pr.direction[0], pr.direction[1], pr.direction[2]}, {0, 0, 1}, "axis");
  expect_frame(pr.frame, {0, 0, 0}, {0, 1, 0}, {0, 0, 10});
  // A positive top radius: three lines, rim to rim to the top centre.
  ug_primitive_profile pr3;
  ASSERT_EQ(cone_profile_ug(&block, prot(4, {0, 0, 0}, {0, 0, 10}, 3, 1, 10), &pr3), 0);
  ASSERT_EQ(pr3.curves.size(), 3u);
  expect_near(at(pr3.curves[1], 0), {0, 3, 0}, "base rim");
  expect_near(at(pr3.curves[1], 1), {0, 1, 10}, "top rim");
  expect_near(at(pr3.curves[2], 1), {0, 0, 10}, "top centre");
  // Base radius 0 gives no plane; height 0 is refused before.
  ug_primitive_profile none;
  EXPECT_EQ(cone_profile_ug(&block, prot(4, {0, 0, 0}, {0, 0, 10}, 0, 2, 10), &none), -1);
  EXPECT_TRUE(logged("Error creating plane for revolved profile\n"));
  EXPECT_EQ(cone_profile_ug(&block, prot(4, {0, 0, 0}, {0, 0, 0}, 1, 2, 0), &none), -1);
  EXPECT_TRUE(logged("ERROR : in cone definition - zero height\n"));
  EXPECT_TRUE(none.curves.empty());
}

TEST_F(ug_profiles, a_sphere_profile_is_a_circle_in_xy_revolved_about_x) {
  ug_primitive_profile pr;
  ASSERT_EQ(sphere_profile_ug(&block, prot(1, {4, 5, 6}, {4, 5, 6}, 0, 3, 0), &pr), 0) << log();
  ASSERT_EQ(pr.curves.size(), 1u);
  expect_circle(pr.curves[0], {4, 5, 6}, {0, 0, 1}, 3.0);
  expect_frame(pr.frame, {4, 5, 6}, {1, 0, 0}, {0, 5, 0});
  expect_near({pr.direction[0], pr.direction[1], pr.direction[2]}, {1, 0, 0}, "axis");
  expect_near({pr.axis_point[0], pr.axis_point[1], pr.axis_point[2]}, {4, 5, 6}, "axis point");
  // A failed matrix object is reported and nothing is handed back.
  nxk_fault("UF_CSYS_create_matrix", 1, 990008, 0);
  ug_primitive_profile failed;
  EXPECT_EQ(sphere_profile_ug(&block, prot(1, {0, 0, 0}, {0, 0, 0}, 0, 1, 0), &failed), -1);
  EXPECT_TRUE(logged("UF_CSYS_create_matrix"));
  EXPECT_TRUE(failed.curves.empty());
}

TEST_F(ug_profiles, a_contour_curve_nx_refuses_as_degenerate_is_skipped_and_the_tags_packed) {
  const int32_t ids[3] = {arc({0, 0, 0}, 2), arc({0, 0, 0}, 0), arc({5, 0, 0}, 1)};
  const double frame[9] = {0, 0, 5, 1, 0, 0, 0, 1, 0};
  const tag_t before = wcs();
  const int csys_before = csys_count();
  tag_t tags[3] = {0, 0, 0};
  int created = -1;
  ASSERT_EQ(wr_contour_curves_ug(3, ids, &block, frame, &created, tags), 0) << log();
  EXPECT_EQ(created, 2);
  EXPECT_NE(tags[0], 0);
  EXPECT_NE(tags[1], 0);
  EXPECT_NE(tags[0], tags[1]);
  // The third arc (about (5, 0, 0), radius 1) is the second tag.
  const std::vector<double> lim = nx_curve_limits(tags[1]);
  const std::vector<double> p = nx_curve_point(tags[1], lim[0]);
  EXPECT_NEAR(p[0], 6, 1e-9);
  EXPECT_NEAR(p[1], 0, 1e-9);
  EXPECT_TRUE(logged("Warning Contour curve 1 being ignored\n"));
  EXPECT_EQ(wcs(), before);
  EXPECT_EQ(csys_count(), csys_before);
  // Another failure of a curve (an id that is no curve) ends the contour; the WCS is back.
  const int32_t bad[2] = {ids[0], block.count + 5};
  EXPECT_EQ(wr_contour_curves_ug(2, bad, &block, frame, &created, tags), -1);
  EXPECT_TRUE(logged("Error in creation of curve id " + std::to_string(block.count + 5) +
                     " for contour\n"));
  EXPECT_EQ(created, 1);
  EXPECT_EQ(wcs(), before);
  EXPECT_EQ(csys_count(), csys_before);
}

TEST_F(ug_profiles, contour_coordinate_system_failures_restore_the_wcs_and_set_the_status) {
  const int32_t ids[1] = {arc({0, 0, 0}, 2)};
  const double frame[9] = {0, 0, 5, 1, 0, 0, 0, 1, 0};
  const tag_t before = wcs();
  const int csys_before = csys_count();
  struct fault {
    const char* routine;
    int k;
    const char* message;
  };
  const fault faults[] = {
      {"UF_CSYS_ask_wcs", 1, "Error 990013 asking WCS - "},
      {"UF_CSYS_set_wcs", 1, "Error 990013 setting WCS - "},
      {"UF_OBJ_delete_object", 1, "Error 990013 deleting coordinate system UG tag "},
  };
  for (const fault& f : faults) {
    run_status.write_status = 0;
    nxk_clear_faults();
    nxk_fault(f.routine, f.k, 990013, 0);
    tag_t tags[1] = {0};
    int created = 0;
    EXPECT_EQ(wr_contour_curves_ug(1, ids, &block, frame, &created, tags), -1) << f.routine;
    EXPECT_TRUE(logged(f.message)) << f.routine;
    EXPECT_EQ(run_status.write_status, 1) << f.routine;
    nxk_clear_faults();
    EXPECT_EQ(wcs(), before) << f.routine;
    // A refused delete leaves its coordinate system: delete it for the next row.
    if (std::string(f.routine) == "UF_OBJ_delete_object") {
      tag_t t = 0;
      std::vector<tag_t> extra;
      while (UF_OBJ_cycle_objs_in_part(part, UF_coordinate_system_type, &t) == 0 && t) extra.push_back(t);
      UF_OBJ_delete_object(extra.back());
    }
    EXPECT_EQ(csys_count(), csys_before) << f.routine;
  }
}

TEST_F(ug_profiles, sketches_from_curves_are_numbered_through_the_run_and_clean_up_on_failure) {
  ug_primitive_profile pr;
  ASSERT_EQ(ppiped_profile_ug(&block, block_prim({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                 {4, 3, 2}),
                              &pr),
            0);
  const tag_t before = wcs();
  const int csys_before = csys_count();
  auto sketch = [&](tag_t* s) {
    return sketch_from_curves_ug(pr.curves.data(), static_cast<int>(pr.curves.size()), pr.frame, s);
  };
  tag_t first = 0;
  ASSERT_EQ(sketch(&first), 0) << log();
  char name[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(UF_OBJ_ask_name(first, name), 0);
  EXPECT_STREQ(name, "SKETCH_1");
  EXPECT_EQ(wcs(), before);
  EXPECT_EQ(csys_count(), csys_before);
  // Each failure past the naming uses up its number, ends an active sketch (so that the
  // next can start), restores the WCS and deletes the coordinate system.
  struct fault {
    const char* routine;
    const char* report;
    int error_flag;
  };
  const fault faults[] = {
      {"UF_SKET_create_sketch", "calling UF_SKET_create_sketch", 1},
      {"UF_SKET_add_objects", "calling UF_SKET_add_objects", 1},
      {"UF_SKET_initialize_sketch", "calling UF_SKET_initialize_sket", 0},
      {"UF_CSYS_set_wcs", "UF_CSYS_set_wcs", 1},
  };
  for (const fault& f : faults) {
    run_status.write_status = 0;
    nxk_fault(f.routine, 1, 990013, 0);
    tag_t s = 99;
    EXPECT_EQ(sketch(&s), -1) << f.routine;
    nxk_clear_faults();
    EXPECT_EQ(s, 0) << f.routine;
    EXPECT_TRUE(logged(f.report)) << f.routine;
    EXPECT_EQ(run_status.write_status, f.error_flag) << f.routine;
    EXPECT_EQ(wcs(), before) << f.routine;
    EXPECT_EQ(csys_count(), csys_before) << f.routine;
  }
  // A failed status question is reported only; a failed final delete fails the sketch.
  run_status.write_status = 0;
  nxk_fault("UF_SKET_ask_sketch_status", 1, 990013, 0);
  tag_t next = 0;
  ASSERT_EQ(sketch(&next), 0);
  ASSERT_EQ(UF_OBJ_ask_name(next, name), 0);
  EXPECT_STREQ(name, "SKETCH_5");  // 2 to 4 went to the failures past the naming
  nxk_fault("UF_OBJ_delete_object", 1, 990013, 0);
  EXPECT_EQ(sketch(&next), -1);
  EXPECT_TRUE(logged("deleting temporary coordinate system"));
  EXPECT_EQ(run_status.write_status, 1);
  nxk_clear_faults();
  EXPECT_EQ(wcs(), before);
}

}  // namespace
