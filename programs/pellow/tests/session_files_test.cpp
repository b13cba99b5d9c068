// The files of pellow's actions: output folder and file base, the run script, the child
// progress merge and the options files of a leg's arguments.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "programs/pellow/session_files.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

const char* const kVariables[] = {"QV_OUT_DIR", "APPDATA", "XDG_CONFIG_HOME", "HOME",
                                  "QVC_TEMP_DIR", "QVC_TMP_DIR", "QV_TEMP_DIR", "QV_TMP_DIR",
                                  "TEMP", "TMP", "QVC_LOAD_LIB", "QV_INST"};

// Clears the variables the routines read and puts them back afterwards.
struct clean_environment {
  std::vector<std::pair<std::string, std::string>> saved;
  int upload = nx_read_options.upload_tdp;
  clean_environment() {
    for (const char* v : kVariables) {
      if (const char* value = std::getenv(v)) saved.emplace_back(v, value);
      unsetenv(v);
    }
  }
  ~clean_environment() {
    nx_read_options.upload_tdp = upload;
    for (const char* v : kVariables) unsetenv(v);
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  }
};

std::string env_text(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

struct output_dir : ::testing::Test {
  clean_environment env;
  scratch_dir tmp;
  void SetUp() override {
    reset_output_dir_seed();
    setenv("APPDATA", tmp.path.c_str(), 1);
    mkdir(tmp.file("temp").c_str(), 0700);
    mkdir(tmp.file("parts").c_str(), 0700);
    mkdir(tmp.file("out").c_str(), 0700);
    setenv("QVC_TEMP_DIR", tmp.file("temp").c_str(), 1);
  }
  std::string cache() { return read_file(tmp.file("Corvane/nx_outDir.txt")); }
};

TEST_F(output_dir, takes_qv_out_dir_then_the_part_folder_then_the_temporary_one) {
  testsupport::run_log_capture log;
  std::string folder, base;
  // The first call of the session seeds QV_OUT_DIR from the cache file.
  mkdir(tmp.file("Corvane").c_str(), 0700);
  write_file(tmp.file("Corvane/nx_outDir.txt"), tmp.file("out"));
  EXPECT_EQ(get_output_dir_spec((tmp.file("parts") + "/a.b.prt").c_str(), folder, base), 0);
  EXPECT_EQ(folder, tmp.file("out") + "/");
  EXPECT_EQ(base, "a");
  EXPECT_EQ(env_text("QV_OUT_DIR"), tmp.file("out") + "/");
  EXPECT_EQ(cache(), tmp.file("out") + "/");

  // QV_OUT_DIR naming no folder: the part's folder.
  setenv("QV_OUT_DIR", tmp.file("gone").c_str(), 1);
  EXPECT_EQ(get_output_dir_spec((tmp.file("parts") + "/.x.prt").c_str(), folder, base), 0);
  EXPECT_EQ(folder, tmp.file("parts") + "/");
  EXPECT_EQ(base, ".x");
  EXPECT_EQ(env_text("QV_OUT_DIR"), folder);
  EXPECT_EQ(cache(), folder);

  // A database name has no folder on disk: the temporary folder; the base is the item.
  unsetenv("QV_OUT_DIR");
  EXPECT_EQ(get_output_dir_spec("@db/item/rev", folder, base), 0);
  EXPECT_EQ(folder, tmp.file("temp") + "/");
  EXPECT_EQ(base, "item");

  // In upload mode the part's folder is not taken.
  nx_read_options.upload_tdp = 2;
  unsetenv("QV_OUT_DIR");
  EXPECT_EQ(get_output_dir_spec((tmp.file("parts") + "/a.prt").c_str(), folder, base), 0);
  EXPECT_EQ(folder, tmp.file("temp") + "/");
  EXPECT_EQ(cache(), folder);
}

TEST_F(output_dir, file_bases) {
  struct row {
    const char* name;
    const char* base;
  };
  const row rows[] = {{"a.b.prt", "a"},        {".x.prt", ".x"},  {"@db/item/rev", "item"},
                      {"%db\\item\\rev", "item"}, {"@db/item", "@db"}, {"@item", "@item"},
                      {"/p/q/plain", "plain"},  {"c:\\p\\w.prt", "w"}};
  for (const row& r : rows) {
    std::string folder, base;
    get_output_dir_spec(r.name, folder, base);
    EXPECT_EQ(base, r.base) << r.name;
  }
}

TEST_F(output_dir, reports_an_unwritable_cache) {
  unsetenv("APPDATA");
  std::string folder, base;
  EXPECT_EQ(get_output_dir_spec((tmp.file("parts") + "/a.prt").c_str(), folder, base), -1);
  // The folder is still chosen and set.
  EXPECT_EQ(folder, tmp.file("parts") + "/");
  EXPECT_EQ(env_text("QV_OUT_DIR"), folder);
}

TEST(run_script, is_looked_for_in_load_lib_then_the_installation) {
  clean_environment env;
  scratch_dir tmp;
  mkdir(tmp.file("lib").c_str(), 0700);
  mkdir(tmp.file("inst").c_str(), 0700);
  mkdir(tmp.file("inst/bin").c_str(), 0700);
  write_file(tmp.file("inst/bin/wendrill.cmd"), "#!/bin/sh\n");
  std::string path;
  setenv("QV_INST", tmp.file("inst").c_str(), 1);
  EXPECT_EQ(locate_run_script(path), 0);
  // No trailing blanks: the path is an argument of its own.
  EXPECT_EQ(path, tmp.file("inst/bin/wendrill.cmd"));
  setenv("QVC_LOAD_LIB", tmp.file("lib").c_str(), 1);
  EXPECT_EQ(locate_run_script(path), -1);
  EXPECT_EQ(path, tmp.file("lib/wendrill.cmd"));
  write_file(tmp.file("lib/wendrill.cmd"), "#!/bin/sh\n");
  EXPECT_EQ(locate_run_script(path), 0);
  // Neither set: "bin" beside the module that holds pellow (here the test program).
  unsetenv("QVC_LOAD_LIB");
  unsetenv("QV_INST");
  EXPECT_EQ(locate_run_script(path), -1);
  EXPECT_EQ(path, std::string(CAD_BIN_DIR) + "/bin/wendrill.cmd");
}

struct merge : ::testing::Test {
  scratch_dir tmp;
  testsupport::run_log_capture log;
  std::string child(const std::string& text) {
    const std::string path = tmp.file("progress.log2");
    write_file(path, text);
    return path;
  }
};

TEST_F(merge, suppresses_the_first_run_of_gco_id_lines_only) {
  const std::string path = child("write leg\n"
                                 "  gco id 1 point\n"
                                 "  gco id 2 line\n"
                                 "  gco id 3 arc\n"
                                 "between\n"
                                 "  gco id 4 kept\n"
                                 "end");
  EXPECT_EQ(merge_child_progress_file(path.c_str(), 65), 0);
  EXPECT_EQ(log.str(), "write leg\n"
                       "........... 3 GCO Read messages have been suppressed \n"
                       "between\n"
                       "  gco id 4 kept\n"
                       "end");
  EXPECT_EQ(child_progress_missing, 0);
}

TEST_F(merge, counts_a_run_that_ends_the_file) {
  const std::string path = child("gco id 1\ngco id 2\n");
  EXPECT_EQ(merge_child_progress_file(path.c_str(), 65), 0);
  EXPECT_EQ(log.str(), "........... 2 GCO Read messages have been suppressed \n");
}

TEST_F(merge, renames_the_child_root_in_xml) {
  progress_log.xml = 1;
  // Information lines of an XML log belong to a section: the write leg's here.
  progress_log.section = 6;
  const std::string path = child("<?xml version=\"1.0\" ?>\n"
                                 "<qv_progress>\n"
                                 "<qv_info> gco id 7 </qv_info>\n"
                                 "<qv_info> done </qv_info>\n"
                                 "</qv_progress>\n");
  EXPECT_EQ(merge_child_progress_file(path.c_str(), 65), 0);
  const std::string text = log.str();
  EXPECT_EQ(text.find("xml version"), std::string::npos) << text;
  EXPECT_NE(text.find("<qv_progress_write>\n"), std::string::npos) << text;
  EXPECT_NE(text.find("GCO Read messages have been suppressed"), std::string::npos) << text;
  EXPECT_NE(text.find("<qv_info> done </qv_info>\n</qv_progress_write>\n"), std::string::npos)
      << text;
  // The session's own log is closed after the child's.
  EXPECT_EQ(text.substr(text.size() - 15), "</qv_progress>\n") << text;
}

TEST_F(merge, reports_a_missing_file) {
  const std::string path = tmp.file("none.log2");
  EXPECT_EQ(merge_child_progress_file(path.c_str(), 98), 0);
  EXPECT_EQ(log.str(), "Error opening 98 progress file '" + path + "'\n");
  EXPECT_EQ(child_progress_missing, 1);
}

std::vector<std::string> expanded(const std::vector<std::string>& args, int index, int* status) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> out;
  *status = expand_options_list(static_cast<int>(copy.size()), argv.data(), index, 1, out);
  return out;
}

