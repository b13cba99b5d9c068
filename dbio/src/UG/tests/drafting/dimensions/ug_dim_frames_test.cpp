// Frames drawn as line graphics turned into frame markers on a copy of a dimension or a
// label: cells, rows, the end of the frame, the frame kind, and the source left alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_frames.h"
#include "dbio/src/UG/drafting/dimensions/frame_text.h"
#include "gco/block.h"
#include "gco/file_reader.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/point.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"
#include "ug_dim_frames_fixture.h"

namespace {

// Sets or clears one environment variable for the life of the object.
struct env_var {
  const char* name;
  env_var(const char* n, const char* v) : name(n) {
    if (v) setenv(n, v, 1);
    else unsetenv(n);
  }
  ~env_var() { unsetenv(name); }
};

using dimframes::builder;
using dimframes::marks;
using dimframes::use_graphics;

struct result {
  int status = -7;
  gco::dimension2* copy = nullptr;
  int kind = 0;
  int lines = 0;
  ~result() { free_dimension2(&copy); }
};

void dim_frames(const dimtext::dim& d, result* r) {
  free_dimension2(&r->copy);
  r->status = adjust_dim_frames(d.d, &r->copy, &r->kind, &r->lines, 6);
}
void label_frames(const dimtext::dim& d, result* r) {
  free_dimension2(&r->copy);
  r->status = adjust_label_frames(d.d, &r->copy, &r->kind, &r->lines, 6);
}

TEST(UgDimFrames, FeatureControlFramesAfterAValue) {
  testsupport::run_log_capture log;
  {
    dimtext::dim d;
    builder b{d};
    dimframes::single_fcf(b);
    result r;
    dim_frames(d, &r);
    ASSERT_EQ(r.status, 0);
    ASSERT_NE(r.copy, nullptr);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.lines, 1);  // two frame positions, one row
    // The symbol keeps its own cell start; the tolerance and the datum start cells at the
    // separators 4 and 5 in front of them; the far edge ends the frame.
    EXPECT_EQ(marks(r.copy), "1:10 ; 5:#(3) 0.1(4) A(5)/(6,6,6)");
  }
  {
    dimtext::dim d;
    builder b{d};
    dimframes::composite_fcf(b);
    result r;
    dim_frames(d, &r);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.lines, 2);
    // The symbol's trailing space is gone and its cell starts at the near edge 4; the
    // upper row ends with a new-row marker of its last separator 6; the far edge ends it.
    EXPECT_EQ(marks(r.copy), "1:10 ; 5:#(4)/(4) ; 5:0.1 A(6)/(6,6) ; 5:0.05 A(7)/(8,8,8)");
  }
}

// Separators all of one length make a single frame of nfrm_pos - 1 rows, here two.
TEST(UgDimFrames, SingleFrameOfTwoRows) {
  testsupport::run_log_capture log;
  dimtext::dim d;
  builder b{d};
  b.line(0, -5, 10, -5, 0);
  b.line(0, 10, 20, 10);
  b.line(0, 0, 20, 0);
  b.line(0, 5, 20, 5);
  for (double u : {0, 10, 20}) {
    b.line(u, 0, u, 5);
    b.line(u, 5, u, 10);
  }
  b.text(1, {b.sub(-10, 7, "10")});
  b.text(5, {b.sub(1, 7, "X", use_graphics({4})), b.sub(11, 7, "Y")}, use_graphics({4}));
  b.text(5, {b.sub(1, 2, "Z"), b.sub(11, 2, "W")});
  result r;
  dim_frames(d, &r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.lines, 2);
  EXPECT_EQ(marks(r.copy), "1:10 ; 5:X(4) Y(7)/(9,9) ; 5:Z W(6)/(8,8,8)");
}

