// tolvane's options table: the defaults against their golden, rows that keywords add or
// replace, the settings the printer changes, and the XML element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/keyword_tolvane.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;

const std::string kGoldens = std::string(CAD_TESTDATA_DIR) + "/tolvane/";

// The options, the run log and the tessellation settings are globals, so the fixture's steps are
// joined by shared state. parse() clears it and fills it from words, and print() writes it to a
// file and returns the text. print() does not reset anything, so a second print() shows what the
// first one changed.
class TolvaneTable : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Runs before and after each test and again at the start of each parse(), so that words from an
  // earlier table cannot add rows to the next one.
  static void reset() {
    reset_progress_log();
    reset_options_tolvane();
  }
  // Parses "tolvane part.prt out.model TITLE <words>".
  void parse(const std::vector<std::string>& words) {
    reset();
    // The four fixed arguments come first, so the words under test start at index 4.
    std::vector<std::string> args = {"tolvane", "part.prt", "out.model", "TITLE"};
    args.insert(args.end(), words.begin(), words.end());
    // The pointers refer to the characters inside args, so args must be complete before this loop:
    // a later insert could move the strings and leave argv dangling.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // Ends the array as main's argv does. The count passed below is args.size(), which leaves this
    // null out: two words give 6.
    argv.push_back(nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(parse_options_tolvane(static_cast<int>(args.size()), argv.data(), mask), 0);
    ::testing::internal::GetCapturedStdout();
  }
  // The run log holding only the table of the settings as they stand (an XML log closed).
  std::string print() {
    // Each print() writes to this same path, and a later print() returns only its own table.
    progress_log.name = tmp.file("table.log");
    EXPECT_EQ(open_progress_file(), 0);
    print_options_tolvane(mask);
    // Taken before progress_end() and the close, so it is the section that print_options_tolvane()
    // itself left behind.
    section_after = progress_log.section;
    progress_end();
    close_progress_file();
    return read_file(tmp.file("table.log"));
  }
  std::string table(const std::vector<std::string>& words) {
    parse(words);
    return print();
  }
  // Handed to the parser and then to the printer. reset() does not clear it, but gtest builds a
  // new fixture for each test.
  std::string mask;
  // Stays -1 until print() has run, so a test cannot mistake an unset value for section 0.
  int section_after = -1;
  testsupport::scratch_dir tmp;
};

// The newline ties the match to the end of a line, so trailing text makes it fail. The start is
// not tied: a line that merely ends with the given text matches too.
bool has_line(const std::string& text, const std::string& line) {
  return text.find(line + "\n") != std::string::npos;
}

TEST_F(TolvaneTable, DefaultsMatchTheirGolden) {
  EXPECT_EQ(table({}), read_file(kGoldens + "options_default.txt"));
}

TEST_F(TolvaneTable, RunRowsOnlyOffTheirDefaults) {
  const std::string shown = table({"units", "25.4", "scale", "1", "mask", "m.msk", "from", "3", "max_nerr", "7"});
  for (const char* line : {
           "| mask          | m.msk                                                 |",
           "| from          | 3                  | GCO id to start output from      |",
           "| units         | 25.4               | Units Factor (1.0 = mm.)         |",
           "| scale         | 1                  | Scale Factor (Default 1000)      |",
           "| max no. err's | 7                  | Maximnum number of err's         |",
       })
    EXPECT_TRUE(has_line(shown, line)) << line << "\n" << shown;
  // Both words are given but name the default values, mm and 1000, so neither may produce a row.
  // Above, 25.4 and 1 did.
  const std::string plain = table({"units", "mm", "scale", "1000"});
  EXPECT_EQ(plain.find("| units "), std::string::npos);
  EXPECT_EQ(plain.find("| scale "), std::string::npos);
}

// The upload row stands for the whole NX read block; the rows from ugdiags on follow.
TEST_F(TolvaneTable, UploadReplacesTheNxReadBlock) {
  const std::string full = table({"rddim_diags", "blank_pmi_numbers", "ugdiags"});
  // The rows are matched byte for byte, including uneven padding and tabs, so a change of spacing
  // in the printer fails here.
  const size_t rddim = full.find("| rddim_diags   | ON                 | Print 2D read diagnostics        |\n");
  const size_t blank = full.find("| Blank PMI Nos| ON                 | Remove brackets and num \t\t\t|\n");
  const size_t ugdiags = full.find("| ugdiags       | ON                 | Print UG diagnostics             |\n");
  // These must stop the test, because the offsets are used in substr() below, which throws when it
  // starts at npos.
  ASSERT_NE(rddim, std::string::npos) << full;
  ASSERT_NE(blank, std::string::npos) << full;
  ASSERT_NE(ugdiags, std::string::npos) << full;
  EXPECT_LT(rddim, blank);
  EXPECT_LT(blank, ugdiags);

  // The same words plus upload_TDP, so the expected text can be cut from the first table: all
  // before rddim, the one upload row, then all from ugdiags on. The blank PMI row lies in the part
  // cut out.
  const std::string upload = table({"rddim_diags", "blank_pmi_numbers", "ugdiags", "upload_TDP"});
  const std::string tdp = "| TDP upload    | ON                 | Upload files for TDP             |\n";
  // Everything between the row before rddim_diags and ugdiags is the one upload row.
  EXPECT_EQ(upload, full.substr(0, rddim) + tdp + full.substr(ugdiags));
  // No Read Views row: the exploded views stay as they were.
  EXPECT_EQ(tess_options.exploded_views, 1);
}

