// Label texts with graphic frames as NX rows: compartments side by side, row origins and
// the correction of a frame's start row, in both row forms.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/frame_text.h"
#include "testsupport/run_log_capture.h"
#include "ug_dim_text_fixture.h"

namespace {

void matching_prefs() { dimtext::set_text_prefs(3.5, 1.0 / 1.333, 1.0 / 1.5, 1, 1); }

gco::stxt* at(double x, double y, const char* text, gco::dim2_frame* frame = nullptr) {
  gco::stxt* s = dimtext::stxt(text, 1, 1, x, y);
  s->frame = frame;
  return s;
}

struct both_forms {
  int status1 = 0, status2 = 0;
  int last1 = -9, last2 = -9;
  text_row_table table;
  dim_text_rows list;
  text_row_origins o1, o2;
  both_forms(const gco::dimension2* d, char axis, int kind, int lines) {
    status1 = process_frame_text_ug(d, axis, kind, lines, &table, &last1, &o1);
    status2 = process_frame_text2_ug(d, axis, kind, lines, &list, &last2, &o2);
  }
  // Row r of the first form, checked to be the same in the second.
  std::string row(int r) const {
    const std::string a = r < static_cast<int>(table.size()) ? table[r] : "";
    const std::string b = r < static_cast<int>(list.size()) && list[r] ? *list[r] : "";
    EXPECT_EQ(a, b) << "row " << r;
    return a;
  }
};

TEST(UgFrameText, FirstSubTextMustBeThereAndAbsolute) {
  testsupport::run_log_capture log;
  dimtext::dim none;
  both_forms empty(none.d, 'y', 1, 1);
  EXPECT_EQ(empty.status1, -1);
  EXPECT_EQ(empty.status2, -1);
  EXPECT_TRUE(log.has("Error processing label, no text in text[0]\n"));
  dimtext::dim d;
  d.add(dimtext::block({dimtext::stxt("A", 1, 0)}));
  both_forms relative(d.d, 'y', 1, 1);
  EXPECT_EQ(relative.status1, -1);
  EXPECT_EQ(relative.status2, -1);
  EXPECT_EQ(relative.last1, -9);
  EXPECT_TRUE(log.has("Error processing label, expecting absolute origins\n"));
}

// Compartments on successive lines, a frame spanning three lines: one row.
TEST(UgFrameText, CompartmentsInOneRow) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  struct row {
    const char* name;
    std::vector<const char*> texts;  // one a line, 3.5 apart
    int kind, lines, block_graphics;  // -1: no block frame
    std::string expected;
  };
  const row cases[] = {
      {"three compartments", {"A", "B", "C"}, 1, 3, 3, "<&70><+>A<+><&80><+>B<+><&80><+>C<+><&90>"},
      {"an empty compartment", {"", "B", "C"}, 1, 3, 3, "<&70><+><&80><+>B<+><&80><+>C<+><&90>"},
      {"composite", {"A", "B"}, 2, 3, 2, "<&60><+>A<+><&80>B<+><&80>"},
      {"unknown kind as single", {"A", "B"}, 5, 3, 1, "<&70><+>A<+><&80><+>B<+>"},
      {"a fourth line closes", {"A", "B", "C", "D"}, 1, 3, -1,
       "<&70><+>A<+><&80><+>B<+><&80><+>C<+><&90>D<C><F>"},
      {"block frame of one graphic", {"A"}, 1, 3, 1, "<&70><+>A<+>"},
  };
  for (const row& c : cases) {
    dimtext::dim d;
    std::vector<gco::stxt*> subs;
    for (size_t i = 0; i < c.texts.size(); ++i)
      subs.push_back(at(10.0, 50.0 - 3.5 * static_cast<double>(i), c.texts[i], dimtext::frame(-1)));
    gco::Gco_char_block2* b = d.add(dimtext::block(subs));
    if (c.block_graphics >= 0) b->frame = dimtext::frame(-1, std::vector<int32_t>(c.block_graphics, 0));
    both_forms f(d.d, 'y', c.kind, c.lines);
    EXPECT_EQ(f.status1, 0) << c.name;
    EXPECT_EQ(f.status2, 0) << c.name;
    EXPECT_EQ(f.last1, 0) << c.name;
    EXPECT_EQ(f.row(0), c.expected) << c.name;
  }
  EXPECT_TRUE(log.has("Possible error - frame type 5 unrecognised, assuming single \n"));
}

