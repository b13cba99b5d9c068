// The entity report: rows and their subordinate variants on the screen and in the log
// (plain, classified, XML), LIST_ENTITIES levels and listings, "No entities found", and
// the analysis and simplification that follow the table.
#include "gco/entity_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/check_services.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/design.h"
#include "gco/records/design_instance.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/typed_attributes.h"
#include "gco/records/view_3d.h"
#include "support/fixtures.h"
#include "support/fixtures_blockops.h"
#include "support/record_test_log.h"
#include "testsupport/test_support.h"

namespace {

// "  <name padded to 14>" then the values, each padded to 8, joined as the row forms say.
std::string pad(const std::string& s, size_t n) {
  // The size is compared before subtracting because the difference of two size_t values would wrap
  // for a name longer than n; such a name is returned uncut.
  return s + std::string(n > s.size() ? n - s.size() : 0, ' ');
}
// The form for a kind with no subordinate entities: the last column is left out, but the padding
// after the second number stays. Trailing blanks therefore matter in the comparisons.
std::string row(const std::string& name, int total, int standalone) {
  return "  " + pad(name, 14) + pad(std::to_string(total), 8) + " " +
         pad(std::to_string(standalone), 8) + "\n";
}
// The form for a kind with no standalone entities. The 13 blanks stand for the separator (1), the
// empty standalone column (8) and the gap (4), so the subordinate number starts at column 37, as
// it does in row3.
std::string row_all_sub(const std::string& name, int total, int sub) {
  return "  " + pad(name, 14) + pad(std::to_string(total), 8) + std::string(13, ' ') +
         pad(std::to_string(sub), 8) + "\n";
}
std::string row3(const std::string& name, int total, int standalone, int sub) {
  return "  " + pad(name, 14) + pad(std::to_string(total), 8) + " " +
         pad(std::to_string(standalone), 8) + "    " + pad(std::to_string(sub), 8) + "\n";
}
// One line of a listing under a row, with the name indented by 23 and the number left-aligned in
// 8.
std::string value_line(const std::string& name, int v) {
  return std::string(23, ' ') + pad(name, 14) + pad(std::to_string(v), 8) + "\n";
}

const std::string kRule = "      +----------------------------------+\n";
// Holds the heading without the blank line that comes before it; the tests put " \n" in front
// themselves.
const std::string kTableHead =
    "  List of entities :-\n"
    "  -----------------------\n"
    "  Type         Total    Standalone  Subordinate\n"
    "  -----------  -------  ----------  -----------\n";
const std::string kClosing = "  -----------  -------  ----------  -----------\n  \n";

// Each test fills the block, sets options or the environment, and calls report(). The report reads
// global options and remembers across calls what it has already done, so that state is reset
// before each test.
class EntityReport : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    reset_run_state();
    reset_entity_report_state();
    // With no hooks installed the checking passes count as not available, which is the starting
    // point of the simplification test.
    install_check_services(nullptr);
    // A value inherited from the shell would add listings and break the exact comparisons.
    unsetenv("LIST_ENTITIES");
  }
  void TearDown() override {
    // Runs after a failed ASSERT too, so the tests need not free the block themselves.
    free_gco_block(&block);
    install_check_services(nullptr);
    unsetenv("LIST_ENTITIES");
  }
  // Runs the report; the screen text. The log text is log.text().
  std::string report() {
    testing::internal::CaptureStdout();
    // The return value is kept in a member because the function itself returns the screen text.
    result = list_gco_entities(&block);
    return testing::internal::GetCapturedStdout();
  }
  // The first sub points are made subordinate ('g') and the rest standalone ('n'); add_points(10,
  // 4) gives 6 standalone and 4 subordinate.
  void add_points(int n, int sub) {
    for (int i = 0; i < n; ++i)
      fixtures::add_entity(&block, GCO_POINT, i < sub ? 'g' : 'n', create_point(-1));
  }
  // The report gets this block by address and may change it: it can set the count to zero, add a
  // view or attach attributes.
  gco_block block;
  int result = 0;
};

