// Note records, note stroking into generic records, and sub-text stroking.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/generic_buffers.h"
#include "gco/records/dimension2.h"
#include "pmi/stroke/builtin_glyphs.h"
#include "pmi/stroke/pmi_records.h"
#include "pmi/stroke/pmi_tess_frame.h"
#include "pmi/stroke/stroke_stxt.h"
#include "stroke_test_support.h"

namespace {

using stroke_test::codes_of;
using stroke_test::make_dim2;
using stroke_test::make_stxt;
using stroke_test::StrokeFontTest;

TEST(NoteAxes, RotateAndCombine) {
  double P[3] = {1, 0, 0}, Q[3] = {0, 1, 0}, R[3] = {0, 0, 1};
  // A zero angle must leave the axes exactly as they are, hence the exact comparisons.
  rotate_axes_by_angle(P, Q, R, 0.0);
  EXPECT_EQ(P[0], 1.0);
  EXPECT_EQ(Q[1], 1.0);
  // P and Q are changed in place: a quarter turn about R takes P to the old Q, and Q to the
  // negative of the old P.
  rotate_axes_by_angle(P, Q, R, 1.5707963);
  EXPECT_NEAR(P[0], 0, 1e-7);
  EXPECT_NEAR(P[1], 1, 1e-7);
  EXPECT_NEAR(Q[0], -1, 1e-7);
  EXPECT_NEAR(Q[1], 0, 1e-7);
  EXPECT_EQ(R[2], 1.0);
  const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
  double x, y, z;
  // The result is 2 * X + 3 * Y + 0 * Z, one component per output pointer.
  combine_axes(2, 3, 0, X, Y, Z, &x, &y, &z);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(y, 3.0);
  EXPECT_EQ(z, 0.0);
}

// Strokes one point (0.5, 0.25) in one polyline.
class one_point_frame : public PMITessNoteFrame_GCO {
 public:
  using PMITessNoteFrame_GCO::PMITessNoteFrame_GCO;
  int createPolylines(Generic_Short_Buffer& ends, Generic_Float_Buffer& points) override {
    // Ends are running point counts behind a leading 0. The 0 is added just once, so a second call
    // on the same buffers extends {0, 1} to {0, 1, 2}.
    if (ends.getCount() == 0) ends.addTo(0);
    ends.addTo(static_cast<int16_t>(ends.getItem(ends.getCount() - 1) + 1));
    points.addTo(0.5f);
    points.addTo(0.25f);
    return 1;
  }
};

TEST(NoteRecords, OnePointNoteIntoModelSpaceAndGeneric) {
  const double origin[3] = {10, 20, 0}, xd[3] = {1, 0, 0}, yd[3] = {0, 1, 0};
  note_axes_builder b;
  PMIAttrNote note;
  note.text = "x";
  build_note_axes(&b, origin, xd, yd, &note);
  EXPECT_EQ(note.header_ints[0], 1);
  EXPECT_EQ(note.frame_kind, 1);
  // Frame points are stored three floats at a time. Index 3 is the x of the second point, origin
  // plus xd (10 + 1), and index 7 is the y of the third point, origin plus yd (20 + 1).
  EXPECT_EQ(note.frame_points[3], 11.0f);
  EXPECT_EQ(note.frame_points[7], 21.0f);
  EXPECT_STREQ(note.name, "");
  PMIAttrGeneric* gen = nullptr;
  create_pmi_attr_generic(nullptr, 0, nullptr, 0, "Generic Note", "PMI", 256, 1, &gen);
  ASSERT_NE(gen, nullptr);
  one_point_frame frame(note);
  stroke_note_into_generic(frame, &note, gen);
  ASSERT_EQ(gen->coords_per_point, 3);
  ASSERT_EQ(gen->nends, 2);
  // The frame's two-dimensional point (0.5, 0.25) is carried along the note's axes from its origin
  // (10, 20, 0), which gives three coordinates per point.
  EXPECT_FLOAT_EQ(gen->coords[0], 10.5f);
  EXPECT_FLOAT_EQ(gen->coords[1], 20.25f);
  EXPECT_FLOAT_EQ(gen->coords[2], 0.0f);
  ASSERT_EQ(gen->ndescriptors, 2);
  EXPECT_EQ(gen->descriptors[0], 2);
  EXPECT_EQ(gen->descriptors[1], 8);
  EXPECT_EQ(gen->code, 40);
  EXPECT_STREQ(gen->generic_name, "Generic Note");
  // The note keeps its polylines; stroking it again appends to them.
  stroke_note_into_generic(frame, &note, gen);
  EXPECT_EQ(gen->nends, 3);
  EXPECT_EQ(gen->ndescriptors, 4);
  // Each stroking appends a pair of descriptors. The first of the pair equals nends at that time:
  // 2 after the first call, 3 after the second.
  EXPECT_EQ(gen->descriptors[2], 3);
  // The free call releases what the record holds, and the delete releases the record itself. The
  // note lives on the stack, so it gets the first step alone.
  free_pmi_attr_record(gen);
  delete gen;
  free_pmi_attr_record(&note);
}

TEST(NoteRecords, CopyTakesLastEndTimesCoordinatesPerPoint) {
  PMIAttrGeneric src;
  // The last end, 4, is the number of points, and with three coordinates each the copy must take 4
  // * 3 = 12 floats. These arrays are on the stack, so src must not go to free_pmi_attr_record;
  // only target does.
  int16_t ends[3] = {0, 2, 4};
  float coords[12];
  for (int i = 0; i < 12; ++i) coords[i] = static_cast<float>(i) + 0.5f;
  char name[] = "n";
  src.name = name;
  src.ends = ends;
  src.nends = 3;
  src.coords = coords;
  src.coords_per_point = 3;
  PMIAttrGeneric target;
  copy_pmi_polylines(&src, &target);
  ASSERT_NE(target.coords, nullptr);
  EXPECT_EQ(std::vector<float>(target.coords, target.coords + 12), std::vector<float>(coords, coords + 12));
  // Different pointers with equal text show that the target has its own name to free.
  EXPECT_NE(target.name, src.name);
  EXPECT_STREQ(target.name, "n");
  free_pmi_attr_record(&target);
}

TEST(NoteRecords, GenericRecordOwnsCopiesOfItsPairs) {
  char key[] = "FRAME_HEIGHT", value[] = "3";
  const pmi_attr_pair first[1] = {{key, value, 7}};
  const pmi_attr_pair more[1] = {{key, nullptr, 8}};
  PMIAttrGeneric* g = nullptr;
  create_pmi_attr_generic(first, 1, more, 1, "N", "K", 1, 2, &g);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->npairs, 2);
  // The key is changed after the record was made. A record that had kept the caller's pointer
  // would now read "XRAME_HEIGHT".
  key[0] = 'X';
  EXPECT_STREQ(g->pairs[0].key, "FRAME_HEIGHT");
  // Pairs of the second list follow those of the first, and a null value stays null instead of
  // becoming an empty string.
  EXPECT_EQ(g->pairs[1].tag, 8);
  EXPECT_EQ(g->pairs[1].value, nullptr);
  free_pmi_attr_record(g);
  delete g;
  PMIAttrGeneric* bare = nullptr;
  create_pmi_attr_generic(nullptr, 0, nullptr, 0, "Generic Note", "PMI", 256, 1, &bare);
  free_pmi_attr_record(bare);  // the leak check of the sanitizer build shows nothing left
  delete bare;
}

