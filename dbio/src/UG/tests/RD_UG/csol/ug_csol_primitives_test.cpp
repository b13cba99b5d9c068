// CYLINDER, SPHERE and CONE features read as rotational primitives that keep the NX
// expressions, on features made through the stand-in's creators.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/analytic_primitives.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "gco/entity_header.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

namespace {

// Each test makes one feature in a fresh metric part, reads its direction and location, and passes
// them to the reader for its kind. The reader fills the slot at `next`, advances `next` by one,
// and leaves a psol whose prim is the prot under test. The tests then check both the numbers and
// the expression text kept beside them. The fixture owns the slots, so references into them hold
// until TearDown.
struct csol_primitives : ug_fixture {
  std::vector<gco_slot> slots = std::vector<gco_slot>(8);
  int next = 3;  // slot index and gco id differ from the feature tags
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    tag_t part = 0;
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    // Walks all eight slots, filled or not, so a reader that wrote to an unexpected slot is still
    // cleaned up.
    for (gco_slot& s : slots) {
      auto* p = static_cast<gco::psol*>(s.record);
      free_psol(&p);
      free_entity_header(&s.header);
    }
    ug_fixture::TearDown();
  }
  // The values need the parameter expression evaluation, which may not be in this build.
  // The feature's frame as the summary reads it.
  static void frame(tag_t f, double dir[3], double loc[3]) {
    // The second direction is only a required output of the query; the readers take the first one.
    double dy[3];
    UF_MODL_ask_feat_direction(f, dir, dy);
    ASSERT_EQ(UF_MODL_ask_feat_location(f, loc), 0);
  }
  // The kind expected is 3 for a cylinder, 1 for a sphere and 4 for a cone.
  const gco::prot& prot_at(int i, int kind) {
    EXPECT_NE(slots[static_cast<size_t>(i)].record, nullptr);
    auto* p = static_cast<gco::psol*>(slots[static_cast<size_t>(i)].record);
    EXPECT_EQ(p->kind, kind);
    return *static_cast<gco::prot*>(p->prim);
  }
  static std::vector<double> v3(const double* v) { return {v[0], v[1], v[2]}; }
};

TEST_F(csol_primitives, a_cylinder_keeps_its_axis_and_expressions) {
  const double at[3] = {1, 2, 3}, z[3] = {0, 0, 1};
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_cyl1(UF_NULLSIGN, at, "len=30", "dia=20", z, &f), 0);
  double dir[3], loc[3];
  frame(f, dir, loc);
  // The 7 is the layer, chosen unlike the 1 used in other tests so that the header check below
  // proves it is passed through.
  get_cylinder_info(f, 7, 0, nullptr, 0, dir, loc, slots.data(), &next);
  ASSERT_EQ(next, 4);
  const gco_slot& s = slots[3];
  EXPECT_EQ(s.id, static_cast<int>(f));
  EXPECT_EQ(s.header->type, 29);
  EXPECT_EQ(s.header->layer, 7);
  const gco::prot& p = prot_at(3, 3);
  EXPECT_EQ(v3(p.base_point), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(p.radius1, 0.0);
  EXPECT_STREQ(p.radius1_exp, "0.0");
  // The radius text is built from the name left of the equals sign, so "dia=20" becomes "dia*0.5",
  // while the height keeps its whole "len=30".
  EXPECT_STREQ(p.radius2_exp, "dia*0.5");
  EXPECT_STREQ(p.height_exp, "len=30");
  // The top is the base plus the height along the axis: z = 3 + 30 = 33.
  EXPECT_EQ(v3(p.top_point), (std::vector<double>{1, 2, 33}));
  EXPECT_EQ(p.radius2, 10.0);
  EXPECT_EQ(p.height, 30.0);
}

TEST_F(csol_primitives, a_sphere_sits_at_its_centre_with_no_length) {
  const double centre[3] = {4, -5, 6};
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, centre, "12", &f), 0);
  double dir[3], loc[3];
  frame(f, dir, loc);
  get_sphere_info(f, 1, 0, nullptr, 0, loc, slots.data(), &next);
  ASSERT_EQ(next, 4);
  const gco::prot& p = prot_at(3, 1);
  EXPECT_EQ(v3(p.base_point), (std::vector<double>{4, -5, 6}));
  EXPECT_EQ(v3(p.top_point), (std::vector<double>{4, -5, 6}));
  EXPECT_EQ(p.height, 0.0);
  EXPECT_STREQ(p.height_exp, "0.0");
  EXPECT_STREQ(p.radius1_exp, "0.0");
  // The creator takes a diameter, so "12" reads back as radius 6, held in radius2 as for the
  // cylinder.
  EXPECT_EQ(p.radius2, 6.0);
}

TEST_F(csol_primitives, a_cone_with_a_vanishing_top_gets_a_zero_top_radius) {
  const double at[3] = {0, 0, 0}, x[3] = {1, 0, 0};
  // Writable arrays are needed because the creator takes char*, which string literals do not
  // convert to. The base diameter comes first and gives radius1.
  char base[] = "b=10", top[] = "t=0.00000005";
  char* diameters[2] = {base, top};
  tag_t f = 0;
  ASSERT_EQ(UF_MODL_create_cone1(UF_NULLSIGN, at, "h=8", diameters, x, &f), 0);
  double dir[3], loc[3];
  frame(f, dir, loc);
  get_cone_info(f, 1, 0, nullptr, 0, dir, loc, slots.data(), &next);
  ASSERT_EQ(next, 4);
  const gco::prot& p = prot_at(3, 4);
  EXPECT_STREQ(p.radius1_exp, "b*0.5");
  EXPECT_STREQ(p.height_exp, "h=8");
  EXPECT_EQ(p.radius1, 5.0);
  // Halving 0.00000005 would give 2.5e-8, but the reader must return exactly zero, so the
  // comparison has no tolerance.
  EXPECT_EQ(p.radius2, 0.0);
  EXPECT_EQ(v3(p.top_point), (std::vector<double>{8, 0, 0}));
}

TEST_F(csol_primitives, a_refused_parameter_query_makes_nothing) {
  const double centre[3] = {0, 0, 0};
  tag_t sphere = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, centre, "12", &sphere), 0);
  const double d[3] = {0, 0, 1};
  // A sphere's tag makes the cylinder and cone parameter queries fail. Both calls aim at slot 3,
  // so an unchanged `next` and a null record show that neither left a partial entity.
  get_cylinder_info(sphere, 1, 0, nullptr, 0, d, centre, slots.data(), &next);
  get_cone_info(sphere, 1, 0, nullptr, 0, d, centre, slots.data(), &next);
  EXPECT_EQ(next, 3);
  EXPECT_EQ(slots[3].record, nullptr);
  EXPECT_TRUE(logged("<FEAT> - Error obtaining CYLINDER parameters for entity " +
                     std::to_string(sphere)));
  EXPECT_TRUE(logged("<FEAT> - Error obtaining CONE parameters for entity " + std::to_string(sphere)));
}

}  // namespace
