// The presentation setters the kind writers share: units, leaders, outlines, text
// properties, colour texts, value texts, the entity search and the stroke font.
#include "jt/pmi/pmi_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/records/dimension2.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "pmi/stroke/builtin_glyphs.h"
#include "testsupport/run_log_capture.h"
#include "dim2_builders.h"

namespace {

// The fixture owns one dimension record at a time. A test that builds another frees the old one
// first, and one that calls jtk_reset creates the part again before it asks for an annotation.
class PmiText : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    jtk_reset();
    part = JtkEntityFactory::createPart("p", 0);
  }
  void TearDown() override {
    free_dimension2(&d);
    jtk_reset();
    reset_options();
  }
  // The fixed id 17 is what the units test looks for in setAccountabilityId(17, 1).
  JtkPMIAnnotation* annotation(int type = JtkPMI_NOTE) {
    auto* a = static_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(type, part));
    a->setId(17);
    return a;
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  static void set_codes(gco::stxt* s, const std::vector<int32_t>& codes) {
    set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
  }

  JtkPart* part = nullptr;
  gco::dimension2* d = nullptr;
};

TEST_F(PmiText, UnitsFromTheValueBlockOrThePartUnits) {
  // The names MM and IN decide by themselves. With another name or none the factor decides: 25.4
  // gives the same units call as IN, 1 the same as MM, 1000 gives setUnits(0, 0), and 10 gives no
  // call at all.
  struct row {
    const char* units;
    char separator;
    double factor;
    const char* expected;  // the units call, or null for none
  } rows[] = {{"MM", '.', 25.4, ".setUnits(1, 0)"}, {"IN", '.', 1, ".setUnits(2, 0)"},
              {"cm", ',', 25.4, ".setUnits(2, 0)"}, {"cm", '.', 1000, ".setUnits(0, 0)"},
              {"", '.', 1, ".setUnits(1, 0)"},      {"cm", '.', 10, nullptr}};
  for (const row& r : rows) {
    // The dump gathers the calls of the session, so without a reset the units call of an earlier
    // row could satisfy a later one, or spoil the row that expects none.
    jtk_reset();
    part = JtkEntityFactory::createPart("p", 0);
    free_dimension2(&d);
    d = create_dimension2(-2);
    std::snprintf(d->appearance->first_value->units, sizeof d->appearance->first_value->units, "%s", r.units);
    d->appearance->first_value->decimal_separator = r.separator;
    run_options.units_factor = r.factor;
    testsupport::run_log_capture log;
    setPMIUnits(d, annotation());
    const std::string dump = jtk_dump();
    EXPECT_TRUE(has(dump, ".setAccountabilityId(17, 1)")) << dump;
    // The decimal sign follows the separator of the value block alone. The third row has a comma
    // with units taken from the part.
    EXPECT_TRUE(has(dump, r.separator == ',' ? ".setCommaAsDecimal(1, 1)" : ".setCommaAsDecimal(0, 1)")) << dump;
    if (r.expected)
      EXPECT_TRUE(has(dump, r.expected)) << r.units << " " << r.factor << dump;
    else
      EXPECT_FALSE(has(dump, ".setUnits(")) << dump;
    // The info line belongs to the fallback and not to its success: it is also expected for factor
    // 10, where the part units fail too.
    const bool named = std::string(r.units) == "MM" || std::string(r.units) == "IN";
    EXPECT_EQ(log.has("INFO : Units not set for PMI - using part units"), !named) << r.units;
    EXPECT_EQ(log.has("ERROR: Part units (10.000000) invalid for JT PMI\n"), r.factor == 10) << log.str();
  }
}

