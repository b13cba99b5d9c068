// tolvane's keyword parser: the four stages, value taking and the values later stages see,
// messages, and the reset that starts every parse.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/keyword_tolvane.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

// Collects what one parse hands back. The initial -1 matches neither 0, a completed parse, nor 1,
// the usage exit, so an unset result cannot pass as either.
struct parse_run {
  int result = -1;
  std::string out;  // standard output of the parse
  std::string mask;
};

// Parses "tolvane part.prt out.model TITLE <words...>" into the process-wide records.
parse_run parse(const std::vector<std::string>& words) {
  // These four words fill the fixed positions, so the keywords under test start at index 4. The
  // second word matters later: equip_id stores "part.prt" as the equipment id.
  std::vector<std::string> args = {"tolvane", "part.prt", "out.model", "TITLE"};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not grow or change after this loop: a
  // reallocation would leave argv dangling.
  for (std::string& a : args) argv.push_back(a.data());
  // Ends the array with null as main's argv does. The count passed to the parser comes from args
  // and leaves this entry out.
  argv.push_back(nullptr);
  parse_run run;
  testing::internal::CaptureStdout();
  run.result = parse_options_tolvane(static_cast<int>(args.size()), argv.data(), run.mask);
  // Every capture has to be closed before the next begins, since googletest permits one stdout
  // capture at a time.
  run.out = testing::internal::GetCapturedStdout();
  return run;
}

// One argument list, a setting it should leave, the exact standard output and the read
// status.
struct keyword_case {
  // The words after the four fixed arguments, in the order given; several cases depend on that
  // order.
  std::vector<std::string> words;
  // A function instead of a value, because the setting has to be read after the parse, while the
  // table is built before it.
  std::function<double()> field;
  // A double holds flags, counts, sizes and tolerances alike. Several settings can be packed into
  // one number, for example a * 10 + b, where 12 means a is 1 and b is 2.
  double expected;
  // A case that leaves this empty asserts that the parser prints nothing.
  std::string out = "";
  // Becomes 1 for certain keywords whose value is missing. A value that is present but rejected
  // prints its message and leaves 0.
  int read_status = 0;
};

// Parses each list separately and checks four things: result, setting, output and read status.
// Since every parse resets the records, the cases do not lean on each other. A case that expects
// status 0 right after one that left 1 also checks that reset.
void run_cases(const std::vector<keyword_case>& cases) {
  for (const keyword_case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += w + " ";
    // Adds the word list to any failure below; without it a failure would point only at this loop
    // and not at the case.
    SCOPED_TRACE("words: " + line);
    const parse_run run = parse(c.words);
    // Bad or missing keyword values do not change the result. They show only in the printed text
    // and the read status.
    EXPECT_EQ(run.result, 0);
    // Sums such as 0.5 plus 0.05 are not exact in binary, so the comparison allows a few units in
    // the last place.
    EXPECT_DOUBLE_EQ(c.field(), c.expected);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run_status.read_status, c.read_status);
  }
}

// Short names for process-wide records. As references they always show the state left by the
// latest parse, and const keeps the tests from writing through them.
const tolvane_options_rec& tv = tolvane_options;
const nx_read_options_rec& nx = nx_read_options;

// Resets the records before and after each test, because they outlive the fixture. The second
// reset keeps the last case's settings away from other tests in the same program.
class TolvaneOptions : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    // The progress log needs its own reset: a parse deliberately keeps the progress file name, so
    // a name from one test would otherwise reach the next.
    reset_progress_log();
    reset_options_tolvane();
  }
  testsupport::scratch_dir dir;
};

