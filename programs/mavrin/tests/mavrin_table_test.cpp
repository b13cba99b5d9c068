// mavrin's options table: the defaults against their goldens, and the rows keywords add,
// drop or change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/keyword_mavrin.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::scratch_dir;

// The closing slash lets each test append a bare golden file name.
const std::string kGoldens = std::string(CAD_TESTDATA_DIR) + "/mavrin/";

// Options, run state and run log are process-wide globals, so the fixture clears them before and
// after each test. A keyword set in one test would otherwise still be in force in the next.
class MavrinTable : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    reset_options();
    reset_run_state();
    reset_progress_log();
  }
  // The run log holding only the table of "mavrin in.prt out <words>" (an XML log closed).
  std::string table(const std::vector<std::string>& words) {
    // Tests call this more than once, so the clearing cannot be left to SetUp. Nothing is cleared
    // on the way out: the globals keep what this run set, which is why tests can read tess_options
    // right after the call.
    reset();
    // Laid out as a real command line: program name, input and output come first, so the keywords
    // start at index 3.
    std::vector<std::string> args = {"mavrin", "in.prt", "out"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The pointers lead into the strings held by args, so args must not grow or change from here
    // on.
    for (std::string& a : args) argv.push_back(a.data());
    // Ends the array as main's argv ends. The count passed to the parser comes from args, so it
    // leaves this entry out.
    argv.push_back(nullptr);
    std::string mask;
    ::testing::internal::CaptureStdout();
    // Screen output is captured and thrown away; only the log is compared. A parse that fails is
    // recorded, but the table is still built.
    EXPECT_EQ(parse_options_ug4x(static_cast<int>(args.size()), argv.data(), mask), 0);
    ::testing::internal::GetCapturedStdout();
    // Set after the parse and before the open, so the file opened is the one read back below.
    progress_log.name = tmp.file("table.log");
    EXPECT_EQ(open_progress_file(), 0);
    print_options_ug4x(mask);
    progress_end();
    // Closed before the read, since text still buffered would be missing from the result.
    close_progress_file();
    return read_file(tmp.file("table.log"));
  }
  // Lives as long as the fixture: all tables of one test are written to the same file, and another
  // test gets a folder of its own.
  scratch_dir tmp;
};

// The added newline ties the match to the end of a line, so a row with extra text after the given
// part does not count. The start is not tied, so the part may begin inside a line.
bool has_line(const std::string& text, const std::string& line) {
  return text.find(line + "\n") != std::string::npos;
}

// Whole logs are compared, so a change in the order, wording or padding of a row fails here as
// well as a changed default. The switch is read after each table because each call starts again
// from cleared options.
TEST_F(MavrinTable, DefaultsMatchTheirGoldensAndExplodedViewsGoOff) {
  EXPECT_EQ(table({}), read_file(kGoldens + "options_default.txt"));
  EXPECT_EQ(tess_options.exploded_views, 0);
  const std::string xml = table({"progress_xml"});
  EXPECT_EQ(xml, read_file(kGoldens + "options_default.xml"));
  EXPECT_EQ(testsupport::parse_xml(xml), "");
  EXPECT_EQ(tess_options.exploded_views, 0);
}

// A row depends on the value, not on the keyword being given. Factor 25.4 and scale 1 differ from
// the defaults and are listed; "units mm" and "scale 1000" spell the defaults out and give no row.
TEST_F(MavrinTable, UnitsAndScaleRowsOnlyOffTheirDefaults) {
  const std::string shown = table({"units", "25.4", "scale", "1"});
  EXPECT_TRUE(has_line(shown, "| units         | 25.4               | Units Factor (1.0 = mm.)         |")) << shown;
  EXPECT_TRUE(has_line(shown, "| scale         | 1                  | Scale Factor (Default 1000)      |")) << shown;
  const std::string plain = table({"units", "mm", "scale", "1000"});
  // Only the label is searched for, so a row with whatever value would fail.
  EXPECT_EQ(plain.find("| units "), std::string::npos);
  EXPECT_EQ(plain.find("| scale "), std::string::npos);
}

// The information printer of the system lines is forced on; the table's rows and, in XML,
// its element follow the options switch.
TEST_F(MavrinTable, NooptionsLeavesOnlyTheSystemLines) {
  EXPECT_EQ(table({"nooptions"}), "\n  System Information   : Linux\n");
  EXPECT_EQ(table({"nooptions", "progress_xml"}), "<?xml version=\"1.0\" ?>\n<qv_progress>\n</qv_progress>\n");
  // Still 0 with the rows suppressed, so the change to this switch does not hang on the table
  // being shown.
  EXPECT_EQ(tess_options.exploded_views, 0);
}

// With this keyword exploded_views ends at 1, where the default and nooptions runs leave it at 0.
// The ditto row has to stay, so not all reading rows go.
TEST_F(MavrinTable, TdpUploadReplacesTheNxReaderRows) {
  const std::string t = table({"upload_TDP"});
  EXPECT_TRUE(has_line(t, "| TDP upload    | ON                 | Upload files for TDP             |")) << t;
  // Labels without values, so a row fails whether it says ON or OFF. The blank after "| ref_set"
  // keeps it from matching a "| ref_sets" row.
  for (const char* label : {"| read_name ", "| Read Views ", "| ref_set ", "| read_facet ", "| Arrangements "})
    EXPECT_EQ(t.find(label), std::string::npos) << label;
  EXPECT_TRUE(has_line(t, "| ditto         | ON                 | Read Assembly Structure          |"));
  EXPECT_EQ(tess_options.exploded_views, 1);
}