TEST_F(EntityReport, RowVariantsOnScreenAndInTheLog) {
  // The three row forms for ten points: 4 subordinate prints all three numbers, 0 drops the
  // subordinate column, and 10 leaves the standalone column blank.
  struct variant {
    int sub;
    std::string line;
  } cases[] = {{4, row3("Points", 10, 6, 4)},
               {0, row("Points", 10, 10)},
               {10, row_all_sub("Points", 10, 10)}};
  for (const variant& c : cases) {
    SCOPED_TRACE(c.sub);
    // Empties the block so that the points of the previous case are not counted again.
    free_gco_block(&block);
    add_points(10, c.sub);
    record_test_log log;
    const std::string screen = report();
    EXPECT_EQ(screen, " \n" + kTableHead + c.line + kClosing);
    EXPECT_EQ(log.text(), " \n" + kTableHead + c.line + kClosing);
    // Counting leaves the block as it was when at least one row is printed.
    EXPECT_EQ(block.count, 10);
  }
}

TEST_F(EntityReport, RowsCountTheirKinds) {
  // Slots that are never counted: a negative id, no header, types 0, 5, 12, 13.
  add_points(2, 1);
  fixtures::add_entity(&block, GCO_POINT, 'n', create_point(-1), -999);
  grow_gco_block(&block, 1);
  // Raising the count without filling the slot gives an entry inside the counted range that has no
  // header.
  block.count++;  // a slot never used
  fixtures::add_entity(&block, GCO_DESIGN, 'n', create_design(-1));
  // Two dimensions: the type-11 one adds to the total only.
  fixtures::add_entity(&block, GCO_DIMENSION, 'g', nullptr);
  gco::dimension2* d2 = create_dimension2(-1);
  d2->sub_type = 3;
  fixtures::add_entity(&block, GCO_DIMENSION2, 'g', d2);
  gco::dimension2* rough = create_dimension2(-1);
  // Dimension type 14 moves this annotation out of the dimensions and into the roughness row.
  rough->dim_type = 14;
  fixtures::add_entity(&block, GCO_DIMENSION2, 'g', rough);
  fixtures::add_detail_with_dittos(&block);
  record_test_log log;
  const std::string screen = report();
  // Points are the two added first plus the subordinate one inside the detail, so 3, 1, 2. Both
  // dimensions are subordinate, yet the row reads 2, 1, 1, because the type-11 one raises the
  // total alone and so shows up as standalone. Details print a total with no split.
  EXPECT_EQ(screen, " \n" + kTableHead + row3("Points", 3, 1, 2) + row_all_sub("Lines", 1, 1) +
                        "  Details       1       \n" + row3("Dittos", 2, 1, 1) +
                        row3("Dimensions", 2, 1, 1) + row_all_sub("Roughness", 1, 1) + kClosing);
  // The log spells one row differently.
  EXPECT_NE(log.text().find(row_all_sub("Rougnness", 1, 1)), std::string::npos);
  EXPECT_EQ(log.text().find("Roughness"), std::string::npos);
}

// A type-37 annotation's row is chosen by its kind; the variant code within the kind (texts
// are read with -1) plays no part.
TEST_F(EntityReport, AnnotationRowsFollowTheirKind) {
  struct kind_case {
    int dim_type, sub_type;
    const char* row;
  } cases[] = {{9, -1, "Texts"},      {23, 0, "Texts"},     {10, -1, "GDT"},
               {0, 9, "Dimensions"},  {8, 10, "Dimensions"}, {16, -1, "Dimensions"},
               {24, 99, "Dimensions"}, {14, -1, "Roughness"}, {11, 0, "Datum"},
               {12, 3, "Datum"},       {13, 9, "Symbols"},    {15, 1, "Symbols"},
               {22, -1, "Symbols"},    {33, 14, "Symbols"}};
  for (const kind_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dim_type) + "/" + std::to_string(c.sub_type));
    free_gco_block(&block);
    gco::dimension2* d = create_dimension2(-1);
    d->dim_type = c.dim_type;
    d->sub_type = c.sub_type;
    fixtures::add_entity(&block, GCO_DIMENSION2, 'n', d);
    record_test_log log;
    // Comparing the whole screen also proves that the annotation is not counted in a second row.
    EXPECT_EQ(report(), " \n" + kTableHead + row(c.row, 1, 1) + kClosing);
  }
}

