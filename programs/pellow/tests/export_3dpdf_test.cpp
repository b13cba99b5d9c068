// The 3D PDF export of the loaded part in an interactive session of the NX stand-in in this
// process, with the fake installation's run script and 3D PDF panel; and the write leg's
// argument vector.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/file_utils.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/actions/export_3dpdf.h"
#include "programs/pellow/pdf_panel_options.h"
#include "programs/pellow/session_files.h"
#include "programs/pellow/session_state.h"
#include "programs/quillon/quillon.h"
#include "testsupport/fake_nx_install.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::file_exists;
using testsupport::program_run;
using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

// The fake installation is made from this build folder, and orvell is run out of it as a child
// process.
const std::string kBin = CAD_BIN_DIR;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// SetUp and TearDown clear all of these, so a value from the caller's shell or from an earlier
// test can't steer a run. A variable that a test newly sets has to be added here, or it stays set
// for the tests after it.
const char* const kVariables[] = {
    "QV_INST", "QVC_TEMP_DIR", "APPDATA", "QV_OUT_DIR", "NX_COMPATIBLE_BASE_RELEASE_VERSION",
    "UGII_VERSION", "QVC_LOAD_LIB", "QVL_DEBUG", "QVC_DEBUG", "QV_DEBUG", "QV_SUB_ASSY_COLOURS",
    "QVC_RETAIN_GCO", "QV_3DPDF_PUBLISH_DIR", "FAKE_WENDRILL_LOG", "FAKE_WENDRILL_PROGRESS",
    "FAKE_WENDRILL_ARGS", "FAKE_WENDRILL_EXIT", "FAKE_WENDRILL_LISTING", "FAKE_BRELLPDF_LOG",
    "FAKE_BRELLPDF_OPTIONS", "FAKE_BRELLPDF_CODE", "UGII_TMP_DIR"};

// Stands in for quillon_read_leg: it returns 0 but writes nothing, so the run meets a read leg
// that reports no error and yet leaves no GCO file.
int nothing_read(const char*, gco_block*, const char*) { return 0; }

// The run script's calls, one list of arguments each, from its log.
std::vector<std::vector<std::string>> script_calls(const std::string& log) {
  // A "begin" line opens a new list and the "arg " lines after it fill that list. An argument
  // before the first "begin" is dropped, because there is no list to take it.
  std::vector<std::vector<std::string>> calls;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    // A last line without a newline runs to the end of the text; the next start then lies past the
    // end and the loop stops.
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    if (line == "begin") calls.emplace_back();
    else if (line.rfind("arg ", 0) == 0 && !calls.empty()) {
      const size_t open = line.find('[');
      // The text lies between the first '[' and the closing ']' at the end of the line. For "arg
      // [-l]" the bracket is at 4 and the size is 8, so 8 - 4 - 2 = 2 characters, "-l", are taken.
      // Spaces and further brackets inside an argument are kept.
      calls.back().push_back(line.substr(open + 1, line.size() - open - 2));
    }
  }
  return calls;
}

// A fake installation, a temporary, output and user-defaults folder, and the bracket as
// orvell writes it shown in an interactive session.
struct pdf_export : ::testing::Test {
  scratch_dir tmp;
  std::string inst, temp, out, part;
  // Taken when the fixture is built, before a test can swap the reader, so that TearDown can put
  // the real one back even between the rows of one test.
  quillon_reader saved_reader = quillon_read_leg;

