/*
 * Runs the file, folder, temporary-name, search-path and font-map helpers against real files in a
 * scratch folder made for each test, and checks return values, contents on disk and log text. The
 * helpers share process-wide state: environment variables, a cached temporary folder, the run log,
 * the options and the run status. The fixture therefore resets that state before a test, and a
 * test sets its variables or opens the log before the call it checks. Cases that need another root
 * or special file systems run in a forked child and report by exit code. The integer sorts at the
 * end need no fixture.
 */
#include "framework/file_utils.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/generic_lists.h"
#include "framework/int_sort.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

namespace {

// The variables SetUp saves and clears and TearDown puts back. A test that sets another variable
// must have it added here, or the value leaks into later tests.
const char* const temp_variables[] = {"QV_TEMP_DIR", "QVC_TEMP_DIR", "QV_TMP_DIR", "QVC_TMP_DIR",
                                      "TEMP",        "TMP",          "QV_INST",    "QV_SEARCH_PATH",
                                      "RMQ_PATH",    "CADTEST_PATHS", "QV_FONT_MAP_FILE"};

// Copies the items into strings, so tests can sort and compare them apart from the list.
std::vector<std::string> items_of(const Generic_Str_List& list) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < list.getCount(); ++i) items.push_back(list.getItem(static_cast<int>(i)));
  return items;
}

// Every test starts from no temporary-folder variables, a fresh run log and options, and
// gets the environment back as it was.
class FileUtils : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : temp_variables) {
      // Only variables that were set are saved. The value is copied into a string before unsetenv,
      // after which the pointer from getenv can no longer be relied on.
      if (const char* value = std::getenv(name)) saved[name] = value;
      unsetenv(name);
    }
    // Follows the clearing of the variables, because a folder cached by an earlier test would
    // otherwise answer for this one.
    reset_temp_dir_cache();
    reset_progress_log();
    run_options = run_options_rec{};
    reset_run_state();
  }
  void TearDown() override {
    reset_progress_log();
    reset_temp_dir_cache();
    // Clears every listed variable first, so one that was absent before the test ends up absent
    // and not left at the test's value.
    for (const char* name : temp_variables) unsetenv(name);
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  }
  // Opens a plain progress file in the scratch folder with every class switched on.
  void open_log() {
    // The name must be in place before the open call, which takes no argument. log_text reads the
    // same path.
    progress_log.name = dir.file("progress.log");
    progress_log.debug = 1;
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(open_progress_file(), 0);
  }
  std::string log_text() {
    // The log is read back through its path, so text still in the stream's buffer would be missed
    // without the flush.
    if (progress_log.file) std::fflush(progress_log.file);
    return read_file(dir.file("progress.log"));
  }
  scratch_dir dir;
  std::map<std::string, std::string> saved;
};

TEST_F(FileUtils, TempFolderLookupsFollowTheirOwnOrders) {
  fs::create_directory(dir.file("t"));
  const std::string existing = dir.file("t");
  // One set of variables and what each of the four lookups must answer for it.
  struct Case {
    std::map<std::string, std::string> env;
    std::string copy;
    std::optional<std::string> cached;
    std::string path;
    std::string checked;
  };
  // The lookups differ in what they consult and whether they check it. In the last row TEMP names
  // a missing folder: the copy, cached and path forms return it all the same, while the checked
  // form passes over it and takes QVC_TMP_DIR. The fourth row shows that the cached form keeps a
  // doubled slash and the checked form reduces it to one.
  const Case cases[] = {
      {{}, "/tmp", "/tmp", "/tmp/", "/tmp/"},
      {{{"QV_TEMP_DIR", "X"}, {"QVC_TEMP_DIR", "Y"}}, "X", "Y", "/tmp/", "/tmp/"},
      {{{"QVC_TEMP_DIR", "a"}, {"TEMP", existing}}, "a", "a", existing + "/", existing + "/"},
      {{{"QV_TMP_DIR", existing + "//"}}, "/tmp", existing + "//", "/tmp/", existing + "/"},
      {{{"TMP", existing + "/"}}, existing + "/", existing + "/", existing + "/", existing + "/"},
      {{{"QVC_TMP_DIR", existing}, {"TEMP", "/no/such/folder"}}, "/no/such/folder", "/no/such/folder",
       "/no/such/folder/", existing + "/"},
  };
  for (const Case& c : cases) {
    // Removes the previous row's variables, which would otherwise take part in this row's lookup.
    for (const char* name : temp_variables) unsetenv(name);
    for (const auto& [name, value] : c.env) setenv(name.c_str(), value.c_str(), 1);
    // Without this the cached lookup would repeat the first row's answer for all later rows.
    reset_temp_dir_cache();
    std::string label = c.env.empty() ? "none" : c.env.begin()->first + "=" + c.env.begin()->second;
    EXPECT_EQ(get_temp_dir_copy(), c.copy) << label;
    EXPECT_EQ(get_temp_dir_cached(), c.cached) << label;
    EXPECT_EQ(get_temp_dir_path(), c.path) << label;
    // The filler shows that the call really writes its result, including when it falls back to
    // /tmp/.
    std::string checked = "junk";
    EXPECT_EQ(get_temp_dir(checked), 0);
    EXPECT_EQ(checked, c.checked) << label;
  }
}

