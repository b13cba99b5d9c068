// The REZUR dimension reader on fixture parts of both precisions: a linear dimension
// checked field by field, one dimension per type and label sub-type, value factors, the
// graphics run with arrow positions, arrow reconciliation, datums with their associated
// entities and pictures, and graphics-only dimensions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/text/dimension_reader.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;

namespace {

constexpr double kPi = 3.14159265358979323846;

// 4448: type and sub-type, standard, then word 2 (view plane, class, associative,
// orientation), the value (class 1) and the three words after it.
sub_record header_sub(int type, int sub_type, int standard, int cls, int orient, double value, int p,
                      int assoc = 0, int pairs = 0, int last = 0, int view_plane = 0) {
  sub_record s = words_sub(4448, {(type << 8) | sub_type, standard << 14,
                                  (view_plane << 15) | (cls << 9) | (assoc << 8) | (orient << 2)});
  if (cls != 0) {
    add_real(s, value, p);
  } else {
    add_word(s, 0);
    add_word(s, 0);
  }
  for (int w : {0, pairs, last}) add_word(s, w);
  return s;
}

// 4544: units, precisions, tolerance kind and reals (upper, lower, then the factor).
sub_record value_sub(int units, int value_prec, int tol_prec, int kind, const std::vector<double>& reals, int p,
                     bool factor = false, int format_word = 0) {
  sub_record s = words_sub(4544, {units << 12, format_word | (factor ? 1 << 8 : 0), (tol_prec << 8) | value_prec,
                                  kind << 4});
  for (double r : reals) add_real(s, r, p);
  return s;
}

// 4896: line type, kind, flags word, arrow bytes, then the reals.
sub_record graphic_sub(int line_type, int kind, int flags, int start, int end, const std::vector<double>& reals,
                       int p) {
  sub_record s = words_sub(4896, {(line_type << 12) | kind, flags, (end << 8) | start});
  for (double r : reals) add_real(s, r, p);
  return s;
}

sub_record arrowhead_sub(int id, int shape, double size, double length, double third, int p) {
  sub_record s = words_sub(4928, {(id << 8) | shape});
  for (double r : {size, length, third}) add_real(s, r, p);
  return s;
}

// 4576: number and type, associative bit and reference, point code and kind, r1 r2 r3.
sub_record datum_sub(int type, bool assoc, int ref, int code, int kind, const std::vector<double>& r, int p) {
  sub_record s = words_sub(4576, {(1 << 8) | type, (assoc ? 1 << 15 : 0) | ref, (code << 8) | kind, 0});
  for (double v : r) add_real(s, v, p);
  return s;
}

sub_record main_text_sub(const std::string& text, int p) {
  sub_record r = words_sub(4800, {0});
  add_text(r, text, p);
  return r;
}

// 4736: origin (x, y), angle 0, height 3.5, factors 1; font 1, left justified.
sub_record text_param_sub(double x, double y, int p) {
  sub_record s = words_sub(4736, {0, 0});
  for (double r : {x, y, 0.0, 3.5, 1.0, 3.5, 1.5, 0.0}) add_real(s, r, p);
  add_word(s, 1);
  add_word(s, 0);
  if (p == 2) {
    add_word(s, 'A');
    add_word(s, 'B');
  } else {
    add_word(s, ('A' << 8) | 'B');
  }
  return s;
}

// Words, then reals in the part's precision.
sub_record sub(int type, const std::vector<int>& words, const std::vector<double>& reals, int p) {
  sub_record s = words_sub(type, words);
  for (double r : reals) add_real(s, r, p);
  return s;
}

constexpr int kArrows = 1 << 2;

float as_float(int32_t bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

class RezurDimensionReader : public rezur_test::rezur_part_test {
 protected:
  void SetUp() override {
    rezur_part_test::SetUp();
    progress_log.debug = 1;
  }
  void TearDown() override {
    free_dimension2(&d);
    free_dimension_work(&w);
    rezur_part_test::TearDown();
  }
  double tol() const { return prec() == 2 ? 1e-9 : 1e-5; }
  // Reads the dimension of an entity of `type` with these sub-records.
  int read(int type, std::vector<sub_record> subs) {
    free_dimension2(&d);
    open_entity e(one_entity_part(prec(), type, std::move(subs)), dir.file("p" + std::to_string(++parts)), 2);
    if (!e.ok) return -99;
    return dr_create_dimension_4x(&d, 2);
  }
  // Runs one step on a work record of the entity.
  template <class Step>
  int step(int type, std::vector<sub_record> subs, Step s) {
    free_dimension_work(&w);
    w = dr_alloc_dimension_4x();
    open_entity e(one_entity_part(prec(), type, std::move(subs)), dir.file("p" + std::to_string(++parts)), 2);
    if (!e.ok) return -99;
    w->entity_type = type;
    return s(w);
  }
  int parts = 0;
  gco::dimension2* d = nullptr;
  dimension_work_4x* w = nullptr;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurDimensionReader, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(RezurDimensionReader, LinearDimensionFieldByField) {
  const int p = prec();
  // Horizontal dimension of 10 between x = 0 and x = 10, value 12.5 +-0.1, filled arrows.
  ASSERT_EQ(read(33, {header_sub(7, 0, 0, 1, 0, 12.5, p, 0, 0, 1 << 3),
                      value_sub(0, 2, 1, 1, {0.1, 0.1}, p),
                      text_param_sub(4, 1, p), main_text_sub("12.5", p),
                      graphic_sub(3, 3, kArrows, 1, 2, {0, 0, 10, 0}, p),
                      graphic_sub(4, 3, 0, 0, 0, {0, -5, 0, 1}, p),
                      graphic_sub(5, 3, 0, 0, 0, {10, -5, 10, 1}, p),
                      arrowhead_sub(1, 2, 1.0, 3.0, 1.5, p), arrowhead_sub(2, 2, 1.0, 3.0, 1.5, p)}),
            0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dim_type, 0);
  EXPECT_EQ(d->sub_type, 0);
  EXPECT_DOUBLE_EQ(d->dim_angle, 0.0);
  EXPECT_DOUBLE_EQ(d->proj_angle, 90.0);
  EXPECT_EQ(d->associative, 'n');
  EXPECT_EQ(d->picture_number, 0);
  EXPECT_DOUBLE_EQ(d->value_factor, 1.0);
  ASSERT_EQ(d->nvals, 1);
  EXPECT_NEAR(d->value[0], 12.5, tol());
  EXPECT_NEAR(d->upper_tol_value[0], 0.1, tol());
  EXPECT_NEAR(d->lower_tol_value[0], -0.1, tol());
  EXPECT_EQ(d->dual_upper_tol_value, nullptr);
  const gco::dim2_appearance* a = d->appearance;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->standard, 0);
  EXPECT_EQ(a->dual_mode_display, 0);
  EXPECT_EQ(a->dual_mode_position, 4);
  EXPECT_EQ(a->dual_value, nullptr);
  const gco::dim2_value_block* f = a->first_value;
  EXPECT_EQ(f->value_show, 1);
  EXPECT_EQ(f->linear_precision, 2);
  EXPECT_EQ(f->toler_precision, 1);
  EXPECT_EQ(f->angular_precision, 'l');
  EXPECT_EQ(f->decimal_separator, '.');
  EXPECT_EQ(f->suppress_trailing_zeros, 'y');
  EXPECT_EQ(f->tolerance_show, 'y');
  EXPECT_EQ(f->tolerance_type, 5);
  EXPECT_EQ(f->tolerance_site, 2);
  EXPECT_STREQ(f->units, "MM");
  // Dimension line, then the two extension lines.
  ASSERT_EQ(d->ngraphics, 3);
  const gco::graphics* g = d->graphics[0];
  EXPECT_EQ(g->type, 0);
  EXPECT_EQ(g->sub_type, 0);
  EXPECT_NEAR(g->dim_graphics.dim_line.end.x, 10.0, tol());
  EXPECT_EQ(g->colour, 0xffffff);
  EXPECT_EQ(g->line_font, 1);
  ASSERT_EQ(g->nsymbols, 2);
  EXPECT_EQ(g->term_symbols[0], 0);
  EXPECT_EQ(g->term_symbols[1], 1);
  EXPECT_EQ(d->graphics[1]->type, 1);
  EXPECT_NEAR(d->graphics[2]->dim_graphics.dim_line.start.y, -5.0, tol());
  // Symbols: a filled arrow at each end pointing outwards, diam = length / third.
  ASSERT_EQ(d->nsymbols, 2);
  const gco::dim2_symbol* s0 = d->term_symbols[0];
  const gco::dim2_symbol* s1 = d->term_symbols[1];
  EXPECT_EQ(s0->type, 1);
  EXPECT_EQ(s0->sub_type, 3);
  EXPECT_EQ(s0->location, 1);
  EXPECT_EQ(s1->location, 2);
  EXPECT_NEAR(s0->diam, 2.0, tol());
  EXPECT_NEAR(s0->length, 3.0, tol());
  EXPECT_NEAR(s0->angle, -180.0, 1e-9);
  EXPECT_NEAR(s1->angle, 0.0, 1e-9);
  EXPECT_NEAR(s1->position.x, 10.0, tol());
  EXPECT_EQ(s0->symbol_in, 1);
  // The value text.
  ASSERT_EQ(d->ntext, 1);
  EXPECT_EQ(d->text[0]->text_type, 1);
}

TEST_P(RezurDimensionReader, OneDimensionPerTypeAndLabelSubType) {
  const int p = prec();
  struct row {
    int type, sub_type;
    int result, dim_type, gco_sub_type, nvals;
  };
  const row rows[] = {
      {3, 0, 0, 10, -1, 0},  {4, 0, 0, 9, -1, 0},   {6, 0, 0, 9, -1, 0},  {6, 3, 0, 14, -1, 0},
      {6, 4, 0, 15, -1, 0},  {6, 5, 0, 9, -1, 0},   {6, 1, 0, -1, -1, 0}, {6, 7, -2, 0, 0, 0},
      {7, 0, 0, 0, 0, 1},    {8, 0, 0, 8, 0, 1},    {9, 0, 0, 2, -1, 1},  {10, 0, 0, 1, 0, 1},
      {11, 0, 0, 1, 1, 1},   {12, 0, 0, 6, 0, 1},   {5, 0, -2, 0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.type) + "/" + std::to_string(r.sub_type));
    reset_run_state();
    const int got = read(33, {header_sub(r.type, r.sub_type, 0, 1, 0, 7.0, p), value_sub(0, 1, 0, 0, {}, p),
                              text_param_sub(0, 0, p), main_text_sub("7", p)});
    ASSERT_EQ(got, r.result);
    if (r.result != 0) {
      EXPECT_EQ(d, nullptr);
      continue;
    }
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dim_type, r.dim_type);
    EXPECT_EQ(d->sub_type, r.gco_sub_type);
    EXPECT_EQ(d->nvals, r.nvals);
    EXPECT_EQ(d->ntext, 1);
    EXPECT_EQ(run_status.read_status, r.type == 6 && (r.sub_type == 1 || r.sub_type == 4) ? 1 : 0);
  }
  const std::string l = run_log();
  EXPECT_NE(l.find("General Label sub_type 7 currently not supported"), std::string::npos);
  EXPECT_NE(l.find("C4X dimension type 5 currently not supported"), std::string::npos);
  EXPECT_NE(l.find("sub_type 1 currently not specifically supported"), std::string::npos);
}