TEST_F(EntityReport, NothingCountedSetsTheCountToZero) {
  fixtures::add_entity(&block, GCO_DESIGN, 'n', create_design(-1));
  fixtures::add_entity(&block, GCO_DESIGN_INSTANCE, 'n', create_design_instance(-1));
  record_test_log log;
  const std::string screen = report();
  // Designs and design instances belong to no row, so a block holding just these counts as empty:
  // the report drops its contents and returns 0.
  EXPECT_EQ(block.count, 0);
  EXPECT_EQ(result, 0);
  // The screen indents this message by two blanks, the log does not.
  EXPECT_EQ(screen, " \n" + kTableHead + "  No entities found\n" + kClosing);
  EXPECT_EQ(log.text(), " \n" + kTableHead + "No entities found\n" + kClosing);
  // The two records were released (the leak check of the sanitizer build sees it).
  EXPECT_EQ(block.slots[0].record, nullptr);

  // A negative count stands for a read that failed. It is returned as the result, and the error
  // line goes to both outputs.
  block.count = -1;  // a failed read
  record_test_log log2;
  const std::string failed = report();
  EXPECT_EQ(result, -1);
  EXPECT_NE(failed.find("  Error in reading model\n"), std::string::npos);
  EXPECT_NE(log2.text().find("  Error in reading model\n"), std::string::npos);
  // Puts an ordinary count back before TearDown frees the block.
  block.count = 0;
}

TEST_F(EntityReport, ReadStatusLineOnTheScreenOnly) {
  add_points(1, 0);
  run_status.read_status = 1;
  record_test_log log;
  const std::string screen = report();
  // Position 0 shows that the status line comes before the table heading and not just somewhere on
  // the screen.
  EXPECT_EQ(screen.find(" \n  Read errors found - see progress file\n \n  List of entities"), 0u);
  EXPECT_EQ(log.text().find("Read errors"), std::string::npos);
}

TEST_F(EntityReport, ListEntitiesLevel) {
  // Set but empty means level 2, which differs from unset (0). The whole value has to be a number
  // that is not negative: "2a" gives 0, not 2.
  struct level_case {
    const char* value;  // null: unset
    int level;
  } cases[] = {{nullptr, 0}, {"", 2}, {"1", 1}, {"3", 3}, {"2a", 0}, {"x", 0}, {"-1", 0}};
  for (const level_case& c : cases) {
    if (c.value)
      setenv("LIST_ENTITIES", c.value, 1);
    else
      unsetenv("LIST_ENTITIES");
    EXPECT_EQ(list_entities_level(), c.level) << (c.value ? c.value : "unset");
  }
}

TEST_F(EntityReport, ListingsOfTheCubeAndTheDittos) {
  fixtures::add_cube(&block);
  fixtures::add_detail_with_dittos(&block);
  // A cube has 6 faces on 6 planes, 12 edges on 12 lines, and 8 vertices.
  const std::string solid_counts = value_line("Faces", 6) + value_line("Planes", 6) +
                                   value_line("Edges", 12) + value_line("Lines", 12) +
                                   value_line("Vertices", 8);
  const std::string ditto_line = "        2       (1   sub) Dittos  -  Detail 'BOLT'\n";

  setenv("LIST_ENTITIES", "1", 1);
  record_test_log log;
  std::string screen = report();
  // Level 1 sums over the solids of the block, so the heading carries no number; level 2 lists
  // each solid under its own, as in "Bsolid (1)".
  const std::string level1 =
      row("Bsolids", 1, 1) + kRule + "        Bsolid   \n" + solid_counts + kRule + "\n";
  EXPECT_NE(screen.find(level1), std::string::npos) << screen;
  EXPECT_NE(log.text().find(level1), std::string::npos);
  EXPECT_NE(screen.find(row3("Dittos", 2, 1, 1) + kRule + ditto_line + kRule + "\n"),
            std::string::npos);
  // The members of a detail belong to level 2 and must not show up here.
  EXPECT_EQ(screen.find("Detail 'BOLT' -"), std::string::npos);

  setenv("LIST_ENTITIES", "", 1);  // level 2
  record_test_log log2;
  screen = report();
  EXPECT_NE(screen.find(kRule + "        Bsolid (1)   \n" + solid_counts + kRule),
            std::string::npos);
  // The detail made by the fixture holds one point and one line, which are the subordinate
  // entities its members are listed as.
  EXPECT_NE(screen.find(ditto_line + "\n          Detail 'BOLT' -\n" + value_line("Points", 1) +
                        value_line("Lines", 1) + kRule),
            std::string::npos)
      << screen;
}