TEST_F(PmiText, LeadersAllButTheLastOfSeveralLinesWhichGivesTheStub) {
  d = dim2::make(0);
  // The colour 0x0000FF comes out as 0x00FF0000 because the text holds the three colour bytes in
  // reverse order.
  dim2::add_line(d, 2, 0, 0, 5, 0)->colour = 0x0000FF;
  dim2::add_line(d, 0, 9, 9, 9, 9);  // no leader
  // This is the second leader, index 1, since the line before it is passed over. Its colour of -1
  // sets none, so it shows the carried-over text, and its font 2 becomes line type 5.
  gco::graphics* second = dim2::add_line(d, 2, 0, 1, 4, 1);
  second->line_font = 2;
  second->colour = -1;
  // The sides are 13 - 10 = 3 and 14 - 10 = 4, hence the length 5. As the last of three leader
  // lines it becomes the stub, which leaves two leaders.
  dim2::add_line(d, 2, 10, 10, 13, 14);  // length 5
  // There is one symbol for two leaders: leader 0 takes its arrow from it, while leader 1 gets the
  // angle 0.5235867 and the length 3.5 instead.
  d->nsymbols = 1;
  d->term_symbols = new gco::dim2_symbol*[1]{new gco::dim2_symbol};
  d->term_symbols[0]->type = 1;
  d->term_symbols[0]->sub_type = 3;
  d->term_symbols[0]->length = 2;
  d->term_symbols[0]->diam = 1;
  d->term_symbols[0]->symbol_in = 1;
  d->term_symbols[0]->colour = -1;
  JtkPMIAnnotation* a = annotation();
  setPMILeaders(d, a);
  EXPECT_EQ(a->numLeaders(), 2);
  const std::string dump = jtk_dump();
  EXPECT_TRUE(has(dump, ".setLeaderColour(0, \"0x00FF0000\", 1)")) << dump;
  // The colour text carries over to the next leader and its arrow.
  EXPECT_TRUE(has(dump, ".setLeaderArrowColour(0, \"0x00FF0000\", 1)")) << dump;
  EXPECT_TRUE(has(dump, ".setLeaderColour(1, \"0x00FF0000\", 1)")) << dump;
  EXPECT_TRUE(has(dump, ".setLeaderTerminator(1, 0, 1, 0, 1)"));
  EXPECT_TRUE(has(dump, ".setLeaderLineType(1, 5, 1)"));
  EXPECT_TRUE(has(dump, ".setLeaderArrowType(0, 2, 1)"));
  EXPECT_TRUE(has(dump, ".setLeaderArrowPlacement(0, 0, 1)"));
  EXPECT_EQ(dim2::call_count(dump, "setLeaderArrowAngle"), 2);
  // The angle is read back as a number and compared as a double, so the test does not depend on
  // how many digits the dump prints.
  double angle = 0;
  ASSERT_EQ(std::sscanf(dump.c_str() + dump.find(".setLeaderArrowAngle(0, "), ".setLeaderArrowAngle(0, %lf", &angle), 1);
  // Half the diameter over the length is 0.5 / 2 = 1 / 4. That is the tangent of half the arrow's
  // angle, so the whole angle is about 0.49 radians.
  EXPECT_DOUBLE_EQ(angle, 2 * std::atan2(1.0, 4.0));
  EXPECT_TRUE(has(dump, ".setLeaderArrowLength(0, 2, 1)"));
  EXPECT_TRUE(has(dump, ".setLeaderArrowAngle(1, 0.5235867, 1)")) << dump;
  EXPECT_TRUE(has(dump, ".setLeaderArrowLength(1, 3.5, 1)"));
  // The stub is set once, on leader 0, however many leaders there are.
  EXPECT_EQ(dim2::call_count(dump, "setLeaderStubLength"), 1);
  EXPECT_TRUE(has(dump, ".setLeaderStubLength(0, 5, 1)")) << dump;
  EXPECT_TRUE(has(dump, ".setAttachmentType(3, 1)"));
  // The text's middle (0 + 0 + 1) lies left of the last line's end (13).
  EXPECT_TRUE(has(dump, ".setLeaderStubDirection(0, 1, 1)"));
}

TEST_F(PmiText, OneLeaderLineAloneHasNoStubAndNoLineNoLeader) {
  d = dim2::make(9);
  dim2::add_line(d, 2, 5, 0, -3, 0);
  // The only line is the leader itself, so its length of 8 does not turn into a stub. The line
  // ends at x = -3, left of the text's middle, which gives direction 0 where the test above has 1.
  setPMILeaders(d, annotation());
  std::string dump = jtk_dump();
  EXPECT_TRUE(has(dump, ".setLeaderStubLength(0, 0, 1)")) << dump;
  EXPECT_TRUE(has(dump, ".setLeaderStubDirection(0, 0, 1)")) << dump;
  free_dimension2(&d);
  // The first half of the test did add a leader, so the session must be emptied before the absence
  // of addLeader means anything.
  jtk_reset();
  part = JtkEntityFactory::createPart("p", 0);
  d = dim2::make(9);
  dim2::add_line(d, 0, 0, 0, 1, 0);
  setPMILeaders(d, annotation());
  dump = jtk_dump();
  EXPECT_TRUE(has(dump, ".setAttachmentType(8, 1)")) << dump;
  EXPECT_FALSE(has(dump, ".addLeader("));
  // Without a sub-text: the info line and nothing set.
  testsupport::run_log_capture log;
  progress_log.info = 1;
  free_dim2_stxt(&d->text[0]->stxt[0]);
  // The count goes down together with the freed sub-text; left at 1 it would still announce an
  // entry that is gone.
  d->text[0]->nstxt = 0;
  JtkPMIAnnotation* bare = annotation();
  setPMILeaders(d, bare);
  setPMITextProperties(d, nullptr, bare);
  EXPECT_TRUE(log.has("No sub-text block in dimension2 entity\n")) << log.str();
  EXPECT_EQ(bare->numLeaders(), 0);
}

