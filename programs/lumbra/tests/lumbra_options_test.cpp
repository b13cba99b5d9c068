// lumbra's command line and environment front end: defaults, the two keyword groups and
// their messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/keyword_lumbra.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/option_parse.h"

namespace {

using parse_result = testsupport::option_parse;

// Parses "lumbra in.gco out <words>".
parse_result parse(const std::vector<std::string>& words, bool with_names = true) {
  // The first word stands where argv[0] does, so the parser sees a whole command line. With
  // with_names false the words follow it directly, which is how a test gives fewer than two names.
  // No file called in.gco or out is made by these tests, so a parse has to work from the words
  // alone.
  std::vector<std::string> args = {"lumbra"};
  if (with_names) {
    args.push_back("in.gco");
    args.push_back("out");
  }
  args.insert(args.end(), words.begin(), words.end());
  // The options land in globals that this call does not clear first: values set before a parse are
  // still there for the parser to keep or replace. Tests use that to tell a default that was
  // assigned from one that was merely untouched.
  return testsupport::parse_command_line(parse_options_gco4x, args);
}

// Each variable a test here sets has to be in this list, because reset() unsets just these. One
// left out would carry over into later rows and tests, and a value from the developer's own shell
// would change the expected switches.
const char* const kVariables[] = {
    "QV_PROGRESS",           "QV_PROGRESS_MESSAGE_HEADER", "QV_PROGRESS_MESSAGE_FOOTER",
    "QV_PROGRESS_MESSAGE_LIST_ENTS", "QV_PROGRESS_MESSAGE_READ_ENTS", "QV_PROGRESS_MESSAGE_WRITE_ENTS",
    "QV_PROGRESS_MESSAGE_ERRORS", "QV_PROGRESS_MESSAGE_WARNINGS", "QV_PROGRESS_MESSAGE_INFO",
    "QV_PROGRESS_MESSAGE_DEBUG", "QV_SCREEN_PRINT", "QV_PROGRESS_OPTIONS",
    "QV_PROGRESS_CLASSIFY",  "QV_PROGRESS_XML",            "QV_TFONT_FILE"};

// The parser works on process-wide state: the environment, the option records, the run status and
// the progress log. The fixture clears it before a test, so that nothing inherited counts, and
// again afterwards, so that nothing leaks into other tests of the same binary.
class LumbraOptions : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // The table tests call this for each row as well, since gtest runs SetUp once per test and not
  // once per row.
  static void reset() {
    for (const char* v : kVariables) unsetenv(v);
    reset_options();
    reset_run_state();
    reset_progress_log();
  }
};

// The ten class switches of the log in one word: header footer listents errors warnings
// info debug readents writeents options, then screenprint, classify and XML.
std::string switches() {
  const progress_log_rec& p = progress_log;
  std::string s;
  // The order of this list fixes what each digit means, and the expected strings below depend on
  // it. In "1111110111" the seventh digit is 0, so debug is off and the other nine are on;
  // "0000100000" has only warnings on.
  for (int v : {p.header, p.footer, p.listents, p.errors, p.warnings, p.info, p.debug, p.readents, p.writeents,
                p.options})
    s += static_cast<char>('0' + v);
  s += ' ';
  // These three come after the space, so "100" means screen printing on with classify and XML off.
  // A switch holding something other than 0 or 1 gives another character and fails the comparison.
  for (int v : {p.screenprint, p.classify, p.xml}) s += static_cast<char>('0' + v);
  return s;
}

