// Technical data packages of the NX read: settings from the environment, the package
// folders, staging the part files and the two runs of the package helper (a fake that
// records what it was given).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dbio/src/UG/RD_UG/tdp/tdp_staging.h"
#include "dbio/src/UG/RD_UG/tdp/tdp_upload.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

// These must be gone after the settings are read. The same list cleans up between tests, so a new
// setting belongs here too.
const char* const internal_variables[] = {
    "QV_INTERNAL_SERVER_URL",   "QV_INTERNAL_USER_EMAIL",  "QV_INTERNAL_USER_PASSWORD",
    "QV_INTERNAL_LOG_DIR",      "QV_INTERNAL_PROJECT_NAME", "QV_INTERNAL_PROJECT_ID",
    "QV_INTERNAL_CONFIG_NAME",  "QV_INTERNAL_ONLY_TOP_LEVEL", "QV_INTERNAL_OUTPUT_FORMATS"};
const char* const other_variables[] = {"QV_TDP_ServerUrl", "QV_TDP_Folder", "QV_TDP_KEEP",
                                       "QV_INST", "QV_IGNORE_DR_COPY_ERRORS", "FAKE_OSTREL_LOG",
                                       "FAKE_OSTREL_PACK", "FAKE_OSTREL_EXIT"};

void clear_variables() {
  for (const char* v : internal_variables) unsetenv(v);
  for (const char* v : other_variables) unsetenv(v);
}

// The lines the fake wrote for its run of `command`, waiting for a detached one to end.
std::vector<std::string> fake_run(const std::string& log, const std::string& command) {
  for (int i = 0; i < 500; ++i) {
    // The log appears only once the helper has started, so a missing file counts as empty text and
    // the wait goes on.
    const std::string text = testsupport::file_exists(log) ? read_file(log) : "";
    if (text.find("end " + command + "\n") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<std::string> lines = testsupport::read_lines(log);
  std::vector<std::string> run;
  std::vector<std::string> current;
  for (const std::string& l : lines) {
    if (l == "begin") current.clear();
    else if (l == "end " + command) run = current;
    else current.push_back(l);
  }
  return run;
}

// Keeps the order of the lines and strips the prefix. A line shorter than the prefix simply does
// not match, and a bare "stdin=" would give one empty string, which differs from no stdin line at
// all.
std::vector<std::string> with_prefix(const std::vector<std::string>& lines, const std::string& p) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.compare(0, p.size(), p) == 0) out.push_back(l.substr(p.size()));
  return out;
}

// The read state is global, so it is reset on both sides of a test; otherwise listed parts or the
// error flag would leak into the next one. The out folder is deliberately left unmade for
// prepare_tdp_folders to create, and QV_INST is left unset, which the fault test relies on.
struct ug_tdp : ::testing::Test {
  scratch_dir dir;
  std::string inst, log, out, in;
  void SetUp() override {
    clear_variables();
    reset_ug_read_state();
    inst = dir.file("inst");
    log = dir.file("fake.log");
    out = dir.file("out");
    in = dir.file("in");
    fs::create_directories(inst + "/bin");
    fs::create_directories(in);
    fs::copy_file(FAKE_OSTREL, inst + "/bin/ostrel");
    setenv("FAKE_OSTREL_LOG", log.c_str(), 1);
    setenv("FAKE_OSTREL_PACK", "1", 1);
  }
  void TearDown() override {
    clear_variables();
    reset_ug_read_state();
  }
  // A package of one staged root copy, ready to pack.
  tdp_package staged_package() {
    // Fills in by hand what stage_tdp_files would, so the packing tests need no part list. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value. The
    // package path is out/top_prt.tdp on every call, while the files folder carries a time stamp.
    tdp_package p;
    int code = 0;
    EXPECT_EQ(prepare_tdp_folders((in + "/top.prt").c_str(), out.c_str(), p, &code), 0);
    p.package_name = "top_prt.tdp";
    p.root_copy = p.files_folder + "/top.prt";
    write_file(p.root_copy, "top");
    p.copied_files.push_back(p.root_copy);
    return p;
  }
};

