// Temporaries of outputs: the ones a killed process left go at the next write of their
// target, a running process's stay; a listed temporary file or folder goes at a termination,
// and an earlier file set aside comes back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/file_utils.h"
#include "framework/output_temporaries.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::folder_names;
using testsupport::scratch_dir;
using testsupport::write_file;

// The pid of a process that has ended.
pid_t ended_pid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(OutputTemporaries, OnlyTheTemporariesOfEndedProcessesOfTheTargetGo) {
  scratch_dir tmp;
  const std::string gone = std::to_string(ended_pid()), live = std::to_string(getppid());
  const struct {
    std::string name;
    bool stays;
  } files[] = {
      {"out.prt", true},
      {"out.prt." + gone + ".tmp", false},                    // a work file
      {"out.prt." + gone + ".Ab12x9.tmp", false},             // a replacement file
      {"out.prt." + gone + ".tmp.nxk_tmp." + gone + ".1", false},  // a save into the work file
      {"out.prt." + live + ".tmp", true},                     // a running process's
      {"out.prt." + gone + ".bak", true},                     // not a temporary
      {"out.prt.x" + gone + ".tmp", true},
      {"other.prt." + gone + ".tmp", true},                   // another target's
  };
  for (const auto& f : files) write_file(tmp.file(f.name), "x");
  remove_stale_output_temporaries(tmp.file("out.prt"));
  std::vector<std::string> expected;
  for (const auto& f : files)
    if (f.stays) expected.push_back(f.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_names(tmp.path), expected);
}

TEST(OutputTemporaries, ATerminationRemovesTheListedTemporariesAndPutsBackWhatWasSetAside) {
  scratch_dir tmp;
  write_file(tmp.file("kept"), "earlier");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    install_output_cleanup_handlers();
    replacement_file r;
    if (open_replacement_file(tmp.file("new.gco").c_str(), &r) != 0) _exit(3);
    std::fputs("half", r.file);
    std::fflush(r.file);
    hold_set_aside_file(tmp.file("kept"), tmp.file("out.prt"));
    write_file(tmp.file("out.prt.work"), "part-made");
    hold_output_temporary(tmp.file("out.prt.work"));
    // A staging folder with files two levels down.
    std::filesystem::create_directories(tmp.file(".part.new/_bcd/csghist"));
    write_file(tmp.file(".part.new/_pd"), "half");
    write_file(tmp.file(".part.new/_bcd/csghist/h"), "half");
    hold_output_folder(tmp.file(".part.new"));
    raise(SIGSTOP);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(folder_names(tmp.path).size(), 4u);  // kept, the replacement, the work file, the folder
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(folder_names(tmp.path), std::vector<std::string>{"out.prt"});
  EXPECT_EQ(testsupport::read_file(tmp.file("out.prt")), "earlier");
}

// A prefix held for a child's files: a termination removes every entry named by it (the
// child's own temporaries and split pieces too) and none of a name that only starts alike.
TEST(OutputTemporaries, ATerminationRemovesWhatIsNamedByAHeldPrefix) {
  scratch_dir tmp;
  const std::string base = "qvcugab12cd_77";
  const std::vector<std::string> gone = {base + ".gco", base + ".xmt_txt.4242.Xy12ab.tmp", base + "-01.xmt_txt",
                                         base + "_ge.xmt_txt"};
  const std::vector<std::string> stay = {"qvcugab12cd_7.gco", "qvcugab12cd_771.gco", "qvcugab12cd_77x", "other"};
  for (const auto& n : gone) write_file(tmp.file(n), "half");
  for (const auto& n : stay) write_file(tmp.file(n), "x");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    install_output_cleanup_handlers();
    hold_output_prefix(tmp.path, base);
    raise(SIGSTOP);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::vector<std::string> expected = stay;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_names(tmp.path), expected);
}

// What an ended process left under its base names goes, whole or half-written; a running
// process's and other names stay. So do the pid-named temporaries ("<stem><pid>_...").
TEST(OutputTemporaries, HalfWrittenFilesOfAnEndedRunsBaseNamesGo) {
  scratch_dir tmp;
  const std::string gone = std::to_string(ended_pid()), live = std::to_string(getppid());
  const struct {
    std::string name;
    bool stays;
  } files[] = {
      {"qvcugab12cd_" + gone + ".xmt_txt.4242.Xy12ab.tmp", false},
      {"qvcugab12cd_" + gone + "-01.xmt_txt.4242.Xy12ab.tmp", false},
      {"qvcugab12cd_" + gone + ".xmt_txt", false},
      {"qvcugab12cd_" + gone + ".gco", false},
      {"qvcugab12cd_" + gone + "x.gco", true},
      {"rollback_" + gone + "_Ab12cd", false},
      {"rollback_" + live + "_Ab12cd", true},
      {"rollback_" + gone, true},
      {"rollback_Ab12cd", true},
      {"qvcugab12cd_" + live + ".xmt_txt.4242.Xy12ab.tmp", true},
      {"qvcugab12_" + gone + ".xmt_txt.4242.Xy12ab.tmp", true},
      {"other_" + gone + ".tmp", true},
  };
  for (const auto& f : files) write_file(tmp.file(f.name), "x");
  remove_stale_prefixed_outputs(tmp.path, "qvcug");
  remove_stale_pid_named(tmp.path, "rollback_");
  std::vector<std::string> expected;
  for (const auto& f : files)
    if (f.stays) expected.push_back(f.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_names(tmp.path), expected);
}

TEST(OutputTemporaries, AReplacementIsNotMadeForAFolder) {
  scratch_dir tmp;
  std::filesystem::create_directories(tmp.file("dir/inside"));
  replacement_file r;
  EXPECT_EQ(open_replacement_file(tmp.file("dir").c_str(), &r), -1);
  EXPECT_EQ(folder_names(tmp.path), std::vector<std::string>{"dir"});
}

}  // namespace