TEST_F(FileUtils, CachedTempFolderIsKeptForTheProcess) {
  setenv("QVC_TEMP_DIR", "/first", 1);
  EXPECT_EQ(get_temp_dir_cached(), "/first");
  // Changing the variable is not enough to change the answer; only the reset makes the next call
  // look at the environment again.
  setenv("QVC_TEMP_DIR", "/second", 1);
  EXPECT_EQ(get_temp_dir_cached(), "/first");
  reset_temp_dir_cache();
  EXPECT_EQ(get_temp_dir_cached(), "/second");
}

TEST_F(FileUtils, EnvTempDirReportsAMissingFolderAndGoesOn) {
  open_log();
  setenv("QVC_TEMP_DIR", "/no/such/folder", 1);
  setenv("TEMP", dir.path.c_str(), 1);
  std::string folder;
  // A missing folder is still status 0. The failure shows in the empty result and the log line, so
  // callers must look at the string.
  EXPECT_EQ(get_env_temp_dir("QVC_TEMP_DIR", folder), 0);
  EXPECT_EQ(folder, "");
  EXPECT_NE(log_text().find("Error - tmp dir '/no/such/folder' set via env 'QVC_TEMP_DIR' does not exist\n"),
            std::string::npos);
  // The full lookup gets past the bad variable and takes TEMP, adding the closing slash.
  EXPECT_EQ(get_temp_dir(folder), 0);
  EXPECT_EQ(folder, dir.path + "/");
  setenv("TMP", "x", 1);
  EXPECT_EQ(get_env_temp_dir("TMP", folder), 0);  // one character: not taken
  EXPECT_EQ(get_env_temp_dir(nullptr, folder), 0);
}

TEST_F(FileUtils, TemporaryNamesAndFolders) {
  // Points the lookups at the scratch folder, so the names below can be written out in full.
  setenv("QVC_TEMP_DIR", dir.path.c_str(), 1);
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(make_temp_path("run", "log"), dir.path + "/run.log");
  // A null extension leaves out the dot as well, while a null name gives no path.
  EXPECT_EQ(make_temp_path("run", nullptr), dir.path + "/run");
  EXPECT_FALSE(make_temp_path(nullptr, "log"));
  // The process number keeps names of concurrent runs apart: process 42 would get 42_run.log.
  EXPECT_EQ(make_temp_file_name("run", "log"), dir.path + "/" + pid + "_run.log");
  // Building the path also creates the subfolder, which the next check relies on.
  EXPECT_EQ(make_temp_subdir_path("sub", "a", "b"), dir.path + "/sub/a.b");
  EXPECT_TRUE(fs::is_directory(dir.file("sub")));
  EXPECT_EQ(make_temp_subdir_file_name("sub", "a", nullptr), dir.path + "/sub/" + pid + "_a");
  write_file(dir.file("plain"), "x");
  EXPECT_FALSE(make_temp_subdir_path("plain", "a", "b"));  // a file where the folder should be

  std::optional<std::string> work = make_process_temp_dir("job");
  ASSERT_EQ(work, dir.path + "/" + pid + "_job");
  write_file(*work + "/old", "x");
  fs::create_directory(dir.file("outside"));
  write_file(dir.file("outside/keep"), "k");
  // A link inside the work folder that leads out of it. Emptying the folder must remove the link
  // and leave the file behind it alone.
  fs::create_directory_symlink(dir.file("outside"), *work + "/link");
  EXPECT_EQ(make_process_temp_dir("job"), work);  // emptied and made again
  EXPECT_FALSE(fs::exists(*work + "/old"));
  EXPECT_TRUE(fs::exists(dir.file("outside/keep")));
  // A null name is accepted here and leaves just the process number and underscore.
  EXPECT_EQ(make_process_temp_dir(nullptr), dir.path + "/" + pid + "_");

  setenv("QV_INST", dir.path.c_str(), 1);
  EXPECT_EQ(get_install_dir(), dir.path);
  // The changed variable takes effect at once, so this lookup isn't held for the process. A folder
  // that doesn't exist gives no value.
  setenv("QV_INST", "/no/such/folder", 1);
  EXPECT_FALSE(get_install_dir());
}

