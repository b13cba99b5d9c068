/*
 * Stacks three fixtures for reading parts, where a derived SetUp runs its base's first, so the log
 * is already open when the masks and reader tables are reset.
 */
#include "rezur_part_test.h"

#include <cstdio>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace rezur_test {

void rezur_record_test::SetUp() {
  reset_run_state();
  reset_options();
  reset_progress_log();
  reset_rezur_record_layer();
}

void rezur_record_test::TearDown() {
  reset_progress_log();
  reset_rezur_record_layer();
}

std::string rezur_record_test::folder() const { return dir.file("part"); }

void rezur_part_test::SetUp() {
  rezur_record_test::SetUp();
  log = dir.file("run.log");
  // Set after the base's reset and before the open, which takes no path.
  progress_log.name = log;
  ASSERT_EQ(open_progress_file(), 0);
}

std::string rezur_part_test::run_log() {
  fflush(progress_log.file);
  return testsupport::read_file(log);
}

void rezur_read_test::SetUp() {
  rezur_part_test::SetUp();
  reset_masks();
  reset_rezur_reader();
}

void rezur_read_test::TearDown() {
  free_gco_block(&block);
  // rezur_part_test has no TearDown of its own, so the record fixture's is called.
  rezur_record_test::TearDown();
  reset_rezur_reader();
}

}  // namespace rezur_test