// The values set first differ from the defaults that a full parse assigns (2 for c4x_precision, 0
// for read_status), so finding them unchanged shows that the parser returned before it assigned
// any.
TEST_F(LumbraOptions, OneNamePrintsTheUsageAndSetsNothing) {
  rezur_write_options.c4x_precision = 1;
  run_status.read_status = 5;
  // NONE would turn all ten class switches to 0 in a full parse. The switches expected below are
  // still the default ones, so the environment must not be applied on the usage path either.
  setenv("QV_PROGRESS", "NONE", 1);
  parse_result r = parse({"in.gco"}, false);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "  Usage - lumbra GCO_file_name Rezur_part_name\n");
  // This test does not set that text itself; it is what the mask holds when the parser has not
  // written to it. A parse with both names blanks it, as the next test expects.
  EXPECT_EQ(r.mask, "left over");
  EXPECT_EQ(rezur_write_options.c4x_precision, 1);
  EXPECT_EQ(run_status.read_status, 5);
  EXPECT_EQ(switches(), "1111110111 100");
}

// Fields are spoiled first so that a pass proves the parser assigns them. One that is not spoiled,
// such as units_factor, could owe its value to the fixture's reset, so give a new default a
// different value here before checking it.
TEST_F(LumbraOptions, TwoNamesGiveLumbrasDefaults) {
  // Left over from an earlier run: every one goes back to its default but c4x_absolute.
  rezur_write_options.c4x_precision = 1;
  rezur_write_options.source_system_code = 5;
  rezur_write_options.c4x_absolute = 1;
  brep_options.force = 0;
  brep_options.surface_facet_tol = 3;
  run_status.confirm_number = 4;
  run_status.read_status = 1;
  run_status.write_status = 2;
  run_status.read_warning = 3;
  progress_log.section = 3;
  progress_log.debug = 1;
  run_options.entity_messages = 0;
  parse_result r = parse({});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.mask, "");
  const rezur_write_options_rec& rw = rezur_write_options;
  EXPECT_EQ(rw.c4x_precision, 2);
  EXPECT_EQ(rw.c4x_text_struct, 1);
  EXPECT_EQ(rw.c4x_strip_ext, 1);
  EXPECT_EQ(rw.source_system_code, 10);
  EXPECT_EQ(rw.simplify_rezur_mode, 0);
  EXPECT_EQ(rw.simplify_rezur_tol, -1.0);
  EXPECT_EQ(rw.c4x_absolute, 1);
  EXPECT_EQ(write_options.concat_assy, 1);
  EXPECT_EQ(write_options.delete_parts, 0);
  EXPECT_EQ(read_options.draft_mode, -1);
  EXPECT_EQ(run_options.units_factor, 1.0);
  EXPECT_EQ(run_options.scale_factor, 1000.0);
  EXPECT_EQ(run_options.entity_messages, 1);
  EXPECT_EQ(brep_options.force, 1);
  EXPECT_EQ(brep_options.surface_facet_tol, -1.0);
  EXPECT_EQ(brep_options.edge_facet_tol, -1.0);
  EXPECT_EQ(brep_options.soldiags, 0);
  EXPECT_EQ(write_options.base_layer, -1);
  EXPECT_EQ(run_status.confirm_number, 0);
  EXPECT_EQ(run_status.read_status, 0);
  EXPECT_EQ(run_status.write_status, 0);
  EXPECT_EQ(run_status.read_warning, 0);
  EXPECT_EQ(progress_log.section, 0);
  // debug was set to 1 above, so the 0 in seventh place shows that the parse turned it off again.
  EXPECT_EQ(switches(), "1111110111 100");
}

// One row: the variables to set, the words to parse after them, and the switches expected at the
// end.
struct env_case {
  std::vector<std::pair<const char*, const char*>> env;
  std::vector<std::string> words;
  std::string want;  // switches()
};

