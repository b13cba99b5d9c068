// orvell's entity report stage: an empty model is reported as "No entities found" on the
// screen and in the log (plain and XML), and the write leg is then skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "testsupport/test_support.h"

namespace {

const std::string kOrvell = std::string(CAD_BIN_DIR) + "/orvell";

TEST(OrvellEntityReport, EmptyModelSkipsTheWriteLeg) {
  for (const char* form : {"", "progress_xml"}) {
    SCOPED_TRACE(form);
    testsupport::scratch_dir tmp;
    std::vector<std::string> env = testsupport::base_environment();
    env.push_back("QVC_TEMP_DIR=" + tmp.path);
    // A part folder whose _pd is empty: nothing can be read from it.
    ::mkdir(tmp.file("empty").c_str(), 0755);
    testsupport::write_file(tmp.file("empty/_pd"), "");
    std::vector<std::string> args = {tmp.file("empty"), tmp.file("bracket.prt")};
    if (*form) args.push_back(form);
    testsupport::program_run run = testsupport::run_program(kOrvell, args, env);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find("  Type         Total    Standalone  Subordinate\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("  No entities found\n"), std::string::npos) << run.out;
    const std::string log = testsupport::read_file(tmp.file("qvcprogress05.log"));
    // The NX write leg would have said it is not available; it never ran.
    EXPECT_EQ(log.find("NX writer not available"), std::string::npos) << log;
    if (*form) {
      EXPECT_EQ(testsupport::parse_xml(log), "") << log;
      EXPECT_NE(log.find("<qv_entities Description=\"List of entities\">\n<qv_list Type="),
                std::string::npos)
          << log;
    } else {
      EXPECT_NE(log.find("\nNo entities found\n"), std::string::npos) << log;
    }
  }
}

}  // namespace
