// The boxed kernel issue report: what it prints of the recorded issues, the limit line, and
// that it clears the list and raises the run's error flag.

#include "parasolid/builder/issue_report.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "parasolid/bridge/kernel_repair_ps.h"
#include "testsupport/run_log_capture.h"

namespace {

// The 80-character rule that frames the box. An empty report prints it three times, once above the
// three header lines and twice below them.
const std::string DASHES(80, '-');

// The options, the run flag and the issue list are globals shared with other tests, so they are
// reset on both sides of a test. The list has no reset of its own here: reset_options empties it.
struct issue_report : ::testing::Test {
  void SetUp() override {
    reset_options();
    reset_run_state();
  }
  void TearDown() override {
    reset_options();
    reset_run_state();
  }
};

// Counts overlapping hits too, because the search resumes one character after the last hit: "aa"
// is found twice in "aaa".
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(issue_report, an_empty_list_prints_the_box_with_zero_and_leaves_the_error_flag) {
  ps_bridge_options.report_issues = 1;
  testsupport::run_log_capture log;
  progress_log.info = 0;  // the report forces it on and gives it back
  report_ps_issues();
  const std::string want =
      DASHES + "\n" +
      "---- PS ISSUES RECORDED = [0] -------------------------------------------------\n"
      "---- cross check PS Tags to GCO IDs in log file - run with   'gco_tag_map' -----\n"
      "---- then search log for lines containing 'GCO_TAG_MAP' to map TAGS to GCO -----\n" +
      DASHES + "\n" + DASHES + "\n";
  EXPECT_EQ(log.str(), want);
  EXPECT_EQ(progress_log.info, 0);
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(issue_report, recorded_issues_are_listed_by_index_then_cleared) {
  ps_bridge_options.report_issues = 1;
  // An id or tag of -1 is unknown and leaves its part out of the line. This message ends in a
  // space and the line adds its own, hence the two spaces before the bracket below.
  record_ps_issue("Repair Edge Issue ", -1, 812, 1073);
  record_ps_issue("Surface Issue", 23, -1, 999);
  testsupport::run_log_capture log;
  report_ps_issues();
  const std::string text = log.str();
  EXPECT_NE(text.find("---- PS ISSUES RECORDED = [2] ---"), std::string::npos) << text;
  EXPECT_NE(text.find("[0] - Repair Edge Issue  [KI_non_smooth_edge] PS TAG 812\n"
                      "[1] - Surface Issue [KI_invalid_geometry] GCO ID 23\n" +
                      DASHES + "\n"),
            std::string::npos)
      << text;
  // Steps through the log line by line. A last line without its newline fails the assertion, so
  // the loop cannot run past the text.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    // The fixed lines are 80 wide; the count line is as wide as its format.
    if (text.compare(start, 4, "----") == 0 && text.compare(start, 9, "---- PS I") != 0) {
      EXPECT_EQ(end - start, 80u) << text.substr(start, end - start);
    }
    start = end + 1;
  }
  EXPECT_EQ(ps_issue_list.count, 0);
  EXPECT_TRUE(ps_issue_list.lines.empty());
  EXPECT_EQ(run_status.write_status, 1);
  // A second report has nothing left and raises nothing.
  report_ps_issues();
  EXPECT_EQ(run_status.write_status, 1);
  // The log holds both reports. The first one's "[0] - Repair" does not match "[0] ---", so the
  // hit must be the second report's count.
  EXPECT_NE(log.str().find("[0] ---"), std::string::npos);
}

TEST_F(issue_report, without_report_issues_nothing_prints_but_a_count_raises_the_flag_once) {
  // Set by hand, because record_ps_issue does nothing while report_issues is off.
  ps_issue_list.count = 3;  // counted while the switch was on earlier in the run
  ps_issue_list.lines = {"a", "b", "c"};
  testsupport::run_log_capture log;
  report_ps_issues();
  EXPECT_EQ(log.str(), "");
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(ps_issue_list.count, 0);
  EXPECT_TRUE(ps_issue_list.lines.empty());
  report_ps_issues();
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(issue_report, three_hundred_issues_stop_at_the_limit_line) {
  ps_bridge_options.report_issues = 1;
  // The list ends up with a count of 300 but 256 lines: issues 0 to 254 and the recorder's own
  // limit text at index 255.
  for (int i = 0; i < 300; ++i) record_ps_issue("Repair Face Issue ", i, 1000 + i, 141);
  testsupport::run_log_capture log;
  report_ps_issues();
  const std::string text = log.str();
  EXPECT_NE(text.find("= [300] ---"), std::string::npos);
  EXPECT_NE(text.find("[254] - Repair Face Issue  [KI_su_self_intersect] GCO ID 254 PS TAG 1254\n"
                      "TOO MANY ERRORS TO REPORT!\n" + DASHES + "\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("[255]"), std::string::npos);
  // The recorder's limit text stays in the list unprinted; the report writes its own limit line in
  // that place.
  EXPECT_EQ(text.find("Max PS Issues Found !"), std::string::npos);
  EXPECT_EQ(count_of(text, "] - Repair Face Issue"), 255);
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(issue_report, a_count_beyond_the_stored_lines_reads_no_further) {
  ps_bridge_options.report_issues = 1;
  ps_issue_list.count = 5;
  ps_issue_list.lines = {"only one"};
  testsupport::run_log_capture log;
  report_ps_issues();
  // The header's "[5] ---" does not contain "] - ", so this counts listed issues alone.
  EXPECT_EQ(count_of(log.str(), "] - "), 1);
  EXPECT_EQ(run_status.write_status, 1);
}
