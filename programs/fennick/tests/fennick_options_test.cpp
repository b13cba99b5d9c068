// fennick's command line, environment front end, mask file and options table, in process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/file_writer.h"
#include "programs/fennick/fennick.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

// Runs fennick's option parser, mask file reader and options table inside the test process and
// checks the global records they fill. The fixture builds an argument list, captures standard
// output during the parse and keeps that text for the message checks. Results land in shared
// globals such as run_options, brep_options and gco_write_settings, so the fixture resets them
// after a test. Several tests parse more than once without a reset between, and their expected
// values hold only if a parse starts again from the defaults. The table tests parse first and then
// print, because the table shows what the last parse left.
constexpr const char* kEnv[] = {"QV_PROGRESS", "QV_PROGRESS_MESSAGE_INFO", "QV_PROGRESS_XML"};

struct FennickOptions : ::testing::Test {
  testsupport::scratch_dir tmp;
  std::string mask;
  std::string out;  // standard output of the last parse
  void SetUp() override {
    // A value inherited from the shell would change the log switches before a test has set any.
    for (const char* e : kEnv) unsetenv(e);
  }
  void TearDown() override {
    // Cleared again here because a failed ASSERT leaves a test before its own unsetenv, while
    // TearDown still runs.
    for (const char* e : kEnv) unsetenv(e);
    reset_options();
    reset_run_state();
    // forced_units and facet_output live in gco_write_settings, which has a reset of its own.
    reset_gco_write_settings();
  }
  // Parses "fennick in out <words>"; the input defaults to a name that is no REZUR part.
  int parse(std::vector<std::string> words, const std::string& input = "in") {
    // The program name, input and output take indexes 0 to 2, so the words under test start at
    // index 3.
    std::vector<std::string> all = {"fennick", input, "out.gco"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // Taken by reference: the pointers must lead into the strings held by all, which stay alive
    // and in place until the parser returns.
    for (std::string& w : all) argv.push_back(w.data());
    // Ends the array as main's argv ends, and is not counted: {"units", "25.4"} gives a count of 5
    // and 6 pointers.
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    int r = parse_options_4xgco(static_cast<int>(all.size()), argv.data(), mask);
    out = testing::internal::GetCapturedStdout();
    return r;
  }
};

TEST_F(FennickOptions, EnvironmentSwitchesThenKeywords) {
  // NONE turns the switches off, then the keyword turns errors back on. Were the environment
  // applied after the words, errors would end at 0.
  setenv("QV_PROGRESS", "NONE", 1);
  ASSERT_EQ(parse({"errors"}), 0);
  const progress_log_rec& p = progress_log;
  EXPECT_EQ(p.errors, 1);
  for (int v : {p.header, p.footer, p.listents, p.readents, p.writeents, p.warnings, p.info,
                p.debug, p.options})
    EXPECT_EQ(v, 0);
  // Left set, NONE would also hold info at 0 and spoil the next check.
  unsetenv("QV_PROGRESS");
  // Lower case "off" has no effect and info stays 1; "OFF" clears it.
  setenv("QV_PROGRESS_MESSAGE_INFO", "off", 1);
  ASSERT_EQ(parse({}), 0);
  EXPECT_EQ(progress_log.info, 1);
  setenv("QV_PROGRESS_MESSAGE_INFO", "OFF", 1);
  ASSERT_EQ(parse({}), 0);
  EXPECT_EQ(progress_log.info, 0);
}

TEST_F(FennickOptions, ValuesAndTheirMissingOrBadForms) {
  ASSERT_EQ(parse({"units", "25.4"}), 0);
  EXPECT_EQ(run_options.units_factor, 25.4);
  // A bad value does not fail the parse: it returns 0, reports on standard output and leaves the
  // factor at 1, not at the 25.4 of the parse before.
  ASSERT_EQ(parse({"units", "foot"}), 0);
  EXPECT_EQ(run_options.units_factor, 1);
  EXPECT_NE(out.find("Error - Units value invalid - foot\n"), std::string::npos);

  // "header" is no number, so analyse is switched on with -1 as its tolerance.
  ASSERT_EQ(parse({"analyse", "header"}), 0);
  EXPECT_EQ(run_options.analyse, 1);
  EXPECT_EQ(run_options.analyse_tol, -1);

  ASSERT_EQ(parse({"confirm"}), 0);
  EXPECT_EQ(run_status.confirm_number, 1);
  // A value of 0 ends as number 1, the same as no value.
  ASSERT_EQ(parse({"confirm", "0"}), 0);
  EXPECT_EQ(run_status.confirm_number, 1);

  // The edge tolerance is a tenth of the face tolerance: 0.5 gives 0.05. The value 12 is not
  // taken, and both become -1.
  ASSERT_EQ(parse({"simplify_solids", "0.5"}), 0);
  EXPECT_EQ(brep_options.simplify_faces_tol, 0.5);
  EXPECT_EQ(brep_options.simplify_edges_tol, 0.05);
  ASSERT_EQ(parse({"simplify_solids", "12"}), 0);
  EXPECT_EQ(brep_options.simplify_faces_tol, -1);
  EXPECT_EQ(brep_options.simplify_edges_tol, -1);

  // The missing value shows in read_status and the message, not in the return value, which stays
  // 0.
  ASSERT_EQ(parse({"from"}), 0);
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_NE(out.find("Error - FROM option specified but no value supplied\n"), std::string::npos);
}

TEST_F(FennickOptions, OwnKeywordsSetFormUnitsAndRendering) {
  ASSERT_EQ(parse({"ascii", "force_units_inch"}), 0);
  EXPECT_EQ(fennick_options.gco_form, 1);
  EXPECT_EQ(gco_write_settings.forced_units, 2);
  // The later of two form keywords wins: ASCII sets 1, then binary sets it back to 0.
  ASSERT_EQ(parse({"ASCII", "binary", "force_units_m"}), 0);
  EXPECT_EQ(fennick_options.gco_form, 0);
  EXPECT_EQ(gco_write_settings.forced_units, 3);
  ASSERT_EQ(parse({"vwr_prep", "0.25"}), 0);
  EXPECT_EQ(fennick_options.render_prep, 1);
  EXPECT_EQ(gco_write_settings.facet_output, 1);
  EXPECT_EQ(brep_options.surface_facet_tol, 0.25);
  // No number after it: the default tolerance, and the next word is a keyword.
  ASSERT_EQ(parse({"KVR_PREP", "force_units_mm"}), 0);
  EXPECT_EQ(brep_options.surface_facet_tol, -1);
  EXPECT_EQ(gco_write_settings.forced_units, 1);
}

TEST_F(FennickOptions, RenderingPreparationAsTheLastWordKeepsTheTolerance) {
  // soltol sets the facet tolerance first; the rendering keyword after it has no value.
  for (const char* word : {"vwr_prep", "VWR_prep", "kvr_prep", "KVR_PREP"}) {
    SCOPED_TRACE(word);
    ASSERT_EQ(parse({"soltol", "0.5", word}), 0);
    EXPECT_EQ(fennick_options.render_prep, 1);
    EXPECT_EQ(gco_write_settings.facet_output, 1);
    // A value of -1 here would mean that the rendering keyword had written its default over
    // soltol's 0.5.
    EXPECT_EQ(brep_options.surface_facet_tol, 0.5);
  }
  // Followed by a word that is no number it still sets the default.
  ASSERT_EQ(parse({"soltol", "0.5", "vwr_prep", "ascii"}), 0);
  EXPECT_EQ(brep_options.surface_facet_tol, -1);
  EXPECT_EQ(fennick_options.gco_form, 1);
}

TEST_F(FennickOptions, IdentityNamesTheTranslator) {
  set_fennick_identity();
  EXPECT_EQ(translator_identity_record.translator_name, "Rezur_GCO");
  EXPECT_EQ(translator_identity_record.version_text, "4X");
  EXPECT_EQ(translator_identity_record.source_id_label, "miptr");
}

TEST_F(FennickOptions, NxAndParasolidKeywordsAreNotFennicks) {
  // Words that fennick does not know are passed over: the parse still returns 0 and the three
  // fields keep the values checked here.
  ASSERT_EQ(parse({"no_poly_sol", "keep_bodies", "write_names"}), 0);
  EXPECT_EQ(write_options.poly_sol, 6297);
  EXPECT_EQ(ps_bridge_options.keep_bodies, 0);
  EXPECT_EQ(write_options.write_names, 0);
}

TEST_F(FennickOptions, ClosingRules) {
  // Here the parse itself returns 1, unlike the bad values above, which are reported and still
  // return 0.
  EXPECT_EQ(parse({"pd_piping_lib"}), 1);
  EXPECT_NE(out.find("  Error - MUST have a Config File and Stockno for library Nfigs\n"),
            std::string::npos);
  EXPECT_EQ(parse({"pd_hvac_lib", "pd_config", "c.cfg", "pd_stockno", "S1"}), 0);
  // One keyword switches on two read options.
  ASSERT_EQ(parse({"procedural_sols"}), 0);
  EXPECT_EQ(read_options.fig_read, 1);
  EXPECT_EQ(read_options.props, 1);
  ASSERT_EQ(parse({"elec", "style2"}), 0);
  EXPECT_EQ(read_options.routed_geom, 0);
  EXPECT_EQ(read_options.routed_ctr, 0);
}

// Mask lines on the default masks; the file that cannot be opened leaves the defaults.
TEST_F(FennickOptions, MaskFileLines) {
  struct mask_case {
    const char* line;
    int flag;      // entity flag looked at, -1 for layer 5 and 3
    int expected;
  } cases[] = {{"OFF POINT\n", MASK_POINT, 0}, {"off point\n", MASK_POINT, 0},
               {"Off Point\n", MASK_POINT, 1}, {"ON AXIS\n", MASK_AXIS, 1}};
  for (const mask_case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string path = tmp.file("mask");
    testsupport::write_file(path, c.line);
    // No reset stands between the cases, so a read must start from the default masks: "off point"
    // leaves POINT at 0, and the next case, whose mixed case is not recognised, expects 1.
    ASSERT_EQ(read_mask_file_4xgco(path), 0);
    EXPECT_EQ(entity_mask[c.flag], c.expected);
  }
  // The lines act in order. All layers go off first, then the ON line brings back layer 5, while 3
  // and 4 are expected to stay off.
  testsupport::write_file(tmp.file("layers"), "OFF ALL LAY\nON LAYER 3 5\n");
  ASSERT_EQ(read_mask_file_4xgco(tmp.file("layers")), 0);
  EXPECT_EQ(layer_mask[5], 1);
  EXPECT_EQ(layer_mask[3], 0);
  EXPECT_EQ(layer_mask[4], 0);

  testing::internal::CaptureStdout();
  // The previous read left layer 4 off, so finding it on afterwards shows that the defaults were
  // put back before the failure was returned.
  EXPECT_EQ(read_mask_file_4xgco(tmp.file("missing")), -1);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("    Mask file defined - cannot be opened => " + tmp.file("missing")),
            std::string::npos);
  EXPECT_EQ(entity_mask[MASK_POINT], 1);
  EXPECT_EQ(entity_mask[MASK_AXIS], 0);
  EXPECT_EQ(layer_mask[4], 1);
}

