// Datum points of the point-associative route: extension-line feet and arrows in the view
// that holds them, datum drawing positions and curve parameters, the sheet fallbacks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/pt_datums.h"
#include "ug_pt_assoc_fixture.h"

namespace {

using ptassoc::datum_spec;
using ptassoc::dim_builder;
using ptassoc::float_word;

// Calls the point creators directly on a dimension that need not be in the block, and checks the
// objects they fill. The count is stored on success alone, so the tests set it to 0 again before
// each row.
struct pt_points : ptassoc::pt_fixture {
  nx_drf_object o[kPtDatumObjects];
  int filled = 0;
  void SetUp() override {
    pt_fixture::SetUp();
    for (nx_drf_object& x : o) UF_DRF_init_object_structure(&x);
  }
  int points(gco::dimension2* d) {
    const std::vector<int> v = member_views();
    return create_datum_points(b(), b()->count, kDrawing, d, v.data(), static_cast<int>(v.size()),
                               o, &filled);
  }
  // Goes straight to the creator that works from datum entities. The call above reaches the same
  // code when a datum carries a curve parameter, and otherwise tries feet and arrows first.
  int param_points(gco::dimension2* d) {
    const std::vector<int> v = member_views();
    return create_datum_param_points(b(), b()->count, kDrawing, d, v.data(),
                                     static_cast<int>(v.size()), o, &filled);
  }
  // Object i is a blanked model point showing at drawing point (x, y) in view `member`.
  void expect_point_at(int i, double x, double y, tag_t member) {
    SCOPED_TRACE(i);
    // A failed ASSERT leaves this helper only and the test goes on, so a missing object does not
    // stop the check of the next one.
    ASSERT_NE(o[i].object_tag, NULL_TAG);
    expect_datum_object(o[i].object_tag);
    double p[3], q[2];
    point_of(o[i].object_tag, p);
    to_drawing(p, q);
    EXPECT_NEAR(q[0], x, 1e-9);
    EXPECT_NEAR(q[1], y, 1e-9);
    EXPECT_NEAR(p[1], 0.0, 1e-9);  // a front view's model points lie in y = 0
    EXPECT_EQ(o[i].object_view_tag, member);
    EXPECT_EQ(o[i].object_assoc_type, UF_DRF_end_point);
    EXPECT_EQ(o[i].object_assoc_modifier, 1);
  }
};

TEST_F(pt_points, extension_line_feet_are_swapped_only_when_the_ends_lie_closer) {
  struct row {
    const char* name;
    double a[4], b[4];  // the two extension lines
    double feet[4];     // the points made
    bool swapped;
  } rows[] = {
      {"starts differ by 10, ends by 0", {0, 0, 0, 30}, {50, 10, 50, 30}, {0, 0, 50, 10}, false},
      {"equal lengths, ends farther apart", {0, 30, 0, 0}, {50, 10, 50, 40}, {0, 30, 50, 10},
       false},
      {"starts and ends 10 apart", {0, 0, 0, 30}, {50, 10, 50, 20}, {0, 0, 50, 10}, false},
      {"drawn the other way", {0, 30, 0, 0}, {50, 30, 50, 10}, {0, 0, 50, 10}, true},
  };
  write_options.pt_assoc = 1;
  // The extents reach past 0 on both axes, because a foot lying on the border would not count as
  // inside the view.
  const tag_t front = view(3, "front", 1, -10, -10, 100, 100);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    filled = 0;
    dim_builder db(0, 0, 50, "50.0", 25, 50);
    // In the last row the starts are level and the ends 10 apart, with lengths of 30 and 20, so
    // the ends become the feet: (0, 0) and (50, 10). In the second row the starts are also closer,
    // 20 against 40 in height, but both lines are 30 long and nothing is swapped.
    db.ext(r.a[0], r.a[1], r.a[2], r.a[3]).ext(r.b[0], r.b[1], r.b[2], r.b[3]);
    gco::dimension2* d = db.d;
    ASSERT_EQ(points(d), 0);
    ASSERT_EQ(filled, 2);
    expect_point_at(0, r.feet[0], r.feet[1], front);
    expect_point_at(1, r.feet[2], r.feet[3], front);
    // The swap is written into the dimension's own graphics and not just used for the points: in
    // the last row the start of the first line goes from y = 30 to 0.
    EXPECT_EQ(d->graphics[0]->dim_graphics.dim_line.start.y != r.a[1], r.swapped);
    EXPECT_EQ(logged("Flipping extension line start/end points"), r.swapped);
  }
}