TEST_P(RezurDimensionReader, ValueFactorsAndRuns) {
  const int p = prec();
  double factor = 0;
  ASSERT_EQ(step(33,
                 {value_sub(0, 1, 0, 0, {1.00000005}, p, true), value_sub(0, 1, 0, 0, {0.5}, p, true),
                  words_sub(992, {0, 0, 0, 0}), value_sub(0, 1, 0, 0, {3.0}, p, true)},
                 [&](dimension_work_4x* wk) { return dr_dimension_value_4x(wk, &factor); }),
            0);
  EXPECT_EQ(w->values.size(), 2u);  // the second run is not read
  EXPECT_NEAR(factor, 0.5, tol());
  // A small factor is reported but the record keeps 1.
  ASSERT_EQ(read(33, {header_sub(7, 0, 0, 1, 0, 1.0, p), value_sub(0, 1, 0, 0, {5e-7}, p, true),
                      text_param_sub(0, 0, p), main_text_sub("1", p)}),
            0);
  EXPECT_DOUBLE_EQ(d->value_factor, 1.0);
  EXPECT_NE(run_log().find("Dimension value contains factor definition"), std::string::npos);
  ASSERT_EQ(read(33, {header_sub(7, 0, 0, 1, 0, 1.0, p), value_sub(0, 1, 0, 0, {0.5}, p, true),
                      text_param_sub(0, 0, p), main_text_sub("1", p)}),
            0);
  EXPECT_NEAR(d->value_factor, 0.5, tol());
}

