// REZUR names to paths and back, file searches along the search path list, layer lists.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "dbio/src/rezur/read/rezur_names.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

// Gives each test a scratch folder, its own progress log and freshly reset name handling, so that
// messages can be compared exactly. Tests build files with touch(), search them through paths()
// and read the messages back with log().
class RezurNames : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_progress_log();
    // Forgets the replacement character, which is otherwise read from the environment once and
    // kept for the run.
    reset_rezur_names();
    unsetenv("QV_NT_ROOT");
    unsetenv("REZUR_REP_CHAR");
    // The name has to be set before the log is opened on the next line.
    progress_log.name = dir_.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
  }
  void TearDown() override {
    unsetenv("QV_NT_ROOT");
    unsetenv("REZUR_REP_CHAR");
    reset_rezur_names();
    reset_progress_log();
  }
  std::string log() {
    // The log is written through a buffered stream and read back by name, so unflushed text would
    // be missing. The result is everything logged since SetUp, not just the latest message.
    std::fflush(progress_log.file);
    return testsupport::read_file(dir_.file("progress.log"));
  }
  // An empty file at folder/relative, its folders made.
  void touch(const std::string& relative) {
    const std::filesystem::path p = dir_.file(relative);
    std::filesystem::create_directories(p.parent_path());
    testsupport::write_file(p.string(), "");
  }
  static search_path_list paths(std::vector<std::string> folders) {
    search_path_list l;
    // Taken before the move below, which leaves folders without its contents.
    l.count = static_cast<int>(folders.size());
    l.paths = std::move(folders);
    return l;
  }
  testsupport::scratch_dir dir_;
};

// A leading "=" stands for the root, while one inside a name becomes the replacement "+", as in
// "a=b" to "A+B". Mode 9 turns "." into "/", but mode 0 keeps it: "=USR.PART&1@X" gives
// "/usr.part_1.x". Outer blanks are dropped in both of the other modes.
TEST_F(RezurNames, ConversionsBothWays) {
  struct row {
    const char* in;
    int mode;  // 1 path -> REZUR, 0 REZUR -> path, 9 rezur_name_to_path
    const char* out;
  };
  const row rows[] = {
      {"=A.B&C@D", 9, "/a/b_c.d"},
      {"PART.SUB&X", 9, "part/sub_x"},
      {"/usr/part_1.x", 1, "=USR.PART&1@X"},
      {"  lib/a~b  ", 1, "LIB.A+B"},
      {"\\tmp\\p", 1, "=TMP.P"},
      {"a#$%&+-@b", 1, "A#$%&+-@B"},
      {"a=b", 1, "A+B"},
      {"=USR.PART&1@X", 0, "/usr.part_1.x"},
      {"  =LIB&A@B ", 0, "/lib_a.b"},
      {"A=B/C", 0, "a+b+c"},
      {"x%_.-+#$@y", 0, "x%_.-+#$.y"},
      {"", 0, ""},
  };
  for (const row& r : rows) {
    // Non-empty at the start to show that the output is replaced, even by the empty name in the
    // last row.
    std::string out = "junk";
    if (r.mode == 9)
      EXPECT_EQ(rezur_name_to_path(r.in, out), 0);
    else
      rezur_name_convert(r.in, out, r.mode);
    EXPECT_EQ(out, r.out) << r.in << " mode " << r.mode;
  }
}

TEST_F(RezurNames, ReplacementCharacterIsReadOnceWithItsWarning) {
  setenv("REZUR_REP_CHAR", "*x", 1);
  std::string out;
  rezur_name_convert("a~b", out, 1);
  // Just the first character of "*x" is used, and it stands in for "~" in both directions.
  EXPECT_EQ(out, "A*B");
  setenv("REZUR_REP_CHAR", "!", 1);  // kept for the run
  rezur_name_convert("a~b", out, 0);
  EXPECT_EQ(out, "a*b");
  const std::string l = log();
  EXPECT_NE(l.find("Warning - replacement character provided too long\n"), std::string::npos);
  EXPECT_NE(l.find("          Truncated to \" * \"\n"), std::string::npos);
}

