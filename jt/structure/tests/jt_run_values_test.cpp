// The run-wide lookups of the JT export: mapped geometry of PMI associations through the
// entity-property table, the detail of an entity, the split-solid lists.
#include <gtest/gtest.h>

#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/shapes/sheet_from_surface.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_brep_geometry.h"
#include "jt/pmi/selection_sets.h"
#include "jt/structure/jt_run_values.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "parasolid/bridge/entity_properties.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"

using fixtures::add_entity;

namespace {

class RunValues : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_jt_run_values();
    cube = fixtures::add_cube(&block);
  }
  void TearDown() override {
    entity_property_table.clear();
    free_gco_block(&block);
  }
  gco_block block;
  fixtures::cube_ids cube;
};

TEST_F(RunValues, MappedGeometryWithTheSolidTable) {
  add_entity(&block, GCO_DIMENSION2, 'n', create_dimension2(0));
  build_entity_property_table(&block);
  ASSERT_EQ(entity_property_table.size(), 1u);
  EXPECT_EQ(entity_property_table[0].faces.size(), 6u);
  EXPECT_EQ(entity_property_table[0].edges.size(), 12u);
  const int face = block.slots[cube.faces[2]].id;
  const int other_face = block.slots[cube.faces[3]].id;
  const int mapped = entity_property_table[0].edges[5].slot_id;
  std::vector<int> ids;
  int n = -1;
  // Nothing written yet: a face of the table is no geometry, an edge falls back to its curve.
  EXPECT_EQ(findMappedGeometry(&block, GCO_FACE, face, &n, ids), 0);
  EXPECT_EQ(findMappedGeometry(&block, GCO_EDGE, mapped, &n, ids), -1);
  // Written: handed out by the XT route (the used mark), or in the part mapping table.
  entity_property_table[0].faces[2].used = 1;
  entity_property_table[0].edges[5].used = 1;
  entity_property_table[0].edges[5].new_ids = {7001, 7002};
  jt_run.part_mapping->addTo(other_face, 40);
  EXPECT_EQ(findMappedGeometry(&block, GCO_FACE, face, &n, ids), 1);
  EXPECT_EQ(ids, std::vector<int>{face});
  EXPECT_EQ(findMappedGeometry(&block, GCO_FACE, other_face, &n, ids), 1);
  // The edge table keeps the solid's edges in the order its faces use them.
  EXPECT_EQ(findMappedGeometry(&block, GCO_EDGE, mapped, &n, ids), 1);
  EXPECT_EQ(ids, (std::vector<int>{mapped, 7001, 7002}));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(findMappedGeometry(&block, GCO_VERTEX, 55, &n, ids), 1);
  EXPECT_EQ(ids, std::vector<int>{55});
  EXPECT_EQ(findMappedGeometry(&block, GCO_FACE, 99999, &n, ids), 0);
  EXPECT_EQ(findMappedGeometry(&block, GCO_BSOLID, face, &n, ids), 0);
}

TEST_F(RunValues, MappedGeometryWithoutTheTable) {
  // No dimension2: no table.
  build_entity_property_table(&block);
  EXPECT_TRUE(entity_property_table.empty());
  EXPECT_EQ(entity_property_mode, 1);
  std::vector<int> ids;
  int n = -1;
  EXPECT_EQ(findMappedGeometry(&block, GCO_FACE, block.slots[cube.faces[0]].id, &n, ids), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(findMappedGeometry(&block, GCO_VERTEX, 3, &n, ids), 1);
  // An edge of no tabled solid that exists as a GCO edge gives its curve.
  EXPECT_EQ(findMappedGeometry(&block, GCO_EDGE, block.slots[cube.edges[4]].id, &n, ids), -1);
  EXPECT_EQ(ids, std::vector<int>{cube.curves[4]});
  EXPECT_EQ(findMappedGeometry(&block, GCO_EDGE, 99999, &n, ids), 0);
}

TEST_F(RunValues, DetailOfAnEntity) {
  const int32_t members[2] = {cube.point, cube.solid};
  const int d = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 2, members));
  EXPECT_EQ(find_detail_of_entity(&block, cube.solid), d);
  EXPECT_EQ(find_detail_of_entity(&block, cube.faces[0]), -1);
  EXPECT_EQ(find_detail_of_entity(&block, -3), -1);
  block.slots[d].id = -1;  // not live
  EXPECT_EQ(find_detail_of_entity(&block, cube.solid), -1);
}