  // Some tests call this again by hand after TearDown, so it must also work on a scratch folder
  // that holds the files of an earlier row. The results of mkdir are ignored for that reason: the
  // installation and application folders may exist already.
  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
    inst = tmp.file("inst");
    // The helper returns an error text, and an empty one means that the installation was made.
    ASSERT_EQ(testsupport::make_fake_nx_install(inst, "v2506", kBin), "");
    ::mkdir((inst + "/data").c_str(), 0700);
    ::mkdir((inst + "/data/publish_3dpdf").c_str(), 0700);
    // With this file in place an ordinary run finds its default manifest; the test for the missing
    // manifest deletes it again.
    write_file(inst + "/data/publish_3dpdf/defaultManifest.xml", "<manifest/>\n");
    temp = tmp.file("temp");
    out = tmp.file("out");
    // Rows of one test set up again in the same scratch folder.
    std::filesystem::remove_all(temp);
    // Removing the whole tree also clears folders that a test made in place of a file, such as a
    // folder named bracket.log, which would otherwise block the next row.
    std::filesystem::remove_all(out);
    ::mkdir(temp.c_str(), 0700);
    ::mkdir(out.c_str(), 0700);
    ::mkdir(tmp.file("app").c_str(), 0700);
    set("QV_INST", inst);
    set("QVC_TEMP_DIR", temp);
    set("APPDATA", tmp.file("app"));
    set("QV_OUT_DIR", out);
    set("NX_COMPATIBLE_BASE_RELEASE_VERSION", "2506");
    set("UGII_TMP_DIR", tmp.path);
    set("FAKE_WENDRILL_LOG", tmp.file("wendrill.log"));
    set("FAKE_BRELLPDF_LOG", tmp.file("panel.log"));
    set("FAKE_BRELLPDF_OPTIONS", tmp.file("panel script.txt"));
    // The text the fake run script reports as its progress. Tests look for it in the run log to
    // see that the child's lines arrived there.
    write_file(tmp.file("child.txt"), "child line one\n");
    set("FAKE_WENDRILL_PROGRESS", tmp.file("child.txt"));
    // The tests share one process, and the export keeps state between runs in it. Without these
    // resets a test could use the previous test's folders or its remembered panel value; the first
    // test, for one, expects the panel to be given -1.
    reset_temp_dir_cache();
    reset_output_dir_seed();
    remembered_pdf_panel_value = -1;
    pellow_run = pellow_run_rec();
    nxk_reset();
    part = tmp.file("bracket.prt");
    // The part has to be on disk before the interactive session is started on it below.
    const program_run o = testsupport::run_program(
        kBin + "/orvell", {std::string(CAD_TESTDATA_DIR) + "/sample/bracket", part},
        testsupport::scratch_environment(tmp.path), tmp.path);
    ASSERT_EQ(o.exit_code, 0) << o.out << o.err;
    ASSERT_EQ(nxk_start_interactive(part.c_str()), 0);
    // The script that tests get unless they write their own: configuration "default", which starts
    // no configuration child, and the value 3.
    panel_script("default", "3");
  }
  // Closes what a run may have left open in this process: the progress log, the session debug file
  // and the session itself. Tests with several rows call it before setting up again.
  void TearDown() override {
    quillon_read_leg = saved_reader;
    reset_progress_log();
    close_session_debug_file();
    nxk_reset();
    for (const char* v : kVariables) unsetenv(v);
  }
  // The last argument lets a later call replace the value, so a test can override what SetUp
  // chose.
  static void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

  // What the panel writes: the program slot, the part, the output, the progress file (lines
  // 4 and 5), the configuration (6), the remembered value (7), then `more` lines.
  void panel_script(const std::string& config, const std::string& value,
                    const std::string& more = "") {
    write_file(tmp.file("panel script.txt"), "3DPDF\n" + part + "\n" + out + "/bracket.pdf\n" +
                                                 "progress_file\n\"" + out + "/bracket.log\"\n" +
                                                 config + "\n" + value + "\n" + more);
  }
  // The panel script with line 5 naming `log`.
  void progress_to(const std::string& log) {
    std::string script = read_file(tmp.file("panel script.txt"));
    const std::string was = out + "/bracket.log";
    script.replace(script.find(was), was.size(), log);
    write_file(tmp.file("panel script.txt"), script);
  }
  // Hands over the part by its path. The test with a database name calls the export directly
  // instead.
  int run() { return export_loaded_3dpdf("NX2506_3DPDF", 5, 65, part.c_str()); }
  std::string load_options() const { return temp + "/UGNX_export_loadOptions0.txt"; }
  std::string panel_options() const { return temp + "/UGNX_export_options0.txt"; }
  // The dialog lines shown, a line per dialog (each of them type 0 "Translation Error").
  std::vector<std::string> dialogs() const {
    // The list covers the dialogs since the last nxk_reset, so after several runs in one test it
    // holds those of all the runs, in order.
    std::vector<std::string> lines;
    for (const nxk_dialog& d : nxk_dialogs()) {
      EXPECT_EQ(d.title, "Translation Error");
      EXPECT_EQ(d.type, 0);
      EXPECT_EQ(d.count, 1);
      lines.push_back(d.lines.empty() ? "" : d.lines[0]);
    }
    return lines;
  }
  std::vector<std::string> temp_files() const { return testsupport::folder_names(temp); }
  // Saves the session's part under another name and returns the bytes. Comparing them with the
  // bytes read before the run shows whether the export changed the loaded part.
  std::string saved_now(const char* name) {
    const std::string file = tmp.file(name);
    EXPECT_EQ(UF_PART_save_as(file.c_str()), 0);
    return read_file(file);
  }
};

