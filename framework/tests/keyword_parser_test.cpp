/*
 * Runs whole command lines through parse_options and compares the option records and the captured
 * screen text with what is expected. The records are process-wide: parse fills them, and the
 * table-driven tests read one field per row through a function called after the parse. The fixture
 * resets the records around each of its tests, and since a parse is expected to start from the
 * defaults, rows need no reset between them. The last test builds files and folders on disk to
 * check how the kind of an input is found and how it becomes a default for the keywords.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

// This path is meant not to exist, so although it ends in _pd the input gives no kind of its own,
// as with missing_pd in the last test. The equip_id check also uses it as the expected text.
const char* kNoInput = "/nonexistent/qv_opts_test/part_pd";

struct parse_run {
  // Starts at a value that is neither the 0 of a completed parse nor the 1 of the usage exit, so
  // an unset result cannot pass for either.
  int result = -1;
  std::string out;  // standard output of the parse
};

// Parses "orvell <input> out.prt <words...>" into the process-wide records.
parse_run parse(const std::vector<std::string>& words, const std::string& input = kNoInput) {
  // The strings own the characters that argv points at. args must not change once the loop below
  // has taken the pointers, because growing the vector could move the strings. The closing null
  // follows the usual argv convention and is not counted: one extra word gives an argument count
  // of 4, while argv holds 5 entries.
  std::vector<std::string> args = {"orvell", input, "out.prt"};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  parse_run run;
  // The capture has to be ended by GetCapturedStdout before the next one starts, since GoogleTest
  // allows one stdout capturer at a time. Nothing between the two calls may return early.
  testing::internal::CaptureStdout();
  // The mask name is handed over as a separate argument but lives in run_options, which is why the
  // tests can read it there like the other fields.
  run.result =
      parse_options(static_cast<int>(args.size()), argv.data(), run_options.mask_file_name);
  run.out = testing::internal::GetCapturedStdout();
  return run;
}

// One command line, the field it should set, and the exact screen output.
struct keyword_case {
  std::vector<std::string> words;
  // A function rather than a value, because the table is built before the first parse and the
  // field must be read after it. The double result carries switches, counts, text lengths and
  // tolerances alike.
  std::function<double()> field;
  double expected;
  // Compared whole, so a line break counts: the message for component without a name is expected
  // without one at its end.
  std::string out;
};

// Each row is a parse of its own, so a command line that sets several fields is listed once per
// field. The result must be 0 even where an error message is expected: a bad option shows up in
// the printed text and sometimes in read_status or write_status, not in the return value.
void run_cases(const std::vector<keyword_case>& cases) {
  for (const keyword_case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += w + " ";
    // Names the command line in a failure message, since all rows of a table share the same source
    // lines here.
    SCOPED_TRACE("words: " + line);
    parse_run run = parse(c.words);
    EXPECT_EQ(run.result, 0);
    // Allows a difference of a few last bits, which derived tolerances may need, such as the 0.05
    // expected for edges when simplify_solids is given 0.5.
    EXPECT_DOUBLE_EQ(c.field(), c.expected);
    EXPECT_EQ(run.out, c.out);
  }
}

class KeywordParser : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parse reads these variables, so a value set in the shell would change defaults and
    // messages that the tables compare exactly. Clearing them before each test also removes what
    // EnvironmentDependentReadSwitches leaves behind.
    for (const char* v : {"QV_TFONT_FILE", "QV_EXCLUDE_DRAFTS_FILE", "QV_SINGLE_DRAW_SEP",
                          "QV_REZUR_FONT_NAMES_FILE", "QV_REZUR_LINEFONT_TO_LAYER_FILE"})
      unsetenv(v);
    reset_options();
  }
  void TearDown() override {
    reset_options();
    // Tests here store log names such as /tmp/my log.txt. The name is cleared by itself so that
    // nothing run later in the process finds one of them.
    progress_log.name.clear();
  }
};

TEST_F(KeywordParser, ShortCommandLinePrintsUsageAndChangesNothing) {
  // 7, 5 and "kept" are markers rather than defaults. If the usage exit came after the reset of
  // the records, they would be lost. The argument count of 2 covers the program and the input but
  // no output name, which is what triggers the exit.
  run_options.quiet = 7;
  run_status.read_status = 5;
  std::string mask = "kept";
  std::string a0 = "orvell", a1 = "in_pd";
  char* argv[] = {a0.data(), a1.data(), nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(parse_options(2, argv, mask), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Usage - orvell 4x-partname UGII-filename\n");
  EXPECT_EQ(mask, "kept");
  EXPECT_EQ(run_options.quiet, 7);
  EXPECT_EQ(run_status.read_status, 5);
}

TEST_F(KeywordParser, EachParseStartsFromTheDefaults) {
  // Moves fields of several records away from their defaults. The two ASSERT lines confirm that
  // this worked, since otherwise the checks after the second parse could pass without any reset
  // having taken place.
  parse({"quiet", "units", "mm", "from", "3", "mask", "m.msk", "noinfo", "psver", "37"});
  ASSERT_EQ(run_options.quiet, 1);
  ASSERT_EQ(run_options.mask_file_name, "m.msk");
  // Set by hand because the first command line has no error that would raise it. The second parse
  // must bring it back to 0.
  run_status.write_status = 4;
  ps_reader_options.read_nurbs_mode = 0;  // no keyword of this parser sets it
  parse({"noheader"});
  EXPECT_EQ(progress_log.header, 0);
  EXPECT_EQ(run_options.quiet, 0);
  EXPECT_EQ(run_options.first_gco_id, -1);
  EXPECT_EQ(run_options.mask_file_name, "");
  EXPECT_EQ(progress_log.info, 1);
  EXPECT_EQ(ps_bridge_options.psversion, 0);
  EXPECT_EQ(run_status.write_status, 0);
  // Neither command line touches this field or the two after it, so these lines pin the defaults
  // themselves. The tables rely on them: assoc turns 25497 into 0, and non_assoc after it brings
  // 25497 back.
  EXPECT_EQ(write_options.assoc_code, 25497);
  EXPECT_EQ(brep_options.force, 1);
  EXPECT_EQ(tess_options.beautiful_quads, 1);
  EXPECT_EQ(ps_reader_options.read_nurbs_mode, 1);
}

// A missing value and a bad one are treated differently. With from and nothing after it, a message
// is printed and read_status becomes 1. With to and -5, a message is printed too, but read_status
// stays 0 and last_gco_id keeps -1. In messages such as "- -2" the first dash is the separator and
// the second belongs to the word.
TEST_F(KeywordParser, RunKeywordCases) {
  const double read_status_1 = 1;
  // A unit word turns into millimetres: FEET gives 304.8 and metres 1000, while a plain number
  // such as 25.4 is taken as it stands. inch, Yards, -2 and inf are refused and leave the factor
  // at 1. Whether a value word can still act as a keyword depends on the option before it: after
  // confirm, noheader gives confirm_number 1 and also switches the header off, but after max_nerr,
  // quiet is read as the number 0 and leaves run_options.quiet at 0.
  std::vector<keyword_case> cases = {
      // spellings: as written or wholly in upper case, never mixed
      {{"noheader"}, [] { return progress_log.header; }, 0, ""},
      {{"NOHEADER"}, [] { return progress_log.header; }, 0, ""},
      {{"NoHeader"}, [] { return progress_log.header; }, 1, ""},
      {{"Dev_Debug"}, [] { return run_options.dev_debug; }, 1, ""},
      {{"Print_Routine"}, [] { return run_options.dev_debug; }, 0, ""},
      {{"no_such_keyword", "xyz"}, [] { return progress_log.header; }, 1, ""},
      // a consumed value word is tested again by the later groups of the same cycle
      {{"progress_file", "summary"}, [] { return progress_log.info; }, 0, ""},
      {{"confirm", "noheader"}, [] { return run_status.confirm_number; }, 1, ""},
      {{"confirm", "noheader"}, [] { return progress_log.header; }, 0, ""},
      {{"confirm", "binassy"}, [] { return read_options.assembly_kind; }, 2, ""},
      {{"confirm", "7"}, [] { return run_status.confirm_number; }, 7, ""},
      {{"CONFIRM", "0"}, [] { return run_status.confirm_number; }, 1, ""},
      {{"confirm"}, [] { return run_status.confirm_number; }, 1, ""},
      // ... but not by the same group: "mask" is the confirm value, m.msk is ignored
      {{"confirm", "mask", "m.msk"}, [] { return run_options.mask_file_name.size(); }, 0, ""},
      {{"mask"},
       [] { return run_options.mask_file_name.size(); },
       0,
       "MASK option specified with no file defined\n"},
      {{"-mF", "abc"}, [] { return run_options.mask_file_name.size(); }, 3, ""},
      {{"-MF", "abc"}, [] { return run_options.mask_file_name.size(); }, 0, ""},
      // units
      {{"units", "inch"},
       [] { return run_options.units_factor; },
       1,
       "Error - Units value invalid - inch\n"},
      {{"units", "25.4"}, [] { return run_options.units_factor; }, 25.4, ""},
      {{"UNITS", "FEET"}, [] { return run_options.units_factor; }, 304.8, ""},
      {{"unit", "metres"}, [] { return run_options.units_factor; }, 1000, ""},
      {{"units", "Yards"},
       [] { return run_options.units_factor; },
       1,
       "Error - Units value invalid - Yards\n"},
      {{"units", "-2"},
       [] { return run_options.units_factor; },
       1,
       "Error - Units value invalid - -2\n"},
      {{"units", "inf"},
       [] { return run_options.units_factor; },
       1,
       "Error - Units value invalid - inf\n"},
      {{"units"},
       [] { return run_status.read_status; },
       read_status_1,
       "Error - Units option specified but no value supplied\n"},
      // from / to: a negative value stays for the next cycle (and is ignored there)
      {{"to", "-5"},
       [] { return run_options.last_gco_id; },
       -1,
       "Error - TO parameter invalid - -5\n"},
      {{"to", "-5"},
       [] { return run_status.read_status; },
       0,
       "Error - TO parameter invalid - -5\n"},
      {{"from", "12"}, [] { return run_options.first_gco_id; }, 12, ""},
      {{"from"},
       [] { return run_status.read_status; },
       1,
       "Error - FROM option specified but no value supplied\n"},
      {{"scale", "0", "quiet"},
       [] { return run_options.scale_factor; },
       1000,
       "Error - Scale value invalid - 0\n"},
      // max_nerr: without a value 50; a word that is no number gives 0 and is consumed
      {{"max_nerr"}, [] { return run_options.max_nerr; }, 50, ""},
      {{"max_nerr", "7"}, [] { return run_options.max_nerr; }, 7, ""},
      {{"max_nerr", "quiet"}, [] { return run_options.max_nerr; }, 0, ""},
      {{"max_nerr", "quiet"}, [] { return run_options.quiet; }, 0, ""},
      // families and prefixes
      {{"alt_messages_off"}, [] { return run_options.alt_messages; }, 0, ""},
      {{"ALT_MESSAGES_OFF"}, [] { return run_options.alt_messages; }, 0, ""},
      {{"alt_messages"}, [] { return run_options.alt_messages; }, 1, ""},
      {{"alt_messages_dir"},
       [] { return run_options.alt_messages_dir_set; },
       0,
       "ALT_MESSAGES_DIR argument specified with no name - ignored\n"},
      {{"no_ent_messages"}, [] { return progress_log.writeents; }, 0, ""},
      {{"print_mask_layer"}, [] { return run_options.print_mask; }, 2, ""},
      {{"PRINT_MASK"}, [] { return run_options.print_mask; }, 1, ""},
      {{"component"},
       [] { return read_options.selection_mode; },
       0,
       "COMPONENT command line argument specified with no name - ignored"},
      {{"components", "c1"}, [] { return read_options.selection_mode; }, 2, ""},
      {{"entity_list", "l.txt"}, [] { return read_options.selection_mode; }, 4, ""},
      {{"search_path"}, [] { return run_options.search_path_set; }, 0, "  No search path given\n"},
      {{"analyse", "0.5"}, [] { return run_options.analyse_tol; }, 0.5, ""},
      {{"analyse", "-1"}, [] { return run_options.analyse_tol; }, -1, ""},
      {{"collapse_level", "2"}, [] { return run_options.collapse_level; }, 2, ""},
      {{"check_tol", "12"}, [] { return run_options.check_tol; }, -1, ""},
      {{"line_tol", "0.2"}, [] { return run_options.line_tol; }, 0.2, ""},
      {{"verbose"}, [] { return run_options.quiet; }, 0, ""},
      {{"viewer"}, [] { return run_options.viewer; }, 1, ""},
      {{"no_level0_msg"}, [] { return run_options.level0_messages; }, 0, ""},
      {{"c4x_debug"}, [] { return run_options.c4x_debug; }, 10, ""},
      {{"validate"}, [] { return run_options.validate; }, 1, ""},
      // log switches
      {{"noprogress"}, [] { return progress_log.errors; }, 0, ""},
      {{"summary"}, [] { return progress_log.errors; }, 1, ""},
      {{"summary"}, [] { return progress_log.readents; }, 0, ""},
      {{"debug"}, [] { return progress_log.debug; }, 1, ""},
      {{"classify"}, [] { return progress_log.classify; }, 1, ""},
      {{"PROGRESS_XML"}, [] { return progress_log.xml; }, 1, ""},
      {{"noscreenprint"}, [] { return progress_log.screenprint; }, 0, ""},
      {{"progress_bar_wr"}, [] { return progress_log.progress_bar; }, 21, ""},
      {{"append_progress_file", "log.txt"}, [] { return progress_log.append; }, 1, ""},
      {{"append_progress_file"},
       [] { return progress_log.append; },
       0,
       "Error - 'append_progress_file' option specified but no filename supplied\n"},
      {{"progress_file"},
       [] { return run_status.read_status; },
       1,
       "Error - 'progress_file' option specified but no filename supplied\n"},
      {{"env_file"},
       [] { return run_status.read_status; },
       1,
       "Error - 'env_file' option specified but no filename supplied\n"},
  };
  // The order of the rows carries no state. The row for noprogress ends with errors at 0 and the
  // summary row after it expects 1, without any reset between them.
  run_cases(cases);
}

TEST_F(KeywordParser, TextValuesAreStoredWhole) {
  // Long enough to show a cut if the name passed through a short fixed-size buffer. Other options
  // do have limits, checked in the tables: 100 characters for dummypart and 30 for assy_ref_set.
  const std::string long_name(300, 'n');
  // Each string is one argument and no shell takes part, so the space in the log name and the
  // quote marks around q must arrive unchanged.
  parse({"progress_file", "/tmp/my log.txt", "env_file", long_name, "search_path", "a;b",
         "equip_id", "collapse_file", "\"q\""});
  EXPECT_EQ(progress_log.name, "/tmp/my log.txt");
  EXPECT_EQ(run_options.env_file_name, long_name);
  EXPECT_TRUE(run_options.search_path_set);
  EXPECT_EQ(run_options.search_path, "a;b");
  // equip_id takes no word of its own: it stores the input path. The word after it, collapse_file,
  // therefore still acts as a keyword and receives the quoted value.
  EXPECT_EQ(run_options.equipment_id, kNoInput);
  EXPECT_EQ(run_options.collapse_file, "\"q\"");
}

TEST_F(KeywordParser, EntityColourNeedsThreeWords) {
  // Two words are one too few. The message is printed without a line break at its end, and the
  // first component must keep its default of -1, so no part of an incomplete colour is stored.
  parse_run run = parse({"entity_colour", "1", "2"});
  EXPECT_EQ(
      run.out,
      "ENTITY_COLOUR command line argument specified requires 3 integer args [0-255] - ignored");
  EXPECT_EQ(write_options.entity_colour[0], -1);

  // With three words present the numbers are stored as given, including 300 and -1, which lie
  // outside the range named in the message. The quiet at the end shows that parsing goes on right
  // after the third number.
  parse({"ENTITY_COLOR", "300", "-1", "7", "quiet"});
  EXPECT_EQ(write_options.entity_colour[0], 300);
  EXPECT_EQ(write_options.entity_colour[1], -1);
  EXPECT_EQ(write_options.entity_colour[2], 7);
  EXPECT_EQ(run_options.quiet, 1);
}

// One keyword may set several fields, and a later one may override part of them. kwq alone gives
// fig_read 1; followed by nofig it gives fig_read -1, while props stays 1. Order can matter as
// well: piping before routed_grouping gives data_style 3, and the rows for the reverse order check
// qolta instead.
TEST_F(KeywordParser, ReadLegKeywordCases) {
  // Some keywords match by their beginning and some do not. map_font_xyz switches font_mapping on,
  // yet map_font_stroked without a file name prints its own message and leaves font_mapping at 0.
  // Limits are tested on both sides: a dummypart name of 100 characters is stored, one of 101 is
  // refused. An unsupported word after assy_units is used up, so quiet in that place does not make
  // the run quiet.
  std::vector<keyword_case> cases = {
      {{"props_all"}, [] { return read_options.props; }, 1, ""},
      {{"PROPS"}, [] { return read_options.props; }, 1, ""},
      {{"Props"}, [] { return read_options.props; }, 0, ""},
      {{"kwq", "nofig"}, [] { return read_options.fig_read; }, -1, ""},
      {{"kwq", "nofig"}, [] { return read_options.props; }, 1, ""},
      {{"kwq"}, [] { return read_options.fig_read; }, 1, ""},
      {{"textassy"}, [] { return read_options.assembly_kind; }, 1, ""},
      {{"piping", "routed_grouping"}, [] { return read_options.plant_design_kind; }, 1, ""},
      {{"piping", "routed_grouping"}, [] { return read_options.data_style; }, 3, ""},
      {{"routed_grouping", "piping"}, [] { return read_options.qolta; }, 1, ""},
      {{"hvac"}, [] { return read_options.routed_ctr; }, 1, ""},
      {{"ELECTRICAL"}, [] { return read_options.plant_design_kind; }, 3, ""},
      {{"structure"}, [] { return read_options.figure_mapping; }, 0, ""},
      {{"structure"}, [] { return read_options.props; }, 1, ""},
      {{"equipment"}, [] { return read_options.figure_mapping; }, 1, ""},
      {{"pd_hvac_lib"}, [] { return read_options.routed_geom; }, 1, ""},
      {{"procedural_sols"}, [] { return read_options.qolta; }, 1, ""},
      {{"procedural_sols"}, [] { return read_options.fig_read; }, 0, ""},
      {{"qolta_figs"}, [] { return read_options.fig_read; }, 1, ""},
      {{"stockno_fig"}, [] { return read_options.stockno_fig; }, 1, ""},
      {{"routed_geometry"}, [] { return read_options.props; }, 1, ""},
      {{"user_prop_lay", "-4"}, [] { return read_options.user_prop_layer; }, -1, ""},
      {{"user_prop_layer", "12"}, [] { return read_options.user_prop_layer; }, 12, ""},
      {{"user_prop_name"},
       [] { return read_options.user_prop_name_set; },
       0,
       "  No User Property name given\n"},
      {{"section"},
       [] { return read_options.parameter_section_set; },
       0,
       "  No Parameter File Section name given\n"},
      {{"pd_config"},
       [] { return read_options.plant_config_file_set; },
       0,
       "  No Config File name given\n"},
      {{"pd_stockno"},
       [] { return read_options.plant_stock_number_set; },
       0,
       "  No stockno given\n"},
      {{"bbx_units"}, [] { return read_options.bbx_units_set; }, 0, "  No units given\n"},
      {{"zomprey"}, [] { return read_options.mapitem; }, 1, ""},
      {{"Zomprey_x"}, [] { return read_options.zomprey; }, 1, ""},
      {{"zOMPREY"}, [] { return read_options.zomprey; }, 0, ""},
      {{"ecolour"}, [] { return read_options.ecol; }, 1, ""},
      {{"read_blank"}, [] { return read_options.read_blank; }, 1, ""},
      {{"assy_units", "inch"}, [] { return read_options.assy_units; }, 2, ""},
      {{"assy_units", "MM"}, [] { return read_options.assy_units; }, 1, ""},
      {{"assy_units", "quiet"},
       [] { return run_options.quiet; },
       0,
       "Unsupported Assembly Units quiet\n"},
      {{"assy_units"},
       [] { return read_options.assy_units; },
       0,
       " No Assembly Units Given\n Default Millimetres Assumed\n"},
      {{"dummypart"},
       [] { return read_options.dummy_part_name_set; },
       0,
       "DUMMYPART option specified with no file defined\n"},
      {{"dummypart", std::string(101, 'd')},
       [] { return read_options.dummy_part_name_set; },
       0,
       "DUMMYPART file too long > 100 chars\n"},
      {{"dummypart", std::string(100, 'd')},
       [] { return read_options.dummy_part_name.size(); },
       100,
       ""},
      {{"nfig_offset_layer", "-3"},
       [] { return read_options.nfig_offset_layer_2; },
       -1,
       "ERROR: nfig_offset_layer (-3) must be >= 0\n"},
      {{"nfig_offset_layer", "4"}, [] { return read_options.nfig_offset_layer; }, 4, ""},
      {{"exclude_drafts"},
       [] { return read_options.exclude_drafts; },
       0,
       "Error - 'exclude_drafts' option requested, but env QV_EXCLUDE_DRAFTS_FILE not set\n"},
      {{"rezur_font_names"},
       [] { return read_options.rezur_font_names; },
       0,
       "Error - 'rezur_font_names' option requested, but env QV_REZUR_FONT_NAMES_FILE not set\n"},
      {{"map_linefont_to_layer"},
       [] { return read_options.map_linefont_to_layer; },
       0,
       "Error - 'map_linefont_to_layer' option requested, but env QV_REZUR_LINEFONT_TO_LAYER_FILE "
       "not set\n"},
      {{"mapfigs"}, [] { return read_options.figure_mapping; }, 1, ""},
      {{"map_font_xyz"}, [] { return read_options.font_mapping; }, 1, ""},
      {{"MAPFONT"}, [] { return read_options.font_mapping; }, 1, ""},
      {{"map_font_stroked"},
       [] { return read_options.font_mapping; },
       0,
       "  No 'map_font_stroked' filename given\n"},
      {{"draft"}, [] { return read_options.draft_mode; }, 2, ""},
      {{"struct_read"}, [] { return read_options.struct_read; }, 1, ""},
      {{"edge_chck"}, [] { return read_options.edge_check; }, 1, ""},
      {{"graphics_only_dims", "no_graphics_only_dims"},
       [] { return read_options.graphics_only_dims; },
       0,
       ""},
      {{"e2d"}, [] { return read_options.draft_mode; }, 2, ""},
      {{"e2d"}, [] { return read_options.fig_read; }, 1, ""},
      {{"E2D"}, [] { return write_options.assoc_code; }, 0, ""},
  };
  // The rows for exclude_drafts, rezur_font_names and map_linefont_to_layer depend on SetUp having
  // removed their variables. With a variable set, the expected "not set" message would not appear.
  run_cases(cases);
}

TEST_F(KeywordParser, EnvironmentDependentReadSwitches) {
  // The last argument of 1 makes setenv replace a value that is already there, so the test does
  // not depend on the surrounding environment.
  setenv("QV_EXCLUDE_DRAFTS_FILE", "/tmp/x", 1);
  setenv("QV_SINGLE_DRAW_SEP", "+", 1);
  parse_run run = parse({"exclude_drafts", "single_draw"});
  EXPECT_EQ(run.out, "");
  // With its variable set the switch becomes -1, not 1. Without the variable the table in
  // ReadLegKeywordCases expects 0 and an error message.
  EXPECT_EQ(read_options.exclude_drafts, -1);
  EXPECT_EQ(read_options.single_draw_separator, "+");

  // The environment is read again at each parse, so removing the variable takes effect at once.
  // Unlike exclude_drafts, single_draw stays on without its variable and falls back to '-' as the
  // separator, with an INFO line instead of an error.
  unsetenv("QV_SINGLE_DRAW_SEP");
  run = parse({"single_draw"});
  EXPECT_EQ(run.out,
            "INFO - 'single_draw' option requested, but env QV_SINGLE_DRAW_SEP not set, using '-' "
            "separator\n");
  EXPECT_EQ(read_options.single_draw, 1);
  EXPECT_EQ(read_options.single_draw_separator, "-");

  // The variable supplies a default that applies without any font keyword, and tfont_mapping tells
  // where the name came from: 2 for the variable, 1 for the keyword. The second parse runs with
  // the variable still set, which shows that the keyword takes precedence.
  setenv("QV_TFONT_FILE", "/tmp/fonts.map", 1);
  parse({"noheader"});
  EXPECT_EQ(write_options.tfont_file, "/tmp/fonts.map");
  EXPECT_EQ(write_options.tfont_mapping, 2);
  parse({"tfont_file", "mine.map"});
  EXPECT_EQ(write_options.tfont_file, "mine.map");
  EXPECT_EQ(write_options.tfont_mapping, 1);
}

// A refused value does not always cancel its keyword. simplify_solids with 12 leaves the face
// tolerance at -1 but still sets simplify_edges to 1. With 0.5 the faces get 0.5 and the edges a
// tenth of it, 0.05. In the same way nosew after pssew 0.01 sets pssew_code to 0 and leaves the
// tolerance 0.01 in place. seed without a file raises write_status, while tfont_file without one
// raises read_status.
TEST_F(KeywordParser, WriteLegKeywordCases) {
  // psver 37.1 gives 370: the fraction is dropped and the 37 is scaled by ten, while 371 and 99
  // are stored unchanged. A word that is no version is still used up, so psver quiet does not make
  // the run quiet. sew_increm differs: it leaves quiet to act as a keyword. It also turns 1 into 0
  // but keeps 3. Between opposite switches the later one wins: any_quads after beautiful_quads
  // clears the latter, and bq after aq sets it again.
  std::vector<keyword_case> cases = {
      {{"pssew", "0.01", "nosew"}, [] { return ps_bridge_options.pssew_code; }, 0, ""},
      {{"pssew", "0.01", "nosew"}, [] { return ps_bridge_options.pssew_tol; }, 0.01, ""},
      {{"pssew"}, [] { return ps_bridge_options.pssew_tol; }, -1, ""},
      {{"pstolmodel", "5"}, [] { return ps_bridge_options.pstolmodel; }, 5, ""},
      {{"pstolmodel", "0"}, [] { return ps_bridge_options.pstolmodel; }, 1, ""},
      {{"nopstolmodel"}, [] { return ps_bridge_options.pstolmodel; }, 0, ""},
      {{"pstolmin", "0"},
       [] { return ps_bridge_options.pstolmin; },
       0.000005,
       "pstolmin value not defined\n"},
      {{"pstolmin", "0.00001"}, [] { return ps_bridge_options.pstolmin; }, 0.00001, ""},
      {{"simplify_solids", "0.5"}, [] { return brep_options.simplify_faces_tol; }, 0.5, ""},
      {{"simplify_solids", "0.5"}, [] { return brep_options.simplify_edges_tol; }, 0.05, ""},
      {{"simplify_solids", "12"}, [] { return brep_options.simplify_faces_tol; }, -1, ""},
      {{"simplify_solids", "12"}, [] { return brep_options.simplify_edges; }, 1, ""},
      {{"simplify_faces_srev", "2"}, [] { return brep_options.simplify_faces_mode; }, 3, ""},
      {{"simplify_edges", "0.3"}, [] { return brep_options.simplify_edges_tol; }, 0.3, ""},
      {{"plane_create", "0.001"}, [] { return write_options.plane_tol; }, 0.001, ""},
      {{"plane_create", "0.001"}, [] { return write_options.plane_create; }, 1, ""},
      {{"NX_PLANE_CREATE_OFF"}, [] { return write_options.plane_create; }, 0, ""},
      {{"Ug_Plane_Create_On"}, [] { return write_options.plane_create; }, 1, ""},
      {{"heal_ug"}, [] { return write_options.heal_ug_tol; }, 0.0095, ""},
      {{"heal_nx", "0.02"}, [] { return write_options.heal_ug_tol; }, 0.02, ""},
      {{"heal_ug_off"}, [] { return write_options.heal_ug; }, 0, ""},
      {{"No_Heal_NX"}, [] { return write_options.heal_ug; }, 0, ""},
      {{"psver", "37.1"}, [] { return ps_bridge_options.psversion; }, 370, ""},
      {{"psver", "371"}, [] { return ps_bridge_options.psversion; }, 371, ""},
      {{"psversion", "99"}, [] { return ps_bridge_options.psversion; }, 99, ""},
      {{"psver", "5"},
       [] { return ps_bridge_options.psversion; },
       0,
       " INVALID Parasolid version supplied - ignored"},
      {{"psver", "quiet"},
       [] { return run_options.quiet; },
       0,
       " INVALID Parasolid version supplied - ignored"},
      {{"psver", "1e30"},
       [] { return ps_bridge_options.psversion; },
       0,
       " INVALID Parasolid version supplied - ignored"},
      {{"sew_increm", "1"}, [] { return ps_bridge_options.sew_increm; }, 0, ""},
      {{"sew_increm", "quiet"}, [] { return run_options.quiet; }, 1, ""},
      {{"sew_increm"}, [] { return ps_bridge_options.sew_increm; }, -1, ""},
      {{"sew_increm", "3"}, [] { return ps_bridge_options.sew_increm; }, 3, ""},
      {{"no_sew_increm"}, [] { return ps_bridge_options.sew_increm; }, 0, ""},
      {{"csg_prep", "x"}, [] { return ps_bridge_options.csg_prep_tol; }, -1, ""},
      {{"csgshift", "0.2"}, [] { return ps_bridge_options.csg_shift; }, 0.2, ""},
      {{"face_edge_tol", "-1"}, [] { return ps_bridge_options.face_edge_tol; }, 0.000006, ""},
      {{"no_face_edge_tol"}, [] { return ps_bridge_options.face_edge_tol; }, -1, ""},
      {{"isolate_face", "-3"}, [] { return ps_bridge_options.isolate_face; }, -3, ""},
      {{"report_issues"}, [] { return ps_bridge_options.tolm_diags; }, 1, ""},
      {{"create_assembly"}, [] { return ps_bridge_options.ps_assy_code; }, 100397, ""},
      {{"check"}, [] { return ps_bridge_options.nocheck; }, 0, ""},
      {{"csgfix"}, [] { return ps_bridge_options.csgfix_code; }, 2496, ""},
      {{"mprops"}, [] { return ps_bridge_options.mprops_code; }, 11295, ""},
      {{"mprops_tol", "0.1"}, [] { return ps_bridge_options.mprops_tol; }, 0.1, ""},
      {{"tag_all_holes"}, [] { return tess_options.tag_holes; }, 3, ""},
      {{"TAG_All_Holes"}, [] { return tess_options.remove_features; }, 1, ""},
      {{"Tag_holes"}, [] { return tess_options.tag_holes; }, 0, ""},
      {{"beautiful_quads", "any_quads"}, [] { return tess_options.any_quads; }, 1, ""},
      {{"beautiful_quads", "any_quads"}, [] { return tess_options.beautiful_quads; }, 0, ""},
      {{"aq", "bq"}, [] { return tess_options.beautiful_quads; }, 1, ""},
      {{"N_THREADS", "4"}, [] { return tess_options.n_threads; }, 1, ""},
      {{"n_threads", "4"}, [] { return tess_options.n_threads; }, 4, ""},
      {{"quads_feature_angle", "0"}, [] { return tess_options.quads_feature_angle; }, 0, ""},
      {{"quads_feature_angle", "95"}, [] { return tess_options.quads_feature_angle; }, 0, ""},
      {{"remove_features"}, [] { return tess_options.remove_features; }, 2, ""},
      {{"remove_features_orig"}, [] { return tess_options.remove_features; }, 1, ""},
      {{"remove_features_x"}, [] { return tess_options.remove_features; }, 0, ""},
      {{"remove_groups_with_axis_systems"},
       [] { return tess_options.remove_axis_system_groups; },
       1,
       ""},
      {{"remove_groups_with_axis_systems", "remove_groups_with_axis_systems_off"},
       [] { return tess_options.remove_axis_system_groups; },
       0,
       ""},
      {{"create_default_visibility_state_XYZ"},
       [] { return tess_options.visibility_state_view; },
       1,
       ""},
      {{"create_named_visibility_state_view"},
       [] { return tess_options.visibility_state_view; },
       0,
       ""},
      {{"create_materials"}, [] { return tess_options.create_materials; }, 1, ""},
      {{"OffDitto"}, [] { return tess_options.off_ditto; }, 1, ""},
      {{"direct_indexing"}, [] { return tess_options.reuse_vertices; }, 0, ""},
      {{"assoc"}, [] { return write_options.assoc_code; }, 0, ""},
      {{"assoc", "non_assoc"}, [] { return write_options.assoc_code; }, 25497, ""},
      {{"assoc_x"}, [] { return write_options.assoc_code; }, 25497, ""},
      {{"NO_PT_ASSOC"}, [] { return write_options.pt_assoc; }, 0, ""},
      {{"write_stroked_pmi"}, [] { return write_options.preprocess_pmi; }, 1, ""},
      {{"stroke_all_pmi"}, [] { return write_options.stroke_pmi; }, 1, ""},
      {{"stroke_debug_on"}, [] { return write_options.stroke_debug; }, 1, ""},
      {{"smart_sketch"}, [] { return write_options.smart; }, 1, ""},
      {{"contained"}, [] { return write_options.concat_assy; }, 1, ""},
      {{"contained", "uncontained"}, [] { return write_options.concat_assy; }, 0, ""},
      {{"overwrite"}, [] { return write_options.delete_parts; }, 1, ""},
      {{"base_layer", "-2"},
       [] { return write_options.base_layer; },
       -1,
       "Error - base_layer invalid - -2\n"},
      {{"base_layer", "9"}, [] { return write_options.base_layer; }, 9, ""},
      {{"surf_check_diags", "surf_chck_diags_all"},
       [] { return brep_options.surf_check_diags; },
       3,
       ""},
      {{"surf_check_tol", "-0.5"}, [] { return brep_options.surf_check_tol; }, -0.5, ""},
      {{"surf_check_tol"},
       [] { return run_status.read_status; },
       1,
       "Error - surf_check_tol option specified but no value supplied\n"},
      {{"no_write_attrs"}, [] { return write_options.write_attrs; }, 0, ""},
      {{"Write_Attrs_Off"}, [] { return write_options.write_attrs; }, 0, ""},
      {{"write_attrs_all_on"}, [] { return write_options.write_attrs; }, 2, ""},
      {{"poly_diags"}, [] { return write_options.poly_diags; }, 6297, ""},
      {{"Poly_Sol_Off"}, [] { return write_options.poly_sol; }, 0, ""},
      {{"dim_diags"}, [] { return write_options.dim_diags; }, 16497, ""},
      {{"ALL_VIEWS"}, [] { return write_options.skip_empty_views; }, 0, ""},
      {{"No_Convert_Untils"}, [] { return write_options.convert_untils; }, 0, ""},
      {{"seed"},
       [] { return run_status.write_status; },
       1,
       "Error - Seed part file option specified but no file supplied\n"},
      {{"seed_assy"},
       [] { return run_status.write_status; },
       1,
       "Error - Seed assembly file option specified but no file supplied\n"},
      {{"tfont_file"},
       [] { return run_status.read_status; },
       1,
       "Error - Text font mapping option specified but no file supplied\n"},
      {{"assy_ref_set"},
       [] { return run_status.write_status; },
       1,
       "Error - Assembly reference set option specified but no ref set supplied\n"},
      {{"assy_ref_set", std::string(31, 'r')},
       [] { return write_options.assy_ref_set.size(); },
       0,
       "Error - Assembly reference set name more than 30 characters\n"},
      {{"ASSY_REF_SET", "Entire"}, [] { return write_options.assy_ref_set.size(); }, 6, ""},
      {{"cmm_port_id", "7"}, [] { return write_options.cmm_port_id; }, 7, ""},
      {{"Cmm_Port_Id", "7"}, [] { return write_options.cmm_port_id; }, 0, ""},
      {{"cmm_port_id"},
       [] { return run_status.read_status; },
       1,
       "Error - 'cmm_port_id' option specified but no id supplied\n"},
      {{"cmm_xml_reportbasename"},
       [] { return run_status.read_status; },
       1,
       "Error - 'cmm_xml_reportbasename' option specified but no filename supplied\n"},
      {{"no_set_instance_colours"}, [] { return write_options.set_instance_colours; }, 0, ""},
      {{"Keep_All_Bodies_On"}, [] { return write_options.keep_all_bodies; }, 1, ""},
      {{"Create_Empty_Part"}, [] { return write_options.create_empty_part; }, 1, ""},
      {{"no_append_unit"}, [] { return write_options.no_append_scale; }, 1, ""},
      {{"print_solid_summary_off"}, [] { return write_options.print_solid_summary; }, 0, ""},
      {{"soltol", "0.5"}, [] { return brep_options.surface_facet_tol; }, 0.5, ""},
      {{"FACET_TOL", "2"}, [] { return brep_options.surface_facet_tol; }, 2, ""},
      {{"Soltol", "2"}, [] { return brep_options.surface_facet_tol; }, -1, ""},
      {{"soltol", "-1"},
       [] { return brep_options.surface_facet_tol; },
       -1,
       "Invalid SOLTOL supplied\n"},
      {{"soltol"},
       [] { return brep_options.surface_facet_tol; },
       -1,
       "SOLTOL option specified with no tolerance value\n"},
      {{"curve_tol", "0"},
       [] { return brep_options.edge_facet_tol; },
       -1,
       "Invalid EDGE_TOL supplied\n"},
      {{"edgetol"},
       [] { return brep_options.edge_facet_tol; },
       -1,
       "EDGETOL option specified with no tolerance value\n"},
      {{"noforce"}, [] { return brep_options.force; }, 0, ""},
      {{"soldiag"}, [] { return brep_options.soldiags; }, 1, ""},
      {{"strip_val", "3"}, [] { return brep_options.strip_val; }, 3, ""},
      {{"merge_sewn_edges"}, [] { return brep_options.merge_sewn_edges; }, 1, ""},
  };
  // Spelling rules differ from row to row, so a new row should use the exact spelling it means to
  // test. N_THREADS leaves n_threads at 1 although the lower-case form sets 4, whereas
  // Ug_Plane_Create_On is accepted in mixed case. remove_features_x and assoc_x match nothing,
  // since those keywords need the whole word.
  run_cases(cases);
}

TEST_F(KeywordParser, WriteLegTextValues) {
  // All pairs stand on one command line, so this also checks that storing one text does not
  // disturb another.
  parse({"cad_prop_map_file", "p.map", "seed_part", "s.prt", "CMM_XML_REPORTBASENAME", "cmm",
         "create_named_visibility_state_view", "Top", "map_font_stroked", "f.map", "as_out_dir",
         "/tmp/out", "timing_file", "t.txt"});
  EXPECT_EQ(write_options.cad_prop_map_file, "p.map");
  EXPECT_EQ(write_options.seed_part, "s.prt");
  EXPECT_EQ(write_options.cmm_report_base_name, "cmm");
  // The switch and the name go together. Without a view name the same keyword leaves the switch at
  // 0, as a row of WriteLegKeywordCases expects.
  EXPECT_EQ(tess_options.visibility_state_view, 1);
  EXPECT_EQ(tess_options.visibility_view_name, "Top");
  // The file name goes to write_options, although the case with the name missing is checked
  // through read_options.font_mapping in the read table.
  EXPECT_EQ(write_options.stroked_font_map_file, "f.map");
  EXPECT_EQ(tess_options.as_out_dir, "/tmp/out");
  EXPECT_EQ(ps_bridge_options.timing_file, "t.txt");
}

// A keyword's value that is another keyword's spelling: in groups 3 to 11 every later row
// tests the consumed value word, in its own group as in the groups after it; an earlier
// row, group 1 or group 2, or a group before, never sees it.
TEST_F(KeywordParser, ValueWordsAreTestedByTheRowsAfterTheKeyword) {
  // Differs from keyword_case in comparing text, because the question here is which word ended up
  // in which field. Numeric fields are turned into strings, so run_cases cannot be used and the
  // loop is repeated below.
  struct text_case {
    std::vector<std::string> words;
    std::function<std::string()> field;
    std::string expected;
    std::string out;
  };
  // These read the process-wide records when called, not when defined, so several rows can share
  // them and each still sees the result of its own parse.
  auto seed_part = [] { return write_options.seed_part; };
  auto seed_assy = [] { return write_options.seed_assembly; };
  auto write_status = [] { return std::to_string(run_status.write_status); };
  // In "seed seed_assy y.prt" the row for seed stores seed_assy as its file name. The row for
  // seed_assy comes later and tests that same word, matches, and takes y.prt. With the two
  // keywords swapped, the row for seed has already been passed when seed is the value, so
  // seed_part stays empty. The effect can chain: in "seed seed_assy assy_ref_set Entire" each of
  // the first three words is a keyword, and two of them are values as well. When nothing follows
  // seed_assy, its own error appears although seed did get a value.
  const std::vector<text_case> cases = {
      // two rows of group 5 on one argument list
      {{"seed", "seed_assy", "y.prt"}, seed_part, "seed_assy", ""},
      {{"seed", "seed_assy", "y.prt"}, seed_assy, "y.prt", ""},
      {{"SEED_PART", "Seed_Assy_On", "y.prt"}, seed_assy, "y.prt", ""},
      {{"seed_on", "seed_assy"},
       write_status,
       "1",
       "Error - Seed assembly file option specified but no file supplied\n"},
      {{"seed", "seed_assy", "assy_ref_set", "Entire"}, seed_assy, "assy_ref_set", ""},
      {{"seed", "seed_assy", "assy_ref_set", "Entire"},
       [] { return write_options.assy_ref_set; },
       "Entire",
       ""},
      // an earlier row of the group, or the same row, does not see the value
      {{"seed_assy", "seed", "y.prt"}, seed_part, "", ""},
      {{"seed_assy", "seed", "y.prt"}, seed_assy, "seed", ""},
      {{"seed", "seed_part", "y.prt"}, seed_part, "seed_part", ""},
      {{"seed", "feat_diags"}, [] { return std::to_string(write_options.feat_diags); }, "0", ""},
      // from one group into a later one
      {{"tfont_file", "seed", "s.prt"}, seed_part, "s.prt", ""},
      {{"seed", "assy_ref_set", "Entire"}, [] { return write_options.assy_ref_set; }, "Entire", ""},
      {{"assy_ref_set", "cmm_xml_reportbasename", "cmm"},
       [] { return write_options.cmm_report_base_name; },
       "cmm",
       ""},
      {{"cmm_xml_reportbasename", "cmm_port_id", "7"},
       [] { return std::to_string(write_options.cmm_port_id); },
       "7",
       ""},
      {{"cmm_port_id", "no_heal_ug"},
       [] { return std::to_string(write_options.heal_ug); },
       "0",
       ""},
      {{"seed_assy", "cad_prop_map_file", "p.map"},
       [] { return write_options.cad_prop_map_file; },
       "p.map",
       ""},
      {{"cad_prop_map_file", "create_empty_part"},
       [] { return std::to_string(write_options.create_empty_part); },
       "1",
       ""},
      {{"user_prop_name", "seed", "s.prt"}, seed_part, "s.prt", ""},
      // never back into a group before
      {{"cad_prop_map_file", "seed", "s.prt"}, seed_part, "", ""},
      // group 2 still ends at its first match: section is the user property's name only
      {{"user_prop_name", "section", "s1"},
       [] { return std::to_string(read_options.parameter_section_set); },
       "0",
       ""},
  };
  // As in run_cases, the result must be 0 for each row, including the one that expects an error
  // message and write_status 1.
  for (const text_case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += w + " ";
    SCOPED_TRACE("words: " + line);
    parse_run run = parse(c.words);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(c.field(), c.expected);
    EXPECT_EQ(run.out, c.out);
  }
}

// Not part of the fixture, so the records are reset by hand around the parses at the end.
TEST(RezurInputKind, FoldersByTheirEntryAndNamesByTheirEnding) {
  testsupport::scratch_dir dir;
  // Creates a folder with at most one entry in it and returns its path. A null entry leaves the
  // folder empty. The entry file has no content, so the kind has to come from its name alone.
  auto folder = [&](const std::string& name, const char* entry) {
    std::string path = dir.file(name);
    std::filesystem::create_directories(path);
    if (entry) testsupport::write_file(path + "/" + entry, "");
    return path;
  };
  std::string bin = folder("bin", "_db");
  // Holds both _ps and _db. The expected kind is 2, the same as for _db alone, so _db takes
  // precedence over _ps.
  std::string both = folder("both", "_ps");
  testsupport::write_file(both + "/_db", "");
  std::string text = folder("text", "_ps");
  std::string part = folder("part", "_pd");
  // The name ends in _pd but this is a folder, and folders are judged by what they contain, so the
  // expected kind is -1. The plain file single_pd below has the same ending and gives 0.
  std::string empty = folder("empty_pd", nullptr);
  std::string file_pd = dir.file("single_pd");
  testsupport::write_file(file_pd, "");
  std::string file_other = dir.file("single_xx");
  testsupport::write_file(file_other, "");

  struct Case {
    std::string name;
    int kind;
  };
  // part has no telling ending, so its 0 comes from the _pd entry, with or without a slash after
  // the name. missing_pd has the right ending but does not exist and gives -1, as does the empty
  // name.
  const Case cases[] = {{bin, 2},     {both, 2},        {text, 1},
                        {part, 0},    {part + "/", 0},  {empty, -1},
                        {file_pd, 0}, {file_other, -1}, {dir.file("missing_pd"), -1},
                        {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(get_rezur_input_kind(c.name.c_str()), c.kind) << c.name;
  // Kept apart from the table because a row's std::string cannot hold a null pointer.
  EXPECT_EQ(get_rezur_input_kind(nullptr), -1);

  // The kind found for the input is the default that the keywords then override.
  reset_options();
  // noheader has no bearing on assembly_kind, so the 2 comes from the _db entry of the input
  // folder. In the next parse textassy sets 1 for the same folder, which shows that the kind is
  // applied before the keywords are read.
  parse({"noheader"}, bin);
  EXPECT_EQ(read_options.assembly_kind, 2);
  parse({"textassy"}, bin);
  EXPECT_EQ(read_options.assembly_kind, 1);
  // Without a TearDown here, this keeps the textassy setting from staying in the process-wide
  // records after the test.
  reset_options();
}

}  // namespace
