// Solids through kestrow, with a fake kestrow: a shell script that records its arguments,
// writes a canned run log where it is told to and makes the Parasolid file on request; and
// once with the built kestrow, whose file is received back into the kernel stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/solids/wr_solid_ug.h"
#include "support/fixtures.h"
#include "support/fixtures_solids.h"
#include "framework/keyword_dresk.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/solid_summary.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::file_exists;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;
using testsupport::write_file;

// The fixture unsets each of these before and after a test, so neither the caller's environment
// nor an earlier test can steer a run. The last three drive the fake kestrow. A variable that a
// new test sets belongs in this list too, or it leaks into the tests after it.
const char* const kVariables[] = {"QVC_TEMP_DIR", "QVC_LOAD_LIB", "QV_INST", "P_SCHEMA",
                                  "QVC_PROG_FILE", "QVC_GE_PROC", "QVC_NO_DEL_PS_FILES",
                                  "QVC_RETAIN_GCO", "DEBUG_FIX_SOLID", "FAKE_LOG", "FAKE_MAKE",
                                  "FAKE_EXIT"};

const char* kFakeKestrow =
    "#!/bin/sh\n"
    "d=\"$(dirname \"$0\")/..\"\n"
    "n=$(cat \"$d/count\" 2>/dev/null || echo 0); n=$((n+1)); echo $n > \"$d/count\"\n"
    "printf '%s\\n' \"$0\" \"$@\" > \"$d/args_$n.txt\"\n"
    "[ -n \"$FAKE_LOG\" ] && cp \"$FAKE_LOG\" \"$4\"\n"
    "[ \"$FAKE_MAKE\" = 1 ] && : > \"$2.xmt_txt\"\n"
    "[ \"$FAKE_MAKE\" = split ] && : > \"$2-01.xmt_txt\"\n"
    "exit ${FAKE_EXIT:-0}\n";

// The summary row as kestrow prints it.
std::string summary_row(int a, int b, int c) {
  // Three int columns of at most 11 characters each, with the fixed text, stay well below 128, so
  // the row is not cut.
  char buf[128];
  std::snprintf(buf, sizeof buf, "|%7d      |%7d           |%7d        |\n", a, b, c);
  return buf;
}

// Built to exercise the log filter: the three "gco id" lines before "Reading done" are to be
// suppressed and counted, while the one after it must be copied. The figures stand on the fourth
// line after the summary title, which is where the reader takes them from.
std::string plain_log(int solids, int good, int failed) {
  return "KESTROW run\n"
         "gco id 0 - Bsolid entity read\n"
         "gco id 1 - Face entity read\n"
         "gco id 2 - Face entity read\n"
         "Reading done\n"
         "gco id 7 - a later line\n"
         " Solid Processing Summary\n"
         " +------+\n"
         " | B Solids | Success | Failed |\n"
         " +------+\n" +
         summary_row(solids, good, failed) + "ParaSolids file created\n";
}

// The scratch folder serves as program folder, schema folder and temporary folder at once. The
// code under test keeps its log, status, options and results in globals, so they are reset on both
// sides of each test.
class WrSolidUg : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
    reset_progress_log();
    reset_run_state();
    reset_options_dresk();
    reset_solid_results();
    // Primitives of one part go on using this name, so a value left from another test would point
    // into that test's folder.
    shared_solid_file_name.clear();
    mkdir(tmp.file("bin").c_str(), 0755);
    mkdir(tmp.file("ps_schema").c_str(), 0755);
    write_file(tmp.file("bin/kestrow371"), kFakeKestrow);
    // The execute permission is what makes the script startable; the test with mode 0644 takes it
    // away to get a start failure.
    chmod(tmp.file("bin/kestrow371").c_str(), 0755);
    setenv("QVC_TEMP_DIR", tmp.path.c_str(), 1);
    setenv("QVC_LOAD_LIB", tmp.file("bin").c_str(), 1);
    setenv("P_SCHEMA", tmp.file("ps_schema").c_str(), 1);
    // The name must be set before the log is opened. kestrow's own log path is derived from it:
    // run.log gives run.la6.
    progress_log.name = tmp.file("run.log");
    ASSERT_EQ(open_progress_file(), 0);
    cube = fixtures::add_cube(&block);
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_progress_log();
    reset_run_state();
    reset_options_dresk();
    reset_solid_results();
    shared_solid_file_name.clear();
    for (const char* v : kVariables) unsetenv(v);
  }
  // Sets the text that the fake copies to its log path. It stays in force for later runs of the
  // same test until the next call replaces it.
  void canned(const std::string& text) {
    write_file(tmp.file("canned.log"), text);
    setenv("FAKE_LOG", tmp.file("canned.log").c_str(), 1);
  }
  // Runs count from 1, and an index in the result is the script's argument number: args(1)[2] is
  // the base name given in the first run.
  std::vector<std::string> args(int n) { return read_lines(tmp.file("args_" + std::to_string(n) + ".txt")); }
  // Closes the run log before reading it, so a test calls this after the calls whose messages it
  // checks.
  std::string log() {
    close_progress_file();
    return read_file(progress_log.name);
  }
  // Lists only the names wr_solid_ug makes for its exchange files, by their prefix. The fake's own
  // records in the same folder do not count as leftovers.
  std::vector<std::string> tmp_files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path)) {
      std::string n = e.path().filename().string();
      if (n.rfind("qvcug", 0) == 0) names.push_back(n);
    }
    return names;
  }
  int add_primitive() {
    return fixtures::add_entity(&block, GCO_PSOL, 'n', solids_fixture::make_filled_psol(1));
  }
  scratch_dir tmp;
  gco_block block;
  fixtures::cube_ids cube;
};