TEST_F(PmiText, OutlinesByFrameType) {
  // The frame type is mapped and not passed on: 0 gives 11 and 7 gives 2. The values 20 and -1
  // stand for types without an outline, one beyond the last mapped row and one negative.
  struct row {
    int frame;
    const char* type;  // the setType call, null for no outline
  } rows[] = {{0, ".setType(11, 0)"}, {1, ".setType(8, 1)"},   {5, ".setType(12, 1)"}, {7, ".setType(2, 0)"},
              {10, ".setType(1, 1)"}, {16, ".setType(20, 1)"}, {19, ".setType(5, 1)"}, {20, nullptr},
              {-1, nullptr}};
  // The outline and its type must be the same with and without semantic_pmi; only the colour and
  // the width depend on it.
  for (int semantic = 0; semantic < 2; ++semantic) {
    jt_options.semantic_pmi = semantic;
    for (const row& r : rows) {
      jtk_reset();
      part = JtkEntityFactory::createPart("p", 0);
      free_dimension2(&d);
      d = dim2::make(9);
      d->text[0]->frame = new gco::dim2_frame;
      d->text[0]->frame->type = r.frame;
      JtkPMIAnnotation* a = annotation();
      setPMIOutline(d->text, d->ntext, a);
      const std::string dump = jtk_dump();
      EXPECT_EQ(a->numOutlines(), r.type ? 1 : 0) << r.frame;
      if (r.type) {
        EXPECT_TRUE(has(dump, r.type)) << r.frame << dump;
      }
      // Both conditions count: a frame type without an outline gets no colour even with
      // semantic_pmi on.
      EXPECT_EQ(has(dump, ".setColour(\"0x00FF0000\", 0)"), semantic && r.type) << dump;
      EXPECT_EQ(has(dump, ".setWidth(1, 10, 0)"), semantic && r.type);
    }
  }
}

