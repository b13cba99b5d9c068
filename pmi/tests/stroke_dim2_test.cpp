// One annotation stroked into its rendered form: output record, spacing, fitting of framed
// lines into the recorded frames, and the turn of a tilted annotation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/records/dimension2.h"
#include "pmi/stroke/stroke_dim2.h"
#include "pmi/stroke/text_lines.h"
#include "support/dim2_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

using dim2fx::code_stxt;
using dim2fx::fixture_block;
using dim2fx::text_of;

constexpr int kSlot = 2;  // id 1014
constexpr double kPi = 3.14159265358979323846;

struct env_var {
  env_var(const char* name, const char* value) : name_(name) {
    if (value) setenv(name, value, 1);
  }
  ~env_var() { unsetenv(name_); }
  const char* name_;
};

// A note of one text at origin (x, y) with one sub-text of the characters; framed (a
// rectangular frame on the sub-text) when asked.
gco::dimension2* note(const std::string& chars, double x, double y, bool framed = false) {
  gco::stxt* s = code_stxt(chars);
  if (framed) {
    s->frame = new gco::dim2_frame();
    s->frame->type = 0;
  }
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 9;
  append_dim2_text(d, text_of(1, {s}, x, y));
  return d;
}

void add_frame_extents(fixture_block& f, int i, const double box[6]) {
  attribute_group g;
  g.code = 30409;
  g.name = "QV_ATTR_FRAME_EXTENTS";
  g.kind = 'd';
  g.count = 6;
  g.values = box;
  attributes* list = create_attributes(1902, 1, &g);
  attach_attributes(&f.b, i, list);
  free_attributes(&list);
}

std::vector<double> logged_values(const std::string& log, const std::string& prefix) {
  std::vector<double> v;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) v.push_back(std::atof(l.c_str() + prefix.size()));
  return v;
}

int count_lines(const std::string& log, const std::string& prefix) {
  return static_cast<int>(logged_values(log, prefix).size());
}

double max_char_x(const gco::dimension2* d) {
  double m = -1e20;
  for (int i = 0; i < d->ngraphics; ++i)
    if (d->graphics[i]->type == 12)
      m = std::fmax(m, std::fmax(d->graphics[i]->dim_graphics.dim_line.start.x, d->graphics[i]->dim_graphics.dim_line.end.x));
  return m;
}

// Without frame or dimension extents the text is stroked as it is: a rendered record of
// the same kind whose only text is the blank "Fake" one at (0, 0), its spacings normalised.
TEST(StrokeDim2, WithoutExtentsTheRecordIsStrokedUnfitted) {
  struct row {
    double spacing, line_spacing, spacing_out, line_spacing_out;
  };
  for (const row& r : {row{1.0, 1.0, 1.3, 1.5}, row{1.5, 1.2, 1.5, 1.2}}) {
    testsupport::run_log_capture log;
    progress_log.debug = 1;
    fixture_block f(4);
    gco::dimension2* d = note("AB", 20.0, 10.0);
    d->text[0]->stxt[0]->params.inter_char_spacing = r.spacing;
    d->text[0]->stxt[0]->params.line_spacing = r.line_spacing;
    f.put(kSlot, d);
    ASSERT_EQ(stroke_dim2(&f.b, kSlot), 0);
    const gco::dimension2* out = f.dim(kSlot);
    ASSERT_NE(out, d);
    EXPECT_EQ(out->dim_type, 9);
    EXPECT_EQ(out->sub_type, 99);
    ASSERT_EQ(out->ntext, 1);
    const gco::Gco_char_block2* t = out->text[0];
    EXPECT_EQ(t->text_type, 11);
    EXPECT_EQ(t->origin[0], 0.0);
    EXPECT_EQ(t->origin[1], 0.0);
    ASSERT_EQ(t->nstxt, 1);
    ASSERT_EQ(t->stxt[0]->string->nchars, 1);
    EXPECT_EQ(t->stxt[0]->string->gco_chars[0], 32);
    EXPECT_DOUBLE_EQ(t->stxt[0]->params.inter_char_spacing, r.spacing_out);
    EXPECT_DOUBLE_EQ(t->stxt[0]->params.line_spacing, r.line_spacing_out);
    EXPECT_EQ(t->stxt[0]->params.height, 3.5);
    EXPECT_GT(max_char_x(out), 20.0);  // characters right of the text origin
    EXPECT_FALSE(log.has("Processing Frame on text line"));
    EXPECT_EQ(log.has("INFO : Adjusting inter char spacing from 1.000000 to 1.3\n"), r.spacing == 1.0);
  }
}

TEST(StrokeDim2, SlotWithoutAnAnnotationIsRefused) {
  testsupport::run_log_capture log;
  fixture_block f(3);
  EXPECT_EQ(stroke_dim2(&f.b, 1), -1);
  EXPECT_EQ(stroke_dim2(&f.b, 9), -1);
  EXPECT_TRUE(log.has("INFO : entity id (1) is not a dimension type (type = 0)\n"));
}