// Three arguments are one short of the required four. The parser then prints the usage text,
// returns 1 and leaves earlier settings and the caller's mask alone, but the rule that ends a
// parse still runs.
TEST_F(TolvaneOptions, ShortListPrintsUsageKeepsTheSettingsAndAppliesTheEndRule) {
  // Gives the short call something to preserve: quiet at 1 and inches as 25.4.
  parse({"quiet", "mask", "m.msk", "units", "inches"});
  ASSERT_EQ(run_options.quiet, 1);
  nx_read_options.read_name = 0;  // as a keyword of the earlier run would leave it
  std::string mask = "kept";
  // Built by hand because parse() always supplies four leading arguments.
  std::string a0 = "tolvane", a1 = "part.prt", a2 = "out.model";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(parse_options_tolvane(3, argv, mask), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Usage - tolvane UG-FILE catia_file_name CATIA_TITLE \n");
  // The output parameter must not be cleared on this path.
  EXPECT_EQ(mask, "kept");
  EXPECT_EQ(run_options.quiet, 1);
  EXPECT_DOUBLE_EQ(run_options.units_factor, 25.4);
  // use_tag is 1 by default. It falls to 0 here because read_name was set to 0 above, which shows
  // that the end rule applies even when only the usage text is printed.
  EXPECT_EQ(tv.use_tag, 0);
}

TEST_F(TolvaneOptions, FourArgumentsGiveEveryDefault) {
  // Moves many settings off their defaults first; otherwise the second parse would have nothing to
  // undo.
  parse({"quiet", "thickness", "0.5", "session", "S1", "tidy", "ref_sets", "A|B", "model_dimension", "12",
         "vol_isoparms_nu", "7", "skin_isoparms_nv", "5", "vossel_min", "0.25", "read_name_off"});
  // Confirms that the first parse took effect, here through "session", before the reset is tested.
  // 0.25 is exact in binary, so plain equality works on the next line.
  ASSERT_EQ(tv.file_type, 2);
  ASSERT_EQ(tv.vossel_min_width, 0.25);
  const parse_run run = parse({});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.mask, "");
  // Nothing of the earlier run survives, the values of the model left open included.
  EXPECT_TRUE(tv == tolvane_options_rec{});
  // Comparing with a default record shows only that the two agree. These lines pin the values
  // themselves, so a changed default in the record is noticed.
  EXPECT_EQ(tv.model_dimension, 0.0);
  EXPECT_EQ(tv.vossel_min_width, 0.0);
  EXPECT_EQ(tv.vol_isoparms_nu, 0);
  EXPECT_EQ(tv.skin_isoparms_nv, 0);
  // Follows from read_name being 1, the opposite of the end rule seen with the short argument
  // list.
  EXPECT_EQ(tv.use_tag, 1);
  EXPECT_EQ(run_options.quiet, 0);
  EXPECT_TRUE(nx.ref_sets.empty());
  EXPECT_EQ(nx.ref_set, 1);
  EXPECT_EQ(nx.read_name, 1);
  // -1 means not chosen, which is different from 0 for switched off. The PMI keywords depend on
  // it: they turn -1 into 1 but leave 0 alone.
  EXPECT_EQ(nx.read_views, -1);
  EXPECT_EQ(write_options.concat_assy, 0);
  EXPECT_EQ(write_options.assoc_code, 25497);
  EXPECT_EQ(read_options.draft_mode, -1);
  // The tolerance has both a -1 value and a flag, and a reset has to restore the two together.
  EXPECT_EQ(ps_reader_options.surface_fit_tol, -1.0);
  EXPECT_FALSE(ps_reader_options.surface_fit_tol_set);
  EXPECT_EQ(brep_options.force, 1);
  EXPECT_EQ(progress_log.header, 1);
  EXPECT_EQ(progress_log.debug, 0);
}

// Sets options in many records, then parses one unrelated keyword and checks that everything
// listed is back at its default. The progress file name is the exception, while the append mode
// that came with it is dropped.
TEST_F(TolvaneOptions, SecondParseStartsFromTheDefaultsButKeepsTheProgressFile) {
  // append_progress_file comes after progress_file, so its name is the one in force. The closing
  // "to" has no value on purpose, which leaves read_status at 1 for the second parse to clear.
  parse({"progress_file", "p.log", "append_progress_file", "q.log", "noheader", "progress_xml", "classify",
         "progress_bar", "confirm", "3", "from", "5", "env_file", "e.env", "equip_id", "search_path", "/s",
         "alt_messages_off", "no_level0_msg", "max_nerr", "9", "print_mask", "collapse_level", "2",
         "collapse_file", "c.txt", "scale", "2", "catia_fonts", "f.fnt", "draw_symbols", "read_views",
         "read_pmi", "port_no", "7", "single_ref_set", "R", "ugdiags", "noditto", "surf_tol", "0.5",
         "soltol", "0.1", "mprops", "smart", "component", "C", "mask", "m.msk", "to"});
  // These checks prove that the long list was really processed, from its start to its last word.
  ASSERT_EQ(progress_log.name, "q.log");
  ASSERT_EQ(run_status.confirm_number, 3);
  ASSERT_EQ(run_status.read_status, 1);
  ASSERT_EQ(run_options.mask_file_name, "m.msk");
  // Written directly so that the reset of both fields is tested without depending on any keyword.
  run_status.write_status = 2;
  run_status.read_warning = 1;
  // A single new keyword shows that the reset comes before the keywords: info must end at 0 and
  // not be restored to its default.
  const parse_run run = parse({"noinfo"});
  EXPECT_EQ(progress_log.info, 0);
  EXPECT_EQ(progress_log.name, "q.log");
  // The file was named by append_progress_file, yet only the name carries over. A second run that
  // wants to append has to say so again.
  EXPECT_EQ(progress_log.append, 0);
  EXPECT_EQ(progress_log.header, 1);
  EXPECT_EQ(progress_log.xml, 0);
  EXPECT_EQ(progress_log.classify, 0);
  EXPECT_EQ(progress_log.progress_bar, 0);
  EXPECT_EQ(run_status.confirm_number, 0);
  EXPECT_EQ(run_status.read_status, 0);
  EXPECT_EQ(run_status.write_status, 0);
  EXPECT_EQ(run_status.read_warning, 0);
  // -1 stands for no id given, and the earlier "from 5" must not limit the next run.
  EXPECT_EQ(run_options.first_gco_id, -1);
  EXPECT_EQ(run_options.env_file_name, "");
  EXPECT_EQ(run_options.equipment_id, "");
  // Flag and text are checked separately, since a stale text behind a cleared flag would otherwise
  // go unnoticed.
  EXPECT_FALSE(run_options.search_path_set);
  EXPECT_EQ(run_options.search_path, "");
  EXPECT_EQ(run_options.alt_messages, 1);
  EXPECT_EQ(run_options.level0_messages, 1);
  EXPECT_EQ(run_options.max_nerr, 50);
  EXPECT_EQ(run_options.print_mask, 0);
  EXPECT_EQ(run_options.collapse_level, -1);
  EXPECT_FALSE(run_options.collapse_file_set);
  EXPECT_EQ(run_options.scale_factor, 1000.0);
  // Both the stored name and the mask returned to the caller are cleared, unlike in the usage
  // case, where the caller's text is kept.
  EXPECT_EQ(run_options.mask_file_name, "");
  EXPECT_EQ(run.mask, "");
  EXPECT_TRUE(tv == tolvane_options_rec{});
  EXPECT_EQ(nx.read_views, -1);
  EXPECT_EQ(nx.read_pmi, 0);
  EXPECT_EQ(nx.port_no, 0);
  EXPECT_EQ(nx.single_ref_set, "");
  EXPECT_EQ(nx.ugdiags, 0);
  EXPECT_EQ(rezur_write_options.ditto_mode, 1);
  // surf_tol and soltol look alike but write to different records: the first sets surface_fit_tol
  // of the reader, the second surface_facet_tol of brep_options.
  EXPECT_FALSE(ps_reader_options.surface_fit_tol_set);
  EXPECT_EQ(brep_options.surface_facet_tol, -1.0);
  EXPECT_EQ(ps_bridge_options.mprops_code, 0);
  EXPECT_EQ(write_options.smart, 0);
  EXPECT_EQ(read_options.selection_mode, 0);
}