TEST_F(FileUtils, FileAndFolderTests) {
  write_file(dir.file("f"), "x");
  EXPECT_EQ(util_file_exists(dir.file("f").c_str()), 1);
  EXPECT_EQ(util_file_exists(dir.file("none").c_str()), 0);
  EXPECT_EQ(util_file_exists(dir.path.c_str()), 0);  // a folder is not a file
  EXPECT_EQ(util_file_exists(nullptr), 0);
  EXPECT_NE(util_is_directory((dir.path + "//").c_str()), 0);
  // The literal is two backslashes. On Linux a backslash is an ordinary character in a name, so
  // this holds only if the helper strips it as it does a slash.
  EXPECT_NE(util_is_directory((dir.path + "\\\\").c_str()), 0);
  // Stripping trailing slashes must not reduce the root to an empty path, which two lines below is
  // not a folder.
  EXPECT_NE(util_is_directory("/"), 0);
  EXPECT_EQ(util_is_directory(dir.file("f").c_str()), 0);
  EXPECT_EQ(util_is_directory(""), 0);

  // A drive is exactly one letter and a colon; a digit, a missing colon or anything after it is
  // refused.
  for (const char* yes : {"c:", "Z:"}) EXPECT_EQ(is_drive_spec(yes), 1) << yes;
  for (const char* no : {"c", "c:\\", "1:", "::", ""}) EXPECT_EQ(is_drive_spec(no), 0) << no;

  // Nonzero means the folder was made by this call. One that exists already gives 0, the same as a
  // failure.
  EXPECT_NE(make_dir(dir.file("new").c_str()), 0);
  EXPECT_EQ(make_dir(dir.file("new").c_str()), 0);  // exists already
  EXPECT_EQ(make_dir(dir.file("f/under").c_str()), 0);

  EXPECT_EQ(get_file_size(dir.file("f").c_str()), 1);
  write_file(dir.file("k1000"), std::string(1000, 'x'));
  write_file(dir.file("k1001"), std::string(1001, 'x'));
  // Exactly 1000 bytes still counts as 0, and 1001 is the first size to count as 1.
  EXPECT_EQ(get_file_size_kb(dir.file("k1000").c_str()), 0);
  EXPECT_EQ(get_file_size_kb(dir.file("k1001").c_str()), 1);
  // A missing file has size 0, so this result alone can't tell it from an empty one.
  EXPECT_EQ(get_file_size(dir.file("none").c_str()), 0);
  EXPECT_EQ(get_file_time(dir.file("f").c_str()), 0);
  EXPECT_EQ(get_file_age(dir.file("f").c_str()), -1);
}

TEST_F(FileUtils, CreateDirReportsTheSystemReason) {
  open_log();
  testing::internal::CaptureStdout();
  // The result is held until the capture has ended, since a failed check would print into the
  // captured text.
  int made = qv_create_dir(dir.file("made").c_str());
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Dir created OK \n");
  // Here 0 is success and 1 failure, the reverse of make_dir.
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(fs::is_directory(dir.file("made")));

  write_file(dir.file("f"), "x");
  // Two different failures, a path below a regular file and a folder already there, so the log
  // must carry the system's own reason for each.
  EXPECT_EQ(qv_create_dir(dir.file("f/sub").c_str()), 1);
  EXPECT_EQ(qv_create_dir(dir.file("made").c_str()), 1);
  std::string log = log_text();
  EXPECT_NE(log.find("Not a directory\n"), std::string::npos) << log;
  EXPECT_NE(log.find("File exists\n"), std::string::npos) << log;

  Generic_Char_String text("stale");
  // With no error pending the old text must be replaced by an empty one and not by the system's
  // wording for code 0.
  errno = 0;
  EXPECT_STREQ(report_last_windows_error(text).getText(), "");
  // Set directly before the call, because library calls in between may change errno.
  errno = ENOENT;
  EXPECT_STREQ(report_last_windows_error(text).getText(), "No such file or directory");
}

TEST_F(FileUtils, RemoveDirTreeNeverFollowsLinks) {
  fs::create_directories(dir.file("tree/a/b"));
  write_file(dir.file("tree/a/b/f"), "x");
  fs::create_directory(dir.file("outside"));
  write_file(dir.file("outside/keep"), "k");
  // Two links to the same outside folder: one met while walking the tree, one given as the
  // starting point.
  fs::create_directory_symlink(dir.file("outside"), dir.file("tree/link"));
  fs::create_directory_symlink(dir.file("outside"), dir.file("toplink"));

  EXPECT_EQ(remove_dir_tree(dir.file("toplink").c_str()), 0);  // a link is not a folder
  EXPECT_TRUE(fs::exists(dir.file("outside/keep")));
  // A trailing slash is accepted. The result is 1 only when a tree was removed; a missing path, a
  // plain file, an empty string and null all give 0.
  EXPECT_EQ(remove_dir_tree((dir.file("tree") + "/").c_str()), 1);
  EXPECT_FALSE(fs::exists(dir.file("tree")));
  EXPECT_TRUE(fs::exists(dir.file("outside/keep")));
  EXPECT_EQ(remove_dir_tree(dir.file("tree").c_str()), 0);
  write_file(dir.file("f"), "x");
  EXPECT_EQ(remove_dir_tree(dir.file("f").c_str()), 0);
  EXPECT_TRUE(fs::exists(dir.file("f")));
  EXPECT_EQ(remove_dir_tree(""), 0);
  EXPECT_EQ(remove_dir_tree(nullptr), 0);
}

