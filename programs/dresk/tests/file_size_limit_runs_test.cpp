// Each program run under a file-size limit (ulimit -f) its output cannot fit in: a write
// past the limit is a write failure, reported, with the earlier output kept, nothing of the
// run left and the confirm code 2; never the end of the process by SIGXFSZ.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testsupport/signal_storm.h"
#include "testsupport/silent_start.h"
#include "testsupport/test_support.h"

namespace {

const std::string kBin = std::string(CAD_BIN_DIR) + "/";
const std::string kData = std::string(CAD_TESTDATA_DIR) + "/";

struct limit_case {
  const char* name;
  std::vector<std::string> argv;  // program first; run in the folder
  std::map<std::string, std::string> earlier;
  std::string confirm;   // the confirm line
  std::string message;   // a part of the run log's line that reports the failure
  long limit = 2048;     // bytes a file can hold: less than the output, more than the rest
};

TEST(FileSizeLimitRuns, AWritePastTheLimitIsAReportedWriteFailure) {
  using testsupport::read_file;
  const std::vector<limit_case> cases = {
      {"kestrow371", {kBin + "kestrow371", "in.gco", "out"},
       {{"in.gco", read_file(kData + "fuzz/brep_topology/cube.vwr")}, {"out.xmt_txt", "the earlier part\n"}}, "2",
       "Error writing or closing the Parasolid file"},
      {"fennick", {kBin + "fennick", "bracket", "out.gco"},
       {{"bracket/_pd", read_file(kData + "sample/bracket/_pd")}, {"out.gco", "the earlier GCO file\n"}}, "2",
       "Error in close of gco file"},
      {"orvell", {kBin + "orvell", "bracket", "out.prt"},
       {{"bracket/_pd", read_file(kData + "sample/bracket/_pd")}, {"out.prt", "the earlier part\n"}}, "2",
       "ERROR : Error in replacing NX part file out.prt - earlier file left unchanged"},
      {"dresk", {kBin + "dresk", "in.gco", "out.prt"},
       {{"in.gco", read_file(kData + "fuzz/brep_topology/cube.vwr")}, {"out.prt", "the earlier part\n"}}, "2,out.prt",
       "ERROR : Error in replacing NX part file out.prt - earlier file left unchanged"},
      {"mavrin", {kBin + "mavrin", "in.prt", "out", "overwrite"},
       {{"in.prt", read_file(kData + "fuzz/nx_prt/spline.prt")}, {"out/_pd", "the earlier part\n"}}, "2",
       "Error -1 gco id 1    ent type curve"},
      {"quillon", {kBin + "quillon", "in.prt", "out.gco"},
       {{"in.prt", read_file(kData + "fuzz/nx_prt/spline.prt")}, {"out.gco", "the earlier GCO file\n"}}, "2,out.gco",
       "Error in close of gco file", 512},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::scratch_dir tmp;
    for (const auto& [name, text] : c.earlier) {
      std::filesystem::create_directories(std::filesystem::path(tmp.file(name)).parent_path());
      testsupport::write_file(tmp.file(name), text);
    }
    std::vector<std::string> argv = c.argv;
    argv.insert(argv.end(), {"confirm", "3"});
    std::vector<std::string> log;
    const int status =
        testsupport::run_with_file_size_limit(tmp.path, argv, testsupport::scratch_environment(tmp.path), c.limit, &log);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(testsupport::read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{c.confirm});
    std::map<std::string, std::string> left = testsupport::run_outputs(tmp.path);
    for (auto it = left.begin(); it != left.end();) it = it->second == "dir" ? left.erase(it) : std::next(it);
    EXPECT_EQ(left.size(), c.earlier.size());
    for (const auto& [name, text] : c.earlier) EXPECT_TRUE(left.count(name) && left.at(name) == text) << name;
    for (const auto& f : left) EXPECT_TRUE(c.earlier.count(f.first)) << "left " << f.first;
    std::string errors;
    for (const std::string& l : log)
      if (l.find("rror") != std::string::npos && l[0] != '|') errors += l + "\n";
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  }
}

}  // namespace
