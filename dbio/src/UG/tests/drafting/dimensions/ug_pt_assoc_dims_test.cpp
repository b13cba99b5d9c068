// Point-associative dimensions: an NX dimension made between the points or lines created
// where the drawing dimension shows its ends, measured by NX and checked against the GCO
// value; the refusals that send the dimension to the assorted-parts writer.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/pt_assoc_dims.h"
#include "framework/run_state.h"
#include "ug_dim_frames_fixture.h"
#include "ug_pt_assoc_fixture.h"

namespace {

using ptassoc::datum_spec;
using ptassoc::dim_builder;
using ptassoc::float_word;

constexpr double kPi = 3.14159265358979323846;

// Each test puts views, entities and one dimension into the block, then calls make and looks at
// the return code, the tag, the recorded NX calls, the log and the saved part. copy and frame go
// into every make call; copy stays null unless a test prepares one, and then this fixture owns it.
struct pt_assoc : ptassoc::pt_fixture {
  gco::dimension2* copy = nullptr;
  int frame[3] = {0, 0, 0};
  // The copy is released while the base fixture still stands. Most tests leave it null, so this
  // call has to accept a pointer to null.
  void TearDown() override {
    free_dimension2(&copy);
    pt_fixture::TearDown();
  }
  // Creates from the entity in slot kDim on the drawing in slot kDrawing, so a test has to put its
  // dimension there first. A return of 0 means created, -1 refused or failed, and -99 datum
  // objects in two views.
  int make(tag_t* tag) {
    return create_pt_assoc_dimension2_ug(b(), b()->count, kDim, kDrawing, tag, copy, frame);
  }
  // A horizontal dimension of `value` between extension lines whose feet lie at (110, 60)
  // and (130, 60): 40 apart in the model through the views; text at (tx, ty).
  gco::dimension2* feet_dim(double value, double tx = 120, double ty = 95, int sub = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    // The text repeats the value to one decimal, 40 giving "40.0". The feet are 20 apart on the
    // drawing and the view scale is 0.5, so NX measures 40 and a value such as 99 makes the check
    // after creation fail.
    dim_builder db(0, sub, value, text, tx, ty);
    db.ext(110, 60, 110, 90).ext(130, 60, 130, 90);
    db.datums({{9999, 2, 1}, {9998, 2, 1}});  // they name nothing
    return put_dim(db);
  }
  // The saved part's records of a kind.
  std::vector<nxk_prt_record> saved(const std::string& kind) {
    // The records are read back from the file on disk, so the part has to be saved before reading
    // or the new dimension would not be found.
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> all, out;
    EXPECT_EQ(read_prt(path("p.prt"), &all), 0);
    for (const nxk_prt_record& r : all)
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  // The cycle starts from a null tag and ends when NX hands a null tag back. Tests compare the
  // result by index with the feet, so the points have to come out in the order they were made.
  std::vector<tag_t> points() {
    std::vector<tag_t> out;
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_point_type, &t) == 0 && t;)
      out.push_back(t);
    return out;
  }
};

TEST_F(pt_assoc, a_dimension_whose_datums_name_nothing_hangs_on_points_at_its_feet) {
  view(3, "front", 1, 50, 0, 200, 150);
  feet_dim(40);
  // Forgets the calls made while the view and the dimension were set up, so that the display
  // states compared below are those of make alone.
  nxk_clear_calls();
  tag_t tag = 0;
  ASSERT_EQ(make(&tag), 0);
  EXPECT_GT(tag, 0);
  // Each point in model display and back, then the dimension in drawing display.
  EXPECT_EQ(args_of("UF_DRAW_set_display_state"),
            (std::vector<std::string>{"1", "2", "1", "2", "2"}));
  // Two feet give two points. They are stored in model coordinates, so each is mapped back through
  // the view before it is compared with its foot on the drawing.
  const std::vector<tag_t> made = points();
  ASSERT_EQ(made.size(), 2u);
  const double feet[2][2] = {{110, 60}, {130, 60}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    expect_datum_object(made[i]);
    double p[3], d[2];
    point_of(made[i], p);
    to_drawing(p, d);
    EXPECT_NEAR(d[0], feet[i][0], 1e-9);
    EXPECT_NEAR(d[1], feet[i][1], 1e-9);
  }
  EXPECT_TRUE(called("UF_DRF_create_horizontal_dim"));
  EXPECT_TRUE(logged("<DIM_INFO> - <PT ASSOC> - dimension created successfully using graphic positions"));
  const std::vector<nxk_prt_record> dims = saved("D");
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0].fields[1], "1");                     // horizontal
  EXPECT_NEAR(std::stod(dims[0].fields[3]), 40.0, 1e-9);  // NX's measure, the GCO value
  EXPECT_EQ(run_status.write_status, 0);
  // Creation alone does not mark the dimension as point-associative. The query gives 0 until
  // set_pt_assoc_attr_ug has put the attribute on, and 1 from then on.
  EXPECT_EQ(is_pt_assoc_dim_ug(tag), 0);
  EXPECT_EQ(set_pt_assoc_attr_ug(tag), 0);
  EXPECT_EQ(is_pt_assoc_dim_ug(tag), 1);
}