TEST_F(ug_tdp, settings_come_from_the_environment_and_leave_it) {
  // An empty internal URL counts as not given, so the public QV_TDP_ServerUrl supplies the value.
  setenv("QV_INTERNAL_SERVER_URL", "", 1);
  setenv("QV_TDP_ServerUrl", "https://viewer.example", 1);
  // The list is split at each semicolon and the empty middle entry is kept: "jt;;step" gives three
  // formats. Empty ones are dropped later, when the upload command is built.
  setenv("QV_INTERNAL_OUTPUT_FORMATS", "jt;;step", 1);
  setenv("QV_INTERNAL_USER_PASSWORD", "secret", 1);
  setenv("QV_INTERNAL_ONLY_TOP_LEVEL", "1", 1);
  // A variable of the prefix that no setting reads goes as well.
  setenv("QV_INTERNAL_NEW_SETTING", "x", 1);
  // The bare prefix is the shortest name that the removal has to match.
  setenv("QV_INTERNAL_", "y", 1);
  tdp_upload_settings s;
  read_tdp_upload_settings(s);
  EXPECT_EQ(std::getenv("QV_INTERNAL_NEW_SETTING"), nullptr);
  EXPECT_EQ(std::getenv("QV_INTERNAL_"), nullptr);
  EXPECT_EQ(s.server_url, "https://viewer.example");
  EXPECT_EQ(s.output_formats, (std::vector<std::string>{"jt", "", "step"}));
  // QV_TDP_Folder is not set yet, so this is the default.
  EXPECT_EQ(s.tdp_folder, "Self");
  EXPECT_EQ(s.password, "secret");
  EXPECT_EQ(s.only_top_level, 1);
  for (const char* v : internal_variables) EXPECT_EQ(std::getenv(v), nullptr) << v;
  // Only the internal names are removed; the public ones stay for the helper to inherit.
  EXPECT_NE(std::getenv("QV_TDP_ServerUrl"), nullptr);

  // With both URLs set the internal one wins. The formats are not set again, so an empty list in
  // the second read shows that the first read really removed them.
  setenv("QV_INTERNAL_SERVER_URL", "https://internal", 1);
  setenv("QV_TDP_Folder", "Team", 1);
  tdp_upload_settings t;
  read_tdp_upload_settings(t);
  EXPECT_EQ(t.server_url, "https://internal");
  EXPECT_EQ(t.tdp_folder, "Team");
  EXPECT_TRUE(t.output_formats.empty());
  EXPECT_NE(std::getenv("QV_TDP_Folder"), nullptr);
}

TEST_F(ug_tdp, folders_that_cannot_hold_a_package) {
  // A plain file cannot have a folder below it, which makes creating plain/sub fail whatever the
  // user's rights are.
  write_file(dir.file("plain"), "x");
  struct folder_case {
    std::string top, output;
    std::vector<std::string> lines;
  };
  const folder_case cases[] = {
      {"", out, {"INFO : Invalid top level part '' - no files copied"}},
      {in + "/a.prt", "", {"INFO : Output file name not given - no files copied"}},
      {in + "/a.prt", in, {"ERROR: TDP File Copy Failed", "     : Input directory is same as output directory - Can't copy files to same location"}},
      {in + "/a.prt", in + "/", {"ERROR: TDP File Copy Failed"}},
      {in + "/a.prt", dir.file("plain") + "/sub",
       {"INFO : Output directory '" + dir.file("plain") + "/sub' does not exist",
        "INFO : Failed to create directory", "INFO : TDP file not copied"}},
  };
  // Each refusal returns 1 and sets the code to -1. The case of in with a trailing slash shows
  // that the folders are compared without it, so "in/" is still the same folder as the part's.
  for (const folder_case& c : cases) {
    testsupport::run_log_capture capture;
    tdp_package p;
    int code = 0;
    EXPECT_EQ(prepare_tdp_folders(c.top.c_str(), c.output.c_str(), p, &code), 1) << c.output;
    EXPECT_EQ(code, -1);
    for (const std::string& l : c.lines) EXPECT_TRUE(capture.has(l + "\n")) << capture.str();
  }
}

TEST_F(ug_tdp, folders_made_beside_the_output) {
  testsupport::run_log_capture capture;
  tdp_package p;
  // 7 is a marker: success must leave the caller's code as it was, so callers have to set it
  // themselves beforehand.
  int code = 7;
  const long before = static_cast<long>(std::time(nullptr));
  // The output is passed with a trailing slash and must come back without it, or the paths built
  // from it would hold a double slash.
  ASSERT_EQ(prepare_tdp_folders((in + "/top.prt").c_str(), (out + "/").c_str(), p, &code), 0);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(p.top_folder, in);
  EXPECT_EQ(p.output_folder, out);
  ASSERT_EQ(p.files_folder.rfind(out + "/files_", 0), 0u);
  // Skips out and the 7 characters of "/files_" to reach the seconds.
  const long stamp = std::stol(p.files_folder.substr(out.size() + 7));
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, before + 5);
  EXPECT_TRUE(fs::is_directory(p.files_folder));
  EXPECT_TRUE(capture.has("INFO : Output directory '" + out + "' does not exist\n"));
  EXPECT_TRUE(capture.has("INFO : Directory has been created\n"));
  EXPECT_TRUE(capture.has("INFO : Output File directory '" + p.files_folder +
                          "' specified for TDP file copy\n"));
}