// Three lines down outside a frame: two empty rows between, their origins at thirds of
// the way from the row before to the row after.
TEST(UgFrameText, StepOfThreeLines) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  dimtext::dim d;
  d.add(dimtext::block({at(30.0, 50.0, "A"), at(12.0, 50.0 - 3 * 3.5, "B")}));
  both_forms f(d.d, 'y', 1, 1);
  ASSERT_EQ(f.status1, 0);
  ASSERT_EQ(f.status2, 0);
  EXPECT_EQ(f.last1, 3);
  EXPECT_EQ(f.last2, 3);
  EXPECT_EQ(f.row(0), "A<C><F>");
  EXPECT_EQ(f.row(1), "");
  EXPECT_EQ(f.row(3), "B<C><F>");
  for (const text_row_origins* o : {&f.o1, &f.o2}) {
    ASSERT_EQ(o->size(), 100u);
    const double expected[4][2] = {{30.0, 50.0}, {24.0, 46.5}, {18.0, 43.0}, {12.0, 39.5}};
    for (int r = 0; r < 4; ++r) {
      EXPECT_NEAR((*o)[r][0], expected[r][0], 1e-12) << r;
      EXPECT_NEAR((*o)[r][1], expected[r][1], 1e-12) << r;
    }
  }
}

TEST(UgFrameText, TextTypeChangeClosesTheFrame) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  dimtext::dim d;
  d.add(dimtext::block({at(10.0, 50.0, "10", dimtext::frame(-1))}, 0, 0, 'l', 'b', 0, 1));
  d.add(dimtext::block({dimtext::stxt("MM", 1, 0)}, 20.0, 50.0, 'l', 'b', 0, 5));
  both_forms f(d.d, 'y', 1, 1);
  EXPECT_EQ(f.status1, 0);
  EXPECT_EQ(f.row(0), "<&70><+>10<&90>MM<C><F>");
}

// The frame's start row takes its position from the frame line only when a later
// sub-text continues the frame on the same line.
TEST(UgFrameText, StartRowCorrection) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  struct row {
    const char* name;
    char axis;
    int kind;
    double x1, y1;  // the second sub-text
    int graphic;    // the first sub-text's frame graphic
    double form1[2], form2[2];
  };
  // Frame line (8, 53) to (40, 48): along y f1 = 8, f2 = 48; along x f1 = 53, f2 = 40.
  const row cases[] = {
      {"single y", 'y', 1, 20.0, 49.8, 0, {8, 48}, {8, 50}},
      {"composite y", 'y', 2, 20.0, 49.8, 0, {8, 48}, {8, 49.8}},
      {"single x", 'x', 1, 10.2, 30.0, 0, {40, 53}, {10, 53}},
      {"composite x", 'x', 2, 10.2, 30.0, 0, {40, 53}, {10.2, 53}},
      {"single, no frame line", 'y', 1, 20.0, 49.8, 3, {10, 50}, {10, 50}},
      // Without a frame line there is no f2 to take: the row keeps the sub-text's y.
      {"composite, no frame line", 'y', 2, 20.0, 49.8, 3, {10, 49.8}, {10, 49.8}},
      {"not a frame line", 'y', 1, 20.0, 49.8, 1, {10, 50}, {10, 50}},
      {"next line: no correction", 'y', 1, 20.0, 46.5, 0, {10, 50}, {10, 50}},
  };
  for (const row& c : cases) {
    dimtext::dim d;
    d.graphic(4, 0, 8.0, 53.0, 40.0, 48.0);
    d.graphic(2, 0, 8.0, 53.0, 40.0, 48.0);
    d.add(dimtext::block({at(10.0, 50.0, "A", dimtext::frame(-1, {c.graphic})),
                          at(c.x1, c.y1, "B", dimtext::frame(-1))}));
    both_forms f(d.d, c.axis, c.kind, 3);
    ASSERT_EQ(f.status1, 0) << c.name;
    ASSERT_EQ(f.status2, 0) << c.name;
    EXPECT_DOUBLE_EQ(f.o1[0][0], c.form1[0]) << c.name;
    EXPECT_DOUBLE_EQ(f.o1[0][1], c.form1[1]) << c.name;
    EXPECT_DOUBLE_EQ(f.o2[0][0], c.form2[0]) << c.name;
    EXPECT_DOUBLE_EQ(f.o2[0][1], c.form2[1]) << c.name;
  }
}