TEST_F(PmiText, TextPropertiesFromTheSubTextAndTheExtents) {
  const double origin[3] = {3, 4, 2};
  d = dim2::make(9, 0, origin);
  d->text[0]->params.justification = 'c';
  gco::stxt* s = d->text[0]->stxt[0];
  s->origin = {1, 1};
  // The spacing is added to one line, so 0.5 gives the line factor 1.5 expected below.
  s->params.line_spacing = 0.5;
  s->params.text_density = 3;
  // A box turned by 90 degrees: its x side from (0, 0) to (0, 4).
  const double b[8] = {0, 0, 0, 4, -2, 0, -2, 4};
  // The corners are not listed around the box: the fourth pair (-2, 4) lies opposite the first (0,
  // 0). Half of that diagonal is (-1, 2), so the origin is 3 + 1 - 1 = 3 and 4 + 1 + 2 = 7.
  attribute_group extents;
  extents.code = 444445;
  extents.name = "QV_ATTR_DIM_EXTENTS";
  extents.kind = 'd';
  extents.count = 8;
  extents.values = b;
  attributes* attrs = create_attributes(1902, 1, &extents);
  JtkPMIAnnotation* a = annotation();
  setPMITextProperties(d, attrs, a);
  std::string dump = jtk_dump();
  EXPECT_TRUE(has(dump, ".setTextAspect(1.25, 1)")) << dump;
  EXPECT_TRUE(has(dump, ".setTextHeight(2.5, 1)"));
  EXPECT_TRUE(has(dump, ".setLineFactor(1.5, 1)"));
  EXPECT_TRUE(has(dump, ".setSpaceFactor(1, 1)"));
  EXPECT_TRUE(has(dump, ".setTextColour(\"0x00302010\", 0)"));
  EXPECT_TRUE(has(dump, ".setTextThickness(2, 1)"));
  EXPECT_TRUE(has(dump, ".setJustification(1, 1)"));
  // Origin: text origin + sub-text origin + half the box diagonal (-1, 2), at z 2.
  EXPECT_TRUE(has(dump, ".setTextOrigin(3, 7, 2, 1)")) << dump;
  // Direction: the box's angle (pi/2) turned by pi.
  const size_t at = dump.find(".setTextDirection(");
  // This has to stop the test, because the position is added to the start of the dump next, and
  // npos would point outside it.
  ASSERT_NE(at, std::string::npos);
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(dump.c_str() + at, ".setTextDirection(%lf, %lf, %lf", &x, &y, &z), 3);
  // The angle pi/2 + pi gives the direction (0, -1). The cosine of a rounded 3 pi/2 is not exactly
  // zero, hence the tolerance.
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, -1, 1e-12);
  // semantic_pmi is still off here, and the visual frame appears only in the second half, where it
  // is on.
  EXPECT_FALSE(has(dump, ".setVisualFrame("));
  // With semantic_pmi and no extents the visual frame stands on the origin along the axes;
  // a datum target keeps factors 1 and its own origin offset out.
  jtk_reset();
  part = JtkEntityFactory::createPart("p", 0);
  jt_options.semantic_pmi = 1;
  // The record is the same as before, so the changes come from the type, the option and the
  // missing extents. The line factor falls from 1.5 to 1, and the origin is the sub-text's (1, 1)
  // without the text's (3, 4), still at z 2.
  d->dim_type = 12;
  setPMITextProperties(d, nullptr, annotation());
  dump = jtk_dump();
  EXPECT_TRUE(has(dump, ".setLineFactor(1, 1)")) << dump;
  EXPECT_TRUE(has(dump, ".setTextOrigin(1, 1, 2, 1)")) << dump;
  // The three points are the origin and the points one unit from it along x and y: (1, 1), (2, 1)
  // and (1, 2), all at z 2.
  EXPECT_TRUE(has(dump, ".setVisualFrame([1 1 2], [2 1 2], [1 2 2])")) << dump;
  EXPECT_TRUE(has(dump, ".setVisualTextHeight(8)"));
  EXPECT_TRUE(has(dump, ".setTextDirection(1, 0, 0, 1)"));
  // The attributes were made by this test and are not held by the record, so TearDown would not
  // free them.
  free_attributes(&attrs);
}

// A sub-text with an absolute origin stands at that origin; a relative one off text 0's.
// The leader stub turns by the same place.
TEST_F(PmiText, AnAbsoluteSubTextStandsAtItsOwnOrigin) {
  struct row {
    int origin_in_use;
    const char* origin;
    const char* stub;
  };
  // Both origins are (10, 20), so a relative sub-text lands on the sum (20, 40) and an absolute
  // one stays at (10, 20). The stub changes direction because 15 lies between the two middles.
  const row rows[] = {{0, ".setTextOrigin(20, 40, 2, 1)", ".setLeaderStubDirection(0, 0, 1)"},
                      {1, ".setTextOrigin(10, 20, 2, 1)", ".setLeaderStubDirection(0, 1, 1)"}};
  for (const row& r : rows) {
    jtk_reset();
    part = JtkEntityFactory::createPart("p", 0);
    free_dimension2(&d);
    const double origin[3] = {10, 20, 2};
    d = dim2::make(9, 0, origin);
    gco::stxt* s = d->text[0]->stxt[0];
    s->origin_in_use = r.origin_in_use;
    s->origin = {10, 20};
    // The text's middle: 21 relative, 11 absolute; the leader ends at 15.
    dim2::add_line(d, 2, 0, 0, 15, 0);
    JtkPMIAnnotation* a = annotation();
    setPMITextProperties(d, nullptr, a);
    setPMILeaders(d, a);
    const std::string dump = jtk_dump();
    EXPECT_TRUE(has(dump, r.origin)) << r.origin_in_use << dump;
    EXPECT_TRUE(has(dump, r.stub)) << r.origin_in_use << dump;
  }
}