TEST_F(ug_tdp, pack_and_upload_command_lines) {
  struct upload_case {
    const char* name;
    std::string email, password, project, project_id, config, keep;
    std::vector<std::string> formats;
    std::vector<std::string> after_url;  // upload arguments after the server URL
  };
  // Each format becomes a pair of arguments, so 21 formats add 42 to the folder and deletetdp, 44
  // in all. None may be cut off, however long the command gets.
  std::vector<std::string> many_formats;
  std::vector<std::string> many_outputs = {"Self", "deletetdp"};
  for (int i = 1; i <= 21; ++i) {
    many_formats.push_back("f" + std::to_string(i));
    many_outputs.push_back("/Output");
    many_outputs.push_back("f" + std::to_string(i));
  }
  // With an e-mail and a password the helper gets the e-mail, "-" and a target, and the password
  // comes on its input. Common and Self are passed by name and ignore the id, so the "9" vanishes.
  // Another project becomes "Project" and its id, as in Wing with 42. With no project name the
  // folder is the target. Without a password the e-mail and project are left out and the folder
  // stands alone. Setting QV_TDP_KEEP drops deletetdp, and empty formats are skipped.
  const upload_case cases[] = {
      {"common", "u@x", "pw", "Common", "9", "", "", {}, {"u@x", "-", "Common", "deletetdp"}},
      {"self", "u@x", "pw", "Self", "", "", "", {}, {"u@x", "-", "Self", "deletetdp"}},
      {"project", "u@x", "pw", "Wing", "42", "", "", {}, {"u@x", "-", "Project", "42", "deletetdp"}},
      {"no project", "u@x", "pw", "", "", "", "", {}, {"u@x", "-", "Team", "deletetdp"}},
      {"credentials", "u@x", "", "Wing", "42", "", "", {}, {"Team", "deletetdp"}},
      {"keep and config", "", "", "", "", "Cfg", "1", {"jt", "", "step"},
       {"Team", "/Config", "Cfg", "/Output", "jt", "/Output", "step"}},
      {"21 formats", "", "", "", "", "", "", many_formats, many_outputs},
  };
  for (const upload_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, fake_run would find the end line of the previous case at once and return its
    // arguments. The previous case has already waited for its upload to end, so no late helper
    // writes into the new log.
    fs::remove(log);
    if (c.keep.empty()) unsetenv("QV_TDP_KEEP");
    else setenv("QV_TDP_KEEP", c.keep.c_str(), 1);
    setenv("QV_INST", inst.c_str(), 1);
    tdp_upload_settings s;
    s.server_url = "https://viewer";
    s.user_email = c.email;
    s.password = c.password;
    s.project_name = c.project;
    s.project_id = c.project_id;
    s.config_name = c.config;
    s.tdp_folder = c.name == std::string("self") ? "Self" : "Team";
    s.output_formats = c.formats;
    if (c.name == std::string("21 formats")) s.tdp_folder = "Self";
    tdp_package p = staged_package();
    testsupport::run_log_capture capture;
    int code = 0;
    ASSERT_EQ(create_and_upload_tdp(s, p, &code), 0) << capture.str();
    EXPECT_EQ(code, 0);
    const std::string package = out + "/top_prt.tdp";
    EXPECT_EQ(with_prefix(fake_run(log, "createtdp"), "arg="),
              (std::vector<std::string>{"createtdp", package, p.files_folder, "rootfile",
                                        p.root_copy, "deleterootfolder", "deleterootfile"}));
    // The first three arguments are common to all cases; after_url supplies the rest, and the
    // whole list is compared so that an extra argument fails too.
    std::vector<std::string> upload = {"uploadtdp", package, "https://viewer"};
    upload.insert(upload.end(), c.after_url.begin(), c.after_url.end());
    const std::vector<std::string> run = fake_run(log, "uploadtdp");
    EXPECT_EQ(with_prefix(run, "arg="), upload);
    // No password must mean no input line at all, not an empty one.
    EXPECT_EQ(with_prefix(run, "stdin="),
              c.password.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.password});
    EXPECT_FALSE(fs::exists(p.root_copy)) << "the staged copy is removed after packing";
    EXPECT_TRUE(capture.has("INFO : Creating .tdp\n     : \"" + inst + "/bin/ostrel\"\n     : createtdp\n     : \"" +
                            package + "\"\n"));
    // The logged command shows the URL and e-mail as they are but stars in place of the password.
    EXPECT_TRUE(capture.has(c.password.empty() ? "INFO : Uploading TDP - Using Windows Credentials\n"
                                               : "INFO : Uploading TDP - User ID + Password supplied\n     : \"" +
                                                     inst + "/bin/ostrel\"\n     : uploadtdp\n     : \"" + package +
                                                     "\"\n     : https://viewer\n     : u@x\n     : ******\n"));
  }
}