TEST_F(TolvaneTable, ViewsNotReadSwitchExplodedViewsOff) {
  parse({});
  ASSERT_EQ(tess_options.exploded_views, 1);
  // Parsing alone left exploded_views at 1; it is this print that turns it to 0, so the checks
  // must keep this order.
  EXPECT_TRUE(has_line(print(), "| Read Views    | OFF                | No reading of 3D views           |"));
  EXPECT_EQ(tess_options.exploded_views, 0);

  const std::string shown = table({"read_views", "ignore_std_views"});
  EXPECT_EQ(tess_options.exploded_views, 1);
  // Joined into one string so that the search also proves the four rows are adjacent and in this
  // order.
  const std::string rows = "| Read Views    | ON                 | Read 3D views                    |\n"
                           "| Exploded Views| ON                 | Read of 3D exploded view data    |\n"
                           "| Fit View Saved| ON                 | Fit the View As Saved before read|\n"
                           "| Std view Read | OFF                | NO Reading of 3D standard views  |\n";
  EXPECT_NE(shown.find(rows), std::string::npos) << shown;
}

// The pieced rows write their word; a drawing type without a word goes back to 0.
TEST_F(TolvaneTable, PiecedRowsAndUnknownDrawingTypes) {
  const std::string shown =
      table({"draw_line_type", "break", "draw_curve_type", "PHANTOM", "surface_isoparms", "solid",
             "point_type", "+", "plane_boundary", "dot-dash"});
  for (const char* line : {
           "| Draw Line type | Unknown            | Displayed draw line type solid   |",
           "| Draw Curve type | Phantom            | Displayed draw curve type solid  |",
           "| Surf i type   | Solid              | Displayed surface isoparm type   |",
           "| Point type    | + Plus             | Displayed point type             |",
           "| Plane type    | Dot Dashed         | Solid plane boundary type    |",
       })
    EXPECT_TRUE(has_line(shown, line)) << line << "\n" << shown;
  // "break" has no word, so the first print showed Unknown and then set the type to 0. PHANTOM is
  // known and keeps its value 4.
  EXPECT_EQ(tolvane_options.draw_line_type, 0);
  EXPECT_EQ(tolvane_options.draw_curve_type, 4);
  // Prints again without parsing. The type is now 0, its default, so the row is gone.
  EXPECT_EQ(print().find("| Draw Line type"), std::string::npos);
}

TEST_F(TolvaneTable, CatiaModelRows) {
  const std::string shown =
      table({"model_dimension", "500", "mm", "sew_check", "thickness", "0.35", "vossel_min", "0.25", "session",
             "S1", "version", "4.2", "catia_fonts", "f.fnt", "no_routed", "conic_centers", "12", "draw_layer",
             "0", "draw_wr_geo", "no_facet_colour", "noskins", "catia_fillet", "0.5"});
  // Number formats matter here: 0.35 is held in binary as slightly less, so one decimal gives 0.3,
  // while 0.25 prints as 0.2500. A draw_layer of 0 still gets its row.
  for (const char* line : {
           "| file type     | session            | Produce a CATIA sessions file    |",
           "| version       | 4.2                 | Produce a specific   CATIA model |",
           "| mdim          | 500     mm         | Model Dimension Value            |",
           "| vossel_opt    | MIN-PATCH 0.2500   | Refit with minimum patch width   |",
           "| Thickness     | 0.3                | Thickness                        |",
           "| Font file     |                                                 f.fnt !",
           "| Skin Create   | Off                | Create *FAC for open solids      |",
           "| Catia fillet  | ON Tol 0.5         | Recognize and replace fillets    |",
           "| Sew Checking  | ON Tol 0.005       | Check edge sewing to model dim   |",
           "| routed        | OFF                | Dont write routed geometry BREP  |",
           "| conic_centers | ON Layer 12        | Create conic edge centers    |",
           "| facet_colour  | OFF                | Write separate facet colours     |",
           "| draw_layer    | 0                  | Create dimensions on layer       |",
           "| draw_wr_geo   | ON                 | Text writing rule geometric      |",
       })
    EXPECT_TRUE(has_line(shown, line)) << line << "\n" << shown;
}

// The frame is the XML element, written only while the options class is on; the rows are
// option elements of section 3.
TEST_F(TolvaneTable, XmlElementFollowsTheOptionsClass) {
  // Compares the whole log: with the options class off, only the XML declaration and the empty
  // root element remain.
  EXPECT_EQ(table({"progress_xml", "nooptions"}), "<?xml version=\"1.0\" ?>\n<qv_progress>\n</qv_progress>\n");
  EXPECT_EQ(section_after, 0);

  const std::string xml = table({"progress_xml", "units", "25.4"});
  EXPECT_EQ(section_after, 0);
  EXPECT_EQ(testsupport::parse_xml(xml), "");
  const size_t open = xml.find("<qv_options Description=\"Print of Selected and Default Options\">\n");
  // The attributes keep the blank padding of the table's cells, so the spaces inside the quotes
  // are part of the match.
  const size_t units = xml.find("<qv_opt Name=\" units         \"  Description=\" Units Factor (1.0 = mm.)        \"> 25.4");
  const size_t close = xml.find("</qv_options>\n");
  ASSERT_NE(open, std::string::npos) << xml;
  ASSERT_NE(units, std::string::npos) << xml;
  ASSERT_NE(close, std::string::npos) << xml;
  EXPECT_LT(open, units);
  EXPECT_LT(units, close);
  EXPECT_EQ(xml.find("+---"), std::string::npos);
}

}  // namespace
