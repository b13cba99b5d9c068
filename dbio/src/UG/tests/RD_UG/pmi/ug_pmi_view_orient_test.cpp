// Whether a PMI annotation reads flipped in the modelling views that show it, on stand-in
// notes shown in chosen standard views (Top: rows X Y Z; Bottom: X, -Y, -Z; Front: X, Z, -Y).

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dimension2_ops.h"
#include "gco/record_utils.h"
#include "platform/nxopen/nxopen_views.h"
#include "platform/nxopen/uf.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

const char* const k_views[] = {"Top",  "Front",     "Right",     "Back",    "Bottom",
                               "Left", "Isometric", "Trimetric", "TFR-ISO", "TFR-TRI"};
const double k_identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct ug_pmi_view_orient : ug_dim2_read {
  void SetUp() override {
    ug_dim2_read::SetUp();
    progress_log.debug = 1;
    reset_pmi_view_orient_state();
    ASSERT_EQ(UF_PART_new(path("v.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    nxk_clear_faults();
    reset_pmi_view_orient_state();
    ug_dim2_read::TearDown();
  }
  // A note shown in the named views only.
  tag_t note_in(const std::vector<std::string>& shown) {
    char row[] = "NOTE";
    char* rows[] = {row};
    const double origin[3] = {0, 0, 0};
    tag_t note = 0;
    EXPECT_EQ(UF_DRF_create_note(1, rows, origin, 0, &note), 0);
    for (const char* v : k_views)
      if (std::find(shown.begin(), shown.end(), v) == shown.end()) {
        EXPECT_EQ(uc6400(v, note), 0) << v;
      }
    nxk_clear_calls();
    return note;
  }
  static size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  static std::string work_view_name() {
    return NXOpen::Session::GetSession()->Parts()->Display()->ModelingViews()->WorkView()->Name().Text();
  }
};

TEST_F(ug_pmi_view_orient, MatricesMatchWithinTheTolerance) {
  double b[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(matrices_match(k_identity, b, 0.1), 1);
  b[5] = 0.1;
  EXPECT_EQ(matrices_match(k_identity, b, 0.1), 1);
  b[5] = 0.11;
  EXPECT_EQ(matrices_match(k_identity, b, 0.1), 0);
  b[5] = NAN;
  EXPECT_EQ(matrices_match(k_identity, b, 0.1), 0);
}

TEST_F(ug_pmi_view_orient, NoViewGivesNoRecordAndLeavesTheWorkView) {
  const tag_t note = note_in({});
  std::vector<PMI_view_struct> views(1);
  int count = 7;
  EXPECT_EQ(check_pmi_orient_in_views(note, k_identity, &views, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(views.empty());
  EXPECT_FALSE(called("Layout::ReplaceView"));
  EXPECT_EQ(work_view_name(), "Trimetric");
  EXPECT_TRUE(logged("INFO : Tol used for deciding flip = 0.500000\n"));
}

TEST_F(ug_pmi_view_orient, OneViewOnePassAtTheFullTolerance) {
  const tag_t note = note_in({"Top"});
  // Off by 0.4 in one element: a match at 0.5, the only pass.
  const double a[9] = {1, 0.4, 0, 0, 1, 0, 0, 0, 1};
  std::vector<PMI_view_struct> views;
  int count = 0;
  EXPECT_EQ(check_pmi_orient_in_views(note, a, &views, &count), 0);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].view_name, "Top");
  EXPECT_EQ(views[0].orient_status, PMI_VIEW_OK);
  EXPECT_EQ(occurrences(log(), "Vector angle diff"), 1u);
  EXPECT_FALSE(called("Layout::ReplaceView"));
}

TEST_F(ug_pmi_view_orient, TwoViewsRunPassesUntilOneStaysFlipped) {
  const tag_t note = note_in({"Top", "Front"});
  // Matches Top within 0.2: no flip in any pass, so three passes of two views each.
  const double a[9] = {1, 0.2, 0, 0, 1, 0, 0, 0, 1};
  std::vector<PMI_view_struct> views;
  int count = 0;
  EXPECT_EQ(check_pmi_orient_in_views(note, a, &views, &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(occurrences(log(), "Vector angle diff"), 6u);
  EXPECT_EQ(views[0].orient_status, PMI_VIEW_OK);

  // The annotation in Bottom: its Y and Z point against the view's, flipped in the first pass
  // (tolerance 1/6), which ends the passes.
  const tag_t other = note_in({"Top", "Bottom"});
  reset_pmi_view_orient_state();
  const double up[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int before = static_cast<int>(occurrences(log(), "Vector angle diff"));
  EXPECT_EQ(check_pmi_orient_in_views(other, up, &views, &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(static_cast<int>(occurrences(log(), "Vector angle diff")) - before, 2);
  const PMI_view_struct& bottom = views[0].view_name == "Bottom" ? views[0] : views[1];
  const PMI_view_struct& top = views[0].view_name == "Bottom" ? views[1] : views[0];
  EXPECT_EQ(bottom.orient_status, PMI_VIEW_FLIPPED);
  const double corrected[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(bottom.view_matrix[i], corrected[i]) << i;
  EXPECT_EQ(top.orient_status, PMI_VIEW_OK);
  EXPECT_EQ(work_view_name(), "Bottom");
}

TEST_F(ug_pmi_view_orient, EachPassClassifiesTheViewsAtItsOwnTolerance) {
  // Right turned about Z so that its X row is (0.98, 0.2, 0): oblique at 1/6, aligned at 1/3.
  const double s = 0.2, c = std::sqrt(1 - s * s);
  const double xy[6] = {c, s, 0, -s, c, 0};
  ASSERT_EQ(uc6434("Right", 4, 0, xy), 0);
  const tag_t note = note_in({"Top", "Right"});
  std::vector<PMI_view_struct> views;
  int count = 0;
  ASSERT_EQ(check_pmi_orient_in_views(note, k_identity, &views, &count), 0);
  ASSERT_EQ(count, 2);
  const std::string text = log();
  EXPECT_EQ(occurrences(text, "View iso = 1 (1 1 0)"), 1u);  // the first pass only
  EXPECT_EQ(occurrences(text, "View iso = 0 (0 0 0)"), 5u);
  EXPECT_EQ(views[1].view_name, "Right");
  EXPECT_EQ(views[1].orient_status, PMI_VIEW_OK);  // the last pass: a match within 1/2
}

TEST_F(ug_pmi_view_orient, XAxisAgainstTheViewsIsNegatedAndTheViewBecomesTheWorkView) {
  const tag_t note = note_in({"Top"});
  const double a[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<PMI_view_struct> views;
  int count = 0;
  ASSERT_EQ(check_pmi_orient_in_views(note, a, &views, &count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(views[0].orient_status, PMI_VIEW_FLIPPED);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(views[0].view_matrix[i], i == 0 ? 1.0 : a[i]) << i;
  const std::vector<std::string> replaced = args_of("Layout::ReplaceView");
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(work_view_name(), "Top");
  EXPECT_TRUE(logged("INFO : Current View Layout 'L1'\n"));
  EXPECT_TRUE(logged(") is 'Trimetric'\n"));
  EXPECT_TRUE(logged("INFO : New work view (Tag "));
  // The same call with the work view already Top: no second replacement.
  EXPECT_EQ(check_pmi_orient_in_views(note, a, &views, &count), 0);
  EXPECT_EQ(args_of("Layout::ReplaceView").size(), 1u);
}

TEST_F(ug_pmi_view_orient, AnElementOfExactlyTheToleranceIsNotAligned) {
  // 0.5 off both 0 and 1: the annotation counts as oblique (iso) with its X row oblique and
  // its Y row aligned, so against an aligned view it is taken as flipped and corrected.
  const tag_t note = note_in({"Top"});
  const double a[9] = {0.5, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<PMI_view_struct> views;
  int count = 0;
  ASSERT_EQ(check_pmi_orient_in_views(note, a, &views, &count), 0);
  EXPECT_TRUE(logged("INFO : ann_iso = 1 (1 0 0), View iso = 0 (0 0 0)\n"));
  // Nothing to negate: the corrected matrix is the annotation's, which then matches.
  EXPECT_EQ(views[0].orient_status, PMI_VIEW_OK);
  EXPECT_EQ(views[0].view_matrix[0], 0.5);
}

TEST_F(ug_pmi_view_orient, ToleranceFromTheEnvironmentWrittenOnce) {
  env("QV_VIEW_MATRIX_TOL", "0.1");
  const tag_t note = note_in({"Top", "Front"});
  // 0.05 off Top: not a match at 0.0333, a match at 0.0667 and 0.1.
  const double a[9] = {1, 0.05, 0, 0, 1, 0, 0, 0, 1};
  std::vector<PMI_view_struct> views;
  int count = 0;
  ASSERT_EQ(check_pmi_orient_in_views(note, a, &views, &count), 0);
  ASSERT_EQ(check_pmi_orient_in_views(note, a, &views, &count), 0);
  EXPECT_EQ(occurrences(log(), "INFO : Tol used for deciding flip = 0.100000\n"), 1u);
  EXPECT_EQ(views[0].orient_status, PMI_VIEW_OK);
}

TEST_F(ug_pmi_view_orient, BaseAngleTurnsTheMatrixOnceAboveAThousandth) {
  const tag_t note = note_in({"Top", "Front"});
  double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<PMI_view_struct> views;
  int count = 0;
  ASSERT_EQ(check_pmi_orient_in_views2(note, a, &views, &count, 0.0005), 0);
  EXPECT_FALSE(logged("Applying base_angle"));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], k_identity[i]);

  ASSERT_EQ(check_pmi_orient_in_views2(note, a, &views, &count, 0.5), 0);
  EXPECT_EQ(occurrences(log(), "INFO : Applying base_angle rot to aMatrix\n"), 1u);
  const double c = std::cos(0.5), s = std::sin(0.5);
  const double turned[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], turned[i], 1e-15) << i;
  EXPECT_FALSE(logged("Ann matrix rot angles"));
}

TEST_F(ug_pmi_view_orient, ExceptionsGiveTheirLineAndNoRecords) {
  const tag_t note = note_in({"Top"});
  struct row {
    bool second;
    const char* text;
  };
  for (const row& r : {row{false, "ERROR : Exception thrown in 'check_pmi_orient_in_views' for tag "},
                       row{true, "ERROR : Exception thown in 'check_pmi_orient_in_views2' for tag "}}) {
    ASSERT_EQ(nxk_fault("View::Matrix", 1, NXK_ERR_NOT_ALIVE, 0), 0);
    std::vector<PMI_view_struct> views(3);
    int count = 5;
    double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    testing::internal::CaptureStdout();
    const int st = r.second ? check_pmi_orient_in_views2(note, a, &views, &count, 0.0)
                            : check_pmi_orient_in_views(note, a, &views, &count);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(views.empty());
    EXPECT_EQ(out, std::string(r.text) + std::to_string(note) + " Message : " +
                       NXOpen::NXException(NXK_ERR_NOT_ALIVE).Message() + " Code : " +
                       std::to_string(NXK_ERR_NOT_ALIVE) + "\n");
    EXPECT_FALSE(logged(out)) << "the line goes to standard output only";
  }
}

TEST_F(ug_pmi_view_orient, LongViewNameKeptWhole) {
  // The longest name the stand-in lets a view have.
  const std::string name(132, 'v');
  tag_t top = 0, copy = 0;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top), 0);
  ASSERT_EQ(UF_VIEW_copy_view(top, name.c_str(), &copy), 0);
  const tag_t note = note_in({name});
  std::vector<PMI_view_struct> views;
  int count = 0;
  ASSERT_EQ(check_pmi_orient_in_views(note, k_identity, &views, &count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(views[0].view_name, name);
}

int failing_stroke(tag_t, int, gco_slot*, int*) { return -2; }
int throwing_stroke(tag_t, int, gco_slot*, int*) { throw NXOpen::NXException(NXK_ERR_BAD_TAG); }
// Strokes a record with the box attribute into the scratch slot.
int boxed_stroke(tag_t, int, gco_slot* slots, int* index) {
  slots[*index].record = create_dimension2(0);
  gco_block b = fixed_block_view(slots, 1, 1);
  const double box[8] = {0, 0, 4, 0, 0, 2, 4, 2};
  set_dim_extents_attr(&b, 0, box);
  EXPECT_EQ(nx_read_options.pmi_pcurves, 0);
  return 0;
}

TEST_F(ug_pmi_view_orient, ScratchStrokeRestoresThePcurvesSwitchOnEveryExit) {
  nx_read_options.pmi_pcurves = 1;
  double box[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(stroke_offset_annotation_box(1, 25, 1, box, failing_stroke, failing_stroke), -1);
  EXPECT_EQ(nx_read_options.pmi_pcurves, 1);
  EXPECT_EQ(box[0], 9);
  EXPECT_THROW(stroke_offset_annotation_box(1, 26, 1, box, failing_stroke, throwing_stroke), NXOpen::NXException);
  EXPECT_EQ(nx_read_options.pmi_pcurves, 1);
  ASSERT_EQ(stroke_offset_annotation_box(1, 25, 1, box, boxed_stroke, failing_stroke), 0);
  EXPECT_EQ(nx_read_options.pmi_pcurves, 1);
  EXPECT_EQ(box[2], 4);
  EXPECT_EQ(box[7], 2);
}

TEST_F(ug_pmi_view_orient, AlignedOriginOfANoteIsNotFound) {
  const tag_t note = note_in({"Top"});
  tag_t offset = 77;
  int position = 5;
  double box[8] = {};
  EXPECT_EQ(check_pmi_aligned_origin(note, &offset, &position, box), -1);
  EXPECT_EQ(offset, 77);
  EXPECT_EQ(position, 5);
}

TEST_F(ug_pmi_view_orient, OrientableDraftAidsBySubtype) {
  const tag_t note = note_in({"Top"});
  EXPECT_EQ(is_orientable_draft_aid(note), 1);  // a note: 25/1
  EXPECT_EQ(is_orientable_draft_aid(12345), 0);
  EXPECT_TRUE(logged("ERROR : UF_OBJ_ask_type_and_subtype - "));
}

TEST_F(ug_pmi_view_orient, ReferenceFlagOnlyForDimensions) {
  const tag_t note = note_in({"Top"});
  int flag = 7;
  EXPECT_EQ(check_dim_reference_type(note, &flag), 0);
  EXPECT_EQ(flag, 7);
  const double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0}, at[3] = {5, 5, 0};
  tag_t a = 0, b = 0;
  ASSERT_EQ(UF_CURVE_create_point(p1, &a), 0);
  ASSERT_EQ(UF_CURVE_create_point(p2, &b), 0);
  const tag_t dim = horizontal_dim(a, b, at);
  EXPECT_EQ(check_dim_reference_type(dim, &flag), 0);
  EXPECT_EQ(flag, 0);
  char open[] = "(", close[] = ")";
  char* before_rows[] = {open};
  char* after_rows[] = {close};
  nx_drf_appended_text texts[2];
  texts[0].location = UF_DRF_APPENDED_BEFORE, texts[0].num_lines = 1, texts[0].text = before_rows;
  texts[1].location = UF_DRF_APPENDED_AFTER, texts[1].num_lines = 1, texts[1].text = after_rows;
  ASSERT_EQ(UF_DRF_set_appended_text(dim, 2, texts), 0);
  EXPECT_EQ(check_dim_reference_type(dim, &flag), 0);
  EXPECT_EQ(flag, 1);
}

TEST_F(ug_pmi_view_orient, ObliqueViewsByTheirRows) {
  // Isometric: rows X (r2, r2, 0), Y (-r6, r6, 2 r6), Z its normal: every row oblique at
  // 0.1 (at the default 0.5 every element but 0.5 itself counts as aligned).
  env("QV_VIEW_MATRIX_TOL", "0.1");
  const tag_t note = note_in({"Isometric"});
  tag_t iso = 0;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Isometric", &iso), 0);
  double v[9];
  const NXOpen::Matrix3x3 m = dynamic_cast<NXOpen::View*>(NXOpen::NXObjectManager::Get(iso))->Matrix();
  const double rows[9] = {m.Xx, m.Xy, m.Xz, m.Yx, m.Yy, m.Yz, m.Zx, m.Zy, m.Zz};
  for (int i = 0; i < 9; ++i) v[i] = rows[i];
  const double turned[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
  struct row {
    const double* a;
    int status;
  };
  // Both oblique: iso. Only the view oblique, one view: flipped only when the X or Y axis
  // points more than a right angle away; then X and Y are turned toward the view.
  for (const row& r : {row{v, PMI_VIEW_ISO}, row{k_identity, PMI_VIEW_ISO}, row{turned, PMI_VIEW_FLIPPED}}) {
    std::vector<PMI_view_struct> views;
    int count = 0;
    ASSERT_EQ(check_pmi_orient_in_views(note, r.a, &views, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(views[0].orient_status, r.status);
    if (r.status == PMI_VIEW_FLIPPED) {
      for (int i = 0; i < 9; ++i) EXPECT_EQ(views[0].view_matrix[i], k_identity[i]) << i;
    }
  }
  EXPECT_EQ(work_view_name(), "Isometric");
}

// The PMI fixture part: pid 3 a weld symbol (25/2), 9 a plain label (25/2), 2 a user-defined
// symbol (25/10).
TEST_F(ug_pmi_view_orient, WeldSymbolsAmongLabels) {
  const std::string file = std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt";
  std::filesystem::copy_file(file, path("p.prt"));
  tag_t fixture = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &fixture, &st), 0);
  std::vector<tag_t> objects;
  for (tag_t t = 0; !UF_OBJ_cycle_all(fixture, &t) && t;) objects.push_back(t);
  ASSERT_GE(objects.size(), 9u);
  EXPECT_EQ(is_weld_symbol(objects[2]), 1);
  EXPECT_EQ(is_weld_symbol(objects[8]), 0);
  EXPECT_EQ(is_weld_symbol(objects[1]), 0);
  EXPECT_EQ(is_weld_symbol(0), 0);
  EXPECT_EQ(is_orientable_draft_aid(objects[1]), 1);  // sub-type 10
}

}  // namespace