// Two rows of two cells: two value lines and three frame positions make a single frame of
// two rows, which the label frame-text writer lays out as two frame rows.
TEST(UgDimFrames, FramedLabelMarkersAndRows) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  dimtext::set_text_prefs(3.5, 1.0 / 1.333, 1.0 / 1.5, 1, 1);
  dimtext::dim d;
  builder b{d};
  dimframes::label_frame_2x2(b);
  b.text(1, {b.sub(1, 7, "X", use_graphics({4})), b.sub(11, 7, "Y")}, use_graphics({4}));
  b.text(1, {b.sub(1, 2, "Z"), b.sub(11, 2, "W")});
  result r;
  label_frames(d, &r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.lines, 2);
  EXPECT_EQ(marks(r.copy), "1:X(4) Y(5)/(5,5) ; 1:Z W(6)/(7,7,7)");
  text_row_table rows;
  int last = -1;
  text_row_origins origins;
  ASSERT_EQ(process_frame_text_ug(r.copy, 'y', r.kind, r.lines, &rows, &last, &origins), 0);
  // One NX text: the frame opens at X, cells part at the separators, a new frame row
  // follows Y, and the frame ends after W.
  ASSERT_GE(rows.size(), 1u);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(rows[0], "<&70><+>X<+>Y<+><&80><+>Z<+>W<+><&90>");
}


// Text lines stack along y at base angle 0 and along x at 90 degrees (the same frame laid
// on its side marks alike); any other angle leaves the dimension alone.
TEST(UgDimFrames, ModeAxisFromTheFirstTextsAngle) {
  testsupport::run_log_capture log;
  const struct {
    double angle;
    bool transpose, copied;
  } cases[] = {{0.0, false, true}, {1.5707963, true, true}, {1e-5, false, false},
               {0.5, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    dimtext::dim d;
    builder b{d, c.transpose};
    dimframes::single_fcf(b);
    for (int i = 0; i < d.d->ntext; ++i) d.d->text[i]->params.base_angle = c.angle;
    for (auto fn : {adjust_dim_frames, adjust_label_frames}) {
      result r;
      r.kind = r.lines = -3;
      r.status = fn(d.d, &r.copy, &r.kind, &r.lines, 6);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.copy != nullptr, c.copied);
      if (!c.copied) {
        EXPECT_EQ(r.kind, -3);
        EXPECT_EQ(r.lines, -3);
      }
    }
    if (!c.copied) continue;
    result r;
    dim_frames(d, &r);
    EXPECT_EQ(marks(r.copy), "1:10 ; 5:#(3) 0.1(4) A(5)/(6,6,6)");
  }
}

// Text lines and frame positions merge within 0.001; a line across the text lines is a
// separator when its cross coordinates differ by less than 1e-4; the frame box is closed.
TEST(UgDimFrames, PositionsSeparatorsAndTheBox) {
  for (const auto& c : std::vector<std::pair<double, size_t>>{{0.0009, 1}, {0.001, 2}}) {
    dimtext::dim d;
    builder b{d};
    b.text(1, {b.sub(0, 0, "A"), b.sub(5, c.first, "B")});
    b.text(5, {b.sub(9, 1, "C")});
    std::vector<double> pos;
    find_text_pos(d.d, 'y', &pos, "value");
    EXPECT_EQ(pos.size(), c.second) << c.first;
    find_text_pos(d.d, 'y', &pos, "after");
    EXPECT_EQ(pos.size(), 1u);
    find_text_pos(d.d, 'y', &pos, "before");
    EXPECT_TRUE(pos.empty());

    b.line(0, 0, 0, 6);
    b.line(10, c.first, 10, 0);
    frame_work w;
    w.mode = 'y';
    w.d = d.d;
    find_frame_pos(&w);
    EXPECT_EQ(w.frame_pos.size(), c.second + 1) << c.first;
    EXPECT_DOUBLE_EQ(w.frame_pos.front(), 0.0);
    // The downward line now runs upwards in the record.
    EXPECT_DOUBLE_EQ(d.d->graphics[1]->dim_graphics.dim_line.start.y, 0.0);
  }
  for (const auto& c : std::vector<std::pair<double, size_t>>{{0.00009, 2}, {0.0001, 1}}) {
    dimtext::dim d;
    builder b{d};
    b.line(0, 0, 0, 6, 0);  // not a frame line
    b.line(10, 0, 10, 6);
    b.line(0, 0, c.first, 6);
    frame_work w;
    w.mode = 'y';
    w.d = d.d;
    find_frame_pos(&w);
    ASSERT_EQ(w.seps.size(), c.second) << c.first;
    EXPECT_EQ(w.seps[0].graphic, 1);
    EXPECT_DOUBLE_EQ(w.seps[0].len, 6.0);
  }
  const struct {
    double x, y;
    bool inside;
  } box_cases[] = {{50, 6, true}, {20, 0, true}, {50.001, 6, false}, {35, -0.001, false}};
  for (const auto& c : box_cases) {
    dimtext::dim d;
    builder b{d};
    b.text(5, {b.sub(c.x, c.y, "A")}, use_graphics({3}));
    b.text(5, {b.sub(c.x, c.y, "B")});
    gco::dim2_frame* tmpl = use_graphics({0});
    int framed = 1, inside = 0;
    frame_text_range range;
    assign_frames_in_box(d.d, tmpl, {-1, 0, 1}, 20, 0, 50, 6, &framed, &inside, &range, "suffix");
    EXPECT_EQ(inside, c.inside ? 1 : 0) << c.x << "," << c.y;
    EXPECT_EQ(d.d->text[0]->frame != nullptr, c.inside);
    EXPECT_EQ(d.d->text[1]->frame != nullptr, c.inside);
    EXPECT_EQ(framed, c.inside ? 2 : 0);
    EXPECT_EQ(range.last_text, c.inside ? 1 : -1);
    delete[] tmpl->graphics;
    delete tmpl;
  }
}

