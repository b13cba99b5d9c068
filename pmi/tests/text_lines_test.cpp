// Text line layout, line origins, frame lines and the control-group count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gco/char_codes.h"
#include "gco/records/dimension2.h"
#include "pmi/stroke/text_lines.h"
#include "support/dim2_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

using dim2fx::code_stxt;
using dim2fx::text_of;

gco::dim2_frame* frame(int type) {
  gco::dim2_frame* f = new gco::dim2_frame();
  f->type = type;
  f->colour = 4;
  return f;
}

// A record with one text at (20, 10) whose sub-texts are given as (characters, line,
// frame type or -1).
struct cell {
  std::string chars;
  int line;
  int frame_type;
};
gco::dimension2* framed_text(const std::vector<cell>& cells) {
  std::vector<gco::stxt*> subs;
  int lines = 1;
  for (const cell& c : cells) {
    gco::stxt* s = code_stxt(c.chars, c.line);
    if (c.frame_type >= 0) s->frame = frame(c.frame_type);
    subs.push_back(s);
    lines = std::max(lines, c.line);
  }
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 10;
  gco::Gco_char_block2* t = text_of(1, subs);
  t->nlines = lines;
  append_dim2_text(d, t);
  return d;
}

struct stroked {
  std::vector<const gco::graphics*> frame, chars;
};
stroked split(const gco::dimension2* out) {
  stroked s;
  for (int i = 0; i < out->ngraphics; ++i) {
    if (out->graphics[i]->type == 4) s.frame.push_back(out->graphics[i]);
    if (out->graphics[i]->type == 12) s.chars.push_back(out->graphics[i]);
  }
  return s;
}

