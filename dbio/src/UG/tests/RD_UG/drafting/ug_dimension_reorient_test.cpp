// PMI dimensions that the views showing them see from behind, redrawn in the first such
// view when orient_pmi_in_view is on: the decision, the text angle re-check, the text area in
// view coordinates and the matrices. Views of the stand-in: Top rows X Y Z; Bottom X, -Y, -Z.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/drafting/dimension_reorient.h"
#include "dbio/src/UG/RD_UG/drafting/dimension_stroke.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

constexpr int kSlots = 4;
constexpr int kSlot = 1;
constexpr double kPi = 3.14159265358979323846;
const char* const k_views[] = {"Top",  "Front",     "Right",     "Back",    "Bottom",
                               "Left", "Isometric", "Trimetric", "TFR-ISO", "TFR-TRI"};

struct dimension_reorient : ug_fixture {
  tag_t part = 0;
  gco_slot slots[kSlots];
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    reset_ug_read_state();
    reset_pmi_view_orient_state();
    free_ug_colour_table();
    nx_read_options = nx_read_options_rec{};
    nx_read_options.orient_pmi_in_view = 1;
    write_options = write_options_rec{};
    run_status = run_status_rec{};
    start();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    fresh_slot();
  }
  void TearDown() override {
    for (int i = 0; i < kSlots; ++i) delete_gco_entity(slots, i);
    free_ug_colour_table();
    nx_read_options = nx_read_options_rec{};
    write_options = write_options_rec{};
    nxk_clear_faults();
    reset_pmi_view_orient_state();
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  void fresh_slot() {
    for (int i = 0; i < kSlots; ++i) {
      delete_gco_entity(slots, i);
      slots[i].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    }
  }
  // A horizontal dimension of a 30 long line, a display instance unless said, shown in the
  // named views only, its text angle `degrees`.
  tag_t dim_in(const std::vector<std::string>& shown, bool instance = true, double degrees = 0) {
    nx_curve_line l;
    l.end_point[0] = 30;
    tag_t line = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &line), 0);
    nx_drf_object a, b;
    UF_DRF_init_object_structure(&a);
    UF_DRF_init_object_structure(&b);
    a.object_tag = b.object_tag = line;
    a.object_assoc_type = b.object_assoc_type = UF_DRF_end_point;
    a.object_assoc_modifier = 1;
    b.object_assoc_modifier = 2;
    nx_drf_text text;
    const double at[3] = {15, 20, 0};
    tag_t d = 0;
    EXPECT_EQ(UF_DRF_create_horizontal_dim(&a, &b, &text, at, &d), 0);
    const double own[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t m = 0;
    EXPECT_EQ(UF_CSYS_create_matrix(own, &m), 0);
    EXPECT_EQ(UF_CSYS_edit_matrix_of_object(d, m), 0);
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
    EXPECT_EQ(UF_DRF_ask_object_preferences(d, mpi, mpr, rad, dia), 0);
    mpi[3] = 0;
    mpr[3] = degrees;
    EXPECT_EQ(UF_DRF_set_object_preferences(d, mpi, mpr, rad, dia), 0);
    if (instance) {
      EXPECT_EQ(nxk_set_pmi_display_instance(d, 1), 0);
    }
    for (const char* v : k_views)
      if (std::find(shown.begin(), shown.end(), v) == shown.end()) {
        EXPECT_EQ(uc6400(v, d), 0) << v;
      }
    nxk_clear_calls();
    return d;
  }
  int stroke(tag_t tag) {
    int at = kSlot;
    return RD_dimension2_stroke_UG(tag, 1, slots, &at);
  }
  static void matrix_of(tag_t t, double m[9]) {
    tag_t mtx = 0;
    ASSERT_EQ(UF_CSYS_ask_matrix_of_object(t, &mtx), 0);
    ASSERT_EQ(UF_CSYS_ask_matrix_values(mtx, m), 0);
  }
  static std::string edits_and_renders() {
    std::string out;
    for (const std::string& r : routines()) {
      if (r == "UF_CSYS_edit_matrix_of_object") out += 'E';
      if (r == "UF_DRF_render_text") out += 'R';
    }
    return out;
  }
};