TEST_P(RezurDimensionReader, NumericDimensionWithoutValueEntry) {
  const int p = prec();
  ASSERT_EQ(read(33, {header_sub(7, 0, 0, 1, 0, 4.0, p), text_param_sub(0, 0, p), main_text_sub("4", p)}), 0);
  ASSERT_EQ(d->nvals, 1);
  EXPECT_DOUBLE_EQ(d->lower_tol_value[0], 0.0);
  EXPECT_DOUBLE_EQ(d->upper_tol_value[0], 0.0);
  EXPECT_EQ(d->appearance->first_value->value_show, 0);
  EXPECT_NE(run_log().find("without a value entry"), std::string::npos);
}

TEST_P(RezurDimensionReader, GraphicsRunPositionsAndErasedEntries) {
  const int p = prec();
  // A polyline with arrows, an erased arc, an arc with arrows in a type 37 entity, an
  // unknown kind, then an arrowhead (passed over) and a graphic after it.
  ASSERT_EQ(step(37,
                 {graphic_sub(3, 3, kArrows, 1, 2, {0, 0, 0, 4, 3, 4}, p),
                  graphic_sub(3, 5, kArrows | (1 << 7), 1, 1, {0, 0, 1, 0, 1}, p),
                  graphic_sub(3, 5, kArrows, 0, 3, {1, 1, 2, 0, kPi / 2}, p), graphic_sub(3, 6, 0, 0, 0, {}, p),
                  arrowhead_sub(1, 2, 1, 1, 1, p), graphic_sub(1, 4, 0, 0, 0, {}, p)},
                 [](dimension_work_4x* wk) { return dr_dimension_graphics_4x(wk); }),
            0);
  ASSERT_EQ(w->graphics.size(), 3u);
  EXPECT_EQ(w->graphics[0].segments, 2);
  EXPECT_EQ(w->graphics[1].kind, 5);
  EXPECT_EQ(w->graphics[2].kind, 4);
  EXPECT_EQ(w->graphics[2].segments, 0);
  // Positions: polyline start (0,0) pointing down (alpha(0,4) - pi), end (3,4) pointing
  // along +x; the erased arc's two; the arc's end at (1,3), id 3 + 1 in a type 37 entity.
  const dim_arrow_position_table& t = w->positions;
  ASSERT_EQ(t.count, 5);
  EXPECT_EQ(t.slot[0].id, 1);
  EXPECT_NEAR(t.slot[0].angle, -kPi / 2, 1e-9);
  EXPECT_EQ(t.slot[1].id, 3);
  EXPECT_NEAR(t.slot[1].x, 3.0, tol());
  EXPECT_NEAR(t.slot[1].angle, 0.0, 1e-9);
  EXPECT_EQ(t.slot[4].id, 4);
  EXPECT_NEAR(t.slot[4].x, 1.0, 1e-5);
  EXPECT_NEAR(t.slot[4].y, 3.0, 1e-5);
  EXPECT_NEAR(t.slot[4].angle, 0.0, 1e-5);
  const std::string l = run_log();
  EXPECT_NE(l.find("Dashed Leader Line found"), std::string::npos);
  EXPECT_NE(l.find("Unknown graphics type found"), std::string::npos);
  // No graphics: status 3, nothing made.
  EXPECT_EQ(step(33, {arrowhead_sub(1, 2, 1, 1, 1, p)}, [](dimension_work_4x* wk) { return dr_dimension_graphics_4x(wk); }),
            3);
  EXPECT_TRUE(w->graphics.empty());
}

