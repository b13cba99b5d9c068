// PMI notes that every view showing them sees from behind, redrawn in the first such view
// when orient_pmi_in_view is on: the decision, the text area in view coordinates, the
// view's matrix while NX renders and the note's own matrix back on every way out. Views of
// the stand-in: Top rows X Y Z; Bottom X, -Y, -Z.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drafting/draft_aid_stroke.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_pen_text.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

constexpr int kSlots = 4;
constexpr int kSlot = 2;
const char* const k_views[] = {"Top",  "Front",     "Right",     "Back",    "Bottom",
                               "Left", "Isometric", "Trimetric", "TFR-ISO", "TFR-TRI"};

struct draft_aid_reorient : ug_fixture {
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
    ASSERT_EQ(UF_PART_new(path("r.prt").c_str(), UF_PART_metric, &part), 0);
    for (gco_slot& s : slots) s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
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
  // A note (a display instance unless said) shown in the named views only.
  tag_t note_in(const std::vector<std::string>& shown, bool instance = true, const char* text = "AB",
                double dx = 0.0) {
    std::string row = text;
    char* rows[] = {row.data()};
    const double o[3] = {10 + dx, 20, 0};
    tag_t n = 0;
    EXPECT_EQ(UF_DRF_create_note(1, rows, o, 0, &n), 0);
    const double own[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t m = 0;
    EXPECT_EQ(UF_CSYS_create_matrix(own, &m), 0);
    EXPECT_EQ(UF_CSYS_edit_matrix_of_object(n, m), 0);
    if (instance) {
      EXPECT_EQ(nxk_set_pmi_display_instance(n, 1), 0);
    }
    for (const char* v : k_views)
      if (std::find(shown.begin(), shown.end(), v) == shown.end()) {
        EXPECT_EQ(uc6400(v, n), 0) << v;
      }
    nxk_clear_calls();
    return n;
  }
  int stroke(tag_t tag) {
    int at = kSlot;
    return RD_drafting_aid2_stroke_UG(tag, 1, slots, &at);
  }
  static void matrix_of(tag_t t, double m[9]) {
    tag_t mtx = 0;
    ASSERT_EQ(UF_CSYS_ask_matrix_of_object(t, &mtx), 0);
    ASSERT_EQ(UF_CSYS_ask_matrix_values(mtx, m), 0);
  }
  // The matrix edits and renders of the call log, in order: 'E' edit, 'R' render.
  static std::string edits_and_renders() {
    std::string out;
    for (const std::string& r : routines()) {
      if (r == "UF_CSYS_edit_matrix_of_object") out += 'E';
      if (r == "UF_DRF_render_text") out += 'R';
    }
    return out;
  }
};

TEST_F(draft_aid_reorient, the_views_decide_whether_the_note_is_redrawn) {
  struct decision {
    std::vector<std::string> views;
    bool instance;
    const char* counts;  // null: no decision logged
    std::vector<std::string> redrawn;  // lines logged when redrawn (empty: not redrawn)
  };
  const decision cases[] = {
      {{"Bottom"}, true, "INFO : PMI in 1 views (1 flipped, 0 iso 0 ok)\n",
       {"annotation orient differs in view (0 of 1)", "INFO : xflip = 0, yflip = 1\n"}},
      {{"Top", "Bottom"}, true, "(1 flipped, 0 iso 1 ok)", {}},
      {{"Top"}, true, "(0 flipped, 0 iso 1 ok)", {}},
      {{"Bottom"}, false, nullptr, {}},
      // Back and Bottom both see it from behind: Back (listed first) is chosen.
      {{"Bottom", "Back", "Isometric"}, true, "INFO : PMI in 3 views (2 flipped, 1 iso 0 ok)\n",
       {"annotation orient differs in view (0 of 3) tag", "annotation orient differs in view (1 of 3) tag",
        "INFO : PMI orient does not match view orient\n",
        "        but PMI is displayed in 3 views [NOT YET FULLY SUPPORTED]\n",
        "  -- The PMI will be reoriented to that of the FIRST view (0) only\n", "INFO : xflip = 1, yflip = 0\n"}},
  };
  for (const decision& c : cases) {
    SCOPED_TRACE(c.views[0] + " views " + std::to_string(c.views.size()) + " instance " + std::to_string(c.instance));
    reset_pmi_view_orient_state();
    const tag_t n = note_in(c.views, c.instance);
    const size_t from = log().size();
    ASSERT_EQ(stroke(n), 0);
    const std::string text = log().substr(from);
    if (c.counts)
      EXPECT_NE(text.find(c.counts), std::string::npos) << text;
    else
      EXPECT_EQ(text.find("PMI in "), std::string::npos);
    for (const std::string& line : c.redrawn) EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("xflip =") != std::string::npos, !c.redrawn.empty());
    EXPECT_EQ(text.find("INFO : Reset dim2 orient\n") != std::string::npos, !c.redrawn.empty());
    const bool redrawn = !c.redrawn.empty();
    // Not redrawn: the box in the note's own plane, as without the option.
    double e[8];
    ASSERT_EQ(get_dim_extents_attr(slots[kSlot].attrs, e), 1);
    if (!redrawn) {
      double ul[3], len = 0, ht = 0;
      ASSERT_EQ(UF_DRF_ask_annotation_text_box(n, ul, &len, &ht), 0);
      EXPECT_NEAR(e[0], ul[0], 1e-9);
      EXPECT_NEAR(e[1], ul[1] - ht, 1e-9);
      EXPECT_NEAR(e[7], ul[1], 1e-9);
    }
    delete_gco_entity(slots, kSlot);
    slots[kSlot].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  }
}

