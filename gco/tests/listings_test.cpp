// Attribute listing file, bill of materials, visibility-state view, style sheet and the
// view-to-drawing point mapping.
#include "gco/listings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/design.h"
#include "gco/records/dimension2.h"
#include "gco/records/view_3d.h"
#include "gco/tests/support/fixtures.h"
#include "gco/tests/support/fixtures_blockops.h"
#include "gco/tests/support/gco_test_block.h"
#include "gco/tests/support/record_test_log.h"
#include "gco/typed_attributes.h"

using ::testing::HasSubstr;

namespace {

// A file that cannot be opened gives an empty string, so a listing that was not written shows up
// as a failed comparison.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Collects the first value of each attribute with the code, in list order; an entity without
// attributes gives an empty vector. The value is read as text without a look at its kind, so the
// code asked for must belong to text attributes.
std::vector<std::string> text_values(gco_block* b, int id, int32_t code) {
  std::vector<std::string> out;
  const attributes* l = slot_attributes(b, id);
  for (int i = 0; l && i < l->count; ++i)
    if (l->items[i].code == code) out.push_back(l->items[i].values[0].t);
  return out;
}

// Each test gets its own block and its own temporary directory. The options are shared between
// tests, so they are reset both before and after, and a test may set tess_options freely.
class Listings : public ::testing::Test {
 protected:
  gcotest::test_block tb;
  std::string dir;
  void SetUp() override {
    reset_options();
    // mkdtemp writes the generated name over the X's, so the template must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/blockops_listXXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    reset_options();
    // The environment belongs to the whole process, so a style sheet name left set would reach
    // later tests.
    unsetenv("QV_HTML_DATA_CSS_STYLE");
    std::filesystem::remove_all(dir);
  }
  int add_design(const char* name) {
    return fixtures::add_entity(&tb.b, GCO_DESIGN, 'n', create_design(900, name, 4, 0, 0, 1.0));
  }
};

// The slots run design 0, point 1, detail 2, dittos 3 and 4. The detail's section follows ditto 3
// and is not repeated after ditto 4.
TEST_F(Listings, AttributeFileListsEachDetailOnceAfterItsFirstDitto) {
  add_design("PART1");  // no attributes: no design section
  const int p = blockops::add_point(&tb.b, 0, 0, 0, 'g');
  const int det = blockops::add_detail(&tb.b, &p, 1, "BOLT");  // TAG is known, yet listed
  // The line break inside the value has to come out as a blank, or it would split the listing
  // line: "steel S235".
  add_text_attribute_u(&tb.b, det, 5000, "MATERIAL", "steel\nS235");
  const int d1 = blockops::add_ditto(&tb.b, det, 1, 0, 0, 0);
  const int d2 = blockops::add_ditto(&tb.b, det, 1, 5, 0, 0);
  add_int_attribute_u(&tb.b, d1, 5001, "INDEX", 1);
  const double w[2] = {2.5, 0.125};
  add_double_attribute_u(&tb.b, d2, 5002, "WEIGHTS", 2, w);
  tess_options.attributes_file_set = true;
  tess_options.attributes_file = dir + "/attrs.txt";

  list_gco_attributes(&tb.b);
  // The rule starts and ends with a line break, so the two in a row at the end of the expected
  // text have an empty line between them.
  const std::string rule = "\n--------------------------------------------------------------------\n";
  const std::string expected =
      "Attributes in GCO\n\n" + rule +
      "Ditto Ent Attrs - (instance_node) (3) -> (part_node) (2) \n\n\tINDEX = 1\n" + rule +
      "Detail Ent Attrs - (part_node) (2)\n\n\tTAG = BOLT\n\tMATERIAL = steel S235\n" + rule +
      "Ditto Ent Attrs - (instance_node) (4) -> (part_node) (2) \n\n\tWEIGHTS = 2.5 0.125\n" +
      rule + rule;
  EXPECT_EQ(slurp(dir + "/attrs.txt"), expected);
  EXPECT_EQ(tess_options.remove_qv_attrs, 1);  // the omit-known switch is restored
}

TEST_F(Listings, IncludeFileAndOmitKnownFilterCollectedAttributes) {
  const int p = blockops::add_point(&tb.b, 0, 0, 0);
  // This attribute is flagged 'k' and is left out of the collected names, while the two added
  // without that flag come through.
  add_text_attribute_k_u(&tb.b, p, 6000, "KNOWN", "k", 'k');
  add_text_attribute_u(&tb.b, p, 6001, "KEEP", "a");
  add_text_attribute_u(&tb.b, p, 6002, "DROP", "b");
  std::vector<std::string> k, v;
  collect_entity_attributes(&tb.b, p, k, v);
  EXPECT_EQ(k, (std::vector<std::string>{"KEEP", "DROP"}));

  // The include list is shared state reached through a reference. It is emptied before the
  // expectation, so a failing comparison cannot leave the filter on for other tests.
  attribute_include_list() = {"KEEP"};
  k.clear();
  v.clear();
  collect_entity_attributes(&tb.b, p, k, v);
  attribute_include_list().clear();
  EXPECT_EQ(k, (std::vector<std::string>{"KEEP"}));
}

// A top-level ditto of an assembly whose detail holds two dittos of a part.
TEST_F(Listings, BillOfMaterialsCountsOccurrences) {
  // Slots in order of creation: design 0, point 1, PART 2, its dittos 3 and 4, ASSY 5, top ditto
  // 6.
  add_design("TOP");
  const int p = blockops::add_point(&tb.b, 0, 0, 0, 'g');
  const int part = blockops::add_detail(&tb.b, &p, 1, "PART");
  const int in1 = blockops::add_ditto(&tb.b, part, 1, 0, 0, 0, 'g');
  const int in2 = blockops::add_ditto(&tb.b, part, 1, 1, 0, 0, 'g');
  const int members[2] = {in1, in2};
  const int assy = blockops::add_detail(&tb.b, members, 2, "ASSY");
  const int top = blockops::add_ditto(&tb.b, assy, 1, 0, 0, 0);

  EXPECT_EQ(count_nested_dittos(&tb.b, top), 2);
  std::vector<occurrence_path> paths;
  std::vector<int> depth;
  collect_occurrence_paths(&tb.b, top, depth, paths);
  // Two nested dittos plus the top one make three paths. A path lists its dittos from the top
  // down, and the top ditto's own path comes last, after those of its contents.
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0].dittos, (std::vector<int>{top, in1}));
  EXPECT_EQ(paths[2].dittos, (std::vector<int>{top}));

  EXPECT_EQ(list_bom_and_occurrences(&tb.b), 0);
  // The lines are stored as text attributes on slot 0, the design. PART has quantity 2 because the
  // single ASSY holds two dittos of it.
  EXPECT_EQ(text_values(&tb.b, 0, 20200114),
            (std::vector<std::string>{"BOM: Part: PART: Quantity 2", "BOM: Assy: ASSY: Quantity 1",
                                      "BOM: Input: TOP: Quantity 1"}));
}