// A detail's annotations are counted by kind: dimensions, texts (with GDT) and the others.
TEST_F(EntityReport, DetailMembersCountAnnotationsByKind) {
  const int kinds[4][2] = {{9, -1}, {10, -1}, {0, 9}, {14, 10}};  // dim_type, sub_type
  std::vector<int32_t> members;
  for (const auto& k : kinds) {
    gco::dimension2* d = create_dimension2(-1);
    d->dim_type = k[0];
    d->sub_type = k[1];
    // The ids are collected while adding, because the detail created below refers to its members
    // by id.
    members.push_back(fixtures::add_entity(&block, GCO_DIMENSION2, 'g', d));
  }
  const int det = fixtures::add_entity(&block, GCO_DETAIL, 'n',
                                       create_detail(2700, (int)members.size(), members.data()));
  // The tag supplies the name printed in quotes for the detail.
  add_tag_attr(&block, det, "NOTE");
  // Three rows of four values: unit axes with a zero offset, so the ditto leaves the detail where
  // it is.
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  fixtures::add_entity(&block, GCO_DITTO, 'n', create_ditto(2710, det, 1.0, t));
  setenv("LIST_ENTITIES", "", 1);  // level 2
  record_test_log log;
  const std::string screen = report();
  // The kinds 9 and 10 both count as texts (2), 0 as a dimension (1) and 14 as another annotation
  // (1), which sums to 4. The ditto is standalone, so its line has no "sub" part.
  EXPECT_NE(screen.find("        1       Dittos  -  Detail 'NOTE'\n\n          Detail 'NOTE' -\n" +
                        value_line("Dimensions", 1) + value_line("Texts", 2) +
                        value_line("Other annots", 1) + value_line("Annotations", 4) + kRule),
            std::string::npos)
      << screen;
}

TEST_F(EntityReport, DittoOfADetailWithoutATag) {
  fixtures::detail_ids ids = fixtures::add_detail_with_dittos(&block);
  // Removes the attribute at index 0 of the detail, its tag. The report then names the id in an
  // error line and goes on with 'BLANK' as the name.
  delete_attribute(&block, ids.detail, 0);
  setenv("LIST_ENTITIES", "1", 1);
  record_test_log log;
  const std::string screen = report();
  EXPECT_NE(
      screen.find("Error getting gco detail name for gco id " + std::to_string(ids.detail) + "\n"),
      std::string::npos);
  EXPECT_NE(screen.find("Detail 'BLANK'"), std::string::npos);
}

TEST_F(EntityReport, ClassifiedLogLeadsRowsWithListPrefix) {
  add_points(3, 1);
  record_test_log log;
  progress_log.classify = 1;
  report();
  // The classified log puts its prefix in front of an otherwise unchanged row, here 3 points of
  // which 1 is subordinate.
  EXPECT_NE(log.text().find("LIST : " + row3("Points", 3, 2, 1)), std::string::npos) << log.text();
}

TEST_F(EntityReport, XmlLogHoldsOneListElementPerRow) {
  fixtures::add_cube(&block);
  add_points(4, 4);
  record_test_log log;
  progress_log.xml = 1;
  report();
  // The log text is a fragment without a root, so it is wrapped in one before parsing.
  const std::string doc = "<qv_progress>\n" + log.text() + "</qv_progress>\n";
  std::vector<std::string> elements;
  std::vector<std::map<std::string, std::string>> attrs;
  ASSERT_EQ(testsupport::parse_xml(doc, &elements, nullptr, &attrs), "") << doc;
  std::map<std::string, std::map<std::string, std::string>> rows;
  int entities = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i] == "qv_entities") ++entities;
    // elements and attrs run in parallel, one attribute map per element; the rows are keyed by
    // Type so that their order does not matter.
    if (elements[i] == "qv_list") rows[attrs[i]["Type"]] = attrs[i];
  }
  EXPECT_EQ(entities, 1);
  EXPECT_EQ(elements.size(), 2u + 7u);  // the root, qv_entities, seven rows and no heading
  // Four subordinate points were added above; the fifth, a standalone one, comes with the cube.
  EXPECT_EQ(rows["Points"]["Total"], "5");
  EXPECT_EQ(rows["Points"]["Standalone"], "1");
  EXPECT_EQ(rows["Points"]["Subordinate"], "4");
  // The XML form writes a zero where the plain table leaves the column out or blank.
  EXPECT_EQ(rows["Bsolids"]["Subordinate"], "0");
  EXPECT_EQ(rows["Edges"]["Standalone"], "0");
  EXPECT_EQ(rows["Edges"]["Subordinate"], "12");
}

