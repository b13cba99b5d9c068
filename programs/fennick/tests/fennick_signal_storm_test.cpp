// fennick stopped by SIGINT and SIGTERM at every moment of its run, its end too: one confirm
// line, true to the GCO file it leaves (12 beside the earlier file, the run's own beside
// the new one), status 25, and nothing of its own left.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/signal_storm.h"
#include "testsupport/test_support.h"

namespace {

TEST(FennickSignalStorm, OneConfirmLineTrueToTheOutput) {
  testsupport::signal_storm storm;
  storm.argv = {std::string(CAD_BIN_DIR) + "/fennick", "bracket", "out.gco", "confirm", "1"};
  storm.earlier = {{"bracket/_pd", testsupport::read_file(std::string(CAD_TESTDATA_DIR) + "/sample/bracket/_pd")},
                   {"out.gco", "the earlier GCO file\n"}};
  storm.more_codes = {25};  // -999: the interrupt's status
  storm.confirm_file = "qv_confirm1";
  storm.interrupted_line = "12";
  storm.runs = 200;
  storm.lanes = 4;
  storm.seconds = 15;
  storm.seed = 13;
  storm.normalise = testsupport::without_times;
  const testsupport::signal_storm_result r = testsupport::run_signal_storm(storm);
  ASSERT_EQ(r.whole_code, 0);
  ASSERT_EQ(r.whole_confirm, std::vector<std::string>{"0"});
  EXPECT_GT(r.runs, 0);  // as many as the time allows: the verdict holds for each
  EXPECT_EQ(testsupport::storm_faults(r), "");
}

}  // namespace