TEST(expand_options_list, puts_the_file_items_in_place_of_the_pair) {
  scratch_dir tmp;
  const std::string file = tmp.file("opts.txt");
  write_file(file, "* a comment\n"
                   "\"/parts/my part.prt\"\n"
                   "\"/out/x.pdf\"\r\n"
                   "\n"
                   "progress_file \"/logs/run log.txt\"\n"
                   "quiet   \n"
                   "  tol 0.01\n"
                   "\"unclosed quote\n");
  int status = -1;
  EXPECT_EQ(expanded({"prog", "qv_ifile", file, "debug"}, 1, &status),
            (std::vector<std::string>{"prog", "/parts/my part.prt", "/out/x.pdf", "progress_file",
                                      "/logs/run log.txt", "quiet", "tol", "0.01",
                                      "unclosed quote", "debug"}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(expanded({"", "QV_IFILE", file}, 1, &status).size(), 9u);
  EXPECT_EQ(status, 0);
}

TEST(expand_options_list, refuses_what_it_cannot_expand) {
  scratch_dir tmp;
  mkdir(tmp.file("folder").c_str(), 0700);
  struct row {
    std::vector<std::string> args;
    int index;
    int status;
  };
  const row rows[] = {
      {{"", "qv_ifile"}, 1, 104},
      {{"", "Qv_Ifile", "x"}, 1, 104},
      {{"", "qv_ifile", "x"}, 0, 104},
      {{"", "qv_ifile", "x"}, 2, 104},
      {{"", "qv_ifile", tmp.file("none.txt")}, 1, 101},
      {{"", "qv_ifile", tmp.file("folder")}, 1, 103},
  };
  for (const row& r : rows) {
    int status = -1;
    EXPECT_TRUE(expanded(r.args, r.index, &status).empty());
    EXPECT_EQ(status, r.status) << r.args.size() << " " << r.index;
  }
}

TEST(conv_java_options, cuts_line_ends_and_keeps_every_line) {
  scratch_dir tmp;
  const std::string file = tmp.file("panel.txt");
  std::string text;
  std::string expected;
  // More and longer lines than the panel ever writes.
  for (int i = 0; i < 400; ++i) {
    const std::string line = "keyword_" + std::to_string(i) + " " + std::string(300, 'v');
    text += line + " \t\r\n";
    expected += line + "\n";
  }
  text += "last\x01";
  expected += "last\n";
  write_file(file, text);
  EXPECT_EQ(conv_java_options_to_qvifile2(file.c_str()), 0);
  EXPECT_EQ(read_file(file), expected);
  EXPECT_EQ(conv_java_options_to_qvifile2(tmp.file("none.txt").c_str()), -1);
  EXPECT_EQ(conv_java_options_to_qvifile2(nullptr), -1);
}

}  // namespace
