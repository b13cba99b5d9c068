// lumbra's options table: the defaults against their goldens, the rows keywords add, drop
// or change, and the source-system row that is written whatever the log's switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/keyword_lumbra.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::scratch_dir;

// Prefix for the expected tables; the tests only read from it.
const std::string kGoldens = std::string(CAD_TESTDATA_DIR) + "/lumbra/";

// Runs the option parser and the table printer inside the test process. Both work on process-wide
// state, such as the log's name and switches, so the fixture resets it before and after each test,
// and table() does so again for each table.
class LumbraTable : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    // The environment is process-wide too, so a value inherited from the shell that started the
    // tests would otherwise stay visible to the code under test.
    unsetenv("QV_PROGRESS");
    reset_options();
    reset_run_state();
    reset_progress_log();
  }
  // The run log holding only the table of "lumbra in.gco out <words>" (an XML log closed).
  std::string table(const std::vector<std::string>& words) {
    // A test may call table() several times. Without this reset, words of the former call, such as
    // progress_xml, could still be in force for the next table.
    reset();
    std::vector<std::string> args = {"lumbra", "in.gco", "out"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must be complete before this loop;
    // growing it afterwards would leave them dangling.
    for (std::string& a : args) argv.push_back(a.data());
    // The closing null follows the convention for argv and is not counted: with no extra words
    // argc is 3 and argv has four entries.
    argv.push_back(nullptr);
    // Passed to the parser first and then to the printer, so both must get the same string.
    std::string mask;
    ::testing::internal::CaptureStdout();
    // What the parser prints is captured and dropped, since only the log's text is compared.
    // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_EQ(parse_options_gco4x(static_cast<int>(args.size()), argv.data(), mask), 0);
    ::testing::internal::GetCapturedStdout();
    // Set after the reset and the parse, directly before the open, so that nothing those steps do
    // to the log's state can replace the name.
    progress_log.name = tmp.file("table.log");
    EXPECT_EQ(open_progress_file(), 0);
    print_options_gco4x(mask);
    // Must come before the close: in an XML log the root element still needs its end tag, without
    // which the text would not parse. The file is read back only after it is closed, when its
    // buffered text has been written out.
    progress_end();
    close_progress_file();
    // Each call uses the same file name, and the tests compare whole texts, so they rely on
    // nothing of an earlier table remaining in the file.
    return read_file(tmp.file("table.log"));
  }
  scratch_dir tmp;
};

// Only the end of the line is anchored. Text before the match is allowed, so a row is also found
// behind a class prefix; a test that must rule out a prefix has to search with a newline in front.
bool has_line(const std::string& text, const std::string& line) {
  return text.find(line + "\n") != std::string::npos;
}

// Rows are compared character by character, so the padding of the cells is part of the expected
// text.
const std::string kFromUg = "| GCO_READ      | FROM UG            |                                  |";
const std::string kClosing = "+---------------+--------------------+----------------------------------+";

TEST_F(LumbraTable, DefaultsMatchTheirGoldens) {
  EXPECT_EQ(table({}), read_file(kGoldens + "options_default.txt"));
  const std::string xml = table({"progress_xml"});
  EXPECT_EQ(xml, read_file(kGoldens + "options_default.xml"));
  // An empty result from parse_xml means the text parsed; otherwise the result appears in the
  // failure message.
  EXPECT_EQ(testsupport::parse_xml(xml), "");
  // Words that lumbra accepts without effect leave the table as it is.
  EXPECT_EQ(table({"alt_messages_off", "ALT_MESSAGES_OFF", "no_level0_msg", "wod", "stroke_debug", "order_domain"}),
            read_file(kGoldens + "options_default.txt"));
}

// The source-system row is not an option row: nooptions drops every row and, in XML, the
// options element, but not it.
TEST_F(LumbraTable, NooptionsStillWritesTheSourceSystemRow) {
  // In plain form the system information line survives nooptions as well; in XML just the prolog,
  // the root element and the source row are left.
  EXPECT_EQ(table({"nooptions", "from_ug"}), "\n  System Information   : Linux\n" + kFromUg + "\n");
  EXPECT_EQ(table({"nooptions", "progress_xml", "from_catia"}),
            "<?xml version=\"1.0\" ?>\n<qv_progress>\n"
            "| GCO_READ      | FROM Catia         |                                  |\n</qv_progress>\n");
  // The counterpart without a source word: no such row appears, so the one above comes from
  // from_ug and not from nooptions.
  EXPECT_EQ(table({"nooptions"}), "\n  System Information   : Linux\n");
}

// In classify mode every option row has its class prefix, the source-system row none; it
// comes last, before the closing line.
TEST_F(LumbraTable, SourceSystemRowHasNoClassPrefix) {
  const std::string t = table({"from_ug", "classify"});
  EXPECT_TRUE(has_line(t, "OPTS : | force_cont    | ON                 | Force Continuity for facet       |")) << t;
  EXPECT_TRUE(has_line(t, "OPTS : " + kClosing)) << t;
  // The newline in front proves that the row starts its line and so has no prefix, which has_line
  // could not show.
  const size_t row = t.find("\n" + kFromUg + "\n");
  // Stops here if the row is missing: npos is the largest size_t, so the later check that the row
  // lies after the options would pass for a row that is not there.
  ASSERT_NE(row, std::string::npos) << t;
  // The last closing line is taken, so an equal border higher up cannot be mistaken for it. The
  // check above has already shown that one exists; otherwise rfind would give npos and this would
  // pass.
  EXPECT_LT(row, t.rfind("OPTS : " + kClosing));
  EXPECT_GT(row, t.find("Force Continuity"));
  // In XML the row stands inside the options element, after the last option.
  const std::string xml = table({"FROM_UG", "progress_xml"});
  EXPECT_EQ(testsupport::parse_xml(xml), "") << xml;
  // One unbroken string from the last option's end to the end tag of the options element, so
  // anything written between them fails the match.
  EXPECT_NE(xml.find("Force Continuity for facet      \"> ON                 </qv_opt>\n" + kFromUg + "\n</qv_options>\n"),
            std::string::npos)
      << xml;
}

