#include "parasolid/builder/issue_report.h"

#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {
constexpr const char* DASHES =
    "--------------------------------------------------------------------------------\n";
// The index at which the stored "Max PS Issues Found !" line sits: the list ends there.
constexpr int LIMIT_INDEX = PS_ISSUE_LINES - 1;
}  // namespace

void report_ps_issues() {
  const int saved_info = progress_log.info;
  const int count = ps_issue_list.count;
  if (ps_bridge_options.report_issues) {
    progress_log.info = 1;
    progress_info(DASHES);
    progress_info("---- PS ISSUES RECORDED = [%d] -------------------------------------------------\n",
                  count);
    progress_info("---- cross check PS Tags to GCO IDs in log file - run with   'gco_tag_map' -----\n");
    progress_info("---- then search log for lines containing 'GCO_TAG_MAP' to map TAGS to GCO -----\n");
    progress_info(DASHES);
    const int stored = static_cast<int>(ps_issue_list.lines.size());
    for (int i = 0; i < count; ++i) {
      if (i == LIMIT_INDEX) {
        progress_info("TOO MANY ERRORS TO REPORT!\n");
        break;
      }
      // A count raised without a stored text has nothing to print for that index.
      if (i >= stored) break;
      progress_info("[%d] - %s\n", i, ps_issue_list.lines[i].c_str());
    }
    progress_info(DASHES);
  }
  ps_issue_list.count = 0;
  std::vector<std::string>().swap(ps_issue_list.lines);
  progress_log.info = saved_info;
  if (count > 0) run_status.write_status += 1;
}
