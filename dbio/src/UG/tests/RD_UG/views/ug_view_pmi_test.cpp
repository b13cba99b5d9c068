// 3D views read into view_3d entities, and the dimension2 entities each view shows linked
// to it both ways, with states where a view's layers hide one.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/RD_UG/views/ug_view_pmi.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// The fixture pairs a real NX part with a hand-filled gco block, so tests can place notes and
// views in the part and choose which of them already have entities. Slot index and gco id are the
// same number, and a slot's id is the NX tag that ties the two sides together. Process-wide read
// options and state are reset around each test.
struct view_pmi : ug_fixture {
  tag_t part = 0;
  gco_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    nx_read_options = nx_read_options_rec{};
    progress_log.debug = 1;
    start();
    ASSERT_EQ(UF_PART_new(path("v.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    free_gco_block(&b);
    reset_ug_read_state();
    nx_read_options = nx_read_options_rec{};
    progress_log.debug = 0;
    ug_fixture::TearDown();
  }
  // Every header gets layer 1. Tests that need another layer set it on the NX object, so the layer
  // that decides visibility is the one NX reports and not the one in the header.
  int put(int id, int type, void* record = nullptr) {
    const int i = b.count;
    EXPECT_EQ(grow_gco_block(&b, i + 1), 0);
    b.slots[i].id = id;
    b.slots[i].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    b.slots[i].record = record ? record : type == GCO_POINT ? create_point(0) : nullptr;
    b.count = i + 1;
    return i;
  }
  tag_t copy_view(const char* name) {
    tag_t w = 0, v = 0;
    EXPECT_EQ(UF_VIEW_ask_work_view(&w), 0);
    EXPECT_EQ(UF_VIEW_copy_view(w, name, &v), 0) << name;
    return v;
  }
  // Slots without a header or record are passed over, and the names are sorted so that the
  // expectations do not depend on the order in which NX cycles its views.
  std::vector<std::string> view_names() {
    std::vector<std::string> got;
    for (int i = 0; i < b.count; ++i)
      if (b.slots[i].header && b.slots[i].header->type == GCO_VIEW_3D && b.slots[i].record)
        got.push_back(static_cast<gco::view_3d*>(b.slots[i].record)->name);
    std::sort(got.begin(), got.end());
    return got;
  }
  // The values of all attributes with this code are run together. Comparing the result with a
  // single triple therefore also proves that there is just one such attribute.
  std::vector<int> ints_of(int id, int32_t code) {
    std::vector<int> got;
    const attributes* l = b.slots[id].attrs;
    for (int k = 0; l && k < l->count; ++k)
      if (l->items[k].code == code)
        for (int j = 0; j < l->items[k].count; ++j) got.push_back(l->items[k].values[j].i);
    return got;
  }
};

TEST_F(view_pmi, standard_views_are_left_out_by_name_trimetric_only_as_written) {
  // FRONT is dropped although its case differs from NX's own Front, while TRIMETRIC stays, because
  // that one name is compared with its case.
  copy_view("FRONT");
  copy_view("TRIMETRIC");
  copy_view("MINE");
  nx_read_options.ignore_std_views = 1;
  put(900, GCO_POINT);
  int count = b.count;
  EXPECT_EQ(read_3d_views(part, &b, &count), 0) << log();
  EXPECT_EQ(count, b.count);
  // NX's TFR-ISO and TFR-TRI are not among the names a standard view has.
  EXPECT_EQ(view_names(), (std::vector<std::string>{"MINE", "TFR-ISO", "TFR-TRI", "TRIMETRIC"})) << log();
  tag_t w = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&w), 0);
  // Reading changes the work view and does not put the earlier one back, so code that runs
  // afterwards cannot count on the view it had.
  EXPECT_EQ(b.slots[b.count - 1].id, static_cast<int>(w)) << "the last view read is the work view";
}

TEST_F(view_pmi, no_dimension2_ends_at_once) {
  copy_view("MINE");
  put(900, GCO_POINT);
  int count = b.count;
  // The early end is seen through the call log: without a dimension2 in the block the part's
  // objects are not cycled, and the count stays at 1.
  nxk_clear_calls();
  EXPECT_EQ(check_view_dependent_pmi(part, &b, 0, &count), 0);
  EXPECT_FALSE(called("UF_OBJ_cycle_objs_in_part"));
  EXPECT_EQ(count, 1);
  put(77, GCO_DIMENSION2);  // one to check: the views are cycled
  // The count is passed in and out by address and is a separate variable from the block's, so it
  // has to be taken again after each put.
  count = b.count;
  EXPECT_EQ(check_view_dependent_pmi(part, &b, 0, &count), 0);
  EXPECT_TRUE(called("UF_OBJ_cycle_objs_in_part"));
}