// Where the texts of a single feature control frame sit decides which cells start where.
TEST(UgDimFrames, CellsOfASingleFrame) {
  testsupport::run_log_capture log;
  const struct {
    const char* name;
    double u, v, width;
    const char* marks;
    double extra_u = 0;  // a further sub-text "B" there
  } cases[] = {
      {"separator at the sub-text", 40, 1, 2.8, "1:10 ; 5:#(3) 0.1(4) A(5)/(6,6,6)"},
      {"separator one width in front", 40.5, 1, 0.5, "1:10 ; 5:#(3) 0.1(4) A(5)/(6,6,6)"},
      {"separator farther in front", 40.75, 1, 0.5, "1:10 ; 5:#(3) 0.1(4) A/(6,6,6)"},
      {"on a frame position", 41, 0, 2.8, "1:10 ; 5:#(3) 0.1(4) A/(6,6,6)"},
      // The far edge starts the last cell: every separator is used, no end marker.
      {"every separator used", 40, 1, 2.8, "1:10 ; 5:#(3) 0.1(4) A(5) B(6)", 50},
  };
  for (const auto& c : cases) {
    dimtext::dim d;
    builder b{d};
    dimframes::single_fcf(b, c.u, c.v, c.width);
    if (c.extra_u) append_dim2_stxt(d.d->text[1], b.sub(c.extra_u, 1, "B"));
    result r;
    dim_frames(d, &r);
    EXPECT_EQ(r.status, 0) << c.name;
    if (r.copy) {
      EXPECT_EQ(marks(r.copy), c.marks) << c.name;
    }
  }
}

TEST(UgDimFrames, GdtSqueezeOfACompositeFrame) {
  testsupport::run_log_capture log;
  const struct {
    std::vector<const char*> subs;
    const char* after;
    bool warned;
  } cases[] = {
      {{"\x96 ", "  ", " "}, "5:#", false},  // the blank that moves in goes too
      {{" \x96", " ", "\x97"}, "5:# #", true},
      {{"\x96"}, "5:#", false},
  };
  for (const auto& c : cases) {
    dimtext::dim d;
    builder b{d};
    std::vector<gco::stxt*> subs;
    for (const char* t : c.subs) subs.push_back(b.sub(0, 0, t));
    b.text(5, subs);
    frame_work w;
    w.d = d.d;
    squeeze_gdt_text(&w, 0);
    EXPECT_EQ(marks(d.d), c.after);
  }
  EXPECT_TRUE(log.has("Warning - No. of chars in gdt text[0] after space removal = 2\n"));
  dimtext::dim d;
  builder b{d};
  dimframes::composite_fcf(b);
  result r;
  dim_frames(d, &r);
  EXPECT_EQ(r.copy->text[1]->nstxt, 1);
  EXPECT_EQ(r.copy->text[1]->stxt[0]->string->nchars, 1);
}

