// Datum lines of angular dimensions and the datums of perpendicular and ordinate dimensions
// on the point-associative route.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/pt_datums.h"
#include "gco/records/point.h"
#include "ug_pt_assoc_fixture.h"

namespace {

using ptassoc::datum_spec;
using ptassoc::dim_builder;
using ptassoc::float_word;

// Calls the three datum creators directly, without the dimension that would follow, and looks at
// the objects they fill in. The array and its count are shared by the calls of a test, so reset
// has to come before each further call in a loop.
struct pt_lines : ptassoc::pt_fixture {
  nx_drf_object o[kPtDatumObjects];
  int filled = 0;
  tag_t front = 0;
  void SetUp() override {
    pt_fixture::SetUp();
    reset();
  }
  void reset() {
    filled = 0;
    // NX wants an object structure initialised before use. It also wipes tags and views left by
    // the row before, which could otherwise pass for new results.
    for (nx_drf_object& x : o) UF_DRF_init_object_structure(&x);
  }
  int lines(const gco::dimension2* d) {
    int n_ext = 0, n_arrows = 0;
    // Both counts are taken but just the number of extension lines is handed on. With none, the
    // creator works from the arc centre and the arrows instead.
    count_ext_lines_and_arrows(d, &n_ext, &n_arrows);
    // The ids are held in a local vector because the creator gets a bare pointer into it, which
    // has to stay valid during the call.
    const std::vector<int> v = member_views();
    return create_datum_lines(b(), kDrawing, d, v.data(), static_cast<int>(v.size()), n_ext, o,
                              &filled);
  }
  int perp(const gco::dimension2* d) {
    const std::vector<int> v = member_views();
    return create_datums_for_perp_dim(b(), b()->count, kDrawing, d, v.data(),
                                      static_cast<int>(v.size()), o, &filled);
  }
  int ordinate(const gco::dimension2* d) {
    const std::vector<int> v = member_views();
    return create_datums_for_ordinate_dim(b(), b()->count, kDrawing, d, v.data(),
                                          static_cast<int>(v.size()), o, &filled);
  }
  // The drawing points an NX line shows at (start, end).
  static void shown(tag_t t, double s[2], double e[2]) {
    // The line holds model coordinates when it was made through a view, so both ends are mapped
    // back. Lines made on the sheet itself are compared without this step.
    const nx_curve_line l = line_of(t);
    to_drawing(l.start_point, s);
    to_drawing(l.end_point, e);
  }
  int point(int gco_id, double x, double y, char realm) {
    auto* p = new gco::point;
    // The block takes the record over. The entity number is the slot plus 100, so the point in
    // slot 8 is named 108 in a datum.
    p->x = x, p->y = y;
    blk->put(gco_id, 100 + gco_id, GCO_POINT, p, realm);
    return 100 + gco_id;
  }
};

TEST_F(pt_lines, angular_datum_lines_run_a_tenth_along_extension_lines_or_towards_arrows) {
  struct row {
    const char* name;
    bool arc;
    // Line i has its x at index 2 * i and its y at 2 * i + 1.
    double starts[4], ends[4];  // drawing points of the two lines
  } rows[] = {
      {"extension lines", false, {110, 60, 130, 60}, {110, 64, 130, 64}},
      {"arc centre to arrows", true, {100, 60, 100, 60}, {102, 60, 100, 62}},
  };
  front = view(3, "front", 1, 50, 0, 200, 150);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    // The extension lines are 40 long, so a tenth takes the end from y = 60 to 64. From the arc
    // centre (100, 60) the arrow at (120, 60) is 20 away, which gives (102, 60).
    dim_builder db(2, 0, 1.5707963267948966, "90", 120, 80);
    if (r.arc) db.arc(100, 60, 20).arrow(120, 60).arrow(100, 80);
    else db.ext(110, 60, 110, 100).ext(130, 60, 130, 100);
    nxk_clear_calls();
    ASSERT_EQ(lines(db.d), 0);
    ASSERT_EQ(filled, 2);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      expect_datum_object(o[i].object_tag);
      double s[2], e[2];
      shown(o[i].object_tag, s, e);
      EXPECT_NEAR(s[0], r.starts[2 * i], 1e-9);
      EXPECT_NEAR(s[1], r.starts[2 * i + 1], 1e-9);
      EXPECT_NEAR(e[0], r.ends[2 * i], 1e-9);
      EXPECT_NEAR(e[1], r.ends[2 * i + 1], 1e-9);
      EXPECT_EQ(o[i].object_view_tag, front);
      // The dimension is tied to end 1 of the line, its start: the foot of the extension line or
      // the arc centre.
      EXPECT_EQ(o[i].object_assoc_type, UF_DRF_end_point);
      EXPECT_EQ(o[i].object_assoc_modifier, 1);
    }
    // Every line is made in model display, state 1, and the drawing display, state 2, is restored
    // before the next one.
    EXPECT_EQ(args_of("UF_DRAW_set_display_state"),
              (std::vector<std::string>{"1", "2", "1", "2"}));
  }
}

