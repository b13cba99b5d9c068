// GD&T annotation records: the gdt dimension, its relations and its size tolerance.
#include "gco/gdt_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/tests/support/fixtures_blockops.h"
#include "gco/tests/support/gco_test_block.h"
#include "gco/tests/support/record_test_log.h"

using ::testing::HasSubstr;

namespace {

// One block runs through the whole test: the point lands in slot 0, the dimension made from it in
// slot 1, and the relation and size tolerance then go onto that same dimension.
TEST(GdtRecords, DimensionRelationsAndSizeTolerance) {
  gcotest::test_block tb;
  blockops::add_point(&tb.b, 0, 0, 0);
  grow_gco_block(&tb.b, 4);
  int next = tb.b.count;
  const int refs[2] = {0, 0};
  // Both references name the point in slot 0, yet three relations are expected: the first carries
  // code 1025 and the last 1022.
  const int id = create_gdt_dimension(&tb.b, &next, refs, 2, 3, 1);
  ASSERT_EQ(id, 1);
  EXPECT_EQ(next, 2);
  ASSERT_EQ(tb.b.count, 2);
  const gco_slot& s = tb.b.slots[id];
  EXPECT_EQ(s.header->type, GCO_DIMENSION2);
  ASSERT_EQ(s.rels->count, 3);
  EXPECT_EQ(s.rels->entries[0].code, 1025);
  EXPECT_EQ(s.rels->entries[2].code, 1022);
  // d stays in use after the later calls, so the tolerance has to be written into this same
  // record.
  auto* d = static_cast<gco::dimension2*>(s.record);
  EXPECT_EQ(d->dim_type, 10);
  EXPECT_EQ(d->ntext, 0);
  EXPECT_EQ(d->upper_tol_value[2], 0.0);

  // One more reference is appended behind the three, hence entry 3.
  const int more[1] = {0};
  EXPECT_EQ(add_gdt_relations(&tb.b, id, 1, more), 0);
  EXPECT_EQ(tb.b.slots[id].rels->entries[3].code, 1026);

  ASSERT_EQ(set_gdt_size_tolerance(&tb.b, id, 5020, 10.0, 0.1, -0.2), 0);
  EXPECT_EQ(d->nvals, 1);
  EXPECT_EQ(d->value[0], 10.0);
  EXPECT_EQ(d->lower_tol_value[0], -0.2);
  EXPECT_EQ(d->upper_tol_value[0], 0.1);
  ASSERT_EQ(d->ntext, 1);
  EXPECT_EQ(d->text[0]->stxt[0]->string->gco_chars[0], 131);  // the diameter sign
  EXPECT_EQ(d->text[0]->orient[1][1], 1.0);

  record_test_log log;
  // A refused call must leave the nominal value at 10.0, not 99.0.
  EXPECT_EQ(set_gdt_size_tolerance(&tb.b, id, 5020, 99.0, 0, 0), -2);
  EXPECT_EQ(d->value[0], 10.0);
  EXPECT_THAT(log.text(), HasSubstr("Error - Size tolerance must be entered first\n"));
  EXPECT_EQ(set_gdt_size_tolerance(&tb.b, 0, 5020, 1, 0, 0), -1);
  EXPECT_THAT(log.text(), HasSubstr("Error - GCO id 0 is not a GDT Feature\n"));
}

}  // namespace
