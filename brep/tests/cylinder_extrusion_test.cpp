// Cylinder to extrusion: the Prism's circle, swept along its vector between its limits,
// must cover the cylinder it replaces; failures leave block and primitive as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "brep/shapes/cylinder_extrusion.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/cont_def.h"
#include "gco/records/feature_info.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"

namespace {

class CylinderExtrusion : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override { reset_progress_log(); }
};

// A Cylinder primitive on layer 12 with a feature record of one edge.
int add_cylinder(gco_block* b, const double p1[3], const double p2[3], double r,
                 bool with_feature = true) {
  // One edge and the info code 7 make the feature record recognisable when the Prism is checked.
  const int32_t edge = 4;
  const double zero[3] = {0, 0, 0};
  gco::feature_info* fi =
      create_feature_info(2600, 7, 1, &edge, 0, nullptr, nullptr, zero, zero, zero, 0, nullptr, 0, nullptr);
  // The height passed is 1.0 whatever the end points are. The tests expect the limit to be the
  // distance between the points, so a conversion that used this number or its text "h" would show.
  gco::prot* pr = create_prot(2600, fi, p1, p2, 0.0, "0.0", r, "r", 1.0, "h");
  free_feature_info(&fi);
  // Takes the primitive's feature record away, for the test in which there is none to hand on.
  if (!with_feature) free_feature_info(&pr->feature);
  gco::psol* ps = create_psol(2600, 3);
  ps->prim = pr;
  const int id = facefix::add_entity(b, GCO_PSOL, 'n', ps);
  // An unusual layer, so that the new circle can be seen to take it from the primitive.
  b->slots[id].header->layer = 12;
  return id;
}

struct axis_case {
  const char* name;
  double p1[3], p2[3];
  double radius;
  double y_axis[3];  // the profile plane's v vector the auxiliary direction leads to; 0: any
};

// The axes cover directions along z, x and y and an oblique one, since the profile plane's x and y
// axes have to be chosen from the cylinder axis alone. Where the choice is fixed, y_axis gives the
// expected result.
TEST_F(CylinderExtrusion, PrismSweepsTheCylindersCircleBetweenItsEnds) {
  const axis_case cases[] = {
      {"along_z", {0, 0, 0}, {0, 0, 10}, 2.0, {0, 0, 0}},
      {"along_x", {1, 2, 3}, {6, 2, 3}, 1.5, {0, 0, -1}},
      {"along_y", {-1, 0, 4}, {-1, 7, 4}, 0.5, {-1, 0, 0}},
      {"oblique", {1, 1, 1}, {2, -3, 5}, 3.0, {0, 0, 0}},
  };
  for (const axis_case& c : cases) {
    SCOPED_TRACE(c.name);
    facefix::fixture_block fb;
    const int id = add_cylinder(&fb.b, c.p1, c.p2, c.radius);
    // The count before the call is also the index of the slot that the new circle has to take.
    const int before = fb.b.count;
    ASSERT_EQ(convert_cylinder_to_extrusion(&fb.b, id), 0);
    ASSERT_EQ(fb.b.count, before + 1);
    auto* ps = static_cast<gco::psol*>(fb.b.slots[id].record);
    ASSERT_EQ(ps->kind, 8);
    auto* sw = static_cast<gco::plswp*>(ps->prim);
    ASSERT_NE(sw, nullptr);
    double D[3];
    vec_sub(c.p2, c.p1, D);
    // The oblique axis is (1, -4, 4), so H is the root of 33 and the limit's text must read
    // 5.74456, its six-digit %g form.
    const double H = vec_norm(D);
    double d[3] = {D[0] / H, D[1] / H, D[2] / H};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sw->direction[k], d[k], 1e-14);
    EXPECT_EQ(sw->limit_type, 1);
    EXPECT_EQ(sw->limit1, 0.0);
    EXPECT_STREQ(sw->limit1_exp, "0.0");
    EXPECT_DOUBLE_EQ(sw->limit2, H);
    char text[64];
    std::snprintf(text, sizeof text, "%g", H);
    EXPECT_STREQ(sw->limit2_exp, text);
    EXPECT_STREQ(sw->offset1_exp, "0.0");
    EXPECT_STREQ(sw->offset2_exp, "0.0");
    EXPECT_STREQ(sw->taper_angle_exp, "0.0");
    ASSERT_NE(sw->feature, nullptr);
    EXPECT_EQ(sw->feature->info_code, 7);
    // Profile plane through P1, square to the axis; the end plane its copy at H.
    const double* f = sw->profile->frame;
    double n[3];
    vec_cross(f + 3, f + 6, n);
    // The absolute value allows a plane normal along the axis or against it.
    EXPECT_NEAR(std::fabs(vec_dot(n, d)), 1.0, 1e-14);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(f[k], c.p1[k], 1e-14);
      // The start frame must equal the profile frame exactly. The end frame shares its two axes
      // exactly, and its origin is moved by H along the axis, which allows for rounding.
      EXPECT_EQ(sw->frame1[k], f[k]);
      EXPECT_NEAR(sw->frame2[k], c.p1[k] + H * d[k], 1e-12);
      EXPECT_EQ(sw->frame2[3 + k], f[3 + k]);
      EXPECT_EQ(sw->frame2[6 + k], f[6 + k]);
    }
    if (vec_norm(c.y_axis) > 0) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(f[6 + k], c.y_axis[k], 1e-14);
    }
    // The circle: a new slot at the old top, type 2 on the primitive's layer, one loop.
    ASSERT_EQ(sw->profile->n_sols, 1);
    ASSERT_EQ(sw->profile->sols[0]->n_doms, 1);
    const gco::cont_dom* dom = sw->profile->sols[0]->doms[0];
    ASSERT_EQ(dom->n_curves, 1);
    // The profile names its curve by slot index, so the loop must point at the slot just added.
    EXPECT_EQ(dom->curve_ids[0], before);
    EXPECT_EQ(dom->curve_values[0], 0.0);
    EXPECT_STREQ(dom->curve_exps[0], "0.0");
    const gco_slot& cs = fb.b.slots[before];
    EXPECT_EQ(cs.id, 0);
    ASSERT_NE(cs.header, nullptr);
    EXPECT_EQ(cs.header->type, GCO_CONIC);
    EXPECT_EQ(cs.header->layer, 12);
    EXPECT_EQ(cs.header->realm, 'm');
    EXPECT_EQ(cs.header->status_flag, 'y');
    EXPECT_EQ(cs.header->visible, 'y');
    EXPECT_EQ(cs.header->subordinate, 'g');
    auto* circle = static_cast<gco::conic*>(cs.record);
    EXPECT_EQ(circle->type, 'a');
    // Sampled: a full turn of radius r about P1 in the profile plane, starting on its x axis;
    // swept by 0..H along d it stays on the cylinder.
    for (int i = 0; i <= 12; ++i) {
      // The flag 1 makes t a fraction of the circle's own range, so 0 and 1 are the start and end
      // of the full turn.
      const double t = i / 12.0;
      double p[3], rel[3];
      ASSERT_EQ(eval_conic_points(circle, 1, &t, 1, p), 0);
      vec_sub(p, c.p1, rel);
      // A constant distance from P1 together with no part along d puts the sample on the circle in
      // the base plane.
      EXPECT_NEAR(vec_norm(rel), c.radius, 1e-12);
      EXPECT_NEAR(vec_dot(rel, d), 0.0, 1e-12);
      if (i == 0 || i == 12) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rel[k], c.radius * f[3 + k], 1e-12);
      }
      // i = 3 is t = 0.25, a quarter turn, which must lie on the y axis. This fixes the sense of
      // rotation, which the closed ends at i = 0 and 12 leave open.
      if (i == 3) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rel[k], c.radius * f[6 + k], 1e-12);
      }
    }
  }
}