// With QV_SET_FRAME_FONT_TO_DEF the framed texts take the first value text's font, -1
// read as 1; texts outside the framed range keep theirs.
TEST(UgDimFrames, FrameFontToDefault) {
  testsupport::run_log_capture log;
  for (const char* set : {static_cast<const char*>(nullptr), "0"}) {
    for (int font : {-1, 3}) {
      env_var env("QV_SET_FRAME_FONT_TO_DEF", set);
      dimtext::dim d;
      builder b{d};
      dimframes::single_fcf(b);
      d.d->text[0]->stxt[0]->params.font_id = font;
      for (int j = 0; j < 3; ++j) d.d->text[1]->stxt[j]->params.font_id = 5;
      result r;
      dim_frames(d, &r);
      const int want = !set ? 5 : font == -1 ? 1 : font;
      for (int j = 0; j < 3; ++j) EXPECT_EQ(r.copy->text[1]->stxt[j]->params.font_id, want);
      EXPECT_EQ(r.copy->text[0]->stxt[0]->params.font_id, font);
      label_frames(d, &r);
    }
  }
}

// The box of frame lines at negative coordinates is theirs alone: a framed text between
// the frame and the origin lies outside it and loses its frame.
TEST(UgDimFrames, FrameAtNegativeCoordinates) {
  testsupport::run_log_capture log;
  dimtext::dim d;
  builder b{d};
  b.line(-20, -20, -5, -20);
  b.line(-20, -5, -5, -5);
  b.line(-20, -20, -20, -5);
  b.line(-5, -20, -5, -5);
  double box[4] = {};
  EXPECT_EQ(dim_graphics_extent(d.d, &box[0], &box[1], &box[2], &box[3], 4, 0), 0);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{-20, -20, -5, -5}));
  EXPECT_EQ(dim_graphics_extent(d.d, &box[0], &box[1], &box[2], &box[3], 2, 0), 1);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{0, 0, 0, 0}));

  b.text(1, {b.sub(-30, -10, "10")});
  b.text(5, {b.sub(-18, -12, "A")}, use_graphics({3}));
  b.text(5, {b.sub(-2, -10, "B")}, use_graphics({3}));
  result r;
  dim_frames(d, &r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.copy->text[2]->frame, nullptr);
  EXPECT_NE(r.copy->text[1]->frame, nullptr);
}

// A record beyond the fixed lists of the original layout (40 framed texts, each with a GD&T
// character) is analysed like any other.
TEST(UgDimFrames, ManyTextsAndGdtCharacters) {
  testsupport::run_log_capture log;
  dimtext::dim d;
  builder b{d};
  dimframes::single_fcf_lines(b);
  for (int i = 0; i < 40; ++i)
    b.text(5, {b.sub(20.5 + 0.5 * i, 1, "\x96")}, i == 0 ? use_graphics({3}) : nullptr);
  result r;
  dim_frames(d, &r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.kind, 1);
  // Cells start at 28 (text 15) and 40 (text 39); the far edge ends the frame.
  EXPECT_EQ(dimframes::frame_of(r.copy->text[15]->stxt[0]->frame), "(4)");
  EXPECT_EQ(dimframes::frame_of(r.copy->text[39]->stxt[0]->frame), "(5)");
  EXPECT_EQ(dimframes::frame_of(r.copy->text[39]->frame), "(6,6,6)");
  EXPECT_EQ(r.copy->text[15]->frame, nullptr);
  EXPECT_EQ(dimframes::frame_of(r.copy->text[14]->frame), "(0)");
}

