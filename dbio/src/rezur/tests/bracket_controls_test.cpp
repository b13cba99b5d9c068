// Control brackets of dimension text lines: letter cuts and the missing bracket, with the
// lines written to the run log, and splitting a main line at a height or width control.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/tests/support/debug_log_test.h"
#include "dbio/src/rezur/text/bracket_controls.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

// Feeds normalise_bracket_controls a table of texts with the expected text, return code and log
// output, and runs split_main_text_line on small vectors of heap-allocated lines. line_of fills
// the lines with recognisable values so that a split can be checked field by field, and
// owned_lines frees them, including the line a split adds. Log output is checked through log()
// from the base fixture.
class BracketControls : public rezur_test::debug_log_test {};

// Deletes whatever v holds when the test leaves its scope, also when a failed ASSERT returns
// early. Tails inserted by a split are in v by then and go with the rest.
struct owned_lines {
  std::vector<text_4x*> v;
  ~owned_lines() {
    for (text_4x* t : v) delete t;
  }
};

// The caller owns the returned line. segment_type, proportional and angle are not set here; a test
// that depends on one of them sets it itself.
text_4x* line_of(const std::string& s) {
  text_4x* t = new text_4x;
  t->string = s;
  t->font = 3;
  t->justification = 'c';
  t->vjustification = 'm';
  t->mirror = 'x';
  t->height = 5.0;
  t->second_size = 0.7;
  t->slant = 0.1;
  t->width = 1.5;
  t->line_spacing = 1.4;
  t->chars[0] = 'P';
  t->chars[1] = 'Q';
  t->point[0] = 10.0;
  t->point[1] = 20.0;
  t->point[2] = 0.5;
  return t;
}

}  // namespace

