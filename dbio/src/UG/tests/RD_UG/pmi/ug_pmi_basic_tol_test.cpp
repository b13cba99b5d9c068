// Basic-tolerance boxes and dual brackets measured and moved back against their texts.

#include <algorithm>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_basic_tol.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "support/ug_fixture.h"

namespace {

struct pmi_basic_tol : ug_fixture {
  gco::dimension2* d = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    d = create_dimension2(0);
  }
  void TearDown() override {
    free_dimension2(&d);
    ug_fixture::TearDown();
  }
  // A render line at index 0, then a rectangle of type `type` lines (x0, y0)-(x1, y1):
  // bottom, right, top, left at indices 1-4 (the bracket cases add two more).
  std::vector<int> box(int type, double x0, double y0, double x1, double y1, int extra = 0) {
    // Index 0 is taken by a line that belongs to no box, so the box starts at index 1 and a move
    // of the wrong line shows up.
    dr_ug_dim2_add_line(d, 12, -50, -50, -40, -40, 0, 1, 1, -1.0);
    std::vector<int> at;
    at.push_back(dr_ug_dim2_add_line(d, type, x0, y0, x1, y0, 0, 1, 1, -1.0));
    at.push_back(dr_ug_dim2_add_line(d, type, x1, y0, x1, y1, 0, 1, 1, -1.0));
    at.push_back(dr_ug_dim2_add_line(d, type, x1, y1, x0, y1, 0, 1, 1, -1.0));
    at.push_back(dr_ug_dim2_add_line(d, type, x0, y1, x0, y0, 0, 1, 1, -1.0));
    // The extra lines are diagonals from corner to corner, so they raise the count to the six a
    // bracket needs without widening its extent.
    for (int k = 0; k < extra; ++k) at.push_back(dr_ug_dim2_add_line(d, type, x0, y0, x1, y1, 0, 1, 1, -1.0));
    return at;
  }
  static nx_drf_draft_aid_text_info text(int type, double x, double y, double height) {
    nx_drf_draft_aid_text_info t;
    t.text_type = type;
    t.origin[0] = x;
    t.origin[1] = y;
    t.height = height;
    t.length = 20;
    return t;
  }
  double x_of(int i) const { return d->graphics[i]->dim_graphics.dim_line.start.x; }
  double y_of(int i) const { return d->graphics[i]->dim_graphics.dim_line.start.y; }
};

TEST_F(pmi_basic_tol, the_box_corners) {
  const std::vector<int> at = box(8, 2, 3, 10, 7);
  double c[8] = {};
  ASSERT_EQ(get_basic_tol_box(d, 4, at.data(), c), 0);
  // The corners are x, y pairs in the order lower left, lower right, upper left, upper right, not
  // round the outline. So c[0], c[1] and c[6], c[7] are the two opposite corners that give the
  // size.
  const double want[8] = {2, 3, 10, 3, 2, 7, 10, 7};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(c[k], want[k]) << k;
  EXPECT_TRUE(logged("     : 1 2  3 4\n"));
  EXPECT_TRUE(logged("xmin (1) xmax (1) = (2.000000 10.000000), ymin (1) ymax (2) = (3.000000 7.000000)"));
}