TEST_F(Listings, DetailThatInstancesItselfIsReportedNotFollowed) {
  record_test_log log;
  add_design("TOP");
  // The detail is made empty first because the inner ditto needs its id; adding that ditto as a
  // member then closes the loop.
  const int det = blockops::add_detail(&tb.b, nullptr, 0, "LOOP");
  const int inner = blockops::add_ditto(&tb.b, det, 1, 0, 0, 0, 'g');
  ASSERT_EQ(add_detail_member(&tb.b, det, inner), 0);
  const int top = blockops::add_ditto(&tb.b, det, 1, 0, 0, 0);
  // The inner ditto is counted once and its detail is not entered again, so the count ends at 1.
  EXPECT_EQ(count_nested_dittos(&tb.b, top), 1);
  list_bom_and_occurrences(&tb.b);
  EXPECT_THAT(log.text(), HasSubstr("instances itself"));
}

TEST_F(Listings, VisibilityStateViewIsMadeOnceAndMarksVisibleEntities) {
  add_design("TOP");
  const int dim = fixtures::add_entity(&tb.b, GCO_DIMENSION2, 'n', create_dimension2(-1));
  const int hidden = blockops::add_point(&tb.b, 0, 0, 0);
  tb.b.slots[hidden].header->visible = 'n';
  tess_options.visibility_state_view = 1;
  add_visibility_state_view(&tb.b);
  // The second call must add nothing: three entities plus one view make four.
  add_visibility_state_view(&tb.b);
  ASSERT_EQ(tb.b.count, 4);
  const int view = 3;
  auto* v = static_cast<gco::view_3d*>(tb.b.slots[view].record);
  EXPECT_STREQ(v->name, "Active View");
  EXPECT_EQ(tb.b.slots[view].id, view);
  const attributes* l = slot_attributes(&tb.b, view);
  int mask = -1;
  // Finds the attribute with code 1, whose second value holds the visibility bits; mask stays at
  // -1 when there is none.
  for (int i = 0; l && i < l->count; ++i)
    if (l->items[i].code == 1) mask = i;
  ASSERT_GE(mask, 0);
  const unsigned char bits = l->items[mask].values[1].bits[0];
  // The highest bit stands for slot 0: 0xC0 is 1100 0000, so slots 0 and 1 are set and slot 2 is
  // clear.
  EXPECT_EQ(bits, 0xC0);  // slots 0 and 1 visible, 2 hidden
  std::string name;
  EXPECT_EQ(get_text_attribute(&tb.b, 0, 20150213, name), 0);
  EXPECT_EQ(name, "Active View");
  int index = -1;
  ASSERT_EQ(find_attr_by_code(&tb.b, dim, 30301, &index), 0);
  EXPECT_EQ(slot_attributes(&tb.b, dim)->items[index].values[0].i, view);
}

