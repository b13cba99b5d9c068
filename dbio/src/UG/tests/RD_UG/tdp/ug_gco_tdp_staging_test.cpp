// Staging a written GCO file as a technical data package: where the copy goes, the package
// name, and the paths that stop before packing. The package helper is a fake that records
// what it was given.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dbio/src/UG/RD_UG/tdp/gco_tdp_staging.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

// Cleared before and after each test and checked by expect_no_internal_variables, so a name left
// out here is neither cleaned up nor checked in this process.
const char* const kInternal[] = {"QV_INTERNAL_SERVER_URL",   "QV_INTERNAL_USER_EMAIL",   "QV_INTERNAL_USER_PASSWORD",
                                 "QV_INTERNAL_LOG_DIR",      "QV_INTERNAL_PROJECT_NAME", "QV_INTERNAL_PROJECT_ID",
                                 "QV_INTERNAL_CONFIG_NAME",  "QV_INTERNAL_ONLY_TOP_LEVEL",
                                 "QV_INTERNAL_OUTPUT_FORMATS"};
// Unset so that values from the surrounding shell cannot choose the staging folder: of the
// temporary folder names, the fixture then sets QVC_TEMP_DIR alone, and the expected paths start
// there.
const char* const kOther[] = {"QV_TDP_ServerUrl", "QV_TDP_Folder", "QV_TDP_SCRATCH_DIR", "QV_INST", "QVC_TEMP_DIR",
                              "QVC_TMP_DIR", "QV_TEMP_DIR", "QV_TMP_DIR", "TEMP", "TMP", "FAKE_OSTREL_LOG",
                              "FAKE_OSTREL_PACK", "FAKE_OSTREL_EXIT"};

void clear_variables() {
  for (const char* v : kInternal) unsetenv(v);
  for (const char* v : kOther) unsetenv(v);
}

// Needed before each staging call, since stage_tdp_package takes these variables out of the
// environment even when it stops early.
void set_upload_variables() {
  setenv("QV_INTERNAL_SERVER_URL", "https://viewer", 1);
  setenv("QV_INTERNAL_USER_EMAIL", "u@x", 1);
  setenv("QV_INTERNAL_USER_PASSWORD", "pw", 1);
  setenv("QV_INTERNAL_PROJECT_NAME", "Common", 1);
}

void expect_no_internal_variables() {
  for (const char* v : kInternal) EXPECT_EQ(std::getenv(v), nullptr) << v;
}

