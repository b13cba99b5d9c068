// mavrin's command line: defaults, the keyword groups and their messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/keyword_mavrin.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/option_parse.h"

namespace {

using parse_result = testsupport::option_parse;

// Parses "mavrin in.prt out <words>".
parse_result parse(const std::vector<std::string>& words, bool with_names = true) {
  // The program name takes the first place, as in a real argv. With `with_names` false the words
  // follow it directly, which is how a test gives fewer names than the two the parser wants.
  std::vector<std::string> args = {"mavrin"};
  if (with_names) {
    args.push_back("in.prt");
    args.push_back("out");
  }
  // The keywords go after both names, and nothing is reset here: a caller that needs a clean start
  // has to reset before it calls.
  args.insert(args.end(), words.begin(), words.end());
  return testsupport::parse_command_line(parse_options_ug4x, args);
}

// Fixture for tests that read the parser's results out of global option records. It holds no state
// of its own; its whole job is to clear those globals around each test, so the tests can run in
// any order.
class MavrinOptions : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  // Cleared again afterwards so that other suites in the same test program do not start with
  // options set here.
  void TearDown() override { reset(); }
  static void reset() {
    reset_options();
    reset_run_state();
    reset_progress_log();
  }
};

TEST_F(MavrinOptions, OneNamePrintsTheUsageAndSetsNothing) {
  // A full parse sets this to 2, so a 1 that survives shows that the parser gave up before it
  // touched the options.
  rezur_write_options.c4x_precision = 1;
  progress_log.header = 0;
  parse_result r = parse({"in.prt"}, false);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "  Usage - mavrin UG-FILE 4x-partname \n");
  // None of the arguments holds this text, so it was in the mask before the parser ran. A parse
  // that gets both names replaces it, with an empty string when no mask is named.
  EXPECT_EQ(r.mask, "left over");
  EXPECT_EQ(rezur_write_options.c4x_precision, 1);
  EXPECT_EQ(progress_log.header, 0);
}

TEST_F(MavrinOptions, TwoNamesGiveMavrinsDefaults) {
  // Left over from an earlier run: every one goes back to its default.
  rezur_write_options.c4x_precision = 1;
  rezur_write_options.ditto_mode = 0;
  nx_read_options.read_name = 0;
  ps_reader_options.face_trim_mode = 0;
  run_status.confirm_number = 4;
  run_status.read_status = 1;
  progress_log.section = 3;
  progress_log.info = 0;
  // Preset to the very value expected below, unlike the precision, which goes in as 1 and must
  // come out as 2.
  rezur_write_options.c4x_absolute = 1;
  // No reset stands between the presets and this call, so a preset that changes was changed by the
  // parser itself.
  parse_result r = parse({});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.mask, "");
  const rezur_write_options_rec& rw = rezur_write_options;
  EXPECT_EQ(rw.c4x_precision, 2);
  EXPECT_EQ(rw.c4x_text_struct, 1);
  EXPECT_EQ(rw.c4x_strip_ext, 1);
  EXPECT_EQ(rw.ditto_mode, 1);
  EXPECT_EQ(rw.simplify_rezur_tol, -1.0);
  EXPECT_EQ(rw.c4x_absolute, 1);
  EXPECT_EQ(write_options.concat_assy, 1);
  EXPECT_EQ(write_options.delete_parts, 0);
  EXPECT_EQ(read_options.draft_mode, -1);
  EXPECT_EQ(run_options.units_factor, 1.0);
  EXPECT_EQ(run_options.scale_factor, 1000.0);
  EXPECT_EQ(nx_read_options.read_name, 1);
  // Differs from the 1 that `read_gdt` leaves, so the untouched state can be told from views
  // switched on.
  EXPECT_EQ(nx_read_options.read_views, -1);
  EXPECT_EQ(nx_read_options.prepsol_mode, 1);
  EXPECT_EQ(ps_reader_options.face_trim_mode, 1);
  EXPECT_EQ(run_status.confirm_number, 0);
  EXPECT_EQ(run_status.read_status, 0);
  EXPECT_EQ(progress_log.section, 0);
  EXPECT_EQ(progress_log.info, 1);
  EXPECT_EQ(progress_log.debug, 0);
}

// One row of a keyword table: the words to parse, a function that fetches the result, and what is
// expected. `value` is a function because the table is built before any parsing; a plain number
// would hold the state from before the parse.
struct keyword_case {
  std::vector<std::string> words;
  std::function<double()> value;
  // Compared exactly, without a tolerance, so it must be the very double that the parser stores,
  // as with 25.4 for inches.
  double want;
  std::string out;  // the whole of standard output
};

