// The extended-reality upload of the loaded part in an interactive session of the NX
// stand-in in this process: the fake upload panel of a fake installation, the fake package
// helper, the sample bracket orvell writes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/actions/upload_xr.h"
#include "programs/pellow/session_files.h"
#include "programs/quillon/quillon.h"
#include "testsupport/fake_nx_install.h"
#include "testsupport/test_support.h"

// Drives upload_loaded_xr inside this process and checks its result code, the dialogs shown, the
// files left behind and the environment afterwards. The fixture builds a new folder tree at each
// set-up, steers the action through environment variables, then starts an interactive session on
// the bracket. The fake panel and the fake helper write logs into that tree, and the tests read
// those back to see what each was given. Environment, session, read options, progress log and read
// leg are globals of the process, so set-up and tear-down both clean up, in case an earlier test
// stopped half way. The last test runs a separate host program with its own environment instead.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::file_exists;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;
using testsupport::write_file;

const std::string kBin = CAD_BIN_DIR;
const char* const kManaged = "%UGMGR=V3.2 PH=101 RH=7";

// Cleared before and after each fixture test, so that neither the developer's shell nor an earlier
// test can steer a run. A test that sets a further variable has to add it here, or it leaks into
// the tests that follow.
const char* const kVariables[] = {
    "QV_INST", "QVC_TEMP_DIR", "QVC_TMP_DIR", "QV_TEMP_DIR", "QV_TMP_DIR", "TEMP", "TMP",
    "APPDATA", "XDG_CONFIG_HOME", "QV_OUT_DIR", "QV_TDP_SCRATCH_DIR", "QVC_RETAIN_GCO",
    "QV_TDP_ServerUrl", "QV_TDP_Folder", "UGII_VERSION", "NX_COMPATIBLE_BASE_RELEASE_VERSION",
    "QVL_DEBUG", "QVC_DEBUG", "QV_DEBUG", "UGII_TMP_DIR", "FAKE_BRELLQZV_LOG",
    "FAKE_BRELLQZV_VARIABLES", "FAKE_BRELLQZV_CODE", "FAKE_OSTREL_LOG", "FAKE_OSTREL_PACK"};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Returns copies of the whole "NAME=value" entries; 12 is the length of the prefix. Callers unset
// variables while they loop over this copy, which would not be sound on environ itself, since
// unsetenv moves its entries.
std::vector<std::string> internal_variables() {
  std::vector<std::string> left;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QV_INTERNAL_", 12) == 0) left.emplace_back(*e);
  return left;
}