// Gives each test a scratch folder with the fake helper at inst/bin/ostrel, where QV_INST points.
// The log file is not created here, so its absence later proves that the helper never ran.
struct gco_tdp : ::testing::Test {
  testsupport::scratch_dir dir;
  std::string inst, log, temp, data;
  void SetUp() override {
    clear_variables();
    inst = dir.file("inst");
    log = dir.file("fake.log");
    temp = dir.file("tmp");
    data = dir.file("data");
    fs::create_directories(inst + "/bin");
    fs::create_directories(temp);
    fs::create_directories(data);
    fs::copy_file(FAKE_OSTREL, inst + "/bin/ostrel");
    setenv("QV_INST", inst.c_str(), 1);
    setenv("QVC_TEMP_DIR", temp.c_str(), 1);
    setenv("FAKE_OSTREL_LOG", log.c_str(), 1);
    setenv("FAKE_OSTREL_PACK", "1", 1);
  }
  void TearDown() override { clear_variables(); }
  // The arguments of the fake's run of `command`, waiting for a detached one to end.
  std::vector<std::string> run_args(const std::string& command) {
    // Polls for at most 500 x 10 ms, about 5 seconds. On a timeout the loop just ends and the
    // caller's size check fails. The newline in the search makes sure that the end line was
    // written whole.
    for (int i = 0; i < 500; ++i) {
      if (testsupport::file_exists(log) && read_file(log).find("end " + command + "\n") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // "begin" drops what was collected and the matching "end" keeps it, so the last run of the
    // command wins and runs of other commands are discarded. The check on env lines covers all
    // runs in the log, not just the requested one.
    std::vector<std::string> args, current;
    for (const std::string& l : testsupport::read_lines(log)) {
      if (l == "begin") current.clear();
      else if (l == "end " + command) args = current;
      else if (l.rfind("arg=", 0) == 0) current.push_back(l.substr(4));
      else if (l.rfind("env=QV_INTERNAL_", 0) == 0) ADD_FAILURE() << "a helper saw " << l;
    }
    return args;
  }
};

TEST_F(gco_tdp, the_file_is_staged_under_the_temporary_folder_and_uploaded) {
  set_upload_variables();
  write_file(data + "/part.vwr", "gco");
  testsupport::run_log_capture capture;
  // Taken before the call so that the folder's time stamp, in whole seconds, cannot be smaller.
  const long before = static_cast<long>(std::time(nullptr));
  ASSERT_EQ(stage_tdp_package((data + "/part.vwr").c_str()), 0) << capture.str();
  expect_no_internal_variables();

  const std::string staging = temp + "/Corvane_TDP";
  const std::vector<std::string> pack = run_args("createtdp");
  // An ASSERT because the indexing below would run past a shorter list. Element 0 is the command
  // itself, 1 the package, 2 the files folder and 4 the root copy.
  ASSERT_EQ(pack.size(), 7u) << capture.str();
  EXPECT_EQ(pack[1], staging + "/part_vwr.tdp");
  const std::string files = pack[2];
  // rfind from position 0 is a prefix test. "/files_" has 7 characters, so skipping the staging
  // path plus 7 leaves just the digits for stol.
  ASSERT_EQ(files.rfind(staging + "/files_", 0), 0u) << files;
  const long stamp = std::stol(files.substr(staging.size() + 7));
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, before + 5);
  EXPECT_EQ(pack[4], files + "/part.vwr");
  EXPECT_TRUE(capture.has("INFO : Copying '" + data + "/part.vwr' to '" + files + "/part.vwr'\n"));
  EXPECT_TRUE(capture.has("INFO : Copy GCO File OK\n"));
  const std::vector<std::string> upload = run_args("uploadtdp");
  ASSERT_GE(upload.size(), 3u);
  EXPECT_EQ(upload[1], staging + "/part_vwr.tdp");
  EXPECT_EQ(upload[2], "https://viewer");
  EXPECT_FALSE(fs::exists(files + "/part.vwr")) << "the staged copy goes once packed";
}

TEST_F(gco_tdp, copies_take_the_name_after_the_last_separator) {
  const std::string files = dir.file("files");
  fs::create_directories(files);
  write_file(data + "/a.b.vwr", "dots");
  write_file(dir.file("bare.vwr"), "bare");
  // A Windows-style name: on this system the backslash is part of the file's name.
  write_file(dir.file("sub\\back.vwr"), "win");
  // The bare name can be found only from inside the scratch folder. The loop uses EXPECT, not
  // ASSERT, so a failed case still reaches the line that restores the working folder.
  const std::string cwd = fs::current_path();
  fs::current_path(dir.path);
  struct copy_case {
    std::string path, name, package, text;
  } cases[] = {
      {data + "/a.b.vwr", "a.b.vwr", "a_b_vwr.tdp", "dots"},
      {dir.file("sub\\back.vwr"), "back.vwr", "back_vwr.tdp", "win"},
      {"bare.vwr", "bare.vwr", "bare_vwr.tdp", "bare"},
  };
  // Every dot of the name becomes an underscore before .tdp is added, so a.b.vwr gives
  // a_b_vwr.tdp. A backslash also ends the folder part, so sub\back.vwr is stored as back.vwr.
  for (const copy_case& c : cases) {
    SCOPED_TRACE(c.path);
    // A new package for each case, as copied_files is expected to hold exactly one entry.
    tdp_package p;
    p.files_folder = files;
    EXPECT_EQ(copy_gco_into_package(c.path.c_str(), p), 0);
    EXPECT_EQ(p.package_name, c.package);
    EXPECT_EQ(p.root_copy, files + "/" + c.name);
    EXPECT_EQ(p.copied_files, std::vector<std::string>{p.root_copy});
    EXPECT_EQ(read_file(p.root_copy), c.text);
  }
  fs::current_path(cwd);

  // A second copy of the same name overwrites the first.
  write_file(data + "/a.b.vwr", "again");
  tdp_package p;
  p.files_folder = files;
  EXPECT_EQ(copy_gco_into_package((data + "/a.b.vwr").c_str(), p), 0);
  EXPECT_EQ(read_file(files + "/a.b.vwr"), "again");
}

// Every stop before packing leaves no package, runs no helper and leaves no upload variable.
TEST_F(gco_tdp, stops_before_packing) {
  write_file(data + "/part.vwr", "gco");
  // An empty line means that no particular message is expected. The result is -1 when the folders
  // clash and 1 when the copy cannot be made.
  struct stop_case {
    const char* name;
    std::string path, scratch;
    int result;
    std::string line;
  } cases[] = {
      {"staging folder is the file's folder", data + "/part.vwr", data, -1,
       "     : Input directory is same as output directory - Can't copy files to same location\n"},
      {"the copy fails", data + "/missing.vwr", dir.file("stage"), 1, "INFO : Failed to Copy GCO file \n"},
      {"the path names no file", data + "/", dir.file("stage2"), 1, ""},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.name);
    set_upload_variables();
    setenv("QV_TDP_SCRATCH_DIR", c.scratch.c_str(), 1);
    testsupport::run_log_capture capture;
    EXPECT_EQ(stage_tdp_package(c.path.c_str()), c.result) << capture.str();
    expect_no_internal_variables();
    if (!c.line.empty()) {
      EXPECT_TRUE(capture.has(c.line)) << capture.str();
    }
    // The log path is shared by the cases, so a helper run in an earlier case would also show up
    // here.
    EXPECT_FALSE(testsupport::file_exists(log)) << "nothing packed";
    EXPECT_FALSE(capture.has("Creating .tdp"));
  }
  // The first case names data itself as the staging folder, so this shows that the refusal comes
  // before a files_ folder is made.
  EXPECT_EQ(testsupport::folder_names(data), std::vector<std::string>{"part.vwr"}) << "no files folder beside it";
}

}  // namespace