TEST_F(pt_assoc, dimensions_without_usable_graphics_are_refused_before_any_dimension) {
  view(3, "front", 1, 50, 0, 200, 150);
  // Serves the last row: its first datum falls halfway along this line, its second is of kind 9, a
  // face, and gives no object. One object is populated where two are needed.
  const int a = line(4, 110, 60, 150, 60);
  struct row {
    const char* name;
    int type, sub;
    int ext, arrows;
    std::vector<datum_spec> datums;
    std::vector<const char*> messages;
  } rows[] = {
      {"a radius", 1, 0, 2, 2, {},
       {"<DIM_INFO> - Creation of datums based on extension line ends, etc",
        "<DIM_INFO> - is not supported for this dimension type ('Radius/Diam')"}},
      {"an unknown type", 9, 0, 2, 2, {}, {"is not supported for this dimension type ('')"}},
      {"one extension line and one arrow", 0, 0, 1, 1, {},
       {"<DIM_INFO> - There are insufficient extension lines/arrow symbols in this dimension",
        "<DIM_INFO> - Creation of datums is not possible"}},
      {"one datum object", 0, 0, 2, 0, {{a, 2, float_word(0.5f), 1}, {a, 9, 0, 1}},
       {"Only 1 datum objects populated, 2 (at least) needed"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    dim_builder db(r.type, r.sub, 20, "20.0", 120, 95);
    // Picture 1 is that of the front view, so a row is refused for its own reason and not because
    // its view cannot be found.
    db.d->picture_number = 1;
    for (int i = 0; i < r.ext; ++i) db.ext(110 + 20 * i, 60, 110 + 20 * i, 90);
    for (int i = 0; i < r.arrows; ++i) db.arrow(110 + 20 * i, 70);
    db.datums(r.datums);
    put_dim(db);
    nxk_clear_calls();
    // A tag other than null beforehand shows that a refusal clears the caller's tag instead of
    // leaving it untouched.
    tag_t tag = 5;
    EXPECT_EQ(make(&tag), -1);
    EXPECT_EQ(tag, NULL_TAG);
    for (const char* m : r.messages) EXPECT_TRUE(logged(m)) << m;
    // rfind with position 0 matches at the start of the name only, so this rejects every
    // UF_DRF_create_ routine whatever the kind of dimension.
    for (const std::string& c : routines()) EXPECT_EQ(c.rfind("UF_DRF_create_", 0), std::string::npos) << c;
    // A refusal leaves the write status at 0 because another writer can still take the dimension;
    // an error from the creation step sets it to 1, as the tests further down show.
    EXPECT_EQ(run_status.write_status, 0);
  }
}

TEST_F(pt_assoc, the_dimension_origin_is_the_text_less_the_drawing_corner_and_the_tolerance) {
  struct row {
    const char* name;
    double corner[2];
    double text[2];
    double tol_angle;  // -1: no tolerance origin
    double expect[2];
  } rows[] = {
      {"drawing corner (10, 20)", {10, 20}, {110, 70}, -1, {100, 50}},
      {"tolerance under a horizontal text", {0, 0}, {110, 70}, 0, {110, 67.5}},
      {"tolerance beside a vertical text", {0, 0}, {110, 70}, kPi / 2, {112.5, 70}},
  };
  view(3, "front", 1, 50, 0, 200, 150);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The corner is taken off the text position: (110, 70) less (10, 20) gives (100, 50). It is
    // set in each row because the drawing keeps the corner of the row before.
    drawing()->extents.min_extent = {r.corner[0], r.corner[1]};
    gco::dimension2* d = feet_dim(40, r.text[0], r.text[1]);
    if (r.tol_angle >= 0) {
      env("QVL_USE_TOL_ORIGIN", "1");
      d->appearance->first_value->tolerance_show = 'y';
      d->appearance->first_value->tolerance_type = 3;
      d->text[0]->stxt[0]->params.height = 5.0;
      // The shift of 2.5 is at right angles to this angle, on its clockwise side. At 0 the origin
      // moves down from (110, 70) to (110, 67.5), at a quarter turn it moves right to (112.5, 70).
      d->text[0]->params.base_angle = r.tol_angle;
      // The upper tolerance on the value's line, 30 along it.
      const double tx = r.text[0] + 30 * std::cos(r.tol_angle);
      const double ty = r.text[1] + 30 * std::sin(r.tol_angle);
      // With the text at (110, 70) the tolerance stands at (140, 70) for angle 0 and at (110, 100)
      // for a quarter turn.
      gco::stxt* s = dimtext::stxt("+0.1", 1, 1, tx, ty, 2.5);
      append_dim2_text(d, dimtext::block({s}, tx, ty, 'l', 'b', r.tol_angle, 2));
    }
    tag_t tag = 0;
    ASSERT_EQ(make(&tag), 0);
    double origin[3];
    ASSERT_EQ(UF_DRF_ask_origin(tag, origin), 0);
    EXPECT_NEAR(origin[0], r.expect[0], 1e-9);
    EXPECT_NEAR(origin[1], r.expect[1], 1e-9);
    EXPECT_EQ(origin[2], 0.0);
    // Takes the switch away again so that it does not reach a later row.
    env("QVL_USE_TOL_ORIGIN", nullptr);
  }
}

TEST_F(pt_assoc, linear_sub_types_choose_the_nx_dimension_by_datum_kind) {
  view(3, "front", 1, 50, 0, 200, 150);
  // The extension lines below stand upright and the dimension runs level, so this line is square
  // to it while the next one lies along it. Sub-type 3 turns on that difference, and on whether
  // the third datum names the line again.
  const int vertical = line(4, 120, 40, 120, 100);
  const int horizontal = line(5, 100, 40, 160, 40);
  const int p = line(6, 140, 80, 140, 100);
  struct row {
    const char* name;
    int sub;
    std::vector<datum_spec> datums;
    const char* routine;
  } rows[] = {
      {"3, a square line datum: perpendicular", 3, {{vertical, 3, 1}, {p, 2, 1}, {vertical, 3, 0}},
       "UF_DRF_create_perpendicular_dim"},
      {"3, a third datum on another line: parallel", 3,
       {{p, 2, 1}, {p, 2, 2}, {horizontal, 3, 0}}, "UF_DRF_create_parallel_dim"},
      {"3, a line datum along the dimension: parallel", 3,
       {{horizontal, 3, 1}, {p, 2, 1}, {p, 2, 2}}, "UF_DRF_create_parallel_dim"},
      {"3, two datums: parallel", 3, {{p, 2, 1}, {p, 2, 2}}, "UF_DRF_create_parallel_dim"},
      {"5: parallel", 5, {{p, 2, 1}, {p, 2, 2}}, "UF_DRF_create_parallel_dim"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    dim_builder db(0, r.sub, 40, "40.0", 120, 95);
    db.d->picture_number = 1;
    db.ext(110, 60, 110, 90).ext(130, 60, 130, 90);
    db.datums(r.datums);
    put_dim(db);
    nxk_clear_calls();
    tag_t tag = 0;
    // The return code is left alone, since the value of 40 need not fit the distance between the
    // datums in every row. The choice of the NX routine is what counts here.
    make(&tag);
    EXPECT_TRUE(called(r.routine));
    // The sum shows that exactly one of the two routines ran, once, so a wrong first try followed
    // by the right one would fail.
    EXPECT_EQ(count_calls("UF_DRF_create_perpendicular_dim") + count_calls("UF_DRF_create_parallel_dim"), 1);
  }
  // Sub-type 4 asks the first-object test for the kind the datums give (1): no dimension.
  feet_dim(40, 120, 95, 4);
  nxk_clear_calls();
  tag_t tag = 0;
  EXPECT_EQ(make(&tag), -1);
  EXPECT_FALSE(called("UF_DRF_create_perpendicular_dim"));
  EXPECT_TRUE(logged("Invalid first object (Tag "));
  EXPECT_TRUE(logged("Error - Cannot create UG dimension - return code 1 "));
  // The dimension got past the refusals and failed in creation, which is why the write status is 1
  // here.
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(pt_assoc, the_perpendicular_distance_is_measured_from_the_created_line) {
  view(3, "front", 1, 50, 0, 200, 150);
  const int vertical = line(4, 120, 40, 120, 100);
  const int p = line(6, 140, 80, 140, 100);
  dim_builder db(0, 3, 40, "40.0", 130, 95);
  db.d->picture_number = 1;
  // The third datum names the first one's line again, which makes that line the base of the
  // measurement. The second gives the point (140, 80), and 140 - 120 = 20 on the drawing is 40 in
  // the model. Without extension lines or arrows there is nothing else to place the objects by.
  db.datums({{vertical, 3, 1}, {p, 2, 1}, {vertical, 3, 0}});
  put_dim(db);
  tag_t tag = 0;
  ASSERT_EQ(make(&tag), 0);
  const std::vector<nxk_prt_record> dims = saved("D");
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0].fields[1], "4");  // perpendicular
  EXPECT_NEAR(std::stod(dims[0].fields[3]), 40.0, 1e-9);  // 20 on the drawing at scale 0.5
}

TEST_F(pt_assoc, angular_dimensions_over_half_a_turn_are_major_angles) {
  // No member views: the datum lines are drawing lines from the arc centre.
  struct row {
    double degrees;
    int subtype;
  } rows[] = {{90, UF_dim_angular_minor_subtype}, {200, UF_dim_angular_major_subtype}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.degrees);
    // For 200 degrees the arrows stand 160 apart, and the value asks for the rest of the turn, 360
    // - 160 = 200. Two lines alone cannot tell these angles apart, so the subtype has to follow
    // the value.
    const double a = (r.degrees == 90 ? 90 : 160) * kPi / 180;  // the second arrow's angle
    char text[16];
    std::snprintf(text, sizeof text, "%g", r.degrees);
    const double h = r.degrees * kPi / 360;  // the text halfway round the arc
    // The value of an angular dimension is in radians while its text is in degrees: 90 goes in as
    // about 1.5708 with the text "90".
    dim_builder db(2, 0, r.degrees * kPi / 180, text, 50 + 20 * std::cos(h), 50 + 20 * std::sin(h));
    db.arc(50, 50, 20).arrow(70, 50).arrow(50 + 20 * std::cos(a), 50 + 20 * std::sin(a));
    put_dim(db);
    nxk_clear_calls();
    tag_t tag = 0;
    const int rc = make(&tag);
    ASSERT_TRUE(called("UF_DRF_create_angular_dim"));
    if (rc == 0) {
      int type = 0, subtype = 0;
      ASSERT_EQ(UF_OBJ_ask_type_and_subtype(tag, &type, &subtype), 0);
      EXPECT_EQ(subtype, r.subtype);
    } else {
      // A failed creation is reported with the log, and the loop still goes on to the next angle.
      ADD_FAILURE() << log();
    }
  }
}