// The QV_PROGRESS front end, then keywords over it.
TEST_F(LumbraOptions, EnvironmentFrontEndThenKeywords) {
  // The rows pin down precedence. NONE clears the ten class switches but not screen printing, a
  // variable for a single class then overrides it, and keywords override both: debug set ON by its
  // variable is off again after nodebug. Values are case-sensitive, so "none" leaves the defaults.
  const env_case cases[] = {
      {{{"QV_PROGRESS", "NONE"}}, {}, "0000000000 100"},
      {{{"QV_PROGRESS", "SUMMARY"}}, {}, "1111000001 100"},
      {{{"QV_PROGRESS", "none"}}, {}, "1111110111 100"},
      {{{"QV_PROGRESS", "NONE"}, {"QV_PROGRESS_MESSAGE_WARNINGS", "ON"}}, {}, "0000100000 100"},
      {{{"QV_PROGRESS_MESSAGE_DEBUG", "ON"}}, {"nodebug"}, "1111110111 100"},
      {{{"QV_SCREEN_PRINT", "OFF"}, {"QV_PROGRESS_CLASSIFY", "ON"}, {"QV_PROGRESS_XML", "ON"}}, {}, "1111110111 011"},
      {{{"QV_PROGRESS_XML", "ON"}}, {"noprogress_xml"}, "1111110111 100"},
      {{{"QV_PROGRESS_OPTIONS", "OFF"}, {"QV_PROGRESS_MESSAGE_READ_ENTS", "OFF"}}, {}, "1111110010 100"},
      {{}, {"noprogress", "info"}, "0000010000 100"},
      {{}, {"summary"}, "1111000001 100"},
  };
  for (const env_case& c : cases) {
    std::string trace;
    for (const auto& [name, value] : c.env) trace += std::string(name) + "=" + value + " ";
    for (const auto& w : c.words) trace += w + " ";
    SCOPED_TRACE(trace);
    // This has to come before the setenv loop, since it unsets the same variables; after it, the
    // row would run with an empty environment.
    reset();
    for (const auto& [name, value] : c.env) setenv(name, value, 1);
    parse_result r = parse(c.words);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(switches(), c.want);
  }
}

// QV_TFONT_FILE is not lumbra's: no text-font mapping comes of it.
TEST_F(LumbraOptions, TextFontVariableIsNotRead) {
  // The variable is in kVariables, so the fixture's teardown removes it again.
  setenv("QV_TFONT_FILE", "/tmp/fonts.map", 1);
  parse({});
  EXPECT_EQ(write_options.tfont_mapping, 0);
  EXPECT_EQ(write_options.tfont_file, "");
}

struct keyword_case {
  std::vector<std::string> words;
  std::vector<std::pair<const char*, const char*>> env;
  // Called after the parse, so it must read the globals at that moment. Returning double lets
  // flags, integers, tolerances and comparisons share one column; a comparison that holds counts
  // as 1.
  std::function<double()> value;
  double want;
  std::string out;  // the whole of standard output
};