TEST_P(RezurDimensionReader, ArrowSlotsRefuseTheSixteenth) {
  const int p = prec();
  std::vector<sub_record> subs;
  for (int i = 0; i < 17; ++i) subs.push_back(arrowhead_sub(i, 2, 1, 1, 1, p));
  for (int i = 0; i < 9; ++i) subs.push_back(graphic_sub(3, 3, kArrows, 1, 1, {0, 0, 1, 0}, p));
  ASSERT_EQ(step(33, subs, [](dimension_work_4x* wk) {
              dr_dimension_arrowhead_4x(wk);
              return dr_dimension_graphics_4x(wk);
            }),
            0);
  EXPECT_EQ(w->arrowheads.count, DIM_ARROW_SLOTS);
  EXPECT_EQ(w->arrowheads.slot[14].id, 14);
  EXPECT_EQ(w->positions.count, DIM_ARROW_SLOTS);
  EXPECT_NE(run_log().find("more than 15 arrow heads"), std::string::npos);
}

TEST_P(RezurDimensionReader, ArrowReconciliation) {
  const int p = prec();
  // Two positions of id 1, one arrowhead: the second position becomes id 2 and gets a copy.
  ASSERT_EQ(step(33,
                 {graphic_sub(3, 3, kArrows, 1, 1, {0, 0, 5, 0}, p), arrowhead_sub(1, 3, 1.0, 4.0, 2.0, p)},
                 [](dimension_work_4x* wk) {
                   dr_dimension_graphics_4x(wk);
                   dr_dimension_arrowhead_4x(wk);
                   dr_reconcile_dimension_arrows_4x(wk);
                   return 0;
                 }),
            0);
  ASSERT_EQ(w->positions.count, 2);
  EXPECT_EQ(w->positions.slot[1].id, 2);
  ASSERT_EQ(w->arrowheads.count, 2);
  EXPECT_EQ(w->arrowheads.slot[1].id, 2);
  EXPECT_EQ(w->arrowheads.slot[1].shape, 3);
  EXPECT_NEAR(w->arrowheads.slot[1].length, 4.0, tol());
  EXPECT_NE(run_log().find("Mis-match in num_arrow_heads (1) and num_arrow_positions (2)"), std::string::npos);
  // More heads than positions: nothing changes.
  ASSERT_EQ(step(33,
                 {graphic_sub(3, 3, kArrows, 1, 0, {0, 0, 5, 0}, p), arrowhead_sub(1, 2, 1, 1, 1, p),
                  arrowhead_sub(2, 2, 1, 1, 1, p)},
                 [](dimension_work_4x* wk) {
                   dr_dimension_graphics_4x(wk);
                   dr_dimension_arrowhead_4x(wk);
                   dr_reconcile_dimension_arrows_4x(wk);
                   return 0;
                 }),
            0);
  EXPECT_EQ(w->arrowheads.count, 2);
  EXPECT_EQ(w->positions.count, 1);
  EXPECT_EQ(w->positions.slot[0].id, 1);
}

