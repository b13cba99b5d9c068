// lumbra stopped by SIGINT and SIGTERM at random moments of its run: it leaves the earlier
// part folder as it was (or the whole new one) and no staging folder of its own.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/signal_storm.h"
#include "testsupport/test_support.h"

namespace {

TEST(LumbraSignalStorm, NothingOfTheRunLeft) {
  testsupport::signal_storm storm;
  storm.argv = {std::string(CAD_BIN_DIR) + "/lumbra", "in.gco", "out", "overwrite"};
  storm.earlier = {{"in.gco", testsupport::read_file(std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur/writer_every_kind.gco")},
                   {"out/_pd", "the earlier part\n"}};
  storm.runs = 150;
  storm.lanes = 4;
  storm.seconds = 12;
  storm.seed = 16;
  storm.time_bytes = 16;  // the part's save time
  const testsupport::signal_storm_result r = testsupport::run_signal_storm(storm);
  ASSERT_TRUE(r.whole.count("out/_pd"));
  EXPECT_GT(r.runs, 0);  // as many as the time allows: the verdict holds for each
  EXPECT_EQ(testsupport::storm_faults(r), "");
}

}  // namespace