TEST_F(pt_assoc, datum_objects_in_two_views_of_a_master_model_drawing_give_minus_99_in_kwq_mode) {
  view(3, "front", 1, 50, 0, 200, 150);
  view(5, "top", 2, 200, 0, 400, 150, "Top");
  const int a = line(4, 110, 60, 150, 60);
  const int c = line(6, 210, 60, 250, 60);
  read_options.kwq = 1;
  env("QV_MASTER_MODEL", "1");
  // The refusal comes first. Its two points stay in the part, so the calls are cleared in each
  // pass and the second pass is judged on its own.
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow);
    env("QV_ALLOW_ALL_DATUM_VIEWS", allow ? "1" : nullptr);
    dim_builder db(0, 0, 120, "120.0", 180, 95);
    db.ext(150, 60, 150, 90).ext(210, 60, 210, 90);
    // Parameter 1.0 is the far end of the first line and end 1 the start of the second. They are
    // 60 apart on the drawing, 120 in the model, and lie in the views of pictures 1 and 2.
    db.datums({{a, 2, float_word(1.0f), 1}, {c, 2, 1, 2}});  // (150, 60) and (210, 60)
    put_dim(db);
    nxk_clear_calls();
    tag_t tag = 0;
    if (!allow) {
      // The code differs from the -1 of other refusals, so a caller can tell this case. It is
      // found after the points are made but before any dimension.
      EXPECT_EQ(make(&tag), -99);
      EXPECT_FALSE(called("UF_DRF_create_horizontal_dim"));
      EXPECT_EQ(count_calls("UF_CURVE_create_point"), 2);  // left in the part
    } else {
      EXPECT_EQ(make(&tag), 0);
      EXPECT_GT(tag, 0);
    }
  }
}

