// What a dimension2 holds: its graphics by role, value and appended texts, graphic frames.

#include <gtest/gtest.h>

#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "testsupport/run_log_capture.h"
#include "ug_dim_text_fixture.h"

namespace {

// Fills dimension2 records from tables of graphics and text blocks and compares the counts the
// routines return with those in each row. Graphics are sorted by type, sub_type and, for some
// lines, length, while blocks are sorted by text type and by the frames on them and their
// sub-texts. One test turns on debug output through shared state and therefore puts that state
// back.
struct graphic {
  int type, sub_type;
  double x1, y1, x2, y2;
};

TEST(UgDimCounts, GraphicsByRole) {
  struct row {
    const char* name;
    std::vector<graphic> graphics;
    // A leader line whose ends differ by 5e-7 in x and y is dropped, while one of 2e-6 in y
    // counts, so the length limit lies between. A leader of sub_type 3 counts even with both ends
    // at the origin.
    int leaders, frames, dim_lines, others;
  };
  const row cases[] = {
      {"no graphics", {}, 0, 0, 0, 0},
      {"leader line", {{2, 0, 0, 0, 5, 0}}, 1, 0, 0, 0},
      {"zero-length leader line", {{2, 0, 1, 1, 1 + 5e-7, 1 - 5e-7}}, 0, 0, 0, 0},
      {"leader short in x only", {{2, 0, 1, 1, 1, 1 + 2e-6}}, 1, 0, 0, 0},
      {"leader pcurve of no length", {{2, 3, 0, 0, 0, 0}}, 1, 0, 0, 0},
      {"leader arc", {{2, 1, 0, 0, 5, 0}}, 0, 0, 0, 0},
      {"frame and separator lines", {{4, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 3, 0}}, 0, 2, 0, 0},
      {"frame arc", {{4, 1, 0, 0, 3, 0}}, 0, 0, 0, 1},
      {"dimension lines", {{0, 0, 0, 0, 9, 0}, {0, 0, 2, 2, 2, 2}, {0, 1, 0, 0, 9, 0}}, 0, 0, 1, 0},
      {"other roles", {{1, 0, 0, 0, 1, 0}, {3, 0, 0, 0, 1, 0}, {5, 2, 0, 0, 0, 0}, {7, 0, 0, 0, 1, 1}, {12, 0, 0, 0, 0, 0}},
       0, 0, 0, 5},
  };
  for (const row& c : cases) {
    dimtext::dim d;
    for (const graphic& g : c.graphics) d.graphic(g.type, g.sub_type, g.x1, g.y1, g.x2, g.y2);
    // No row expects -1, so an output the call leaves unset fails the comparison.
    int l = -1, f = -1, dl = -1, o = -1;
    EXPECT_EQ(count_dim_graphics(d.d, &l, &f, &dl, &o), 0);
    EXPECT_EQ(l, c.leaders) << c.name;
    EXPECT_EQ(f, c.frames) << c.name;
    EXPECT_EQ(dl, c.dim_lines) << c.name;
    EXPECT_EQ(o, c.others) << c.name;
  }
}

TEST(UgDimCounts, DebugLines) {
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  // The write state is global; it is saved here and restored after the call so that the debug
  // setting does not reach later tests.
  ug_write_state_rec saved = ug_write_state;
  setenv("QVL_DEBUG", "1", 1);
  dimtext::dim d;
  d.graphic(2, 0, 0, 0, 1, 0);
  d.graphic(0, 0, 0, 0, 1, 0);
  int l, f, dl, o;
  count_dim_graphics(d.d, &l, &f, &dl, &o);
  unsetenv("QVL_DEBUG");
  ug_write_state = saved;
  EXPECT_TRUE(log.has("<DIM_INFO> - Dim ngraphics = 2"));
  EXPECT_TRUE(log.has("<DIM_INFO> -  Num Leaders = 1, frames = 0, others = 0"));
}

TEST(UgDimCounts, TextsAndGraphicFrames) {
  struct block_spec {
    int text_type;
    int block_frame;              // -2 none
    std::vector<int> stxt_frames;  // -2 none
  };
  struct row {
    const char* name;
    std::vector<block_spec> blocks;
    // The row with eight blocks has one value text and six appended ones, leaving one block in
    // neither count. In the last row the first block's frame, two of its sub-text frames and the
    // second block's frame are of kind -1, which makes 4; the sub-text frame of kind 0 is not
    // counted.
    int value, appended, graphic_frames;
  };
  const row cases[] = {
      {"no texts", {}, 0, 0, 0},
      {"only an insert", {{8, -2, {-2}}}, 0, 0, 0},
      {"value and every appended kind",
       {{4, -2, {}}, {5, -2, {}}, {6, -2, {}}, {1, -2, {}}, {7, -2, {}}, {9, -2, {}}, {10, -2, {}}, {3, -2, {}}},
       1, 6, 0},
      {"rectangular sub-text frame is not graphics", {{1, -2, {0}}}, 1, 0, 0},
      {"graphics frames of block and sub-texts", {{0, -1, {-1, -2, 0, -1}}, {2, -1, {}}}, 0, 0, 4},
  };
  for (const row& c : cases) {
    dimtext::dim d;
    for (const block_spec& b : c.blocks) {
      std::vector<gco::stxt*> subs;
      for (int f : b.stxt_frames) {
        gco::stxt* s = dimtext::stxt("A");
        // For -2 the frame pointer stays as the text builder left it, which differs from a frame
        // of kind 0 or -1.
        if (f != -2) s->frame = dimtext::frame(f);
        subs.push_back(s);
      }
      gco::Gco_char_block2* t = d.add(dimtext::block(subs, 0, 0, 'l', 'b', 0, b.text_type));
      if (b.block_frame != -2) t->frame = dimtext::frame(b.block_frame);
    }
    EXPECT_EQ(has_value_text(d.d), c.value) << c.name;
    EXPECT_EQ(count_appended_texts(d.d), c.appended) << c.name;
    EXPECT_EQ(count_graphic_frames(d.d), c.graphic_frames) << c.name;
  }
}

}  // namespace
