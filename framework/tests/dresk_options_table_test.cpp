// dresk's options table: golden rows from the row rules, in the plain and the XML form.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/keyword_dresk.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "run_log_fixture.h"
#include "testsupport/test_support.h"

namespace {

// The rows a run without keywords shows: the rows printed always or for a default setting.
const std::vector<std::string> kDreskDefaultTable = {
    "+-----------------------------------------------------------------------+",
    "|     Print of Selected and Default Options                             |",
    "+-----------------------------------------------------------------------+",
    "| Option        | Value              | Description                      |",
    "+---------------+--------------------+----------------------------------+",
    "| concat_assy   | OFF                | Assy toplevel name NOT prefixed  |",
    "| delete_parts  | OFF                | Use pre-existing assembly parts  |",
    "| Polys to tris | ON                 | Convert polygons to tristrips    |",
    "| create_       | OFF                | Dont create material entities -  |",
    "| materials     |                    | store colours on solids          |",
    "| remove_axis_  | OFF                | Create file listing attributes   |",
    "| system_groups |                    |                                  |",
    "| poly_sol      | ON                 | Produce NX facetted solids       |",
    "| wr_attrs      | ON                 | Write attributes to NX           |",
    "| Heal NX bodies| 0.0095             | Tolerance for healing            |",
    "| keep bodies   | OFF                | Remove any extra sewn bodies     |",
    "| Solid Summary | ON                 | Report success count             |",
    "| no_match      | OFF                | Match curves and edges           |",
    "| nocheck       | ON                 | Suppress Parasolid Checking      |",
    "| fix small feat| OFF (default)      | Don't fix small features in solid|",
    "| fix opensolid | OFF (default)      | Don't fix opensolids             |",
    "| pstolmodel    | 3                  | Tolerant Modelling factor        |",
    "| no_brep_prep  | ON                 | Do not prepare brep solids       |",
    "| pssew         | -1                 | Tolerance for Sewing failed brep |",
    "| PS fixup      | ON (default)       | Fix data for PS write            |",
    "| fix degen     | ON (default)       | Fix degenerate faces/edges       |",
    "| face_edge_tol |  0.0000060 Metres  | Face/edge creation tolerance val |",
    "| fix pdegen    | OFF (default)      | Dont fix partially degen surfaces|",
    "|validate_solid | OFF (default)      | Dont Run validate solid          |",
    "| keep bodies   | ON                 | Keep all extra sewn bodies       |",
    "| repair bodies | ON                 | Attempt PS repair on bodies      |",
    "| Surf Monikers | ON                 | Use surface ids for face monikers|",
    "+---------------+--------------------+----------------------------------+",
    "",
};

// Adds a reset of the dresk options around the base fixture's run log. Options are shared state,
// so words parsed in one test would otherwise still be in force in the next.
class DreskOptionsTable : public RunLogTest {
 protected:
  void SetUp() override {
    RunLogTest::SetUp();
    reset_options_dresk();
  }
  void TearDown() override {
    reset_options_dresk();
    RunLogTest::TearDown();
  }
  // Feeds command words to the parser as a run would. The mask name it yields is dropped, so a
  // test that wants a mask row passes the name to print_options_dresk itself. Captured output is
  // thrown away to keep the parser's messages out of the test report.
  void parse(const std::vector<std::string>& words) {
    std::string mask;
    testing::internal::CaptureStdout();
    parse_options_dresk(words, mask);
    testing::internal::GetCapturedStdout();
  }
  // The table part of a plain log: from its first border on.
  std::vector<std::string> table() {
    std::vector<std::string> lines = log_lines();
    // The rfind call with position 0 is a prefix test. Without any border the index runs to the
    // end and the result is an empty vector, which fails a comparison rather than reading past the
    // lines.
    size_t i = 0;
    while (i < lines.size() && lines[i].rfind("+---", 0) != 0) ++i;
    return std::vector<std::string>(lines.begin() + (long)i, lines.end());
  }
};

TEST_F(DreskOptionsTable, DefaultsPlain) {
  open_log();
  print_options_dresk("");
  std::vector<std::string> t = table();
  EXPECT_EQ(t, kDreskDefaultTable);
  // Each row is two edge characters around 71, made of cells of 15, 20 and 34 with two separators,
  // so 73 in all. The empty row is the blank line that ends the table.
  for (const std::string& row : t) EXPECT_TRUE(row.empty() || row.size() == 73) << row;
}

TEST_F(DreskOptionsTable, ChosenRowsAndNoReaderRows) {
  parse({"in", "out", "psver", "371", "viewer", "wireframe_edges", "mask", "m.msk", "confirm", "2"});
  read_options.wireframe_edges = 1;  // set directly: dresk has no keyword for it
  open_log();
  print_options_dresk("m.msk");
  std::vector<std::string> t = table();
  // Compares whole rows, so padding and column positions count as well as the words.
  auto has = [&](const std::string& row) {
    for (const auto& l : t)
      if (l == row) return true;
    return false;
  };
  // The mask row has no separator after the value: the name runs on through the description
  // column.
  EXPECT_TRUE(has("| mask          | m.msk                                                 |"));
  EXPECT_TRUE(has("| viewer        | ON                 | Processing for Tornhaven         |"));
  EXPECT_TRUE(has("| confirm       | ON                 | Create file containing exit code |"));
  // The word 371 is shown with a point before its last digit, as 37.1.
  EXPECT_TRUE(has("| psver         | 37.1               | Parasolid transmit file version  |"));
  // The option is on at this point, so a row for it would appear if the table had one.
  for (const auto& l : t) EXPECT_EQ(l.find("wireframe"), std::string::npos) << l;
}

TEST_F(DreskOptionsTable, DefaultsXml) {
  open_log(true);
  print_options_dresk("");
  // Ends the log before it is read, because the whole text must parse as one XML document below.
  progress_end();
  std::string doc = log_text();
  std::vector<std::string> elements, texts;
  std::vector<std::map<std::string, std::string>> attrs;
  // An empty string means the parse succeeded. The three vectors run in parallel: index i is the
  // same element in each.
  ASSERT_EQ(testsupport::parse_xml(doc, &elements, &texts, &attrs), "") << doc;
  // One qv_opt per table row of the plain form, name and value from its first two cells.
  std::vector<std::pair<std::string, std::string>> want;
  // Rows 0 to 4 are the title, the column heads and their borders. The upper bound leaves out the
  // closing border and the empty last row.
  for (size_t i = 5; i + 2 < kDreskDefaultTable.size(); ++i) {
    const std::string& row = kDreskDefaultTable[i];
    auto trim = [](std::string s) {
      size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
      return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    // Character 0 is the edge, 1 to 15 the name, 16 a separator and 17 to 36 the value. A
    // continuation row counts too: the one under create_ gives "materials" with an empty value.
    want.emplace_back(trim(row.substr(1, 15)), trim(row.substr(17, 20)));
  }
  std::vector<std::pair<std::string, std::string>> got;
  for (size_t i = 0; i < elements.size(); ++i)
    if (elements[i] == "qv_opt") {
      std::string name = attrs[i]["Name"];
      size_t a = name.find_first_not_of(' '), b = name.find_last_not_of(' ');
      // Only the name is trimmed here; the text is compared as the parser returned it.
      got.emplace_back(a == std::string::npos ? "" : name.substr(a, b - a + 1), texts[i]);
    }
  // Order and repeats matter, since "keep bodies" stands in the table twice with different values.
  EXPECT_EQ(got, want);
  EXPECT_NE(doc.find("<qv_options Description=\"Print of Selected and Default Options\">"),
            std::string::npos);
  EXPECT_NE(doc.find("</qv_options>"), std::string::npos);
}

TEST_F(DreskOptionsTable, NoOptionsWritesNoTable) {
  parse({"in", "out", "nooptions"});
  open_log();
  print_options_dresk("");
  // Other log lines may be present, so the test looks for the cell separator and not for an empty
  // log.
  for (const auto& l : log_lines()) EXPECT_EQ(l.find('|'), std::string::npos) << l;
  // Starts again with a fresh log state so that the XML form can be opened under its own name.
  reset_progress_log();
  parse({"in", "out", "nooptions"});
  progress_log.name = dir.file("x.log");
  open_log(true);
  print_options_dresk("");
  // This text also begins qv_options, so one search rules out both the rows and the element around
  // them.
  EXPECT_EQ(log_text().find("qv_opt"), std::string::npos);
}

}  // namespace
