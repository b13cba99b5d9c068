// pellow's small services: panel return texts, NX failure lines, message dialogs, the
// session debug file, the user-defaults cache files and the appended option list.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/option_list.h"
#include "programs/pellow/session_state.h"
#include "programs/pellow/ui_messages.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::file_exists;
using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

const char* const kVariables[] = {"QVL_DEBUG", "QVC_DEBUG", "QV_DEBUG", "QVC_TEMP_DIR",
                                  "APPDATA", "XDG_CONFIG_HOME", "HOME"};

// Clears the variables the services read and puts them back afterwards.
struct clean_environment {
  std::vector<std::pair<std::string, std::string>> saved;
  clean_environment() {
    for (const char* v : kVariables) {
      if (const char* value = std::getenv(v)) saved.emplace_back(v, value);
      unsetenv(v);
    }
  }
  ~clean_environment() {
    close_session_debug_file();
    for (const char* v : kVariables) unsetenv(v);
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  }
};

TEST(panel_return_message, words_each_panel_code) {
  struct row {
    int code;
    const char* text;
  };
  const row rows[] = {
      {1, "[ERR=1] - Can't open load options file '/tmp/load opts.txt'"},
      {2, "[ERR=2] - Can't access load options file '/tmp/load opts.txt'"},
      {3, "[ERR=3] - No options file defined"},
      {4, "[ERR=4] - Can't open options file /tmp/panel opts.txt"},
      {5, "[ERR=5] - Specified output directory does not exist"},
      {99, "Translation Cancelled by User"},
      {0, ""},
      {6, ""},
      {-1, ""},
  };
  for (const row& r : rows)
    EXPECT_EQ(panel_return_message(r.code, "/tmp/panel opts.txt", "/tmp/load opts.txt"), r.text)
        << r.code;
}

struct nx_failures : ::testing::Test {
  void SetUp() override {
    nxk_reset();
    ASSERT_EQ(UF_initialize(), 0);
  }
  void TearDown() override { nxk_reset(); }
  clean_environment env;
  scratch_dir tmp;
};

TEST_F(nx_failures, log_uf_failure_writes_only_in_debug_mode) {
  // Debug mode off: nothing anywhere, the status back.
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(log_uf_failure("UF_PART_ask_part_name", NXK_ERR_BAD_TAG), NXK_ERR_BAD_TAG);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(session_debug_file.handle, nullptr);

  setenv("QVC_DEBUG", "1", 1);
  setenv("QVC_TEMP_DIR", tmp.path.c_str(), 1);
  ASSERT_EQ(open_session_debug_file(), 0);
  EXPECT_EQ(session_debug_file.path.rfind(tmp.path + "/pellow_debug_", 0), 0u);
  EXPECT_EQ(log_uf_failure("Failure to open part", NXK_ERR_NO_FILE), NXK_ERR_NO_FILE);
  EXPECT_EQ(log_uf_failure("UF_PART_open", 0), 0);
  EXPECT_EQ(log_uf_failure("UF_PART_open", 123456), 123456);  // NX has no text for it
  EXPECT_EQ(read_file(session_debug_file.path), "Error Failure to open part - File not found\n");
  // A second open keeps the file; a closed one is appended to when opened again.
  const std::string path = session_debug_file.path;
  EXPECT_EQ(open_session_debug_file(), 0);
  close_session_debug_file();
  EXPECT_EQ(log_uf_failure("UF_PART_open", NXK_ERR_NO_FILE), NXK_ERR_NO_FILE);
  ASSERT_EQ(open_session_debug_file(), 0);
  EXPECT_EQ(session_debug_file.path, path);
  log_uf_failure("UF_PART_save", NXK_ERR_NO_PART);
  EXPECT_EQ(read_file(path),
            "Error Failure to open part - File not found\nError UF_PART_save - No work or display part\n");
  // No debug variable: debug mode stays off.
  close_session_debug_file();
  unsetenv("QVC_DEBUG");
  EXPECT_EQ(open_session_debug_file(), 1);
  EXPECT_EQ(session_debug_file.handle, nullptr);
}