// The root refusal is checked in a child confined to the scratch folder by chroot, so a
// regression can only empty that folder.
TEST_F(FileUtils, RemoveDirTreeRefusesTheRoot) {
  // Lets the parent see afterwards whether the child removed anything.
  write_file(dir.file("sentinel"), "x");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // chroot needs privilege, so 99 tells the parent that the check could not run. The chdir moves
    // the working folder inside the new root. _exit ends the child without running the test
    // program's exit handlers or flushing buffers inherited from the parent.
    if (chroot(dir.path.c_str()) != 0 || chdir("/") != 0) _exit(99);
    // Four spellings of the root; the parent of the root is the root itself. Any removal adds to
    // the sum and turns the exit code to 1.
    int removed = remove_dir_tree("/") + remove_dir_tree("//") + remove_dir_tree("/./") + remove_dir_tree("/..");
    _exit(removed == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit code to read, so that is ruled out first.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "chroot is not permitted here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(dir.file("sentinel")));
}

TEST_F(FileUtils, CopyAndMoveReportWhetherTheyWorked) {
  write_file(dir.file("src"), "content");
  write_file(dir.file("plain"), "i am a file");
  fs::create_directory(dir.file("folder"));

  EXPECT_EQ(copy_file(dir.file("src").c_str(), dir.file("copy").c_str()), 1);
  EXPECT_EQ(read_file(dir.file("copy")), "content");
  write_file(dir.file("src"), "new");
  EXPECT_EQ(copy_file(dir.file("src").c_str(), dir.file("copy").c_str()), 1);  // replaces
  EXPECT_EQ(read_file(dir.file("copy")), "new");
  // Copying a file onto itself must succeed with the content intact; emptying the target before
  // reading would lose it.
  EXPECT_EQ(copy_file(dir.file("src").c_str(), dir.file("src").c_str()), 1);
  EXPECT_EQ(read_file(dir.file("src")), "new");

  // A target folder that cannot be written (a path under a regular file), or a folder.
  EXPECT_EQ(copy_file(dir.file("src").c_str(), dir.file("plain/target").c_str()), 0);
  // A folder as target is refused and not taken to mean a file of the same name inside it.
  EXPECT_EQ(copy_file(dir.file("src").c_str(), dir.file("folder").c_str()), 0);
  EXPECT_EQ(copy_file(dir.file("none").c_str(), dir.file("x").c_str()), 0);
  EXPECT_EQ(copy_file(nullptr, dir.file("x").c_str()), 0);

  // The source may go only once the target is in place, so a failed move leaves it whole.
  EXPECT_EQ(move_file(dir.file("src").c_str(), dir.file("plain/target").c_str()), 0);
  EXPECT_EQ(read_file(dir.file("src")), "new");  // still there
  EXPECT_EQ(move_file(dir.file("src").c_str(), dir.file("folder").c_str()), 0);
  EXPECT_EQ(move_file(dir.file("src").c_str(), dir.file("copy").c_str()), 1);
  EXPECT_FALSE(fs::exists(dir.file("src")));
  EXPECT_EQ(read_file(dir.file("copy")), "new");
  // The move above took the source away, so a second one has nothing to move and returns 0.
  EXPECT_EQ(move_file(dir.file("src").c_str(), dir.file("copy").c_str()), 0);
}

TEST_F(FileUtils, CopyDirTreeCopiesAllLevels) {
  open_log();
  fs::create_directories(dir.file("from/a/b"));
  write_file(dir.file("from/top"), "1");
  write_file(dir.file("from/a/b/deep"), "2");
  // The target exists in part, with an older top file and an a folder without b. The copy must
  // merge into it: replace the file, use the folder and add what is missing.
  fs::create_directories(dir.file("to/a"));
  write_file(dir.file("to/top"), "old");
  write_file(dir.file("plain"), "x");

  EXPECT_EQ(copy_dir_tree(dir.file("from").c_str(), dir.file("to").c_str()), 1);
  EXPECT_EQ(read_file(dir.file("to/top")), "1");
  EXPECT_EQ(read_file(dir.file("to/a/b/deep")), "2");
  // A target folder that doesn't exist is created.
  EXPECT_EQ(copy_dir_tree(dir.file("from").c_str(), dir.file("fresh").c_str()), 1);
  EXPECT_EQ(read_file(dir.file("fresh/a/b/deep")), "2");
  EXPECT_EQ(copy_dir_tree(dir.file("from").c_str(), dir.file("plain/to").c_str()), 0);
  EXPECT_EQ(copy_dir_tree(dir.file("none").c_str(), dir.file("to").c_str()), 0);
  EXPECT_EQ(copy_dir_tree(nullptr, dir.file("to").c_str()), 0);
  // The log line carries both paths, source first.
  EXPECT_NE(log_text().find("copyDirTree " + dir.file("from") + " " + dir.file("to") + "\n"), std::string::npos);
}

TEST_F(FileUtils, FoldersOfFilesListingsAndSizes) {
  fs::create_directory(dir.file("d"));
  write_file(dir.file("d/f.txt"), "x");
  EXPECT_EQ(get_file_folder(dir.file("d/f.txt").c_str()), dir.file("d"));
  // The doubled slash before the file name is dropped from the folder.
  EXPECT_EQ(get_file_folder((dir.path + "/d//f.txt").c_str()), dir.file("d"));
  // The file must exist, so this is more than cutting the path at its last slash.
  EXPECT_FALSE(get_file_folder(dir.file("d/none").c_str()));
  EXPECT_TRUE(get_current_dir_string().getText() != nullptr);
  // The current folder comes with a closing slash, which fs::current_path lacks.
  EXPECT_EQ(std::string(get_current_dir_string().getText()), fs::current_path().string() + "/");

  Generic_Str_List names;
  EXPECT_EQ(list_dir_entries(dir.file("d").c_str(), names), 1);
  std::vector<std::string> listed = items_of(names);
  // A folder yields its entries in no fixed order, so they are sorted before the comparison. The
  // dot entries are part of the listing.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{".", "..", "f.txt"}));
  testing::internal::CaptureStdout();
  EXPECT_EQ(list_dir_entries(dir.file("none").c_str(), names), 0);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR : Unable to open Directory [" + dir.file("none") + "]\n");

  fs::create_directories(dir.file("s/sub"));
  write_file(dir.file("s/small.prt"), std::string(999, 'x'));
  write_file(dir.file("s/big.prt"), std::string(2500, 'x'));
  write_file(dir.file("s/other.log"), std::string(3000, 'x'));
  write_file(dir.file("s/sub/deep.prt"), std::string(4000, 'x'));
  // The link leads back to a folder above it; following it would count files again or never end.
  fs::create_directory_symlink(dir.file("s"), dir.file("s/sub/loop"));  // not followed
  struct Case {
    const char* ending;
    int recurse;
    long long kb;
  };
  // Each file is cut to whole thousands before adding: 999 gives 0, 2500 gives 2, 3000 gives 3 and
  // 4000 gives 4. So .prt is 0+2=2 in the top folder and 6 with the subfolder, while all files
  // give 5 and 9. Adding the bytes first would give 3 for the first case. The ending is matched
  // with regard to case.
  const Case cases[] = {{".prt", 0, 2}, {nullptr, 0, 5}, {".prt", 1, 6}, {nullptr, 1, 9}, {".PRT", 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(get_dir_size_kb(dir.file("s").c_str(), c.ending, c.recurse), c.kb) << (c.ending ? c.ending : "all");
  // A plain file given as the folder counts as 0.
  EXPECT_EQ(get_dir_size_kb(dir.file("s/big.prt").c_str(), nullptr, 1), 0);
}

TEST_F(FileUtils, AppendAndPrependKeepTheOriginal) {
  const std::string f = dir.file("f");
  // Appending creates the file when it isn't there. Prepending to a missing file fails and creates
  // nothing, as checked further down.
  EXPECT_EQ(append_text_to_file(f.c_str(), "b\n"), 1);
  EXPECT_EQ(append_text_to_file(f.c_str(), "c\n"), 1);
  EXPECT_EQ(prepend_text_to_file(f.c_str(), "a\n"), 1);
  EXPECT_EQ(read_file(f), "a\nb\nc\n");
  const char bytes[] = {'\0', '\x01', 'z'};
  // The length is passed because the bytes begin with a zero, at which a text call would stop.
  EXPECT_EQ(prepend_bytes_to_file(f.c_str(), bytes, sizeof bytes), 1);
  EXPECT_EQ(read_file(f), std::string(bytes, 3) + "a\nb\nc\n");
  chmod(f.c_str(), 0640);
  // Even an empty prepend succeeds, and the file must keep the permissions set just before.
  EXPECT_EQ(prepend_text_to_file(f.c_str(), ""), 1);
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // Through a link the file it names changes and the link stays.
  fs::create_symlink(f, dir.file("link"));
  EXPECT_EQ(prepend_text_to_file(dir.file("link").c_str(), "0"), 1);
  EXPECT_TRUE(fs::is_symlink(dir.file("link")));
  // The added 0 now stands before the zero byte that the byte prepend put first.
  EXPECT_EQ(read_file(f).substr(0, 2), std::string("0") + '\0');

  // Nothing but the file and its link is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"f", "link"}));

  EXPECT_EQ(prepend_text_to_file(dir.file("none").c_str(), "a"), 0);
  EXPECT_FALSE(fs::exists(dir.file("none")));
  EXPECT_EQ(prepend_text_to_file(f.c_str(), nullptr), 0);
  EXPECT_EQ(append_text_to_file(dir.file("plain/none").c_str(), "a"), 0);
}

TEST_F(FileUtils, ReplacementTakesThePlaceOfItsTargetOnlyWhenCommitted) {
  const std::string f = dir.file("f");
  write_file(f, "old");
  chmod(f.c_str(), 0640);
  replacement_file r;
  // The order is open, write to r.file, then commit or drop. Until the commit the new text lives
  // in a temporary file beside the target, and readers of the target still get the old content.
  ASSERT_EQ(open_replacement_file(f.c_str(), &r), 0);
  EXPECT_EQ(r.target, f);
  // The temporary name extends the target's full path, so both lie in the same folder.
  EXPECT_EQ(r.temp.rfind(f + ".", 0), 0u) << r.temp;
  std::fputs("new", r.file);
  EXPECT_EQ(read_file(f), "old");
  EXPECT_EQ(commit_replacement_file(&r), 0);
  // A commit clears the stream, so the same record can be opened again below.
  EXPECT_EQ(r.file, nullptr);
  EXPECT_EQ(read_file(f), "new");
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // Dropped: the target stays as it was.
  ASSERT_EQ(open_replacement_file(f.c_str(), &r), 0);
  std::fputs("lost", r.file);
  // Dropping also removes the temporary file, as the folder listing shows.
  drop_replacement_file(&r);
  EXPECT_EQ(read_file(f), "new");
  EXPECT_EQ(testsupport::folder_names(dir.path), std::vector<std::string>{"f"});

  // A new file gets the mode the umask leaves; through a link the file it names is replaced.
  const std::string g = dir.file("g");
  ASSERT_EQ(open_replacement_file(g.c_str(), &r), 0);
  ASSERT_EQ(commit_replacement_file(&r), 0);
  // The umask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(stat(g.c_str(), &st), 0);
  // With a umask of 022, for example, the new file gets 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
  fs::create_symlink(f, dir.file("link"));
  ASSERT_EQ(open_replacement_file(dir.file("link").c_str(), &r), 0);
  std::fputs("linked", r.file);
  ASSERT_EQ(commit_replacement_file(&r), 0);
  EXPECT_TRUE(fs::is_symlink(dir.file("link")));
  EXPECT_EQ(read_file(f), "linked");

  // The longest file name still has room for its replacement's.
  const std::string longest = dir.file(std::string(NAME_MAX, 'n'));
  ASSERT_EQ(open_replacement_file(longest.c_str(), &r), 0) << std::strerror(errno);
  std::fputs("long", r.file);
  ASSERT_EQ(commit_replacement_file(&r), 0);
  EXPECT_EQ(read_file(longest), "long");
  EXPECT_EQ(testsupport::folder_names(dir.path), (std::vector<std::string>{"f", "g", "link", std::string(NAME_MAX, 'n')}));

  // A folder that is not there: nothing made.
  EXPECT_EQ(open_replacement_file(dir.file("none/f").c_str(), &r), -1);
  EXPECT_EQ(r.file, nullptr);
}

// Runs `body` in a child with a private mount table, so it can mount small or read-only
// file systems without touching the machine's. Returns the child's exit code; 99 means
// mounting is not permitted here.
template <typename F>
int in_private_mounts(F&& body) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // A new mount namespace may still pass mounts back to the one it came from. Marking the whole
    // tree private stops that, and must come before the body mounts anything.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(99);
    // The body's result becomes the exit code, which keeps only the low eight bits, so bodies
    // return small numbers and leave 99 for "not permitted".
    _exit(body());
  }
  int status = 0;
  // A child that was killed gives -1, which the caller's check for 0 reports as a failure.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(FileUtils, FailuresOnFullAndReadOnlyFileSystemsLoseNothing) {
  fs::create_directory(dir.file("small"));
  fs::create_directory(dir.file("readonly"));
  write_file(dir.file("src"), "content");
  // The small file system holds 65536 bytes. This content fits, but with 30000 bytes put in front
  // it would need 70000.
  const std::string original(40000, 'o');
  // A failed check in the child would not reach the parent's test result, so each step returns its
  // own number, which the parent then shows.
  int code = in_private_mounts([&]() -> int {
    if (mount("tmpfs", dir.file("small").c_str(), "tmpfs", 0, "size=64k") != 0) return 99;
    if (mount("tmpfs", dir.file("readonly").c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) return 99;
    const std::string f = dir.file("small/f");
    write_file(f, original);
    // If the starting content isn't whole, the setup is at fault and the run counts as skipped.
    if (read_file(f) != original) return 99;
    // The prepended file needs more room than is left: the original must survive whole.
    if (prepend_text_to_file(f.c_str(), std::string(30000, 'n').c_str()) != 0) return 1;
    if (read_file(f) != original) return 2;
    // Only the original may remain; a second entry would be a partly written temporary file.
    if (std::distance(fs::directory_iterator(dir.file("small")), fs::directory_iterator()) != 1) return 3;
    // A folder that cannot be written.
    if (copy_file(dir.file("src").c_str(), dir.file("readonly/t").c_str()) != 0) return 4;
    // The target is on another file system, so a rename can't do the job. The source must outlive
    // the failed attempt.
    if (move_file(dir.file("src").c_str(), dir.file("readonly/t").c_str()) != 0) return 5;
    if (read_file(dir.file("src")) != "content") return 6;
    if (copy_dir_tree(dir.file("small").c_str(), dir.file("readonly/t").c_str()) != 0) return 7;
    return 0;
  });
  if (code == 99) GTEST_SKIP() << "mounting is not permitted here";
  EXPECT_EQ(code, 0);
}

TEST_F(FileUtils, WholeFileReaders) {
  const std::string long_line(2000, 'x');
  write_file(dir.file("t"), "one\r\n" + long_line + "\nlast");
  Generic_Char_Big_Buffer lines;
  lines.addTo("stale");
  // The file has three lines but gives four items, because a piece holds at most 1022 characters:
  // the 2000 long line is split into 1022 and 978 plus its line end. Line ends are kept, and the
  // stale item is gone.
  EXPECT_EQ(read_text_file_lines(dir.file("t").c_str(), lines), 4);
  EXPECT_STREQ(lines.getItem(0), "one\r\n");
  EXPECT_EQ(std::string(lines.getItem(1)), long_line.substr(0, 1022));
  EXPECT_EQ(std::string(lines.getItem(2)), long_line.substr(1022) + "\n");
  EXPECT_STREQ(lines.getItem(3), "last");
  // The last argument limits how many lines are read.
  EXPECT_EQ(read_text_file_head(dir.file("t").c_str(), lines, 1), 1);
  // Counts pieces as the reader above does, so the long line counts twice.
  EXPECT_EQ(count_file_lines(dir.file("t").c_str()), 4);
  EXPECT_EQ(count_file_lines(dir.file("none").c_str()), 0);
  EXPECT_EQ(read_text_file_lines(dir.file("none").c_str(), lines), 0);

  EXPECT_EQ(read_text_file_whole(dir.file("t").c_str()), "one\r\n" + long_line + "\nlast");
  write_file(dir.file("empty"), "");
  // For text, an empty file and a missing one both give no value. The binary reader below tells
  // them apart: an empty vector against no value.
  EXPECT_FALSE(read_text_file_whole(dir.file("empty").c_str()));
  EXPECT_FALSE(read_text_file_whole(dir.file("none").c_str()));
  const std::string big(150000, 'b');  // above the size read line by line
  write_file(dir.file("big"), big);
  EXPECT_EQ(read_text_file_whole(dir.file("big").c_str()), big);

  // The explicit length is needed because the content starts with a zero byte.
  write_file(dir.file("bin"), std::string("\0\xFF\n", 3));
  std::optional<std::vector<unsigned char>> bytes = read_binary_file(dir.file("bin").c_str());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<unsigned char>{0, 0xFF, '\n'}));
  EXPECT_EQ(read_binary_file(dir.file("empty").c_str()), std::vector<unsigned char>{});
  EXPECT_FALSE(read_binary_file(dir.file("none").c_str()));
}