int simplify_result = 0;
int simplify_calls = 0;
gco_block* simplified_block = nullptr;
// Stands in for the simplification pass. It is installed as a plain function, so the test sets its
// result and reads back its calls through the variables above. The two numeric arguments are
// ignored.
int fake_simplify(gco_block* b, double, double) {
  ++simplify_calls;
  simplified_block = b;
  return simplify_result;
}

TEST_F(EntityReport, SimplificationAndAnalysisFollowTheTable) {
  add_points(1, 0);
  brep_options.simplify_edges = 1;
  {
    record_test_log log;
    const std::string screen = report();  // no checking subsystem in this build
    // Without a hook, the missing pass is logged first and then the failure of the simplification
    // step, while the report still finishes.
    EXPECT_NE(log.text().find("simplify_gco_block - B-rep checking not available in this build"),
              std::string::npos);
    EXPECT_NE(log.text().find("Error simplifying solids\n"), std::string::npos);
  }
  check_services_hooks hooks;
  hooks.simplify_gco_block = fake_simplify;
  install_check_services(&hooks);
  // A positive result has the table printed again after the message, so its heading appears twice.
  // With 0 there is nothing new to show, and one table is enough.
  struct simplify_case {
    int result;
    const char* screen_line;
    int tables;
  } cases[] = {{2, "  Following simplification:-\n", 2},
               {0, "  No entities have been simplified\n", 1}};
  for (const simplify_case& c : cases) {
    SCOPED_TRACE(c.result);
    simplify_result = c.result;
    simplify_calls = 0;
    record_test_log log;
    const std::string screen = report();
    EXPECT_EQ(simplify_calls, 1);  // the second table does not simplify again
    EXPECT_EQ(simplified_block, &block);  // the block itself, so the pass may grow it
    EXPECT_NE(screen.find(c.screen_line), std::string::npos);
    int tables = 0;
    // Counts the headings; searching on from p + 1 keeps the loop from finding the same one again.
    for (size_t p = screen.find("List of entities"); p != std::string::npos;
         p = screen.find("List of entities", p + 1))
      ++tables;
    EXPECT_EQ(tables, c.tables);
    // The option must read 1 again after the report, even though the second table was made without
    // simplifying.
    EXPECT_EQ(brep_options.simplify_edges, 1);
  }
  // Simplification is turned off so that the message below can come from the analysis alone. The
  // installed hooks fill in simplification and nothing else, so analysis is still not available.
  brep_options.simplify_edges = 0;
  run_options.analyse = 1;
  record_test_log log;
  report();
  EXPECT_NE(log.text().find("analyse_gco_block - B-rep checking not available in this build"),
            std::string::npos);
}

TEST_F(EntityReport, CheckPointSummaryOfFacesUnderSurfaceCheck) {
  const fixtures::cube_ids ids = fixtures::add_cube(&block);
  // Three check points on the first face; the closest pair is 0.25 apart.
  const double pts[3][5] = {{0, 0, 0, 0, 0}, {0, 0.25, 0, 0, 0}, {0, 1, 1, 0, 0}};
  for (const auto& p : pts)
    add_double_arr_attribute_k_u(&block, ids.faces[0], 241103, "FACET_POINT", 3, p, 'k');
  // The summary belongs to the surface check and needs these options set.
  brep_options.surf_check = 1;
  brep_options.surf_check_diags = 2;
  record_test_log log;
  report();
  const std::string text = log.text();
  EXPECT_NE(text.find("<CHCK>| Body Id    | Face Id |  SurfType  |  No. of points    |"),
            std::string::npos);
  // Ids are printed with 100 added, so slot 4 would read 104. The format %-10.10s both pads and
  // cuts the surface type to ten characters, which keeps the columns aligned.
  char row_line[128];
  std::snprintf(row_line, sizeof row_line, "<CHCK>|  %-7d   | %-7d | %-10.10s | %7d           |",
                100 + ids.solid, 100 + ids.faces[0], "PLANE ", 3);
  EXPECT_NE(text.find(row_line), std::string::npos) << text;
  EXPECT_NE(text.find("Max dist between adjacent points = 0.250000"), std::string::npos);
  EXPECT_NE(text.find("NO READ errors have been reported"), std::string::npos);
}

