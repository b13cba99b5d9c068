// Check-data passes: which entities they pick, the tolerance they facet with, the
// attribute they add, and what they say when facetting fails or is not there.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/options.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/facet_services.h"
#include "gco/file_writer.h"
#include "gco/records/detail.h"
#include "gco/typed_attributes.h"
#include "support/gco_test_block.h"
#include "support/record_test_log.h"

namespace {

using namespace gcotest;

// What the stood-in facetting was asked to do: (routine, gco id), and the tolerance.
std::vector<std::pair<std::string, int>> g_calls;
std::vector<double> g_tols;
int g_fail_id = -1;

int fake_mprops(gco_block*, int id, double m[5]) {
  g_calls.push_back({"mprops", id});
  g_tols.push_back(brep_options.surface_facet_tol);
  if (id == g_fail_id) return -1;
  for (int k = 0; k < 5; ++k) m[k] = id * 10 + k;
  return 0;
}
// The face stand-in stores one new point (x = 7) unless it is told to fail.
int fake_face(gco_block* b, int id) {
  g_calls.push_back({"face", id});
  if (id == g_fail_id) return -1;
  const double p[5] = {7, 0, 0, 0, 0};
  return add_double_arr_attribute_k_u(b, id, ATTR_CODE_FACET_POINT, "FACET_POINT", 5, p, 'k');
}
int fake_surface(gco_block*, int id) { g_calls.push_back({"surface", id}); return 0; }
int fake_edge(gco_block*, int id) { g_calls.push_back({"edge", id}); return 0; }
int fake_curve(gco_block*, int id) { g_calls.push_back({"curve", id}); return 0; }

class CheckData : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_tols.clear();
    g_fail_id = -1;
    run_options = run_options_rec{};
    brep_options = brep_options_rec{};
    ps_bridge_options = ps_bridge_options_rec{};
    facet_services_hooks h;
    h.compute_solid_mass_properties = fake_mprops;
    h.make_face_check_points = fake_face;
    h.make_surface_check_points = fake_surface;
    h.make_edge_check_points = fake_edge;
    h.make_curve_check_points = fake_curve;
    install_facet_services(&h);
  }
  void TearDown() override {
    install_facet_services(nullptr);
    run_options = run_options_rec{};
    brep_options = brep_options_rec{};
    ps_bridge_options = ps_bridge_options_rec{};
  }

  // Slot id 1000 + its gco id unless given.
  gco_slot& add(int type, char subordinate = 'n', int id = -2) {
    return tb.add(id == -2 ? 1000 + tb.b.count : id, -1,
                  create_entity_header(600, type, 0, 'm', 'y', 'y', subordinate));
  }
  void add_facet_point(int gco_id) {
    double p[3] = {0, 0, 0};
    ASSERT_EQ(add_double_attribute_u(&tb.b, gco_id, ATTR_CODE_FACET_POINT, "FACET_POINT", 3, p), 0);
  }

  test_block tb;
  record_test_log log;
};