// A note on layer 5: view VA's mask hides layer 5, VB shows every layer.
TEST_F(view_pmi, a_dimension_hidden_in_one_view_is_linked_to_the_other_once) {
  const tag_t va = copy_view("VA"), vb = copy_view("VB");
  char text[] = "NOTE";
  char* lines[1] = {text};
  const double at[3] = {0, 0, 0};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(1, lines, at, 0, &note), 0);
  uc6401("", note);
  ASSERT_EQ(UF_OBJ_set_layer(note, 5), 0);
  // A note on layer 11, beyond VA's ten mask entries, and one whose layer NX cannot give.
  const double at11[3] = {20, 0, 0}, at_x[3] = {40, 0, 0};
  tag_t note11 = 0, unaskable = 0;
  ASSERT_EQ(UF_DRF_create_note(1, lines, at11, 0, &note11), 0);
  uc6401("", note11);
  ASSERT_EQ(UF_OBJ_set_layer(note11, 11), 0);
  ASSERT_EQ(UF_DRF_create_note(1, lines, at_x, 0, &unaskable), 0);
  uc6401("", unaskable);
  nx_read_options.ignore_std_views = 1;
  put(900, GCO_POINT);
  const int dim = put(static_cast<int>(note), GCO_DIMENSION2);
  const int a = put(static_cast<int>(va), GCO_VIEW_3D, create_view_3d(3401, "VA", nullptr, nullptr, nullptr));
  const int bv = put(static_cast<int>(vb), GCO_VIEW_3D, create_view_3d(3401, "VB", nullptr, nullptr, nullptr));
  const int dim11 = put(static_cast<int>(note11), GCO_DIMENSION2);
  const int dim_x = put(static_cast<int>(unaskable), GCO_DIMENSION2);
  // Entry k is for layer k + 1: the 0 at index 4 hides layer 5, the layer of the first note.
  int32_t mask[10] = {1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
  ASSERT_EQ(add_view_layer_mask_attr(&b, a, 10, mask), 0);
  // The fault is bound to this one tag, so the other two notes still give their layers. The check
  // has to carry on past the failing note and return 0.
  ASSERT_EQ(nxk_fault_tag("UF_OBJ_ask_display_properties", unaskable, 990008), 0);
  // The second round runs on the block the first one left. It must find the states and links
  // already there and add none, so both rounds have the same expectations.
  for (int run = 0; run < 2; ++run) {
    int count = b.count;
    EXPECT_EQ(check_view_dependent_pmi(part, &b, 0, &count), 0) << log();
    EXPECT_EQ(count, b.count);
    EXPECT_EQ(ints_of(dim, ATTR_CODE_OBJ_3D_VIEW_VIS), (std::vector<int>{a, static_cast<int>(va), 0})) << run;
    const std::vector<int> links = ints_of(dim, ATTR_CODE_VIEW_VISIBLE_PMI);
    // The links are counted, not compared as a whole, so links to further views do not matter:
    // there must be one to VB and none to VA.
    EXPECT_EQ(std::count(links.begin(), links.end(), bv), 1) << run << log();
    EXPECT_EQ(std::count(links.begin(), links.end(), a), 0) << run;
    EXPECT_EQ(ints_of(bv, ATTR_CODE_VIEW_VISIBLE_PMI), (std::vector<int>{dim, dim11})) << run;
    EXPECT_TRUE(ints_of(a, ATTR_CODE_VIEW_VISIBLE_PMI).empty()) << run;
    // Layer 11 lies past VA's ten entries and is treated like a 0 in the mask, so this note gets
    // the same hidden state as the one on layer 5.
    EXPECT_EQ(ints_of(dim11, ATTR_CODE_OBJ_3D_VIEW_VIS), (std::vector<int>{a, static_cast<int>(va), 0})) << run;
    const std::vector<int> links11 = ints_of(dim11, ATTR_CODE_VIEW_VISIBLE_PMI);
    EXPECT_EQ(std::count(links11.begin(), links11.end(), bv), 1) << run;
    EXPECT_EQ(std::count(links11.begin(), links11.end(), a), 0) << run;
    // A note whose layer is unknown is neither hidden nor shown: it gets no state and no link in
    // either direction.
    EXPECT_TRUE(ints_of(dim_x, ATTR_CODE_OBJ_3D_VIEW_VIS).empty()) << run;
    EXPECT_TRUE(ints_of(dim_x, ATTR_CODE_VIEW_VISIBLE_PMI).empty()) << run;
  }
}