// Units accept a word or a positive number: inches give 25.4 and metre 1000, while -1 prints an
// error and leaves 1. Missing values are not treated alike: units, to, progress_file and env_file
// set the read status, mask and search_path only print, and max_nerr silently keeps 50. When a
// keyword is repeated the last one counts, so the search path ends as "/b".
TEST_F(TolvaneOptions, RunKeywords) {
  // "confirm quiet" leaves quiet at 0 because confirm takes the word in the stage where quiet
  // would be recognised, whereas "noheader" belongs to a later stage and still works. A word that
  // is no number gives a confirm count of 1. "NoHeader" changes nothing, so that keyword is
  // matched only in one case throughout. In the last entity-message case the sum 2 means both
  // classes are on again, although noprogress came first.
  run_cases({
      // units: words, numbers, and a value that is no factor
      {{"units", "inches"}, [] { return run_options.units_factor; }, 25.4},
      {{"UNIT", "METRE"}, [] { return run_options.units_factor; }, 1000},
      {{"units", "2.5"}, [] { return run_options.units_factor; }, 2.5},
      {{"units", "-1"}, [] { return run_options.units_factor; }, 1, "Error - Units value invalid - -1\n"},
      {{"units"}, [] { return run_options.units_factor; }, 1, "Error - Units option specified but no value supplied\n", 1},
      {{"scale", "0"}, [] { return run_options.scale_factor; }, 1000, "Error - Scale value invalid - 0\n"},
      // a rejected id is not taken: -3 is examined next (and matches nothing)
      {{"from", "-3"}, [] { return run_options.first_gco_id; }, -1, "Error - FROM parameter invalid - -3\n"},
      {{"from", "4"}, [] { return run_options.first_gco_id; }, 4},
      {{"TO"}, [] { return run_options.last_gco_id; }, -1, "Error - TO option specified but no value supplied\n", 1},
      // confirm takes any word; the later stages still see it
      {{"confirm", "noheader"}, [] { return run_status.confirm_number; }, 1},
      {{"confirm", "noheader"}, [] { return progress_log.header; }, 0},
      {{"confirm", "quiet"}, [] { return run_status.confirm_number; }, 1},
      {{"confirm", "quiet"}, [] { return run_options.quiet; }, 0},
      {{"confirm", "7"}, [] { return run_status.confirm_number; }, 7},
      {{"confirm"}, [] { return run_status.confirm_number; }, 1},
      {{"progress_file"},
       [] { return progress_log.name.size(); },
       0,
       "Error - 'progress_file' option specified but no filename supplied\n",
       1},
      {{"env_file"}, [] { return run_options.env_file_name.size(); }, 0,
       "Error - 'env_file' option specified but no filename supplied\n", 1},
      // equip_id takes nothing: the word after it is a keyword
      {{"equip_id", "quiet"}, [] { return run_options.quiet; }, 1},
      {{"EQUIP_ID"}, [] { return run_options.equipment_id == "part.prt"; }, 1},
      {{"mask"}, [] { return run_options.mask_file_name.size(); }, 0, "MASK option specified with no file defined\n"},
      {{"-mF", "abc"}, [] { return run_options.mask_file_name == "abc"; }, 1},
      {{"max_nerr"}, [] { return run_options.max_nerr; }, 50},
      {{"MAX_NERR", "7"}, [] { return run_options.max_nerr; }, 7},
      {{"print_mask_layer"}, [] { return run_options.print_mask; }, 2},
      {{"PRINT_MASK"}, [] { return run_options.print_mask; }, 1},
      {{"search_path"}, [] { return run_options.search_path_set; }, 0, "  No search path given\n"},
      {{"search_path", "/a", "search_path", "/b"}, [] { return run_options.search_path == "/b"; }, 1},
      {{"alt_messages_dir"}, [] { return run_options.alt_messages_dir_set; }, 0,
       "ALT_MESSAGES_DIR argument specified with no name - ignored\n"},
      // the progress bar modes 11 and 21 have lower-case forms only
      {{"PROGRESS_BAR"}, [] { return progress_log.progress_bar; }, 1},
      {{"progress_bar_rd"}, [] { return progress_log.progress_bar; }, 11},
      {{"PROGRESS_BAR_WR"}, [] { return progress_log.progress_bar; }, 0},
      {{"append_progress_file", "a.log"}, [] { return progress_log.append; }, 1},
      // either entity-message keyword leaves entity messages on; the classes follow it
      {{"no_ent_messages"}, [] { return run_options.entity_messages; }, 1},
      {{"NO_ENT_MESSAGES"}, [] { return progress_log.readents + progress_log.writeents; }, 0},
      {{"noprogress", "ent_messages"}, [] { return progress_log.readents + progress_log.writeents; }, 2},
      // the log classes of stage 2
      {{"noprogress"}, [] { return progress_log.header + progress_log.options + progress_log.errors; }, 0},
      {{"summary"}, [] { return progress_log.header + progress_log.options + progress_log.info; }, 2},
      {{"NOSCREENPRINT"}, [] { return progress_log.screenprint; }, 0},
      {{"progress_xml", "classify"}, [] { return progress_log.xml + progress_log.classify; }, 2},
      {{"NoHeader"}, [] { return progress_log.header; }, 1},
      // unknown words are ignored silently
      {{"no_such_keyword", "7"}, [] { return progress_log.header; }, 1},
  });
}