TEST_F(dimension_reorient, the_views_decide_whether_the_dimension_is_redrawn) {
  struct decision {
    std::vector<std::string> views;
    bool instance;
    const char* status;  // null: no decision logged
    bool redrawn;
  };
  const decision cases[] = {
      {{"Bottom"}, true, "INFO : orient_status_in_view = 1\n", true},
      {{"Top", "Bottom"}, true, "INFO : orient_status_in_view = 0\n", false},
      {{"Bottom"}, false, nullptr, false},
  };
  for (const decision& c : cases) {
    SCOPED_TRACE(std::to_string(c.views.size()) + " views, instance " + std::to_string(c.instance));
    reset_pmi_view_orient_state();
    const tag_t d = dim_in(c.views, c.instance);
    double own[9];
    matrix_of(d, own);
    nxk_clear_calls();
    const size_t from = log().size();
    ASSERT_EQ(stroke(d), 0);
    const std::string text = log().substr(from);
    if (c.status)
      EXPECT_NE(text.find(c.status), std::string::npos) << text;
    else
      EXPECT_EQ(text.find("PMI in "), std::string::npos);
    EXPECT_EQ(text.find("INFO : Reset dim2 orient\n") != std::string::npos, c.redrawn);
    // Redrawn: a moment in the view and back, the view's while NX renders, its own after.
    const std::string seq = edits_and_renders();
    if (c.redrawn) {
      EXPECT_EQ(seq.substr(seq.find('E')), "EEERE") << seq;
    } else {
      EXPECT_EQ(seq.find('E'), std::string::npos) << seq;
    }
    double now[9];
    matrix_of(d, now);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(now[i], own[i]) << i;
    fresh_slot();
  }
}

TEST_F(dimension_reorient, a_stroke_that_fails_in_the_view_gives_the_dimension_its_own_matrix_back) {
  const tag_t d = dim_in({"Bottom"});
  double own[9];
  matrix_of(d, own);
  nxk_clear_calls();
  // The decision reads the texts once; the stroker's own read, made in the view, fails.
  ASSERT_EQ(nxk_fault("UF_DRF_ask_draft_aid_text_info", 2, NXK_ERR_WRONG_TYPE, 0), 0);
  EXPECT_EQ(stroke(d), 1);
  EXPECT_TRUE(logged("Error - Unable to read text info from dim"));
  EXPECT_EQ(slots[kSlot].record, nullptr);
  double e[8];
  EXPECT_EQ(get_dim_extents_attr(slots[kSlot].attrs, e), 0);  // nothing of the failed run stays
  const std::string seq = edits_and_renders();
  EXPECT_EQ(seq, "EEEE") << seq;
  double now[9];
  matrix_of(d, now);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(now[i], own[i]) << i;
}

TEST_F(dimension_reorient, the_text_angle_is_checked_again_only_above_its_tolerance) {
  nx_read_options.use_pmi_text_angle = 1;
  nx_read_options.rddim_diags = 1;  // logs the turn of the strokes
  struct angle_case {
    double radians;
    bool rechecked;
  };
  const angle_case cases[] = {{0.0005, false}, {0.01, true}};
  for (const angle_case& c : cases) {
    SCOPED_TRACE(c.radians);
    reset_pmi_view_orient_state();
    const tag_t d = dim_in({"Bottom"}, true, c.radians * 180.0 / kPi);
    const size_t from = log().size();
    ASSERT_EQ(stroke(d), 0);
    const std::string text = log().substr(from);
    EXPECT_EQ(text.find("INFO : Re-checking PMI orient in view(s) for base_angle") != std::string::npos, c.rechecked)
        << text;
    EXPECT_EQ(text.find("INFO : dim2 BEFORE graphics rotate") != std::string::npos, c.rechecked);
    fresh_slot();
  }
}

TEST_F(dimension_reorient, the_text_area_is_stored_in_view_coordinates) {
  const tag_t d = dim_in({"Bottom"});
  double ul[3], len = 0, ht = 0;
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(d, ul, &len, &ht), 0);
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  ASSERT_EQ(UF_DRF_ask_object_preferences(d, mpi, mpr, rad, dia), 0);
  const double h = mpr[32];
  ASSERT_EQ(stroke(d), 0);
  // Seen from below its y turns over; the corner drops one text height first, the area
  // reaches the box height from there.
  const double top = -(ul[1] - h), bottom = -(ul[1] - h + ht);
  const double want[8] = {ul[0], bottom, ul[0] + len, bottom, ul[0], top, ul[0] + len, top};
  double e[8];
  ASSERT_EQ(get_dim_extents_attr(slots[kSlot].attrs, e), 1);
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(e[k], want[k], 1e-9) << k;
}

}  // namespace