TEST_F(nx_failures, print_uf_error_prints_nx_text_to_stderr_and_the_file) {
  const std::string path = tmp.file("debug.txt");
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(print_uf_error("UF_UGMGR_ask_part_tag", NXK_ERR_NOT_AVAILABLE, f), NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(print_uf_error("UF_UGMGR_ask_part_tag", NXK_ERR_INVALID_ARG, nullptr), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(print_uf_error("UF_UGMGR_ask_part_tag", 0, f), 0);
  EXPECT_EQ(print_uf_error("UF_UGMGR_ask_part_tag", 123456, f), 123456);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR : UF_UGMGR_ask_part_tag - not available in the NX stand-in\n"
            "ERROR : UF_UGMGR_ask_part_tag - Invalid argument\n");
  std::fclose(f);
  EXPECT_EQ(read_file(path), "ERROR : UF_UGMGR_ask_part_tag - not available in the NX stand-in\n");
}

TEST(message_dialog, shows_copies_of_the_lines_and_frees_them) {
  nxk_reset();
  ASSERT_EQ(nxk_start_interactive(""), 0);
  char line[] = "Translation of 'bracket' ended";
  EXPECT_EQ(show_message_dialog("Translation Summary", 2, 3, line, nullptr, "Result code 0"), 0);
  // The caller's text is not the dialog's: changing it afterwards changes nothing shown.
  line[0] = 'X';
  EXPECT_EQ(show_message_dialog("Translation Error", 0, 0), 0);
  ASSERT_EQ(nxk_dialogs().size(), 2u);
  const nxk_dialog& d = nxk_dialogs()[0];
  EXPECT_EQ(d.title, "Translation Summary");
  EXPECT_EQ(d.type, 2);
  EXPECT_EQ(d.count, 3);
  EXPECT_EQ(d.lines, (std::vector<std::string>{"Translation of 'bracket' ended", "", "Result code 0"}));
  EXPECT_EQ(d.null_lines, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(d.translate, 0);
  EXPECT_EQ(d.has_buttons, 0);
  EXPECT_EQ(nxk_dialogs()[1].title, "Translation Error");
  EXPECT_EQ(nxk_dialogs()[1].type, 0);
  EXPECT_EQ(nxk_dialogs()[1].count, 0);
  // The dialog's refusal comes back.
  EXPECT_EQ(show_message_dialog("Translation Error", 7, 1, "bad type"), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(show_message_dialog("Translation Error", 0, -1), NXK_ERR_INVALID_ARG);
  nxk_reset();
  // Outside an interactive session NX shows nothing.
  ASSERT_EQ(UF_initialize(), 0);
  EXPECT_EQ(show_message_dialog("Translation Error", 0, 1, "line"), NXK_ERR_NOT_AVAILABLE);
  nxk_reset();
}

struct cache_files : ::testing::Test {
  void SetUp() override {
    appdata = tmp.file("appdata");
    setenv("APPDATA", appdata.c_str(), 1);
  }
  clean_environment env;
  scratch_dir tmp;
  std::string appdata;
  testsupport::run_log_capture log;
};

TEST_F(cache_files, write_then_read_gives_the_text) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(write_cache_file("nx_outDir.txt", "/work/out dir/"), 0);
  std::string text = "old";
  EXPECT_EQ(read_cache_file("nx_outDir.txt", text), 0);
  EXPECT_EQ(text, "/work/out dir/");
  EXPECT_EQ(read_file(appdata + "/Corvane/nx_outDir.txt"), "/work/out dir/");  // no line end
  // A second write replaces the value whole and leaves nothing beside it.
  EXPECT_EQ(write_cache_file("nx_outDir.txt", "/b"), 0);
  EXPECT_EQ(read_cache_file("nx_outDir.txt", text), 0);
  EXPECT_EQ(text, "/b");
  EXPECT_EQ(testsupport::folder_names(appdata + "/Corvane"), std::vector<std::string>{"nx_outDir.txt"});
  // Only the first line counts, its line end cut.
  write_file(appdata + "/Corvane/merrowConf.txt", "first\r\nsecond\n");
  EXPECT_EQ(read_cache_file("merrowConf.txt", text), 0);
  EXPECT_EQ(text, "first");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(log.str(), "");
  // Without APPDATA the configuration folders are used.
  unsetenv("APPDATA");
  setenv("XDG_CONFIG_HOME", tmp.file("xdg").c_str(), 1);
  EXPECT_EQ(write_cache_file("nx_qzvProj.txt", "project 7"), 0);
  EXPECT_EQ(read_file(tmp.file("xdg/Corvane/nx_qzvProj.txt")), "project 7");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", tmp.file("home").c_str(), 1);
  ASSERT_EQ(::mkdir(tmp.file("home").c_str(), 0700), 0);
  EXPECT_EQ(write_cache_file("nx_qzvProj.txt", "project 8"), 0);
  EXPECT_EQ(read_file(tmp.file("home/.config/Corvane/nx_qzvProj.txt")), "project 8");
}

TEST_F(cache_files, every_failure_gives_minus_one_and_an_info_line) {
  progress_log.screenprint = 1;
  std::string text;
  const std::string folder = appdata + "/Corvane";
  ::testing::internal::CaptureStdout();
  // A missing, an empty and a nameless file.
  EXPECT_EQ(read_cache_file("nx_qzvConf.txt", text), -1);
  write_file(folder + "/nx_qzvLogDir.txt", "\n");
  EXPECT_EQ(read_cache_file("nx_qzvLogDir.txt", text), -1);
  EXPECT_EQ(read_cache_file("../escape.txt", text), -1);
  // An empty text is never written and changes nothing.
  write_file(folder + "/nx_outDir.txt", "/kept");
  EXPECT_EQ(write_cache_file("nx_outDir.txt", ""), -1);
  EXPECT_EQ(read_file(folder + "/nx_outDir.txt"), "/kept");
  // A file that cannot be made keeps the old value: here its temporary name is too long.
  const std::string long_name(250, 'n');
  write_file(folder + "/" + long_name, "/kept");
  EXPECT_EQ(write_cache_file(long_name.c_str(), "/new"), -1);
  EXPECT_EQ(read_file(folder + "/" + long_name), "/kept");
  // A folder in the file's place stays.
  ASSERT_EQ(::mkdir((folder + "/nx_qzvConf.txt").c_str(), 0700), 0);
  EXPECT_EQ(write_cache_file("nx_qzvConf.txt", "/new"), -1);
  EXPECT_EQ(testsupport::folder_names(folder),
            (std::vector<std::string>{long_name, "nx_outDir.txt", "nx_qzvConf.txt", "nx_qzvLogDir.txt"}));
  // No folder at all.
  unsetenv("APPDATA");
  EXPECT_EQ(read_cache_file("nx_outDir.txt", text), -1);
  EXPECT_EQ(write_cache_file("nx_outDir.txt", "/x"), -1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(text, "");
  const std::string expected = "INFO : cache file '" + folder + "/nx_qzvConf.txt' not found\n" +
                               "INFO : cache file '" + folder + "/nx_qzvLogDir.txt' is empty\n" +
                               "INFO : cache file '" + folder + "/../escape.txt' not found\n" +
                               "INFO : cache file '" + folder + "/" + long_name +
                               "' cannot be created\n" + "INFO : cache file '" + folder +
                               "/nx_qzvConf.txt' cannot be created\n" +
                               "INFO : user defaults folder not set\n"
                               "INFO : user defaults folder not set\n";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(log.str(), expected);
}

struct option_list : ::testing::Test {
  void SetUp() override {
    saved_mode = nx_read_options.interactive;
    options = tmp.file("options.txt");
    arguments = tmp.file("arguments.txt");
    write_file(options, "user_option\n");
  }
  void TearDown() override { nx_read_options.interactive = saved_mode; }
  std::string appended() { return read_file(options).substr(std::string("user_option\n").size()); }
  scratch_dir tmp;
  std::string options, arguments;
  int saved_mode = -1;
};

TEST_F(option_list, an_interactive_run_drops_each_qv_cfile_line_and_the_next) {
  struct row {
    const char* what;
    int mode;
    const char* arguments;
    const char* appended;
  };
  const row rows[] = {
      {"interactive", 1, "qv_cfile\n/conf/folder\nsimplify_solids\n", "simplify_solids\n"},
      {"batch", 0, "qv_cfile\n/conf/folder\nsimplify_solids\n", "qv_cfile\n/conf/folder\nsimplify_solids\n"},
      {"after a reset", -1, "qv_cfile\n/conf/folder\nsimplify_solids\n",
       "qv_cfile\n/conf/folder\nsimplify_solids\n"},
      {"any case, first eight characters", 1, "a\nQV_CFILE.5a\nvalue\nb\n", "a\nb\n"},
      {"shorter than eight never counts", 1, "qv_cfil\nkept\nQV_CFI\n", "qv_cfil\nkept\nQV_CFI\n"},
      {"the line after is dropped whatever it says", 1, "qv_cfile\nqv_cfile\nkept\n", "kept\n"},
      {"a last line without its end", 1, "x\nqv_cfile", "x\n"},
      {"blank lines kept", 1, "\n\nqv_cfile\n\nz", "\n\nz"},
      {"empty file", 1, "", ""},
  };
  for (const row& r : rows) {
    write_file(options, "user_option\n");
    write_file(arguments, r.arguments);
    nx_read_options.interactive = r.mode;
    EXPECT_EQ(append_option_list(options.c_str(), arguments.c_str()), 0) << r.what;
    EXPECT_EQ(appended(), r.appended) << r.what;
  }
}

TEST_F(option_list, long_lines_are_kept_or_dropped_whole) {
  nx_read_options.interactive = 1;
  // A qv_cfile line and the long folder line after it go whole.
  const std::string folder = "/" + std::string(1500, 'f') + "\n";
  const std::string kept = std::string(1200, 'k') + "\n";
  write_file(arguments, "qv_cfile\n" + folder + kept + "last\n");
  EXPECT_EQ(append_option_list(options.c_str(), arguments.c_str()), 0);
  EXPECT_EQ(appended(), kept + "last\n");
  // A qv_cfile line too long for one 511-character piece goes alone: the line after it stays.
  struct row {
    size_t length;  // of the qv_cfile line without its end
    std::string appended;
  };
  const row rows[] = {{600, "simplify_solids\nquiet\n"},
                      {511, "simplify_solids\nquiet\n"},
                      {510, "quiet\n"},
                      {2000, "simplify_solids\nquiet\n"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.length);
    write_file(options, "user_option\n");
    write_file(arguments, "qv_cfile" + std::string(r.length - 8, '/') + "\nsimplify_solids\nquiet\n");
    EXPECT_EQ(append_option_list(options.c_str(), arguments.c_str()), 0);
    EXPECT_EQ(appended(), r.appended);
  }
  // Binary bytes pass unchanged.
  nx_read_options.interactive = 0;
  write_file(options, "user_option\n");
  const std::string bytes("a\0b\n\xff\0\n", 7);
  write_file(arguments, bytes);
  EXPECT_EQ(append_option_list(options.c_str(), arguments.c_str()), 0);
  EXPECT_EQ(appended(), bytes);
  // A file appended to itself doubles once.
  write_file(options, "one\ntwo\n");
  EXPECT_EQ(append_option_list(options.c_str(), options.c_str()), 0);
  EXPECT_EQ(read_file(options), "one\ntwo\none\ntwo\n");
}

TEST_F(option_list, failures_change_nothing) {
  write_file(arguments, "simplify_solids\n");
  EXPECT_EQ(append_option_list(nullptr, arguments.c_str()), -1);
  EXPECT_EQ(append_option_list("", arguments.c_str()), -1);
  EXPECT_EQ(append_option_list(tmp.file("missing.txt").c_str(), arguments.c_str()), -1);
  EXPECT_FALSE(file_exists(tmp.file("missing.txt")));
  EXPECT_EQ(append_option_list(options.c_str(), tmp.file("none.txt").c_str()), -3);
  EXPECT_EQ(append_option_list(options.c_str(), nullptr), -3);
  // A folder opens for reading nowhere and for appending nowhere.
  EXPECT_EQ(append_option_list(tmp.path.c_str(), arguments.c_str()), -4);
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(options.c_str(), 0400), 0);
    EXPECT_EQ(append_option_list(options.c_str(), arguments.c_str()), -4);
    ASSERT_EQ(::chmod(options.c_str(), 0600), 0);
  }
  EXPECT_EQ(read_file(options), "user_option\n");
}

}  // namespace
