// Created dimensions read back from NX and judged against their GCO dimensions; the value
// text reader; the dimension-line gap and datum view refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_checks.h"
#include "framework/options.h"
#include "gco/records/graphics.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

// Builds pairs of a dimension2 record in memory and an NX dimension made through UF calls, then
// asserts the code a check returns for the pair. The NX geometry stays fixed while its text
// changes, so the shown text is what varies between value checks. Angular cases first read the arc
// radius and two arrow points back from NX and derive the record from them with a chosen error.
// The text reader and the gap check run as plain tests without a part, and the datum view check
// works on a block of fixture entities.
constexpr double kPi = 3.14159265358979323846;

// Expects a record without value arrays, since the pointers are overwritten and not released. A
// null tolerance leaves that array as it was, which is how a case says it has none.
void set_values(gco::dimension2* d, double value, const double* lower = nullptr,
                const double* upper = nullptr) {
  d->nvals = 1;
  d->value = new double[1]{value};
  if (lower) d->lower_tol_value = new double[1]{*lower};
  if (upper) d->upper_tol_value = new double[1]{*upper};
}

// Allocates the appearance and its value block only when absent, so other settings already there
// survive. The units text must fit the record's array together with its terminator.
void set_first_value(gco::dimension2* d, int precision, const char* units) {
  if (!d->appearance) d->appearance = new gco::dim2_appearance;
  if (!d->appearance->first_value) d->appearance->first_value = new gco::dim2_value_block;
  d->appearance->first_value->linear_precision = precision;
  std::strcpy(d->appearance->first_value->units, units);
}

gco::dim2_symbol* arrow(double x, double y, int in = 0) {
  auto* s = new gco::dim2_symbol;
  s->type = 1;
  s->symbol_in = in;
  s->position = {x, y};
  return s;
}

// The record gets a new pointer array but the same symbol objects, so a symbol must not be put
// into two records.
void add_symbols(gco::dimension2* d, std::vector<gco::dim2_symbol*> s) {
  d->nsymbols = static_cast<int>(s.size());
  d->term_symbols = new gco::dim2_symbol*[s.size()];
  for (size_t i = 0; i < s.size(); ++i) d->term_symbols[i] = s[i];
}

struct dim_checks : ug_fixture {
  tag_t part = 0;
  // The part must exist before a test creates points, lines or dimensions in it. A failed ASSERT
  // here keeps the test body from running.
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // Failures are reported with EXPECT because ASSERT cannot be used in a function that returns a
  // value. The structure is initialised before its fields are set, or the initialisation would
  // wipe them.
  static nx_drf_object point_object(double x, double y) {
    const double p[3] = {x, y, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_point(p, &t), 0);
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    o.object_tag = t;
    o.object_assoc_type = 2;  // end point
    return o;
  }
  // A horizontal NX dimension over 10.03 whose text is `text`.
  static tag_t horizontal(const char* text) {
    nx_drf_object a = point_object(0, 0), b = point_object(10.03, 0);
    // user_dim_text is a non-const pointer, so the text is copied into a writable string that
    // lives until the create call has returned.
    std::string t = text;
    nx_drf_text txt;
    txt.user_dim_text = t.data();
    const double origin[3] = {5, 10, 0};
    tag_t dim = 0;
    EXPECT_EQ(UF_DRF_create_horizontal_dim(&a, &b, &txt, origin, &dim), 0);
    return dim;
  }
  static nx_drf_object line_object(double x1, double y1, double x2, double y2) {
    nx_curve_line l;
    l.start_point[0] = x1;
    l.start_point[1] = y1;
    l.end_point[0] = x2;
    l.end_point[1] = y2;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    o.object_tag = t;
    o.object_assoc_type = 1;
    return o;
  }
};