// simplify_solids 0.5 gives tolerances that add up to 0.55, so faces and edges do not get the same
// one; 12 leaves both at -1 but still turns both modes on. entity_colour needs three numbers and
// otherwise leaves -1. "analyse quiet" takes the second word, so quiet stays 0, while
// surf_check_tol leaves it to be read as a keyword. A later "assoc" does not undo "non_assoc".
TEST_F(TolvaneOptions, TranslationKeywords) {
  // Local references need the [&] capture in the table's lambdas; records at namespace scope are
  // reached with []. Both references stay alive until run_cases returns, so the captures remain
  // valid.
  const auto& br = brep_options;
  const auto& ts = tess_options;
  // Packed results read digit by digit: 21 for tag_holes_xml is tag_holes 2 with remove_features
  // 1. Two expected messages have no newline because the parser prints none there. The
  // 31-character words include a shortened one, "create_named_visibility_state_v", which must
  // still take its name. The "_off" word shares its first 31 characters with the keyword that
  // switches on, so it has to be told apart by what follows them. An angle of 90 is refused
  // without a message and leaves 0.
  run_cases({
      {{"simplify_solids", "0.5"}, [&] { return br.simplify_faces_tol + br.simplify_edges_tol; }, 0.55},
      {{"simplify_solids", "0.5"}, [&] { return br.simplify_faces_mode * 10 + br.simplify_edges; }, 11},
      {{"simplify_solids", "12"}, [&] { return br.simplify_faces_tol + br.simplify_edges_tol; }, -2},
      {{"simplify_solids", "12"}, [&] { return br.simplify_faces_mode * 10 + br.simplify_edges; }, 11},
      {{"SIMPLIFY_FACES_SREV"}, [&] { return br.simplify_faces_mode; }, 3},
      {{"entity_colour", "255", "0", "0"}, [] { return write_options.entity_colour[0]; }, 255},
      {{"entity_colour", "255", "0"},
       [] { return write_options.entity_colour[0]; },
       -1,
       "ENTITY_COLOUR command line argument specified requires 3 integer args [0-255] - ignored"},
      // surf_check_tol reads its value without taking it
      {{"surf_check_tol", "0.01"}, [&] { return br.surf_check_tol; }, 0.01},
      {{"surf_check_tol", "quiet"}, [] { return run_options.quiet; }, 1},
      {{"surf_check_tol"}, [&] { return br.surf_check_tol; }, 0,
       "Error - surf_check_tol option specified but no value supplied\n", 1},
      {{"mprops_tol", "0"}, [] { return ps_bridge_options.mprops_tol; }, -1},
      {{"MPROPS"}, [] { return ps_bridge_options.mprops_code; }, 11295},
      {{"analyse", "quiet"}, [] { return run_options.analyse_tol + run_options.quiet; }, 0},
      {{"analyse", "quiet"}, [] { return run_options.analyse; }, 1},
      {{"tag_holes_xml"}, [&] { return ts.tag_holes * 10 + ts.remove_features; }, 21},
      {{"TAG_All_Holes"}, [&] { return ts.tag_holes; }, 3},
      {{"base_layer", "-2"}, [] { return write_options.base_layer; }, -1, "Error - base_layer invalid - -2\n"},
      {{"component"}, [] { return read_options.selection_mode; }, 0,
       "COMPONENT command line argument specified with no name - ignored"},
      {{"SUBASSY", "S"}, [] { return read_options.selection_mode; }, 3},
      {{"non_assoc", "assoc"}, [] { return write_options.assoc_code; }, 0},
      {{"write_non_stroked_pmi"}, [] { return write_options.stroke_pmi; }, 0},
      {{"stroke_all_pmi"}, [] { return write_options.stroke_pmi + write_options.stroke_all_pmi; }, 2},
      {{"contained"}, [] { return write_options.concat_assy; }, 1},
      {{"OVERWRITE"}, [] { return write_options.delete_parts; }, 1},
      {{"map_font_stroked"}, [] { return write_options.stroked_font_map_file_set; }, 0,
       "  No 'map_font_stroked' filename given\n"},
      {{"MAPFONT"}, [] { return read_options.font_mapping; }, 1},
      {{"quads_feature_angle", "90"}, [&] { return ts.quads_feature_angle; }, 0},
      {{"quads_feature_angle", "45"}, [&] { return ts.quads_feature_angle; }, 45},
      {{"any_quads"}, [&] { return ts.any_quads * 10 + ts.beautiful_quads; }, 10},
      {{"Dev_Debug"}, [] { return run_options.dev_debug; }, 1},
      {{"OffDitto"}, [&] { return ts.off_ditto; }, 1},
      // the 31-character families, in both cases
      {{"REMOVE_GROUPS_WITH_AXIS_SYSTEMS"}, [&] { return ts.remove_axis_system_groups; }, 1},
      {{"remove_groups_with_axis_systems_off"}, [&] { return ts.remove_axis_system_groups; }, 0},
      {{"CREATE_DEFAULT_VISIBILITY_STATE_VIEW"}, [&] { return ts.visibility_state_view; }, 1},
      {{"create_named_visibility_state_v", "V1"}, [&] { return ts.visibility_view_name == "V1"; }, 1},
      {{"create_named_visibility_state_view"}, [&] { return ts.visibility_state_view; }, 0},
  });
}