TEST_F(RezurNames, RootOfAbsoluteNames) {
  EXPECT_EQ(rezur_nt_root(), "");
  setenv("QV_NT_ROOT", "D:", 1);
  std::string path;
  // Not found, yet path still receives the name with the root in front, so a caller gets a usable
  // string either way.
  EXPECT_EQ(find_procedure_file("/lib/proc", paths({}), path), -1);
  EXPECT_EQ(path, "D:/lib/proc");
  setenv("QV_NT_ROOT", "D:/x", 1);
  // A root that is too long is dropped altogether, not cut to two characters. The variable is
  // looked up again on each change here, unlike the replacement character.
  EXPECT_EQ(rezur_nt_root(), "");
  EXPECT_EQ(log(), "Warning - QV_NT_ROOT too long - Max 2 characters\n");
  EXPECT_EQ(run_status.read_warning, 1);
  unsetenv("QV_NT_ROOT");
  // Unset: the name as it stands, a folder.
  EXPECT_EQ(find_procedure_file(dir_.path.c_str(), paths({}), path), 1);
  EXPECT_EQ(path, dir_.path);
}

TEST_F(RezurNames, ProcedureFilesAlongTheSearchPath) {
  touch("one/lib/proc/_bcd/proc");     // second form in the first folder
  touch("two/lib/_bcd/proc");          // first form in the second folder
  touch("two/lib/proc/_bcd/proc");
  // For "lib/proc" the first form is lib/_bcd/proc and the second lib/proc/_bcd/proc. Folder order
  // outweighs form: the second form in "one" is found before the first form in "two".
  const search_path_list list = paths({dir_.file("one"), dir_.file("two") + "/"});
  std::string path;
  EXPECT_EQ(find_procedure_file("lib/proc", list, path), 1);
  EXPECT_EQ(path, dir_.file("one/lib/proc/_bcd/proc"));
  // Now both forms are in the same folder, and the first one wins.
  touch("one/lib/_bcd/proc");
  EXPECT_EQ(find_procedure_file("lib/proc", list, path), 1);
  EXPECT_EQ(path, dir_.file("one/lib/_bcd/proc"));
  EXPECT_EQ(log(), "");

  // Not found: the two lines, and the name itself (not a folder here).
  EXPECT_EQ(find_procedure_file("lib/none_1", list, path), -1);
  EXPECT_EQ(path, "lib/none_1");
  EXPECT_EQ(log(),
            "Error - Cannot find REZUR Procedure File LIB.NONE&1 in Search Path\n"
            "        Looking in Current directory\n");
  // With an empty list nothing is written.
  EXPECT_EQ(find_procedure_file("lib/none", paths({}), path), -1);
  // The same length as after the previous search shows that this one added nothing to the log.
  EXPECT_EQ(log().size(), std::string("Error - Cannot find REZUR Procedure File LIB.NONE&1 in Search Path\n"
                                      "        Looking in Current directory\n").size());
  // A folder part of more than 255 characters is not found.
  const std::string deep(300, 'd');
  EXPECT_EQ(find_procedure_file((deep + "/proc").c_str(), list, path), -1);
}