// Line graphics of an annotation as segments.
struct seg {
  double x0, y0, x1, y1;
};
std::vector<seg> segments(const gco::dimension2* d) {
  std::vector<seg> v;
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    // These checks are EXPECT and not ASSERT because a fatal assertion returns without a value,
    // which does not compile in a function that returns a vector.
    EXPECT_EQ(g->type, 12);
    EXPECT_EQ(g->sub_type, 0);
    v.push_back({g->dim_graphics.dim_line.start.x, g->dim_graphics.dim_line.start.y, g->dim_graphics.dim_line.end.x,
                 g->dim_graphics.dim_line.end.y});
  }
  return v;
}

// Number of line segments of built-in font 1 glyph c.
int builtin_segments(char c) {
  const builtin_glyph_tables& t = builtin_glyphs();
  // The tables start at the blank, code 32, so 'A' (65) is entry 33.
  const int i = c - 32;
  int n = 0, last = 0;
  // The first entry of a glyph is its leading 0 and is skipped. The others are running point
  // counts, and a polyline of n points has n - 1 segments: ends 0, 3, 5 give 2 + 1 = 3.
  for (int k = t.index_start[i] + 1; k < t.index_start[i + 1]; ++k) {
    n += t.stroke_ends[k] - last - 1;
    last = t.stroke_ends[k];
  }
  return n;
}