TEST_F(EntityReport, ColourChangeIsCheckedOnceAndSetsColourAttributes) {
  const int p = fixtures::add_entity(&block, GCO_POINT, 'n', create_point(-1));
  // The point starts with a colour of its own, which the change has to overwrite.
  add_colour_attr(&block, p, 0, 3);
  const int fs = fixtures::add_entity(&block, GCO_FSOL, 'n', create_fsol(2851, 3, 2));
  gco::dimension2* dim = create_dimension2(-1);
  dim->dim_type = 1;
  // The symbol count has to match the array allocated on the next line, as the colour is also set
  // on each terminator symbol.
  dim->nsymbols = 1;
  dim->term_symbols = new gco::dim2_symbol* [1] { new gco::dim2_symbol };
  const int dm = fixtures::add_entity(&block, GCO_DIMENSION2, 'n', dim);
  write_options.entity_colour[0] = 1;
  write_options.entity_colour[1] = 2;
  write_options.entity_colour[2] = 3;
  record_test_log log;
  report();
  // The second call goes into the same log, so a repeated colour change would show there as a
  // second line.
  report();
  int32_t system = 0, number = 0;
  ASSERT_EQ(get_colour_attr(&block, p, &system, &number), 0);
  EXPECT_EQ(system, 100);
  // Red, green and blue take one byte each: 1 * 65536 + 2 * 256 + 3 = 66051.
  EXPECT_EQ(number, 65536 + 2 * 256 + 3);
  const auto* f = static_cast<const gco::fsol*>(block.slots[fs].record);
  // A facetted solid takes the colour in its facets. The last of its two facets is checked, and
  // the solid itself gains no colour attribute.
  EXPECT_EQ(f->facets[1].facet_attr, number);
  EXPECT_EQ(static_cast<const gco::dimension2*>(block.slots[dm].record)->term_symbols[0]->colour,
            number);
  EXPECT_EQ(get_colour_attr(&block, fs, &system, &number), -1);  // none added
  const std::string text = log.text();
  const std::string line = "INFO : colour change [1 2 3] applied to entities\n";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find(line), text.rfind(line));  // only on the first call

  // Forgets that the colour was already handled; without this the invalid value would not be
  // looked at.
  reset_entity_report_state();
  write_options.entity_colour[2] = -5;
  record_test_log log2;
  report();
  EXPECT_NE(log2.text().find("     :    Invalid RGB values supplied [1 2 -5]\n"),
            std::string::npos);
}