TEST_F(pt_points, each_point_is_made_in_model_display_and_the_drawing_comes_back) {
  const tag_t front = view(3, "front", 1, 50, 0, 200, 150);
  dim_builder db(0, 0, 40, "40.0", 120, 95);
  db.ext(110, 60, 110, 90).ext(130, 60, 130, 90);
  nxk_clear_calls();
  ASSERT_EQ(points(db.d), 0);
  // One switch to the model and one back for each point. The writer adds a further 2 before the
  // dimension, which is not part of this call.
  EXPECT_EQ(args_of("UF_DRAW_set_display_state"), (std::vector<std::string>{"1", "2", "1", "2"}));
  expect_point_at(0, 110, 60, front);
  expect_point_at(1, 130, 60, front);
  int state = 0;
  ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
  EXPECT_EQ(state, 2);
  tag_t current = 0;
  ASSERT_EQ(UF_DRAW_ask_current_drawing(&current), 0);
  EXPECT_EQ(current, sheet);
}

TEST_F(pt_points, the_smallest_view_holding_both_feet_unless_the_datums_name_one) {
  // View 3 (picture 1) the larger, view 5 (picture 2) the smaller; both hold both feet.
  struct row {
    const char* name;
    int pictures[2];
    int expect;  // gco id of the view used
  } rows[] = {
      {"no datum pictures: the smaller", {0, 0}, 5},
      {"one picture for all datums: its view", {1, 1}, 3},
      {"differing pictures: no datum view, the smaller", {1, 2}, 5},
  };
  view(3, "front", 1, 0, 0, 300, 300);
  view(5, "top", 2, 50, 0, 200, 150, "Top");
  // Entity 107 exists so that the datums have something to name. What matters in them is the
  // picture in the fourth place.
  line(7, 0, 0, 1, 1);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    filled = 0;
    dim_builder db(0, 0, 40, "40.0", 120, 95);
    db.ext(110, 60, 110, 90).ext(130, 60, 130, 90);
    db.datums({{107, 3, 1, r.pictures[0]}, {107, 3, 2, r.pictures[1]}});
    ASSERT_EQ(points(db.d), 0);
    // The second_id of a view's slot is its NX tag, which is how the object shows the view that
    // was chosen. View 5 measures 150 by 150 against 300 by 300 for view 3.
    EXPECT_EQ(o[0].object_view_tag, static_cast<tag_t>(b()->slots[r.expect].second_id));
    EXPECT_EQ(o[1].object_view_tag, static_cast<tag_t>(b()->slots[r.expect].second_id));
  }
  view(8, "right", 3, 10, 10, 310, 310, "Right");  // the size of view 3
  const int equal[2] = {8, 3};
  // Views of equal size are settled by their place in the list, so 8 wins here because it comes
  // first. An empty list gives -1, as the last check shows.
  EXPECT_EQ(select_smallest_view(b(), equal, 2), 8);
  const int both[2] = {3, 5};
  EXPECT_EQ(select_smallest_view(b(), both, 2), 5);
  EXPECT_EQ(select_smallest_view(b(), both, 0), -1);
}

