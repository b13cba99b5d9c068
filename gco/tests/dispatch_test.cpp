// Copy and free of slots through the dispatch table, and its refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/dispatch.h"
#include "gco/records/complex.h"
#include "gco/records/design_instance.h"
#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "support/record_test_log.h"

namespace {

struct two_blocks {
  gco_block src, dst;
  two_blocks() {
    grow_gco_block(&src, 4);
    grow_gco_block(&dst, 4);
    src.count = 4;
    dst.count = 4;
  }
  ~two_blocks() {
    free_gco_block(&src);
    free_gco_block(&dst);
  }
  // Fills a source slot with a header of the type, a tag, a relation and the record.
  void fill(int id, int type, void* record) {
    gco_slot& s = src.slots[id];
    s.id = 100 + id;
    s.second_id = 200 + id;
    s.header = create_entity_header(600, type, 7, 'm', 'y', 'n', 'g');
    s.header->realm_id = 3;
    add_tag_attr(&src, id, "T");
    const int32_t ids[1] = {2};
    s.rels = create_relations_1703(1, 1022, 'k', ids);
    s.record = record;
  }
};

void expect_untouched(const gco_slot& s) {
  EXPECT_EQ(s.id, -1);
  EXPECT_EQ(s.second_id, -1);
  EXPECT_EQ(s.header, nullptr);
  EXPECT_EQ(s.rels, nullptr);
  EXPECT_EQ(s.attrs, nullptr);
  EXPECT_EQ(s.record, nullptr);
}

TEST(Dispatch, CopiesEveryCurveRecordWithItsSlotParts) {
  const int32_t ids[2] = {1, 2}, dirs[2] = {1, -1}, cont[2] = {0, 0};
  void* records[5] = {create_point(100, 1.0, 2.0, 3.0), create_conic(-1),
                      create_string({{-1}}), create_pcurve(-1),
                      create_comp_crv(3700, 2, ids, dirs, cont, 0, 0.5)};
  const int types[5] = {GCO_POINT, GCO_CONIC, GCO_STRING, GCO_PCURVE, GCO_COMP_CRV};
  for (int k = 0; k < 5; ++k) {
    two_blocks b;
    b.fill(1, types[k], records[k]);
    ASSERT_EQ(copy_gco_data(b.src.slots, 1, b.dst.slots, 2), 0) << types[k];
    const gco_slot& d = b.dst.slots[2];
    EXPECT_EQ(d.id, 101);
    EXPECT_EQ(d.second_id, 201);
    ASSERT_NE(d.header, nullptr);
    EXPECT_NE(d.header, b.src.slots[1].header);
    EXPECT_EQ(d.header->type, types[k]);
    EXPECT_EQ(d.header->realm_id, 3);
    ASSERT_NE(d.rels, nullptr);
    EXPECT_EQ(d.rels->entries[0].id, 2);  // ids inside relations are not renumbered
    std::string tag;
    EXPECT_EQ(get_tag_attr(&b.dst, 2, tag), 0);
    EXPECT_EQ(tag, "T");
    ASSERT_NE(d.record, nullptr);
    EXPECT_NE(d.record, records[k]);
    EXPECT_EQ(*static_cast<const int32_t*>(d.record), types[k]);
  }
  // The copies and the sources were all released by the blocks (checked under LSan).
}

TEST(Dispatch, UnsupportedTypesAreRefusedAndLeaveTheDestination) {
  // The types the table gives no copy routine (the block copies make the solids, drawings
  // and views themselves), the unused codes and the analysis.
  const int types[] = {0,  GCO_DESIGN_INSTANCE, GCO_DIMENSION, GCO_COMPLEX, GCO_DRAWING,
                       GCO_VIEW, 17, 21, GCO_BSOLID, GCO_OSOLID, GCO_CSOL, GCO_ANALYSIS};
  for (int type : types) {
    two_blocks b;
    b.fill(0, type, nullptr);
    record_test_log log;
    EXPECT_EQ(copy_gco_data(b.src.slots, 0, b.dst.slots, 1), -1) << type;
    EXPECT_EQ(log.text(),
              "Error in copy gco_data entity - unsupported type " + std::to_string(type) + "\n");
    expect_untouched(b.dst.slots[1]);
  }
}

// The block form takes ids read from records: one that is not a slot of the source block is
// refused with a message, and the destination keeps what it had.
TEST(Dispatch, BlockFormRefusesAnIdOutsideTheSourceBlock) {
  two_blocks b;
  b.fill(1, GCO_POINT, create_point(0));
  b.src.count = 2;  // slots 2 and 3 lie beyond the count, inside the capacity
  for (int id : {-1, 2, 3, 1 << 20, INT32_MAX}) {
    SCOPED_TRACE(id);
    record_test_log log;
    EXPECT_EQ(copy_gco_data(&b.src, id, b.dst.slots, 0), -1);
    EXPECT_EQ(log.text(), "Error in copy gco_data entity - gco id " + std::to_string(id) +
                              " is not in the block\n");
    expect_untouched(b.dst.slots[0]);
  }
  ASSERT_EQ(copy_gco_data(&b.src, 1, b.dst.slots, 0), 0);
  EXPECT_EQ(b.dst.slots[0].id, 101);
  ASSERT_NE(b.dst.slots[0].header, nullptr);
  EXPECT_EQ(b.dst.slots[0].header->type, GCO_POINT);
  b.src.count = 4;
}

// A per-type copy that fails makes the whole copy fail, with nothing half-copied.
TEST(Dispatch, FailedRecordCopyLeavesTheDestinationEmpty) {
  two_blocks b;
  gco::conic* bad = create_conic(-1);
  bad->type = 'x';
  b.fill(0, GCO_CONIC, bad);
  record_test_log log;
  testing::internal::CaptureStdout();
  EXPECT_EQ(copy_gco_data(b.src.slots, 0, b.dst.slots, 1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n%GCO_ERR% 4 in Function [copy_conic]\n [BAD ARGUMENT SENT TO COPYLIB]\n");
  EXPECT_EQ(log.text(), "Error in copy gco_data entity - copy of type 2 failed\n");
  expect_untouched(b.dst.slots[1]);
}

TEST(Dispatch, EmptyRelationsAndAttributesAreNotCopied) {
  two_blocks b;
  b.src.slots[0].header = create_entity_header(601, GCO_POINT);
  b.src.slots[0].rels = create_relations(0);
  b.src.slots[0].attrs = create_attributes(0);
  b.src.slots[0].record = create_point(0);
  ASSERT_EQ(copy_gco_data(b.src.slots, 0, b.dst.slots, 0), 0);
  EXPECT_EQ(b.dst.slots[0].rels, nullptr);
  EXPECT_EQ(b.dst.slots[0].attrs, nullptr);
}

TEST(Dispatch, FreeReleasesTheRecordOnlyForTypesWithARow) {
  gco_slot slots[3];
  slots[0].header = create_entity_header(601, GCO_PCURVE);
  slots[0].record = create_pcurve(-1);
  free_gco_data(slots, 0);
  EXPECT_EQ(slots[0].record, nullptr);
  EXPECT_NE(slots[0].header, nullptr);  // the caller frees header, relations, attributes

  // Types without a free routine, and an emptied slot, keep their record pointer.
  gco::point* stray = create_point(0);
  for (int type : {0, 17, 21, (int)GCO_ANALYSIS, 60}) {
    slots[1].header = create_entity_header(0);
    slots[1].header->type = (int8_t)type;
    slots[1].record = stray;
    free_gco_data(slots, 1);
    EXPECT_EQ(slots[1].record, stray) << type;
    free_entity_header(&slots[1].header);
  }
  free_point(&stray);
  free_gco_data(slots, 2);  // no header, no record: nothing
  free_entity_header(&slots[0].header);
}

}  // namespace

namespace {
// The design instance and the complex have free routines of their own; the table frees
// them too, so a block holding them releases everything (checked under LSan).
TEST(Dispatch, DesignInstanceAndComplexAreFreed) {
  gco_slot slots[2];
  slots[0].header = create_entity_header(601, GCO_DESIGN_INSTANCE);
  slots[0].record = create_design_instance(-1);
  slots[1].header = create_entity_header(601, GCO_COMPLEX);
  slots[1].record = create_complex(-1);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(slots[i].record, nullptr);
    free_gco_data(slots, i);
    EXPECT_EQ(slots[i].record, nullptr) << i;
    free_entity_header(&slots[i].header);
  }
}
}  // namespace