TEST_F(EntityReport, ListingsOfFacettedPrimitiveAndCsgSolids) {
  fixtures::add_entity(&block, GCO_FSOL, 'n', create_fsol(2851, 8, 12));
  fixtures::add_entity(&block, GCO_FSOL, 'n', create_fsol(2851, 4, 2));
  // A facetted solid carrying the integer attribute 40003 is in no row and no listing.
  const int hidden = fixtures::add_entity(&block, GCO_FSOL, 'n', create_fsol(2851, 100, 100));
  add_int_attribute_u(&block, hidden, 40003, "HIDDEN", 1);
  fixtures::add_entity(&block, GCO_FSOL2, 'n', create_fsol2(2861, 3, 1));
  fixtures::add_entity(&block, GCO_PSOL, 'n', create_psol(2600, 14));
  fixtures::add_entity(&block, GCO_PSOL, 'n', create_psol(2600, 15));
  fixtures::add_entity(&block, GCO_PSOL, 'g', create_psol(2600, 14));
  // Three solids with 2, 3 and 2 operations. The operator array has three integers per operation,
  // hence its size of 3 * n.
  for (int n : {2, 3, 2}) {
    std::vector<int32_t> opers(3 * (size_t)n, 0), ids((size_t)n, 0);
    fixtures::add_entity(&block, GCO_CSOL, 'n',
                         create_csol(2800, n, opers.data(), ids.data(), 0, nullptr));
  }
  setenv("LIST_ENTITIES", "1", 1);
  record_test_log log;
  std::string screen = report();
  // Level 1 adds up the two visible solids: 8 + 4 = 12 vertices and 12 + 2 = 14 facets. The hidden
  // one would add 100 to each.
  EXPECT_NE(screen.find(row("Fsolids", 2, 2) + kRule + "        Fsolids  \n" +
                        value_line("Vertices", 12) + value_line("Facets", 14) + kRule),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find(row("Fsolids2", 1, 1) + kRule + "        Fsolids2  \n" +
                        value_line("Vertices", 3) + value_line("Facets", 1) + kRule),
            std::string::npos);
  // Primitives are grouped by type, standalone or not: the two of type 14 are 'Volume' and the one
  // of type 15 is 'Isol'.
  EXPECT_NE(screen.find(row3("Primitives", 3, 2, 1) + kRule +
                        "        2       Primitives  -  Type 'Volume'\n"
                        "        1       Primitives  -  Type 'Isol'\n" +
                        kRule),
            std::string::npos)
      << screen;
  // 2 + 3 + 2 = 7 operations.
  EXPECT_NE(screen.find(kRule + "        3       CSGsols  -  7   operations in total\n" + kRule),
            std::string::npos);

  setenv("LIST_ENTITIES", "2", 1);
  record_test_log log2;
  screen = report();
  EXPECT_NE(screen.find("        Fsolid (1)   \n" + value_line("Vertices", 8) +
                        value_line("Facets", 12) + "        Fsolid (2)   \n"),
            std::string::npos);
  // A third number would mean that the solid with attribute 40003 had been listed.
  EXPECT_EQ(screen.find("Fsolid (3)"), std::string::npos);
  // Level 2 groups the CSG solids by their number of operations instead of summing: two have 2 and
  // one has 3.
  EXPECT_NE(screen.find("        2       CSGsols  -  2   operations each\n"
                        "        1       CSGsols  -  3   operations each\n"),
            std::string::npos);
}

TEST_F(EntityReport, HtmlTableOfTheRows) {
  testsupport::scratch_dir dir;
  // A file name in this global turns the HTML table on.
  entity_table_html_file = dir.file("entities.html");
  add_points(3, 3);
  fixtures::add_detail_with_dittos(&block);
  record_test_log log;
  report();
  const std::string html = testsupport::read_file(entity_table_html_file);
  EXPECT_EQ(html.find("<style type=\"text/css\">\n"), 0u);
  EXPECT_NE(html.find("</style>\n<table class=\"corvane1\">\n<tr>\n<th>Type       </th><th>Total"
                      "      </th><th>Standalone </th><th>Subordinate</th>\n</tr>\n"),
            std::string::npos);
  // No standalone entities: "-"; the total-only row shows its total as subordinate.
  EXPECT_NE(html.find("<tr><td align=right>Points</td><td align=right>4</td><td align=right>-</td>"
                      "<td align=right>4</td></tr>\n"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<tr><td align=right>Details</td><td align=right>1</td><td align=right>-"
                      "</td><td align=right>1</td></tr>\n"),
            std::string::npos);
  // Dittos are the last row here, so the end of the table follows directly.
  EXPECT_NE(html.find("<tr><td align=right>Dittos</td><td align=right>2</td><td align=right>1</td>"
                      "<td align=right>1</td></tr>\n</table>\n"),
            std::string::npos);
  // The name is global, so it is cleared to keep later reports from writing the table as well.
  entity_table_html_file.clear();
}