// The sample bracket as orvell writes it, made once for the suite.
std::string bracket_part() {
  // Static, so the folder outlives each test that opens the part from it.
  static scratch_dir dir;
  static std::string part;
  // The path is set before orvell runs, so a failed run is reported once and not tried again;
  // later callers get the path of a part that may not exist.
  if (part.empty()) {
    part = dir.file("bracket.prt");
    const testsupport::program_run o = testsupport::run_program(
        kBin + "/orvell", {std::string(CAD_TESTDATA_DIR) + "/sample/bracket", part},
        testsupport::scratch_environment(dir.path, {}), dir.path);
    // EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  }
  return part;
}

// A read leg that leaves the block alone and returns 0, for the case in which no GCO file results.
int nothing_read(const char*, gco_block*, const char*) { return 0; }

// A fresh upload as the dispatcher starts it: an interactive session on the bracket, upload
// mode 2, the fake installation, temporary, output and user-defaults folders of the test.
struct upload : ::testing::Test {
  scratch_dir tmp;
  std::string root, part, inst, temp, out, appdata;
  // Counts set-ups, not tests: a test that calls SetUp again moves from r1 to r2 and so sees no
  // files of the earlier round.
  int runs = 0;
  // Taken when the fixture is constructed, before a test body can replace the leg; TearDown puts
  // it back even when an ASSERT ended the test early.
  quillon_reader saved_reader = quillon_read_leg;

  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
    // Cuts the entry at '=' to get the name: "QV_INTERNAL_EXTRA=1" gives "QV_INTERNAL_EXTRA".
    for (const std::string& v : internal_variables()) unsetenv(v.substr(0, v.find('=')).c_str());
    part = bracket_part();
    // Each set-up of the test gets folders of its own.
    root = tmp.file("r" + std::to_string(++runs));
    inst = root + "/inst";
    temp = root + "/temp";
    out = root + "/out";
    appdata = root + "/appdata";
    // Creating temp and out also creates root, which has to exist before panel_sets writes its
    // file there.
    fs::create_directories(temp);
    fs::create_directories(out);
    ASSERT_EQ(testsupport::make_fake_nx_install(inst, "v2506", kBin), "");
    fs::create_symlink(kBin + "/fake_ostrel", inst + "/bin/ostrel");
    setenv("QV_INST", inst.c_str(), 1);
    setenv("QVC_TEMP_DIR", temp.c_str(), 1);
    setenv("QV_OUT_DIR", out.c_str(), 1);
    setenv("APPDATA", appdata.c_str(), 1);
    setenv("UGII_TMP_DIR", temp.c_str(), 1);
    setenv("NX_COMPATIBLE_BASE_RELEASE_VERSION", "2506", 1);
    setenv("FAKE_BRELLQZV_LOG", file("panel.log").c_str(), 1);
    setenv("FAKE_OSTREL_LOG", file("ostrel.log").c_str(), 1);
    setenv("FAKE_OSTREL_PACK", "1", 1);
    // The normal answer of the panel. A test that needs another answer calls panel_sets again.
    panel_sets({"QV_INTERNAL_SERVER_URL=https://viewer", "QV_INTERNAL_USER_EMAIL=u@x",
                "QV_INTERNAL_USER_PASSWORD=secret-pw", "QV_INTERNAL_PROJECT_NAME=Common"});
    nxk_reset();
    ASSERT_EQ(nxk_start_interactive(part.c_str()), 0);
    // These resets drop what an earlier test left in the process; without them a result could
    // depend on the order of the tests.
    reset_upload_xr_session();
    reset_output_dir_seed();
    reset_progress_log();
    nx_read_options.upload_tdp = 2;
  }
  // Also called by hand between the rows of a table test, so it has to leave a state from which
  // SetUp can start again.
  void TearDown() override {
    quillon_read_leg = saved_reader;
    nx_read_options.upload_tdp = 0;
    reset_progress_log();
    nxk_reset();
    for (const char* v : kVariables) unsetenv(v);
    for (const std::string& v : internal_variables()) unsetenv(v.substr(0, v.find('=')).c_str());
  }
  std::string file(const std::string& name) const { return root + "/" + name; }
  // The variables the fake panel sets in this process when it runs.
  void panel_sets(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    write_file(file("panel_vars.txt"), text);
    setenv("FAKE_BRELLQZV_VARIABLES", file("panel_vars.txt").c_str(), 1);
  }
  // Without a name the upload gets the bracket's path. The return value is the action's own
  // result, which for a failing panel is the panel's code.
  int run(const char* name = nullptr) {
    return upload_loaded_xr("CORVANE_TO_LOAD_XR", 5, 97, name ? name : part.c_str());
  }
  // The load-options file as the panel saw it (its "line <i> <text>" lines).
  std::vector<std::string> load_option_lines() {
    std::vector<std::string> lines;
    for (const std::string& l : read_lines(file("panel.log")))
      if (l.rfind("line ", 0) == 0) lines.push_back(l.substr(l.find(' ', 5) + 1));
    return lines;
  }
  // The one error dialog shown: title, type 0, its lines.
  void expect_one_dialog(const std::string& title, const std::vector<std::string>& lines) {
    const std::vector<nxk_dialog>& d = nxk_dialogs();
    // ASSERT leaves only this helper, not the calling test; it is here to keep d[0] from being
    // read on an empty list.
    ASSERT_EQ(d.size(), 1u) << nxk_dialogs_text();
    EXPECT_EQ(d[0].title, title);
    EXPECT_EQ(d[0].type, 0);
    EXPECT_EQ(d[0].lines, lines);
  }
  // The arguments of the fake helper's run of `command`; the upload is started detached.
  std::vector<std::string> ostrel_args(const std::string& command) {
    const std::string log = file("ostrel.log");
    // Waits at most 500 times 10 ms, about five seconds. After that it carries on with what the
    // log holds, and the caller's size check fails if the command never ended. The newline in the
    // search keeps a half-written line from matching.
    for (int i = 0; i < 500; ++i) {
      if (file_exists(log) && has(read_file(log), "end " + command + "\n")) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> args, current;
    for (const std::string& l : read_lines(log)) {
      // "begin" starts a new argument list and "end <command>" keeps it, so runs of other commands
      // are skipped and the latest finished run of this one wins. A panel variable in the helper's
      // environment fails the test on the way, whichever command saw it.
      if (l == "begin") current.clear();
      else if (l == "end " + command) args = current;
      else if (l.rfind("arg=", 0) == 0) current.push_back(l.substr(4));
      else if (l.rfind("env=QV_INTERNAL_", 0) == 0) ADD_FAILURE() << "the helper saw " << l;
    }
    return args;
  }
  // Saves the session's part under a new name and returns the bytes. Equal bytes before and after
  // an upload show that the action did not alter the loaded part.
  std::string saved_now(const char* name) {
    const std::string saved = file(name);
    EXPECT_EQ(UF_PART_save_as(saved.c_str()), 0);
    return read_file(saved);
  }
};

TEST_F(upload, the_bracket_is_read_in_the_session_staged_and_uploaded) {
  setenv("QV_TDP_ServerUrl", "https://fallback", 1);
  setenv("QV_TDP_Folder", "Self", 1);
  const std::string before = read_file(part);
  EXPECT_EQ(run(), 0) << nxk_dialogs_text();

  // The panel got the load-options file of four lines (no log folder cached).
  EXPECT_TRUE(has(read_file(file("panel.log")),
                  "path " + temp + "/UGNX_export_loadOptions0.txt\n"));
  // Output folder with its closing slash, panel options file, then "0" and "0" for the two values
  // that have no cache file yet.
  EXPECT_EQ(load_option_lines(),
            (std::vector<std::string>{out + "/", temp + "/UGNX_QZV_options0.txt", "0", "0"}));

  // The run log: quillon's header for a GCO file, the options table, the read leg.
  const std::string log = read_file(out + "/bracket.log");
  EXPECT_TRUE(has(log, "Siemens NX(2506) - GCO Translator Version 28.1.001")) << log;
  EXPECT_TRUE(has(log, "    NX Part       : " + part + "\n")) << log;
  EXPECT_TRUE(has(log, "    Progress File : " + out + "/bracket.log\n")) << log;
  EXPECT_TRUE(has(log, "Print of Selected and Default Options")) << log;
  EXPECT_TRUE(has(log, "List of entities")) << log;
  EXPECT_TRUE(has(log, "INFO : Copy GCO File OK")) << log;

  // Mode 2 again after the parse's upload_TDP: the GCO file was written and staged, then
  // removed; the helper packed the staged copy and uploaded the package.
  EXPECT_EQ(nx_read_options.upload_tdp, 2);
  // The action removes its GCO file from the temporary folder; only the staged copy went into the
  // package.
  EXPECT_FALSE(file_exists(temp + "/bracket.vwr"));
  const std::vector<std::string> pack = ostrel_args("createtdp");
  // Guards the reads of pack[1] and pack[4] below; a helper that never finished gives an empty
  // list.
  ASSERT_GE(pack.size(), 5u) << log;
  EXPECT_EQ(pack[1], temp + "/Corvane_TDP/bracket_vwr.tdp");
  EXPECT_EQ(fs::path(pack[4]).filename(), "bracket.vwr");
  const std::vector<std::string> up = ostrel_args("uploadtdp");
  ASSERT_GE(up.size(), 4u);
  EXPECT_EQ(up[1], temp + "/Corvane_TDP/bracket_vwr.tdp");
  EXPECT_EQ(up[2], "https://viewer");
  EXPECT_EQ(up[3], "u@x");
  // Read only after ostrel_args has waited for the upload to end, because the helper runs detached
  // and may still be writing. The password arrives on its standard input and must not show up in
  // the run log.
  EXPECT_TRUE(has(read_file(file("ostrel.log")), "stdin=secret-pw"));
  EXPECT_FALSE(has(log, "secret-pw")) << log;

  // The notice, once; no QV_INTERNAL_ variable left, the others stay.
  ASSERT_EQ(nxk_dialogs().size(), 1u) << nxk_dialogs_text();
  EXPECT_EQ(nxk_dialogs()[0].title, "Information");
  EXPECT_EQ(nxk_dialogs()[0].type, 2);
  EXPECT_EQ(nxk_dialogs()[0].lines,
            (std::vector<std::string>{"Current TDP upload directory: " + temp + "/Corvane_TDP",
                                      "You can change this by setting env QV_TDP_SCRATCH_DIR"}));
  EXPECT_EQ(internal_variables(), std::vector<std::string>{});
  EXPECT_STREQ(std::getenv("QV_TDP_ServerUrl"), "https://fallback");
  EXPECT_STREQ(std::getenv("QV_TDP_Folder"), "Self");
  EXPECT_EQ(saved_now("after.prt"), before);

  // A second run of the session shows no notice.
  nxk_clear_dialogs();
  // Nothing is reset in between, so this run counts as the same session; clearing the dialogs
  // first makes the empty list meaningful.
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(nxk_dialogs().empty()) << nxk_dialogs_text();
}

TEST_F(upload, the_cached_panel_values_fill_the_load_options_file) {
  fs::create_directories(appdata + "/Corvane");
  // The three cache files supply lines three to five of the load-options file: "3", "12" and the
  // log folder. The fifth line exists only when a log folder is cached; the test above gets four
  // lines.
  write_file(appdata + "/Corvane/nx_qzvConf.txt", "3");
  write_file(appdata + "/Corvane/nx_qzvProj.txt", "12");
  write_file(appdata + "/Corvane/nx_qzvLogDir.txt", file("logs"));
  // The panel is cancelled, after it set its variables (one the upload does not know too).
  panel_sets({"QV_INTERNAL_USER_PASSWORD=secret-pw", "QV_INTERNAL_EXTRA=1"});
  // 99 is the panel's cancel code. The action returns it unchanged and stops before reading the
  // part.
  setenv("FAKE_BRELLQZV_CODE", "99", 1);
  EXPECT_EQ(run(), 99);
  EXPECT_EQ(load_option_lines(), (std::vector<std::string>{out + "/", temp + "/UGNX_QZV_options0.txt",
                                                           "3", "12", file("logs")}));
  expect_one_dialog("Upload Error", {"Translation Cancelled by User"});
  EXPECT_EQ(internal_variables(), std::vector<std::string>{});
  // No read leg ran; the panel files stay.
  EXPECT_FALSE(file_exists(out + "/bracket.log"));
  EXPECT_TRUE(file_exists(temp + "/UGNX_export_loadOptions0.txt"));
  // A child started now inherits none of them.
  FILE* child = popen("env", "r");
  // Checks the real environment handed to a new process, beyond what environ shows here.
  ASSERT_NE(child, nullptr);
  std::string env_text;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, child)) env_text.append(buf, n);
  pclose(child);
  EXPECT_FALSE(has(env_text, "QV_INTERNAL_")) << env_text;
  EXPECT_TRUE(has(env_text, "QV_INST=" + inst));
}

