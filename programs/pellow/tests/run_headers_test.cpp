// The run headers of the in-session legs, one per write-leg code, in the run log.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "programs/pellow/leg/in_session_leg.h"
#include "testsupport/run_log_capture.h"

namespace {

// The log with its date line written as "  <date>".
std::string masked(const std::string& log) {
  std::string out;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    char day[4], month[4];
    int date = 0, h = 0, m = 0, sec = 0, year = 0;
    if (std::sscanf(line.c_str(), "  %3s %3s %d %d:%d:%d %d", day, month, &date, &h, &m, &sec,
                    &year) == 7)
      line = "  <date>";
    out += line + "\n";
    start = end + 1;
  }
  return out;
}

struct header_row {
  int code;
  const char* golden;
};

const header_row kRows[] = {
    {1,
     "\n"
     "  *****************************************************\n"
     "  * Corvane Translators - batch CAD data translation  *\n"
     "  * Siemens NX(2506) - CATIA Translator Version 9.9.9 *\n"
     "  *****************************************************\n"
     "\n"
     "  <date>\n"
     " \n"
     "  Input \n"
     "    NX Part       : /p/bracket.prt\n"
     "    CATIA Model   : /o/bracket.model\n"
     "    CATIA Title   : the title\n"
     "    Progress File : /l/progress.log\n"
     " \n"},
    {65,
     "\n"
     "  *****************************************************\n"
     "  * Corvane Translators - batch CAD data translation  *\n"
     "  * Siemens NX(2506) - 3DPDF Translator Version 9.9.9 *\n"
     "  *****************************************************\n"
     "\n"
     "  <date>\n"
     " \n"
     "  Input \n"
     "    NX Part       : /p/bracket.prt\n"
     "    3DPDF File    : /o/bracket.model\n"
     "    Progress File : /l/progress.log\n"
     " \n"},
    {98,
     "\n"
     "  *******************************************************\n"
     "  * Corvane Translators - batch CAD data translation    *\n"
     "  * Siemens NX(2506) - Catia5i Translator Version 9.9.9 *\n"
     "  *******************************************************\n"
     "\n"
     "  <date>\n"
     " \n"
     "  Input \n"
     "    NX Part          : /p/bracket.prt\n"
     "    CATIA5      Part : /o/bracket.model\n"
     "    Progress File    : /l/progress.log\n"
     " \n"},
    {121,
     "\n"
     "  ******************************************************\n"
     "  * Corvane Translators - batch CAD data translation   *\n"
     "  * Siemens NX(2506) - CATIA5 Translator Version 9.9.9 *\n"
     "  ******************************************************\n"
     "\n"
     "  <date>\n"
     " \n"
     "  Input \n"
     "    NX Part          : /p/bracket.prt\n"
     "    CATIA5      Part : /o/bracket.model\n"
     "    Progress File    : /l/progress.log\n"
     " \n"},
    {0,
     "\n"
     "  *****************************************************\n"
     "  * Corvane Translators - batch CAD data translation  *\n"
     "  * Siemens NX(2506) - REZUR Translator Version 9.9.9 *\n"
     "  *****************************************************\n"
     "\n"
     "  <date>\n"
     " \n"
     "  Input \n"
     "    NX Part       : /p/bracket.prt\n"
     "    REZUR Part    : /o/bracket.model\n"
     "    Progress File : /l/progress.log\n"
     " \n"},
    {97,
     "\n"
     "  ****************************************************\n"
     "  * Corvane Translators - batch CAD data translation *\n"
     "  * Siemens NX(2506) - GCO Translator Version 9.9.9  *\n"
     "  ****************************************************\n"
     "\n"
     "  <date>\n"
     " \n"
     "  Input \n"
     "    NX Part       : /p/bracket.prt\n"
     "    GCO File      : /o/bracket.model\n"
     "    Progress File : /l/progress.log\n"
     " \n"},
};

struct run_headers : ::testing::Test {
  progress_log_rec saved_log = progress_log;
  int quiet = run_options.quiet;
  void TearDown() override { run_options.quiet = quiet; }
  std::vector<std::string> args = {"Translator", "/p/bracket.prt", "/o/bracket.model",
                                   "the title"};
  std::vector<char*> argv() {
    std::vector<char*> v;
    for (std::string& a : args) v.push_back(a.data());
    v.push_back(nullptr);
    return v;
  }
  std::string header(int code, int* status) {
    testsupport::run_log_capture log;
    progress_log.name = "/l/progress.log";
    std::vector<char*> v = argv();
    testing::internal::CaptureStdout();
    *status = print_leg_header(code, v.data(), "9.9.9");
    testing::internal::GetCapturedStdout();
    return masked(log.str());
  }
};

TEST_F(run_headers, one_per_write_leg_code) {
  for (const header_row& r : kRows) {
    int status = -1;
    EXPECT_EQ(header(r.code, &status), r.golden) << r.code;
    EXPECT_EQ(status, 0) << r.code;
  }
}

TEST_F(run_headers, print_under_quiet_except_the_gco_one) {
  run_options.quiet = 1;
  for (const header_row& r : kRows) {
    int status = -1;
    EXPECT_EQ(header(r.code, &status), r.code == 97 ? "" : r.golden) << r.code;
  }
}

TEST_F(run_headers, another_code_prints_nothing) {
  int status = 0;
  EXPECT_EQ(header(2, &status), "");
  EXPECT_EQ(status, -1);
}

}  // namespace