TEST_F(CheckData, MassPropertiesOfClosedSolidsThatLackThem) {
  add(GCO_BSOLID);                     // 0: measured
  add(GCO_BSOLID, 'n', -1);            // 1: unused slot id
  add(GCO_OSOLID);                     // 2: open solids are not measured
  add(GCO_BSOLID);                     // 3: already has them
  double old[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(add_double_attribute_u(&tb.b, 3, 80001, "MPROPS", 5, old), 0);
  add(GCO_BSOLID);                     // 4: the computation fails
  tb.add(1005, -1, nullptr);           // 5: no header
  g_fail_id = 4;

  EXPECT_EQ(add_solid_mass_properties(&tb.b), 0);
  EXPECT_EQ(g_calls, (std::vector<std::pair<std::string, int>>{{"mprops", 0}, {"mprops", 4}}));
  EXPECT_EQ(log.text(), "Error: Unable to calc mprops for solid gco 4\n");

  const attributes* a = tb.b.slots[0].attrs;
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->count, 1);
  EXPECT_EQ(a->items[0].code, 80001);
  EXPECT_STREQ(a->items[0].name, "MPROPS");
  EXPECT_EQ(a->items[0].flag, 'u');
  EXPECT_EQ(a->items[0].kind, 'd');
  ASSERT_EQ(a->items[0].count, 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(a->items[0].values[k].d, k);
  EXPECT_EQ(tb.b.slots[3].attrs->count, 1) << "an existing MPROPS is kept alone";
  EXPECT_EQ(tb.b.slots[4].attrs, nullptr);
}

TEST_F(CheckData, MassPropertiesFacetWithARaisedOrGivenToleranceAndRestoreIt) {
  add(GCO_BSOLID);
  struct Case {
    double factor, tol, mprops_tol, seen;
  };
  for (Case c : {Case{1.0, -1.0, -1.0, 0.1}, Case{1000.0, 1e-12, -1.0, 0.1 / 1000.0},
                 Case{1.0, 0.01, -1.0, 0.01}, Case{1.0, -1.0, 0.5, 0.5}, Case{0.0, 0.2, -1.0, 0.1}}) {
    g_tols.clear();
    remove_attributes_by_code(&tb.b, 0, 80001);
    run_options.units_factor = c.factor;
    brep_options.surface_facet_tol = c.tol;
    ps_bridge_options.mprops_tol = c.mprops_tol;
    add_solid_mass_properties(&tb.b);
    ASSERT_EQ(g_tols.size(), 1u);
    EXPECT_DOUBLE_EQ(g_tols[0], c.seen) << c.factor << " " << c.tol << " " << c.mprops_tol;
    EXPECT_EQ(brep_options.surface_facet_tol, c.tol) << "restored";
  }
}

TEST_F(CheckData, SurfaceCheckPointsOnlyWhereTheyAlreadyExist) {
  add(GCO_PSURFACE);        // 0: standalone, has points
  add(GCO_PLANE, 'g');      // 1: subordinate surface: left alone
  add(GCO_TORUS);           // 2: no points
  add(GCO_FACE, 'g');       // 3: face with points, whatever its flag
  add(GCO_CYLINDER);        // 4: standalone, has points
  add(GCO_POINT);           // 5: not a surface
  add(GCO_SREVOLUTION);     // 6
  for (int id : {0, 1, 3, 4, 5, 6}) add_facet_point(id);

  EXPECT_EQ(add_surface_check_points(&tb.b), 0);
  EXPECT_TRUE(g_calls.empty()) << "nothing without surf_check";

  brep_options.surf_check = 1;
  EXPECT_EQ(add_surface_check_points(&tb.b), 0);
  EXPECT_EQ(g_calls, (std::vector<std::pair<std::string, int>>{
                         {"surface", 0}, {"face", 3}, {"surface", 4}, {"surface", 6}}));
}

// A recomputation replaces a face's points; one that fails keeps them, as do the entity's
// other attributes.
TEST_F(CheckData, RecomputedFacePointsReplaceTheOldOnes) {
  add(GCO_FACE, 'g');  // 0
  add(GCO_FACE, 'g');  // 1: its recomputation fails
  for (int id : {0, 1}) {
    add_facet_point(id);
    add_facet_point(id);
    ASSERT_EQ(add_int_attribute_u(&tb.b, id, 4242, "OTHER", 5), 0);
  }
  g_fail_id = 1;
  brep_options.surf_check = 1;
  EXPECT_EQ(add_surface_check_points(&tb.b), 0);
  const attributes* a = tb.b.slots[0].attrs;
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->count, 2);
  EXPECT_EQ(a->items[0].code, 4242);
  EXPECT_EQ(a->items[1].code, ATTR_CODE_FACET_POINT);
  EXPECT_EQ(a->items[1].values[0].d, 7.0);
  EXPECT_EQ(tb.b.slots[1].attrs->count, 3) << "a failed recomputation keeps the old points";
}

TEST_F(CheckData, CurveCheckPointsOfStandaloneCurvesAndEdges) {
  add(GCO_CONIC);            // 0
  add(GCO_STRING, 'g');      // 1: subordinate
  add(GCO_PCURVE);           // 2
  add(GCO_EDGE, 'g');        // 3: edges whatever their flag
  add(GCO_COMP_CRV);         // 4: not checked
  add(GCO_POINT);            // 5
  EXPECT_EQ(add_curve_check_points(&tb.b), 0);
  EXPECT_EQ(g_calls, (std::vector<std::pair<std::string, int>>{
                         {"curve", 0}, {"curve", 2}, {"edge", 3}}));
}

// Detail members are taken whatever their subordinate flag; ids outside the block are
// reported and passed over.
TEST_F(CheckData, DetailMembersAreWalked) {
  add(GCO_PSURFACE, 'g');   // 0: member with points
  add(GCO_CONIC, 'g');      // 1: member curve
  add(GCO_PLANE, 'g');      // 2: member without points
  add(GCO_STRING, 'g');     // 3: not a member
  for (int id : {0, 3}) add_facet_point(id);
  int32_t members[4] = {0, 1, 2, 99};
  gco_slot& d = add(GCO_DETAIL);  // 4
  d.record = create_detail(2700, 4, members);
  brep_options.surf_check = 1;
  add_surface_check_points(&tb.b);
  add_curve_check_points(&tb.b);
  EXPECT_EQ(g_calls, (std::vector<std::pair<std::string, int>>{{"surface", 0}, {"curve", 1}}));
  EXPECT_EQ(log.text(), "Error - member 99 of detail 4 is not in the block\n"
                        "Error - member 99 of detail 4 is not in the block\n");
}

TEST_F(CheckData, WithoutFacettingEachCallSaysSoAndThePassGoesOn) {
  install_facet_services(nullptr);
  add(GCO_BSOLID);
  add(GCO_BSOLID);
  add(GCO_EDGE);
  EXPECT_EQ(add_solid_mass_properties(&tb.b), 0);
  EXPECT_EQ(add_curve_check_points(&tb.b), 0);
  EXPECT_EQ(log.text(),
            "ERROR: compute_solid_mass_properties - facetting not available in this build\n"
            "Error: Unable to calc mprops for solid gco 0\n"
            "ERROR: compute_solid_mass_properties - facetting not available in this build\n"
            "Error: Unable to calc mprops for solid gco 1\n"
            "ERROR: make_edge_check_points - facetting not available in this build\n");
  EXPECT_EQ(tb.b.slots[0].attrs, nullptr);
}

}  // namespace