TEST_F(upload, panel_codes_give_their_text_and_are_the_result) {
  struct row {
    const char* code;
    std::string text;  // "" no dialog
  };
  const std::string lo = temp + "/UGNX_export_loadOptions0.txt";
  const std::string po = temp + "/UGNX_QZV_options0.txt";
  // Codes with a text show one dialog; 6 and -3 have none and are known only by the result, so the
  // dialog list has to stay empty for them.
  const row rows[] = {{"1", "[ERR=1] - Can't open load options file '" + lo + "'"},
                      {"4", "[ERR=4] - Can't open options file " + po},
                      {"5", "[ERR=5] - Specified output directory does not exist"},
                      {"6", ""},
                      {"-3", ""}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.code);
    // The session goes on from row to row, and expect_one_dialog demands exactly one entry, so the
    // former row's dialog has to go first.
    nxk_clear_dialogs();
    setenv("FAKE_BRELLQZV_CODE", r.code, 1);
    EXPECT_EQ(run(), std::atoi(r.code));
    if (r.text.empty())
      EXPECT_TRUE(nxk_dialogs().empty()) << nxk_dialogs_text();
    else
      expect_one_dialog("Upload Error", {r.text});
    EXPECT_EQ(internal_variables(), std::vector<std::string>{});
    // The mode the option reset cleared is back: the summary is an upload's.
    EXPECT_EQ(nx_read_options.upload_tdp, 2);
  }
}