TEST_F(draft_aid_reorient, the_text_area_is_taken_into_the_view_and_sorted) {
  const tag_t n = note_in({"Bottom"});
  double ul[3], len = 0, ht = 0, w = 0, lh = 0;
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(n, ul, &len, &ht), 0);
  const double l = get_text_line0_box_size(n, &w, &lh) == 0 && w > 0 ? w : len;
  int mpi[100];
  double mpr[70];
  char rad[NXK_DRF_SYMBOL_BUFSIZE], dia[NXK_DRF_SYMBOL_BUFSIZE];
  ASSERT_EQ(UF_DRF_ask_object_preferences(n, mpi, mpr, rad, dia), 0);
  const double h = mpr[44];
  ASSERT_EQ(stroke(n), 0);
  // Seen from below (y and z turned over) the box's top edge ul.y is the bottom of the area;
  // it reaches one text height from there.
  double e[8];
  ASSERT_EQ(get_dim_extents_attr(slots[kSlot].attrs, e), 1);
  const double want[8] = {ul[0], -ul[1], ul[0] + l, -ul[1], ul[0], h - ul[1], ul[0] + l, h - ul[1]};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(e[k], want[k], 1e-9) << k;
  // The text is drawn inside that area: every stroke point sampled.
  const auto* d = static_cast<const gco::dimension2*>(slots[kSlot].record);
  ASSERT_NE(d, nullptr);
  int strokes = 0;
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    if (g->type != 12 || g->sub_type != 0) continue;
    ++strokes;
    for (const gco::drafting_xy& p : {g->dim_graphics.dim_line.start, g->dim_graphics.dim_line.end}) {
      EXPECT_GE(p.x, e[0] - 1e-9) << i;
      EXPECT_LE(p.x, e[2] + 1e-9) << i;
      EXPECT_GE(p.y, e[1] - 1e-9) << i;
      EXPECT_LE(p.y, e[5] + 1e-9) << i;
    }
  }
  EXPECT_EQ(strokes, 8);  // two box glyphs
}

TEST_F(draft_aid_reorient, a_note_stacked_below_another_goes_half_a_text_height_under_it) {
  struct stacking {
    double dx;      // the lower note's origin right of the upper one's
    int alignment;  // 1 below
    bool moved;
    bool x_corrected;
  };
  const stacking cases[] = {{0.05, 1, true, false}, {0.2, 1, true, true}, {0.2, 0, false, false}};
  for (const stacking& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + " alignment " + std::to_string(c.alignment));
    reset_pmi_view_orient_state();
    const tag_t upper = note_in({"Bottom"}, true, "AB");
    const tag_t lower = note_in({"Bottom"}, true, "CD", c.dx);
    ASSERT_EQ(nxk_set_stacked_origin(lower, upper, c.alignment), 0);
    double ul1[3], ul2[3], len = 0, ht1 = 0, ht2 = 0, w = 0, lh = 0;
    ASSERT_EQ(UF_DRF_ask_annotation_text_box(upper, ul1, &len, &ht1), 0);
    ASSERT_EQ(UF_DRF_ask_annotation_text_box(lower, ul2, &len, &ht2), 0);
    const double l = get_text_line0_box_size(lower, &w, &lh) == 0 && w > 0 ? w : len;
    int mpi[100];
    double mpr[70];
    char rad[NXK_DRF_SYMBOL_BUFSIZE], dia[NXK_DRF_SYMBOL_BUFSIZE];
    ASSERT_EQ(UF_DRF_ask_object_preferences(lower, mpi, mpr, rad, dia), 0);
    const double h = mpr[44];
    const size_t from = log().size();
    ASSERT_EQ(stroke(lower), 0);
    const std::string text = log().substr(from);
    const std::string below = "INFO : PMI tag " + std::to_string(lower) + " is positioned below  assoc PMI tag " +
                              std::to_string(upper) + ", with dim_extents :-\n";
    EXPECT_EQ(text.find(below) != std::string::npos, c.moved) << text;
    // Seen from below, the upper note's area starts at (ul1.x, -ul1.y); the lower one's own
    // area at (ul2.x, -ul2.y), one text height high.
    double e[8];
    ASSERT_EQ(get_dim_extents_attr(slots[kSlot].attrs, e), 1);
    const double top = c.moved ? -ul1[1] - h / 2 : h - ul2[1];
    const double bottom = c.moved ? top - ht2 : -ul2[1];
    const double left = c.x_corrected ? ul1[0] : ul2[0];
    const double want[8] = {left, bottom, left + l, bottom, left, top, left + l, top};
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(e[k], want[k], 1e-9) << k;
    EXPECT_EQ(text.find("after X-shift") != std::string::npos, c.x_corrected);
    // The text is drawn where its area went: every stroke point sampled.
    const auto* d = static_cast<const gco::dimension2*>(slots[kSlot].record);
    ASSERT_NE(d, nullptr);
    int strokes = 0;
    for (int i = 0; i < d->ngraphics; ++i) {
      const gco::graphics* g = d->graphics[i];
      if (g->type != 12 || g->sub_type != 0) continue;
      ++strokes;
      for (const gco::drafting_xy& p : {g->dim_graphics.dim_line.start, g->dim_graphics.dim_line.end}) {
        EXPECT_GE(p.x, e[0] - 1e-9) << i;
        EXPECT_LE(p.x, e[2] + 1e-9) << i;
        EXPECT_GE(p.y, e[1] - 1e-9) << i;
        EXPECT_LE(p.y, e[5] + 1e-9) << i;
      }
    }
    EXPECT_GT(strokes, 0);
    delete_gco_entity(slots, kSlot);
    slots[kSlot].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  }
}