// The limits start inverted, so the first stroked point replaces all four. Values still at 1e30
// and -1e30 mean that nothing was added to the box.
struct box {
  double max_x = -1e30, max_y = -1e30, min_x = 1e30, min_y = 1e30;
};

// Strokes the first sub-text of the first text, from (0, 0, 0) unless an origin is given. The box
// is updated in place, so a fresh one is needed for each independent measurement.
int stroke(const gco::dimension2* src, gco::dimension2* out, box* b, const double origin[3] = nullptr) {
  const double zero[3] = {0, 0, 0};
  return stroke_stxt_string(src, out, nullptr, origin ? origin : zero, 0, 0, &b->max_x, &b->max_y, &b->min_x,
                            &b->min_y);
}

TEST_F(StrokeFontTest, BlankMovesThePenByOneWidth) {
  build_font_file_table(nullptr);
  gco::dimension2* spaced = make_dim2({make_stxt(1, "", codes_of("A B"), 2.0, 2.0, 1.3)});
  gco::dimension2* tight = make_dim2({make_stxt(1, "", codes_of("AB"), 2.0, 2.0, 1.3)});
  gco::dimension2* a = create_dimension2(0);
  gco::dimension2* b = create_dimension2(0);
  box ba, bb;
  ASSERT_EQ(stroke(spaced, a, &ba), 0);
  ASSERT_EQ(stroke(tight, b, &bb), 0);
  const std::vector<seg> sa = segments(a), sb = segments(b);
  // Segments come out in character order, so those before nA belong to 'A' and must not move,
  // while the rest belong to 'B'.
  const size_t nA = builtin_segments('A');
  ASSERT_EQ(sa.size(), nA + builtin_segments('B'));
  ASSERT_EQ(sb.size(), sa.size());
  for (size_t i = 0; i < sa.size(); ++i) {
    const double shift = i < nA ? 0.0 : 2.0;  // the blank: one width along the base line
    EXPECT_NEAR(sa[i].x0, sb[i].x0 + shift, 1e-5) << i;
    EXPECT_NEAR(sa[i].y0, sb[i].y0, 1e-6) << i;
  }
  // The blank adds its width of 2.0 alone, without the 0.6 offset that spacing 1.3 gives. It
  // widens the box on the right, while the left edge, set by 'A', stays the same.
  EXPECT_NEAR(ba.max_x, bb.max_x + 2.0, 1e-5);
  EXPECT_EQ(ba.min_x, bb.min_x);
  // Style without source graphics: visible, the sub-text's colour, line font 1, width -1.
  EXPECT_EQ(a->graphics[0]->line_font, 1);
  EXPECT_EQ(a->graphics[0]->line_width, -1.0);
  // The loop passes the address of its own copy of each pointer, so the four outer variables must
  // not be used after this.
  for (gco::dimension2* d : {spaced, tight, a, b}) free_dimension2(&d);
}