TEST_F(upload, failures_before_the_panel) {
  // Lambdas without captures convert to plain function pointers, hence the fixture comes in as an
  // argument. The expected lines are a function too, because they hold paths that change with each
  // SetUp.
  struct row {
    const char* what;
    void (*arrange)(upload&);
    int result;
    const char* title;
    std::vector<std::string> (*lines)(upload&);
  };
  const row rows[] = {
      {"temp variable set but empty, TEMP set",
       [](upload& t) {
         // A variable that is set but empty ends in the error; the run does not move on to TEMP.
         setenv("QVC_TEMP_DIR", "", 1);
         setenv("TEMP", t.temp.c_str(), 1);
       },
       1, "Translation Error",
       [](upload& t) {
         return std::vector<std::string>{"No temp directory found - please set QVC_TEMP_DIR in '" +
                                         t.inst + "/qv_env.bat'"};
       }},
      {"no temp variable, no installation",
       [](upload&) {
         unsetenv("QVC_TEMP_DIR");
         unsetenv("QV_INST");
       },
       1, "Translation Error",
       [](upload&) {
         return std::vector<std::string>{"No temp directory found - please set QVC_TEMP_DIR in 'qv_env.bat'"};
       }},
      {"temp folder not creatable",
       [](upload& t) {
         // "plain" is a regular file, so no folder can be made beneath it, whatever the user's
         // rights. The dialog names the folder without the closing slash given here.
         write_file(t.file("plain"), "x");
         setenv("QVC_TEMP_DIR", t.file("plain/sub/").c_str(), 1);
       },
       1, "Translation Error",
       [](upload& t) {
         return std::vector<std::string>{
             "Temp directory '" + t.file("plain/sub") + "' not found and could not be created",
             "Please create this directory or set QVC_TEMP_DIR in '" + t.inst + "/qv_env.bat'"};
       }},
      {"no panel for this release",
       [](upload&) { setenv("NX_COMPATIBLE_BASE_RELEASE_VERSION", "1999", 1); }, -1,
       "Upload Error",
       [](upload&) {
         return std::vector<std::string>{"Invalid installation - no dialog panel found. Contact Corvane."};
       }},
      {"load-options file not writable",
       [](upload& t) { fs::create_directories(t.temp + "/UGNX_export_loadOptions0.txt"); }, -1,
       "Translation Error",
       [](upload& t) {
         return std::vector<std::string>{"Error - writing to GUI loadOptions_file '" + t.temp +
                                         "/UGNX_export_loadOptions0.txt'"};
       }},
      {"no installation: no panel path",
       [](upload&) { unsetenv("QV_INST"); }, 1, "Upload Error",
       [](upload&) {
         return std::vector<std::string>{"Error invoking QZV Dialog Input panel - contact Corvane\n"};
       }},
      {"panel not loadable",
       [](upload& t) {
         // The file stays present but cannot be loaded, which sets this case apart from a missing
         // panel. Removing it first keeps the write from going through a link, should the
         // installation hold one.
         const std::string dll =
             t.inst + "/ugmenus/v2506/ug_customisations/application/brellqzv.dll";
         fs::remove(dll);
         write_file(dll, "not a library");
       },
       1, "Upload Error",
       [](upload&) {
         return std::vector<std::string>{"Error invoking QZV Dialog Input panel - contact Corvane\n"};
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // gtest has already run SetUp once, so the first row works in r2. Each row starts from a fresh
    // tree and session, and arrange comes after SetUp because it undoes parts of it.
    TearDown();
    SetUp();
    r.arrange(*this);
    EXPECT_EQ(run(), r.result);
    expect_one_dialog(r.title, r.lines(*this));
    // The log lies in this row's own folder, so finding it can only mean that the panel ran in
    // this row.
    EXPECT_FALSE(file_exists(file("panel.log"))) << "the panel ran";
  }
}

TEST_F(upload, a_missing_temp_folder_is_made) {
  const std::string made = tmp.file("newtemp");
  setenv("QVC_TEMP_DIR", (made + "/").c_str(), 1);
  // Cancelling ends the run early; by then the folder and the load-options file have been made,
  // which is what is checked.
  setenv("FAKE_BRELLQZV_CODE", "99", 1);
  EXPECT_EQ(run(), 99);
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_TRUE(file_exists(made + "/UGNX_export_loadOptions0.txt"));
}

TEST_F(upload, a_progress_file_that_cannot_be_opened_after_the_panel) {
  // The folder the panel names does not exist, and the run does not create it. The panel itself
  // succeeded, so this failure comes later and still has to clear the panel's variables.
  panel_sets({"QV_INTERNAL_LOG_DIR=" + file("no/such"), "QV_INTERNAL_USER_PASSWORD=pw"});
  EXPECT_EQ(run(), 1);
  expect_one_dialog("Upload Error",
                    {"Progress file '" + file("no/such") + "/bracket.log' cannot be opened"});
  EXPECT_EQ(internal_variables(), std::vector<std::string>{});
}

TEST_F(upload, the_log_folder_of_the_panel) {
  // Its own folder: the progress file stays where it is (the same file, not made anew). The
  // descriptor held open keeps its inode, so a file made anew cannot be given it back.
  write_file(out + "/bracket.log", "old");
  // Opened before the run; fstat on this descriptor later describes the original file, even if its
  // name has been removed or reused.
  const int held = ::open((out + "/bracket.log").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  panel_sets({"QV_INTERNAL_LOG_DIR=" + out + "/", "QV_INTERNAL_SERVER_URL=https://viewer"});
  EXPECT_EQ(run(), 0) << nxk_dialogs_text();
  struct stat kept {}, now {};
  ASSERT_EQ(::fstat(held, &kept), 0);
  ::close(held);
  // A removed file that is still held open would report 0 links.
  EXPECT_EQ(kept.st_nlink, 1u) << "the progress file was removed";
  // Looks the file up by name this time. Inode numbers are unique only within one device, so both
  // numbers have to agree with the held file.
  ASSERT_EQ(stat((out + "/bracket.log").c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, kept.st_ino);
  EXPECT_EQ(now.st_dev, kept.st_dev);
  EXPECT_TRUE(has(read_file(out + "/bracket.log"), "List of entities"));

  // Another folder: the old file goes and the run logs at the new path.
  const std::string logs = file("logs");
  fs::create_directories(logs);
  // Here the folder exists and differs from the output folder, so the log left there by the first
  // run must disappear.
  panel_sets({"QV_INTERNAL_LOG_DIR=" + logs, "QV_INTERNAL_SERVER_URL=https://viewer"});
  EXPECT_EQ(run(), 0) << nxk_dialogs_text();
  EXPECT_FALSE(file_exists(out + "/bracket.log"));
  const std::string log = read_file(logs + "/bracket.log");
  EXPECT_TRUE(has(log, "    Progress File : " + logs + "/bracket.log\n")) << log;
  EXPECT_TRUE(has(log, "List of entities")) << log;
}

TEST_F(upload, a_managed_name_gives_the_fixed_file_names) {
  ASSERT_EQ(nxk_set_managed_name(UF_PART_ask_display_part(), kManaged), 0);
  // Keeps the GCO file, which the run would otherwise remove, so that its name can be checked
  // below.
  setenv("QVC_RETAIN_GCO", "1", 1);
  EXPECT_EQ(run(kManaged), 0) << nxk_dialogs_text();
  // The bracket's path gives bracket.log and bracket.vwr; the managed name is not a file path, and
  // the run uses fixed names for the log, the GCO file and the package.
  const std::string log = read_file(out + "/qvcprogress5a.log");
  EXPECT_TRUE(has(log, "List of entities")) << log;
  EXPECT_TRUE(file_exists(temp + "/QZV_out.vwr"));
  const std::vector<std::string> pack = ostrel_args("createtdp");
  ASSERT_GE(pack.size(), 2u);
  EXPECT_EQ(pack[1], temp + "/Corvane_TDP/QZV_out_vwr.tdp");
}

TEST_F(upload, no_gco_file_and_failed_staging_are_no_success) {
  // The reader gives nothing: no GCO file.
  quillon_read_leg = nothing_read;
  // Each failure has its own result: -5 without a GCO file, -1 when staging fails, -4 when the
  // upload cannot start.
  EXPECT_EQ(run(), -5);
  EXPECT_EQ(internal_variables(), std::vector<std::string>{});
  // The staging folder is the GCO file's own: the file was written, the staging failed.
  quillon_read_leg = saved_reader;
  // Points staging at the folder the GCO file is written to, so source and target are the same
  // file. The GCO file must be gone afterwards even though the run failed.
  setenv("QV_TDP_SCRATCH_DIR", temp.c_str(), 1);
  EXPECT_EQ(run(), -1);
  EXPECT_FALSE(file_exists(temp + "/bracket.vwr"));
  // No server address: the upload cannot start (-4).
  unsetenv("QV_TDP_SCRATCH_DIR");
  // The new list has no server address, and SetUp has unset QV_TDP_ServerUrl as well, so neither
  // variable supplies one.
  panel_sets({"QV_INTERNAL_USER_PASSWORD=pw"});
  EXPECT_EQ(run(), -4);
  EXPECT_EQ(internal_variables(), std::vector<std::string>{});
}

TEST_F(upload, debug_mode_falls_back_to_the_temporary_folder) {
  // The progress file cannot be made in the output folder (a folder holds its name).
  fs::create_directories(out + "/bracket.log");
  // Set after SetUp, which resets the progress log.
  progress_log.debug = 1;
  setenv("FAKE_BRELLQZV_CODE", "99", 1);
  EXPECT_EQ(run(), 99);
  std::string fallback;
  get_temp_dir(fallback);
  EXPECT_EQ(load_option_lines().at(0), fallback);
  // The file name is appended directly, so the folder from get_temp_dir has to end in a separator.
  // The load-options file names this folder too, in place of the output folder.
  EXPECT_TRUE(file_exists(fallback + "bracket.diags"));
  // Neither folder: 101.
  fs::remove(fallback + "bracket.diags");
  // Blocks the second choice in the same way as the first: a folder now holds the name of the
  // file.
  fs::create_directories(fallback + "bracket.diags");
  nxk_clear_dialogs();
  // Set again so that the second run is in debug mode whatever the first one left.
  progress_log.debug = 1;
  EXPECT_EQ(run(), 101);
  expect_one_dialog("Translation Error", {"Error: unable to open progress file"});
}

// End to end: nxk_host plays NX for a module on the action; two uploads in one session.
TEST(pellow_host_upload, the_displayed_bracket_is_uploaded_twice_in_one_session) {
  scratch_dir tmp;
  const std::string part = bracket_part();
  const std::string inst = tmp.file("inst");
  const std::string out = tmp.file("out");
  fs::create_directories(out);
  ASSERT_EQ(testsupport::make_fake_nx_install(inst, "v2506", kBin), "");
  fs::create_symlink(kBin + "/fake_ostrel", inst + "/bin/ostrel");
  write_file(tmp.file("vars.txt"), "QV_INTERNAL_SERVER_URL=https://viewer\n"
                                   "QV_INTERNAL_USER_EMAIL=u@x\n"
                                   "QV_INTERNAL_USER_PASSWORD=secret-pw\n"
                                   "QV_INTERNAL_EXTRA=not for the helper\n");
  const std::vector<std::string> env = testsupport::scratch_environment(
      tmp.path, {"QV_INST=" + inst, "QV_OUT_DIR=" + out, "APPDATA=" + tmp.file("appdata"),
                 "UGII_TMP_DIR=" + tmp.path, "NX_COMPATIBLE_BASE_RELEASE_VERSION=2506",
                 "FAKE_BRELLQZV_LOG=" + tmp.file("panel.log"),
                 "FAKE_BRELLQZV_VARIABLES=" + tmp.file("vars.txt"),
                 "FAKE_OSTREL_LOG=" + tmp.file("ostrel.log"), "FAKE_OSTREL_PACK=1"});
  const testsupport::program_run r = testsupport::run_program(
      kBin + "/nxk_host",
      {"--module", kBin + "/pellow_upload_module.so", "--part", part, "--param", "upload",
       "--param", "upload", "--dialogs", tmp.file("dialogs.txt"), "--save-as",
       tmp.file("after.prt")},
      env, tmp.path);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string twice = "upload 0\nufusr upload rc 0\n";
  const size_t first = r.out.find(twice);
  // Has to hold before the next search: npos + 1 wraps to 0 and would find a match from the start
  // again.
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(r.out.find(twice, first + 1), std::string::npos) << r.out;
  EXPECT_FALSE(has(r.out, "left QV_INTERNAL_")) << r.out;
  EXPECT_FALSE(has(r.out + r.err, "secret-pw"));

  const std::string log = read_file(out + "/bracket.log");
  EXPECT_TRUE(has(log, "Siemens NX(2506) - GCO Translator Version 28.1.001")) << log;
  EXPECT_TRUE(has(log, "Print of Selected and Default Options")) << log;
  EXPECT_TRUE(has(log, "INFO : Copy GCO File OK")) << log;
  EXPECT_FALSE(file_exists(tmp.file("bracket.vwr")));
  // The notice once, and nothing else shown.
  EXPECT_EQ(read_file(tmp.file("dialogs.txt")),
            "dialog 1 type 2 count 2 translate 0 response 1\n"
            "title Information\n"
            "line 1 Current TDP upload directory: " + tmp.path + "/Corvane_TDP\n"
            "line 2 You can change this by setting env QV_TDP_SCRATCH_DIR\n");
  // Both packages reached the helper's upload.
  const std::string helper = tmp.file("ostrel.log");
  int uploads = 0;
  for (int i = 0; i < 500 && uploads < 2; ++i) {
    // The log is read from the top on each pass, so the count starts again at 0; otherwise one
    // finished upload would be counted twice. The wait ends after about five seconds.
    uploads = 0;
    for (const std::string& l : read_lines(helper)) uploads += l == "end uploadtdp";
    if (uploads < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(uploads, 2) << read_file(helper);
  // No variable of the panel's prefix reached the helper, not even one no setting reads.
  EXPECT_FALSE(has(read_file(helper), "env=QV_INTERNAL_")) << read_file(helper);
  EXPECT_TRUE(has(read_file(helper), "arg=" + tmp.path + "/Corvane_TDP/bracket_vwr.tdp\n"));
  EXPECT_EQ(read_file(tmp.file("after.prt")), read_file(part));
}

}  // namespace