// Order decides several pairs. read_attrs after read_system_attrs clears the system setting, and
// in reverse it stays 1. upload_TDP after ref_set turns reference sets off. trim_face_surfs after
// its tolerance form keeps mode 2 and the 0.5, which add up to 2.5, and no_trim_face_surfs ends at
// 0 in any case. The single reference set name is 31 characters long, one over the limit of 30, so
// it is refused and nothing is stored.
TEST_F(TolvaneOptions, NxReadKeywords) {
  // For "A|B|C" the value 30 means three names with ref_set 0. "||" holds only empty pieces and
  // yields no names, and after no_ref_set there is no message. pmi_assoc_limit has three outcomes:
  // 200 is stored, a missing value gives 500 with a message, and "quiet" gives limit 0 while quiet
  // still works, packed as 1. Several messages repeat the keyword as typed, so upper and lower
  // case in the expected text must follow the words of the case.
  run_cases({
      {{"read_system_attrs", "read_attrs"}, [] { return nx.read_system_attrs; }, 0},
      {{"read_attrs", "read_system_attrs"}, [] { return nx.read_system_attrs; }, 1},
      {{"read_attrs", "ATTRS_NULL_VALUE_ON"}, [] { return nx.read_null_value_attrs; }, 1},
      // PMI reading: 3D views not chosen become on, views switched off stay off
      {{"read_pmi"}, [] { return nx.read_views; }, 1},
      {{"no_read_views", "read_pmi"}, [] { return nx.read_views; }, 0},
      {{"read_linked_pmi"}, [] { return nx.read_pmi; }, 3},
      {{"write_stroked_pmi", "read_pmi_2"},
       [] { return write_options.write_stroked_pmi + write_options.preprocess_pmi + write_options.stroke_pmi; },
       0},
      // the association keywords pass the "assoc" family of stage 1
      {{"pmi_assoc_limit", "200"}, [] { return nx.pmi_assoc_limit; }, 200},
      {{"pmi_assoc_limit", "quiet"}, [] { return nx.pmi_assoc_limit * 10 + run_options.quiet; }, 1},
      {{"pmi_assoc_limit"}, [] { return nx.pmi_assoc_limit; }, 500,
       "pmi_assoc_limit arg specified with no value - default = 500 assumed\n"},
      {{"no_pmi_assoc_limit"}, [] { return nx.pmi_assoc_limit; }, 32760},
      {{"no_pmi_assoc"}, [] { return nx.pmi_assoc; }, 0},
      {{"PMI_ASSOC_ALL"}, [] { return nx.pmi_assoc; }, 2},
      {{"xsec_org_adjust", "2.5"}, [] { return nx.xsec_org_adjust + nx.xsec_org_distance; }, 3.5},
      {{"xsec_org_adjust", "quiet"}, [] { return run_options.quiet; }, 1},
      {{"xsec_org_adjust"}, [] { return nx.xsec_org_adjust; }, 0,
       "XSEC origin adjust command line argument specified with no value - ignored\n"},
      {{"port_no", "5"}, [] { return nx.port_no; }, 5},
      {{"PORT_NO", "quiet"}, [] { return run_options.quiet; }, 1},
      {{"port_no"}, [] { return nx.port_no; }, 0, "PORT_NO command line argument specified with no value - ignored\n"},
      // named reference sets switch reference set processing off, "ref_set" on again
      {{"ref_sets", "A|B|C"},
       [] { return nx.ref_sets.size() * 10 + nx.ref_set; },
       30,
       "REF_SET arg disabled ignored\n'ref_sets' & 'ref_set' args are mutually exclusive - ref_set disabled\n"},
      {{"ref_sets", "A|B|C"}, [] { return nx.ref_sets == std::vector<std::string>{"A", "B", "C"}; }, 1,
       "REF_SET arg disabled ignored\n'ref_sets' & 'ref_set' args are mutually exclusive - ref_set disabled\n"},
      {{"ref_sets", "A|B|C", "ref_set"}, [] { return nx.ref_set; }, 1,
       "REF_SET arg disabled ignored\n'ref_sets' & 'ref_set' args are mutually exclusive - ref_set disabled\n"},
      {{"no_ref_set", "ref_sets", "||"}, [] { return nx.ref_sets.size(); }, 0},
      {{"ref_sets"}, [] { return nx.ref_set; }, 1, "REF_SETS command line argument specified with no names - ignored\n"},
      {{"ref_set", "upload_TDP"}, [] { return nx.ref_set * 10 + nx.upload_tdp; }, 1},
      // name reading off, in mixed case, takes the tag names with it
      {{"use_tag", "Read_Name_Off"}, [] { return nx.read_name * 10 + tv.use_tag; }, 0},
      {{"trim_face_surfs_tol", "0.5", "trim_face_surfs"},
       [] { return ps_reader_options.face_trim_mode + ps_reader_options.face_trim_extension; },
       2.5},
      {{"trim_face_surfs_tol", "0.5", "trim_face_surfs", "no_trim_face_surfs"},
       [] { return ps_reader_options.face_trim_mode; },
       0},
      {{"trim_face_surfs_tol", "-1"},
       [] { return ps_reader_options.face_trim_mode; },
       2,
       "Error - trim_face_surfs_tol value invalid - -1, default 0.000000 assumed\n"},
      {{"TRIM_INFINITE_SURFS_TOL", "-2"},
       [] { return ps_reader_options.infinite_trim_extension; },
       -1,
       "Error - TRIM_INFINITE_SURFS_TOL value invalid - -2, infinite surface trimming switched OFF\n"},
      {{"trim_infinite_surfs_tol", "0.2"}, [] { return ps_reader_options.infinite_trim_extension; }, 0.2},
      {{"single_ref_set", "abcdefghijklmnopqrstuvwxyz12345"},
       [] { return nx.single_ref_set.size(); },
       0,
       "Error - Single reference set name more than 30 characters\n"},
      {{"FORCE_REF_SET", "R1"}, [] { return nx.force_ref_set == "R1"; }, 1},
      {{"surftol", "0"}, [] { return ps_reader_options.surface_fit_tol_set; }, 0, "Error - surftol value invalid - 0\n"},
      {{"SURF_TOL"}, [] { return ps_reader_options.surface_fit_tol; }, -1,
       "Error - SURF_TOL option specified but no value supplied\n", 1},
      {{"surf_tol", "0.3"}, [] { return ps_reader_options.surface_fit_tol; }, 0.3},
      {{"soltol", "0"}, [] { return brep_options.surface_facet_tol; }, -1, "Invalid SOLTOL supplied\n"},
      {{"FACET_TOL", "0.2"}, [] { return brep_options.surface_facet_tol; }, 0.2},
      {{"edge_tol"}, [] { return brep_options.edge_facet_tol; }, -1, "EDGETOL option specified with no tolerance value\n"},
      {{"noforce"}, [] { return brep_options.force; }, 0},
      {{"liteprep"}, [] { return nx.prepsol_mode; }, 2},
      {{"NODITTO"}, [] { return rezur_write_options.ditto_mode; }, 0},
      {{"top_layer"}, [] { return nx.part_layers; }, 2},
      {{"interactive"}, [] { return nx.interactive; }, -1},
      {{"interACTIVE"}, [] { return nx.interactive; }, 1},
      // mavrin's GCO form words are not tolvane's
      {{"ascii"}, [] { return nx.gco_text_form; }, 0},
  });
}