TEST_P(RezurDimensionReader, DatumsEntitiesAndPictures) {
  const int p = prec();
  auto datums = [](dimension_work_4x* wk) { return dr_dimension_datums_4x(wk); };
  // Three associative datums: a point (kind 1, type 2, r1 3.7), a line angle (kind 1, type
  // 3), an arc (kind 0, type 5); references 1, 2 and 7 (beyond the two entities read).
  ASSERT_EQ(step(33,
                 {datum_sub(2, true, 1, 0, 1, {3.7, 0, 0}, p), datum_sub(3, true, 2, 0, 1, {0, 2, 0}, p),
                  datum_sub(5, true, 7, 0, 0, {1, 1, 0}, p), entity_list_sub(0, 0, {41, 42}, p),
                  words_sub(2720, {0xFFFF, 9})},
                 datums),
            0);
  ASSERT_EQ(w->datums.size(), 3u);
  EXPECT_EQ(w->datums[0].parameter, 3);
  EXPECT_NEAR(as_float(w->datums[1].parameter), kPi / 2, 1e-6);
  EXPECT_EQ(w->datums[2].parameter, -1);
  EXPECT_EQ(w->datums[0].entity, 41);
  EXPECT_EQ(w->datums[1].entity, 42);
  EXPECT_EQ(w->datums[2].entity, -1);  // no entity beyond those read
  // One picture for three datums: every datum gets it.
  EXPECT_EQ(w->datums[0].picture, 9);
  EXPECT_EQ(w->datums[1].picture, 9);
  EXPECT_EQ(w->datums[2].picture, 0);  // nor a picture
  // Without the associated-entity list: read error and every datum non-associative.
  ASSERT_EQ(step(33, {datum_sub(2, true, 1, 0, 1, {3.7, 0, 0}, p)}, datums), 0);
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(w->datums[0].associative, 'n');
  EXPECT_EQ(w->datums[0].parameter, 0);
  EXPECT_EQ(w->datums[0].entity, -1);
  EXPECT_NE(run_log().find("Dimension read will continue as non associative"), std::string::npos);
  // Non-associative point at ref 0, code 0: its reals as floats in parameter and picture.
  ASSERT_EQ(step(33, {datum_sub(2, false, 0, 0, 1, {1.25, -2.5, 0}, p)}, datums), 0);
  EXPECT_FLOAT_EQ(as_float(w->datums[0].parameter), 1.25f);
  EXPECT_FLOAT_EQ(as_float(w->datums[0].picture), -2.5f);
  // No datum sub-record.
  EXPECT_EQ(step(33, {words_sub(992, {0, 0})}, datums), -1);
}