TEST_F(ug_tdp, the_password_reaches_only_the_helpers_input) {
  // The space and the ampersand would be split or interpreted if the password ever passed through
  // a shell command line, so an exact match on the helper's input rules that out.
  const std::string password = "a b&";
  setenv("QV_INTERNAL_SERVER_URL", "https://viewer", 1);
  setenv("QV_INTERNAL_USER_EMAIL", "u@x", 1);
  setenv("QV_INTERNAL_USER_PASSWORD", password.c_str(), 1);
  setenv("QV_INTERNAL_PROJECT_NAME", "Common", 1);
  setenv("QV_TDP_Folder", "Team", 1);
  setenv("QV_TDP_ServerUrl", "https://public", 1);
  setenv("QV_INST", inst.c_str(), 1);
  ug_read_state.struct_part.push_back({in + "/top.prt", "", 1, 0, 1, 1, {}});
  write_file(in + "/top.prt", "top");
  testsupport::run_log_capture capture;
  // Detailed logging is switched on so that the search of the log below also covers the debug
  // lines.
  progress_log.debug = 1;
  ASSERT_EQ(upload_tdp((in + "/top.prt").c_str(), out.c_str()), 0) << capture.str();
  const std::vector<std::string> run = fake_run(log, "uploadtdp");
  EXPECT_EQ(with_prefix(run, "stdin="), std::vector<std::string>{password});
  for (const std::string& a : with_prefix(run, "arg=")) EXPECT_EQ(a.find("a b"), std::string::npos) << a;
  // Taken from the pack run, which starts after the settings were read and the internal variables
  // removed.
  const std::vector<std::string> env = with_prefix(fake_run(log, "createtdp"), "env=");
  for (const std::string& e : env) {
    EXPECT_EQ(e.find("QV_INTERNAL_"), std::string::npos) << e;
    EXPECT_EQ(e.find(password), std::string::npos) << e;
  }
  // The public variables must still arrive. This also shows that the lists searched above were not
  // simply empty.
  EXPECT_NE(std::find(env.begin(), env.end(), "QV_TDP_ServerUrl=https://public"), env.end());
  EXPECT_NE(std::find(env.begin(), env.end(), "QV_TDP_Folder=Team"), env.end());
  EXPECT_EQ(capture.str().find(password), std::string::npos);
  // Looks through whatever the run left under the output folder, at any depth.
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(read_file(entry.path()).find(password), std::string::npos);
    }
  }
}