// Covers spelling, order and bad values. "single" and "SINGLE" both give precision 1, while
// "Single" is not taken and leaves the default 2.
TEST_F(MavrinOptions, KeywordEdgeCases) {
  nx_read_options_rec& nx = nx_read_options;
  rezur_write_options_rec& rw = rezur_write_options;
  // Words act from left to right: `read_attrs` after `read_system_attrs` puts the latter back to
  // 0, and the other order leaves it at 1. A refused value keeps the default, so units "-1" stays
  // at 1.0. Some command lines appear twice, to check a second field after the same words.
  const keyword_case cases[] = {
      {{"single"}, [&] { return rw.c4x_precision; }, 1, ""},
      {{"SINGLE"}, [&] { return rw.c4x_precision; }, 1, ""},
      {{"Single"}, [&] { return rw.c4x_precision; }, 2, ""},
      {{"single", "rezur5"}, [&] { return rw.c4x_rezur5; }, 70296, ""},
      {{"Read_Name_Off"}, [&] { return nx.read_name; }, 0, ""},
      {{"ps_attributes"}, [&] { return rw.c4x_ps_attr; }, 1, ""},
      {{"wilkum_all"}, [&] { return rw.c4x_instance_attrs; }, 1, ""},
      {{"Ps_attr"}, [&] { return rw.c4x_ps_attr; }, 0, ""},
      // Caught by the _parts family, where it does nothing, then read by the NX switches.
      {{"read_empty_parts"}, [&] { return nx.read_empty_parts; }, 1, ""},
      {{"read_empty_parts"}, [&] { return write_options.delete_parts; }, 0, ""},
      {{"read_system_attrs", "read_attrs"}, [&] { return nx.read_system_attrs; }, 0, ""},
      {{"read_attrs", "read_system_attrs"}, [&] { return nx.read_system_attrs; }, 1, ""},
      {{"read_attrs", "ATTRS_NULL_VALUE_ON"}, [&] { return nx.read_null_value_attrs; }, 1, ""},
      {{"units", "inches"}, [&] { return run_options.units_factor; }, 25.4, ""},
      {{"units", "2.5"}, [&] { return run_options.units_factor; }, 2.5, ""},
      {{"units", "-1"}, [&] { return run_options.units_factor; }, 1.0, "Error - Units value invalid - -1\n"},
      {{"confirm"}, [&] { return run_status.confirm_number; }, 1, ""},
      {{"confirm", "0"}, [&] { return run_status.confirm_number; }, 1, ""},
      {{"confirm", "7"}, [&] { return run_status.confirm_number; }, 7, ""},
      {{"ref_sets", "a|b"}, [&] { return nx.ref_set; }, 0,
       "REF_SET arg disabled ignored\n'ref_sets' & 'ref_set' args are mutually exclusive - ref_set disabled\n"},
      {{"ref_sets", "a|b"}, [&] { return static_cast<double>(nx.ref_sets.size()); }, 2,
       "REF_SET arg disabled ignored\n'ref_sets' & 'ref_set' args are mutually exclusive - ref_set disabled\n"},
      {{"no_ref_set", "REF_SETS", "a|b|c"}, [&] { return static_cast<double>(nx.ref_sets.size()); }, 3, ""},
      {{"ref_sets"}, [&] { return nx.ref_set; }, 1, "REF_SETS command line argument specified with no names - ignored\n"},
      {{"entity_colour", "1", "2", "3"}, [&] { return write_options.entity_colour[2]; }, 3, ""},
      {{"entity_colour", "1", "2"}, [&] { return write_options.entity_colour[0]; }, -1,
       "ENTITY_COLOUR command line argument specified requires 3 integer args [0-255] - ignored"},
      {{"ALT_MESSAGES_OFF"}, [&] { return run_options.alt_messages; }, 0, ""},
      {{"ALT_MESSAGES_DIR", "msgs"}, [&] { return run_options.alt_messages_dir == "msgs"; }, 1, ""},
      {{"progress_bar_rd"}, [&] { return progress_log.progress_bar; }, 11, ""},
      {{"PROGRESS_BAR_WR"}, [&] { return progress_log.progress_bar; }, 0, ""},
      {{"PROGRESS_BAR"}, [&] { return progress_log.progress_bar; }, 1, ""},
  };
  for (const keyword_case& c : cases) {
    std::string line;
    for (const auto& w : c.words) line += w + " ";
    // All rows share the same expectations, so a failure would not show which row it came from
    // without this text, for example "units -1 ".
    SCOPED_TRACE(line);
    // The fixture's reset runs once per test, not once per row; this keeps one row's keywords out
    // of the next.
    reset_options();
    parse_result r = parse(c.words);
    // Holds for the rows with error messages too: a bad or lacking value is reported but does not
    // stop the parse.
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(c.value(), c.want);
    // An empty `out` is a check as well: the row must print nothing.
    EXPECT_EQ(r.out, c.out);
  }
}

