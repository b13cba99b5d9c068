// orvell signalled while its solid step's kestrow child runs: the child never outlives the
// run, a termination or an interrupt leaves the temporary folder and the output folder as
// they were, and a kill outright leaves only temporaries named for the killed processes,
// which the next run removes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/silent_start.h"
#include "testsupport/test_support.h"

using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

namespace {

const std::string kOrvell = std::string(CAD_BIN_DIR) + "/orvell";
const std::string kBox = std::string(CAD_TESTDATA_DIR) + "/sample/box";

// The folder's files and their texts, less the run logs and the confirm file.
std::map<std::string, std::string> files_of(const scratch_dir& tmp) {
  std::map<std::string, std::string> out = testsupport::folder_snapshot(tmp.path);
  for (auto it = out.begin(); it != out.end();)
    it = it->first.rfind("qvcprogress", 0) == 0 || it->first.rfind("qv_confirm", 0) == 0 ? out.erase(it)
                                                                                          : std::next(it);
  return out;
}

// The pid of a kestrow child of `parent` once it has stopped itself (0 when `parent` ended
// first). Waits for a state the run reaches, however long a busy machine takes.
pid_t stopped_child_of(pid_t parent) {
  for (;;) {
    int status = 0;
    if (waitpid(parent, &status, WNOHANG) == parent) return 0;
    if (DIR* d = opendir("/proc")) {
      pid_t found = 0;
      while (dirent* e = readdir(d)) {
        const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/stat");
        std::string stat;
        std::getline(in, stat);
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || stat.find("(kestrow371)") == std::string::npos) continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent && state == 'T')
          found = pid;
      }
      closedir(d);
      if (found) return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

pid_t start_orvell(const scratch_dir& tmp, const std::vector<std::string>& env) {
  return testsupport::start_silently_in(tmp.path, {kOrvell, kBox, "out.prt", "confirm", "4"}, env);
}

class SolidStepKills : public testing::Test {
 protected:
  // Orphans of the run come to this process, so that a child left running shows and is reaped.
  void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
  void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

TEST_F(SolidStepKills, TheChildDiesWithTheRunAndNothingOfTheRunIsLeft) {
  scratch_dir tmp;
  const auto env = testsupport::scratch_environment(tmp.path);
  ASSERT_EQ(testsupport::run_program(kOrvell, {kBox, "out.prt"}, env, tmp.path).exit_code, 0);
  const auto before = files_of(tmp);
  ASSERT_EQ(before.count("out.prt"), 1u);
  // kestrow's moments: its kernel session started, its roll-back file made, a body being
  // built, its Parasolid file written.
  const char* moments[] = {"STAMOD:1", "ROLSMK:1", "ATTGEO:10", "PK_PART_transmit:1"};
  for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
    for (const char* moment : moments) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " at kestrow's " + moment);
      std::vector<std::string> run_env = env;
      run_env.push_back(std::string("PSK_STOP_AFTER_CALL=") + moment);
      const pid_t run = start_orvell(tmp, run_env);
      ASSERT_GT(run, 0);
      const pid_t child = stopped_child_of(run);
      ASSERT_GT(child, 0) << "the run ended before kestrow reached the moment";
      kill(run, sig);
      int status = 0;
      ASSERT_EQ(waitpid(run, &status, 0), run);
      // A handler that resumes the kernel call waits for kestrow, which goes on.
      kill(child, SIGCONT);
      int child_status = 0;
      const pid_t reaped = waitpid(child, &child_status, 0);
      if (reaped == child) {
        // Orphaned: it was killed when the run ended, never left running on its own.
        EXPECT_TRUE(WIFSIGNALED(child_status) && WTERMSIG(child_status) == SIGKILL) << child_status;
      } else {
        EXPECT_EQ(errno, ECHILD);  // the run reaped it
      }
      EXPECT_NE(kill(child, 0), 0);
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == sig) ||
                  (sig != SIGKILL && WIFEXITED(status) && WEXITSTATUS(status) == 1))
          << status;
      EXPECT_FALSE(std::filesystem::exists(tmp.file("qv_confirm4")) && sig == SIGKILL);
      auto after = files_of(tmp);
      EXPECT_TRUE(after.count("out.prt") && after.at("out.prt") == before.at("out.prt"));
      if (sig == SIGKILL) {
        // Only what is named for the killed run or its child.
        const std::string run_pid = std::to_string(run), child_pid = std::to_string(child);
        for (auto it = after.begin(); it != after.end();) {
          const std::string& n = it->first;
          const bool ours = (n.rfind("qvcug", 0) == 0 && n.find("_" + run_pid) != std::string::npos) ||
                            n.rfind("rollback_" + child_pid + "_", 0) == 0 ||
                            n.rfind("out.prt." + run_pid + ".", 0) == 0;
          it = ours && !before.count(n) ? after.erase(it) : std::next(it);
        }
      }
      EXPECT_TRUE(after == before) << testing::PrintToString(testsupport::folder_names(tmp.path));
      std::remove(tmp.file("qv_confirm4").c_str());
    }
  }
  // The next run removes what the killed runs left and writes the same part.
  const auto next = testsupport::run_program(kOrvell, {kBox, "out.prt", "confirm", "6"}, env, tmp.path);
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm6")), std::vector<std::string>{"0"});
  // A new GUID each run: the same names, nothing beside them.
  std::vector<std::string> names, names_before;
  for (const auto& f : files_of(tmp)) names.push_back(f.first);
  for (const auto& f : before) names_before.push_back(f.first);
  EXPECT_EQ(names, names_before);
}

}  // namespace