// Each failure returns 1 and tells the stage by its code: -2 when the helper cannot be found, -3
// when packing leaves no package, -4 when there is no server to upload to. The blocks share the
// out folder and the environment, so their order matters.
TEST_F(ug_tdp, pack_and_upload_faults) {
  tdp_upload_settings s;
  s.server_url = "https://viewer";
  {
    SCOPED_TRACE("no QV_INST, then no helper there");
    tdp_package p = staged_package();
    testsupport::run_log_capture capture;
    progress_log.debug = 1;
    int code = 0;
    EXPECT_EQ(create_and_upload_tdp(s, p, &code), 1);
    EXPECT_EQ(code, -2);
    // The same package is used again, with QV_INST now set to a folder that does not exist. The
    // code is reset to 0 first so that the -2 must come from this call.
    setenv("QV_INST", dir.file("nowhere").c_str(), 1);
    code = 0;
    EXPECT_EQ(create_and_upload_tdp(s, p, &code), 1);
    EXPECT_EQ(code, -2);
    EXPECT_TRUE(capture.has("<ERROR> - uploadTDP '" + dir.file("nowhere") + "/bin/ostrel' does not exist\n"));
    EXPECT_FALSE(fs::exists(log));
  }
  // The trailing slash checks that the helper's path is still found when QV_INST ends in one.
  setenv("QV_INST", (inst + "/").c_str(), 1);
  setenv("FAKE_OSTREL_EXIT", "3", 1);
  {
    SCOPED_TRACE("pack fails without a package: the copies stay");
    // The fake now fails without writing a package. This block has to come before those that leave
    // top_prt.tdp in out, because an existing package is what lets a failed pack go on.
    setenv("FAKE_OSTREL_PACK", "0", 1);
    tdp_package p = staged_package();
    int code = 0;
    EXPECT_EQ(create_and_upload_tdp(s, p, &code), 1);
    EXPECT_EQ(code, -3);
    EXPECT_TRUE(fs::exists(p.root_copy));
  }
  {
    SCOPED_TRACE("pack fails but leaves a package: the upload goes on");
    setenv("FAKE_OSTREL_PACK", "1", 1);
    // Starts a fresh log, so the upload found below belongs to this block.
    fs::remove(log);
    tdp_package p = staged_package();
    testsupport::run_log_capture capture;
    progress_log.debug = 1;
    int code = 0;
    EXPECT_EQ(create_and_upload_tdp(s, p, &code), 0);
    EXPECT_TRUE(capture.has("INFO : Error from 'createtdp' process, but TDP file created - continue\n"));
    EXPECT_FALSE(fake_run(log, "uploadtdp").empty());
  }
  // The next block needs a pack that succeeds, so that the missing server is the only fault.
  unsetenv("FAKE_OSTREL_EXIT");
  {
    SCOPED_TRACE("no server");
    tdp_package p = staged_package();
    testsupport::run_log_capture capture;
    progress_log.debug = 1;
    // Default settings have no server URL. That is noticed only after packing: the staged copy is
    // already gone, while the package stays in out.
    tdp_upload_settings none;
    int code = 0;
    EXPECT_EQ(create_and_upload_tdp(none, p, &code), 1);
    EXPECT_EQ(code, -4);
    EXPECT_TRUE(capture.has("<ERROR> - Env 'QV_TDP_ServerUrl' not set\n"));
    EXPECT_FALSE(fs::exists(p.root_copy));
    EXPECT_TRUE(fs::exists(out + "/top_prt.tdp"));
  }
  {
    SCOPED_TRACE("a copy that cannot be made");
    testsupport::run_log_capture capture;
    write_file(dir.file("src"), "x");
    // The copy does not create missing folders on the target side; it returns 1, the same as for a
    // missing source.
    EXPECT_EQ(qv_copy_file(dir.file("src").c_str(), dir.file("no/such/folder/t").c_str()), 1);
    EXPECT_EQ(qv_copy_file(dir.file("missing").c_str(), dir.file("t").c_str()), 1);
    EXPECT_EQ(qv_copy_file(dir.file("src").c_str(), dir.file("t").c_str()), 0);
    EXPECT_EQ(read_file(dir.file("t")), "x");
  }
}

struct ug_tdp_staging : ug_tdp {
  // Component part files at the given paths (made), listed for the structure read.
  void components(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
      // A path containing "missing" is listed but not created, which gives a component whose copy
      // fails. The 5 pushed below is the detail id that appears in the log.
      if (p.find("missing") == std::string::npos) {
        fs::create_directories(fs::path(p).parent_path());
        // Each file holds its own path as text, so a test can tell which of two parts with the
        // same name was copied.
        write_file(p, p);
      }
      ug_read_state.struct_part.push_back({p, "", 5, 0, 1, 1, {}});
    }
  }
};