TEST_F(LumbraOptions, EdgeCasesOfKeywordsAndEnvironment) {
  // The lambdas capture this reference and not a copy, so each sees what the latest parse left in
  // the global record.
  rezur_write_options_rec& rw = rezur_write_options;
  // Keywords match in all lower or all upper case: single and SINGLE give 1, while Single leaves
  // the default 2. Some match by their beginning, as from_ugx does for from_ug. Of two opposing
  // words the later one wins, so overwrite followed by use_parts ends at 0. Where a row adds
  // fields up, want is their sum, and the rows with a bad or missing value expect the message as
  // well as the value left behind.
  const keyword_case cases[] = {
      // Of the class switches and the options switch only errors; screen printing stays.
      {{"errors"}, {{"QV_PROGRESS", "NONE"}}, [] { return switches() == "0001000000 100"; }, 1, ""},
      {{}, {{"QV_PROGRESS_MESSAGE_DEBUG", "ON"}}, [] { return progress_log.debug; }, 1, ""},
      {{}, {{"QV_PROGRESS_MESSAGE_DEBUG", "on"}}, [] { return progress_log.debug; }, 0, ""},
      {{}, {{"QV_PROGRESS_MESSAGE_DEBUG", "1"}}, [] { return progress_log.debug; }, 0, ""},
      {{"single"}, {}, [&] { return rw.c4x_precision; }, 1, ""},
      {{"SINGLE"}, {}, [&] { return rw.c4x_precision; }, 1, ""},
      {{"Single"}, {}, [&] { return rw.c4x_precision; }, 2, ""},
      // Group 2 tests the value group 1 took: the log is named single, and single it is.
      {{"progress_file", "single"}, {}, [&] { return rw.c4x_precision; }, 1, ""},
      {{"progress_file", "single"}, {}, [&] { return progress_log.name == "single"; }, 1, ""},
      {{"from_ug"}, {}, [&] { return rw.source_system_code; }, 5, ""},
      {{"from_ugx"}, {}, [&] { return rw.source_system_code; }, 5, ""},
      {{"FROM_UG"}, {}, [&] { return rw.source_system_code; }, 5, ""},
      {{"From_ug"}, {}, [&] { return rw.source_system_code; }, 10, ""},
      {{"from_catiax"}, {}, [&] { return rw.source_system_code; }, 10, ""},
      {{"from_catia5"}, {}, [&] { return rw.source_system_code; }, 34, ""},
      {{"FROM_DGN"}, {}, [&] { return rw.source_system_code; }, 39, ""},
      {{"from_ug", "from_rezur"}, {}, [&] { return rw.source_system_code; }, 0, ""},
      {{"confirm"}, {}, [] { return run_status.confirm_number; }, 1, ""},
      {{"confirm", "0"}, {}, [] { return run_status.confirm_number; }, 1, ""},
      {{"confirm", "7"}, {}, [] { return run_status.confirm_number; }, 7, ""},
      // The value is always taken, and group 2 still tests it.
      {{"confirm", "rezur5"}, {}, [&] { return rw.c4x_rezur5; }, 70296, ""},
      {{"confirm", "rezur5"}, {}, [] { return run_status.confirm_number; }, 1, ""},
      {{"entity_colour", "10", "20", "30"}, {}, [] { return write_options.entity_colour[2]; }, 30, ""},
      {{"entity_colour", "10", "20"},
       {},
       [] { return write_options.entity_colour[0]; },
       -1,
       "ENTITY_COLOUR command line argument specified requires 3 integer args [0-255] - ignored"},
      {{"no_ent_messages"}, {}, [] { return progress_log.readents + progress_log.writeents; }, 0, ""},
      {{"no_ent_messages"}, {}, [] { return run_options.entity_messages; }, 0, ""},
      {{"no_ent_messages", "ent_messages"}, {}, [] { return progress_log.writeents; }, 1, ""},
      {{"progress_bar_rd"}, {}, [] { return progress_log.progress_bar; }, 11, ""},
      {{"PROGRESS_BAR_RD"}, {}, [] { return progress_log.progress_bar; }, 0, ""},
      {{"PROGRESS_BAR"}, {}, [] { return progress_log.progress_bar; }, 1, ""},
      {{"noforce"}, {}, [] { return brep_options.force; }, 0, ""},
      {{"noforce", "FORCE_CONT"}, {}, [] { return brep_options.force; }, 1, ""},
      {{"soltol", "0.25"}, {}, [] { return brep_options.surface_facet_tol; }, 0.25, ""},
      {{"soltol"}, {}, [] { return brep_options.surface_facet_tol; }, -1, "SOLTOL option specified with no tolerance value\n"},
      {{"facet_tol", "-2"}, {}, [] { return brep_options.surface_facet_tol; }, -1, "Invalid SOLTOL supplied\n"},
      {{"curvetol", "0.5"}, {}, [] { return brep_options.edge_facet_tol; }, 0.5, ""},
      {{"edgetol", "x"}, {}, [] { return brep_options.edge_facet_tol; }, -1, "Invalid EDGE_TOL supplied\n"},
      {{"soldiag"}, {}, [] { return brep_options.soldiags; }, 1, ""},
      {{"split_brep_faces", "asd", "norefit2d_x"}, {}, [&] { return rw.split_brep_mode + rw.c4x_asd + rw.c4x_norefit2d; },
       220995 + 1 + 141196, ""},
      {{"simplify", "0.5"}, {}, [&] { return rw.simplify_rezur_tol; }, 0.5, ""},
      {{"simplify"}, {}, [&] { return rw.simplify_rezur_mode; }, 240895, "Simplify option specified but no tolerance supplied\n"},
      {{"simplify"}, {}, [] { return run_status.read_status; }, 1, "Simplify option specified but no tolerance supplied\n"},
      {{"simplify", "-1"}, {}, [&] { return rw.simplify_rezur_tol; }, -1, "Tolerance value invalid - -1\n"},
      {{"overwrite"}, {}, [] { return write_options.delete_parts; }, 1, ""},
      {{"overwrite", "use_parts"}, {}, [] { return write_options.delete_parts; }, 0, ""},
      {{"uncontained"}, {}, [] { return write_options.concat_assy; }, 0, ""},
      {{"units", "inches"}, {}, [] { return run_options.units_factor; }, 25.4, ""},
      {{"units"}, {}, [] { return run_status.read_status; }, 1, "Error - Units option specified but no value supplied\n"},
      {{"progress_file"}, {}, [] { return run_status.read_status; }, 1,
       "Error - 'progress_file' option specified but no filename supplied\n"},
      {{"scale", "0"}, {}, [] { return run_options.scale_factor; }, 1000, "Error - Scale value invalid - 0\n"},
      {{"base_layer", "4"}, {}, [] { return write_options.base_layer; }, 4, ""},
      {{"from", "3", "to"}, {}, [] { return run_status.read_status; }, 1, "Error - TO option specified but no value supplied\n"},
      {{"draft", "quiet"}, {}, [] { return read_options.draft_mode + run_options.quiet; }, 3, ""},
      // Accepted, without effect in lumbra.
      {{"alt_messages_off", "ALT_MESSAGES_OFF", "equip_id"}, {}, [] { return run_status.read_status; }, 0, ""},
      // Words of other programs are passed over without a message.
      {{"ditto", "read_pmi", "noassy", "e2d"}, {}, [] { return read_options.draft_mode; }, -1, ""},
      {{"ditto", "read_pmi", "noassy", "e2d"}, {}, [] { return read_options.assembly_kind; }, -1, ""},
  };
  for (const keyword_case& c : cases) {
    std::string line;
    for (const auto& w : c.words) line += w + " ";
    SCOPED_TRACE(line);
    reset();
    for (const auto& [name, value] : c.env) setenv(name, value, 1);
    parse_result r = parse(c.words);
    // Holds for the rows with a missing or invalid value too: such an error does not change the
    // return code. It shows in the printed message and, for several options, as read_status 1.
    EXPECT_EQ(r.rc, 0);
    EXPECT_DOUBLE_EQ(c.value(), c.want);
    // Compared for every row, so an empty string in the table asserts silence, for instance for
    // words that belong to other programs.
    EXPECT_EQ(r.out, c.out);
  }
}

// The name is 300 characters long so that cutting it to a shorter fixed length would show. The
// word single behind it checks that the option takes exactly one word and that parsing goes on
// after it.
TEST_F(LumbraOptions, MaskNameIsTakenWhole) {
  const std::string long_name(300, 'm');
  parse_result r = parse({"-mF", long_name, "single"});
  // The name is delivered twice, through the parse result and in run_options, and both have to
  // hold it uncut.
  EXPECT_EQ(r.mask, long_name);
  EXPECT_EQ(run_options.mask_file_name, long_name);
  EXPECT_EQ(rezur_write_options.c4x_precision, 1);
  // There is no reset between the two parses, so the long name is still in run_options when this
  // one starts. With no word after MASK the mask returned is empty and a message is printed.
  r = parse({"MASK"});
  EXPECT_EQ(r.mask, "");
  EXPECT_EQ(r.out, "MASK option specified with no file defined\n");
}

}  // namespace