TEST_F(draft_aid_reorient, a_turned_text_keeps_its_corners_in_their_order) {
  // Back sees the note with its X reversed: the corner order runs against x in the view, so
  // only a sorted area starts at its least x.
  for (const double degrees : {0.0, 30.0}) {
    SCOPED_TRACE(degrees);
    reset_pmi_view_orient_state();
    const tag_t n = note_in({"Back"});
    int mpi[100];
    double mpr[70];
    char rad[NXK_DRF_SYMBOL_BUFSIZE], dia[NXK_DRF_SYMBOL_BUFSIZE];
    ASSERT_EQ(UF_DRF_ask_object_preferences(n, mpi, mpr, rad, dia), 0);
    mpr[3] = degrees;
    ASSERT_EQ(UF_DRF_set_object_preferences(n, mpi, mpr, rad, dia), 0);
    ASSERT_EQ(stroke(n), 0);
    double e[8];
    ASSERT_EQ(get_dim_extents_attr(slots[kSlot].attrs, e), 1);
    if (degrees == 0.0) {
      EXPECT_LT(e[0], e[2]);
      EXPECT_LT(e[1], e[5]);
    } else {
      EXPECT_GT(e[0], e[2]);
    }
    delete_gco_entity(slots, kSlot);
    slots[kSlot].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  }
}

TEST_F(draft_aid_reorient, without_a_text_box_no_area_is_stored) {
  const tag_t n = note_in({"Bottom"});
  ASSERT_EQ(nxk_fault("UF_DRF_ask_annotation_text_box", 1, 990008, 1), 0);
  ASSERT_EQ(stroke(n), 0);
  EXPECT_TRUE(logged("INFO : Reset dim2 orient\n"));
  double e[8];
  EXPECT_EQ(get_dim_extents_attr(slots[kSlot].attrs, e), 0);
}

TEST_F(draft_aid_reorient, nx_renders_with_the_view_matrix_and_the_note_gets_its_own_back) {
  const tag_t n = note_in({"Bottom"});
  double own[9];
  matrix_of(n, own);
  nxk_clear_calls();
  ASSERT_EQ(stroke(n), 0);
  // A moment in the view for the log and back, the view's for rendering, its own at the end
  // (a render before the first edit measures the first line in the note's own plane).
  const std::string seq = edits_and_renders();
  ASSERT_NE(seq.find('E'), std::string::npos) << seq;
  EXPECT_EQ(seq.substr(seq.find('E')), "EEERE") << seq;
  double now[9];
  matrix_of(n, now);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(now[i], own[i]) << i;
  // The saved part holds the note's own matrix.
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t again = 0;
  nx_load_status status{};
  ASSERT_EQ(UF_PART_open(path("r.prt").c_str(), &again, &status), 0);
  tag_t reread = NULL_TAG;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(again, UF_drafting_entity_type, &reread), 0);
  ASSERT_NE(reread, NULL_TAG);
  matrix_of(reread, now);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(now[i], own[i]) << i;
}

TEST_F(draft_aid_reorient, a_note_that_leaves_nothing_usable_still_gets_its_own_matrix_back) {
  const tag_t n = note_in({"Bottom"}, true, " ");
  double own[9];
  matrix_of(n, own);
  EXPECT_EQ(stroke(n), -2);
  double now[9];
  matrix_of(n, now);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(now[i], own[i]) << i;
  const std::string seq = edits_and_renders();
  EXPECT_EQ(seq.back(), 'E') << seq;
}

}  // namespace