// solide and catia_v3 exclude each other in both orders, and solide ends at 0 either way.
// Isoparametric counts from 0 to 99 are kept and others become 1. Thickness is stored in whole
// tenths, rounded down: 0.35 gives 3, while 6.2 would be 62, above 60, and falls back to 2.
// conic_centers is limited instead of refused, so 300 becomes 254. tidy counts only after session,
// and repeating shade_vol does not switch it off again.
TEST_F(TolvaneOptions, CatiaModelKeywords) {
  // The text for catia_v3 followed by solide. It breaks into two lines, whereas the opposite order
  // prints a single line, so the two expectations cannot share one string. Output is compared byte
  // for byte.
  const std::string solide_v3 = "Incompatable arguments SOLIDE and V3 used.\nSolide will not be created.\n";
  // The tail of the message for surfopt without a tolerance. The first row of stars ends the line
  // that the keyword's own words begin.
  const std::string tol_lines = "************************\nA tolerance must be given with this option "
                                "************************\n";
  // Differences can be read from the packed values. "500 feet" gives -500, which is unit -1 times
  // 1000 plus 500. surfopt -2 gives 9: switched on, with tolerance -1. vossel_min -1 gives -1:
  // refit off and width -1. sew_check 0.01 gives 2.01, mode 2 plus the tolerance, but "quiet" in
  // that place gives mode 1 and is still obeyed. With tyvrane_options the sum of 17 shows that the
  // drawing settings apply even though no file named "quiet" exists, and 12 is quiet 1 with
  // draft_mode 2.
  run_cases({
      {{"solide", "catia_v3"},
       [] { return tv.solide; },
       0,
       "Incompatable arguments SOLIDE and V3 used. Solide will not be created.\n"},
      {{"catia_v3", "solide"}, [] { return tv.solide * 10000 + tv.catia_v3; }, 3697, solide_v3},
      {{"solidv"}, [] { return tv.solide; }, -2},
      {{"draft", "V3"}, [] { return tv.catia_v3; }, 3697,
       "Incompatable arguments DRAFT and V3 used. Drawings will not be translated.\n"},
      // model dimension: a unit word is taken with the number, any other word stays
      {{"model_dimension", "500", "mm"}, [] { return tv.model_dimension_unit * 1000 + tv.model_dimension; }, 1500},
      {{"MDIM", "500", "INCH"}, [] { return tv.model_dimension_unit; }, 2},
      {{"model_dimension", "500", "feet"}, [] { return tv.model_dimension_unit * 1000 + tv.model_dimension; }, -500},
      {{"model_dimension", "500", "quiet"}, [] { return run_options.quiet + tv.model_dimension_given; }, 210798},
      {{"model_dimension", "0"}, [] { return tv.model_dimension_given; }, 0, "Invalid MODEL_DIMENSION value supplied\n"},
      {{"plane_boundary", "OFF"}, [] { return tv.plane_boundary; }, 0},
      {{"plane_boundary", "DASHED"}, [] { return tv.plane_boundary * 10 + tv.plane_boundary_type; }, 12},
      {{"plane_boundary", "phantom"}, [] { return tv.plane_boundary * 10 + tv.plane_boundary_type; }, 10},
      {{"plane_boundary", "quiet"}, [] { return tv.plane_boundary * 10 + run_options.quiet; }, 11},
      {{"skin_edge", "dot-dash"}, [] { return tv.skin_edge * 10 + tv.skin_edge_type; }, 13},
      {{"surface_isoparms_nu", "150"}, [] { return tv.surface_isoparms_nu; }, 1},
      {{"surface_isoparms_nu", "0"}, [] { return tv.surface_isoparms_nu; }, 0},
      {{"surface_isoparms_nu", "99"}, [] { return tv.surface_isoparms_nu; }, 99},
      {{"surface_isoparms_nu", "100"}, [] { return tv.surface_isoparms_nu; }, 1},
      {{"surface_isoparms_nu", "-1"}, [] { return tv.surface_isoparms_nu; }, 1},
      {{"FACE_ISOPARMS_NV"}, [] { return tv.face_isoparms_nv; }, 1, "FACE ISOPARM NV option specified with no value\n"},
      {{"face_isoparms", "dotted"}, [] { return tv.face_isoparm_type; }, 1},
      {{"face_isoparms", "none"}, [] { return tv.face_isoparm_type; }, 0},
      {{"vol_isoparms", "dashed"}, [] { return tv.vol_isoparms * 10 + tv.vol_isoparm_type; }, 12},
      {{"point_type", "*"}, [] { return tv.point_type; }, 3},
      {{"point_type", "X"}, [] { return tv.point_type; }, 0},
      {{"line_type", "PHANTOM"}, [] { return tv.line_type; }, 4},
      {{"line_type", "break"}, [] { return tv.line_type; }, 0},
      {{"draw_curve_type", "BREAK"}, [] { return tv.draw_curve_type; }, 5},
      {{"thickness", "0.35"}, [] { return tv.thickness; }, 3},
      {{"thickness", "7"}, [] { return tv.thickness; }, 2},
      // the bounds in tenths: 1 to 60 and 1 to 32, else the default 2
      {{"thickness", "0.05"}, [] { return tv.thickness; }, 2},
      {{"thickness", "0.1"}, [] { return tv.thickness; }, 1},
      {{"thickness", "6"}, [] { return tv.thickness; }, 60},
      {{"thickness", "6.2"}, [] { return tv.thickness; }, 2},
      {{"draw_thickness", "3.2"}, [] { return tv.draw_thickness; }, 32},
      {{"draw_thickness", "0.05"}, [] { return tv.draw_thickness; }, 2},
      {{"draw_thickness", "0.1"}, [] { return tv.draw_thickness; }, 1},
      {{"draw_thickness", "3.3"}, [] { return tv.draw_thickness; }, 2},
      {{"draw_layer", "0"}, [] { return tv.draw_layer; }, 0},
      {{"draw_layer", "quiet"}, [] { return tv.draw_layer * 10 + run_options.quiet; }, 91},
      {{"conic_centers", "300"}, [] { return tv.conic_centers; }, 254},
      {{"tidy", "session", "S1"}, [] { return tv.tidy; }, 0},
      {{"session", "S1", "tidy"}, [] { return tv.tidy * 10 + tv.file_type; }, 12},
      {{"ps_assy", "leaf_nodes"}, [] { return tv.leaf_nodes; }, 1},
      {{"mvs", "export_header", "H"}, [] { return tv.mvs * 10 + tv.file_type; }, 4},
      {{"shade_vol", "shade_vol"}, [] { return tv.shade_vol; }, 1},
      {{"SKIN_IDS"}, [] { return tv.skin_ids; }, 0},
      {{"skin_isoparms_nopick"}, [] { return tv.skin_isoparm_pick * 10 + tv.skin_boundary_pick; }, 0},
      {{"DRAW_WR_geo"}, [] { return tv.draw_wr; }, 3},
      {{"DRAW_WR_GEO"}, [] { return tv.draw_wr; }, 2},
      {{"version", "4.2"}, [] { return tv.version == "4.2"; }, 1},
      {{"version", "4.25"}, [] { return tv.version_set; }, 0},
      {{"vossel_min", "-1"}, [] { return tv.vossel_refit * 10 + tv.vossel_min_width; }, -1},
      {{"vossel_min"}, [] { return tv.vossel_refit; }, 1},
      {{"surfopt", "0"}, [] { return tv.surfopt; }, 0, "Invalid SURFOPT tolerance supplied\n"},
      {{"surfopt", "-2"}, [] { return tv.surfopt * 10 + tv.surfopt_tol; }, 9},
      {{"surfopt"}, [] { return tv.surfopt; }, 0, "SURFOPT option specified with no tolerance " + tol_lines},
      {{"pcurve_to_arc", "-1"}, [] { return tv.pcurve_to_arc; }, 0.0001},
      {{"catia_fillet", "-1"}, [] { return tv.catia_fillet * 10 + tv.catia_fillet_tol; }, 9},
      {{"catia_fillet", "abc"}, [] { return tv.catia_fillet_tol; }, -1, "Invalid CATIA_FILLET tolerance supplied\n"},
      {{"sew_check", "0.01"}, [] { return tv.sew_check + tv.sew_tol; }, 2.01},
      {{"sew_check", "quiet"}, [] { return tv.sew_check * 10 + run_options.quiet; }, 11},
      {{"debug_level", "0"}, [] { return tv.debug_level; }, 1},
      {{"maxtol", "0.5"}, [] { return tv.maxtol_given + tv.maxtol; }, 30696.5},
      {{"catia_fonts"}, [] { return tv.font_file_set; }, 0, "  No font file given\n"},
      {{"startpart"}, [] { return tv.start_part.size(); }, 0, "STARTPART option specified with no filename\n"},
      // a missing options file leaves its name to the next position
      {{"tyvrane_options", "quiet"},
       [] { return tv.draw_nfigs + tv.draw_wr + tv.draw_lines + tv.draw_layer + tv.draw_symbols + tv.colour_table; },
       1 + 3 + 2 + 9 + 1 + 1},
      {{"tyvrane_options", "quiet"}, [] { return run_options.quiet * 10 + read_options.draft_mode; }, 12},
      {{"tyvrane_options", "quiet"}, [] { return tv.font_file_set; }, 0},
      {{"no_nsmooth", "no_routed_inner_radius", "no_facet_colour"},
       [] { return tv.nsmooth * 100 + tv.routed * 10 + tv.facet_colour; },
       10},
  });
}