TEST_F(ug_tdp_staging, copies_the_components_and_the_top_part) {
  write_file(in + "/model.rev.prt", "top");
  // Four entries, two copies: the top part is left for the end, and c/b.prt has the same file name
  // as a/b.prt. The first one listed wins, which the content check on b.prt confirms.
  components({in + "/model.rev.prt", in + "/../a/b.prt", dir.file("c/b.prt"), in + "/wheel.prt"});
  tdp_package p;
  int code = 0;
  ASSERT_EQ(prepare_tdp_folders((in + "/model.rev.prt").c_str(), out.c_str(), p, &code), 0);
  testsupport::run_log_capture capture;
  progress_log.debug = 1;
  int copied = 0, failed = 0;
  ASSERT_EQ(stage_tdp_files((in + "/model.rev.prt").c_str(), p, 0, &copied, &failed), 0);
  EXPECT_EQ(copied, 2) << "the second b.prt finds its target made";
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(p.package_name, "model_rev_prt.tdp");
  EXPECT_EQ(p.root_copy, p.files_folder + "/model.rev.prt");
  // The order is part of the check: components as listed, the top part last.
  EXPECT_EQ(p.copied_files, (std::vector<std::string>{p.files_folder + "/b.prt", p.files_folder + "/wheel.prt",
                                                      p.root_copy}));
  EXPECT_EQ(read_file(p.files_folder + "/b.prt"), in + "/../a/b.prt");
  EXPECT_EQ(testsupport::folder_names(out), std::vector<std::string>{fs::path(p.files_folder).filename()});
  EXPECT_TRUE(capture.has("INFO : Part name '" + in + "/wheel.prt', detail id = 5, occ_tag = 0\n"));
  EXPECT_TRUE(capture.has("INFO : Copying '" + in + "/wheel.prt' to '" + p.files_folder + "/wheel.prt'\n"));
  EXPECT_TRUE(capture.has("INFO : Copy File OK\n"));
  EXPECT_TRUE(capture.has("INFO : Copy Root File OK\n"));

  tdp_package q;
  ASSERT_EQ(prepare_tdp_folders((in + "/model.rev.prt").c_str(), dir.file("out2").c_str(), q, &code), 0);
  // The 1 in place of 0 limits staging to the top part. The count stays 0 because it covers
  // components and not the root copy.
  ASSERT_EQ(stage_tdp_files((in + "/model.rev.prt").c_str(), q, 1, &copied, &failed), 0);
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(q.copied_files, std::vector<std::string>{q.root_copy}) << "only the top part";
}

TEST_F(ug_tdp_staging, copy_failures_decide_the_upload) {
  setenv("QV_INST", inst.c_str(), 1);
  setenv("QV_TDP_ServerUrl", "https://viewer", 1);
  write_file(in + "/top.prt", "top");
  // Of the three components two can be copied and one cannot, so the result depends on how a
  // partial failure is treated.
  components({in + "/one.prt", in + "/missing.prt", in + "/two.prt"});
  {
    SCOPED_TRACE("one failed and two good copies: uploaded, the read flagged");
    testsupport::run_log_capture capture;
    EXPECT_EQ(upload_tdp((in + "/top.prt").c_str(), out.c_str()), 0) << capture.str();
    EXPECT_EQ(ug_read_state.error_flag, 1);
    EXPECT_TRUE(capture.has("INFO : Failed to Copy file \n"));
    // Besides checking the upload, this waits for it to end, so the next block can remove the log
    // without a late writer making it again.
    EXPECT_FALSE(fake_run(log, "uploadtdp").empty());
  }
  {
    SCOPED_TRACE("the same with QV_IGNORE_DR_COPY_ERRORS: aborted");
    fs::remove(log);
    // The block above left the flag at 1, so without this reset the check below would pass on the
    // old value.
    ug_read_state.error_flag = 0;
    setenv("QV_IGNORE_DR_COPY_ERRORS", "1", 1);
    testsupport::run_log_capture capture;
    EXPECT_EQ(upload_tdp((in + "/top.prt").c_str(), dir.file("out2").c_str()), 1);
    EXPECT_EQ(ug_read_state.error_flag, 1) << "an abandoned upload is a failed read";
    EXPECT_TRUE(capture.has("ERROR: copy errors, upload aborted\n"));
    EXPECT_FALSE(fs::exists(log)) << "nothing packed";
  }
  {
    SCOPED_TRACE("the top part cannot be copied");
    unsetenv("QV_IGNORE_DR_COPY_ERRORS");
    // With no components listed, the top part's copy is the only one that can fail. The call then
    // returns 0 although nothing was packed, so the message and the missing log are what tell this
    // apart from a success.
    ug_read_state.struct_part.clear();
    testsupport::run_log_capture capture;
    EXPECT_EQ(upload_tdp((in + "/gone.prt").c_str(), dir.file("out3").c_str()), 0);
    EXPECT_TRUE(capture.has("INFO : Failed to Copy Root file \n"));
    EXPECT_FALSE(fs::exists(log));
  }
  {
    SCOPED_TRACE("folders that cannot be made");
    // The output folder is the part's own folder, so the folder step refuses it and its code of -1
    // becomes the result, unlike the 1 of an aborted upload.
    EXPECT_EQ(upload_tdp((in + "/top.prt").c_str(), in.c_str()), -1);
  }
}

}  // namespace
