// The sample part read, written as a GCO file in both forms and read back: every field of
// every slot as the block held it when written, save the reader's CAD_SOURCE text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "brep/layer_services.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "programs/fennick/tests/support/cad_source_check.h"
#include "support/gco_read_fields.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

TEST(FennickRoundTrip, SamplePartReadsBackFieldByFieldInBothForms) {
  testsupport::scratch_dir tmp;
  install_layer_services();
  reset_options();
  reset_run_state();
  reset_rezur_reader();
  std::optional<testsupport::run_log_capture> log(std::in_place);
  set_current_char_table("STANDARD");
  read_options.assembly_kind = 0;
  read_mask_file("");

  gco_block block;
  const std::string part = std::string(CAD_TESTDATA_DIR) + "/sample/bracket";
  ASSERT_EQ(read_rezur_part(part.c_str(), &block), 0);
  ASSERT_GT(block.count, 1);
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    SCOPED_TRACE(form);
    const std::string path = tmp.file("bracket" + std::to_string(form) + ".gco");
    ASSERT_EQ(write_gco_file(path.c_str(), form, block.slots, block.count), 0);
    gco_block back;
    ASSERT_EQ(read_gco_file(path.c_str(), &back), block.count);
    // The reader's one listed change: the first design entity gains its CAD_SOURCE text.
    ASSERT_NO_FATAL_FAILURE(fennick_test::expect_and_strip_cad_source(&block, &back));
    gcoread::expect_same_block(block, back, form);
    free_gco_block(&back);
  }
  free_gco_block(&block);
  log.reset();
  reset_options();
  reset_run_state();
}

}  // namespace