TEST_F(dim_checks, created_values_are_judged_against_the_rounded_gco_value_and_its_text) {
  // With precision 1 the value 10.03 rounds to 10.0, so a shown 10.0 passes and 10.2 gives 1. In
  // the inch row 25.4 mm is 1.0 inch. In the tolerance rows 12.6 is shown against the text 12.5:
  // the difference of 0.1 is accepted when the upper tolerance is 0.1 and gives -2 without one.
  struct row {
    const char* name;
    double value;
    int precision;
    const char* units;
    const char* gco_text;
    const char* nx_text;
    double upper;  // 0: none
    int expect;
  } rows[] = {
      {"rounded value stands", 10.03, 1, "MM", "10.0", "10.0", 0, 0},
      {"another value", 10.03, 1, "MM", "10.0", "10.2", 0, 1},
      {"inches shown in a millimetre run", 25.4, 1, "IN", "1.0", "1.0", 0, 0},
      {"text off by the upper tolerance", 12.6, 1, "MM", "12.5", "12.6", 0.1, 0},
      {"text off without a fitting tolerance", 12.6, 1, "MM", "12.5", "12.6", 0.0, -2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    dimtext::dim d;
    // An upper tolerance of 0 is passed as null, so the record then has no tolerance array at all
    // rather than one holding zero.
    set_values(d.d, r.value, nullptr, r.upper != 0 ? &r.upper : nullptr);
    set_first_value(d.d, r.precision, r.units);
    d.add(dimtext::block({dimtext::stxt(r.gco_text)}, 0, 0, 'l', 'b', 0.0, 1));
    EXPECT_EQ(check_created_dim(d.d, horizontal(r.nx_text)), r.expect);
  }
}

TEST_F(dim_checks, dimensions_without_appearance_or_value_text_are_judged_by_value) {
  dimtext::dim bare;
  set_values(bare.d, 10.03);
  EXPECT_EQ(check_created_dim(bare.d, horizontal("10.03")), 0);
  EXPECT_EQ(check_created_dim(bare.d, horizontal("10.0")), 1);  // unrounded, at 0.0001
  dimtext::dim no_value;
  // With no value in the record there is nothing to contradict, so even a shown 99 passes.
  EXPECT_EQ(check_created_dim(no_value.d, horizontal("99")), 0);
  dimtext::dim empty_text;  // a value block without sub-texts
  set_values(empty_text.d, 10.03);
  empty_text.add(dimtext::block({}, 0, 0, 'l', 'b', 0.0, 1));
  EXPECT_EQ(check_created_dim(empty_text.d, horizontal("10.03")), 1);
}

TEST(dim_value_text, texts_give_their_value_and_stay_unchanged) {
  // Two numbers give their mean, as 10.1 and 10.3 give 10.2, yet "10.1 20" keeps only the first. A
  // comma reads as a decimal point, a leading letter is skipped, and a text without a number gives
  // 0 with status 0.
  struct row {
    const char* text;
    double value;
  } rows[] = {{"10.1-10.0", 10.05}, {"10.1 20", 10.1}, {"R12,5", 12.5},
              {"10.1!10.3", 10.2},  {"10.1 10.2", 10.15}, {"none", 0}};
  for (const row& r : rows) {
    // The reader gets a pointer into this copy, so comparing it with the row's text afterwards
    // shows that parsing wrote nothing into it.
    std::string text = r.text;
    double v = 0;
    EXPECT_EQ(parse_dim_value_text(text.c_str(), &v), 0);
    EXPECT_NEAR(v, r.value, 1e-12) << r.text;
    EXPECT_EQ(text, r.text);
  }
}

struct angular : dim_checks {
  tag_t created = 0;
  double r1 = 0, b[2][2] = {};
  // The two lines lie on the x and y axes, so the geometry is at 90 degrees whatever the text
  // says. A further call overwrites created, r1 and b, so records filled from the earlier
  // dimension no longer belong to the current one.
  void make(const char* text) {
    nx_drf_object l1 = line_object(0, 0, 50, 0), l2 = line_object(0, 0, 0, 50);
    std::string t = text;
    nx_drf_text txt;
    txt.user_dim_text = t.data();
    const double origin[3] = {20, 20, 0};
    ASSERT_EQ(UF_DRF_create_angular_dim(1, &l1, &l2, &txt, origin, &created), 0);
    int n = 0;
    // Two passes over the annotation data, with one mask entry set in each: entry 1 yields the arc
    // radius, entry 3 the arrow points, of which the first two are kept.
    for (int kind : {1, 3}) {
      int mask[4] = {0, 0, 0, 0};
      mask[kind] = 1;
      int cycle = 0, data[NXK_ANN_DATA], type, form, count;
      double o[2], ra;
      tag_t tg = created;
      // The cycle starts at 0 and is handed back to the next call; the loop ends on an error or
      // when the cycle returns to 0.
      while (UF_DRF_ask_ann_data(&tg, mask, &cycle, data, &type, &form, &count, o, &ra) == 0 &&
             cycle) {
        if (kind == 1) r1 = ra;
        else if (n < 2) {
          b[n][0] = o[0];
          b[n][1] = o[1];
          ++n;
        }
      }
    }
    ASSERT_GT(r1, 0);
    ASSERT_EQ(n, 2);
  }
  // A GCO angular dimension of `value` radians, arc radius `r0`, arrows moved by `shift`.
  void fill(dimtext::dim& d, double value, double r0, double shift) {
    set_values(d.d, value);
    gco::graphics* g = d.graphic(0, 1, 0, 0, 0, 0);
    g->dim_graphics.dim_arc = {{0, 0}, r0, 0, 0};
    // The added 1 and 2 equal the off vector the tests pass to the check, so with shift 0 the
    // arrows agree with NX. The shift moves only the first arrow, and only in x.
    add_symbols(d.d, {arrow(b[0][0] + shift + 1, b[0][1] + 2),
                      arrow(b[1][0] + 1, b[1][1] + 2)});
  }
};

TEST_F(angular, arc_radius_ratio_and_arrow_positions_are_checked) {
  make("90");
  const double off[2] = {1, 2};
  // Rows at 90 degrees must stay ahead of those at 35, because the latter replace the created
  // dimension and a later 90 degree row would be judged against the text 35.
  struct row {
    const char* name;
    double value, ratio, shift;
    bool check_pos;
    int expect;
  } rows[] = {
      {"matching", kPi / 2, 1.0, 0, false, 0},
      {"twice the radius stands", kPi / 2, 2.0, 0, false, 0},
      {"2.1 times the radius", kPi / 2, 2.1, 0, false, 2},
      {"90 divides 360: arrows tested", kPi / 2, 1.0, 0.4, false, 3},
      {"35 degrees: arrows not tested", 35 * kPi / 180, 1.0, 0.4, false, 0},
      {"35 degrees with the position check", 35 * kPi / 180, 1.0, 0.4, true, 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    env("QVL_CHECK_ARROW_POS", r.check_pos ? "1" : nullptr);
    dimtext::dim d;
    const double r0 = r1 / r.ratio;
    // A shift of 0.4 becomes 0.4 / 0.35 * 1.01, about 1.15 times the record's arc radius.
    fill(d, r.value, r0, r.shift * r0 / 0.35 * 1.01);
    // the shown text is 90: a 35 degree dimension would differ, so judge it by its own text
    tag_t tag = created;
    // 35 degrees is about 0.61 radians and 90 degrees about 1.57, so 1.0 separates them. The
    // record is filled again after make, since its radius and arrows must come from the new
    // dimension.
    if (r.value < 1.0) {
      make("35");
      tag = created;
      dimtext::dim d2;
      fill(d2, r.value, r1 / r.ratio, r.shift * r1 / 0.35 * 1.01);
      EXPECT_EQ(check_created_angular_dim(d2.d, tag, 0, off), r.expect);
      continue;
    }
    EXPECT_EQ(check_created_angular_dim(d.d, tag, 0, off), r.expect);
  }
}

TEST_F(angular, another_shown_angle_or_no_gco_arc) {
  make("45");
  const double off[2] = {1, 2};
  dimtext::dim d;
  fill(d, kPi / 2, r1, 0);
  // The record holds 90 degrees and NX shows 45; radius and arrows agree, so the angle alone gives
  // 1.
  EXPECT_EQ(check_created_angular_dim(d.d, created, 0, off), 1);
  dimtext::dim no_arc;  // no graphics: nothing to compare radius or arrows with
  set_values(no_arc.d, kPi / 4);
  EXPECT_EQ(check_created_angular_dim(no_arc.d, created, 0, off), 0);
}

TEST(dim_line_gaps, collinear_lines_with_and_without_a_gap) {
  // The lines run from 0 to x2 and from x3 to 20 at y 5, so x3 = 12 leaves a gap of 2. In the last
  // row they touch at 10, but the text is turned by 0.5 radians, and the result is 1 as well.
  struct row {
    double x2, x3;
    double angle;
    int expect;
  } rows[] = {{10, 10, 0.0, 0}, {10, 12, 0.0, 1}, {10, 10, 0.5, 1}};
  for (const row& r : rows) {
    dimtext::dim d;
    d.graphic(0, 0, 0, 5, r.x2, 5);
    d.graphic(0, 0, r.x3, 5, 20, 5);
    d.graphic(1, 0, 0, 0, 0, 30);  // an extension line plays no part
    d.add(dimtext::block({dimtext::stxt("20")}, 0, 0, 'l', 'b', r.angle, 1));
    EXPECT_EQ(dim_line_has_gaps(d.d, 3), r.expect);
  }
  dimtext::dim vertical;
  vertical.graphic(0, 0, 5, 0, 5, 10);
  vertical.graphic(0, 0, 5, 12, 5, 20);
  vertical.add(dimtext::block({dimtext::stxt("20")}, 0, 0, 'l', 'b', 1.570796, 1));
  EXPECT_EQ(dim_line_has_gaps(vertical.d, 3), 1);
  // The lines still leave y 10 to 12 open; the outcome changes through the symbol with symbol_in 1
  // and the count of 2 now passed.
  add_symbols(vertical.d, {arrow(0, 0, 1)});
  EXPECT_EQ(dim_line_has_gaps(vertical.d, 2), 0);  // two lines, outward arrows
  dimtext::dim none;
  EXPECT_EQ(dim_line_has_gaps(none.d, 0), 0);
}

TEST_F(dim_checks, datum_views_agree_are_taken_or_differ) {
  ugtest::fixture_block fb;
  fb.put(2, 30, GCO_POINT, nullptr, 'm');
  fb.put(4, 31, GCO_POINT, nullptr, 'd');
  fb.put(5, 32, GCO_POINT, nullptr, 'm');
  struct row {
    const char* name;
    // These are slots of the fixture block: 2 and 5 hold model points, 4 a drawing point. Where a
    // drawing datum has view 9 and the model datum view 7, the check writes 7 into the second
    // object; two model datums keep their views and give -99 unless the option allows it.
    int ids[2];
    tag_t views[2];
    const char* allow;
    int expect;
    tag_t view1_after;
  } rows[] = {
      {"model and drawing views agree", {2, 4}, {7, 7}, nullptr, 2, 7},
      {"drawing datum takes the model view", {2, 4}, {7, 9}, nullptr, 1, 7},
      {"two model datums in one view", {2, 5}, {7, 7}, nullptr, 0, 7},
      {"two model datums in two views", {2, 5}, {7, 9}, nullptr, -99, 9},
      {"allowed to differ", {2, 5}, {7, 9}, "1", 0, 9},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    env("QV_ALLOW_ALL_DATUM_VIEWS", r.allow);
    nx_drf_object o[2];
    o[0].object_view_tag = r.views[0];
    o[1].object_view_tag = r.views[1];
    EXPECT_EQ(check_datum_views(&fb.b, fb.b.count, -1, r.ids, 2, o), r.expect);
    EXPECT_EQ(o[1].object_view_tag, r.view1_after);
  }
}

}  // namespace