// The table through a memory run log, plain and XML.
std::string table(bool xml) {
  testsupport::run_log_capture log;
  // Set after the parse, so these two switches decide the form of the table whatever the command
  // line or environment chose.
  progress_log.xml = xml ? 1 : 0;
  progress_log.options = 1;
  print_options_4xgco("");
  return log.str();
}

TEST_F(FennickOptions, DefaultOptionsTablePlainAndXml) {
  ASSERT_EQ(parse({}), 0);
  const std::string plain = table(false);
  EXPECT_NE(plain.find("|     Print of Selected and Default Options                             |\n"
                       "+-----------------------------------------------------------------------+\n"
                       "| Option        | Value              | Description                      |\n"),
            std::string::npos);
  // The row and the closing rule are searched as one string, which also proves that binary is the
  // last row and that no force_units row follows.
  EXPECT_NE(plain.find("| binary        | ON                 | Produce BINARY GCO file          |\n"
                       "+---------------+--------------------+----------------------------------+\n"),
            std::string::npos)
      << plain;
  EXPECT_EQ(plain.find("force_units"), std::string::npos);
  const std::string xml = table(true);
  EXPECT_NE(xml.find("<qv_options Description=\"Print of Selected and Default Options\">\n"),
            std::string::npos);
  EXPECT_NE(xml.find("</qv_options>\n"), std::string::npos);
  EXPECT_EQ(xml.find("+------"), std::string::npos);

  // The word after vwr_prep is no number, hence "default tol" in its row; force_units appears now
  // that a unit was forced.
  ASSERT_EQ(parse({"ascii", "vwr_prep", "force_units_m"}), 0);
  const std::string set = table(false);
  EXPECT_NE(set.find("| ascii         | ON                 | Produce ASCII GCO file           |\n"),
            std::string::npos);
  EXPECT_NE(set.find("| vwr_prep      | ON (default tol)   | Prepare rendering data           |\n"),
            std::string::npos);
  EXPECT_NE(set.find("| force_units   | M                  | Set model units as METERS        |\n"),
            std::string::npos);
}

TEST_F(FennickOptions, ReadRevWithBinaryAssemblyFallsBackToTheTextForm) {
  // The input has to exist as a plain file here; with read_rev the parse then gives assembly_kind
  // 2.
  const std::string db = tmp.file("asm_db");
  testsupport::write_file(db, "x");
  ASSERT_EQ(parse({"read_rev"}, db), 0);
  ASSERT_EQ(read_options.assembly_kind, 2);
  // Printing the table has side effects: it lowers assembly_kind from 2 to 1 and records a read
  // warning, so the kind has to be checked before this call.
  const std::string plain = table(false);
  EXPECT_NE(plain.find("WARNING - read_rev unsupported"), std::string::npos);
  EXPECT_EQ(read_options.assembly_kind, 1);
  EXPECT_EQ(run_status.read_warning, 1);
}

}  // namespace