// Same scheme as the table above, but the return code is not compared; the rows for a lacking
// tolerance look at `read_status` instead.
TEST_F(MavrinOptions, NxReaderAndWriterKeywords) {
  nx_read_options_rec& nx = nx_read_options;
  rezur_write_options_rec& rw = rezur_write_options;
  // Some rows pack two fields into one number, the first times ten plus the second: 2408951 is
  // mode 240895 with `read_status` 1, and 31 is `read_pmi` 3 with `read_views` 1, so the later
  // keyword turned the views on again. The 31-letter set name is one over the limit of 30 and is
  // not stored, hence size 0.
  const keyword_case cases[] = {
      {{"noditto"}, [&] { return rw.ditto_mode; }, 0, ""},
      {{"NODITTO", "ditto"}, [&] { return rw.ditto_mode; }, 1, ""},
      {{"split_brep"}, [&] { return rw.split_brep_mode; }, 220995, ""},
      {{"SPLIT_BREP_FACES"}, [&] { return rw.split_brep_mode; }, 220995, ""},
      {{"split_brep"}, [&] { return ps_bridge_options.split_brep; }, 0, ""},
      {{"simplify", "0.5"}, [&] { return rw.simplify_rezur_tol; }, 0.5, ""},
      {{"c4simplify"}, [&] { return rw.simplify_rezur_mode * 10 + run_status.read_status; }, 2408951,
       "Simplify option specified but no tolerance supplied\n"},
      {{"simplify_rezur", "-2"}, [&] { return rw.simplify_rezur_mode; }, 240895, "Tolerance value invalid - -2\n"},
      {{"norefit2d_x"}, [&] { return rw.c4x_norefit2d; }, 141196, ""},
      {{"prep_sols"}, [&] { return rw.c4x_prep_sols; }, 80102, ""},
      {{"binstruct"}, [&] { return rw.c4x_text_struct; }, 0, ""},
      {{"no_ext_strip"}, [&] { return rw.c4x_strip_ext; }, 0, ""},
      {{"draft"}, [&] { return read_options.draft_mode; }, 2, ""},
      {{"uncontained"}, [&] { return write_options.concat_assy; }, 0, ""},
      {{"overwrite"}, [&] { return write_options.delete_parts; }, 1, ""},
      {{"liteprep"}, [&] { return nx.prepsol_mode; }, 2, ""},
      {{"top_layer"}, [&] { return nx.part_layers; }, 2, ""},
      {{"read_gdt"}, [&] { return nx.read_views; }, 1, ""},
      {{"read_views_off", "read_linked_pmi"}, [&] { return nx.read_pmi * 10 + nx.read_views; }, 31, ""},
      {{"write_stroked_pmi", "read_semantic_pmi"}, [&] { return write_options.stroke_pmi; }, 0, ""},
      {{"upload_tdp"}, [&] { return nx.upload_tdp * 10 + nx.ref_set; }, 10, ""},
      {{"interactive"}, [&] { return nx.interactive; }, -1, ""},
      {{"interACTIVE"}, [&] { return nx.interactive; }, 1, ""},
      {{"no_read_exploded_views"}, [&] { return tess_options.exploded_views; }, 0, ""},
      {{"create_facet_failed_solid", "CREATE_FACETS"}, [&] { return nx.create_facet; }, 1, ""},
      {{"facet_solid_read", "create_facet_failed_brep"}, [&] { return nx.create_facet * 10 + nx.facet_solid_read; },
       30, ""},
      {{"pmi_assoc_limit"}, [&] { return nx.pmi_assoc_limit; }, 500,
       "pmi_assoc_limit arg specified with no value - default = 500 assumed\n"},
      {{"no_pmi_assoc_limit"}, [&] { return nx.pmi_assoc_limit; }, 32760, ""},
      {{"xsec_org_adjust", "2.5"}, [&] { return nx.xsec_org_distance; }, 2.5, ""},
      {{"single_ref_set", std::string(31, 'r')}, [&] { return static_cast<double>(nx.single_ref_set.size()); }, 0,
       "Error - Single reference set name more than 30 characters\n"},
      {{"FORCE_REF_SET_ON"}, [&] { return static_cast<double>(nx.force_ref_set.size()); }, 0,
       "Error - FORCE reference set option specified but no ref set supplied\n"},
      {{"trim_face_surfs_tol", "0"}, [&] { return ps_reader_options.face_trim_mode; }, 2,
       "Error - trim_face_surfs_tol value invalid - 0, default 0.000000 assumed\n"},
      {{"Trim_Infinite_Surfs_Tol", "-1"}, [&] { return ps_reader_options.infinite_trim_extension; }, -1,
       "Error - Trim_Infinite_Surfs_Tol value invalid - -1, infinite surface trimming switched OFF\n"},
      {{"no_trim_face_surfs", "trim_face_surfs"}, [&] { return ps_reader_options.face_trim_mode; }, 1, ""},
      {{"surftol"}, [&] { return run_status.read_status; }, 1, "Error - surftol option specified but no value supplied\n"},
      {{"surf_tol", "0.01"}, [&] { return ps_reader_options.surface_fit_tol; }, 0.01, ""},
      {{"no_mergen"}, [&] { return ps_bridge_options.mergen; }, 0, ""},
      {{"port_no", "7"}, [&] { return nx.port_no; }, 7, ""},
  };
  for (const keyword_case& c : cases) {
    std::string line;
    for (const auto& w : c.words) line += w + " ";
    SCOPED_TRACE(line);
    // Needed per row, since many rows change the same field, such as `ditto_mode` or
    // `face_trim_mode`.
    reset_options();
    parse_result r = parse(c.words);
    EXPECT_EQ(c.value(), c.want);
    EXPECT_EQ(r.out, c.out);
  }
}