// One framed line in a frame far too narrow: the line moves onto the frame's corner, its
// first try raises it off the frame's bottom by the line gap, every later try narrows the
// characters by 10 %; the number of tries is QV_FIT_MAX_TRIES when it is 1-5, else 2. A
// frame far too wide widens them by 10 % a try.
TEST(StrokeDim2, FittingTriesAndTenPercentSteps) {
  struct row {
    const char* tries;
    double right;
    int measured;
    double factor;
  };
  for (const row& r : {row{"0", 1.0, 2, 0.9}, row{"9", 1.0, 2, 0.9}, row{"5", 1.0, 5, 0.9}, row{"5", 900.0, 5, 1.1},
                       row{nullptr, 1.0, 2, 0.9}}) {
    SCOPED_TRACE(std::string(r.tries ? r.tries : "unset") + " " + std::to_string(r.right));
    env_var tries("QV_FIT_MAX_TRIES", r.tries);
    testsupport::run_log_capture log;
    progress_log.debug = 1;
    fixture_block f(4);
    f.put(kSlot, note("ABC", 0.0, 0.0, true));
    const double box[6] = {0.0, -5.0, 0.0, r.right, 20.0, 0.0};
    add_frame_extents(f, kSlot, box);
    ASSERT_EQ(stroke_dim2(&f.b, kSlot), 0);
    const std::string text = log.str();
    EXPECT_EQ(count_lines(text, "INFO : Stroked extents returned after "), r.measured);
    EXPECT_TRUE(log.has("INFO : Stopping fitting iteration after max (" + std::to_string(r.measured) + ") tries\n"));
    EXPECT_EQ(count_lines(text, "     : Text origin y_min adjusted by "), 1);
    const std::vector<double> widths = logged_values(text, "INFO : Adjusted text width = ");
    ASSERT_EQ(static_cast<int>(widths.size()), r.measured - 2);
    double expected = 3.0;
    for (double w : widths) {
      expected *= r.factor;
      EXPECT_NEAR(w, expected, 1e-5);
    }
  }
}

// A line a little too narrow for its frame is raised, widened once, overshoots, and the
// fitting stops on the sign change and takes the previous width back: the text stays
// inside.
TEST(StrokeDim2, OvershootStopsOnTheSignChangeAndKeepsThePreviousWidth) {
  env_var tries("QV_FIT_MAX_TRIES", "5");
  env_var fac("QV_FRAME_FIT_FAC", "0.01");
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  // The line's stroked right edge at its own width, in a frame of its own height.
  double smin[2] = {1e20, 1e20}, smax[2] = {-1e20, -1e20};
  {
    gco::dimension2* probe = note("ABC", 0.0, 0.0, true);
    const double box[6] = {0.0, -5.0, 0.0, 100.0, 20.0, 0.0};
    stroke_text_lines_fit(probe, nullptr, 0, box, box + 3, smin, smax);
    free_dimension2(&probe);
  }
  ASSERT_GT(smax[0], 0.0);
  const double right = smax[0] + 0.3;  // 10 % more width moves the edge past this
  fixture_block f(4);
  f.put(kSlot, note("ABC", 0.0, 0.0, true));
  const double box[6] = {0.0, -5.0, 0.0, right, 20.0, 0.0};
  add_frame_extents(f, kSlot, box);
  ASSERT_EQ(stroke_dim2(&f.b, kSlot), 0);
  EXPECT_TRUE(log.has("INFO : Stopping fitting iteration after sign change"));
  EXPECT_TRUE(log.has("INFO : sign change - accept previous result\n"));
  EXPECT_EQ(count_lines(log.str(), "INFO : Stroked extents returned after "), 3);
  EXPECT_LT(max_char_x(f.dim(kSlot)), right);
  EXPECT_GT(max_char_x(f.dim(kSlot)), smax[0] - 1e-6);
}

// A base angle of 30 degrees: the annotation is stroked flat and turned back, so its leader
// stays where it was and its characters are those of the flat text turned about the text
// origin.
TEST(StrokeDim2, BaseAngleIsStrokedFlatAndTurnedBack) {
  testsupport::run_log_capture log;
  const double a = kPi / 6;
  fixture_block f(5);
  for (int k = 0; k < 2; ++k) {
    gco::dimension2* d = note("AB", 5.0, 2.0);
    d->text[0]->params.base_angle = k == 0 ? a : 0.0;
    d->ngraphics = 1;
    d->graphics = new gco::graphics*[1];
    d->graphics[0] = new gco::graphics();
    d->graphics[0]->type = 2;
    d->graphics[0]->sub_type = 0;
    d->graphics[0]->dim_graphics.dim_line = {{0.0, 0.0}, {10.0, 0.0}};
    f.put(1 + 2 * k, d);
    ASSERT_EQ(stroke_dim2(&f.b, 1 + 2 * k), 0);
  }
  const gco::dimension2* turned = f.dim(1);
  const gco::dimension2* flat = f.dim(3);
  ASSERT_EQ(turned->ngraphics, flat->ngraphics);
  ASSERT_GT(turned->ngraphics, 1);
  EXPECT_NEAR(turned->graphics[0]->dim_graphics.dim_line.start.x, 0.0, 1e-9);
  EXPECT_NEAR(turned->graphics[0]->dim_graphics.dim_line.end.x, 10.0, 1e-9);
  EXPECT_NEAR(turned->graphics[0]->dim_graphics.dim_line.end.y, 0.0, 1e-9);
  const double c = std::cos(a), s = std::sin(a);
  for (int i = 1; i < flat->ngraphics; ++i) {
    const gco::graphics_line& p = flat->graphics[i]->dim_graphics.dim_line;
    const gco::graphics_line& q = turned->graphics[i]->dim_graphics.dim_line;
    for (int e = 0; e < 2; ++e) {
      const gco::drafting_xy u = e == 0 ? p.start : p.end, v = e == 0 ? q.start : q.end;
      // Glyph points are single precision.
      EXPECT_NEAR(v.x, 5.0 + c * (u.x - 5.0) - s * (u.y - 2.0), 1e-5);
      EXPECT_NEAR(v.y, 2.0 + s * (u.x - 5.0) + c * (u.y - 2.0), 1e-5);
    }
  }
}

}  // namespace
