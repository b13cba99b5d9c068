// The PMI text frame classes: note layout and the three glyph strokers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/generic_buffers.h"
#include "pmi/stroke/builtin_glyphs.h"
#include "pmi/stroke/pmi_records.h"
#include "pmi/stroke/pmi_tess_frame.h"
#include "stroke_test_support.h"

namespace {

using stroke_test::StrokeFontTest;

// Opens the glyph strokers to the tests.
class open_frame : public PMITessFrame_GCO {
 public:
  using PMITessFrame_GCO::_getPolylineForGcoChar;
  using PMITessFrame_GCO::_getPolylineForSymbol2;
  using PMITessFrame_GCO::_getPolylineForUTF8;
  using PMITessFrame_GCO::PMITessFrame_GCO;
  // The tests call the three strokers directly, so this override does no layout and leaves both
  // buffers untouched.
  int createPolylines(Generic_Short_Buffer&, Generic_Float_Buffer&) override { return 1; }
};

std::vector<int> ends_of(const Generic_Short_Buffer& b) {
  std::vector<int> v;
  for (int i = 0; i < b.getCount(); ++i) v.push_back(b.getItem(i));
  return v;
}

// Built-in glyph (font, character) as (x, y) pairs.
std::vector<double> builtin(int font, char c) {
  // Fonts count from 1 and hold 96 characters each, starting at the blank. 'A' in font 1 is glyph
  // 0 + 65 - 32 = 33, and 'M' in font 9 is 8 * 96 + 45 = 813. The start offsets count single
  // numbers, not points, so the slice is x, y, x, y. A font below 1 or a character below 32 would
  // index the wrong glyph or fall before the table.
  const builtin_glyph_tables& t = builtin_glyphs();
  const int i = (font - 1) * 96 + c - 32;
  return std::vector<double>(t.coords.begin() + t.point_start[i], t.coords.begin() + t.point_start[i + 1]);
}

// The largest x serves as the glyph's width when the next pen position is worked out. The search
// starts at 0, so an empty glyph gives 0.
double largest_x(const std::vector<double>& g) {
  double m = 0;
  for (size_t k = 0; k < g.size(); k += 2) m = std::fmax(m, g[k]);
  return m;
}

PMIAttrNote note_of(const char* text, float height, float width_factor, int alignment) {
  PMIAttrNote n;
  n.text = text;
  n.settings.char_height = height;
  n.settings.width_factor = width_factor;
  n.alignment = alignment;
  return n;
}

// Key and value pairs in the form a note frame takes as its generic attributes. generic points
// into pairs, and pairs point into the strings, so the object must outlive every use of generic
// and must not be copied.
struct pair_list {
  std::vector<std::string> keys, values;
  std::vector<pmi_attr_pair> pairs;
  PMIAttrGeneric generic;
  pair_list(std::initializer_list<std::pair<const char*, const char*>> kv) {
    for (const auto& p : kv) {
      keys.push_back(p.first);
      values.push_back(p.second);
    }
    // The pointers are taken only after both string lists are complete. Taken in the first loop,
    // they would dangle as soon as a list grew and moved its strings.
    for (size_t i = 0; i < keys.size(); ++i) pairs.push_back({keys[i].data(), values[i].data(), 0});
    generic.pairs = pairs.data();
    generic.npairs = static_cast<int>(pairs.size());
  }
};

TEST_F(StrokeFontTest, AbInBuiltInFontOne) {
  build_font_file_table(nullptr);
  PMIAttrNote n = note_of("AB", 10.0f, 1.0f, 3);
  PMITessNoteFrame_GCO frame(n);
  Generic_Short_Buffer ends;
  Generic_Float_Buffer pts;
  EXPECT_EQ(frame.createPolylines(ends, pts), 1);
  const std::vector<int> e = ends_of(ends);
  ASSERT_GE(e.size(), 4u);
  // The ends are running point counts that start with 0, so 0, 2, 4, 6 means three strokes of two
  // points each for 'A'.
  EXPECT_EQ(std::vector<int>(e.begin(), e.begin() + 4), (std::vector<int>{0, 2, 4, 6}));
  // 'A' at P = 0.2, from the glyph's own values: (0.454545, 1.0) first.
  EXPECT_NEAR(pts.getItem(0), (0.454545 + 0.2) * 10, 1e-4);
  EXPECT_NEAR(pts.getItem(1), 10.0, 1e-4);
  // 'B' at P = 0.2 + 0.818182 + 0.2.
  const std::vector<double> b = builtin(1, 'B');
  // Pins the width of 'A' that the expected pen position of 'B' below is built from.
  EXPECT_NEAR(largest_x(builtin(1, 'A')), 0.818182, 1e-6);
  // The six points of 'A' fill numbers 0 to 11, so 'B' starts at 12. Its pen position is 0.2 +
  // 0.818182 + 0.2 = 1.218182, in units of the character height.
  EXPECT_NEAR(pts.getItem(12), (b[0] + 0.2 + 0.818182 + 0.2) * 10, 1e-4);
  EXPECT_NEAR(pts.getItem(13), b[1] * 10, 1e-4);
  // Points are counted here as single numbers, but in the ends as pairs, hence 12 + size in one
  // and 6 + size / 2 in the other.
  EXPECT_EQ(pts.getCount(), static_cast<int>(12 + b.size()));
  EXPECT_EQ(e.back(), static_cast<int>(6 + b.size() / 2));
}

TEST_F(StrokeFontTest, CircleThenSmallRaisedM) {
  build_font_file_table(nullptr);
  // The inline controls draw a circle and switch to built-in font 9 for the M. The hex escape ends
  // at '>', which is no hex digit.
  PMIAttrNote n = note_of("<c><F\x09>M", 10.0f, 1.0f, 3);
  PMITessNoteFrame_GCO frame(n);
  Generic_Short_Buffer ends;
  Generic_Float_Buffer pts;
  frame.createPolylines(ends, pts);
  const std::vector<int> e = ends_of(ends);
  ASSERT_GE(e.size(), 3u);
  // The circle is one stroke of 13 points, the last repeating the first. It fills numbers 0 to 25,
  // so its closing point is at 24 and the M starts at 26.
  EXPECT_EQ(e[1], 13);
  EXPECT_NEAR(pts.getItem(0), (0.2 + 0.568182) * 10, 1e-4);
  EXPECT_NEAR(pts.getItem(1), 0.977273 * 10, 1e-4);
  EXPECT_NEAR(pts.getItem(24), pts.getItem(0), 1e-6);  // closed
  const std::vector<double> m = builtin(9, 'M');
  // After the circle P = 0.4; the M is scaled 0.7 about its centre and raised by 0.25.
  for (size_t k = 0; k < m.size(); k += 2) {
    // For a glyph x of 0.5 this gives (0.35 - 0.15 + 0.4) * 10 = 6.
    EXPECT_NEAR(pts.getItem(26 + k), (0.7 * m[k] - 0.15 + 0.4) * 10, 1e-4);
    EXPECT_NEAR(pts.getItem(27 + k), (0.7 * m[k + 1] - 0.15 + 0.25) * 10, 1e-4);
  }
  // The exact total shows that the font control itself adds no points.
  EXPECT_EQ(pts.getCount(), static_cast<int>(26 + m.size()));
}

TEST_F(StrokeFontTest, VerticalOrientationRotatesUnlessViewReferenced) {
  build_font_file_table(nullptr);
  PMIAttrNote n = note_of("A", 10.0f, 1.0f, 3);
  Generic_Short_Buffer e0, e1, e2;
  Generic_Float_Buffer plain, turned, view;
  // Each frame gets buffers of its own, because the strokers append to what a buffer already
  // holds.
  PMITessNoteFrame_GCO(n).createPolylines(e0, plain);
  // TEXT_ANGLE is in radians, as the cosines and sines below take 0.5 directly.
  pair_list vertical{{"ORIENTATION", "VERTICAL"}, {"TEXT_ANGLE", "0.5"}};
  PMITessNoteFrame_GCO(n, &vertical.generic).createPolylines(e1, turned);
  pair_list by_view{{"ORIENTATION", "VERTICAL"}, {"TEXT_ANGLE", "0.5"}, {"ORIENTATION_REF", "VIEW"}};
  PMITessNoteFrame_GCO(n, &by_view.generic).createPolylines(e2, view);
  // The counts are asserted first, so that the loop cannot read past a shorter result.
  ASSERT_EQ(plain.getCount(), 12);
  ASSERT_EQ(turned.getCount(), 12);
  for (int k = 0; k < 12; k += 2) {
    const double x = plain.getItem(k), y = plain.getItem(k + 1);
    // The turn is clockwise about the frame's origin: a point (0, 10) would go to about (4.79,
    // 8.78).
    EXPECT_NEAR(turned.getItem(k), x * std::cos(0.5) + y * std::sin(0.5), 1e-4);
    EXPECT_NEAR(turned.getItem(k + 1), y * std::cos(0.5) - x * std::sin(0.5), 1e-4);
    EXPECT_FLOAT_EQ(view.getItem(k), plain.getItem(k));
    EXPECT_FLOAT_EQ(view.getItem(k + 1), plain.getItem(k + 1));
  }
}

TEST_F(StrokeFontTest, BlanksMoveThePenOnly) {
  build_font_file_table(nullptr);
  ASSERT_EQ(load(-2, {65, 9633}), 0);  // no glyph for the blank
  open_frame f;
  Generic_Short_Buffer ends;
  Generic_Float_Buffer pts;
  const float H = 10.0f, W = 5.0f;
  float pos = 1.0f;
  EXPECT_EQ(f._getPolylineForGcoChar(' ', -2, pos, H, W, ends, pts, 0.0f, 1.0f), 0);
  // The pen position is passed by reference and moves by 0.5 for the blank and 0.2 for the gap,
  // from 1.0 to 1.7. It is set back before each stroker so that all three start alike.
  EXPECT_FLOAT_EQ(pos, 1.0f + 0.5f + 0.2f);
  pos = 1.0f;
  EXPECT_EQ(f._getPolylineForUTF8(" ", -2, pos, H, W, ends, pts, 0.0f, 1.0f), 0);
  EXPECT_FLOAT_EQ(pos, 1.7f);
  pos = 1.0f;
  EXPECT_EQ(f._getPolylineForSymbol2(' ', 1, pos, H, W, ends, pts, 0.0f, 1.0f), 1);  // built-in glyph 0
  EXPECT_FLOAT_EQ(pos, 1.7f);
  // Not even a leading 0 is written: the strokers add only the ends of strokes they draw.
  EXPECT_EQ(ends.getCount(), 0);
  EXPECT_EQ(pts.getCount(), 0);
}

TEST_F(StrokeFontTest, FontMinusTwoStrokesOnlyTheFirstCharacter) {
  build_font_file_table(nullptr);
  ASSERT_EQ(load(-2, {65, 66, 9633}), 0);
  PMIAttrNote n = note_of("AB", 10.0f, 1.0f, 3);
  PMITessNoteFrame_GCO frame(n);
  // The font is chosen after construction, so createPolylines must read font_id when it runs.
  frame.font_id = -2;
  Generic_Short_Buffer ends;
  Generic_Float_Buffer pts;
  frame.createPolylines(ends, pts);
  EXPECT_EQ(ends_of(ends), (std::vector<int>{0, 2, 4, 6}));
  EXPECT_EQ(pts.getCount(), 12);
  // The data file has 0.455 where built-in font 1 has 0.454545. That gives 6.55 against 6.54545,
  // far enough apart for the tolerance to show which glyph was used.
  EXPECT_NEAR(pts.getItem(0), (0.455 + 0.2) * 10, 1e-4);  // the data file's 'A'
}

TEST_F(StrokeFontTest, MissingGlyphsAndFonts) {
  build_font_file_table(nullptr);
  open_frame f;
  Generic_Short_Buffer ends;
  Generic_Float_Buffer pts;
  float pos = 2.0f;
  // Built-in fonts end at character 127, so 200 has no glyph. There is no substitute square here,
  // unlike the file fonts below.
  EXPECT_EQ(f._getPolylineForSymbol2(200, 3, pos, 10, 10, ends, pts, 0, 1), -1);
  EXPECT_TRUE(log_.has("Error - unable to find symbol '200' in font file"));
  EXPECT_EQ(f._getPolylineForGcoChar('A', -3, pos, 10, 10, ends, pts, 0, 1), -1);
  EXPECT_TRUE(log_.has("ERROR: Font id -3 not found in stroking data files"));
  // Neither failure may move the pen, or the characters after it would be displaced.
  EXPECT_FLOAT_EQ(pos, 2.0f);
  EXPECT_EQ(pts.getCount(), 0);
  // A glyph the font lacks: the unfilled square, with both lines.
  ASSERT_EQ(load(-2, {65, 9633}), 0);
  // The fallback needs 9633 among the loaded glyphs, which is why the load asks for it beside 65.
  // The call then counts as drawn and returns 1.
  EXPECT_EQ(f._getPolylineForGcoChar('Z', -2, pos, 10, 10, ends, pts, 0, 1), 1);
  EXPECT_TRUE(log_.has("Error - unable to find unicode '90' in font file"));
  EXPECT_TRUE(log_.has("- using default 'unfilled square' symbol '9633' instead"));
  // The square is one stroke of five points. The leading 0 seen in whole notes is absent, since
  // the stroker was called on an empty buffer.
  EXPECT_EQ(ends_of(ends), (std::vector<int>{5}));
}

TEST_F(StrokeFontTest, TwoLinesInAFrameOfTwoHeightsTakeVFromTheFrame) {
  build_font_file_table(nullptr);
  PMIAttrNote n = note_of("A\nA", 10.0f, 1.0f, 3);
  pair_list frame_height{{"FRAME_HEIGHT", "20"}};
  Generic_Short_Buffer ends;
  Generic_Float_Buffer pts;
  PMITessNoteFrame_GCO(n, &frame_height.generic).createPolylines(ends, pts);
  // S = 0.5, U = 20 - 10 = 10, V = (10 - 20) < 0 -> (20 - 20) / 1 = 0: S 0; Y0 = -0.5.
  ASSERT_EQ(pts.getCount(), 24);
  // The first line's top lands at y = 5 and the second line's at y = -5, one character height
  // lower. Number 13 is the first y of the second 'A', after the 12 numbers of the first.
  EXPECT_NEAR(pts.getItem(1), (1.0 - 0.5) * 10, 1e-4);
  EXPECT_NEAR(pts.getItem(13), (1.0 - 0.5 - 1.0) * 10, 1e-4);
  EXPECT_NEAR(pts.getItem(12), pts.getItem(0), 1e-5);  // both lines start at X0
}

TEST_F(StrokeFontTest, EndsStopAt32767Points) {
  build_font_file_table(nullptr);
  open_frame f;
  Generic_Short_Buffer ends;
  Generic_Float_Buffer pts;
  // A stroker goes on counting from the last end in the buffer. With 32765 there, the six points
  // of 'A' would reach 32771, which a short cannot hold.
  ends.addTo(32765);
  float pos = 0.5f;
  EXPECT_EQ(f._getPolylineForSymbol2('A', 1, pos, 10, 10, ends, pts, 0, 1), -1);
  EXPECT_TRUE(log_.has("ERROR : more than 32767 stroked points - character 65 not drawn"));
  // A refused character leaves the pen and both buffers as they were; no part of the glyph is
  // kept.
  EXPECT_FLOAT_EQ(pos, 0.5f);
  EXPECT_EQ(ends.getCount(), 1);
  EXPECT_EQ(pts.getCount(), 0);
  ends.clear();
  // 32761 + 6 is exactly 32767, the largest end allowed, so this 'A' is still drawn.
  ends.addTo(32761);
  EXPECT_EQ(f._getPolylineForSymbol2('A', 1, pos, 10, 10, ends, pts, 0, 1), 1);
  EXPECT_EQ(ends.getItem(ends.getCount() - 1), 32767);
}

TEST_F(StrokeFontTest, NoteWithoutTextOrHeightDrawsNothing) {
  build_font_file_table(nullptr);
  PMIAttrNote none = note_of(nullptr, 10.0f, 1.0f, 3);
  PMIAttrNote flat = note_of("A", 0.0f, 1.0f, -1);
  Generic_Short_Buffer ends;
  Generic_Float_Buffer pts;
  // Having nothing to draw is no error: the result is still 1, as for a note with text.
  EXPECT_EQ(PMITessNoteFrame_GCO(none).createPolylines(ends, pts), 1);
  EXPECT_EQ(ends.getCount(), 0);
  EXPECT_EQ(PMITessNoteFrame_GCO(flat).createPolylines(ends, pts), 1);
  EXPECT_EQ(pts.getCount(), 0);
  EXPECT_TRUE(log_.has("gives no text layout - nothing stroked"));
}

TEST_F(StrokeFontTest, MappingInForceTakesBytesAsGcoCharacters) {
  build_font_file_table(write_data(inst_.path + "/m.txt", "MONO ENGLISH\n").c_str());
  // The load succeeds although the file lacks 176; the gap only shows when the character is
  // stroked.
  ASSERT_EQ(load(-5, {65, 176, 9633}), 0);  // no degree glyph in the file
  PMIAttrNote n = note_of("<c>A\x82", 10.0f, 1.0f, 3);
  PMITessNoteFrame_GCO frame(n);
  frame.font_id = -1;  // no font of its own: the run's default font, -5
  Generic_Short_Buffer ends;
  Generic_Float_Buffer pts;
  frame.createPolylines(ends, pts);
  // Inline controls are plain characters here: '<', 'c' and '>' draw squares, then 'A',
  // and 130 (the degree sign) a square.
  EXPECT_TRUE(log_.has("Error - unable to find unicode '176' in font file"));
  // One leading 0, three squares for '<', 'c' and '>', three strokes for 'A' and one square for
  // the degree sign make 8 ends.
  EXPECT_EQ(ends.getCount(), 1 + 1 + 1 + 1 + 3 + 1);
}

}  // namespace

namespace {

TEST_F(StrokeFontTest, WithoutQvInstFileFontsFailAndBuiltInFontsDraw) {
  // The variable must be gone before the table is built, since the data file paths are formed from
  // it.
  unsetenv("QV_INST");
  build_font_file_table(nullptr);
  EXPECT_EQ(load(-5, {65, 9633}), -1);
  PMIAttrNote n = note_of("A", 10.0f, 1.0f, 3);
  Generic_Short_Buffer ends;
  Generic_Float_Buffer pts;
  PMITessNoteFrame_GCO frame(n);
  frame.font_id = 1;
  frame.createPolylines(ends, pts);
  // Built-in glyphs need no data file, so font 1 draws as usual.
  EXPECT_EQ(ends_of(ends), (std::vector<int>{0, 2, 4, 6}));
  frame.font_id = -5;
  Generic_Short_Buffer file_ends;
  Generic_Float_Buffer file_pts;
  frame.createPolylines(file_ends, file_pts);
  // A file font that was not loaded draws nothing; the frame does not fall back on a built-in
  // font.
  EXPECT_EQ(file_pts.getCount(), 0);
  EXPECT_TRUE(log_.has("ERROR: Font id -5 not found in stroking data files"));
}

}  // namespace