struct env_var {
  explicit env_var(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~env_var() { unsetenv(name_); }
  const char* name_;
};

// Strokes text 0 of d into a fresh output; the output.
gco::dimension2* stroke(gco::dimension2* d) {
  gco::dimension2* out = create_dimension2(0);
  EXPECT_EQ(stroke_text_lines(d, out, nullptr, 0), 0);
  return out;
}

// One row of three framed cells: left side, the side after the first cell, top, bottom and
// a separator after each later cell; every character lies inside the box, which is one
// frame factor (2 for line spacing 1.5) of character heights high.
TEST(TextLines, ThreeCellFrameHasFourPlusTwoLinesAroundItsText) {
  testsupport::run_log_capture log;
  gco::dimension2* d = framed_text({{"A", 1, 0}, {"0.1", 1, 0}, {"B", 1, 0}});
  gco::dimension2* out = stroke(d);
  const stroked s = split(out);
  ASSERT_EQ(s.frame.size(), 6u);
  ASSERT_FALSE(s.chars.empty());
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  int vertical = 0;
  for (const gco::graphics* g : s.frame) {
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    EXPECT_EQ(g->colour, 4);
    EXPECT_EQ(g->line_density, 3);
    x0 = std::min({x0, l.start.x, l.end.x});
    x1 = std::max({x1, l.start.x, l.end.x});
    y0 = std::min({y0, l.start.y, l.end.y});
    y1 = std::max({y1, l.start.y, l.end.y});
    vertical += std::fabs(l.start.x - l.end.x) < 1e-12;
    EXPECT_TRUE(std::fabs(l.start.x - l.end.x) < 1e-12 || std::fabs(l.start.y - l.end.y) < 1e-12);
  }
  EXPECT_EQ(vertical, 4);
  EXPECT_DOUBLE_EQ(x0, 20.0);
  EXPECT_NEAR(y1 - y0, 2.0 * 3.5, 1e-9);
  for (const gco::graphics* g : s.chars)
    for (const gco::drafting_xy& p : {g->dim_graphics.dim_line.start, g->dim_graphics.dim_line.end}) {
      EXPECT_GT(p.x, x0);
      EXPECT_LT(p.x, x1);
      EXPECT_GE(p.y, y0 - 1e-9);
      EXPECT_LE(p.y, y1 + 1e-9);
    }
  EXPECT_FALSE(log.has("Frame lines inconsistency"));
  free_dimension2(&out);
  free_dimension2(&d);
}

// A composite frame: three cells in row 1 (the symbol and two after it), two in row 2:
// 2 + 2 + 5 lines. Twelve cells in a row keep every separator: 12 + 4 lines.
TEST(TextLines, CompositeAndManyCellFramesCountTheirLines) {
  struct row {
    std::vector<cell> cells;
    size_t lines;
  };
  std::vector<cell> twelve;
  for (int i = 0; i < 13; ++i) twelve.push_back({std::string(1, static_cast<char>('A' + i)), 1, 0});
  for (const row& r : {row{{{"S", 1, 20}, {"1", 1, 20}, {"A", 1, 20}, {"2", 2, 20}, {"B", 2, 20}}, 9},
                       row{twelve, 16}}) {
    SCOPED_TRACE(r.lines);
    testsupport::run_log_capture log;
    gco::dimension2* d = framed_text(r.cells);
    gco::dimension2* out = stroke(d);
    EXPECT_EQ(split(out).frame.size(), r.lines);
    EXPECT_FALSE(log.has("Frame lines inconsistency"));
    free_dimension2(&out);
    free_dimension2(&d);
  }
}

// A leader whose free end lies inside the framed text ends on the frame's left side; its
// other end, at its arrow, stays.
TEST(TextLines, LeaderIntoTheFrameEndsAtItsOutline) {
  testsupport::run_log_capture log;
  gco::dimension2* d = framed_text({{"A", 1, 0}, {"B", 1, 0}});
  gco::dimension2* plain = stroke(d);
  double y0 = 1e9, y1 = -1e9;
  for (const gco::graphics* g : split(plain).frame) {
    y0 = std::min({y0, g->dim_graphics.dim_line.start.y, g->dim_graphics.dim_line.end.y});
    y1 = std::max({y1, g->dim_graphics.dim_line.start.y, g->dim_graphics.dim_line.end.y});
  }
  free_dimension2(&plain);
  ASSERT_LT(y0, y1);
  const double y = (y0 + y1) / 2;
  gco::dimension2* out = create_dimension2(0);
  gco::graphics* leader = dim2fx::add_line(out, 2, 0.0, y, 22.0, y);
  dim2fx::link_symbol(leader, dim2fx::add_symbol(out, 0.0, y, 0.0));
  ASSERT_EQ(stroke_text_lines(d, out, nullptr, 0), 0);
  const gco::graphics_line& l = out->graphics[0]->dim_graphics.dim_line;
  EXPECT_DOUBLE_EQ(l.start.x, 0.0);
  EXPECT_NEAR(l.end.x, 20.0, 1e-9);  // the frame's left side
  EXPECT_NEAR(l.end.y, y, 1e-9);
  free_dimension2(&out);
  free_dimension2(&d);
}

// QV_FRAME_HT_FAC sets the frame factor: a simple framed line is 3 character heights high,
// each row of a composite frame 6.
TEST(TextLines, FrameHeightFactorFromTheEnvironment) {
  env_var fac("QV_FRAME_HT_FAC", "3");
  for (int type : {0, 20}) {
    SCOPED_TRACE(type);
    testsupport::run_log_capture log;
    gco::dimension2* d = type == 0 ? framed_text({{"A", 1, 0}, {"B", 1, 0}})
                                   : framed_text({{"S", 1, 20}, {"A", 1, 20}, {"B", 2, 20}});
    gco::dimension2* out = stroke(d);
    const stroked s = split(out);
    double y0 = 1e9, y1 = -1e9;
    for (const gco::graphics* g : s.frame) {
      y0 = std::min({y0, g->dim_graphics.dim_line.start.y, g->dim_graphics.dim_line.end.y});
      y1 = std::max({y1, g->dim_graphics.dim_line.start.y, g->dim_graphics.dim_line.end.y});
    }
    EXPECT_NEAR(y1 - y0, type == 0 ? 3 * 3.5 : 2 * 6 * 3.5, 1e-9);
    free_dimension2(&out);
    free_dimension2(&d);
  }
}

// The base point is shifted by the justification in drawing units; a single unframed line
// sits half a character height below the total height above it.
TEST(TextLines, LineOriginsFromTheBasePoint) {
  struct row {
    char h, v;
    double dx, dy;
  };
  for (const row& r : {row{'c', 'm', -0.5, -0.5}, row{'r', 't', -1.0, -1.0}, row{'l', 'b', 0.0, 0.0}}) {
    gco::Gco_char_block2* t = text_of(1, {code_stxt("AB")});
    t->params.justification = r.h;
    t->params.vjustification = r.v;
    std::vector<std::vector<double>> o;
    compute_line_origins(t, {"AB"}, 1, 20.0, 10.0, {3.5}, 3.5, o);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_NEAR(o[0][0], 20.0 + r.dx, 1e-12);
    EXPECT_NEAR(o[0][1], 10.0 + r.dy + 1.75, 1e-12);
    free_dim2_texts(&t);
  }
  // Two lines of height 5.25 (3.5 plus half a line gap) with gap 1.75: line 1 at
  // total - (5.25 - 1.75), line 2 at total - (10.5 - 1.75), turned by the base angle.
  gco::Gco_char_block2* t = text_of(1, {code_stxt("A"), code_stxt("B", 2)});
  t->params.base_angle = 0.5;
  std::vector<std::vector<double>> o;
  compute_line_origins(t, {"A", "B"}, 2, 0.0, 0.0, {5.25, 5.25}, 10.5, o);
  EXPECT_NEAR(o[0][0], -7.0 * std::sin(0.5), 1e-12);
  EXPECT_NEAR(o[0][1], 7.0 * std::cos(0.5), 1e-12);
  EXPECT_NEAR(o[1][0], -1.75 * std::sin(0.5), 1e-12);
  EXPECT_NEAR(o[1][1], 1.75 * std::cos(0.5), 1e-12);
  free_dim2_texts(&t);
}

// A '>' in a sub-text warns once per occurrence and is stroked all the same.
TEST(TextLines, StrayClosingBracketWarnsAndStillStrokes) {
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  gco::dimension2* d = framed_text({{"a>b>", 1, -1}});
  gco::dimension2* out = stroke(d);
  const std::string text = log.str();
  size_t n = 0;
  for (size_t p = text.find("<DIM> - Warning - Nested control chars in text string '>'"); p != std::string::npos;
       p = text.find("<DIM> - Warning - Nested control chars in text string '>'", p + 1))
    ++n;
  EXPECT_EQ(n, 2u);
  EXPECT_FALSE(split(out).chars.empty());
  EXPECT_TRUE(split(out).frame.empty());
  EXPECT_EQ(d->text[0]->stxt[0]->origin_in_use, 1);
  free_dimension2(&out);
  free_dimension2(&d);
}

TEST(TextLines, CountControlChars) {
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  struct row {
    const char* text;
    int count;
  };
  for (const row& r : {row{"<&70><+>", 8}, row{"ab", 0}, row{"a<b>c", 3}, row{"x<&90", 4}, row{"<a<b>", 0},
                       row{"a>", 0}, row{"", 0}})
    EXPECT_EQ(count_control_chars(r.text), r.count) << r.text;
  EXPECT_EQ(count_control_chars(nullptr), 0);
  EXPECT_TRUE(log.has("<DIM> - Warning - Nested control chars in text string '<a<b>'\n"));
}

}  // namespace