TEST_F(StrokeFontTest, InterCharacterOffsetIsAtLeastThreeTenthsOfTheWidth) {
  build_font_file_table(nullptr);
  std::vector<std::vector<seg>> runs;
  // At width 2.0, spacing 1.3 gives an offset of 0.3 * 2 = 0.6. Spacing 1.1 gives 0.2, which is
  // raised to the same 0.6, so both runs must place their segments identically.
  for (double spacing : {1.3, 1.1}) {
    gco::dimension2* src = make_dim2({make_stxt(1, "", codes_of("AB"), 2.0, 2.0, spacing)});
    gco::dimension2* out = create_dimension2(0);
    box b;
    stroke(src, out, &b);
    runs.push_back(segments(out));
    free_dimension2(&src);
    free_dimension2(&out);
  }
  EXPECT_TRUE(log_.has("INFO : Base_angle = 0.000000, inter char offset = 0.600000"));
  EXPECT_TRUE(log_.has("INFO : Adjusting inter char offset from 0.200000 to 0.600000"));
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t i = 0; i < runs[0].size(); ++i) EXPECT_DOUBLE_EQ(runs[0][i].x1, runs[1][i].x1);
  // 'B' follows 'A' by A's width plus the offset: A spans (0.0909 .. 0.8182) x 2.
  const double a_min = (0.0909091 + 0.2) * 2, a_max = (0.818182 + 0.2) * 2;
  // The step is the larger of the glyph's extent plus the offset and half the width plus the
  // offset. Here that is 1.4545 + 0.6 = 2.0545 against 1.6, so the extent decides.
  const double pen_b = std::fmax(a_max - a_min + 0.6, 1.0 + 0.6);
  // Cuts the coordinates of 'B' out of the shared table; bg[0] is the x of its first point.
  const std::vector<double> bg(builtin_glyphs().coords.begin() + builtin_glyphs().point_start['B' - 32],
                               builtin_glyphs().coords.begin() + builtin_glyphs().point_start['B' - 32 + 1]);
  EXPECT_NEAR(runs[0][builtin_segments('A')].x0, pen_b + (bg[0] + 0.2) * 2, 1e-5);
}

TEST_F(StrokeFontTest, Utf8SequencesInFontMinusTwo) {
  build_font_file_table(nullptr);
  // e acute, diameter, a face (low 16 bits 0xF600) and a lone continuation byte.
  gco::stxt* s = make_stxt(-2, "", {}, 2.0, 2.0, 1.0);
  set_stxt_utf8(s, "\xC3\xA9\xE2\x8C\x80\xF0\x9F\x98\x80\x85");
  s->params.font_id = -2;
  std::snprintf(s->params.font_name, sizeof s->params.font_name, "KOHG");
  gco::dimension2* src = make_dim2({s});
  std::vector<font_char_set> sets;
  std::vector<std::string> unknown;
  collect_utf8_font_chars(src, sets, unknown);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].font_id, -2);
  // Two bytes C3 A9 give 233 and three bytes E2 8C 80 give 0x2300. The four-byte face is U+1F600,
  // cut to 16 bits, and the stray 0x85 is kept as its own code.
  EXPECT_EQ(sets[0].codes, (std::vector<int>{233, 0x2300, 0xF600, 0x85}));
  EXPECT_TRUE(unknown.empty());
  // Neither 0xF600 nor 0x85 is loaded, but 9633, the square, is. Its glyph, at index 2, stands in
  // for both when they are stroked.
  ASSERT_EQ(load(-2, {233, 0x2300, 9633}), 0);
  gco::dimension2* out = create_dimension2(0);
  box b;
  ASSERT_EQ(stroke(src, out, &b), 0);
  const stroke_font& f = stroke_fonts.fonts[0];
  // Counts segments as builtin_segments does, but in the loaded font, where i is the position in
  // the load order and not a character code.
  auto glyph_lines = [&](int i) {
    int n = 0, last = 0;
    for (int k = f.indexStartPerSymbol[i] + 1; k < f.indexStartPerSymbol[i + 1]; ++k) {
      n += f.fontIndices[k] - last - 1;
      last = f.fontIndices[k];
    }
    return n;
  };
  // The two characters the font lacks are drawn as unfilled squares.
  EXPECT_EQ(out->ngraphics, glyph_lines(0) + glyph_lines(1) + 2 * glyph_lines(2));
  // 62976 is 0xF600 and 133 is 0x85, the two codes left out of the load.
  EXPECT_TRUE(log_.has("Error - unable to find unicode '62976' in font file"));
  EXPECT_TRUE(log_.has("Error - unable to find unicode '133' in font file"));
  free_dimension2(&src);
  free_dimension2(&out);
}

