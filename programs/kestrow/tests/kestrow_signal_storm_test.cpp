// kestrow371 stopped by SIGINT and SIGTERM at random moments of its run: it never aborts,
// and it leaves the earlier part file as it was (or the whole new one) and nothing of its
// own: no roll-back file, no transmit temporary.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "testsupport/signal_storm.h"
#include "testsupport/test_support.h"

namespace {

TEST(KestrowSignalStorm, NoAbortAndNothingOfTheRunLeft) {
  testsupport::signal_storm storm;
  storm.argv = {std::string(CAD_BIN_DIR) + "/kestrow371", "in.gco", "out", "confirm", "1"};
  storm.earlier = {{"in.gco", testsupport::read_file(std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_reader/every_type.gco")},
                   {"out.xmt_txt", "the earlier part\n"}};
  storm.runs = 400;
  storm.lanes = 4;
  storm.seconds = 15;
  storm.seed = 371;
  // Each run gives its attributes new unique ids.
  storm.normalise = [](const std::string& text) {
    return std::regex_replace(text, std::regex("\\{[0-9a-f-]{36}\\}"), "{}");
  };
  const testsupport::signal_storm_result r = testsupport::run_signal_storm(storm);
  ASSERT_EQ(r.whole_code, 1);  // the fixture's entities give write errors
  ASSERT_TRUE(r.whole.count("out.xmt_txt"));
  RecordProperty("runs", r.runs);
  EXPECT_GT(r.runs, 0);  // as many as the time allows: the verdict holds for each
  EXPECT_EQ(testsupport::storm_faults(r), "");
}

}  // namespace