TEST_F(BracketControls, TextsInAndOut) {
  // "[HW]" plus 249 letters is 253 characters, and the cut adds "][" to reach 255. With all 250
  // letters it would reach 256, so that row keeps its text and returns -1.
  const std::string long_tail(250, 'a');
  struct row {
    std::string in;
    std::string out;
    int rc;
    std::string logged;
  } rows[] = {
      {"[HW]ABC", "[H][W]ABC", 0, ""},
      {"[FH2]", "[F][H2]", 0, ""},
      // only the second letter of a bracket is cut in one pass
      {"[ABC]", "[A][BC]", 0, ""},
      {"AB[H2]CD", "AB[H2]CD", 0, ""},
      {"[1.5H]", "[1.5H]", 0, ""},
      {"", "", 0, ""},
      {"[F9ABC", "[F9][ABC]", 0, "INFO : inserting bracket at end '[F9][ABC' => '[F9][ABC]'\n"},
      {"F9]ABC", "[F9]ABC", 0, "INFO : inserting bracket at start 'F9]ABC' => '[F9]ABC'\n"},
      {"[F9]x[HW", "[F9]x[H][W]", 0,
       "INFO : inserting bracket at end '[F9]x[H][W' => '[F9]x[H][W]'\n"},
      {"A[F", "A[F]", 0, "INFO : inserting bracket at end 'A[F' => 'A[F]'\n"},
      {"[1[2", "[1[2", 0, "INFO : Mis- matching square brackets in string '[1[2'\n"},
      {"]]AB", "]]AB", 0, "INFO : Mis- matching square brackets in string ']]AB'\n"},
      // a cut that reaches 255 characters is made; one that passes it is refused whole
      {"[HW]" + long_tail.substr(1), "[H][W]" + long_tail.substr(1), 0, ""},
      {"[HW]" + long_tail, "[HW]" + long_tail, -1,
       "INFO : control brackets not normalised, text would pass 255 characters '[HW]" + long_tail +
           "'\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.in);
    // The log grows from row to row, so only the text added after this point is compared. An empty
    // expected string therefore proves that the row logged nothing.
    const std::string before = log();
    text_4x t;
    t.string = r.in;
    t.segment_type = 2;
    // No text has this length, so a call that leaves it unset is caught. The refused row must
    // report its length too, that of the unchanged text.
    int length = -7;
    EXPECT_EQ(normalise_bracket_controls(&t, &length), r.rc);
    EXPECT_EQ(t.string, r.out);
    EXPECT_EQ(length, (int)r.out.size());
    EXPECT_EQ(t.segment_type, 2);
    EXPECT_EQ(log().substr(before.size()), r.logged);
  }
  EXPECT_EQ(normalise_bracket_controls(nullptr, nullptr), -1);
}

TEST_F(BracketControls, SplitFixedSpacingMovesByCharacterWidths) {
  owned_lines m;
  // The line to split sits between two others, which shows that the tail goes in directly after it
  // and "last" moves from index 2 to 3.
  m.v = {line_of("first"), line_of("AB[H2]CD"), line_of("last")};
  m.v[1]->proportional = 0;
  m.v[1]->angle = 0.0;
  // the given advance is not used for a fixed-spacing line
  ASSERT_EQ(split_main_text_line(&m.v, 1, 2, 8.0, 2.5, 2, 7.0), 0);
  ASSERT_EQ(m.v.size(), 4u);
  EXPECT_EQ(m.v[0]->string, "first");
  EXPECT_EQ(m.v[1]->string, "AB");
  EXPECT_EQ(m.v[3]->string, "last");
  const text_4x& a = *m.v[1];
  const text_4x& b = *m.v[2];
  EXPECT_EQ(b.string, "[H2]CD");
  EXPECT_DOUBLE_EQ(b.height, 8.0);
  EXPECT_DOUBLE_EQ(b.width, 2.5);
  // Two characters stay in front of the cut, each 1.5 wide by the split line's own width: 10 + 2 *
  // 1.5 = 13. The new width 2.5 would give 15 and the advance 7.0 would give 17.
  EXPECT_DOUBLE_EQ(b.point[0], 13.0);
  EXPECT_DOUBLE_EQ(b.point[1], 20.0);
  EXPECT_DOUBLE_EQ(b.point[2], 0.5);
  // everything else as the split line
  EXPECT_EQ(b.font, 3);
  EXPECT_EQ(b.justification, 'c');
  EXPECT_EQ(b.vjustification, 'm');
  EXPECT_EQ(b.proportional, 0);
  EXPECT_EQ(b.mirror, 'x');
  EXPECT_DOUBLE_EQ(b.second_size, 0.7);
  EXPECT_DOUBLE_EQ(b.slant, 0.1);
  EXPECT_DOUBLE_EQ(b.line_spacing, 1.4);
  EXPECT_EQ(b.chars[0], 'P');
  EXPECT_EQ(b.chars[1], 'Q');
  // the split line keeps its own height, width and point
  EXPECT_DOUBLE_EQ(a.height, 5.0);
  EXPECT_DOUBLE_EQ(a.width, 1.5);
  EXPECT_DOUBLE_EQ(a.point[0], 10.0);
}

TEST_F(BracketControls, SplitProportionalMovesByAdvanceAlongTheAngle) {
  owned_lines m;
  m.v = {line_of("XY[W2]Z")};
  m.v[0]->proportional = 1;
  m.v[0]->angle = std::atan(1.0) * 2;  // text running up the sheet
  ASSERT_EQ(split_main_text_line(&m.v, 0, 2, 5.0, 3.0, 2, 2.5), 0);
  ASSERT_EQ(m.v.size(), 2u);
  EXPECT_EQ(m.v[0]->string, "XY");
  EXPECT_EQ(m.v[1]->string, "[W2]Z");
  EXPECT_NEAR(m.v[1]->point[0], 10.0, 1e-12);
  // At a right angle the advance goes wholly into y: 20 + 2.5 = 22.5. The cosine is only nearly
  // zero in floating point, hence the tolerance on x.
  EXPECT_NEAR(m.v[1]->point[1], 22.5, 1e-12);
  // a split at the end leaves an empty line after it
  ASSERT_EQ(split_main_text_line(&m.v, 1, 5, 5.0, 3.0, 0, 0.0), 0);
  EXPECT_EQ(m.v[1]->string, "[W2]Z");
  EXPECT_EQ(m.v[2]->string, "");
}

TEST_F(BracketControls, SplitSegmentTypes) {
  struct row {
    int type;
    int tail_type;
  } rows[] = {{2, 2}, {0, 0}, {5, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    owned_lines m;
    m.v = {line_of("ABCD")};
    m.v[0]->segment_type = r.type;
    ASSERT_EQ(split_main_text_line(&m.v, 0, 1, 1.0, 1.0, 1, 1.0), 0);
    EXPECT_EQ(m.v[0]->segment_type, r.type);
    // The head keeps its type in each row, while the tail of a type 5 line becomes type 0.
    EXPECT_EQ(m.v[1]->segment_type, r.tail_type);
  }
}

TEST_F(BracketControls, SplitRefusedLeavesTheLinesAsTheyWere) {
  owned_lines m;
  m.v = {line_of("AB"), line_of("CDE")};
  struct row {
    int index;
    int position;
  } rows[] = {{-1, 0}, {2, 0}, {1, 4}, {1, -1}, {0, 3}};
  // Index 2 is one past the two lines, and positions 4 and 3 are one past the ends of "CDE" and
  // "AB". A position equal to the length is still accepted, as the proportional test shows.
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.index) + " " + std::to_string(r.position));
    EXPECT_EQ(split_main_text_line(&m.v, r.index, r.position, 1.0, 1.0, 1, 1.0), -1);
    ASSERT_EQ(m.v.size(), 2u);
    EXPECT_EQ(m.v[0]->string, "AB");
    EXPECT_EQ(m.v[1]->string, "CDE");
  }
  EXPECT_EQ(split_main_text_line(nullptr, 0, 0, 1.0, 1.0, 1, 1.0), -1);
  // A null entry inside the vector is refused like a null vector, and no tail is added.
  std::vector<text_4x*> holes = {nullptr};
  EXPECT_EQ(split_main_text_line(&holes, 0, 0, 1.0, 1.0, 1, 1.0), -1);
  EXPECT_EQ(holes.size(), 1u);
}
