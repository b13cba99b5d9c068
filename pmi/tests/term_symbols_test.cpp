// Terminator symbols stroked into graphics, and the graphics copy of a rendered annotation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/records/dimension2.h"
#include "pmi/stroke/stroke_copy.h"
#include "pmi/stroke/term_symbols.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBarb = 0.2617995;  // the arrows' 15 degrees, as the strokes take it

gco::dim2_symbol* symbol(int type, int sub_type, double length, double diam, double angle, double x, double y) {
  gco::dim2_symbol* s = new gco::dim2_symbol();
  s->type = type;
  s->sub_type = sub_type;
  s->length = length;
  s->diam = diam;
  s->angle = angle;
  s->position = {x, y};
  s->colour = 7;
  s->line_font = 2;
  s->line_density = 1;
  s->line_width = 0.25;
  return s;
}

gco::graphics* line(int type, double x0, double y0, double x1, double y1, std::vector<int> symbols = {}) {
  gco::graphics* g = new gco::graphics();
  g->type = type;
  g->sub_type = 0;
  g->dim_graphics.dim_line.start = {x0, y0};
  g->dim_graphics.dim_line.end = {x1, y1};
  g->colour = 3;
  if (!symbols.empty()) {
    g->nsymbols = static_cast<int>(symbols.size());
    g->term_symbols = new int32_t[symbols.size()];
    for (size_t i = 0; i < symbols.size(); ++i) g->term_symbols[i] = symbols[i];
  }
  return g;
}

// A note (dim_type 9) holding the graphics and symbols (taken over).
gco::dimension2* record(std::vector<gco::graphics*> graphics, std::vector<gco::dim2_symbol*> symbols,
                        int dim_type = 9) {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = dim_type;
  d->ngraphics = static_cast<int>(graphics.size());
  d->graphics = new gco::graphics*[graphics.size()];
  for (size_t i = 0; i < graphics.size(); ++i) d->graphics[i] = graphics[i];
  d->nsymbols = static_cast<int>(symbols.size());
  d->term_symbols = new gco::dim2_symbol*[symbols.size()];
  for (size_t i = 0; i < symbols.size(); ++i) d->term_symbols[i] = symbols[i];
  return d;
}

// Expects graphic g to be the line (x0, y0)-(x1, y1) within 1e-9.
void expect_line(const gco::graphics* g, double x0, double y0, double x1, double y1) {
  ASSERT_EQ(g->sub_type, 0);
  EXPECT_NEAR(g->dim_graphics.dim_line.start.x, x0, 1e-9);
  EXPECT_NEAR(g->dim_graphics.dim_line.start.y, y0, 1e-9);
  EXPECT_NEAR(g->dim_graphics.dim_line.end.x, x1, 1e-9);
  EXPECT_NEAR(g->dim_graphics.dim_line.end.y, y1, 1e-9);
}

struct run {
  testsupport::run_log_capture log;
  gco::dimension2* d = nullptr;
  int next = 0;
  ~run() { free_dimension2(&d); }
  // Strokes the symbols of graphic 0 into the record itself.
  void stroke(gco::dimension2* r) {
    d = r;
    next = d->ngraphics;
    EXPECT_EQ(stroke_dim2_symbol(d, &next, 0), 0);
    EXPECT_EQ(next, d->ngraphics);
  }
};

// A closed arrow of length 3 at the leader's start: barbs to (3, +-3 tan 15), an axis to
// (3, 0), the closing line, and the leader shortened to start at the arrow's base. An angle
// of 180 degrees points away from the leader and is turned back onto it.
TEST(TermSymbols, ClosedArrowAlignsWithItsLeaderAndShortensIt) {
  const double b = 3.0 * std::tan(kBarb);  // 0.8038
  for (double angle : {0.0, 180.0}) {
    SCOPED_TRACE(angle);
    run r;
    progress_log.debug = 1;
    r.stroke(record({line(2, 0, 0, 10, 0, {0})}, {symbol(1, 2, 3.0, 0.0, angle, 0.0, 0.0)}));
    ASSERT_EQ(r.d->ngraphics, 5);
    expect_line(r.d->graphics[0], 3, 0, 10, 0);
    expect_line(r.d->graphics[1], 0, 0, 3, b);
    expect_line(r.d->graphics[2], 0, 0, 3, -b);
    expect_line(r.d->graphics[3], 0, 0, 3, 0);
    expect_line(r.d->graphics[4], 3, b, 3, -b);
    for (int i = 1; i < 5; ++i) {
      EXPECT_EQ(r.d->graphics[i]->type, 3);
      EXPECT_EQ(r.d->graphics[i]->colour, 7);
      EXPECT_EQ(r.d->graphics[i]->line_font, 2);
      EXPECT_EQ(r.d->graphics[i]->nsymbols, 0);
    }
    if (angle == 180.0) {
      EXPECT_TRUE(r.log.has("INFO : Arrow angle adjusted from 3.141593 to 0.000000\n"));
      EXPECT_TRUE(r.log.has("INFO : Wrong dir - switching\n"));
    }
  }
}