// Every common log switch is read, and a keyword's value is used up with it: the file name
// "summary" is not read as the keyword.
TEST_F(MavrinOptions, LogSwitchesAndValuesUsedUp) {
  parse_result r = parse({"noinfo", "DEBUG", "classify", "progress_xml", "nooptions", "noscreenprint"});
  EXPECT_EQ(progress_log.info, 0);
  EXPECT_EQ(progress_log.debug, 1);
  EXPECT_EQ(progress_log.classify, 1);
  EXPECT_EQ(progress_log.xml, 1);
  EXPECT_EQ(progress_log.options, 0);
  EXPECT_EQ(progress_log.screenprint, 0);

  r = parse({"noprogress", "header"});
  // `noprogress` clears all four and `header` after it brings one back, so the sum is 1.
  EXPECT_EQ(progress_log.header + progress_log.footer + progress_log.errors + progress_log.info, 1);

  // Two values here look like other words, and `-mF` stands last with nothing after it.
  r = parse({"progress_file", "summary", "mask", "noditto", "-mF"});
  EXPECT_EQ(progress_log.name, "summary");
  // Back at its default, although the `noprogress` parse just before had switched it off.
  EXPECT_EQ(progress_log.info, 1);
  EXPECT_EQ(r.mask, "noditto");
  // Read as a keyword, "noditto" would have made this 0.
  EXPECT_EQ(rezur_write_options.ditto_mode, 1);
  EXPECT_EQ(r.out, "MASK option specified with no file defined\n");
  // The `-mF` without a name prints its message but leaves the name given by `mask` in place.
  EXPECT_EQ(run_options.mask_file_name, "noditto");

  // Names are taken whole, however long.
  const std::string long_name(300, 'm');
  // The added letters make the three names differ, so a name stored under the wrong option would
  // be noticed.
  r = parse({"mask", long_name, "env_file", long_name + "e", "progress_file", long_name + "p"});
  EXPECT_EQ(r.mask, long_name);
  EXPECT_EQ(run_options.env_file_name, long_name + "e");
  EXPECT_EQ(progress_log.name, long_name + "p");

  // `equip_id` uses up no word: the id becomes the input file's name, and `from` is still read as
  // a keyword with its value 3. `to` ends the line without a value, which sets `read_status` and
  // prints the error.
  r = parse({"equip_id", "from", "3", "to"});
  EXPECT_EQ(run_options.equipment_id, "in.prt");
  EXPECT_EQ(run_options.first_gco_id, 3);
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(r.out, "Error - TO option specified but no value supplied\n");
}

}  // namespace