TEST_P(RezurDimensionReader, AssociativeDimensionWithoutDatums) {
  const int p = prec();
  ASSERT_EQ(read(33, {header_sub(7, 0, 0, 1, 0, 2.0, p, 1), value_sub(0, 1, 0, 0, {}, p), text_param_sub(0, 0, p),
                      main_text_sub("2", p)}),
            0);
  EXPECT_EQ(d->associative, 'n');
  EXPECT_EQ(d->ndatum, 0);
  EXPECT_NE(run_log().find("associative dim set to non-associative"), std::string::npos);
  // With a datum and its entity list the record lists it.
  ASSERT_EQ(read(33, {header_sub(7, 0, 0, 1, 0, 2.0, p, 1), value_sub(0, 1, 0, 0, {}, p), text_param_sub(0, 0, p),
                      main_text_sub("2", p), datum_sub(5, true, 1, 0, 0, {1, 0, 0}, p),
                      entity_list_sub(0, 0, {17}, p), words_sub(2720, {5, 3}), words_sub(2720, {0xFFFF, 4})}),
            0);
  EXPECT_EQ(d->associative, 'y');
  EXPECT_EQ(d->picture_number, 3);
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->he_id, 17);
  EXPECT_EQ(d->datum[0]->picture, 4);
  EXPECT_EQ(d->datum[0]->type, 5);
  EXPECT_EQ(d->datum[0]->dim_point, -1);
}