TEST_F(FileUtils, LineReaders) {
  open_log();
  // A non-null filler that is never used as a stream; it shows that a failed open sets the handle
  // to null.
  FILE* handle = reinterpret_cast<FILE*>(1);
  EXPECT_EQ(open_text_file_read(dir.file("none").c_str(), &handle), -1);
  EXPECT_EQ(handle, nullptr);
  EXPECT_NE(log_text().find("Error - failure to open text file for read access\nFile name " + dir.file("none") + "\n"),
            std::string::npos);

  const std::string hundred(100, 'h');
  // Covers three line ends: a carriage return with line feed, a line feed alone, and a lone
  // carriage return at the end of the file.
  write_file(dir.file("t"), "ab\r\n" + hundred + "\nxyz\r");
  ASSERT_EQ(open_text_file_read(dir.file("t").c_str(), &handle), 0);
  // Room for 82 characters and the terminator. The line of 100 therefore comes back as 82 and then
  // 18, with nothing lost between calls.
  char line[83];
  EXPECT_EQ(read_text_line81(handle, line), 0);
  EXPECT_STREQ(line, "ab");
  EXPECT_EQ(read_text_line81(handle, line), 0);
  EXPECT_EQ(std::string(line), hundred.substr(0, 82));
  EXPECT_EQ(read_text_line81(handle, line), 0);
  EXPECT_EQ(std::string(line), hundred.substr(82));
  EXPECT_EQ(read_text_line81(handle, line), 0);
  EXPECT_STREQ(line, "xyz");
  // The end of the file is -1, apart from the -2 that a buffer too small for any character gives
  // below.
  EXPECT_EQ(read_text_line81(handle, line), -1);

  EXPECT_EQ(rewind_text_file(handle), 0);
  char small[8];
  EXPECT_EQ(read_text_line(handle, small, sizeof small), 0);
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(read_text_line(handle, small, sizeof small), 0);
  EXPECT_STREQ(small, "hhhhhhh");  // size - 1 characters
  EXPECT_EQ(read_text_line(handle, small, 1), -2);
  EXPECT_EQ(close_text_file_read(handle), 0);
  EXPECT_EQ(rewind_text_file(nullptr), -1);
  EXPECT_EQ(close_text_file_read(nullptr), -1);
  std::string log = log_text();
  EXPECT_NE(log.find("Error in rewind of text file\n"), std::string::npos);
  EXPECT_NE(log.find("Error in close of text file\n"), std::string::npos);
}