TEST_F(pmi_basic_tol, refused_lines_move_nothing) {
  const std::vector<int> at = box(8, 2, 3, 10, 7);
  // The cases other than the arc one avoid index 3, so each is refused for its own reason. The
  // record has five graphics, which makes 4 the last valid index and 5 the first refused.
  d->graphics[3]->sub_type = 1;  // the top as an arc
  struct refusal {
    const char* what;
    gco::dimension2* record;
    int n;
    std::vector<int> indices;
    const char* message;
  } cases[] = {
      {"three lines", d, 3, {1, 2, 4}, "ERROR: Unexpected dim2 basic tol graphics (3 - 4 expected)\n"},
      {"an index equal to ngraphics", d, 4, {1, 2, 4, 5}, "ERROR: graphics index referenced (5) is > ngraphics (5)\n"},
      {"a negative index", d, 4, {1, -2, 4, 2}, "ERROR: graphics index referenced (-2) is > ngraphics (5)\n"},
      {"an arc", d, 4, {1, 2, 3, 4}, "ERROR: invalid graphics type (8) at index 3\n"},
      {"the render line", d, 4, {1, 2, 0, 4}, "ERROR: invalid graphics type (12) at index 0\n"},
  };
  // Far from the box and with large lengths passed below, this text would cause a move if the
  // lines were accepted, so unmoved coordinates do show a refusal.
  const nx_drf_draft_aid_text_info t = text(1, 100, 100, 1);
  for (const refusal& c : cases) {
    double corners[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
    EXPECT_EQ(get_basic_tol_box(c.record, c.n, c.indices.data(), corners), -1) << c.what;
    EXPECT_EQ(corners[0], -7) << c.what;
    EXPECT_TRUE(logged(c.message)) << c.what;
    EXPECT_EQ(reposition_basic_tol_lines(c.record, &t, 1, 500, 500, c.n, c.indices.data()), -1) << c.what;
    EXPECT_EQ(x_of(1), 2) << c.what;
    EXPECT_EQ(y_of(1), 3) << c.what;
  }
  // Four lines in a record of three graphics.
  gco::dimension2* small = create_dimension2(0);
  for (int k = 0; k < 3; ++k) dr_ug_dim2_add_line(small, 8, 0, 0, 1, 1, 0, 1, 1, -1.0);
  // All four indices are in range here; it is the record's count of three graphics that is
  // refused.
  const int three[4] = {0, 1, 2, 0};
  double corners[8];
  EXPECT_EQ(get_basic_tol_box(small, 4, three, corners), -1);
  EXPECT_TRUE(logged("ERROR: Can't reorient dim2 basic tol graphics - ngraphics = 3\n"));
  free_dimension2(&small);
  // No text of type 5, 1 or 2.
  const nx_drf_draft_aid_text_info other = text(3, 0, 0, 1);
  EXPECT_EQ(reposition_basic_tol_lines(d, &other, 1, 500, 500, 4, at.data()), -1);
  EXPECT_TRUE(logged("ERROR: No suitable text to reposition basic tol lines against\n"));
}

TEST_F(pmi_basic_tol, the_box_moves_back_against_its_text) {
  const double h = 2;
  // With h = 2 the text at x = 10 puts the left edge at 10 - 2 = 8, and the bottom goes to -(10 +
  // 2/3), about -10.67. A passed length of 12 is the box's 10 plus h and stops the x move; a
  // passed height of 8 is 5 plus 1.5 h and stops the y move. The axes are decided separately. A
  // text within h of the box also moves nothing, but without a message.
  struct move_case {
    const char* what;
    std::vector<nx_drf_draft_aid_text_info> texts;
    double box_length, box_height;
    double left, bottom;  // after
    bool x_message, y_message;
  } cases[] = {
      // Box 10 x 5 h from (0, 0); text at (5 h, 5 h): 4 h right, 5 h + h/3 down.
      {"a box 5 h left moves 4 h", {text(1, 10, 10, h)}, 100, 100, 8, -(10 + h / 3) + 0, false, false},
      {"type 5 over a later type 1", {text(5, 10, 10, h), text(1, 50, 50, h)}, 100, 100, 8, -(10 + h / 3), false, false},
      {"already wide: no x move, y still", {text(1, 10, 10, h), text(2, 60, 60, h)}, 10 + h, 100, 0, -(10 + h / 3), true, false},
      {"already high: no y move", {text(1, 10, 10, h)}, 100, 5 + 1.5 * h, 8, 0, false, true},
      {"within a text height: no move", {text(1, h, h, h)}, 100, 100, 0, 0, false, false},
      {"only a type 2 text", {text(2, 10, 10, h)}, 100, 100, 8, -(10 + h / 3), false, false},
  };
  for (const move_case& c : cases) {
    free_dimension2(&d);
    d = create_dimension2(0);
    const std::vector<int> at = box(8, 0, 0, 10, 5);
    // Remembers where this case's messages begin, so that one logged by an earlier case is not
    // counted.
    const size_t from = log().size();
    ASSERT_EQ(reposition_basic_tol_lines(d, c.texts.data(), static_cast<int>(c.texts.size()), c.box_length,
                                         c.box_height, 4, at.data()),
              0)
        << c.what;
    double corners[8];
    ASSERT_EQ(get_basic_tol_box(d, 4, at.data(), corners), 0);
    EXPECT_NEAR(corners[0], c.left, 1e-12) << c.what;
    EXPECT_NEAR(corners[1], c.bottom, 1e-12) << c.what;
    EXPECT_NEAR(corners[6] - corners[0], 10, 1e-12) << c.what;
    EXPECT_NEAR(corners[7] - corners[1], 5, 1e-12) << c.what;
    EXPECT_EQ(x_of(0), -50) << c.what;  // the render line stays
    const std::string l = log().substr(from);
    EXPECT_EQ(l.find("INFO : No basic tol line x-shifting required\n") != std::string::npos, c.x_message) << c.what;
    EXPECT_EQ(l.find("INFO : No basic tol line y-shifting required\n") != std::string::npos, c.y_message) << c.what;
  }
}

TEST_F(pmi_basic_tol, dual_brackets_move_by_their_flags) {
  const double h = 2;
  struct bracket_case {
    int shift_x, shift_y;
    double left, bottom;
  } cases[] = {
      {1, 1, 20 - h / 2, -(30 + 0.3 * h)},
      {1, 0, 20 - h / 2, 0},
      {0, 1, 0, -(30 + 0.3 * h)},
      {0, 0, 0, 0},
  };
  // The index passed is 1, counted from zero, so the second text is used: left is 20 - 1 = 19 and
  // bottom -(30 + 0.6) = -30.6. The first text, at (0, 0) with height 5, would give other values.
  const nx_drf_draft_aid_text_info texts[2] = {text(1, 0, 0, 5), text(2, 20, 30, h)};
  for (const bracket_case& c : cases) {
    free_dimension2(&d);
    d = create_dimension2(0);
    const std::vector<int> at = box(7, 0, 0, 10, 5, 2);
    ASSERT_EQ(reposition_dual_brackets(d, c.shift_x, c.shift_y, texts, 2, 1, 6, at.data()), 0);
    double left = 1e9, bottom = 1e9, right = -1e9;
    // The extent is gathered by hand because get_basic_tol_box accepts four lines and a bracket
    // has six.
    for (int i = 1; i <= 6; ++i) {
      const gco::graphics_line& l = d->graphics[i]->dim_graphics.dim_line;
      left = std::min({left, l.start.x, l.end.x});
      right = std::max({right, l.start.x, l.end.x});
      bottom = std::min({bottom, l.start.y, l.end.y});
    }
    EXPECT_NEAR(left, c.left, 1e-12) << c.shift_x << c.shift_y;
    EXPECT_NEAR(right - left, 10, 1e-12) << c.shift_x << c.shift_y;
    EXPECT_NEAR(bottom, c.bottom, 1e-12) << c.shift_x << c.shift_y;
  }
  EXPECT_TRUE(logged("     : 1 2 3  4 5 6\n"));
  // The record from the last case already holds seven graphics, so this bracket lands at indices 8
  // to 13 behind another loose line.
  const std::vector<int> at = box(7, 0, 0, 10, 5, 2);
  EXPECT_EQ(reposition_dual_brackets(d, 1, 1, texts, 2, 1, 4, at.data()), -1);
  EXPECT_TRUE(logged("ERROR: Unexpected dim2 dual bracket graphics (4 - 6 expected)\n"));
  // The text to place against must be one of the texts.
  EXPECT_EQ(reposition_dual_brackets(d, 1, 1, texts, 2, 2, 6, at.data()), -1);
  EXPECT_TRUE(logged("ERROR: No text 2 (of 2) to reposition dual brackets against\n"));
  EXPECT_EQ(x_of(at[0]), 0);
}

}  // namespace
