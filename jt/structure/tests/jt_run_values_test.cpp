// The run-wide lookups of the JT export: mapped geometry of PMI associations through the
// entity-property table, the detail of an entity, the split-solid lists.
#include <gtest/gtest.h>

#include <vector>

#include "framework/run_log.h"
#include "gco/block.h"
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