TEST_F(pt_points, views_hold_points_strictly_inside_their_extents) {
  view(3, "front", 1, 50, 0, 200, 150);
  const double inside[][2] = {{51, 1}, {199.9, 149.9}};
  // The first four lie exactly on the left, right, lower and upper border, and the last is clear
  // of the view.
  const double outside[][2] = {{50, 10}, {200, 10}, {60, 0}, {60, 150}, {10, 10}};
  for (const auto& p : inside) EXPECT_TRUE(pt_in_view(b(), b()->count, 3, p[0], p[1]));
  for (const auto& p : outside) EXPECT_FALSE(pt_in_view(b(), b()->count, 3, p[0], p[1]));
  EXPECT_FALSE(pt_in_view(b(), b()->count, kDrawing, 60, 10));  // not a view
}

TEST_F(pt_points, arrows_place_the_points_when_the_feet_fit_no_view) {
  const tag_t front = view(3, "front", 1, 50, 0, 200, 150);
  dim_builder db(0, 0, 40, "40.0", 120, 95);
  db.ext(10, 160, 10, 190).ext(30, 160, 30, 190);  // in no view
  // The arrows at y = 70 are inside the view while the feet at y = 160 are above it, so the points
  // take the arrow positions instead.
  db.arrow(110, 70).arrow(130, 70);
  ASSERT_EQ(points(db.d), 0);
  expect_point_at(0, 110, 70, front);
  expect_point_at(1, 130, 70, front);
}

TEST_F(pt_points, without_a_fitting_view_the_datums_go_on_the_sheet_view) {
  const int a = line(4, 10, 10, 40, 10, 'd', true);
  const int c = line(6, 10, 20, 40, 20, 'd', true);
  struct row {
    const char* name;
    bool member;
  } rows[] = {{"no member views", false}, {"feet and arrows in no view", true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The view stays in the block once added, so the row without member views has to come first.
    if (r.member) view(3, "front", 1, 50, 0, 200, 150);
    filled = 0;
    for (nx_drf_object& x : o) UF_DRF_init_object_structure(&x);
    dim_builder db(0, 0, 10, "10.0", 20, 30);
    db.ext(10, 160, 10, 190).ext(30, 160, 30, 190);
    // The lines were put in with NX objects of their own, and these are used directly, so no point
    // is created. End 2 gives modifier 2, and so does the whole entity with end 0.
    db.datums({{a, 2, 2}, {c, 2, 0}, {c, 9, 0}});  // the face is passed over
    ASSERT_EQ(points(db.d), 0);
    ASSERT_EQ(filled, 2);
    EXPECT_EQ(o[0].object_tag, static_cast<tag_t>(b()->slots[4].second_id));
    EXPECT_EQ(o[0].object_assoc_modifier, 2);
    EXPECT_EQ(o[1].object_tag, static_cast<tag_t>(b()->slots[6].second_id));
    EXPECT_EQ(o[1].object_assoc_modifier, 2);  // the entity itself, not the first object
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(o[i].object_assoc_type, UF_DRF_end_point);
      EXPECT_EQ(o[i].object_view_tag, sheet_view);
    }
    EXPECT_FALSE(called("UF_CURVE_create_point"));
  }
}