// An open double arrow: three lines per head, the second head one arrow length further
// along the arrow's direction.
TEST(TermSymbols, OpenDoubleArrowRepeatsItsHeadOneLengthOn) {
  run r;
  r.stroke(record({line(2, 5, 5, 5, 20, {0})}, {symbol(13, 1, 2.0, 0.0, 90.0, 5.0, 5.0)}));
  ASSERT_EQ(r.d->ngraphics, 7);
  expect_line(r.d->graphics[0], 5, 7, 5, 20);
  const double b = 2.0 * std::tan(kBarb);
  expect_line(r.d->graphics[1], 5, 5, 5 - b, 7);
  expect_line(r.d->graphics[2], 5, 5, 5 + b, 7);
  expect_line(r.d->graphics[3], 5, 5, 5, 7);
  for (int i = 0; i < 3; ++i) {
    const gco::graphics* a = r.d->graphics[1 + i];
    const gco::graphics* c = r.d->graphics[4 + i];
    expect_line(c, a->dim_graphics.dim_line.start.x, a->dim_graphics.dim_line.start.y + 2.0,
                a->dim_graphics.dim_line.end.x, a->dim_graphics.dim_line.end.y + 2.0);
  }
}

// A filled dot of diameter 2: ten full circles about its position, radius 1 and 0.1 .. 0.9.
TEST(TermSymbols, FilledDotIsTenCircles) {
  run r;
  r.stroke(record({line(2, 4, 1, 10, 1, {0})}, {symbol(3, 3, 0.0, 2.0, 0.0, 4.0, 1.0)}));
  ASSERT_EQ(r.d->ngraphics, 11);
  expect_line(r.d->graphics[0], 4, 1, 10, 1);  // dots move no leader
  for (int k = 0; k < 10; ++k) {
    const gco::graphics* g = r.d->graphics[1 + k];
    ASSERT_EQ(g->sub_type, 1);
    EXPECT_EQ(g->type, 3);
    EXPECT_DOUBLE_EQ(g->dim_graphics.dim_arc.origin.x, 4.0);
    EXPECT_DOUBLE_EQ(g->dim_graphics.dim_arc.origin.y, 1.0);
    EXPECT_NEAR(g->dim_graphics.dim_arc.radius, k == 0 ? 1.0 : 0.1 * k, 1e-12);
    EXPECT_DOUBLE_EQ(g->dim_graphics.dim_arc.start_angle, 0.0);
    EXPECT_DOUBLE_EQ(g->dim_graphics.dim_arc.end_angle, 6.283);
  }
}

// A filled square of diameter 2: ten nested axis-parallel squares of half side 1, 0.9 ..
// 0.1, four lines each, whatever the symbol angle.
TEST(TermSymbols, FilledSquareIsFortyLines) {
  run r;
  r.stroke(record({line(2, 2, 3, 9, 9, {0})}, {symbol(9, 3, 0.0, 2.0, 37.0, 2.0, 3.0)}));
  ASSERT_EQ(r.d->ngraphics, 41);
  for (int i = 0; i < 10; ++i) {
    const double h = (10 - i) * 0.1;
    for (int k = 0; k < 4; ++k) {
      const gco::graphics* g = r.d->graphics[1 + 4 * i + k];
      for (const gco::drafting_xy& p : {g->dim_graphics.dim_line.start, g->dim_graphics.dim_line.end}) {
        EXPECT_NEAR(std::fabs(p.x - 2.0), h, 1e-12);
        EXPECT_NEAR(std::fabs(p.y - 3.0), h, 1e-12);
      }
      const bool horizontal = k % 2 == 0;
      EXPECT_NEAR(horizontal ? g->dim_graphics.dim_line.start.y - g->dim_graphics.dim_line.end.y
                             : g->dim_graphics.dim_line.start.x - g->dim_graphics.dim_line.end.x,
                  0.0, 1e-12);
    }
  }
}