// Lines are given in full with their padding but without the newline. An absent entry rules out
// that exact line only; the same label may still appear with another value, as Surf trimming does
// when its OFF line replaces the ON line.
struct row_case {
  std::vector<std::string> words;
  std::vector<std::string> shown;   // lines the table holds
  std::vector<std::string> absent;  // lines it does not
};

// Some words touch more than their own row: read_pmi also turns on the Read Views and Exploded
// Views rows, and "left|right" is split at the bar into two ref_sets rows beside a ref_set row
// that reads OFF. A word that takes a value is followed by it as a separate argument, such as
// simplify and 0.5.
TEST_F(MavrinTable, KeywordsChangeTheirRows) {
  const std::string textstruct = "| textstruct    | ON                 | Write Structure to an _ps        |";
  const row_case cases[] = {
      {{"binstruct"}, {"| binstruct     | ON                 | Write Structure to an _db        |"}, {textstruct}},
      {{"noditto"}, {"| ditto         | OFF                | Explode Assembly Structure       |"}, {}},
      {{"single", "asd", "rezur5"},
       {"| single        | ON                 | Single precision part required   |",
        "| asd           | ON                 | Convert curves/surfaces to ASD   |",
        "| rezur5        | ON                 | Create REZUR5 database           |"},
       {}},
      {{"simplify", "0.5", "split_brep"},
       {"| simplify_rezur| ON                 | Simplify rational geometry       |",
        "| simplify tol  | 0.5                | Simplify option tolerance        |",
        "| split_brep_fac| ON                 | Split brep faces                 |"},
       {"| split_brep    | ON                 | Split Breps to Faces             |"}},
      {{"ps_attr", "wilkum", "norefit2d", "prep_sols", "ref_assy_write", "no_ext_strip"},
       {"| ps_attr       | ON                 | Write user attributes to _ps     |",
        "| WILKUM        | ON                 | Write Attributes as INSTANCE     |",
        "| norefit2d     | ON                 | Don't refit 2d edges from 3d     |",
        "| prep_sols     | ON                 | Prepare solids                   |",
        "| ref_assy_write| ON                 | Write Reference Assemblies       |",
        "| part ext strip| OFF                | Do not strip part extensions     |"},
       {}},
      // Shown, not applied to the environment.
      {{"env_file", "site.env"}, {"| env_file      | site.env                                              |"}, {}},
      {{"noprep"}, {"| Prepare Solid | OFF                | Don't Prepare solid faces/edges  |"}, {}},
      {{"liteprep"}, {"| Prepare Solid | LITE               | Prepare solid faces/edges (Lite) |"}, {}},
      {{"viewer", "kwq", "quiet", "draft"},
       {"| viewer        | ON                 | Processing for Pelmarine         |",
        "| KWQ option    | ON                 | K/W/Q special processing required|",
        "| quiet         | ON                 | Suppress selective screen output |",
        "| draft         | ON                 | Process ALL drafts               |"},
       {}},
      {{"no_concat_assy", "overwrite", "cops_data", "cops.txt", "base_layer", "3"},
       {"| concat_assy   | OFF                | Assy toplevel name NOT prefixed  |",
        "| delete_parts  | ON                 | Delete existing assembly parts   |",
        "| COPS data file| Required           | Create COPS data in defined file |",
        "|               | cops.txt                                              |",
        "| Base Layer    | 3                  | Out of range layers to base lay  |"},
       {}},
      {{"read_views", "no_read_exploded_views", "fit_view_as_saved", "ignore_std_views"},
       {"| Read Views    | ON                 | Read 3D views                    |",
        "| Exploded Views| OFF                | Don't read exploded views        |",
        "|Fit View Saved | ON                 | Views fitted as saved            |",
        "| Std view Read | OFF                | Ignore standard views            |"},
       {"| Read Views    | OFF                | Don't read 3D views              |"}},
      {{"read_pmi", "pmi_assoc_all"},
       {"| PMI Read      | Rendered           | Read PMI                         |",
        "| PMI assoc     | ALL                | PMI associated to all geometry   |",
        "| Read Views    | ON                 | Read 3D views                    |",
        "| Exploded Views| ON                 | Read exploded views              |"},
       {}},
      {{"no_trim_face_surfs"},
       {"| Surf trimming | OFF                | Surfaces not trimmed to faces    |"},
       {"| Surf trimming | ON                 | All surfaces trimmed to faces    |"}},
      {{"trim_face_surfs_tol", "0.25", "no_mergen", "checksol"},
       {"| Surf trimming | ON                 | Surfaces trimmed, then extended  |",
        "| Extension tol | 0.25               | Surface trim extension           |",
        "| set_mergen    | OFF                | Don't merge entities (MERGEN)    |",
        "| checksol      | ON                 | Check solids when read           |"},
       {}},
      {{"ref_sets", "left|right", "all_layers"},
       {"| ref_set       | OFF                | No reference set processing      |",
        "| ref_sets      | left               | Named reference set              |",
        "| ref_sets      | right              | Named reference set              |",
        "| Part Layers   | OFF                | All layers                       |"},
       {}},
  };
  for (const row_case& c : cases) {
    // The joined keywords go into the trace, so a failure tells which case it came from.
    std::string line;
    for (const auto& w : c.words) line += w + " ";
    SCOPED_TRACE(line);
    // Each case starts from cleared options, so the cases do not depend on their order and a new
    // one can go anywhere in the list.
    const std::string t = table(c.words);
    for (const std::string& l : c.shown) EXPECT_TRUE(has_line(t, l)) << l << "\n" << t;
    for (const std::string& l : c.absent) EXPECT_FALSE(has_line(t, l)) << l;
  }
}

}  // namespace
