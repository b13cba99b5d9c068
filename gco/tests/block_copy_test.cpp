// Block copy and move: selection, renumbering inside records and attributes, the detail
// clean-up after a move, refusals, and the plain entity-list copy.
#include "gco/block_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/complex.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/tests/support/fixtures.h"
#include "gco/tests/support/fixtures_blockops.h"
#include "gco/tests/support/gco_test_block.h"
#include "gco/tests/support/record_test_log.h"
#include "gco/typed_attributes.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using fixtures::add_entity;

template <class T>
T* rec(gco_block& b, int id) {
  return static_cast<T*>(b.slots[id].record);
}

TEST(BlockCopy, RemovedSlotIsNeitherCopiedNorCounted) {
  gcotest::test_block src, dst;
  add_entity(&src.b, GCO_POINT, 'n', create_point(100, 1, 2, 3), 7);
  blockops::add_removed_slot(&src.b);
  add_entity(&src.b, GCO_STRING, 'n', blockops::make_line(0, 0, 0, 1, 0, 0), 9);
  for (int i = 0; i < 5; ++i) add_entity(&dst.b, GCO_POINT, 'n', create_point(100, i, 0, 0));

  ASSERT_EQ(copy_gco_block(&src.b, &dst.b), 0);
  ASSERT_EQ(dst.b.count, 7);
  EXPECT_EQ(dst.b.slots[5].header->type, GCO_POINT);
  EXPECT_EQ(dst.b.slots[5].id, 7);
  EXPECT_EQ(rec<gco::point>(dst.b, 5)->y, 2.0);
  EXPECT_EQ(dst.b.slots[6].header->type, GCO_STRING);
  EXPECT_EQ(dst.b.slots[6].id, 9);
  // The source is untouched and owns its records still.
  EXPECT_NE(src.b.slots[0].record, dst.b.slots[5].record);
  EXPECT_NE(src.b.slots[0].record, nullptr);
}

// A cube behind a removed slot, one of whose vertices has a negative slot id, with one
// face use naming a lone vertex (-v) and one use without geometry (0).
class CubeTransfer : public ::testing::Test {
 protected:
  gcotest::test_block src, dst;
  fixtures::cube_ids cube;
  int offset = 0;  // new(x) = x + offset
  void SetUp() override {
    blockops::add_removed_slot(&src.b);
    cube = fixtures::add_cube(&src.b);
    src.b.slots[cube.vertices[3]].id = -1;
    gco::face* f = rec<gco::face>(src.b, cube.faces[0]);
    f->edgeptr[1] = -cube.vertices[5];
    f->edgeptr[2] = 0;
    add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
    add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
    offset = dst.b.count - 1;  // the removed slot 0 is dropped
  }
  void expect_renumbered() {
    ASSERT_EQ(dst.b.count, 2 + cube.count - 1);
    for (int f = 0; f < 6; ++f) {
      const gco::face* nf = rec<gco::face>(dst.b, cube.faces[f] + offset);
      EXPECT_EQ(nf->surfid, cube.planes[f] + offset);
      EXPECT_EQ(nf->solid, cube.solid + offset);
    }
    const gco::face* f0 = rec<gco::face>(dst.b, cube.faces[0] + offset);
    EXPECT_EQ(f0->edgeptr[1], -(cube.vertices[5] + offset));
    EXPECT_EQ(f0->edgeptr[2], 0);
    const gco::edge* e0 = rec<gco::edge>(dst.b, cube.edges[0] + offset);
    EXPECT_EQ(e0->curvid, cube.curves[0] + offset);
    EXPECT_EQ(e0->vertid[0], cube.vertices[fixtures::kCubeEdges[0][0]] + offset);
    EXPECT_EQ(e0->vertid[1], cube.vertices[fixtures::kCubeEdges[0][1]] + offset);
    const gco::bsolid* s = rec<gco::bsolid>(dst.b, cube.solid + offset);
    for (int f = 0; f < 6; ++f) EXPECT_EQ(s->faceid[f], cube.faces[f] + offset);
    // The vertex with a negative slot id came along as a piece of the solid.
    const gco_slot& v3 = dst.b.slots[cube.vertices[3] + offset];
    ASSERT_NE(v3.record, nullptr);
    EXPECT_EQ(v3.id, -1);
    EXPECT_EQ(static_cast<gco::vertex*>(v3.record)->solid, cube.solid + offset);
  }
};

TEST_F(CubeTransfer, CopyRenumbersEveryPieceOfTheSolid) {
  ASSERT_EQ(copy_gco_block(&src.b, &dst.b), 0);
  expect_renumbered();
}

TEST_F(CubeTransfer, MoveRenumbersAndEmptiesTheSource) {
  ASSERT_EQ(move_gco_block(&src.b, &dst.b), 0);
  expect_renumbered();
  for (int i = 1; i < src.b.count; ++i) {
    EXPECT_EQ(src.b.slots[i].record, nullptr);
    EXPECT_EQ(src.b.slots[i].header, nullptr);
  }
  EXPECT_EQ(src.b.count, cube.count);  // the owner frees the emptied array
}