TEST_F(pt_points, drawing_positions_are_float_words_and_unset_between_minus_one_and_two) {
  struct row {
    int32_t x, y;
    int unset;
  } rows[] = {
      {float_word(110.5f), float_word(60.25f), 0}, {0, float_word(60.25f), 1},  // float 0.0
      {float_word(110.5f), 2, 1},                  {float_word(110.5f), -1, 1},
      {float_word(-3.0f), float_word(3.0f), 0},
  };
  for (const row& r : rows) {
    gco::dim_datum d;
    d.he_id = -1;
    d.dim_point = r.x;
    d.picture = r.y;
    // The test looks at the raw word as an integer and not at the float. The words 0, 2 and -1 are
    // unset, while those of -3.0 and 3.0 lie far outside that range. A coordinate of exactly 0.0
    // has the word 0 and therefore counts as unset.
    EXPECT_EQ(datum_dwg_pos_unset(&d), r.unset) << r.x << " " << r.y;
    d.he_id = 5;
    // A datum that names an entity has no drawing position to miss, so the answer is 0 whatever
    // its words hold.
    EXPECT_EQ(datum_dwg_pos_unset(&d), 0);
  }
  // Drawing positions stay on the sheet, made in the drawing display.
  view(3, "front", 1, 50, 0, 200, 150);
  dim_builder db(0, 3, 10, "10.0", 20, 30);
  db.d->picture_number = 1;
  // The first position is complete and the second lacks its x. The call fails at the second, after
  // the first point has been made and its object filled in.
  db.datums({{-1, 2, float_word(110.5f), float_word(60.25f)}, {-1, 2, 0, float_word(60.25f)}});
  nxk_clear_calls();
  EXPECT_EQ(param_points(db.d), -1);
  EXPECT_TRUE(logged("<DIM_INFO> - Warning - datum he_id = -1, but dwg pos not set"));
  EXPECT_EQ(filled, 0);  // not stored on failure
  EXPECT_EQ(o[0].object_assoc_type, UF_DRF_dwg_pos);
  EXPECT_EQ(o[0].object_view_tag, sheet_view);
  // 110.5 and 60.25 are exact as floats, so nothing is lost on the way through the words and the
  // comparison can be exact.
  EXPECT_EQ(o[0].assoc_dwg_pos[0], 110.5);
  EXPECT_EQ(o[0].assoc_dwg_pos[1], 60.25);
  ASSERT_NE(o[0].object_tag, NULL_TAG);
  expect_datum_object(o[0].object_tag);
  double p[3];
  point_of(o[0].object_tag, p);
  EXPECT_EQ(p[0], 110.5);
  EXPECT_EQ(p[1], 60.25);
  // The position is a point of the sheet, so its x and y go in unmapped and there is no need for
  // the model display.
  EXPECT_FALSE(called("UF_DRAW_set_display_state"));
}

TEST_F(pt_points, a_parameter_word_is_a_float_along_the_curve_mapped_through_its_view) {
  const tag_t front = view(3, "front", 1, 50, 0, 200, 150);
  const int a = line(4, 110, 60, 150, 60);
  const int c = line(6, 120, 80, 120, 100);
  dim_builder db(0, 0, 20, "20.0", 130, 95);
  db.d->picture_number = 1;
  // The same word serves two ends: 1 is the number of an end, here the start at (120, 80), while
  // the word of 0.5 is read as a parameter and gives 110 + 0.5 * 40 = 130.
  db.datums({{a, 2, float_word(0.5f)}, {c, 2, 1}});
  ASSERT_EQ(points(db.d), 0);  // a parameter hands the call on
  ASSERT_EQ(filled, 2);
  expect_point_at(0, 130, 60, front);  // the middle of (110, 60)-(150, 60)
  expect_point_at(1, 120, 80, front);
}

TEST_F(pt_points, a_datum_left_without_a_view_slot_goes_on_the_sheet_view) {
  // No view of the dimension's picture: the datums' two pictures fill slots 0 and 1 only.
  const tag_t front = view(3, "front", 1, 50, 0, 200, 150);
  const tag_t top = view(5, "top", 2, 200, 0, 400, 150, "Top");
  const int a = line(4, 110, 60, 150, 60);
  const int c = line(6, 210, 60, 250, 60, 'd', true);
  dim_builder db(0, 3, 20, "20.0", 130, 95);
  db.d->picture_number = 7;
  // The third datum has slot 2, which neither picture filled. It falls back to the line's own NX
  // object, which is why that line was made with one.
  db.datums({{a, 2, 1, 1}, {c, 2, 2, 2}, {c, 2, 0, 0}});
  ASSERT_EQ(param_points(db.d), 0);
  // All three datums give an object here, whereas the perpendicular creator keeps two out of
  // three.
  ASSERT_EQ(filled, 3);
  expect_point_at(0, 110, 60, front);
  expect_point_at(1, 250, 60, top);
  EXPECT_EQ(o[2].object_tag, static_cast<tag_t>(b()->slots[6].second_id));
  EXPECT_EQ(o[2].object_view_tag, sheet_view);
  EXPECT_EQ(o[2].object_assoc_modifier, 2);
}

