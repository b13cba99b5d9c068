// The outcome report of a GCO file write, on the standard error stream and in the run log.
#include <cstdio>

#include "framework/options.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "gco/file_writer.h"

namespace {

const char kWriteErrors[] = " \n  Write errors found - see progress file\n \n";
const char kStars[] = "  *******************************************\n";

void to_stderr(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

void viewer_outcome(int failed, int reached, int omitted) {
  if (failed) {
    to_stderr(kWriteErrors);
    if (reached > 1) {
      to_stderr("  VWR write failure during part output\n");
      progress_error("  VWR write failure during part output\n");
      to_stderr("  Not all of part has been output\n");
      progress_error("  Not all of part has been output\n");
    } else {
      to_stderr("  Failure to write entities to VWR file\n");
      progress_error("  Failure to write entities to VWR file\n");
    }
    return;
  }
  if (omitted > 0) to_stderr(kWriteErrors);
  to_stderr(kStars);
  progress_footer("%s", kStars);
  if (omitted > 0) {
    // The screen and the log texts differ in their blanks; both are kept as they are.
    to_stderr("  *       Model processed  with omissions   *\n");
    progress_footer("  *       Model processed with omissions    *\n");
  } else {
    to_stderr("  *   Model successfully processed          *\n");
    progress_footer("  *   Model successfully processed          *\n");
  }
  to_stderr(kStars);
  progress_footer("%s", kStars);
}

}  // namespace

void report_gco_write_outcome(const char* path, int failed, int reached, int omitted) {
  if (run_options.viewer) {
    viewer_outcome(failed, reached, omitted);
    return;
  }
  int code;
  if (failed)
    code = reached > 1 ? 0 : 2;
  else
    code = omitted > 0 ? 0 : 1;
  if (failed || omitted > 0) to_stderr(kWriteErrors);
  if (!run_options.quiet) print_output_file_result("VWR", "", path ? path : "", 1, code);
}