TEST(BlockCopy, VertexDropsEdgesOutsideTheSourceOnCopyOnly) {
  gcotest::test_block src, dst;
  add_entity(&src.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
  const double org[3] = {1, 2, 3};
  const int32_t edges[3] = {-1, 0, 2};  // 2 is the source count
  const int v = add_entity(&src.b, GCO_VERTEX, 'n', create_vertex(2300, org, -1, 3, edges));
  ASSERT_EQ(src.b.count, 2);
  ASSERT_EQ(copy_gco_block(&src.b, &dst.b), 0);
  const gco::vertex* nv = rec<gco::vertex>(dst.b, v);
  ASSERT_EQ(nv->ncurves, 1);
  EXPECT_EQ(nv->edgelist[0], 0);
  EXPECT_EQ(nv->solid, -1);
  EXPECT_EQ(nv->org[2], 3.0);
}

TEST(BlockCopy, GroupNumAllocFollowsMemberCount) {
  gcotest::test_block src, dst;
  const int32_t members[3] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) add_entity(&src.b, GCO_POINT, 'g', create_point(100, i, 0, 0));
  const int with = add_entity(&src.b, GCO_GROUP, 'n', create_detail(2701, 3, members));
  const int without = add_entity(&src.b, GCO_GROUP, 'n', create_detail(2701, 3, members));
  ASSERT_EQ(set_num_alloc_attr(&src.b, with, 7), 0);
  add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));

  ASSERT_EQ(copy_gco_block(&src.b, &dst.b), 0);
  int32_t n = -5;
  get_num_alloc_attr(&dst.b, with + 1, &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(slot_attributes(&dst.b, without + 1), nullptr);
  EXPECT_EQ(rec<gco::detail>(dst.b, with + 1)->ent_ids[2], 3);
}

// view_visible_pmi naming an entity that is not transferred: a slot with a header but no
// record is not live, so it is not selected.
TEST(BlockCopy, ViewVisiblePmiOfAnEntityNotTakenKeptOnCopyClearedOnMove) {
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    gcotest::test_block src, dst;
    gco_slot& dead = src.add(5, -1, create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n'));
    (void)dead;  // header without record: not live
    const int dim = add_entity(&src.b, GCO_DIMENSION2, 'n', create_dimension2(-1));
    add_int_attribute_u(&src.b, dim, 30301, "view_visible_pmi", 0);
    add_int_attribute_u(&src.b, dim, 60010, "REF", dim);
    add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));

    ASSERT_EQ(move ? move_gco_block(&src.b, &dst.b) : copy_gco_block(&src.b, &dst.b), 0);
    const attributes* l = slot_attributes(&dst.b, 1);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->items[0].values[0].i, move ? -1 : 0);
    EXPECT_EQ(l->items[1].values[0].i, 1);  // code 60010 follows its entity
  }
}

TEST(BlockMove, DetailLosesMembersNotMovedAndLogsTheCleanUp) {
  record_test_log log;
  gcotest::test_block src, dst;
  src.add(3, -1, create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'g'));  // not live
  const int p = add_entity(&src.b, GCO_POINT, 'g', create_point(100, 0, 0, 0));
  const int32_t members[2] = {0, p};
  add_entity(&src.b, GCO_DETAIL, 'n', create_detail(2700, 2, members));
  add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));

  ASSERT_EQ(move_gco_block(&src.b, &dst.b), 0);
  const gco::detail* d = rec<gco::detail>(dst.b, 2);
  ASSERT_EQ(d->num_ents, 1);
  EXPECT_EQ(d->ent_ids[0], 1);
  EXPECT_THAT(log.text(),
              HasSubstr("copy_move_block_gco_block : Removed Invalid Detail Entities for Detail 2\n"));
  // The slot that was not taken keeps what it owned.
  EXPECT_NE(src.b.slots[0].header, nullptr);
}

TEST(BlockMove, UnsupportedTypeRefusedBeforeAnythingIsHandedOver) {
  for (const bool move : {false, true}) {
    record_test_log log;
    gcotest::test_block src, dst;
    add_entity(&src.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
    add_entity(&src.b, GCO_COMPLEX, 'n', create_complex(2003, "C"));
    EXPECT_EQ(move ? move_gco_block(&src.b, &dst.b) : copy_gco_block(&src.b, &dst.b), -1);
    EXPECT_EQ(dst.b.count, 0);
    EXPECT_NE(src.b.slots[0].header, nullptr);
    EXPECT_NE(src.b.slots[0].record, nullptr);
    EXPECT_THAT(log.text(), HasSubstr(move ? "Error in move block - unsupported type 12\n"
                                           : "Error in copy block - unsupported type 12\n"));
  }
}

TEST(BlockCopy, IdOutsideTheSourceIsReportedAndBecomesMinusOne) {
  record_test_log log;
  gcotest::test_block src, dst;
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const int d = add_entity(&src.b, GCO_DITTO, 'n', create_ditto(2710, 99, 1.0, t));
  ASSERT_EQ(copy_gco_block(&src.b, &dst.b), 0);
  EXPECT_EQ(rec<gco::ditto>(dst.b, d)->detail_id, -1);
  EXPECT_THAT(log.text(), HasSubstr("gco id 99 out of range"));
}

TEST(EntityListCopy, CopiesGeometryInListOrderAndSkipsOtherTypes) {
  record_test_log log;
  gcotest::test_block src, dst;
  fixtures::cube_ids cube = fixtures::add_cube(&src.b);
  const int line = cube.curves[0];
  const int ids[3] = {cube.point, cube.faces[0], line};
  add_entity(&dst.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
  ASSERT_EQ(copy_entity_list(&src.b, ids, 3, &dst.b), 0);
  ASSERT_EQ(dst.b.count, 3);
  EXPECT_EQ(dst.b.slots[1].header->type, GCO_POINT);
  EXPECT_EQ(dst.b.slots[2].header->type, GCO_STRING);
  EXPECT_EQ(dst.b.slots[2].id, src.b.slots[line].id);
  EXPECT_THAT(log.text(), HasSubstr("Error in copy entity list - unsupported type 25 for this option\n"));
}

}  // namespace