TEST_F(StrokeFontTest, OverlappingGlyphIsStrokedOnceMoreFurtherOn) {
  // 'L' reaches 0.9 character heights left of its pen.
  build_font_file_table(write_data(inst_.path + "/m.txt", "NEG ENGLISH neg.txt\n").c_str());
  // A thousand units make one character height, so -900 puts 'L' 0.9 heights to the left. 'A'
  // spans 0 to 100 units, which becomes (0 + 0.2) * 2 = 0.4 to (0.1 + 0.2) * 2 = 0.6.
  write_data("neg.txt", "3\nC65\n0 0 100 1000\nC76\n-900 0 -900 1000\nC9633\n0 0 1000 0\n");
  ASSERT_EQ(load(-5, {65, 76, 9633}), 0);
  gco::dimension2* src = make_dim2({make_stxt(-5, "NEG", codes_of("AL"), 2.0, 2.0, 1.3)});
  // The same text goes through stroking and then through the fit variant, which gets no output
  // dimension. Both must apply the overlap correction and reach the same right edge.
  for (int fit = 0; fit < 2; ++fit) {
    gco::dimension2* out = create_dimension2(0);
    box b;
    const double zero[3] = {0, 0, 0};
    if (fit)
      ASSERT_EQ(stroke_stxt_string_fit(src, nullptr, zero, 0, 0, &b.max_x, &b.max_y, &b.min_x, &b.min_y), 0);
    else
      ASSERT_EQ(stroke(src, out, &b), 0);
    // A: x 0.4 .. 0.6, pen then 1.6 (w/2 + g); L at 1.6 + (-0.9 + 0.2) x 2 = 0.2 is closer
    // than g/2 = 0.3 to 0.6: moved by 0.6 - 0.2 + 1.2 to 1.8.
    EXPECT_NEAR(b.max_x, 1.8, 1e-5) << fit;
    if (!fit) {
      const std::vector<seg> s = segments(out);
      // Each glyph is a single segment here, so s[1] is the 'L' after its move.
      ASSERT_EQ(s.size(), 2u);
      EXPECT_NEAR(s[1].x0, 1.8, 1e-5);
    }
    free_dimension2(&out);
  }
  // The pen goes from 1.6 to 1.6 + (0.6 - 0.2 + 1.2) = 3.2, and 'L' then lies at 3.2 - 0.7 * 2 =
  // 1.8.
  EXPECT_TRUE(log_.has("INFO : Last char overlap (or too close) with current, origin adjusted to (3.200000 0.000000)"));
  free_dimension2(&src);
}

TEST_F(StrokeFontTest, AllBlanksAddNothingAndKeepTheBox) {
  build_font_file_table(nullptr);
  gco::dimension2* src = make_dim2({make_stxt(1, "", codes_of("   "), 2.0, 2.0, 1.0)});
  gco::dimension2* out = create_dimension2(0);
  box b;
  ASSERT_EQ(stroke(src, out, &b), 0);
  EXPECT_EQ(out->ngraphics, 0);
  EXPECT_EQ(b.max_x, -1e30);
  EXPECT_EQ(b.min_x, 1e30);
  // A font -2 sub-text without its string is refused.
  gco::dimension2* empty = make_dim2({make_stxt(-2, "", {}, 2.0, 2.0, 1.0)});
  // The pointer is cleared after the delete, so that free_dimension2 at the end of the test does
  // not release the buffer a second time.
  delete[] empty->text[0]->stxt[0]->string->gco_chars;
  empty->text[0]->stxt[0]->string->gco_chars = nullptr;
  EXPECT_EQ(stroke(empty, out, &b), -1);
  const double zero[3] = {0, 0, 0};
  // Index 5 is beyond the single text and sub-text of src, so the call is refused and adds no
  // graphics.
  EXPECT_EQ(stroke_stxt_string(src, out, nullptr, zero, 0, 5, &b.max_x, &b.max_y, &b.min_x, &b.min_y), -1);
  EXPECT_EQ(out->ngraphics, 0);
  for (gco::dimension2* d : {src, out, empty}) free_dimension2(&d);
}

TEST_F(StrokeFontTest, FitWalkEndsOnAnUprightBaseLine) {
  // At a quarter turn the pen moves along y and every character overlaps in x.
  build_font_file_table(nullptr);
  gco::dimension2* src = make_dim2({make_stxt(1, "", codes_of("AAAA"), 2.0, 2.0, 1.0)}, 1.5707963);
  box b;
  const double zero[3] = {0, 0, 0};
  // Moving the pen along y never clears an overlap in x, so a walk that repeated the correction
  // until the characters were apart would not end. Returning 0 shows that it does.
  EXPECT_EQ(stroke_stxt_string_fit(src, nullptr, zero, 0, 0, &b.max_x, &b.max_y, &b.min_x, &b.min_y), 0);
  EXPECT_LT(b.min_x, b.max_x);
  free_dimension2(&src);
}