// The report's follow-on listings on one small assembly: a top-level ditto of ASSY, whose
// detail holds two dittos of PART. The visibility-state view is made before counting,
// the bill of materials runs once per process, and the attribute file is written.
TEST_F(EntityReport, FollowOnListingsOfAnAssembly) {
  testsupport::scratch_dir dir;
  // The design goes in first so that it takes slot 0, where the bill of materials is looked up
  // below.
  fixtures::add_entity(&block, GCO_DESIGN, 'n', create_design(900, "TOP", 4, 0, 0, 1.0));
  // Built from the bottom up, because each detail or ditto is given the ids of entities that exist
  // already.
  const int p = blockops::add_point(&block, 0, 0, 0, 'g');
  const int part = blockops::add_detail(&block, &p, 1, "PART");
  const int in1 = blockops::add_ditto(&block, part, 1, 0, 0, 0, 'g');
  const int in2 = blockops::add_ditto(&block, part, 1, 1, 0, 0, 'g');
  const int members[2] = {in1, in2};
  const int assy = blockops::add_detail(&block, members, 2, "ASSY");
  const int top = blockops::add_ditto(&block, assy, 1, 0, 0, 0);
  add_int_attribute_u(&block, top, 5001, "INDEX", 7);
  // A full block: the report must make room for the view itself.
  while (block.count < block.capacity) blockops::add_point(&block, 0, 0, 0, 'g');
  ASSERT_EQ(block.count, block.capacity);
  // Also the index of the next slot, where the new view is expected.
  const int before = block.count;

  tess_options.generate_bom_property = 1;
  tess_options.attributes_file_set = true;
  tess_options.attributes_file = dir.file("attrs.txt");
  tess_options.visibility_state_view = 1;
  record_test_log log;
  const std::string screen = report();
  EXPECT_EQ(log.text().find("not available"), std::string::npos) << log.text();

  ASSERT_EQ(block.count, before + 1);
  auto* view = static_cast<gco::view_3d*>(block.slots[before].record);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ((signed char)block.slots[before].header->type, GCO_VIEW_3D);
  EXPECT_STREQ(view->name, "Active View");
  EXPECT_NE(screen.find(row("3D Views", 1, 1)), std::string::npos) << screen;

  // Collects, in stored order, the texts of those attributes of slot 0 that have the code of the
  // bill of materials. The check of l covers a design without attributes.
  auto bom = [&] {
    std::vector<std::string> out;
    const attributes* l = block.slots[0].attrs;
    for (int i = 0; l && i < l->count; ++i)
      if (l->items[i].code == 20200114) out.push_back(l->items[i].values[0].t);
    return out;
  };
  // PART is counted twice because ASSY holds two dittos of it, ASSY once for the top-level ditto,
  // and the last line takes its name from the design. Parts come before assemblies and the input
  // closes the list.
  const std::vector<std::string> expected = {"BOM: Part: PART: Quantity 2",
                                             "BOM: Assy: ASSY: Quantity 1",
                                             "BOM: Input: TOP: Quantity 1"};
  EXPECT_EQ(bom(), expected);

  const std::string attrs = testsupport::read_file(tess_options.attributes_file);
  EXPECT_EQ(attrs.find("Attributes in GCO\n\n"), 0u) << attrs;
  // The entry leads from the slot of the ditto to the slot of the detail it places, followed by
  // the attribute added to the ditto.
  EXPECT_NE(attrs.find("Ditto Ent Attrs - (instance_node) (" + std::to_string(top) +
                       ") -> (part_node) (" + std::to_string(assy) + ") \n\n\tINDEX = 7\n"),
            std::string::npos)
      << attrs;

  // A second report adds no second view and no second bill of materials.
  report();
  EXPECT_EQ(block.count, before + 1);
  EXPECT_EQ(bom(), expected);
}

TEST_F(EntityReport, HtmlStyleSheetNameMayBeQuoted) {
  testsupport::scratch_dir dir;
  const std::string css = dir.file("table.css");
  {
    FILE* f = std::fopen(css.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("<style>td {color:red;}</style>\n", f);
    // Closed before any report runs, so that the text is in the file when the report reads it.
    std::fclose(f);
  }
  entity_table_html_file = dir.file("entities.html");
  add_points(1, 0);
  record_test_log log;
  // The same path is given bare and in double quotes, and both must open the file.
  for (const std::string& value : {css, "\"" + css + "\""}) {
    setenv("QV_HTML_DATA_CSS_STYLE", value.c_str(), 1);
    report();
    const std::string html = testsupport::read_file(entity_table_html_file);
    // At position 0 the custom sheet takes the place of the built-in one instead of being added to
    // it.
    EXPECT_EQ(html.find("<style>td {color:red;}</style>\n<table class=\"corvane1\">\n"), 0u)
        << value << "\n" << html;
  }
  // A name that opens nothing falls back to the built-in sheet.
  setenv("QV_HTML_DATA_CSS_STYLE", "\"/nonexistent/table.css\"", 1);
  report();
  EXPECT_EQ(testsupport::read_file(entity_table_html_file).find("<style type=\"text/css\">\n"),
            0u);
  // TearDown clears LIST_ENTITIES but not this variable, so the test removes it itself.
  unsetenv("QV_HTML_DATA_CSS_STYLE");
  entity_table_html_file.clear();
}

}  // namespace