// Covers the two keywords whose outcome depends on a file being present, which the tables cannot
// do with fixed words. A found file is recorded and its name is taken from the list; a missing
// start part is reported and not kept.
TEST_F(TolvaneOptions, FilesOfTheStartPartAndTheDrawingOptions) {
  const std::string part = dir.file("start.model");
  const std::string opts = dir.file("tyvrane.opt");
  // Both files must exist before the parse. Their paths lie in the fixture's scratch directory, so
  // nothing in the working directory can affect the outcome.
  for (const std::string& name : {part, opts}) {
    FILE* f = std::fopen(name.c_str(), "w");
    // Stops the test here, because writing through a null FILE pointer would crash the whole
    // program.
    ASSERT_NE(f, nullptr);
    std::fputs("x\n", f);
    std::fclose(f);
  }
  parse_run run = parse({"startpart", part, "quiet"});
  EXPECT_EQ(tv.start_part, part);
  // quiet follows the file name, so this shows that startpart took exactly one word and parsing
  // went on behind it.
  EXPECT_EQ(run_options.quiet, 1);
  EXPECT_EQ(run.out, "");

  // Never created, so the name must be refused. The message says STARTPART although the keyword
  // was typed as START_PART, so the parser uses a fixed spelling here.
  const std::string missing = dir.file("none.model");
  run = parse({"START_PART", missing});
  EXPECT_EQ(tv.start_part, "");
  EXPECT_EQ(run.out, "Error STARTPART " + missing + " doesn't exist\n");

  // Counterpart of the table case without a file: this time the name is taken and stored as the
  // font file, and the word after it is read as a keyword in its own right.
  run = parse({"tyvrane_options", opts, "quiet"});
  EXPECT_TRUE(tv.font_file_set);
  EXPECT_EQ(tv.font_file, opts);
  EXPECT_EQ(run_options.quiet, 1);
}

}  // namespace
