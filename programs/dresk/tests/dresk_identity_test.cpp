// dresk's identity step, in process.
#include <gtest/gtest.h>

#include "framework/run_log.h"
#include "framework/run_state.h"
#include "programs/dresk/dresk.h"

namespace {

TEST(DreskIdentity, SetsLabelRunLogNameAndTranslatorNames) {
  set_dresk_identity();
  EXPECT_EQ(translator_identity_record.source_id_label, "Original System id");
  EXPECT_EQ(identity_read_format(), 'a');
  EXPECT_EQ(identity_write_format(), '5');
  EXPECT_EQ(translator_identity_record.translator_name, "GCO_UG");
  EXPECT_EQ(translator_identity_record.version_text, "GC");
  const std::string& log = progress_log.name;
  // The last 17 characters are exactly "qvcprogressa5.log", so any leading folder is ignored; a
  // shorter name would wrap the unsigned subtraction and make substr throw.
  EXPECT_EQ(log.substr(log.size() - 17), "qvcprogressa5.log");
  // The checks above are EXPECT, not ASSERT, so a mismatch still reaches these resets of the
  // shared globals.
  reset_run_state();
  reset_progress_log();
}

}  // namespace