TEST_F(RunValues, SplitSolidLists) {
  testsupport::run_log_capture log;
  progress_log.info = 1;
  const int ids[3] = {40, 41, 42};
  EXPECT_EQ(store_split_solid_faces(7, 0, ids), 0);
  EXPECT_EQ(store_split_solid_faces(7, 3, ids), 1);
  EXPECT_EQ(store_split_solid_in_detail(7), 1);
  ASSERT_EQ(jt_run.split_solids.size(), 1u);
  EXPECT_EQ(jt_run.split_solids[0].face_solids, (std::vector<int>{40, 41, 42}));
  EXPECT_EQ(jt_run.split_solids_in_details, std::vector<int>{7});
  EXPECT_TRUE(log.has("Store data about solid 7 number of faces 3\n")) << log.str();
  reset_jt_run_values();
  EXPECT_TRUE(jt_run.split_solids.empty());
}

TEST_F(RunValues, WrittenEdgesGoToThisRunsTables) {
  // The run's tables reach the B-rep writers: an edge written for part node 77 is a pair of
  // the part mapping table and a member of the selection set its attribute numbers.
  jtk_reset();
  reset_selection_set_list();
  SelectionSetList& sets = make_selection_set_list();
  sets.setNumber(sets.addSet("WELDS"), 3);
  const int edge = cube.edges[4];
  add_int_attribute_u(&block, edge, SELECTION_SET_ATTR_CODE, "SELECTION_SET", 3);
  ASSERT_NE(WR_Edge_to_JT(&block, edge, 1, 77), nullptr);
  const int he = block.slots[edge].id;
  int node = 0;
  EXPECT_EQ(jt_run.part_mapping->getBForA(he, node), 1);
  EXPECT_EQ(node, 77);
  int ids[2], kinds[2], nodes[2];
  ASSERT_EQ(sets.getMembers(0, 0, ids, kinds, nodes), 1);
  EXPECT_EQ(ids[0], he);
  EXPECT_EQ(kinds[0], 48);
  EXPECT_EQ(nodes[0], 77);
  reset_selection_set_list();
  jtk_reset();
}

}  // namespace

namespace {

// A sheet on a bicubic patch over [0, 1]^2 with double knots at 0.5 in u and v, where its
// bumped height bends. [out] *face. The sheet's solid, or -1.
int add_bent_sheet(gco_block* b, int* face) {
  const std::vector<double> k = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
  const double g[6] = {0, 1.0 / 6, 1.0 / 3, 2.0 / 3, 5.0 / 6, 1};
  std::vector<double> net;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) net.insert(net.end(), {g[c], g[r], 0.2 * ((r + c) % 3), 1.0});
  const double o[3] = {0, 0, 0};
  const int surface = add_entity(
      b, GCO_PSURFACE, 'g', create_psurface(802, 3, 3, 6, 6, net.data(), 0.0, k.data(), k.data(), o, 0, 0, 0, 0, 0, 0, 0));
  int solid = -1, next = b->count;
  if (create_sheet_from_surface(b, surface, &solid, &next) != 0) return -1;
  if (next > b->count) b->count = next;
  *face = static_cast<gco::bsolid*>(b->slots[solid].record)->faceid[0];
  return generate_face_edge_data(b, *face, 1e-6, 0) == 0 ? solid : -1;
}

// The export's C1 pass over the cube and the bent sheet: checking names the sheet's face and
// changes nothing; fixing says the data has C1 issues and the repair cuts the sheet's face
// at its breaks; planes only pass without a word but the heading.
TEST_F(RunValues, C1PassTestsEachSolidsPsurfaces) {
  const int saved = jt_options.c1_mode;
  int face = -1;
  const int sheet = add_bent_sheet(&block, &face);
  ASSERT_GE(sheet, 0);
  auto faces_of = [&](int solid) { return bsolid_face_count(static_cast<gco::bsolid*>(block.slots[solid].record)); };
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    jt_options.c1_mode = mode;
    testsupport::run_log_capture log;
    ASSERT_EQ(check_c1_surfaces(&block), 0);
    const std::string t = log.str();
    EXPECT_NE(t.find("C1 Discontinutity checks ...\n"), std::string::npos) << t;
    const std::string named = "Solid " + std::to_string(sheet) + " face " + std::to_string(face) +
                              " is not smooth (C1) - may not tessellate try 'fix_c1' option\n";
    EXPECT_EQ(t.find(named) != std::string::npos, mode == 1) << t;
    EXPECT_EQ(t.find("Data Has C1 issues (smoothness)  - attempt to fix \n") != std::string::npos, mode == 2) << t;
    EXPECT_EQ(faces_of(sheet), mode == 1 ? 1 : 4);
    EXPECT_EQ(faces_of(cube.solid), 6);
  }
  // Once repaired there is nothing left to name.
  jt_options.c1_mode = 1;
  testsupport::run_log_capture again;
  ASSERT_EQ(check_c1_surfaces(&block), 0);
  EXPECT_EQ(again.str().find("is not smooth"), std::string::npos) << again.str();
  jt_options.c1_mode = saved;
}

}  // namespace
