// The run log diverted to a temporary file: a termination while it is diverted removes the
// file with the run's other temporaries.
#include "brep/prep/progress_divert.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "framework/output_temporaries.h"
#include "testsupport/test_support.h"

namespace {

TEST(ProgressDivert, ATerminationWhileDivertedRemovesTheFile) {
  testsupport::scratch_dir tmp;
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("TEMP", tmp.path.c_str(), 1);
    setenv("QVC_TEMP_DIR", tmp.path.c_str(), 1);
    install_output_cleanup_handlers();
    FILE* kept = nullptr;
    std::string path;
    if (divert_progress_log(&kept, &path) != 0) _exit(90);
    if (!testsupport::file_exists(path)) _exit(91);
    raise(SIGTERM);
    _exit(92);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(testsupport::folder_names(tmp.path), std::vector<std::string>{});
}

}  // namespace