TEST_F(FileUtils, SplitFilePath) {
  // The optional fields keep a missing part, returned as a null pointer, apart from an empty one.
  struct Case {
    std::string path;
    std::optional<std::string> folder;
    std::string base;
    std::optional<std::string> extension;
  };
  // The folder ends at the last slash or backslash, and the extension starts at the last dot after
  // it. So the dot in dir.d is left alone, a.b.prt splits into a.b and prt, and .profile is an
  // empty base with an extension.
  const Case cases[] = {
      {"/data/v1.2/part.x_t", "/data/v1.2", "part", "x_t"},
      {"part", std::nullopt, "part", std::nullopt},
      {".profile", std::nullopt, "", "profile"},
      {"c:\\models\\a.b.prt", "c:\\models", "a.b", "prt"},
      {"dir.d/noext", "dir.d", "noext", std::nullopt},
      {"dir/", "dir", "", std::nullopt},
  };
  for (const Case& c : cases) {
    // The call takes a writable buffer, so it works on a copy and c.path stays whole for the
    // messages.
    std::string buffer = c.path;
    char *folder = nullptr, *base = nullptr, *extension = nullptr;
    ASSERT_EQ(split_file_path(buffer.data(), &folder, &base, &extension), 0);
    EXPECT_EQ(folder ? std::optional<std::string>(folder) : std::nullopt, c.folder) << c.path;
    EXPECT_EQ(std::string(base), c.base) << c.path;
    EXPECT_EQ(extension ? std::optional<std::string>(extension) : std::nullopt, c.extension) << c.path;
  }
  char empty[] = "";
  char* out = nullptr;
  EXPECT_EQ(split_file_path(empty, &out, &out, &out), -1);

  Generic_Str_List parts;
  // Both separators count, empty parts are dropped and the trailing carriage return doesn't become
  // a part.
  EXPECT_EQ(split_path_components("/a//b\\c/\r", parts), 3);
  EXPECT_EQ(items_of(parts), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FileUtils, SearchPathsComeFromTheFirstSource) {
  open_log();
  search_path_list list;
  EXPECT_EQ(get_search_paths("CADTEST_PATHS", list), 0);
  EXPECT_NE(log_text().find("No search path defined\n"), std::string::npos);

  setenv("RMQ_PATH", "/r", 1);
  // With both variables set this one wins over RMQ_PATH. The empty entries between and after the
  // semicolons are dropped.
  setenv("QV_SEARCH_PATH", "/q1;;/q2;", 1);
  EXPECT_EQ(get_search_paths(nullptr, list), 2);
  EXPECT_EQ(list.paths, (std::vector<std::string>{"/q1", "/q2"}));

  write_file(dir.file("paths"), "/one\r\n/two two\n\n/three\n");
  // The named variable holds the path of a file with one search path per line, and it wins over
  // QV_SEARCH_PATH, which is still set. Line ends and blank lines go, but a space inside a path
  // stays.
  setenv("CADTEST_PATHS", dir.file("paths").c_str(), 1);
  EXPECT_EQ(get_search_paths("CADTEST_PATHS", list), 3);
  EXPECT_EQ(list.paths, (std::vector<std::string>{"/one", "/two two", "/three"}));
  EXPECT_EQ(list.count, 3);

  run_options.search_path_set = true;
  // Eleven entries take the list past ten, and its capacity is then 20.
  run_options.search_path = "/p0;/p1;/p2;/p3;/p4;/p5;/p6;/p7;/p8;/p9;/p10";
  EXPECT_EQ(get_search_paths("CADTEST_PATHS", list), 11);  // the option wins
  EXPECT_EQ(list.paths.front(), "/p0");
  EXPECT_EQ(list.capacity, 20);
  EXPECT_NE(log_text().find("\nSearch paths are (in order):\n    /p0\n    /p1\n"), std::string::npos);
}

TEST_F(FileUtils, FontMapFile) {
  open_log();
  // Stale values, to show that a failed read sets the count back to 0.
  std::vector<int> source{9}, target{9};
  int count = 7;
  EXPECT_EQ(read_font_map_file(source, target, count), -1);
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(count, 0);
  EXPECT_NE(log_text().find("QV_FONT_MAP_FILE not set - no font mapping definitions available\n"),
            std::string::npos);

  // Cleared so that the next check proves the second failure sets the status itself.
  run_status.read_status = 0;
  setenv("QV_FONT_MAP_FILE", dir.file("none").c_str(), 1);
  EXPECT_EQ(read_font_map_file(source, target, count), -1);
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_NE(log_text().find("file " + dir.file("none") + " cannot be opened\n"), std::string::npos);

  // Commas and blanks both separate fields, and words after the fourth are ignored. Three lines
  // count: 7 to 2, 3 to 5 and -1 to 0. A source of -1 is allowed, but a target of -1 is not. The
  // number too large for an int, the line with too few fields and the blank line are skipped.
  write_file(dir.file("fonts"),
             "* source system, font, target system, font\n"
             "REZUR,7,NX,2\r\n"
             "REZUR 3 NX 5\n"
             "REZUR, 4 ,NX, -1\n"      // target -1: skipped
             "REZUR -2 NX 1\n"         // source below -1: skipped
             "REZUR -1 NX 0 extra\n"
             "REZUR x NX 1\n"          // not a number: skipped
             "REZUR 99999999999 NX 1\n"
             "REZUR 3\n"
             "\n");
  setenv("QV_FONT_MAP_FILE", dir.file("fonts").c_str(), 1);
  EXPECT_EQ(read_font_map_file(source, target, count), 0);
  ASSERT_EQ(count, 3);
  // Sorted by source font, with each target moved along with its source.
  EXPECT_EQ(source, (std::vector<int>{-1, 3, 7}));
  EXPECT_EQ(target, (std::vector<int>{0, 5, 2}));
  std::string log = log_text();
  // The log lists the pairs twice: first in file order, starting with font 7, then sorted,
  // starting with font -1.
  EXPECT_NE(log.find("INFO : 3 fontmappings\n     : Font 7 to 2\n"), std::string::npos) << log;
  EXPECT_NE(log.find("INFO : 3 fontmappings (after sort) \n     : Font -1 to 0\n"), std::string::npos) << log;
}

TEST(IntSorts, StableAndCarryTheirCompanions) {
  int keys[] = {5, 1, 5, 3, 1};
  int values[] = {50, 10, 51, 30, 11};
  // Equal keys keep their order: the two 5s carry 50 and 51, which must come out in that order, as
  // must 10 and 11 for the two 1s.
  util_sort_int_pairs(keys, values, 5);
  EXPECT_EQ(std::vector<int>(keys, keys + 5), (std::vector<int>{1, 1, 3, 5, 5}));
  EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{10, 11, 30, 50, 51}));

  int ids[] = {3, -1, 3, 0};
  const char* names[] = {"c", "m", "d", "z"};
  void* data[4];
  // The sort takes untyped pointers, so the const is cast away; the letters are only read.
  for (int i = 0; i < 4; ++i) data[i] = const_cast<char*>(names[i]);
  sort_ids_with_data(ids, data, 4);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{-1, 0, 3, 3}));
  std::string order;
  for (void* p : data) order += static_cast<const char*>(p);
  // The ids -1 and 0 bring m and z to the front; c and d share id 3 and stay in their first order.
  EXPECT_EQ(order, "mzcd");

  int plain[] = {2, -7, 2, 0};
  util_sort_ints(plain, 4);
  EXPECT_EQ(std::vector<int>(plain, plain + 4), (std::vector<int>{-7, 0, 2, 2}));
  // A null array must be left alone even though the count says 3.
  util_sort_ints(nullptr, 3);
}

}  // namespace