// Two awkward inputs in one run: a block with no free slot and a primitive without a feature
// record.
TEST_F(CylinderExtrusion, GrowsAFullBlockAndCopesWithoutAFeatureRecord) {
  facefix::fixture_block fb;
  const double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 4};
  const int id = add_cylinder(&fb.b, p1, p2, 1.0, false);
  // Grows the block once and then fills it with empty entities up to its capacity, so the
  // conversion cannot add its circle without growing the block itself.
  ASSERT_EQ(grow_gco_block(&fb.b, 0), 0);
  while (fb.b.count < fb.b.capacity) facefix::add_entity(&fb.b, GCO_EMPTY, 'n', nullptr);
  const int full = fb.b.count;
  ASSERT_EQ(convert_cylinder_to_extrusion(&fb.b, id), 0);
  EXPECT_EQ(fb.b.count, full + 1);
  EXPECT_GE(fb.b.capacity, fb.b.count);
  EXPECT_EQ(fb.b.slots[full].header->type, GCO_CONIC);
  auto* sw = static_cast<gco::plswp*>(static_cast<gco::psol*>(fb.b.slots[id].record)->prim);
  // The Prism gets a feature record even when the cylinder had none, and that record lists no
  // edges.
  ASSERT_NE(sw->feature, nullptr);
  EXPECT_EQ(sw->feature->n_edges, 0);
}

// A height of 1e-5 already counts as zero. The other case is a sound cylinder whose kind is set to
// 4, so the kind alone must stop the conversion. Its message names entity 0, the first slot of a
// new block.
TEST_F(CylinderExtrusion, FailuresLeaveBlockAndPrimitiveUnchanged) {
  struct bad_case {
    const char* name;
    double p2[3];
    int kind;
    const char* message;
  } cases[] = {
      {"zero_height", {0, 0, 1e-5}, 3, "ERROR : in cylinder definition - zero height\n"},
      {"not_a_cylinder", {0, 0, 5}, 4, "ERROR : entity 0 is not a cylinder primitive\n"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    testlog::captured_log log;
    facefix::fixture_block fb;
    const double p1[3] = {0, 0, 0};
    const int id = add_cylinder(&fb.b, p1, c.p2, 1.0);
    auto* ps = static_cast<gco::psol*>(fb.b.slots[id].record);
    ps->kind = c.kind;
    // Comparing the pointer shows that the primitive was not replaced, and top_point below shows
    // that its contents were not changed either.
    void* prim = ps->prim;
    const int count = fb.b.count, capacity = fb.b.capacity;
    EXPECT_EQ(convert_cylinder_to_extrusion(&fb.b, id), -1);
    EXPECT_EQ(fb.b.count, count);
    // Checked besides the count, so a failing call may not even enlarge the block.
    EXPECT_EQ(fb.b.capacity, capacity);
    EXPECT_EQ(ps->kind, c.kind);
    EXPECT_EQ(ps->prim, prim);
    EXPECT_EQ(static_cast<gco::prot*>(prim)->top_point[2], c.p2[2]);
    EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text();
    // prim is still a Cylinder record, so the kind is set back to match it before the block goes
    // out of scope.
    ps->kind = 3;
  }
  facefix::fixture_block empty;
  // Index 3 does not exist in an empty block; the call must return -1 without reading a slot.
  EXPECT_EQ(convert_cylinder_to_extrusion(&empty.b, 3), -1);
}

}  // namespace