TEST_F(StrokeFontTest, GcoCollectorNotesUnknownNamesOnce) {
  build_font_file_table(write_data(inst_.path + "/m.txt", "GULIM KOREAN font_gulim.txt\n").c_str());
  // Four sub-texts cover an unknown name in two spellings, a name known to the table in other
  // case, and an empty name.
  gco::dimension2* src = make_dim2({make_stxt(-5, "Arial", {65, 131}, 2, 2, 1), make_stxt(-5, "ARIAL", {66}, 2, 2, 1),
                                    make_stxt(-3, "gulim", {67}, 2, 2, 1), make_stxt(-4, "", {68}, 2, 2, 1)});
  std::vector<font_char_set> sets;
  std::vector<std::string> unknown;
  collect_gco_font_chars(src, sets, unknown);
  // Unknown names are kept as spelled, so the two forms of Arial are separate entries, and the
  // empty name is listed as "No Fontname". "gulim" is missing because it matches GULIM regardless
  // of case.
  EXPECT_EQ(unknown, (std::vector<std::string>{"Arial", "ARIAL", "No Fontname"}));
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].font_id, -5);
  // Characters of all unknown fonts gather in the one set for font -5, in text order, with 131
  // turned into 8960 (0x2300). The font ids -3 and -4 of the source do not appear: the matched
  // name goes to -2 and the nameless one to -5.
  EXPECT_EQ(sets[0].codes, (std::vector<int>{65, 8960, 66, 68}));
  EXPECT_EQ(sets[1].font_id, -2);
  EXPECT_EQ(sets[1].codes, (std::vector<int>{67}));
  free_dimension2(&src);
}

}  // namespace

namespace {

// Graphics of "A" stroked from the origin with the text's base angle and orient.
std::vector<seg> stroked_a(double base_angle, double orient_turn) {
  gco::dimension2* src = make_dim2({make_stxt(1, "", codes_of("A"), 2.0, 2.0, 1.0)}, base_angle);
  const double c = std::cos(orient_turn), s = std::sin(orient_turn);
  // A turn by orient_turn about z, with the turned x and y axes as rows; a zero angle gives the
  // identity matrix.
  const double rows[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
  std::memcpy(src->text[0]->orient, rows, sizeof rows);
  gco::dimension2* out = create_dimension2(0);
  box b;
  stroke(src, out, &b);
  std::vector<seg> v = segments(out);
  free_dimension2(&src);
  free_dimension2(&out);
  return v;
}

TEST_F(StrokeFontTest, BaseAngleTurnsTheGlyphAboutThePenAndOrientCancels) {
  build_font_file_table(nullptr);
  const std::vector<seg> flat = stroked_a(0.0, 0.0);
  const std::vector<seg> turned = stroked_a(M_PI / 2, 0.0);
  const std::vector<seg> oriented = stroked_a(0.0, 0.5);  // the orient maps there and back
  // The comparison loop runs over exactly three segments, so every vector is checked for that size
  // before it is indexed.
  ASSERT_EQ(flat.size(), 3u);
  ASSERT_EQ(turned.size(), 3u);
  ASSERT_EQ(oriented.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // A quarter turn about the pen at the origin takes (x, y) to (-y, x), which is checked for
    // both ends of each segment.
    EXPECT_NEAR(turned[i].x0, -flat[i].y0, 1e-5);
    EXPECT_NEAR(turned[i].y0, flat[i].x0, 1e-5);
    EXPECT_NEAR(turned[i].x1, -flat[i].y1, 1e-5);
    EXPECT_NEAR(turned[i].y1, flat[i].x1, 1e-5);
    EXPECT_NEAR(oriented[i].x0, flat[i].x0, 1e-5);
    EXPECT_NEAR(oriented[i].y1, flat[i].y1, 1e-5);
  }
}

}  // namespace