TEST_F(pdf_export, publishes_the_loaded_bracket_and_leaves_no_run_file) {
  const std::string before = read_file(part);
  ASSERT_EQ(run(), 0) << read_file(out + "/bracket.log");
  EXPECT_TRUE(dialogs().empty());
  // The load-options file as the panel read it.
  const std::string panel = read_file(tmp.file("panel.log"));
  // Two calls are expected: the listing of the configurations, then the write leg.
  const std::vector<std::vector<std::string>> calls = script_calls(read_file(tmp.file("wendrill.log")));
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_EQ(calls[0].size(), 3u);
  const std::string listing = calls[0][2];
  EXPECT_EQ(listing.rfind(temp + "/qv_", 0), 0u) << listing;
  EXPECT_EQ(panel, "ufsta brellpdf length " + std::to_string(load_options().size()) + "\npath " +
                       load_options() + "\nline 1 " + out + "/\nline 2 " + panel_options() +
                       "\nline 3 " + inst + "/data/publish_3dpdf/\nline 4 NX2506_3DPDF\nline 5 " +
                       inst + "/bin/wendrill.cmd\nline 6 " + listing + "\nline 7 -1\nend\n");
  EXPECT_EQ(calls[0], (std::vector<std::string>{"NX2506_3DPDF", "-l", listing}));
  // The write leg: each argument one item.
  const std::string gco = out + "/bracket.pdf.gco";
  // The panel's progress file bracket.log is exchanged for bracket.log2, so the child writes a
  // file of its own, and its text is found in bracket.log afterwards. The arguments from "quiet"
  // on are not in the panel's script; the export adds them.
  EXPECT_EQ(calls[1],
            (std::vector<std::string>{"GCO_3DPDF", "-i", gco, "-o", out + "/bracket.pdf",
                                      "progress_file", out + "/bracket.log2", "default", "3",
                                      "quiet", "noprogress_xml", "views_geom_filter", "15",
                                      "views_hide_child_nodes", "auto", "no_sub_assy_colours"}));
  EXPECT_EQ(read_file(out + "/bracket.pdf"), "fake output of GCO_3DPDF from " + gco + "\n");
  const std::string log = read_file(out + "/bracket.log");
  EXPECT_TRUE(has(log, "3DPDF")) << log;
  EXPECT_TRUE(has(log, "3DPDF File")) << log;
  EXPECT_TRUE(has(log, "Print of Selected and Default Options")) << log;
  EXPECT_TRUE(has(log, "List of entities")) << log;
  EXPECT_TRUE(has(log, "child line one\n")) << log;
  // Nothing of the run is left: the temporary folder is empty, the output folder holds the
  // 3D PDF file and the run log.
  EXPECT_TRUE(temp_files().empty()) << temp_files().front();
  std::vector<std::string> outs = testsupport::folder_names(out);
  std::sort(outs.begin(), outs.end());
  EXPECT_EQ(outs, (std::vector<std::string>{"bracket.log", "bracket.pdf"}));
  EXPECT_EQ(saved_now("after.prt"), before);
  // The panel's value is remembered and handed back in the next run.
  EXPECT_EQ(read_file(tmp.file("app/Corvane/merrowConf.txt")), "3");
  EXPECT_EQ(read_file(tmp.file("app/Corvane/nx_outDir.txt")), out + "/");
  // The old panel log is deleted so that the check below can't be met by text of the first run.
  std::remove(tmp.file("panel.log").c_str());
  panel_script("", "3");
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(has(read_file(tmp.file("panel.log")), "\nline 7 3\nend\n"));
}