// A row that would pass 132 characters or the hundredth row ends the label with -1.
TEST(UgFrameText, FailedAppendFails) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  dimtext::dim wide;
  wide.add(dimtext::block({at(10.0, 50.0, std::string(140, 'x').c_str())}));
  both_forms f(wide.d, 'y', 1, 1);
  EXPECT_EQ(f.status1, -1);
  EXPECT_EQ(f.status2, 0);  // the growing rows have no width limit
  dimtext::dim deep;
  deep.add(dimtext::block({at(10.0, 500.0, "A"), at(10.0, 500.0 - 3.5 * 120, "B")}));
  both_forms g(deep.d, 'y', 1, 1);
  EXPECT_EQ(g.status1, -1);
  EXPECT_EQ(g.status2, -1);
  EXPECT_TRUE(log.has("Warning : GCO Dimension Text has too many Rows\n"));
}

// Generated labels: no row past the table, rows within 132 characters, nothing read or
// written out of bounds (run under ASan).
TEST(UgFrameText, GeneratedLabelsStayInBounds) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  std::mt19937 rng(124);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  for (int round = 0; round < 300; ++round) {
    dimtext::dim d;
    for (int g = pick(4); g > 0; --g) d.graphic(pick(8), pick(2), pick(50), pick(50), pick(50), pick(50));
    for (int t = 1 + pick(4); t > 0; --t) {
      std::vector<gco::stxt*> subs;
      for (int i = pick(12); i >= 0; --i) {
        std::string text;
        for (int c = pick(pick(5) == 0 ? 150 : 10); c > 0; --c) text += static_cast<char>(32 + pick(95));
        gco::stxt* s = dimtext::stxt(text, 1 + pick(6), pick(4), pick(60), pick(60), 0.5 + pick(4));
        s->params.line_spacing = pick(3) * 0.8;
        if (pick(2)) {
          std::vector<int32_t> refs;
          for (int r = pick(3); r > 0; --r) refs.push_back(pick(6) - 1);
          s->frame = dimtext::frame(pick(3) - 1, refs);
        }
        if (pick(5) == 0) s->score = dimtext::score(pick(3));
        subs.push_back(s);
      }
      gco::Gco_char_block2* b = d.add(dimtext::block(subs, pick(60), pick(60), 'l', 'b', 0, pick(6)));
      if (pick(3) == 0) b->frame = dimtext::frame(-1, std::vector<int32_t>(pick(4), 0));
    }
    const char axis = "xyn"[pick(3)];
    both_forms f(d.d, axis, pick(4), pick(5));
    if (f.status1 == 0) {
      EXPECT_GE(f.last1, 0);
      EXPECT_LT(f.last1, 100);
    }
    if (f.status2 == 0) {
      EXPECT_LT(f.last2, 100);
    }
    for (const std::string& r : f.table) EXPECT_LE(r.size(), 132u);
    EXPECT_LE(f.list.size(), 100u);
  }
}

}  // namespace