// Where the markers need a framed text to copy and none has one, or no group text lies
// in the frame, the analysis ends without touching what is not there.
TEST(UgDimFrames, NothingToCopyOrComplete) {
  testsupport::run_log_capture log;
  for (auto fn : {adjust_dim_frames, adjust_label_frames}) {
    dimtext::dim d;
    builder b{d};
    dimframes::single_fcf(b);
    free_dim2_texts(&d.d->text[1]);
    d.d->text[1] = nullptr;
    --d.d->ntext;
    b.text(5, {b.sub(21, 1, "\x96", use_graphics({3})), b.sub(29, 1, "0.1", use_graphics({4}))});
    if (fn == adjust_label_frames) d.d->text[1]->text_type = 1;
    result r;
    r.status = fn(d.d, &r.copy, &r.kind, &r.lines, 6);
    EXPECT_EQ(r.status, 99);
    EXPECT_TRUE(log.has("Warning - no framed text to take the frame from\n"));
  }
  dimtext::dim d;
  builder b{d};
  dimframes::single_fcf(b);
  d.d->text[0]->stxt[0]->origin = {25, 3};
  d.d->text[0]->frame = use_graphics({3});
  d.d->text[1]->stxt[0]->origin.x = 60;
  d.d->text[1]->stxt[1]->origin.x = 70;
  d.d->text[1]->stxt[2]->origin.x = 80;
  result r;
  dim_frames(d, &r);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(log.has("Error - unable to resolve frames into either prefix or suffix text\n"));
  for (int i = 0; i < r.copy->ntext; ++i)
    if (r.copy->text[i]->frame) {
      EXPECT_NE(r.copy->text[i]->frame->ngraphics, 3) << i;
    }
}

TEST(UgDimFrames, NoFirstSeparator) {
  testsupport::run_log_capture log;
  dimtext::dim d;
  builder b{d};
  dimframes::single_fcf(b);
  d.d->graphics[3]->dim_graphics.dim_line.end.x = 21;  // the near edge slants
  d.d->graphics[1]->dim_graphics.dim_line.start.x = 19;  // and the box reaches past it
  for (auto fn : {adjust_dim_frames, adjust_label_frames}) {
    result r;
    r.status = fn(d.d, &r.copy, &r.kind, &r.lines, 6);
    EXPECT_EQ(r.status, 99);
    EXPECT_NE(r.copy, nullptr);
  }
  EXPECT_TRUE(log.has("Warning - unable to determine 1st frame separator\n"));
}

// Three value text lines in a frame of three positions: composite; the GD&T text moves in
// front of the value texts after the blank one in front of it is removed.
TEST(UgDimFrames, CompositeLabel) {
  testsupport::run_log_capture log;
  const struct {
    const char* name;
    bool symbol_last, blank;
    const char* marks;
  } cases[] = {
      {"symbol first", false, false, "1:#(4)/(4) ; 1:0.1 A(6)/(6,6) ; 1:0.05 A(7)/(8,8,8)"},
      {"symbol last", true, false, "1:#(4)/(4) ; 1:0.1 A(6)/(6,6) ; 1:0.05 A(7)/(8,8,8)"},
      {"symbol last, a blank", true, true, "1:#(4)/(4) ; 1:0.1 A(6)/(6,6) ; 1:0.05 A(7)/(8,8,8)"},
  };
  for (const auto& c : cases) {
    dimtext::dim d;
    builder b{d};
    dimframes::composite_fcf(b);
    free_dim2_texts(&d.d->text[0]);
    for (int i = 0; i + 1 < d.d->ntext; ++i) d.d->text[i] = d.d->text[i + 1];
    d.d->text[--d.d->ntext] = nullptr;
    for (int i = 0; i < d.d->ntext; ++i) d.d->text[i]->text_type = 1;
    if (c.symbol_last) {
      gco::Gco_char_block2* s = d.d->text[0];
      d.d->text[0] = d.d->text[1];
      d.d->text[1] = d.d->text[2];
      d.d->text[2] = s;
      d.d->text[0]->frame = use_graphics({4});
    }
    if (c.blank) {
      gco::Gco_char_block2* blank = b.text(1, {b.sub(30, 9, "  ")});
      for (int i = d.d->ntext - 1; i > 0; --i) d.d->text[i] = d.d->text[i - 1];
      d.d->text[0] = blank;
    }
    result r;
    label_frames(d, &r);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.kind, 2) << c.name;
    EXPECT_EQ(r.lines, 2) << c.name;
    if (r.copy) {
      EXPECT_EQ(marks(r.copy), c.marks) << c.name;
    }
  }
}