TEST_F(pt_points, an_unknown_entity_or_a_curve_that_cannot_be_evaluated_fails) {
  view(3, "front", 1, 50, 0, 200, 150);
  struct row {
    const char* name;
    datum_spec datum;
    const char* message;
  } rows[] = {
      {"unknown he_id", {4, 2, 1, 1}, "<DIM_INFO> - Error - Unable to find datum he_id 4"},
      {"a view is no curve", {103, 2, 1, 1}, "Unable to eval_gco_curve at param point"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    filled = 0;
    dim_builder db(0, 3, 20, "20.0", 130, 95);
    db.d->picture_number = 1;
    // The datum is given twice so that the dimension has the usual two and the first one fails for
    // the reason under test.
    db.datums({r.datum, r.datum});
    EXPECT_EQ(param_points(db.d), -1);
    EXPECT_TRUE(logged(r.message));
  }
}

TEST_F(pt_points, the_dimension_drawing_is_made_current_again_by_tag_by_name_or_the_old_routine) {
  nx_drawing_info info;
  info.size_state = UF_DRAW_METRIC_SIZE;
  info.size_code = 4;
  struct row {
    const char* name;
    int open_fails;   // UF_DRAW_open_drawing fails every time
    int old_fails;    // and uc6494 too
    int expect;
  } rows[] = {{"by its tag", 0, 0, 0}, {"by the old routine", 1, 0, 0}, {"not at all", 1, 1, 990008}};
  int k = 2;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    tag_t other = 0;
    // The drawings stay in the part from row to row, so each gets a new name: OTHER2, OTHER3 and
    // OTHER4.
    ASSERT_EQ(UF_DRAW_create_drawing(("OTHER" + std::to_string(k++)).c_str(), &info, &other), 0);
    // Another drawing is made current first. Finding the sheet current afterwards then proves that
    // the routine opened it and did not merely leave it so.
    ASSERT_EQ(UF_DRAW_open_drawing(other), 0);
    nxk_clear_faults();
    if (r.open_fails) {
      // The last argument keeps the fault going after the first call, so a second try at opening
      // fails too and the old routine is reached.
      ASSERT_EQ(nxk_fault("UF_DRAW_open_drawing", 1, 990008, 1), 0);
    }
    if (r.old_fails) {
      ASSERT_EQ(nxk_fault("uc6494", 1, 990008, 1), 0);
    }
    nx_drf_object x;
    tag_t made = 0;
    const double p[3] = {1, 2, 3};
    // The name is handed in for the error text, which quotes the calling routine. When both ways
    // of opening fail, the NX error code comes back as it is.
    EXPECT_EQ(pt_model_point_ug(b(), kDrawing, p, "create_datum_param_points", &x, &made), r.expect);
    // The point is made before the drawing is brought back, so even the failing row leaves a point
    // and its tag in the object.
    EXPECT_NE(made, NULL_TAG);
    EXPECT_EQ(x.object_tag, made);
    EXPECT_EQ(logged("<ERROR> - Using old routine uc6494 in 'create_datum_param_points'"),
              r.open_fails != 0);
    tag_t current = 0;
    UF_DRAW_ask_current_drawing(&current);
    EXPECT_EQ(current == sheet, r.old_fails == 0);
    // The next row opens its own drawing before it clears anything, so a fault still standing here
    // would break its setup.
    nxk_clear_faults();
  }
}

}  // namespace