// An X is not stroked; a symbol that already has graphics is left alone.
TEST(TermSymbols, UnstrokedSymbolsMakeNoGraphics) {
  run r;
  gco::dim2_symbol* drawn = symbol(1, 2, 3.0, 0.0, 0.0, 0.0, 0.0);
  drawn->ngraphics = 2;
  r.stroke(record({line(2, 0, 0, 10, 0, {0, 1})}, {symbol(6, 0, 1.0, 0.0, 0.0, 0.0, 0.0), drawn}));
  EXPECT_EQ(r.d->ngraphics, 1);
  expect_line(r.d->graphics[0], 0, 0, 10, 0);
  EXPECT_TRUE(r.log.has("INFO : Unsupported termination symbol 0 type 6 for stroking\n"));
  EXPECT_TRUE(r.log.has("INFO : Symbol 1 is already graphics (ngra = 2)\n"));
}

// Crosses, plus signs, circles and triangles: their counts and where their lines lie.
TEST(TermSymbols, CrossPlusCircleAndTriangleShapes) {
  struct row {
    int type, sub_type, count;
  };
  for (const row& c : {row{2, 0, 2}, row{8, 0, 2}, row{4, 5, 3}, row{4, 6, 2}, row{4, 2, 1}, row{5, 2, 3},
                       row{5, 3, 12}}) {
    SCOPED_TRACE(c.type * 10 + c.sub_type);
    run r;
    r.stroke(record({line(2, 1, 1, 1, 9, {0})}, {symbol(c.type, c.sub_type, 2.0, 4.0, 90.0, 1.0, 1.0)}));
    ASSERT_EQ(r.d->ngraphics, 1 + c.count);
    if (c.type == 2 || c.type == 8) {
      const double first = c.type == 2 ? 45.0 : 0.0;
      for (int k = 0; k < 2; ++k) {
        const double q = (first + 90.0 * k) * kPi / 180.0;
        expect_line(r.d->graphics[1 + k], 1 + 2 * std::cos(q), 1 + 2 * std::sin(q), 1 - 2 * std::cos(q),
                    1 - 2 * std::sin(q));
      }
    }
    if (c.type == 5) {
      // The apex is 2 up the leader at (1, 3) and the leader now starts there; the base
      // corners lie 2 / cos 30 from it at 30 degrees either side of the leader.
      expect_line(r.d->graphics[0], 1, 3, 1, 9);
      const double e = 2.0 / std::cos(kPi / 6);
      expect_line(r.d->graphics[1], 1, 3, 1 + e * std::sin(kPi / 6), 3 - e * std::cos(kPi / 6));
      expect_line(r.d->graphics[2], 1, 3, 1 - e * std::sin(kPi / 6), 3 - e * std::cos(kPi / 6));
    }
  }
}

// The rendered copy lists the dimension line, the leader, the leader's stroked arrow, then
// the other graphics (each with its own stroked symbols); an arc leader is an other one.
TEST(StrokeCopy, LeadersFirstThenOthersEachFollowedByItsSymbols) {
  gco::graphics* arc = new gco::graphics();
  arc->type = 2;
  arc->sub_type = 1;
  arc->dim_graphics.dim_arc = {{0.0, 0.0}, 5.0, 0.0, 1.0};
  gco::dimension2* src = record({line(1, 0, 0, 0, 10, {1}), line(0, 0, 8, 20, 8), line(1, 20, 0, 20, 10),
                                 line(2, 30, 30, 40, 30, {0}), arc},
                                {symbol(1, 1, 2.0, 0.0, 0.0, 30.0, 30.0), symbol(3, 0, 0.0, 1.0, 0.0, 0.0, 0.0)});
  src->ndatum = 1;
  src->datum = new gco::dim_datum*[1];
  src->datum[0] = new gco::dim_datum{42, 1, 3, 0};
  testsupport::run_log_capture log;
  gco::dimension2* out = create_dimension2(0);
  EXPECT_EQ(stroke_copy_dim2_graphics(src, out), 0);
  EXPECT_EQ(copy_dim2_datums(src, out), 0);
  std::vector<int> types;
  for (int i = 0; i < out->ngraphics; ++i) types.push_back(out->graphics[i]->type * 10 + out->graphics[i]->sub_type);
  // dimension line, leader, 3 open-arrow lines, extension + its dot, extension, arc leader
  EXPECT_EQ(types, (std::vector<int>{0, 20, 30, 30, 30, 10, 31, 10, 21}));
  expect_line(out->graphics[1], 32, 30, 40, 30);
  EXPECT_EQ(out->graphics[1]->nsymbols, 0);
  EXPECT_EQ(out->graphics[5]->nsymbols, 1);  // an other graphic keeps its indexes
  ASSERT_EQ(out->ndatum, 1);
  EXPECT_EQ(out->datum[0]->he_id, 42);
  // An output that has datums keeps its own.
  src->datum[0]->he_id = 7;
  copy_dim2_datums(src, out);
  EXPECT_EQ(out->datum[0]->he_id, 42);
  free_dimension2(&out);
  free_dimension2(&src);
}

}  // namespace
