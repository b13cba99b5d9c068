// Frames drawn as line graphics turned into frame markers on a copy of a dimension or a
// label: cells, rows, the end of the frame, the frame kind, and the source left alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/dimensions/dim_frames.h"
#include "dbio/src/UG/dimensions/frame_text.h"
#include "testsupport/run_log_capture.h"
#include "ug_dim_frames_fixture.h"

namespace {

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
  r->status = adjust_dim_frames(d.d, &r->copy, &r->kind, &r->lines, 6);
}
void label_frames(const dimtext::dim& d, result* r) {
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

}  // namespace