TEST_F(RezurNames, FilesInRezurFormAlongTheSearchPath) {
  touch("a/conf/data");
  touch("b/conf/_bcd/other");
  // Within a folder both conf/data and conf/_bcd/other are reachable, so a file may lie in either
  // place.
  const search_path_list list = paths({dir_.file("a"), dir_.file("b")});
  std::string path;
  EXPECT_EQ(find_file_in_search_path("CONF.DATA", list, path), 1);
  EXPECT_EQ(path, dir_.file("a/conf/data"));
  EXPECT_EQ(find_file_in_search_path("CONF.OTHER", list, path), 1);
  EXPECT_EQ(path, dir_.file("b/conf/_bcd/other"));
  EXPECT_EQ(log(), "");

  EXPECT_EQ(find_file_in_search_path("CONF.NONE", list, path), -1);
  // On failure path holds the converted name, not the one passed in.
  EXPECT_EQ(path, "conf/none");
  EXPECT_EQ(log(), "Error - Cannot find File conf/none in Search Path\n");
  EXPECT_EQ(find_file_in_search_path("X_Y", paths({}), path), -1);
  EXPECT_EQ(path, "x&y");
  // An empty list still logs an error here and adds the second line, the reverse of the procedure
  // search. The text is searched for because the earlier error is still in the log.
  EXPECT_NE(log().find("Error - Cannot find File x&y in Search Path\n        Looking in Current directory\n"),
            std::string::npos);

  // "="-names are absolute: the file, then its _bcd form.
  const std::string root = "/tmp/rzn" + std::to_string(getpid());
  std::filesystem::create_directories(root + "/set/_bcd");
  testsupport::write_file(root + "/set/_bcd/list", "");
  const std::string rezur = "=TMP.RZN" + std::to_string(getpid()) + ".SET.LIST";
  EXPECT_EQ(find_file_in_search_path(rezur.c_str(), list, path), 1);
  EXPECT_EQ(path, root + "/set/_bcd/list");
  // Once the plain file exists, it is preferred to the _bcd one.
  testsupport::write_file(root + "/set/list", "");
  EXPECT_EQ(find_file_in_search_path(rezur.c_str(), list, path), 1);
  EXPECT_EQ(path, root + "/set/list");
  EXPECT_EQ(find_file_in_search_path("=TMP.RZN.NONE", list, path), -1);
  // This folder lies outside the scratch folder, so the test removes it itself.
  std::filesystem::remove_all(root);
}

TEST_F(RezurNames, LayerLists) {
  struct row {
    const char* text;
    int rc;
    std::vector<int> layers;
    const char* message;
  };
  const row rows[] = {
      {"1,5-7,12", 0, {1, 5, 6, 7, 12}, ""},
      {" 3 , 4 - 4 ", 0, {3, 4}, ""},
      {"5-3", -1, {}, "ERROR layer number out of range 0-255 3\n"},
      {"300", -1, {}, "ERROR layer number out of range 0-255 300\n"},
      {"-2", -1, {}, "ERROR layer number out of range 0-255 -2\n"},
      {"1,2-256", -1, {}, "ERROR layer number out of range 0-255 256\n"},
      {"4,x", -1, {}, "ERROR layer list item not a number x\n"},
  };
  // Length of the log already checked; each row compares just what was added after it.
  size_t seen = 0;
  for (const row& r : rows) {
    // The 99 shows that layers are appended and that count is the whole size: "1,5-7,12" adds five
    // and gives 6. On an error both keep their old values, so "4,x" does not add the valid 4.
    std::vector<int> layers = {99};
    int count = -7;
    EXPECT_EQ(parse_layer_list(r.text, &count, layers), r.rc) << r.text;
    if (r.rc == 0) {
      std::vector<int> want = {99};
      want.insert(want.end(), r.layers.begin(), r.layers.end());
      EXPECT_EQ(layers, want) << r.text;
      EXPECT_EQ(count, static_cast<int>(want.size())) << r.text;
    } else {
      EXPECT_EQ(layers, std::vector<int>{99}) << r.text;
      EXPECT_EQ(count, -7) << r.text;
    }
    const std::string l = log();
    EXPECT_EQ(l.substr(seen), r.message) << r.text;
    seen = l.size();
  }
  // At most 256 layers are held.
  std::vector<int> layers;
  int count = 0;
  // Asks for 257 entries. The final 7 is left out and the call still succeeds.
  ASSERT_EQ(parse_layer_list("0-255,7", &count, layers), 0);
  EXPECT_EQ(count, 256);
  EXPECT_EQ(layers.back(), 255);
}

}  // namespace
