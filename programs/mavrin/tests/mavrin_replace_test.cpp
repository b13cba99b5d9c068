// mavrin replacing an earlier part folder or assembly folder: killed at every step of the
// write the folder is the whole earlier one or the whole new one; a termination leaves
// nothing beside it; a file system that refuses the exchange keeps an earlier assembly (a
// part is then replaced file by file).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_lines;
using testsupport::scratch_dir;

const std::string kMavrin = std::string(CAD_BIN_DIR) + "/mavrin";
const std::string kPrt = std::string(CAD_TESTDATA_DIR) + "/fuzz/nx_prt/";

// `top` (mm) placing one instance of each named part, made unless there; "blk" parts hold a
// 10 mm block, the others a point. NX is ended afterwards.
void make_assembly(const scratch_dir& tmp, const std::string& top, const std::vector<std::string>& parts) {
  nxk_reset();
  ASSERT_EQ(UF_initialize(), 0);
  tag_t p = 0, t = 0;
  for (const std::string& part : parts) {
    if (testsupport::file_exists(tmp.file(part + ".prt"))) continue;
    ASSERT_EQ(UF_PART_new(tmp.file(part + ".prt").c_str(), UF_PART_metric, &p), 0);
    if (part.rfind("blk", 0) == 0) {
      const double zero[3] = {0, 0, 0};
      char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("10"), const_cast<char*>("10")};
      ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, zero, lens, &t), 0);
    } else {
      const double at[3] = {1, 2, 3};
      ASSERT_EQ(UF_CURVE_create_point(at, &t), 0);
    }
    ASSERT_EQ(UF_PART_save(), 0);
  }
  ASSERT_EQ(UF_PART_new(tmp.file(top).c_str(), UF_PART_metric, &p), 0);
  const double ident[6] = {1, 0, 0, 0, 1, 0};
  double at[3] = {0, 0, 0};
  nx_load_status st;
  for (const std::string& part : parts) {
    at[0] += 100;
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(p, tmp.file(part + ".prt").c_str(), "", part.c_str(), at, ident, 0, &t,
                                            &st),
              0);
  }
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  UF_terminate();
  nxk_reset();
}

const auto snapshot = testsupport::folder_snapshot;

// Runs mavrin under strace, which sends `sig` at the `nth` `syscall` (-1 when it cannot
// run); `inject` replaces the signal by another strace tampering ("error=EINVAL").
int run_traced(const scratch_dir& tmp, const std::vector<std::string>& args, const std::string& syscall, int nth,
               const std::string& inject) {
  std::vector<std::string> argv_s = {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", "trace=" + syscall,
                                     "-e", "inject=" + syscall + ":" + inject + ":when=" + std::to_string(nth),
                                     kMavrin};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  return testsupport::run_silently_in(tmp.path, std::move(argv_s), testsupport::traced_run_environment());
}

// What stands beside the output in the scratch folder, less inputs and logs.
std::vector<std::string> beside(const scratch_dir& tmp) {
  std::vector<std::string> left;
  for (const std::string& n : testsupport::folder_names(tmp.path))
    if (n != "out" && n != "keep" && n.find(".prt") == std::string::npos && n.rfind("qv", 0) != 0 &&
        n.rfind("nxk_syslog", 0) != 0)
      left.push_back(n);
  return left;
}

// The earlier folder and the new one, written by runs into other names: a part (with a
// file of the user's in its folder, which stays) or an assembly.
struct FolderReplace : ::testing::TestWithParam<const char*> {
  scratch_dir tmp;
  std::string earlier_input, new_input;
  std::map<std::string, std::string> earlier, replaced;
  bool assembly() const { return std::string(GetParam()) == "assembly"; }
  void SetUp() override {
    if (!testsupport::strace_works()) GTEST_SKIP() << "no strace: the moments of the write cannot be reached";
    if (assembly()) {
      // The earlier assembly: blka and ptb; the new one: blka again (a part of both), ptc
      // and blkd.
      make_assembly(tmp, "v1.prt", {"blka", "ptb"});
      make_assembly(tmp, "v2.prt", {"blka", "ptc", "blkd"});
      earlier_input = "v1.prt";
      new_input = "v2.prt";
    } else {
      earlier_input = kPrt + "spline.prt";
      new_input = kPrt + "patch_body.prt";
    }
    const auto env = testsupport::scratch_environment(tmp.path);
    ASSERT_EQ(testsupport::run_program(kMavrin, {earlier_input, "out"}, env, tmp.path).exit_code, 0);
    if (!assembly()) {
      // The earlier part had drafting: a layer file, which the new one has not.
      testsupport::write_file(tmp.file("out/layexec"), "the earlier part's layers\n");
      testsupport::write_file(tmp.file("out/notes.txt"), "the user's\n");
    }
    earlier = snapshot(tmp.file("out"));
    std::filesystem::copy(tmp.file("out"), tmp.file("keep"), std::filesystem::copy_options::recursive);
    ASSERT_EQ(testsupport::run_program(kMavrin, {new_input, "want"}, env, tmp.path).exit_code, 0);
    replaced = snapshot(tmp.file("want"));
    std::error_code ec;
    std::filesystem::remove_all(tmp.file("want"), ec);
    if (assembly()) {
      ASSERT_NE(replaced.find("_ps"), replaced.end());
      // Its root as a run into "out" names it.
      std::string& ps = replaced["_ps"];
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"want", "out"}, {"WANT", "OUT"}})
        for (size_t at = ps.find(from); at != std::string::npos; at = ps.find(from, at + to.size()))
          ps.replace(at, from.size(), to);
    } else {
      replaced["notes.txt"] = "the user's\n";
    }
  }
  std::vector<std::string> args(std::vector<std::string> more) const {
    more.insert(more.begin(), {new_input, "out", "overwrite"});
    return more;
  }
  // The earlier folder back in place, byte for byte.
  void restore_earlier() {
    std::error_code ec;
    std::filesystem::remove_all(tmp.file("out"), ec);
    std::filesystem::copy(tmp.file("keep"), tmp.file("out"), std::filesystem::copy_options::recursive);
  }
  // A part records the second it was made: the new folder has the files of "want", each of
  // its size, and its text files (`_ps`, the user's) byte for byte.
  bool is_new(const std::map<std::string, std::string>& now) const {
    if (now.size() != replaced.size()) return false;
    for (const auto& [path, bytes] : replaced) {
      const auto it = now.find(path);
      if (it == now.end() || it->second.size() != bytes.size()) return false;
      if ((path == "_ps" || path == "notes.txt") && it->second != bytes) return false;
    }
    return true;
  }
};