namespace {

nx_drf_draft_aid_text_info text_at(int type, double x, double y, double length) {
  nx_drf_draft_aid_text_info t;
  t.text_type = type;
  t.origin[0] = x;
  t.origin[1] = y;
  t.length = length;
  return t;
}

TEST(dimension_text_lines, texts_closer_than_half_a_height_share_a_line) {
  const double h = 2.5, corner[3] = {0, 10, 0};
  struct gap_case {
    double apart;  // in text heights
    int lower_line;
    int nlines;
  };
  const gap_case cases[] = {{0.4, 1, 1}, {1.2, 2, 2}};
  for (const gap_case& c : cases) {
    SCOPED_TRACE(c.apart);
    const nx_drf_draft_aid_text_info texts[2] = {text_at(1, 0, 5, 6), text_at(3, 8, 5 - c.apart * h, 4)};
    dim_view_turn t;
    t.h = h;
    order_dim_texts(&t, texts, 2, corner);
    EXPECT_EQ(t.line[0], 1);
    EXPECT_EQ(t.line[1], c.lower_line);
    EXPECT_EQ(t.nlines, c.nlines);
    EXPECT_EQ(t.same_line[1] >= 0, c.lower_line == 1);
  }
}

TEST(dimension_text_lines, a_value_and_its_tolerance_go_left_to_right_on_the_first_line) {
  const double h = 2.5, corner[3] = {1, 10, 0};
  // The tolerance comes first and lies right of the value: the x-order swaps them.
  nx_drf_draft_aid_text_info texts[2] = {text_at(3, 20, 5, 4), text_at(1, 4, 5.1, 6)};
  dim_view_turn t;
  t.on = 1;
  t.h = h;
  order_dim_texts(&t, texts, 2, corner);
  ASSERT_EQ(t.x_order, (std::vector<int>{1, 0}));
  t.extents = 1;
  const double e[8] = {100, 50, 120, 50, 100, 60, 120, 60};
  std::copy(e, e + 8, t.dim_extents);
  place_dim_texts(&t, nullptr, texts, 2);
  // The value at the area's left plus its offset from the box corner, the tolerance after its
  // length and 0.3 h; both one text height under the top.
  const double value_x = 100 + (4 - 1);
  EXPECT_NEAR(texts[1].origin[0], value_x, 1e-12);
  EXPECT_NEAR(texts[0].origin[0], value_x + 6 + 0.3 * h, 1e-12);
  EXPECT_NEAR(texts[1].origin[1], 60 - h, 1e-12);
  EXPECT_NEAR(texts[0].origin[1], 60 - h, 1e-12);
}

TEST(dimension_text_lines, a_basic_tolerance_text_is_lifted_by_its_frame) {
  const double h = 2.5, corner[3] = {0, 10, 0};
  gco::dimension2* d = create_dimension2(0);
  ASSERT_NE(d, nullptr);
  // The frame round the basic value: 6 high.
  const double x0 = 0, y0 = 0, x1 = 10, y1 = 6;
  dr_ug_dim2_add_line(d, 8, x0, y0, x1, y0, 0, 1, 1, -1.0);
  dr_ug_dim2_add_line(d, 8, x1, y0, x1, y1, 0, 1, 1, -1.0);
  dr_ug_dim2_add_line(d, 8, x1, y1, x0, y1, 0, 1, 1, -1.0);
  dr_ug_dim2_add_line(d, 8, x0, y1, x0, y0, 0, 1, 1, -1.0);
  // The value on line 1, a frame text (type 6) one line and a half below it.
  nx_drf_draft_aid_text_info texts[2] = {text_at(1, 2, 5, 6), text_at(6, 2, 5 - 1.5 * h, 4)};
  dim_view_turn t;
  t.on = 1;
  t.h = h;
  order_dim_texts(&t, texts, 2, corner);
  ASSERT_EQ(t.line[1], 2);
  t.extents = 1;
  const double e[8] = {100, 50, 120, 50, 100, 60, 120, 60};
  std::copy(e, e + 8, t.dim_extents);
  place_dim_texts(&t, d, texts, 2);
  const double lift = (y1 - y0) - h / 1.33;
  const double value_y = 60 - h;
  EXPECT_NEAR(texts[0].origin[1], value_y, 1e-12);
  EXPECT_NEAR(texts[1].origin[1], value_y - (5 + lift - (5 - 1.5 * h) - h), 1e-12);
  free_dimension2(&d);
}

}  // namespace