TEST_F(Listings, StyleSheetNameMayBeQuoted) {
  const std::string css = dir + "/table.css";
  // The stream is a temporary, destroyed at the end of the statement, so the file is complete and
  // closed before it is read.
  std::ofstream(css) << "td {color:red;}\n";
  for (const std::string& value : {css, "\"" + css + "\""}) {
    setenv("QV_HTML_DATA_CSS_STYLE", value.c_str(), 1);
    EXPECT_EQ(read_css_style(), "td {color:red;}\n") << value;
  }
  setenv("QV_HTML_DATA_CSS_STYLE", (dir + "/missing.css").c_str(), 1);
  EXPECT_EQ(read_css_style(), "");
  // A lone quote has no partner and is returned unchanged.
  EXPECT_EQ(strip_enclosing_quotes("\""), "\"");
}

TEST(ViewToDrawing, PointsAreScaledRotatedByMinusTheAngleAndMoved) {
  struct row {
    double xs, ys, angle, ox, oy, x, y, ex, ey;
  };
  const double h = std::acos(0.0);
  // Scaling comes first, then the turn, then the move. Third row: (10, 0) scaled by 0.5 is (5, 0),
  // a quarter turn clockwise makes it (0, -5), and the origin (100, 50) moves it to (100, 45).
  const row rows[] = {
      {1, 1, 0, 0, 0, 3, 4, 3, 4},
      {2, 3, 0, 10, 20, 1, 1, 12, 23},
      {0.5, 0.5, h, 100, 50, 10, 0, 100, 45},  // turned clockwise by a quarter
      {1, 1, 2 * h, 0, 0, 1, 2, -1, -2},
  };
  for (const row& r : rows) {
    text_move_settings m;
    m.xscale = r.xs;
    m.yscale = r.ys;
    m.angle = r.angle;
    m.origin[0] = r.ox;
    m.origin[1] = r.oy;
    const double p[2] = {r.x, r.y};
    double q[2];
    map_view_point_to_drawing(m, p, q);
    // The sine and cosine of the turned rows are not exact in floating point, so the results are
    // compared within a small tolerance.
    EXPECT_NEAR(q[0], r.ex, 1e-12);
    EXPECT_NEAR(q[1], r.ey, 1e-12);
  }
}

TEST(FileOwner, NamesTheOwnerOfAnExistingFileOnly) {
  std::string owner;
  EXPECT_EQ(get_file_owner("/", owner), 1);
  EXPECT_EQ(owner, "root");
  EXPECT_EQ(get_file_owner("/no/such/file", owner), 0);
}

}  // namespace