TEST_P(RezurDimensionReader, LabelsSkipGraphicsAndGraphicsOnlyDimensionsGetAFakeText) {
  const int p = prec();
  // A type 4 label reads no graphics but its arrowheads.
  ASSERT_EQ(read(33, {header_sub(4, 0, 0, 0, 0, 0, p), graphic_sub(1, 3, kArrows, 1, 0, {0, 0, 1, 1}, p),
                      arrowhead_sub(1, 2, 1, 1, 1, p), text_param_sub(0, 0, p), main_text_sub("A", p)}),
            0);
  EXPECT_EQ(d->ngraphics, 0);
  // A linear dimension without text: no text unless graphics_only_dims is on.
  std::vector<sub_record> subs = {header_sub(7, 0, 0, 1, 0, 1.0, p), value_sub(0, 1, 0, 0, {}, p),
                                  text_param_sub(6, 2, p), graphic_sub(4, 3, 0, 0, 0, {0, 0, 0, 5}, p)};
  ASSERT_EQ(read(33, subs), 0);
  EXPECT_EQ(d->ntext, 0);
  read_options.graphics_only_dims = 1;
  ASSERT_EQ(read(33, subs), 0);
  ASSERT_EQ(d->ntext, 1);
  const gco::Gco_char_block2* t = d->text[0];
  EXPECT_EQ(t->text_type, 11);
  ASSERT_EQ(t->nstxt, 1);
  ASSERT_EQ(t->stxt[0]->string->nchars, 1);
  EXPECT_EQ(t->stxt[0]->string->gco_chars[0], 32);
  EXPECT_EQ(t->stxt[0]->nline, 1);
  EXPECT_EQ(t->params.justification, 'l');
  EXPECT_EQ(t->orientation_relative_to, 2);
  EXPECT_DOUBLE_EQ(t->orient[1][1], 1.0);
}

TEST_P(RezurDimensionReader, ViewPlaneDimensionTakesItsFrame) {
  const int p = prec();
  // A label of entity type 32 in frame 2 (a turn of 30 degrees): view plane and class 1.
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  part pt = one_entity_part(p, 32,
                            {header_sub(6, 0, 0, 0, 0, 0, p), text_param_sub(0, 0, p), main_text_sub("NOTE", p),
                             graphic_sub(1, 3, 0, 0, 0, {0, 0, 2, 0}, p)},
                            {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {c, -s, 0, s, c, 0, 0, 0, 1}}, 2);
  open_entity e(pt, dir.file("vp"), 2);
  ASSERT_TRUE(e.ok);
  ASSERT_EQ(dr_create_dimension_4x(&d, 2), 0);
  EXPECT_NEAR(d->dim_angle, 30.0, 1e3 * tol());
  ASSERT_EQ(d->ntext, 1);
  EXPECT_EQ(d->text[0]->text_type, 11);
  EXPECT_NEAR(d->text[0]->params.base_angle, kPi / 6, tol());
  // The leader mapped through the frame.
  ASSERT_EQ(d->ngraphics, 1);
  const gco::graphics_line& l = d->graphics[0]->dim_graphics.dim_line;
  EXPECT_NEAR(l.end.x, 2 * c, tol());
  EXPECT_NEAR(l.end.y, 2 * s, tol());
}