TEST_F(PmiText, ColourFontAndCharacterTexts) {
  // The bytes 10 20 30 come out as 30 20 10 after a leading 00. The second value shows the same
  // with one byte set: FF moves from the first place to the last.
  EXPECT_EQ(formatColourHex(0x102030), "0x00302010");
  EXPECT_EQ(formatColourHex(0xFF0000), "0x000000FF");
  d = dim2::make(9);
  // An empty font name in an existing sub-text is returned as it is; the name "blockfont" is used
  // only when the record has no texts.
  EXPECT_EQ(getBlockFontName(d), "");
  std::snprintf(d->text[0]->stxt[0]->params.font_name, 16, "%s", "ISO3098");
  EXPECT_EQ(getBlockFontName(d), "ISO3098");
  EXPECT_EQ(getBlockFontName(dim2::without_texts(d)), "blockfont");
  const int32_t codes[] = {'A', '$', '<', 131};
  // The count bounds the reading: the fourth code, 131, is in the array but not in the result. The
  // characters '$' and '<' cannot stand alone in the text, and between them they gain two more
  // '$'.
  EXPECT_EQ(gcoCharsToText(codes, 3), "A$$$<");
  EXPECT_EQ(gcoCharsToText(codes, 0), "");
}

// A comma becomes a point, and codes such as 175 or a leading 131 do not show in the text. A
// letter before the digits, as in A12, or after them, as in 7x, stays and clears the number flag,
// whereas the S before a 131 is dropped with it.
TEST_F(PmiText, ValueTextsOfDimensionTexts) {
  struct row {
    std::vector<int32_t> codes;
    const char* text;
    int is_number;
  } rows[] = {{{'1', '2', ',', '5', 175}, "12.5", 1},
              {{'A', '1', '2'}, "A12", 0},
              {{131, '2', '0'}, "20", 1},
              {{'S', 131, '8', '.', '5'}, "8.5", 1},
              {{'7', 'x'}, "7x", 0},
              {{}, "", 0}};
  for (const row& r : rows) {
    free_dimension2(&d);
    d = dim2::make(0);
    set_codes(d->text[0]->stxt[0], r.codes);
    // The start value -1 is neither answer, so a call that forgot to set the flag would fail.
    int is_number = -1;
    EXPECT_EQ(getDimensionValueText(d, 0, -1, &is_number), r.text);
    EXPECT_EQ(is_number, r.is_number) << r.text;
  }
  // All texts: the value of the dimension-value text wins over a simple text's; the flag
  // is left as the caller set it.
  free_dimension2(&d);
  d = dim2::make(0);
  set_codes(d->text[0]->stxt[0], {'3'});
  gco::Gco_char_block2* second = create_dim2_char_block(0);
  // This makes the second block the dimension-value text. It stands after the simple text and
  // still wins, so the kind decides and not the position.
  second->text_type = 1;
  gco::stxt* s = create_dim2_text(0);
  set_codes(s, {'4', '.', '2', 168});
  append_dim2_stxt(second, s);
  append_dim2_text(d, second);
  // The value 5 is one the function would not set itself, so finding it again shows that the flag
  // was not written.
  int is_number = 5;
  EXPECT_EQ(getDimensionValueText(d, -1, -1, &is_number), "4.2");
  EXPECT_EQ(is_number, 5);
  // From here the fallbacks are taken one by one: with no number in the value text the simple
  // text's 3 is used, and with none in either the result is "0.0".
  set_codes(s, {'N'});
  EXPECT_EQ(getDimensionValueText(d, -1, -1, &is_number), "3");
  set_codes(d->text[0]->stxt[0], {'N'});
  EXPECT_EQ(getDimensionValueText(d, -1, -1, &is_number), "0.0");
  // A UTF-8 sub-text reads through its code points.
  set_stxt_utf8(s, "16,25");
  EXPECT_EQ(getDimensionValueText(d, 1, 0, &is_number), "16.25");
  // A long digit run is kept whole.
  s->params.font_id = 0;
  // A number of 400 nines is beyond the range of a double, so getting the same text back also
  // shows that the digits are copied and not converted.
  set_codes(s, std::vector<int32_t>(400, '9'));
  EXPECT_EQ(getDimensionValueText(d, 1, 0, &is_number), std::string(400, '9'));
}