TEST_F(view_pmi, in_annotation_mode_a_standard_view_showing_a_note_is_read) {
  char text[] = "NOTE";
  char* lines[1] = {text};
  const double at[3] = {0, 0, 0};
  tag_t note = 0;
  ASSERT_EQ(uc6449("Top"), 0);
  ASSERT_EQ(UF_DRF_create_note(1, lines, at, 0, &note), 0);
  ASSERT_EQ(uc6402("Top", note), 0);  // Top's own
  nx_read_options.ignore_std_views = 1;
  put(900, GCO_POINT);
  int count = b.count;
  // The first pass has read_pmi off and goes by name alone, so Top is left out although it shows a
  // note.
  EXPECT_EQ(read_3d_views(part, &b, &count), 0) << log();
  EXPECT_EQ(view_names(), (std::vector<std::string>{"TFR-ISO", "TFR-TRI"})) << "by name only";
  nx_read_options.read_pmi = 1;
  EXPECT_EQ(read_3d_views(part, &b, &count), 0) << log();
  const std::vector<std::string> got = view_names();
  // The second pass adds to the same block, which still holds the views of the first. Hence the
  // search for single names: Top must have come in through its note, and Front, which shows none,
  // must not.
  EXPECT_NE(std::find(got.begin(), got.end(), "Top"), got.end()) << log();
  EXPECT_EQ(std::find(got.begin(), got.end(), "Front"), got.end());
}

// A crosshatch no reader made a dimension2 of is stroked into one where a view shows it.
TEST_F(view_pmi, a_crosshatch_met_only_in_a_view_is_stroked_completed_and_linked) {
  const tag_t vb = copy_view("VB");
  tag_t edges[4];
  // The first corner is repeated at the end, so edge k runs from p[k] to p[k + 1] and the last
  // one, from (0, 10) to (0, 0), closes the square.
  const double p[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (int k = 0; k < 4; ++k) {
    nx_curve_line l;
    l.start_point[0] = p[k][0], l.start_point[1] = p[k][1];
    l.end_point[0] = p[k + 1][0], l.end_point[1] = p[k + 1][1];
    ASSERT_EQ(UF_CURVE_create_line(&l, &edges[k]), 0);
  }
  const int counts[1] = {4};
  tag_t hatch = 0;
  ASSERT_EQ(UF_DRF_create_crosshatch(1, counts, edges, 0, &hatch), 0);
  ASSERT_EQ(uc6402("VB", hatch), 0);  // VB's own
  tag_t other = 0;
  char text[] = "N";
  char* lines[1] = {text};
  const double at[3] = {50, 50, 0};
  ASSERT_EQ(UF_DRF_create_note(1, lines, at, 0, &other), 0);
  uc6401("", other);
  nx_read_options.ignore_std_views = 1;
  put(900, GCO_POINT);
  // The block needs at least one dimension2, or the check would end before it looks at a view and
  // the crosshatch would not be met.
  put(static_cast<int>(other), GCO_DIMENSION2);
  const int v = put(static_cast<int>(vb), GCO_VIEW_3D, create_view_3d(3401, "VB", nullptr, nullptr, nullptr));
  int count = b.count;
  EXPECT_EQ(check_view_dependent_pmi(part, &b, 0, &count), 0) << log();
  EXPECT_EQ(count, b.count);
  // New entities are appended, so the search starts behind the view's slot. The -1 stays if
  // nothing was made, and the assertion below stops the test before it is used as an index.
  int made = -1;
  for (int i = v + 1; i < b.count; ++i)
    if (b.slots[i].id == static_cast<int>(hatch) && b.slots[i].header->type == GCO_DIMENSION2) made = i;
  ASSERT_GT(made, v) << log();
  EXPECT_NE(b.slots[made].record, nullptr);
  // The crosshatch belongs to VB, so that is its only link. The view's own list may hold the note
  // as well, so there the hatch is only counted.
  EXPECT_EQ(ints_of(made, ATTR_CODE_VIEW_VISIBLE_PMI), std::vector<int>{v});
  const std::vector<int> links = ints_of(v, ATTR_CODE_VIEW_VISIBLE_PMI);
  EXPECT_EQ(std::count(links.begin(), links.end(), made), 1) << log();
}

}  // namespace
