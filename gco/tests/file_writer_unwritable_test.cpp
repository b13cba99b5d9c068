// An entity of a type the file cannot hold is written as an emptied slot, and its record
// does not outlive the slot (the sanitizer build's leak check catches a lost record).
#include <gtest/gtest.h>

#include <string>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/design_instance.h"
#include "testsupport/test_support.h"

namespace {

TEST(UnwritableType, BecomesAnEmptiedSlotWithoutItsRecord) {
  reset_progress_log();
  testsupport::scratch_dir dir;
  gco_block block;
  ASSERT_EQ(grow_gco_block(&block, 1), 0);
  block.slots[0].id = 9;
  block.slots[0].header = create_entity_header(601, GCO_DESIGN_INSTANCE);
  block.slots[0].record = create_design_instance(-1);
  ASSERT_NE(block.slots[0].record, nullptr);
  block.count = 1;

  std::string path = dir.file("di.gco");
  write_gco_file(path.c_str(), 1, block.slots, block.count);

  EXPECT_EQ(block.slots[0].header->type, GCO_EMPTY);
  EXPECT_EQ(block.slots[0].record, nullptr);
  EXPECT_EQ(block.slots[0].id, 9);
  EXPECT_TRUE(testsupport::file_exists(path));
  free_gco_block(&block);
}

}  // namespace