// Text types of a label around its frame.
TEST(UgDimFrames, LabelTextTypes) {
  testsupport::run_log_capture log;
  const struct {
    const char* name;
    std::vector<int> types;      // of the three texts: prefix-ish, two in the frame
    double first_u;              // where the first text sits
    bool first_framed;
    std::vector<int> expected;
  } cases[] = {
      {"no value text: the last prefix-group text", {4, 6, 5}, 1, true, {4, 1, 5}},
      {"no value text nor prefix: text 0", {5, 7, 5}, 1, true, {1, 7, 5}},
      {"framed texts all inside: kept", {4, 1, 1}, 1, true, {4, 1, 1}},
      {"a framed text outside: by range", {1, 1, 7}, -10, true, {4, 1, 1}},
  };
  for (const auto& c : cases) {
    dimtext::dim d;
    builder b{d};
    dimframes::label_frame_2x2(b);
    b.text(c.types[0], {b.sub(c.first_u, 7, "X", use_graphics({4}))},
           c.first_framed ? use_graphics({4}) : nullptr);
    b.text(c.types[1], {b.sub(11, 7, "Y")}, use_graphics({4}));
    b.text(c.types[2], {b.sub(11, 2, "W")}, use_graphics({4}));
    result r;
    label_frames(d, &r);
    ASSERT_NE(r.copy, nullptr) << c.name;
    std::vector<int> got;
    for (int i = 0; i < r.copy->ntext; ++i) got.push_back(r.copy->text[i]->text_type);
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // Every framed text outside the frame: nothing found inside, so nothing is re-typed.
  dimtext::dim d;
  builder b{d};
  dimframes::label_frame_2x2(b);
  b.text(1, {b.sub(31, 7, "X")}, use_graphics({4}));
  b.text(4, {b.sub(41, 7, "Y")}, use_graphics({4}));
  result r;
  label_frames(d, &r);
  ASSERT_NE(r.copy, nullptr);
  EXPECT_EQ(r.copy->text[0]->text_type, 1);
  EXPECT_EQ(r.copy->text[1]->text_type, 4);
}

// A prefix text inside a label frame without a frame of its own is left alone (the
// dimension analysis gives such a text the template).
TEST(UgDimFrames, UnframedPrefixInsideALabelFrame) {
  testsupport::run_log_capture log;
  dimtext::dim d;
  builder b{d};
  dimframes::label_frame_2x2(b);
  b.text(4, {b.sub(1, 7, "P")});
  b.text(1, {b.sub(1, 7, "X", use_graphics({4})), b.sub(11, 7, "Y")}, use_graphics({4}));
  b.text(1, {b.sub(1, 2, "Z"), b.sub(11, 2, "W")});
  result r;
  label_frames(d, &r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.copy->text[0]->frame, nullptr);
  EXPECT_EQ(r.copy->text[0]->stxt[0]->frame, nullptr);
  EXPECT_FALSE(log.has("Warning - prefix/suffix text within frame - need to re-assign text type"));
  result dr;
  dim_frames(d, &dr);
  EXPECT_NE(dr.copy->text[0]->frame, nullptr);
}

// One value line in a frame of three positions fits neither kind.
TEST(UgDimFrames, LabelLinesAndPositionsInconsistent) {
  testsupport::run_log_capture log;
  dimtext::dim d;
  builder b{d};
  dimframes::label_frame_2x2(b);
  b.text(1, {b.sub(1, 7, "X", use_graphics({4})), b.sub(11, 7, "Y")}, use_graphics({4}));
  result r;
  label_frames(d, &r);
  EXPECT_EQ(r.status, 99);
  EXPECT_EQ(r.kind, 0);
  EXPECT_NE(r.copy, nullptr);
  EXPECT_TRUE(log.has("Warning - num frame lines vs num lines of text inconsistent\n"));
}

// Both analyses leave the source as it was, however much they change the copy.
TEST(UgDimFrames, SourceUnchanged) {
  testsupport::run_log_capture log;
  env_var env("QV_SET_FRAME_FONT_TO_DEF", "1");
  for (int k = 0; k < 3; ++k) {
    dimtext::dim d;
    builder b{d};
    if (k == 0) dimframes::single_fcf(b);
    if (k == 1) dimframes::composite_fcf(b);
    if (k == 2) {
      dimframes::label_frame_2x2(b);
      b.text(1, {b.sub(-10, 7, " ", use_graphics({4}))}, use_graphics({4}));
      b.text(1, {b.sub(1, 7, "X", use_graphics({4})), b.sub(11, 7, "Y")}, use_graphics({4}));
      b.text(1, {b.sub(1, 2, "\x96 "), b.sub(11, 2, "W")});
    }
    const std::string before = dimframes::dump(d.d);
    result r1, r2;
    dim_frames(d, &r1);
    label_frames(d, &r2);
    EXPECT_EQ(dimframes::dump(d.d), before) << k;
    EXPECT_NE(dimframes::dump(r1.copy), before) << k;
  }
}

// The fixtures written to a GCO file and read back give the same markers (the fuzz seeds
// are these files).
TEST(UgDimFrames, FixturesReadBackFromGcoFiles) {
  testsupport::run_log_capture log;
  testsupport::scratch_dir dir;
  const std::vector<std::pair<const char*, void (*)(builder&)>> fixtures = {
      {"single_fcf", [](builder& b) { dimframes::single_fcf(b); }},
      {"composite_fcf", dimframes::composite_fcf},
      {"label_2x2", [](builder& b) {
         dimframes::label_frame_2x2(b);
         b.text(4, {b.sub(1, 7, "P")});
         b.text(1, {b.sub(1, 7, "X", use_graphics({4})), b.sub(11, 7, "Y")}, use_graphics({4}));
         b.text(1, {b.sub(1, 2, " "), b.sub(11, 2, "W")});
       }},
      {"label_composite_symbol_last", [](builder& b) {
         dimframes::composite_fcf(b);
         for (int i = 0; i < b.d.d->ntext; ++i) b.d.d->text[i]->text_type = i == 0 ? 4 : 1;
         std::swap(b.d.d->text[1], b.d.d->text[3]);
       }},
  };
  for (const auto& [name, build] : fixtures) {
    SCOPED_TRACE(name);
    dimtext::dim d;
    builder b{d};
    build(b);
    result direct_dim, direct_label;
    dim_frames(d, &direct_dim);
    label_frames(d, &direct_label);

    gco_block block;
    grow_gco_block(&block, 2);
    block.count = 2;
    block.slots[0].id = 101;
    block.slots[0].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    block.slots[0].record = create_point(0);
    block.slots[1].id = 205;
    block.slots[1].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    block.slots[1].record = d.d;
    d.d = nullptr;
    const std::string path = dir.file(std::string(name) + ".gco");
    ASSERT_EQ(write_gco_file(path.c_str(), 0, block.slots, block.count), 0);
    free_gco_block(&block);
    gco_block read;
    ASSERT_EQ(read_gco_file(path.c_str(), &read), 2);
    const auto* back = static_cast<const gco::dimension2*>(read.slots[1].record);
    ASSERT_NE(back, nullptr);
    result again_dim, again_label;
    again_dim.status = adjust_dim_frames(back, &again_dim.copy, &again_dim.kind, &again_dim.lines, 6);
    again_label.status =
        adjust_label_frames(back, &again_label.copy, &again_label.kind, &again_label.lines, 6);
    EXPECT_EQ(again_dim.status, direct_dim.status);
    EXPECT_EQ(again_label.status, direct_label.status);
    EXPECT_EQ(again_label.kind, direct_label.kind);
    EXPECT_EQ(marks(again_dim.copy), marks(direct_dim.copy));
    EXPECT_EQ(marks(again_label.copy), marks(direct_label.copy));
    free_gco_block(&read);
  }
}

}  // namespace