// A kill (SIGKILL) before each system call that makes, moves or removes a file or folder,
// one after the other until the run gets through: the folder is the earlier one or the
// new one, whole; beside it at most the run's staging folder. (The test removes that, so
// that each run makes the calls a first run makes; the last run shows that the next run
// removes it.)
TEST_P(FolderReplace, AKillAtEveryStepLeavesOneWholeFolder) {
  const std::vector<std::string> run_args = args({"confirm", "4"});
  int kills = 0, olds = 0, news = 0;
  for (const char* call : {"mkdir", "rename", "renameat2", "unlink", "unlinkat", "rmdir"}) {
    bool through = false;
    for (int nth = 1; nth < 400 && !through; ++nth) {
      SCOPED_TRACE(std::string(call) + " " + std::to_string(nth));
      const int status = run_traced(tmp, run_args, call, nth, "signal=SIGKILL");
      ASSERT_GE(status, 0);
      const auto now = snapshot(tmp.file("out"));
      const bool whole_new = is_new(now);
      EXPECT_TRUE(now == earlier || whole_new);
      for (const std::string& n : beside(tmp)) {
        EXPECT_EQ(n.rfind(".out.new.", 0), 0u) << n;
        std::error_code ec;
        std::filesystem::remove_all(tmp.file(n), ec);
      }
      if (!WIFSIGNALED(status)) {
        // The run got through: the new folder.
        EXPECT_TRUE(whole_new);
        EXPECT_EQ(read_lines(tmp.file("qv_confirm4")).back(), "0");
        restore_earlier();  // for the next kind of call
        through = true;
        break;
      }
      ++kills;
      if (whole_new) {
        ++news;
        restore_earlier();  // for the next moment
      } else {
        ++olds;
      }
    }
    EXPECT_TRUE(through) << call << ": no run got past the kills";
  }
  // Both outcomes were met: kills before the exchange and after it.
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
  EXPECT_GT(kills, 5);
  // What a killed run left beside the folder goes with the next run.
  ASSERT_TRUE(WIFSIGNALED(run_traced(tmp, run_args, "renameat2", 1, "signal=SIGKILL")));
  ASSERT_FALSE(beside(tmp).empty());
  ASSERT_EQ(testsupport::run_program(kMavrin, run_args, testsupport::scratch_environment(tmp.path), tmp.path).exit_code,
            0);
  EXPECT_TRUE(is_new(snapshot(tmp.file("out"))));
  EXPECT_EQ(beside(tmp), std::vector<std::string>{});
}

// A termination (SIGTERM) as the folders are exchanged and as the earlier one is removed:
// one whole folder, and nothing left beside it.
TEST_P(FolderReplace, ATerminationLeavesNothingBeside) {
  for (const auto& [call, nth] : std::vector<std::pair<const char*, int>>{
           {"renameat2", 1}, {"unlink", 1}, {"mkdir", 2}, {"rmdir", 1}}) {
    SCOPED_TRACE(std::string(call) + " " + std::to_string(nth));
    const int status = run_traced(tmp, args({}), call, nth, "signal=SIGTERM");
    ASSERT_GE(status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const auto now = snapshot(tmp.file("out"));
    EXPECT_TRUE(now == earlier || is_new(now));
    EXPECT_EQ(beside(tmp), std::vector<std::string>{});
    restore_earlier();
  }
}

// The file system refuses the exchange: for an assembly an error says so, the earlier folder
// stays whole, the staging folder goes and the run confirms the failure; a part is moved in
// file by file instead, and the run succeeds.
TEST_P(FolderReplace, ARefusedExchange) {
  const int status = run_traced(tmp, args({"confirm", "4"}), "renameat2", 1, "error=EINVAL");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(beside(tmp), std::vector<std::string>{});
  if (!assembly()) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), std::vector<std::string>{"0"});
    EXPECT_TRUE(is_new(snapshot(tmp.file("out"))));
    return;
  }
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), std::vector<std::string>{"2"});
  EXPECT_TRUE(testsupport::any_line_contains(read_lines(tmp.file("qvcprogress50.log")),
                                             "Error - the file system refuses to exchange out with its new "
                                             "folder (Invalid argument) - earlier assembly kept"));
  EXPECT_EQ(snapshot(tmp.file("out")), earlier);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FolderReplace, ::testing::Values("part", "assembly"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
