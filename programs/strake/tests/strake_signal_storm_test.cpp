// strake stopped by SIGINT and SIGTERM at random moments of its run: it leaves the earlier
// JT output as it was (or the whole new one) and nothing of its own.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/signal_storm.h"
#include "testsupport/test_support.h"

namespace {

TEST(StrakeSignalStorm, NothingOfTheRunLeft) {
  testsupport::signal_storm storm;
  storm.argv = {std::string(CAD_BIN_DIR) + "/strake", "pmi.gco", "pmi"};
  storm.earlier = {{"pmi.gco", testsupport::read_file(std::string(CAD_TESTDATA_DIR) + "/sample/jt/pmi.gco")},
                   {"pmi.jtdump", "the earlier JT output\n"}};
  storm.runs = 150;
  storm.lanes = 4;
  storm.seconds = 10;
  storm.seed = 21;
  storm.normalise = testsupport::without_times;
  const testsupport::signal_storm_result r = testsupport::run_signal_storm(storm);
  ASSERT_EQ(r.whole_code, 0);
  ASSERT_TRUE(r.whole.count("pmi.jtdump"));
  EXPECT_GT(r.runs, 0);  // as many as the time allows: the verdict holds for each
  EXPECT_EQ(testsupport::storm_faults(r), "");
}

}  // namespace