TEST_F(pdf_export, exit_codes_of_the_write_leg_become_the_result) {
  const struct {
    // A positive exit code comes back negated, 5 as -5, while -101 is passed on as it is.
    const char* exit;
    int result;
  } rows[] = {{"0", 0}, {"5", -5}, {"-101", -101}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.exit);
    set("FAKE_WENDRILL_EXIT", r.exit);
    EXPECT_EQ(run(), r.result);
  }
  EXPECT_TRUE(has(read_file(out + "/bracket.log"), "ERROR: Env QV_INST not set\n"));
  // Exit 5 also failed the listing: the warning, and the run went on.
  EXPECT_EQ(dialogs(), std::vector<std::string>(
                           2, "Warning - Listing available configurations - default args will be used"));
  EXPECT_TRUE(temp_files().empty());
  EXPECT_FALSE(file_exists(out + "/bracket.pdf.gco"));
}

TEST_F(pdf_export, a_configuration_adds_its_arguments_or_warns) {
  // What the configuration child hands back, one argument a line: a plain keyword, then qv_cfile
  // with its value, a pair that the export has to take out.
  write_file(tmp.file("config.txt"), "rddim_diags\nqv_cfile\n/some/folder\n");
  set("FAKE_WENDRILL_ARGS", tmp.file("config.txt"));
  panel_script("my config", "0");
  ASSERT_EQ(run(), 0);
  std::vector<std::vector<std::string>> calls = script_calls(read_file(tmp.file("wendrill.log")));
  // Listing, configuration, write leg, in that order; a named configuration adds the middle call.
  ASSERT_EQ(calls.size(), 3u);
  ASSERT_EQ(calls[1].size(), 4u);
  EXPECT_EQ(calls[1][0], "-a");
  EXPECT_EQ(calls[1][1], "my config");
  EXPECT_EQ(calls[1][2], "-o");
  EXPECT_EQ(calls[1][3].rfind(temp + "/qv_", 0), 0u);
  // The configuration's keyword without its qv_cfile pair, before the added keywords.
  const std::vector<std::string>& write = calls[2];
  const auto at = std::find(write.begin(), write.end(), "rddim_diags");
  ASSERT_NE(at, write.end());
  // "quiet" directly after the keyword shows that the folder, the value of qv_cfile, is gone too
  // and not just the keyword.
  EXPECT_EQ(*(at + 1), "quiet");
  EXPECT_EQ(std::find(write.begin(), write.end(), "qv_cfile"), write.end());
  EXPECT_TRUE(dialogs().empty());

  // "DEFAULT" or an empty line 6: no configuration child and no warning.
  for (const char* none : {"DEFAULT", ""}) {
    // The script's log grows from run to run, so it is removed to count the calls of this run
    // alone.
    std::remove(tmp.file("wendrill.log").c_str());
    panel_script(none, "0");
    ASSERT_EQ(run(), 0);
    calls = script_calls(read_file(tmp.file("wendrill.log")));
    ASSERT_EQ(calls.size(), 2u) << none;
    EXPECT_EQ(calls[1][0], "GCO_3DPDF");
  }
  EXPECT_TRUE(dialogs().empty());

  // A configuration the run script fails: a warning, and the run goes on.
  set("FAKE_WENDRILL_EXIT", "3");
  panel_script("broken", "0");
  // The exit code 3 holds for all three calls of the run. The listing and the configuration each
  // end in a warning, and the write leg's code becomes the result, -3.
  EXPECT_EQ(run(), -3);
  const std::vector<std::string> shown = dialogs();
  ASSERT_EQ(shown.size(), 2u);
  // Entry 0 is the warning about the listing, which runs first.
  EXPECT_EQ(shown[1], "Warning - config 'broken' not processed - default translator args used");
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(pdf_export, the_panels_codes_end_the_run_before_the_read_leg) {
  set("FAKE_BRELLPDF_CODE", "99");
  EXPECT_EQ(run(), 99);
  set("FAKE_BRELLPDF_CODE", "4");
  EXPECT_EQ(run(), 4);
  set("FAKE_BRELLPDF_CODE", "17");
  EXPECT_EQ(run(), 17);
  // Three runs but two dialogs: code 17 is returned without a message.
  EXPECT_EQ(dialogs(), (std::vector<std::string>{
                           "Translation Cancelled by User",
                           "[ERR=4] - Can't open options file " + panel_options()}));
  // Only the listings ran; the panel files and the listing file stay.
  EXPECT_EQ(script_calls(read_file(tmp.file("wendrill.log"))).size(), 3u);
  EXPECT_FALSE(file_exists(out + "/bracket.pdf.gco"));
  EXPECT_TRUE(file_exists(load_options()));
  EXPECT_TRUE(file_exists(panel_options()));
  // The two panel files have fixed names and are written over by each run, whereas each run makes
  // a new listing file: 2 + 3 = 5.
  EXPECT_EQ(temp_files().size(), 5u);  // three listing files besides
  // In debug mode the progress file opened at the start is closed again.
  set("QVL_DEBUG", "1");
  set("FAKE_BRELLPDF_CODE", "99");
  EXPECT_EQ(run(), 99);
  EXPECT_EQ(progress_log.file, nullptr);
  EXPECT_TRUE(file_exists(out + "/bracket.log"));
}

// Each failure: its dialog, its result and the files of the run it leaves.
TEST_F(pdf_export, each_failure_reports_and_leaves_its_files) {
  struct row {
    const char* name;
    // Called after a fresh SetUp, so it changes a complete and working arrangement in one respect.
    std::function<void(pdf_export&)> arrange;
    int result;
    std::string dialog;
    std::vector<std::string> left;  // the temporary folder's files, sorted
  };
  // Lies beside the installation, temporary and output folders, so setting up again between the
  // rows leaves it alone.
  const std::string empty_inst = tmp.file("empty inst");
  ::mkdir(empty_inst.c_str(), 0700);
  // The expected texts are built once, before the loop. They stay right because SetUp gives the
  // same paths each time it runs in one scratch folder.
  const std::vector<row> rows = {
      {"no run script", [&](pdf_export&) { set("QV_INST", empty_inst); }, -1,
       "Error - File '" + empty_inst + "/bin/wendrill.cmd' does not exist - check your install", {}},
      {"load options not writable",
       [&](pdf_export& t) { ::mkdir(t.load_options().c_str(), 0700); }, -1,
       "Error - writing to GUI load_options_file '" + load_options() + "'",
       {"UGNX_export_loadOptions0.txt"}},
      {"no panel", [&](pdf_export&) { set("NX_COMPATIBLE_BASE_RELEASE_VERSION", "1999"); }, -1,
       "Invalid installation - NO dialog panel found - contact Corvane\n",
       {"UGNX_export_loadOptions0.txt"}},
      {"no publish folder", [&](pdf_export&) { set("QV_3DPDF_PUBLISH_DIR", tmp.file("none")); }, 1,
       "<ERROR> - Publish dir '" + tmp.file("none") +
           "' does not exist (check env QV_3DPDF_PUBLISH_DIR)",
       {"UGNX_export_loadOptions0.txt"}},
      {"plug-in not loadable",
       [&](pdf_export& t) {
         const std::string dll = t.inst + "/ugmenus/v2506/ug_customisations/application/brellpdf.dll";
         // Removing the entry first makes the write below create a new file instead of writing
         // through whatever the name led to. The panel's plug-in is then found but can't be
         // loaded.
         std::remove(dll.c_str());
         write_file(dll, "not a library");
       },
       1, "Error invoking 3DPDF Dialog Input panel - contact Corvane\n",
       {"UGNX_export_loadOptions0.txt"}},
      {"no panel options", [&](pdf_export&) { unsetenv("FAKE_BRELLPDF_OPTIONS"); }, 1,
       "Error - processing Brundell panels", {"UGNX_export_loadOptions0.txt"}},
      {"no run script for the write leg", [&](pdf_export&) { set("QVC_LOAD_LIB", tmp.file("none")); },
       1, "Brundell run script not found", {}},
      {"no part and output",
       [&](pdf_export& t) { write_file(t.tmp.file("panel script.txt"), "3DPDF\n" + t.part + "\n"); },
       1, "Error: processing config file " + panel_options(),
       {"UGNX_export_loadOptions0.txt", "UGNX_export_options0.txt"}},
      {"progress file not openable",
       [&](pdf_export& t) {
         t.panel_script("default", "0");
         write_file(t.tmp.file("panel script.txt"),
                    "3DPDF\n" + t.part + "\n" + t.out + "/bracket.pdf\nx\n" + t.out + "\n");
       },
       1, "Progress file specified " + out + " cannot be opened",
       {"UGNX_export_loadOptions0.txt", "UGNX_export_options0.txt"}},
      {"no GCO file", [&](pdf_export&) { quillon_read_leg = nothing_read; }, 1,
       "Error - NX read failure - program terminating",
       {"UGNX_export_loadOptions0.txt", "UGNX_export_options0.txt"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The framework has already run SetUp once, so a row begins by undoing that or the row before.
    // Arranging has to follow SetUp, which clears the variables and rewrites the files that a row
    // changes. The framework's own TearDown ends the last row.
    TearDown();
    SetUp();
    r.arrange(*this);
    EXPECT_EQ(run(), r.result);
    // Comparing the whole list also fails a row that shows a second dialog.
    EXPECT_EQ(dialogs(), std::vector<std::string>{r.dialog});
    std::vector<std::string> left = temp_files();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, r.left);
    EXPECT_FALSE(file_exists(out + "/bracket.pdf.gco"));
  }
}

TEST_F(pdf_export, a_missing_manifest_is_reported_and_the_run_goes_on) {
  std::remove((inst + "/data/publish_3dpdf/defaultManifest.xml").c_str());
  // In debug mode the progress file is open from the start; line 5 names the run's own.
  set("QVL_DEBUG", "1");
  progress_to(tmp.file("run.log"));
  EXPECT_EQ(run(), 0);
  // The message about the manifest comes before the panel has named a progress file, so it is in
  // the first log, bracket.log, while the child's text goes to run.log.
  const std::string early = read_file(out + "/bracket.log");
  EXPECT_TRUE(has(early, "Default publish file '" + inst +
                             "/data/publish_3dpdf/defaultManifest.xml' does not exist\n"))
      << early;
  EXPECT_TRUE(has(read_file(tmp.file("run.log")), "child line one\n"));
}

TEST_F(pdf_export, retained_gco_file_and_a_database_name_in_debug_mode) {
  set("QVC_RETAIN_GCO", "1");
  set("QVL_DEBUG", "1");
  // Line 5 names another progress file, so the first one stays for the test to see.
  progress_to(out + "/run.log");
  EXPECT_EQ(export_loaded_3dpdf("NX2506_3DPDF", 5, 65, "@bracket"), 0);
  // A database name is no path to take a log name from; the first progress file is then
  // qvcprogress5a.log instead of bracket.log.
  EXPECT_TRUE(file_exists(out + "/qvcprogress5a.log"));
  EXPECT_TRUE(file_exists(out + "/bracket.pdf.gco"));
  // QVC_RETAIN_GCO keeps the GCO file, but the child's own progress file is still removed.
  EXPECT_FALSE(file_exists(out + "/run.log2"));
  // Debug mode: the lists are in the session debug file, the write leg's last.
  const std::string debug_text = read_file(session_debug_file.path);
  EXPECT_TRUE(has(debug_text, "<DEBUG> - Header list (")) << debug_text;
  // The list counts from 0 with the run script first: script, GCO_3DPDF, -i, the GCO file, and so
  // "-o" is [4].
  EXPECT_TRUE(has(debug_text, "'" + out + "/bracket.pdf.gco'\n<DEBUG> -   [4] '-o'\n")) << debug_text;
  std::vector<std::string> left = temp_files();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind("pellow_debug_", 0), 0u);
}

TEST_F(pdf_export, debug_mode_moves_to_the_temporary_folder_when_the_output_one_fails) {
  set("QVL_DEBUG", "1");
  ::mkdir((out + "/bracket.log").c_str(), 0700);  // no progress file can be made there
  progress_to(tmp.file("run.log"));
  const std::string before = read_file(part);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(has(read_file(tmp.file("panel.log")), "\nline 1 " + temp + "/\n"));
  EXPECT_TRUE(file_exists(temp + "/bracket.diags"));
  EXPECT_EQ(saved_now("after.prt"), before);
  // Neither folder: 101.
  TearDown();
  // Setting up again removes the blocking folder and the files of the first run; both places are
  // then blocked anew.
  SetUp();
  set("QVL_DEBUG", "1");
  ::mkdir((out + "/bracket.log").c_str(), 0700);
  ::mkdir((temp + "/bracket.diags").c_str(), 0700);
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(dialogs(),
            std::vector<std::string>{"Error - Unable to open progress file " + temp + "/bracket.diags"});
}

TEST_F(pdf_export, an_xml_log_wraps_the_read_leg_and_a_cached_value_reaches_the_panel) {
  ::mkdir(tmp.file("app/Corvane").c_str(), 0700);
  write_file(tmp.file("app/Corvane/merrowConf.txt"), "12");
  panel_script("default", "12", "progress_xml\n");
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(has(read_file(tmp.file("panel.log")), "\nline 7 12\nend\n"));
  const std::string log = read_file(out + "/bracket.log");
  const size_t open = log.find("<qv_wrap_read_leg Name=\"UG\">\n");
  const size_t close = log.find("</qv_wrap_read_leg>\n");
  ASSERT_NE(open, std::string::npos) << log;
  ASSERT_NE(close, std::string::npos) << log;
  EXPECT_LT(open, close);
  const std::vector<std::vector<std::string>> calls =
      script_calls(read_file(tmp.file("wendrill.log")));
  ASSERT_EQ(calls.size(), 2u);
  // The panel's extra line decides the keyword: progress_xml is passed, and noprogress_xml must
  // not appear beside it.
  EXPECT_NE(std::find(calls[1].begin(), calls[1].end(), "progress_xml"), calls[1].end());
  EXPECT_EQ(std::find(calls[1].begin(), calls[1].end(), "noprogress_xml"), calls[1].end());
}

TEST(pdf_write_vector, adds_the_leg_keywords_as_the_arguments_ask) {
  pdf_write_leg_settings s;
  s.run_script = "/inst/bin/wendrill.cmd";
  s.write_leg_name = "GCO_3DPDF";
  s.gco_file = "/out dir/a b.pdf.gco";
  s.child_progress = "/out dir/a.log2";
  // The fixed start of the vector. The output comes from the third argument, the part is left out,
  // and paths with spaces stay one item.
  const std::vector<std::string> head = {"/inst/bin/wendrill.cmd", "GCO_3DPDF", "-i",
                                         "/out dir/a b.pdf.gco", "-o", "/out dir/a b.pdf"};
  using list = std::vector<std::string>;
  // Mode 2 adds "auto", 1 adds "off" and 0 adds nothing. A filter of 7 is kept, but "abc" is no
  // number, so the default 15 is added after it. With debug and xml both 1, "quiet" is gone and
  // progress_xml takes the place of noprogress_xml. A progress_file keyword has its value
  // exchanged for the child's log, and without a value it is left as it is.
  struct row {
    const char* name;
    list tail;           // arguments from 3 on
    int debug, xml, mode, colours;
    list added;          // what follows them
  } rows[] = {
      {"defaults", {}, 0, 0, 2, 0,
       {"quiet", "noprogress_xml", "views_geom_filter", "15", "views_hide_child_nodes", "auto",
        "no_sub_assy_colours"}},
      {"filter 7", {"views_geom_filter", "7"}, 0, 0, 0, 1,
       {"views_geom_filter", "7", "quiet", "noprogress_xml"}},
      {"filter abc", {"views_geom_filter", "abc"}, 0, 0, 0, 1,
       {"views_geom_filter", "abc", "quiet", "noprogress_xml", "views_geom_filter", "15"}},
      {"mode off, debug, xml", {}, 1, 1, 1, 1,
       {"progress_xml", "views_geom_filter", "15", "views_hide_child_nodes", "off"}},
      {"progress file", {"progress_file", "/panel/a.log", "x y"}, 0, 0, 0, 1,
       {"progress_file", "/out dir/a.log2", "x y", "quiet", "noprogress_xml", "views_geom_filter",
        "15"}},
      {"progress file last", {"progress_file"}, 0, 0, 0, 1,
       {"progress_file", "quiet", "noprogress_xml", "views_geom_filter", "15"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    s.debug_switch = r.debug;
    s.xml = r.xml;
    s.hide_child_nodes = r.mode;
    s.sub_assy_colours = r.colours;
    list args = {"3DPDF", "/part.prt", "/out dir/a b.pdf"};
    args.insert(args.end(), r.tail.begin(), r.tail.end());
    list want = head;
    want.insert(want.end(), r.added.begin(), r.added.end());
    EXPECT_EQ(make_pdf_write_vector(args, s), want);
  }
  // Without an output as third argument there is nothing to write to, and the result is an empty
  // vector.
  EXPECT_TRUE(make_pdf_write_vector({"3DPDF", "/part.prt"}, s).empty());
}

TEST(pdf_panel_lines, reads_lines_five_to_seven_in_pieces) {
  scratch_dir tmp;
  const std::string file = tmp.file("opts.txt");
  // A line of 600 characters is two lines of the reader.
  write_file(file, "a\n" + std::string(600, 'x') + "\n\"/log dir/a.log\"\nMy Conf\r\n12 and\n");
  pdf_panel_lines l;
  ASSERT_EQ(read_pdf_panel_lines(file.c_str(), l), 0);
  EXPECT_EQ(l.progress_file, "My Conf");
  EXPECT_EQ(l.config, "12 and");
  EXPECT_FALSE(l.has_value);
  write_file(file, "1\n2\n3\n4\n\"/log dir/a.log\"\nMy Conf\r\n12 and\n");
  // A fresh record, so that fields filled by the previous read can't pass for results of this one.
  l = pdf_panel_lines();
  ASSERT_EQ(read_pdf_panel_lines(file.c_str(), l), 0);
  EXPECT_EQ(l.progress_file, "/log dir/a.log");
  EXPECT_EQ(l.config, "My Conf");
  EXPECT_EQ(l.value, 12);
  write_file(file, "1\n2\n3\n4\n\"\n");
  l = pdf_panel_lines();
  ASSERT_EQ(read_pdf_panel_lines(file.c_str(), l), 0);
  EXPECT_TRUE(l.has_progress_file);
  EXPECT_EQ(l.progress_file, "");
  EXPECT_FALSE(l.has_config);
  EXPECT_EQ(read_pdf_panel_lines(tmp.file("none").c_str(), l), -1);
  // The word is compared without regard to case and as a whole, so "defaults" names a
  // configuration.
  EXPECT_FALSE(names_pdf_config("DeFault"));
  EXPECT_FALSE(names_pdf_config(""));
  EXPECT_TRUE(names_pdf_config("defaults"));
}

}  // namespace