TEST_F(PmiText, TheLastEntityOfAType) {
  EXPECT_EQ(findLastPMIEntityOfType(part, JtkPMI_NOTE), nullptr);
  // The entities take the indices 0 to 3. The wanted note is at 2 with a plane behind it, so
  // returning simply the last entity would fail, and so would stopping at the first note.
  JtkPMIEntity* first = JtkEntityFactory::createPMI(JtkPMI_NOTE, part);
  JtkEntityFactory::createPMI(JtkPMI_DIMENSION, part);
  JtkPMIEntity* last = JtkEntityFactory::createPMI(JtkPMI_NOTE, part);
  JtkEntityFactory::createPMI(JtkPMI_REFERENCE_PLANE, part);
  // The two notes get different ids so that the log shows which one was found. The plane keeps the
  // id 0, which its log line expects.
  last->setId(9);
  first->setId(8);
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  EXPECT_EQ(findLastPMIEntityOfType(part, JtkPMI_NOTE), last);
  EXPECT_EQ(findLastPMIEntityOfType(part, JtkPMI_DATUM_TARGET), nullptr);
  EXPECT_TRUE(log.has("Found JtkPMI_NOTE index [2] id 9 type id [131]\n")) << log.str();
  EXPECT_TRUE(log.has("Returning PMI id 9 type id [131]\n"));
  EXPECT_TRUE(log.has("PMI index [3] id 0 type id [151]\n"));
  EXPECT_FALSE(log.has("Found unknown PMI type"));
}

TEST_F(PmiText, StrokeFontGlyphsAdvanceThePenByTheirWidth) {
  const builtin_glyph_tables& t = builtin_glyphs();
  auto* e = static_cast<JtkPMIGenericEntity*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
  // '!' (code 1 of font 1): bar and dot; its largest x is 0.5 in the built-in font.
  double pen = 0.2;
  // The list holds the running point count at the end of each stroke. Starting with 0 lets every
  // stroke be read as the span between two neighbours.
  std::vector<int> ends = {0};
  std::vector<double> coords;
  EXPECT_EQ(addStrokeFontGlyph(e, 1, 1, &pen, 2, ends, coords, 0, 1), 1);
  // The pen moves by the glyph's largest x and a gap of 0.2: 0.2 + 0.5 + 0.2 = 0.9. The size of 2
  // is left out of it, so the pen counts in font units.
  EXPECT_DOUBLE_EQ(pen, 0.9);
  // The table holds the start of each glyph among the coordinates, x and y in turn, so the
  // difference of two starts is twice the number of points.
  const int points = (t.point_start[2] - t.point_start[1]) / 2;
  ASSERT_EQ(coords.size(), 2u * points);
  EXPECT_EQ(ends.back(), points);
  // The pen position from before the call is added first and the size applied after, so the offset
  // grows with the glyph.
  EXPECT_DOUBLE_EQ(coords[0], (t.coords[t.point_start[1]] + 0.2) * 2);
  // The next glyph's ends continue the running count; the space advances by 1.2.
  pen = 0;
  addStrokeFontGlyph(e, 33, 1, &pen, 1, ends, coords, 0, 1);
  EXPECT_EQ(ends.back(), points + (t.point_start[34] - t.point_start[33]) / 2);
  pen = 0;
  addStrokeFontGlyph(e, 0, 1, &pen, 1, ends, coords, 0, 1);
  EXPECT_DOUBLE_EQ(pen, 1.2);
  // A code past the font's glyphs and a font number past the last font both return 0 instead of
  // the 1 of a drawn glyph.
  EXPECT_EQ(addStrokeFontGlyph(e, 96, 1, &pen, 1, ends, coords, 0, 1), 0);
  EXPECT_EQ(addStrokeFontGlyph(e, 1, 10, &pen, 1, ends, coords, 0, 1), 0);

  // A vertical text turns its points by TEXT_ANGLE, unless it is held to the view.
  const double x0 = t.coords[t.point_start[1]], y0 = t.coords[t.point_start[1] + 1];
  for (int held = 0; held < 2; ++held) {
    auto* v = static_cast<JtkPMIGenericEntity*>(JtkEntityFactory::createPMI(JtkPMI_NOTE, part));
    v->addAttrProperty("ORIENTATION", "VERTICAL", 0);
    v->addAttrProperty("TEXT_ANGLE", "1.5707963267948966", 0);
    if (held) v->addAttrProperty("ORIENTATION_REF", "SCREEN", 0);
    std::vector<int> e2;
    std::vector<double> c2;
    // With the pen at 0 and the size 1 the results are the table's own coordinates, changed by
    // nothing but the turn.
    pen = 0;
    addStrokeFontGlyph(v, 1, 1, &pen, 1, e2, c2, 0, 1);
    ASSERT_GE(c2.size(), 2u);
    // A quarter turn takes (x, y) to (y, -x), which is clockwise for a positive angle. With
    // ORIENTATION_REF set to SCREEN the point stays (x, y).
    EXPECT_NEAR(c2[0], held ? x0 : y0, 1e-12) << held;
    EXPECT_NEAR(c2[1], held ? y0 : -x0, 1e-12) << held;
  }
}

}  // namespace