TEST_F(pt_lines, on_a_sheet_without_member_views_the_lines_are_drawing_lines) {
  dim_builder db(2, 0, 1.5707963267948966, "90", 14, 14);
  db.arc(0, 0, 20).arrow(20, 0).arrow(0, 20);
  // Without member views there is no mapping, and a tenth of the 20 from the centre to each arrow
  // ends at (2, 0) and (0, 2) in plain sheet coordinates.
  ASSERT_EQ(lines(db.d), 0);
  ASSERT_EQ(filled, 2);
  const double ends[2][2] = {{2, 0}, {0, 2}};
  for (int i = 0; i < 2; ++i) {
    const nx_curve_line l = line_of(o[i].object_tag);
    EXPECT_EQ(l.start_point[0], 0.0);
    EXPECT_EQ(l.start_point[1], 0.0);
    EXPECT_NEAR(l.end_point[0], ends[i][0], 1e-12);
    EXPECT_NEAR(l.end_point[1], ends[i][1], 1e-12);
    EXPECT_EQ(o[i].object_view_tag, sheet_view);
    expect_datum_object(o[i].object_tag);
  }
  // Lines that belong to the drawing need no model display, so the display is left alone.
  EXPECT_FALSE(called("UF_DRAW_set_display_state"));
}

TEST_F(pt_lines, datum_lines_need_two_arrows_an_arc_and_a_view) {
  front = view(3, "front", 1, 50, 0, 200, 150);
  struct row {
    const char* name;
    double arrows[3][2];
    // Tells how many entries of arrows are meant, since the unused ones are zero and would read as
    // arrows at the origin. Exactly two are wanted: one and three are refused with the same
    // message.
    int narrows;
    bool arc;
    const char* message;
  } rows[] = {
      {"three arrows", {{120, 60}, {100, 80}, {110, 70}}, 3, true,
       "<DIM_INFO> - Unable to find two dimension arrows for datum line creation"},
      {"one arrow", {{120, 60}}, 1, true,
       "<DIM_INFO> - Unable to find two dimension arrows for datum line creation"},
      {"arrows in no view", {{10, 160}, {20, 170}}, 2, true,
       "<DIM_INFO> - Unable to find view for arrow position"},
      {"no arc", {{120, 60}, {100, 80}}, 2, false,
       "<DIM_INFO> - Unable to find arc origin for datum line creation"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    dim_builder db(2, 0, 1.5, "90", 120, 80);
    if (r.arc) db.arc(100, 60, 20);
    for (int i = 0; i < r.narrows; ++i) db.arrow(r.arrows[i][0], r.arrows[i][1]);
    EXPECT_EQ(lines(db.d), -1);
    EXPECT_TRUE(logged(r.message));
    EXPECT_EQ(filled, 0);
  }
  dim_builder db(2, 0, 1.5, "90", 120, 80);
  // The view ends at y = 150 and starts at x = 50, so these feet lie outside it. There are two
  // extension lines, so the search for arrows does not come into it.
  db.ext(10, 160, 10, 190).ext(30, 160, 30, 190);
  EXPECT_EQ(lines(db.d), -1);
  EXPECT_TRUE(logged("<DIM_INFO> - Unable to find view for extension line ends"));
  // The calls are not cleared in this test, so this holds for the rows above as well: the checks
  // come before the first line is made.
  EXPECT_FALSE(called("UF_CURVE_create_line"));
}

TEST_F(pt_lines, a_failed_line_gives_the_drawing_back_before_minus_one) {
  front = view(3, "front", 1, 50, 0, 200, 150);
  dim_builder db(2, 0, 1.5, "90", 120, 80);
  db.ext(110, 60, 110, 100).ext(130, 60, 130, 100);
  // The first line succeeds and the second fails. The count still stays 0, so a caller does not
  // take the single line for a usable pair.
  ASSERT_EQ(nxk_fault("UF_CURVE_create_line", 2, 990008, 0), 0);
  EXPECT_EQ(lines(db.d), -1);
  EXPECT_TRUE(logged("<DIM_INFO> - Error - Unable to create datum line"));
  EXPECT_EQ(filled, 0);
  int state = 0;
  ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
  EXPECT_EQ(state, 2);
  tag_t current = 0;
  ASSERT_EQ(UF_DRAW_ask_current_drawing(&current), 0);
  EXPECT_EQ(current, sheet);
}

TEST_F(pt_lines, perpendicular_datums_a_line_then_a_point) {
  front = view(3, "front", 1, 50, 0, 200, 150);
  const int l = line(4, 110, 60, 150, 60);
  const int q = line(6, 120, 80, 120, 100);
  dim_builder db(0, 3, 40, "40.0", 130, 95);
  db.d->picture_number = 1;
  // The third datum repeats the entity of the line datum and so marks which of the first two is
  // the line. It gives no object of its own, hence two objects from three datums.
  db.datums({{l, 3, 1}, {q, 2, 2}, {l, 3, 0}});
  ASSERT_EQ(perp(db.d), 0);
  ASSERT_EQ(filled, 2);
  double s[2], e[2];
  // The new line runs the whole length of the entity, from x = 110 to 150, whichever end the datum
  // names.
  shown(o[0].object_tag, s, e);
  EXPECT_NEAR(s[0], 110, 1e-9);
  EXPECT_NEAR(e[0], 150, 1e-9);
  EXPECT_NEAR(e[1], 60, 1e-9);
  EXPECT_EQ(o[0].object_view_tag, front);
  double p[3], d[2];
  point_of(o[1].object_tag, p);
  to_drawing(p, d);
  EXPECT_NEAR(d[0], 120, 1e-9);  // end 2 of the point datum's line
  EXPECT_NEAR(d[1], 100, 1e-9);
  EXPECT_EQ(o[1].object_view_tag, front);
  expect_datum_object(o[1].object_tag);
}

TEST_F(pt_lines, perpendicular_datums_refused) {
  front = view(3, "front", 1, 50, 0, 200, 150);
  // The rows break one rule each: three datums, the third a line, one and not both of the first
  // two on that line, and the other one a numbered end of a known entity.
  const int l = line(4, 110, 60, 150, 60);
  const int q = line(6, 120, 80, 120, 100);
  // Becomes entity 108, a point where the third datum has to be a line.
  const int pt = point(8, 120, 90, 'd');
  struct row {
    const char* name;
    std::vector<datum_spec> datums;
    const char* message;
  } rows[] = {
      {"two datums", {{l, 3, 1}, {q, 2, 2}},
       "<DIM_INFO> - Error - 3 datums required for perp dim datum creation"},
      {"a point as third datum", {{l, 3, 1}, {q, 2, 2}, {pt, 2, 0}},
       "<DIM_INFO> - 3rd datum must be a line for perp dim creation"},
      {"both on the line", {{l, 3, 1}, {l, 3, 2}, {l, 3, 0}},
       "<DIM_INFO> - Neither 1st or 2nd datum he_id match 3rd"},
      {"the point datum an edge", {{l, 3, 1}, {q, 8, 2}, {l, 3, 0}},
       "<DIM_INFO> - Error - datum 1 does not have a valid parameter point"},
      {"the point datum the whole entity", {{l, 3, 1}, {q, 2, 0}, {l, 3, 0}},
       "<DIM_INFO> - Datum dim_point '0' - type unknown"},
      {"an unknown point entity", {{l, 3, 1}, {5, 2, 1}, {l, 3, 0}},
       "<DIM_INFO> - Error - Unable to find datum he_id 5"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    dim_builder db(0, 3, 40, "40.0", 130, 95);
    db.d->picture_number = 1;
    db.datums(r.datums);
    EXPECT_EQ(perp(db.d), -1);
    // The datum number in the edge message counts from 0, so datum 1 is the second one.
    EXPECT_TRUE(logged(r.message));
    EXPECT_EQ(filled, 0);
  }
}

TEST_F(pt_lines, ordinate_datums_need_the_view_of_the_dimension_picture) {
  front = view(3, "front", 1, 50, 0, 200, 150);
  const int q = line(6, 120, 80, 120, 100);
  dim_builder db(8, 0, 20, "20.0", 130, 95);
  // No view shows picture 4, and the creator gives up although the datums name picture 1, which
  // has a view. The point creator behaves differently and does look at the datums' pictures.
  db.d->picture_number = 4;
  db.datums({{q, 2, 1, 1}, {q, 2, 2, 1}});  // the datums' own pictures do not count
  EXPECT_EQ(ordinate(db.d), -1);
  EXPECT_TRUE(logged("<DIM_INFO> - Unable to find view for extension line ends"));
  EXPECT_FALSE(called("UF_CURVE_create_point"));
}

TEST_F(pt_lines, ordinate_datums_on_drawing_positions_align_their_views_in_kwq_mode) {
  front = view(3, "front", 1, 50, 0, 200, 150);
  const int q = line(6, 120, 80, 120, 100);
  for (int kwq : {0, 1}) {
    SCOPED_TRACE(kwq);
    read_options.kwq = kwq;
    reset();
    dim_builder db(8, 0, 20, "20.0", 130, 95);
    db.d->picture_number = 1;
    // With he_id -1 the last two words are not an end and a picture but the x and y of a drawing
    // position, stored as floats.
    db.datums({{-1, 2, float_word(110.0f), float_word(60.0f)}, {q, 2, 1}, {q, 3, 1}});
    ASSERT_EQ(ordinate(db.d), 0);
    ASSERT_EQ(filled, 2);  // the line datum is passed over
    double p[3], d[2];
    point_of(o[0].object_tag, p);
    to_drawing(p, d);  // a model point through the view
    EXPECT_NEAR(d[0], 110, 1e-9);
    EXPECT_NEAR(d[1], 60, 1e-9);
    // The point is the same in both modes and just the view it is tied to changes: the sheet view
    // normally, the front view in KWQ mode, where both objects then share one view.
    EXPECT_EQ(o[0].object_view_tag, kwq ? front : sheet_view);
    EXPECT_EQ(o[1].object_view_tag, front);
  }
}

TEST_F(pt_lines, only_the_ordinate_creator_maps_entities_of_other_realms) {
  front = view(3, "front", 1, 50, 0, 200, 150);
  const int l = line(4, 110, 60, 150, 60);
  struct row {
    char realm;
    bool ordinate_maps, perp_maps;
  } rows[] = {{'d', true, true}, {'m', false, false}, {'x', true, false}};
  // Each realm gets a point in a slot of its own, so the entity numbers are 108, 109 and 110.
  int slot = 8;
  for (const row& r : rows) {
    SCOPED_TRACE(r.realm);
    const int pt = point(slot++, 120, 90, r.realm);
    for (bool ord : {true, false}) {
      SCOPED_TRACE(ord ? "ordinate" : "perpendicular");
      reset();
      dim_builder db(ord ? 8 : 0, ord ? 0 : 3, 20, "20.0", 130, 95);
      db.d->picture_number = 1;
      // The ordinate creator needs two datums, so the same point is given twice. The perpendicular
      // one needs its line first and last, which puts the point in object 1 instead of 0.
      if (ord) db.datums({{pt, 2, 1}, {pt, 2, 1}});
      else db.datums({{l, 3, 1}, {pt, 2, 1}, {l, 3, 0}});
      ASSERT_EQ(ord ? ordinate(db.d) : perp(db.d), 0);
      double p[3];
      point_of(o[ord ? 0 : 1].object_tag, p);
      if (ord ? r.ordinate_maps : r.perp_maps) {
        double d[2];
        to_drawing(p, d);
        EXPECT_NEAR(d[0], 120, 1e-9);
        EXPECT_NEAR(d[1], 90, 1e-9);
      } else {
        // Without mapping the stored numbers are used as model coordinates unchanged, so an exact
        // comparison is right here.
        EXPECT_EQ(p[0], 120.0);
        EXPECT_EQ(p[1], 90.0);
      }
    }
  }
}

}  // namespace