TEST_F(pt_assoc, a_dimension_that_measures_wrong_is_deleted_and_reported_without_nx_text) {
  view(3, "front", 1, 50, 0, 200, 150);
  // NX measures 40 between the feet against a GCO value of 99, so the dimension is made first and
  // fails the check afterwards.
  feet_dim(99);
  tag_t tag = 0;
  EXPECT_EQ(make(&tag), -1);
  EXPECT_EQ(tag, NULL_TAG);
  EXPECT_TRUE(called("UF_OBJ_delete_object"));
  // The two blanks before the line end are where the NX message would stand. The -1 comes from the
  // comparison of values and not from NX, so there is no text to print.
  EXPECT_TRUE(logged("Error - Cannot create UG dimension - return code -1  \n"));
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(saved("D").empty());
  EXPECT_EQ(points().size(), 2u);  // the datum points stay
}

TEST_F(pt_assoc, a_failed_datum_line_leaves_the_drawing_displayed) {
  view(3, "front", 1, 50, 0, 200, 150);
  dim_builder db(2, 0, kPi / 2, "90", 120, 80);
  db.ext(110, 60, 110, 100).ext(130, 60, 130, 100);
  put_dim(db);
  // Makes the first line creation fail, at a moment when the display has been switched to the
  // model. State 2 below is the drawing display, which has to be back even though the call gives
  // up.
  ASSERT_EQ(nxk_fault("UF_CURVE_create_line", 1, 990008, 0), 0);
  tag_t tag = 0;
  EXPECT_EQ(make(&tag), -1);
  int state = 0;
  ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
  EXPECT_EQ(state, 2);
  tag_t current = 0;
  ASSERT_EQ(UF_DRAW_ask_current_drawing(&current), 0);
  EXPECT_EQ(current, sheet);
  // A datum that cannot be made counts as a refusal and not as a write error, so the flag stays 0.
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(pt_assoc, the_prepared_copy_is_the_record_in_kwq_mode_or_with_pt_assoc) {
  view(3, "front", 1, 50, 0, 200, 150);
  struct row {
    const char* name;
    int kwq, pt_assoc;
    int expect;
  } rows[] = {{"neither: the entity's own record (99)", 0, 0, -1},
              {"pt_assoc: the copy (40)", 0, 1, 0},
              {"KWQ mode: the copy (40)", 1, 0, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    read_options.kwq = r.kwq;
    write_options.pt_assoc = r.pt_assoc;
    // The geometry measures 40, so the return code tells which record was used: the entity's own
    // 99 fails the check and the copy's 40 passes.
    gco::dimension2* own = feet_dim(99);
    // The copy from the row before is freed here, as the next line overwrites the pointer.
    free_dimension2(&copy);
    copy = copy_dimension2(&own);
    copy->value[0] = 40;
    const int32_t forty[] = {'4', '0', '.', '0'};
    // The text codes are changed along with the value, so the copy says 40 in both places.
    set_stxt_codes(copy->text[0]->stxt[0], 4, forty);
    tag_t tag = 0;
    EXPECT_EQ(make(&tag), r.expect);
    EXPECT_EQ(own->value[0], 99);
  }
}

TEST_F(pt_assoc, frames_drawn_as_lines_are_written_from_a_frame_adjusted_copy_released_after) {
  // A value 10 before a feature control frame drawn as lines, feet 5 apart on the drawing.
  view(3, "front", 1, -100, -100, 300, 300);
  dim_builder db(0, 0, 10, "10.0", 0, 1);
  dimtext::dim frames;
  // frames starts out with a dimension of its own, freed before the pointer is replaced. The
  // dimension then passes from db to frames and on to the block, and each giver's pointer is set
  // to null so that it is not freed twice.
  free_dimension2(&frames.d);
  frames.d = db.d;
  db.d = nullptr;
  dimframes::builder fb{frames};
  dimframes::single_fcf_lines(fb);
  fb.text(5, {fb.sub(21, 1, "\x96", dimframes::use_graphics({3})), fb.sub(29, 1, "0.1"),
              fb.sub(41, 1, "A")},
          dimframes::use_graphics({3}));
  // The feet at x = 110 and 115 are 5 apart on the drawing, which is 10 in the model and agrees
  // with the value.
  frames.graphic(1, 0, 110, 60, 110, 90);
  frames.graphic(1, 0, 115, 60, 115, 90);
  gco::dimension2* d = frames.d;
  blk->put(kDim, 90, GCO_DIMENSION2, d, 'd');
  frames.d = nullptr;  // the block's now
  const std::string before = dimframes::marks(d);
  tag_t tag = 0;
  ASSERT_EQ(make(&tag), 0) << log();
  EXPECT_TRUE(called("UF_DRF_set_appended_text"));
  EXPECT_EQ(dimframes::marks(d), before);  // the markers went on the copy only
  const std::vector<nxk_prt_record> dims = saved("D");
  ASSERT_EQ(dims.size(), 1u);
  std::string fields;
  // The fields are joined so that the search below does not depend on which field of the record
  // holds the appended text.
  for (const std::string& f : dims[0].fields) fields += f + " ";
  EXPECT_NE(fields.find("<&70><+><#f><+>0.1<+>A<+><&90>"), std::string::npos) << fields;
}

TEST_F(pt_assoc, debug_mode_traces_the_sheet_view_and_each_datum_object) {
  env("QVL_DEBUG", "1");
  // Datum lines on a sheet without member views.
  dim_builder db(2, 0, kPi / 2, "90", 64.14, 64.14);
  db.arc(50, 50, 20).arrow(70, 50).arrow(50, 70);
  put_dim(db);
  tag_t tag = 0;
  EXPECT_EQ(make(&tag), 0);
  EXPECT_TRUE(logged("Drawing 'SHEET1', tag " + std::to_string(sheet) + ", current work view "));
  EXPECT_TRUE(logged("<DIAGS> - Datum Line 1 created (tag "));
  EXPECT_TRUE(logged("<DIM_INFO> - return code 0 from check_created_angular_dim"));
  // Points in a member view.
  view(3, "front", 1, 50, 0, 200, 150);
  // Replaces the angular dimension by a linear one in the same slot. The linear one goes through
  // check_created_dim and the angular one through check_created_angular_dim, and each leaves its
  // own line in the log.
  feet_dim(40);
  ASSERT_EQ(make(&tag), 0);
  EXPECT_TRUE(logged("<DIAGS> - Pt created (tag "));
  EXPECT_TRUE(logged("<DIM_INFO> - return code 0 from check_created_dim"));
}

TEST_F(pt_assoc, a_drawing_display_that_cannot_be_set_fails_with_the_error_flag) {
  dim_builder db(2, 0, kPi / 2, "90", 64.14, 64.14);  // sheet lines: no display switch before
  db.arc(50, 50, 20).arrow(70, 50).arrow(50, 70);
  put_dim(db);
  // The first switch to fail is thus the one before the dimension itself. The lines already exist
  // by then, and the failure counts as a write error, unlike a datum that cannot be made.
  ASSERT_EQ(nxk_fault("UF_DRAW_set_display_state", 1, 990008, 0), 0);
  tag_t tag = 0;
  EXPECT_EQ(make(&tag), -1);
  EXPECT_TRUE(logged("Error in setting drawing mode - 990008"));
  EXPECT_FALSE(called("UF_DRF_create_angular_dim"));
  EXPECT_EQ(run_status.write_status, 1);
}

}  // namespace