TEST_P(RezurDimensionReader, TextGraphicsBecomeFrameElementsOfTheFirstText) {
  const int p = prec();
  // An underline (polyline of one segment) and a half circle drawn with the text at (4, 1).
  ASSERT_EQ(read(33, {header_sub(4, 0, 0, 0, 0, 0, p), text_param_sub(4, 1, p), main_text_sub("A", p),
                      sub(4864, {3}, {0, -0.5, 3, -0.5}, p), sub(4864, {5}, {1, 1, 2, 0, kPi}, p),
                      sub(4864, {7}, {1, 1}, p)}),
            0);
  ASSERT_EQ(d->ntext, 1);
  ASSERT_EQ(d->ngraphics, 2);
  const gco::dim2_frame* f = d->text[0]->frame;
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->ngraphics, 2);
  EXPECT_EQ(f->graphics[0], 0);
  EXPECT_EQ(f->graphics[1], 1);
  const gco::graphics* u = d->graphics[0];
  EXPECT_EQ(u->type, 4);
  EXPECT_EQ(u->sub_type, 0);
  EXPECT_NEAR(u->dim_graphics.dim_line.start.x, 4.0, tol());
  EXPECT_NEAR(u->dim_graphics.dim_line.end.x, 7.0, tol());
  EXPECT_NEAR(u->dim_graphics.dim_line.end.y, 0.5, tol());
  const gco::graphics* a = d->graphics[1];
  EXPECT_EQ(a->sub_type, 1);
  EXPECT_NEAR(a->dim_graphics.dim_arc.origin.x, 5.0, tol());
  EXPECT_NEAR(a->dim_graphics.dim_arc.radius, 2.0, tol());
  EXPECT_NEAR(a->dim_graphics.dim_arc.end_angle, kPi, tol());
}

TEST_P(RezurDimensionReader, DamagedRecordsReadOrFailCleanly) {
  const int p = prec();
  // Dimension records of random words in the sub-record types the reader takes: each reads
  // or fails, and whatever it makes is a whole record (run under the sanitizers).
  const int types[] = {4544, 4896, 4928, 4576, 2720, 2304, 4800, 4736, 4768, 4864, 992};
  std::mt19937 rng(40 + p);
  for (int round = 0; round < 150; ++round) {
    std::vector<sub_record> subs;
    const int dim_type = 3 + static_cast<int>(rng() % 10);
    subs.push_back(header_sub(dim_type, static_cast<int>(rng() % 6), static_cast<int>(rng() % 4),
                              static_cast<int>(rng() % 2), static_cast<int>(rng() % 4), 5.0, p,
                              static_cast<int>(rng() % 2), static_cast<int>(rng() & 0xFFFF),
                              static_cast<int>(rng() & 0xFFFF), static_cast<int>(rng() % 2)));
    const int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) {
      std::vector<int> words(rng() % 40);
      for (int& wd : words) wd = static_cast<int>(rng() & 0xFFFF);
      // Plausible kinds and arrow flags now and then, so deeper paths run.
      if (!words.empty() && rng() % 2) words[0] = (words[0] & 0x7FF0) | (3 + static_cast<int>(rng() % 3));
      subs.push_back(words_sub(types[rng() % (sizeof types / sizeof types[0])], words));
    }
    SCOPED_TRACE(round);
    const int r = read(32 + static_cast<int>(rng() % 6), subs);
    ASSERT_TRUE(r == 0 || r == -1 || r == -2) << r;
    if (r != 0) continue;
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < d->ngraphics; ++i) ASSERT_NE(d->graphics[i], nullptr);
    for (int i = 0; i < d->nsymbols; ++i) ASSERT_NE(d->term_symbols[i], nullptr);
    for (int i = 0; i < d->ntext; ++i) ASSERT_NE(d->text[i], nullptr);
    gco::dimension2* copy = copy_dimension2(&d);
    ASSERT_NE(copy, nullptr);
    free_dimension2(&copy);
  }
}