// Lines are given without their newline, which has_line adds. An empty list checks nothing.
struct row_case {
  std::vector<std::string> words;
  std::vector<std::string> shown;   // lines the table holds
  std::vector<std::string> absent;  // lines it does not
};

TEST_F(LumbraTable, KeywordsChangeTheirRows) {
  const std::string textstruct = "| textstruct    | ON                 | Write Structure to an _ps        |";
  const std::string force_on = "| force_cont    | ON                 | Force Continuity for facet       |";
  // Words of one case share one table, and a keyword's value follows it. For example, units inches
  // gives 25.4 (millimetres to the inch) and scale 1 gets a row, while units mm gives a factor of
  // 1 and must add no units row. simplify 0.5 makes two rows, one for the switch and one for the
  // tolerance.
  const row_case cases[] = {
      {{"noforce"}, {"| force_cont    | OFF                | Do NOT Force Continuity for facet|"}, {force_on}},
      {{"binstruct"}, {"| binstruct     | ON                 | Write Structure to an _db        |"}, {textstruct}},
      {{"no_ent_messages"}, {"| ent_messages  | OFF                | No entity conversion messages    |"}, {}},
      {{"soltol", "0.5", "edge_tol", "0.05", "soldiags"},
       {"| soltol        | 0.5                | Tolerance for Solid Facetting    |",
        "| edge_tol      | 0.05               | Tolerance for Solid Edges   |",
        "| soldiags      | ON                 | Print solid processing diagnostic|"},
       {}},
      {{"units", "inches", "scale", "1"},
       {"| units         | 25.4               | Units Factor (1.0 = mm.)         |",
        "| scale         | 1                  | Scale Factor (Default 1000)      |"},
       {}},
      {{"units", "mm", "scale", "1000"}, {}, {"| units         | 1                  | Units Factor (1.0 = mm.)         |"}},
      {{"single", "asd", "rezur5", "simplify", "0.5", "split_brep"},
       {"| single        | ON                 | Single precision part required   |",
        "| asd           | ON                 | Convert curves/surfaces to ASD   |",
        "| rezur5        | ON                 | Create REZUR5 database           |",
        "| simplify_rezur| ON                 | Simplify rational geometry       |",
        "| simplify tol  | 0.5                | Simplify option tolerance        |",
        "| split_brep_fac| ON                 | Split brep faces                 |"},
       {}},
      {{"ps_attr", "instance_only", "norefit2d", "prep_sols", "ref_assy_write", "no_ext_strip"},
       {"| ps_attr       | ON                 | Write user attributes to _ps     |",
        "| WILKUM        | ON                 | Write Attributes as INSTANCE     |",
        "| norefit2d     | ON                 | Don't refit 2d edges from 3d     |",
        "| prep_sols     | ON                 | Prepare solids                   |",
        "| ref_assy_write| ON                 | Write Reference Assemblies       |",
        "| part ext strip| OFF                | Do not strip part extensions     |"},
       {}},
      // lumbra's viewer and KWQ texts; env_file shown, not applied.
      {{"viewer", "kwq", "quiet", "draft", "confirm", "2", "env_file", "site.env"},
       {"| viewer        | ON                 | Processing for Pelmarine         |",
        "| KWQ option    | ON                 | KWQ special processing required  |",
        "| quiet         | ON                 | Suppress selective screen output |",
        "| draft         | ON                 | Process ALL drafts               |",
        "| confirm       | ON                 | Create file containing exit code |",
        "| env_file      | site.env                                              |"},
       {}},
      {{"no_concat_assy", "overwrite", "cops_data", "cops.txt", "base_layer", "3", "from", "4", "to", "9"},
       {"| concat_assy   | OFF                | Assy toplevel name NOT prefixed  |",
        "| delete_parts  | ON                 | Delete existing assembly parts   |",
        "| COPS data file| Required           | Create COPS data in defined file |",
        "|               | cops.txt                                              |",
        "| Base Layer    | 3                  | Out of range layers to base lay  |",
        "| from          | 4                  | GCO id to start output from      |",
        "| to            | 9                  | GCO id to end output at          |"},
       {}},
      {{"from_ps"}, {"| GCO_READ      | FROM Parasolid     |                                  |"}, {}},
      {{"from_ideas"}, {"| GCO_READ      | FROM Ideas         |                                  |"}, {}},
      {{"from_proe"}, {"| GCO_READ      | FROM ProEngineer   |                                  |"}, {}},
  };
  for (const row_case& c : cases) {
    std::string line;
    // The joined words name the failing case in gtest's trace.
    for (const auto& w : c.words) line += w + " ";
    SCOPED_TRACE(line);
    const std::string t = table(c.words);
    for (const std::string& l : c.shown) EXPECT_TRUE(has_line(t, l)) << l << "\n" << t;
    for (const std::string& l : c.absent) EXPECT_FALSE(has_line(t, l)) << l;
  }
  // The GCO default and the systems without a row of their own add none.
  for (const char* w : {"from_rezur", "from_inv", "from_catia5", "from_dgn"})
    EXPECT_EQ(table({w}), read_file(kGoldens + "options_default.txt")) << w;
}

}  // namespace