// Follows one B-rep solid through the whole path: the GCO file written, kestrow run with the
// default arguments, its log filtered into the run log, its summary recorded, the import tried and
// the temporaries removed.
TEST_F(WrSolidUg, BrepDefaultVectorLogCopyAndCleanUp) {
  canned(plain_log(1, 1, 0));
  setenv("FAKE_MAKE", "1", 1);
  // Starts at a value other than 0, so the check below proves that the failed call cleared it.
  int tag = 7;
  EXPECT_EQ(wr_solid_ug(&block, cube.solid, &tag), -1);  // no NX session: the import fails
  EXPECT_EQ(tag, 0);
  std::vector<std::string> a = args(1);
  // The program and 15 arguments. It is an ASSERT because the lines below index into the vector.
  ASSERT_EQ(a.size(), 16u);
  const std::string base = a[2];
  EXPECT_EQ(a[0], tmp.file("bin/kestrow371"));
  EXPECT_EQ(a[1], base + ".gco");
  EXPECT_EQ(base.rfind(tmp.path + "/qvcug", 0), 0u);
  // The base name ends in an underscore and the process id: for pid 4321 the last five characters
  // must be "_4321".
  EXPECT_EQ(base.substr(base.size() - std::to_string(getpid()).size() - 1), "_" + std::to_string(getpid()));
  EXPECT_EQ(std::vector<std::string>(a.begin() + 3, a.end()),
            (std::vector<std::string>{"progress_file", tmp.file("run.la6"), "nocheck", "pstolmodel",
                                      "3", "no_brep_prep", "psver", "371", "pssew", "fix_degen",
                                      "face_edge_tol", "0.000006", "no_fix_pdegen"}));
  // The GCO file held the solid alone and is gone afterwards, with the Parasolid file.
  EXPECT_TRUE(tmp_files().empty());
  ASSERT_EQ(bsolid_results.size(), 1u);
  // Success here records kestrow's conversion as its summary gives it, not the import, so it is 1
  // although the call returned -1.
  EXPECT_EQ(bsolid_results[0].success, 1);
  EXPECT_EQ(bsolid_results[0].gco_id, cube.solid);
  EXPECT_EQ(run_status.write_status, 1);
  std::string text = log();
  EXPECT_NE(text.find("KESTROW run\nINFO : ........... 3 GCO Read messages have been suppressed \n"
                      "Reading done\ngco id 7 - a later line\n"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("gco id 0 -"), std::string::npos);
  EXPECT_NE(text.find("INFO : Progress file for GCO->PS converter assumed to be " + tmp.file("run.la6")),
            std::string::npos);
  EXPECT_NE(text.find("INFO : Invoking GCO->PS converter with the command : " + a[0] + " " + a[1]),
            std::string::npos);
  EXPECT_EQ(text.find("Solid Summary not obtained"), std::string::npos);
  // No NX session here: the import is attempted and its failure reported with NX's message.
  EXPECT_NE(text.find("ERROR : code "), std::string::npos) << text;
}

// The built kestrow, not the fake: its own run log comes into the run's, its summary marks
// the solid converted, and its file holds the unit cube.
TEST_F(WrSolidUg, RealKestrowConvertsTheCube) {
  // Replaces the fake's folder from SetUp, so that the program started is the built one.
  setenv("QVC_LOAD_LIB", CAD_BIN_DIR, 1);
  // Without this the Parasolid file would be deleted before the call returns, and nothing would be
  // left to read back. It keeps the GCO file as well, so the test removes both at its end.
  setenv("QVC_NO_DEL_PS_FILES", "1", 1);
  EXPECT_EQ(wr_solid_ug(&block, cube.solid, nullptr), -1);  // no NX session: the import fails
  ASSERT_EQ(bsolid_results.size(), 1u);
  EXPECT_EQ(bsolid_results[0].success, 1);
  EXPECT_EQ(bsolid_results[0].failed_faces, 0);
  const std::string text = log();
  EXPECT_EQ(text.find("Solid Summary not obtained"), std::string::npos) << text;
  EXPECT_EQ(text.find("in KESTROW for solid conversion"), std::string::npos) << text;
  EXPECT_NE(text.find("Parasolid version "), std::string::npos) << text;
  EXPECT_NE(text.find("Solid Processing Summary"), std::string::npos);
  EXPECT_NE(text.find("ent type solid body"), std::string::npos);
  EXPECT_NE(text.find(std::string("INFO : Invoking GCO->PS converter with the command : ") +
                      CAD_BIN_DIR + "/kestrow371 "),
            std::string::npos);

  // The lone body kestrow filed, received back: six faces and the unit cube's 1 mm3.
  ASSERT_FALSE(solid_ps_path.empty());
  const std::string ps_text = read_file(solid_ps_path);
  ASSERT_NE(ps_text.find("**END_OF_HEADER"), std::string::npos) << solid_ps_path;
  // The kernel is given the key "back" without an extension, so the text is copied to a name that
  // the key can lead to.
  write_file(tmp.file("back.x_t"), ps_text);
  // The session must be running before the first kernel call and is stopped after the last one.
  // The calls take every argument by address, constants included, which is why plain numbers are
  // held in variables here.
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  const std::string key = tmp.file("back");
  const int length = static_cast<int>(key.size());
  int part = 0, err = 0;
  GETMOD(key.c_str(), &length, &part, &err);
  ASSERT_EQ(err, 0);
  int type = 0;
  ENBYTY(&part, &type, &err);
  EXPECT_EQ(type, 5601);
  const int face_class = PSK_CLASS_FACE;
  int faces = 0, nfaces = 0;
  IDCOEN(&part, &face_class, &faces, &nfaces, &err);
  EXPECT_EQ(nfaces, 6);
  const int one = 1, selector = 14004, first = 1;
  const double accuracy = 0.99;
  int l[5] = {0, 0, 0, 0, 0};
  MASSPR(&one, &part, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
  ASSERT_EQ(err, 0);
  double volume = 0.0;
  // Reads one value, starting at position 1, from the second list that MASSPR returned; that value
  // is the volume.
  GTRLLI(&l[1], &first, &one, &volume, &err);
  // The kernel works in metres: a 1 mm edge is 0.001, and its cube is 1e-9. The tolerance is a
  // millionth of that value.
  EXPECT_NEAR(volume, 1e-9, 1e-15);
  psk_stop_session();
  std::remove(solid_ps_path.c_str());
  std::remove(solid_gco_path.c_str());
}

// Primitives are written to one shared GCO file, and each kestrow run picks its own entity out of
// it by the "from" and "to" arguments, both set to the same id.
TEST_F(WrSolidUg, PrimitivesShareOneFileAndSelectThemselves) {
  int p1 = add_primitive(), p2 = add_primitive();
  canned("ParaSolids file created\n");
  // kestrow made no Parasolid file: reported, nothing imported, and no failure of the call.
  EXPECT_EQ(wr_solid_ug(&block, p1, nullptr), 0);
  EXPECT_EQ(wr_solid_ug(&block, p2, nullptr), 0);
  // The missing Parasolid file shows only in the run status, since both calls returned 0. A caller
  // that looks at the return value alone would not see it.
  EXPECT_EQ(run_status.write_status, 1);
  std::vector<std::string> a1 = args(1), a2 = args(2);
  // The 16 entries of a B-rep run plus four: from, the id, to, the id.
  ASSERT_EQ(a1.size(), 20u);
  EXPECT_EQ(a1[1], a2[1]);
  EXPECT_EQ(a1[1], shared_solid_file_name + ".gco");
  // Entries 8 to 14, from no_brep_prep to the psver value. Within this slice index 2 is the "from"
  // id, which the check for the second run uses.
  auto tail = [](const std::vector<std::string>& a) {
    return std::vector<std::string>(a.begin() + 8, a.begin() + 15);
  };
  EXPECT_EQ(tail(a1), (std::vector<std::string>{"no_brep_prep", "from", std::to_string(p1), "to",
                                                std::to_string(p1), "psver", "371"}));
  EXPECT_EQ(tail(a2)[2], std::to_string(p2));
  // The shared file stays for the part's end.
  EXPECT_TRUE(file_exists(a1[1]));
  EXPECT_TRUE(bsolid_results.empty());
  EXPECT_NE(log().find("ERROR : locating split PS file (" + shared_solid_file_name + "-01.xmt_txt)"),
            std::string::npos);
  clear_shared_solid_file();
  EXPECT_FALSE(file_exists(a1[1]));
}

TEST_F(WrSolidUg, SewingAndTopologyWords) {
  canned(plain_log(1, 1, 0));
  // Zero gives the word no_sew_increm, and a positive value gives sew_increm followed by the
  // number, as the second run shows with 4. The default arguments hold neither word.
  ps_bridge_options.sew_increm = 0;
  wr_solid_ug(&block, cube.solid, nullptr);
  std::vector<std::string> a = args(1);
  EXPECT_NE(std::find(a.begin(), a.end(), "no_sew_increm"), a.end());
  EXPECT_EQ(std::find(a.begin(), a.end(), "create_osol_topol"), a.end());
  ps_bridge_options.create_osol_topol = 1;
  ps_bridge_options.sew_increm = 4;
  ps_bridge_options.pssew_code = 0;
  progress_log.xml = 1;
  wr_solid_ug(&block, cube.solid, nullptr);
  a = args(2);
  // Gives the position of a word, or a.size() when it is absent, so a result less than the size
  // means that the word was passed.
  auto at = [&](const char* w) { return std::find(a.begin(), a.end(), w) - a.begin(); };
  EXPECT_LT(at("create_osol_topol"), at("sew_increm"));
  EXPECT_EQ(a[at("sew_increm") + 1], "4");
  EXPECT_LT(at("nosew"), (long)a.size());
  EXPECT_EQ(a[a.size() - 2], "progress_xml");
}

TEST_F(WrSolidUg, XmlRunLogTakesKestrowsDocumentAsASubElement) {
  // SetUp has already opened a plain log. The xml flag has to be set before the file is opened for
  // the log to be an XML document from its start, hence the reset and the second opening.
  reset_progress_log();
  progress_log.name = tmp.file("run.log");
  progress_log.xml = 1;
  ASSERT_EQ(open_progress_file(), 0);
  canned("<?xml version=\"1.0\" ?>\n<qv_progress>\n<qv_read>gco id 0 - Bsolid entity read</qv_read>\n"
         "<qv_read>gco id 1 - Face entity read</qv_read>\n<qv_info>converted</qv_info>\n"
         "</qv_progress>\n");
  setenv("FAKE_EXIT", "1", 1);  // write errors: reported, the file still counts as made
  // The write leg is opened around the conversion and closed before the document, in this order,
  // so that kestrow's part nests inside and the whole parses.
  progress_begin_write_leg("NX", "28.1.001");
  wr_solid_ug(&block, cube.solid, nullptr);
  progress_end_write_leg();
  progress_end();
  std::vector<std::string> a = args(1);
  EXPECT_EQ(a[a.size() - 2], "progress_xml");
  std::string doc = log();
  std::vector<std::string> elements, texts;
  ASSERT_EQ(testsupport::parse_xml(doc, &elements, &texts), "") << doc;
  // kestrow's root element is renamed on copying, so the log holds it once as a sub-element, and
  // its two qv_read elements are replaced by a count.
  EXPECT_EQ(std::count(elements.begin(), elements.end(), "qv_progress_sub"), 1);
  EXPECT_EQ(std::count(elements.begin(), elements.end(), "qv_read"), 0);
  EXPECT_NE(doc.find("2 GCO Read messages have been suppressed"), std::string::npos) << doc;
  EXPECT_NE(doc.find("Write errors number 1 in KESTROW for solid conversion"), std::string::npos);
}

TEST_F(WrSolidUg, ExitCode970IsReportedAndNothingIsImported) {
  canned("KESTROW failed\n");
  // An exit status keeps only its low 8 bits: 970 - 3 * 256 = 202, which is the number the message
  // must show.
  setenv("FAKE_EXIT", "970", 1);
  EXPECT_EQ(wr_solid_ug(&block, cube.solid, nullptr), -1);
  EXPECT_EQ(run_status.write_status, 1);
  std::string text = log();
  EXPECT_NE(text.find("SAVMOD - schema_access_error number 202 in KESTROW for solid conversion\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("WARNING : Solid Summary not obtained from KESTROW conversion\n"), std::string::npos);
  // -1 means that a figure was not obtained, which keeps it apart from a true count of 0.
  EXPECT_NE(text.find("WARNING : No of BSolids = -1 No of successes = -1 No failed -1 \n"), std::string::npos);
  EXPECT_EQ(text.find("import"), std::string::npos);
  // A result is recorded for the solid even when kestrow fails, marked as not converted.
  EXPECT_EQ(bsolid_results[0].success, 0);
  EXPECT_TRUE(tmp_files().empty());
}

TEST_F(WrSolidUg, ExitCodeTexts) {
  struct row { int code; const char* text; };
  // 17 and 529 share a text because 529 - 2 * 256 = 17: as an exit status the larger code arrives
  // as the smaller. 77 stands for any code without a text of its own. The codes are passed
  // straight to the report function, so 529 is not cut here.
  const row rows[] = {{17, "SAVMOD - already_saved error"}, {529, "SAVMOD - already_saved error"},
                      {1, "Write errors"}, {255, "Corvane Processing failure"}, {77, "Unidentified error"}};
  for (const row& r : rows) report_kestrow_status(r.code);
  std::string text = log();
  for (const row& r : rows)
    EXPECT_NE(text.find(std::string(r.text) + " number " + std::to_string(r.code) +
                        " in KESTROW for solid conversion\n"),
              std::string::npos) << r.code;
}

TEST_F(WrSolidUg, UserProcessorGetsItsVectorAndItsFileGoes) {
  canned(plain_log(1, 1, 0));
  setenv("FAKE_MAKE", "1", 1);
  // This processor records its arguments and creates the file named by the second one. The result
  // must exist for the run to go on to import it in place of kestrow's file.
  write_file(tmp.file("bin/geproc"),
             "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../ge_args.txt\"\n: > \"$2\"\n");
  chmod(tmp.file("bin/geproc").c_str(), 0755);
  setenv("QVC_GE_PROC", tmp.file("bin/geproc").c_str(), 1);
  wr_solid_ug(&block, cube.solid, nullptr);
  const std::string base = args(1)[2];
  EXPECT_EQ(read_lines(tmp.file("ge_args.txt")),
            (std::vector<std::string>{base + ".xmt_txt", base + "_ge.xmt_txt"}));
  std::string text = log();
  EXPECT_NE(text.find("INFO : User Supplied Processor successfully invoked \n"), std::string::npos);
  EXPECT_NE(text.find("INFO : User processed ParaSolid file will be imported to NX\n"), std::string::npos);
  EXPECT_NE(text.find("ERROR : code "), std::string::npos) << text;
  // The processor's output begins with the same base name, so this check covers it along with the
  // GCO file and kestrow's Parasolid file.
  EXPECT_TRUE(tmp_files().empty());
}

TEST_F(WrSolidUg, ProcessorFailureIsAnError) {
  canned(plain_log(1, 1, 0));
  // The fake now makes only the file ending in -01, so the run has to find the split name, and the
  // clean-up has to remove it too although the processor failed.
  setenv("FAKE_MAKE", "split", 1);
  write_file(tmp.file("bin/geproc"), "#!/bin/sh\nexit 3\n");
  chmod(tmp.file("bin/geproc").c_str(), 0755);
  setenv("QVC_GE_PROC", tmp.file("bin/geproc").c_str(), 1);
  wr_solid_ug(&block, cube.solid, nullptr);
  std::string text = log();
  EXPECT_NE(text.find("ERROR : 3 in User Supplied Processor for B-Rep solid \n"), std::string::npos);
  EXPECT_NE(text.find("INFO : ParaSolid split file ("), std::string::npos);
  EXPECT_TRUE(tmp_files().empty());
}

TEST_F(WrSolidUg, CleanUpFollowsTheVariables) {
  struct row {
    const char* variable;
    bool summary;  // a summary in kestrow's log
    bool gco_kept, ps_kept;
  };
  // QVC_RETAIN_GCO keeps the GCO file alone and QVC_NO_DEL_PS_FILES keeps both files.
  // DEBUG_FIX_SOLID keeps the GCO file only when kestrow gave no summary, so it has a row for each
  // case.
  const row rows[] = {{nullptr, true, false, false},
                      {"QVC_RETAIN_GCO", true, true, false},
                      {"QVC_NO_DEL_PS_FILES", true, true, true},
                      {"DEBUG_FIX_SOLID", false, true, false},
                      {"DEBUG_FIX_SOLID", true, false, false}};
  // A Parasolid file is made in every row, so its absence afterwards means that it was deleted,
  // not that it never existed.
  setenv("FAKE_MAKE", "1", 1);
  int run = 0;
  for (const row& r : rows) {
    canned(r.summary ? plain_log(1, 1, 0) : std::string("no summary\n"));
    if (r.variable) setenv(r.variable, "1", 1);
    wr_solid_ug(&block, cube.solid, nullptr);
    if (r.variable) unsetenv(r.variable);
    // The counter moves in step with the fake's own run count, so each row reads the arguments of
    // its own run.
    const std::string base = args(++run)[2];
    EXPECT_EQ(file_exists(base + ".gco"), r.gco_kept) << run;
    EXPECT_EQ(file_exists(base + ".xmt_txt"), r.ps_kept) << run;
    // Removes what a row was meant to keep, so that it cannot be taken for the file of a later
    // row.
    std::remove((base + ".gco").c_str());
    std::remove((base + ".xmt_txt").c_str());
  }
}

TEST_F(WrSolidUg, MissingOrUnstartableKestrow) {
  // Two different failures follow: first no program file at all, then a file without execute
  // permission. Each has its own message, and both must return -1 and leave no GCO file behind.
  std::remove(tmp.file("bin/kestrow371").c_str());
  EXPECT_EQ(wr_solid_ug(&block, cube.solid, nullptr), -1);
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(tmp_files().empty());
  write_file(tmp.file("bin/kestrow371"), kFakeKestrow);
  chmod(tmp.file("bin/kestrow371").c_str(), 0644);
  EXPECT_EQ(wr_solid_ug(&block, cube.solid, nullptr), -1);
  EXPECT_TRUE(tmp_files().empty());
  std::string text = log();
  EXPECT_NE(text.find("ERROR : GCO->PS Converter (" + tmp.file("bin/kestrow371") + ") not found \n"),
            std::string::npos);
  EXPECT_NE(text.find("ERROR : GCO->PS converter cannot be invoked - system error\n"), std::string::npos);
}

TEST_F(WrSolidUg, ProgramAndLogLocations) {
  // QVC_LOAD_LIB names the program's folder itself, with or without a closing slash, while
  // QV_INST, used here once the other is unset, names a folder whose bin holds the program.
  setenv("QVC_LOAD_LIB", "/opt/tools", 1);
  EXPECT_EQ(kestrow_program_path(), "/opt/tools/kestrow371");
  setenv("QVC_LOAD_LIB", "/opt/tools/", 1);
  EXPECT_EQ(kestrow_program_path(), "/opt/tools/kestrow371");
  unsetenv("QVC_LOAD_LIB");
  setenv("QV_INST", "/opt/corvane", 1);
  EXPECT_EQ(kestrow_program_path(), "/opt/corvane/bin/kestrow371");
  // Starts as true, so that the false expected below must have been written by the call.
  bool from_env = true;
  progress_log.name = "/tmp/qvcprogressa5.log";
  EXPECT_EQ(kestrow_progress_path(&from_env), "/tmp/qvcprogressa5.la6");
  EXPECT_FALSE(from_env);
  setenv("QVC_PROG_FILE", "x.log", 1);
  // A name from QVC_PROG_FILE wins over the run log's and gets "a6" added at its end, whereas the
  // run log's name has its last two characters replaced: .log becomes .la6.
  EXPECT_EQ(kestrow_progress_path(&from_env), "x.loga6");
  EXPECT_TRUE(from_env);
  setenv("QVC_PROG_FILE", "/dev/null", 1);
  // The null device is passed on unchanged, since a suffix would turn it into the name of an
  // ordinary file. It is not reported as coming from the variable, although it does.
  EXPECT_EQ(kestrow_progress_path(&from_env), "/dev/null");
  EXPECT_FALSE(from_env);
}

// ---- kestrow's log read back ----

kestrow_log_summary read_back(const std::string& text, bool xml, bool brep, std::string* copied) {
  FILE* in = std::tmpfile();
  FILE* out = std::tmpfile();
  std::fputs(text.c_str(), in);
  // A stream that was just written must be repositioned before it is read, and the reader has to
  // start at the first line. The same holds for the output stream below.
  std::rewind(in);
  kestrow_log_summary s;
  copy_kestrow_log(in, out, xml, true, brep, &s);
  std::rewind(out);
  copied->clear();
  char buf[512];
  while (std::fgets(buf, sizeof buf, out)) *copied += buf;
  std::fclose(in);
  std::fclose(out);
  return s;
}

TEST(KestrowLog, PlainSummaries) {
  std::string copied;
  // The four lines after the summary row end with the failed solid's face counts.
  kestrow_log_summary s = read_back(plain_log(1, 0, 1) + " f1\n f2\n" +
                                        summary_row(5, 12, 3),
                                    false, true, &copied);
  EXPECT_EQ(s.bsolids, 1);
  EXPECT_EQ(s.successes, 0);
  EXPECT_EQ(s.failures, 1);
  EXPECT_EQ(s.good_faces, 12);
  EXPECT_EQ(s.failed_faces, 3);
  EXPECT_TRUE(s.file_created);  // also when it is one of the failure block's lines
  EXPECT_EQ(s.suppressed, 3);
  EXPECT_NE(copied.find(summary_row(5, 12, 3)), std::string::npos);

  // A summary row too short for its columns gives no summary.
  s = read_back(" Solid Processing Summary\n a\n b\n c\n|  1 |\nParaSolids file created\n", false,
                true, &copied);
  EXPECT_EQ(s.bsolids, -1);
  EXPECT_EQ(s.successes, -1);
  EXPECT_TRUE(s.file_created);
  // Not a B-rep solid: the summary is not looked for, the created line is.
  s = read_back(plain_log(1, 1, 0), false, false, &copied);
  EXPECT_EQ(s.bsolids, -1);
  EXPECT_TRUE(s.file_created);
  // A log that ends inside the summary.
  s = read_back(" Solid Processing Summary\n a\n", false, true, &copied);
  EXPECT_EQ(s.bsolids, -1);
}

TEST(KestrowLog, XmlFormRenamesTheRootAndReadsItsSummary) {
  // The third count shares its line with the closing tag of the summary, so a reader that expects
  // each element alone on its line would miss the failed solid.
  const std::string doc =
      "<?xml version=\"1.0\" ?>\n"
      "<qv_progress>\n"
      "<qv_read>gco id 0 - Bsolid entity read</qv_read>\n"
      "<qv_info>done</qv_info>\n"
      "<Solid_Processing_Summary>\n"
      "<B_Solid Description=\"Number of B Solids processed\"> 1 </B_Solid>\n"
      "<B_Solid Description=\"Number of B Solids successful\"> 0 </B_Solid>\n"
      "<B_Solid Description=\"Number of B Solids failed\"> 1 </B_Solid></Solid_Processing_Summary>\n"
      "<Solid_Processing_Failure>\n"
      "<B_Solid Description=\"Successful Faces          \"> 10 </B_Solid>\n"
      "<B_Solid Description=\"Failed Faces                 \"> 2 </B_Solid>\n"
      "</Solid_Processing_Failure>\n"
      "</qv_progress>\n";
  std::string copied;
  kestrow_log_summary s = read_back(doc, true, true, &copied);
  EXPECT_EQ(s.bsolids, 1);
  EXPECT_EQ(s.successes, 0);
  EXPECT_EQ(s.failures, 1);
  EXPECT_EQ(s.suppressed, 1);
  // An XML declaration may stand only at the very start of a document, so it is dropped from text
  // that is to be placed inside another one.
  EXPECT_EQ(copied.find("xml version"), std::string::npos);
  EXPECT_EQ(copied.rfind("<qv_progress_sub>\n", 0), 0u) << copied;
  EXPECT_NE(copied.find("</qv_progress_sub>\n"), std::string::npos);
  std::vector<std::string> elements;
  EXPECT_EQ(testsupport::parse_xml(copied, &elements), "") << copied;
}

}  // namespace
