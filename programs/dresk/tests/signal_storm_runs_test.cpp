// The NX programs stopped by SIGINT and SIGTERM at random moments of their runs: none
// aborts, and each leaves its inputs, the earlier output as it was (or the whole new one)
// and nothing of its own: no staging folder, no save temporary, no solid-step file.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "testsupport/signal_storm.h"
#include "testsupport/test_support.h"

namespace {

const std::string kBin = std::string(CAD_BIN_DIR) + "/";
const std::string kData = std::string(CAD_TESTDATA_DIR) + "/";

struct storm_case {
  const char* name;
  std::vector<std::string> argv;  // program first; run in the folder
  std::map<std::string, std::string> earlier;
};

std::vector<storm_case> cases() {
  using testsupport::read_file;
  return {
      // Open solids through the kernel, with its signal handler in place.
      {"orvell", {kBin + "orvell", "bracket", "out.prt"},
       {{"bracket/_pd", read_file(kData + "sample/bracket/_pd")}, {"out.prt", "the earlier part\n"}}},
      {"dresk", {kBin + "dresk", "in.gco", "out.prt"},
       {{"in.gco", read_file(kData + "fuzz/gco_to_rezur/writer_every_kind.gco")}, {"out.prt", "the earlier part\n"}}},
      {"mavrin", {kBin + "mavrin", "in.prt", "out", "overwrite"},
       {{"in.prt", read_file(kData + "fuzz/nx_prt/spline.prt")}, {"out/_pd", "the earlier part\n"}}},
      {"quillon", {kBin + "quillon", "in.prt", "out.gco"},
       {{"in.prt", read_file(kData + "fuzz/nx_prt/spline.prt")}, {"out.gco", "the earlier GCO file\n"}}},
  };
}

TEST(SignalStormRuns, NoAbortAndNothingOfTheRunLeft) {
  unsigned seed = 1;
  for (const storm_case& c : cases()) {
    SCOPED_TRACE(c.name);
    testsupport::signal_storm storm;
    storm.argv = c.argv;
    storm.earlier = c.earlier;
    storm.runs = 100;
    storm.lanes = 2;
    storm.seconds = 6;
    storm.seed = seed++;
    // A kernel part's attributes get new unique ids each run; a part keeps its save time.
    storm.normalise = [](const std::string& text) {
      return std::regex_replace(text, std::regex("\\{[0-9a-f-]{36}\\}"), "{}");
    };
    storm.time_bytes = 16;
    const testsupport::signal_storm_result r = testsupport::run_signal_storm(storm);
    EXPECT_GE(r.whole_code, 0);
    EXPECT_GT(r.runs, 0);  // as many as the time allows: the verdict holds for each
    EXPECT_EQ(testsupport::storm_faults(r), "");
  }
}

}  // namespace
