// Text, older dimension, graphic element and cross-hatch records: create modes, deep
// copies, releases and the object dumps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/run_log.h"
#include "gco/records/dimension.h"
#include "gco/records/graphics.h"
#include "gco/records/text.h"
#include "gco/records/xhatch.h"
#include "support/fixtures_drafting.h"
#include "support/record_test_log.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Compares exactly, without a tolerance. That suits a matrix set to literal ones and zeros, not
// one that has been computed.
bool is_identity(const double m[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (m[i][j] != (i == j ? 1.0 : 0.0)) return false;
  return true;
}

TEST(TextRecord, CreateModesGiveTheirDefaults) {
  // The other arguments are deliberately unlike the defaults, which shows that mode -1 ignores
  // them: height stays 4.0 although 9 is passed.
  gco::text* def = create_text(-1, 9, 1, 1, 1, 'x', 'x', 'x', 'x', 9, 9, 9, 9, 9, 9, 9, 9, "F");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->nlines, 0);
  EXPECT_EQ(def->string, nullptr);
  EXPECT_EQ(def->params.justification, 'l');
  EXPECT_EQ(def->params.vjustification, 'b');
  EXPECT_EQ(def->params.proportional, 0);
  EXPECT_EQ(def->params.mirror, 'n');
  EXPECT_EQ(def->params.height, 4.0);
  EXPECT_EQ(def->params.thickness, 1.0);
  EXPECT_EQ(def->params.width, 2.5);
  EXPECT_EQ(def->params.line_spacing, 1.5);
  EXPECT_TRUE(is_identity(def->orient));
  EXPECT_STREQ(def->font_name, "");

  gco::text* empty = create_text(0);
  ASSERT_NE(empty, nullptr);
  const double zeros[3][3] = {};
  // Mode 0 clears the matrix instead of making it an identity. Comparing bytes is stricter than
  // comparing values, since -0.0 would fail here.
  EXPECT_EQ(std::memcmp(empty->orient, zeros, sizeof zeros), 0);
  EXPECT_EQ(empty->params.height, 0.0);

  // 65535 is mode -1 read as 16 bits.
  gco::text* wide = create_text(65535);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->params.height, 4.0);

  // Mode 500 takes its values from the arguments, but only the line count is set: the line array
  // stays null until a caller attaches one.
  gco::text* filled = create_text(500, 2, 1, 2, 3, 'c', 'm', 'y', 'n', 3.5, 0.3, 0.1, 2.0, 0.2,
                                  1.1, 0.4, 7, "a-font-name-longer-than-19");
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(filled->nlines, 2);
  EXPECT_EQ(filled->string, nullptr);
  EXPECT_EQ(filled->origin[2], 3.0);
  EXPECT_EQ(filled->params.inter_char_spacing, 0.4);
  EXPECT_TRUE(is_identity(filled->orient));
  // The name is cut to 19 characters, which leaves "a-font-name-longer-".
  EXPECT_EQ(std::string(filled->font_name), std::string("a-font-name-longer-than-19").substr(0, 19));
  filled->nlines = 0;  // the caller attaches lines; none here

  testing::internal::CaptureStdout();
  // A mode that isn't accepted gives null and a message on standard output, not in the record log,
  // hence the capture.
  EXPECT_EQ(create_text(501), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("%GCO_ERR% 2 in Function [create_text]"));

  // free_text clears the pointer it is given, which here is the loop's own copy. The four named
  // pointers dangle afterwards and must not be used again.
  for (gco::text* t : {def, empty, wide, filled}) free_text(&t);
}

TEST(TextRecord, CopyOwnsItsLinesAndKeepsOrient) {
  gco::text* src = drafting_fixture::make_text();
  gco::text* copy = copy_text(&src);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->string, src->string);
  EXPECT_NE(copy->string[1].gco_chars, src->string[1].gco_chars);
  // The source goes before the contents are compared, so a copy that still shared its lines would
  // be reading released memory below.
  free_text(&src);
  EXPECT_EQ(src, nullptr);
  ASSERT_EQ(copy->nlines, 2);
  EXPECT_EQ(copy->string[0].gco_chars[1], 'B');
  // Codes above 127 and below zero must come through unchanged; the copy may not narrow them to
  // seven bits.
  EXPECT_EQ(copy->string[1].gco_chars[0], 131);
  EXPECT_EQ(copy->string[1].gco_chars[1], -106);
  EXPECT_EQ(copy->orient[0][1], 0.5);
  EXPECT_STREQ(copy->font_name, "ISO");
  EXPECT_EQ(copy->font_id, 7);

  gco::text* none = create_text(-1);
  gco::text* none_copy = copy_text(&none);
  ASSERT_NE(none_copy, nullptr);
  EXPECT_EQ(none_copy->nlines, 0);
  EXPECT_EQ(none_copy->string, nullptr);

  testing::internal::CaptureStdout();
  // Both functions take the address of a pointer. A null pointer behind it is reported under the
  // function's name and does not crash; the copy then returns null.
  gco::text* missing = nullptr;
  EXPECT_EQ(copy_text(&missing), nullptr);
  free_text(&missing);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("[copy_text]"));
  EXPECT_THAT(out, HasSubstr("[free_text]"));
  for (gco::text* t : {copy, none, none_copy}) free_text(&t);
}

TEST(TextRecord, DumpQuotesPrintableCodesOnly) {
  record_test_log log;
  gco::text* t = drafting_fixture::make_text();
  dump_gco_text(t);
  const std::string text = log.text();
  EXPECT_THAT(text, HasSubstr("----------- GCO TEXT OBJECT STRUCTURE -----------\n"));
  EXPECT_THAT(text, HasSubstr("<int>         rd->string[0].gco_chars[0] = 65 'A'\n"));
  // The newline directly after 131 shows that no quoted character follows, whereas code 65 above
  // is dumped with 'A'.
  EXPECT_THAT(text, HasSubstr("<int>         rd->string[1].gco_chars[0] = 131\n"));
  EXPECT_THAT(text, HasSubstr("<int>         rd->string[1].gco_chars[1] = -106\n"));
  EXPECT_THAT(text, HasSubstr("<char*>\t rd->font_name= 'ISO'\n"));
  EXPECT_THAT(text, HasSubstr("---------------------- END ---------------------------\n"));
  free_text(&t);
}

TEST(TextRecord, StripHighBitsKeepsSevenBitCodes) {
  // A writable array, because the function changes the string in place. Clearing the top bit turns
  // 0xE9 into 0x69, the letter i, so the length stays the same but the accented letter is lost.
  char s[] = "caf\xE9 ok";
  strip_high_bits(s);
  EXPECT_STREQ(s, "cafi ok");
}

TEST(XhatchRecord, CreateModesSetTheHatchType) {
  gco::xhatch* def = create_xhatch(-1);
  gco::xhatch* empty = create_xhatch(0);
  ASSERT_NE(def, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(def->hatch_type, 1);
  // Mode 0 marks the hatch type as unset with -1, while mode -1 picks the usable type 1. Zero is
  // given by neither.
  EXPECT_EQ(empty->hatch_type, -1);
  EXPECT_EQ(def->ngraphics, 0);
  EXPECT_EQ(def->graphics, nullptr);
  free_xhatch(&def);
  free_xhatch(&empty);
  EXPECT_EQ(def, nullptr);
}

TEST(XhatchRecord, CopyIsDeep) {
  gco::xhatch* src = drafting_fixture::make_xhatch();
  gco::xhatch* copy = copy_xhatch(&src);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->graphics[3], src->graphics[3]);
  // Depth is checked on two levels: the element itself and the symbol array it points to.
  EXPECT_NE(copy->graphics[3]->term_symbols, src->graphics[3]->term_symbols);
  free_xhatch(&src);
  EXPECT_EQ(copy->hatch_type, 1);
  ASSERT_EQ(copy->nbnds, 2);
  // Elements lie in one flat list and are shared out by these counts: 3 and 2 make up the 5, so
  // elements 0 to 2 belong to boundary 0 and elements 3 and 4 to boundary 1.
  EXPECT_EQ(copy->nbnd_graphics[1], 2);
  ASSERT_EQ(copy->ngraphics, 5);
  EXPECT_EQ(copy->graphics[0]->dim_graphics.dim_line.end.y, 4.0);
  EXPECT_EQ(copy->graphics[1]->dim_graphics.dim_arc.end_angle, 1.5);
  EXPECT_EQ(copy->graphics[4]->dim_graphics.dim_pcurve, 22);
  EXPECT_EQ(copy->graphics[3]->nsymbols, 1);
  EXPECT_EQ(copy->ent_list[4], 15);
  ASSERT_EQ(copy->nlines, 2);
  EXPECT_EQ(copy->lines[1]->end.y, 2.0);
  EXPECT_EQ(copy->offset, 1.5);

  gco::xhatch* none = nullptr;
  EXPECT_EQ(copy_xhatch(&none), nullptr);
  free_xhatch(&copy);
}

TEST(XhatchRecord, DumpListsBoundariesWithElementsNumberedAcross) {
  record_test_log log;
  gco::xhatch* x = drafting_fixture::make_xhatch();
  dump_gco_xhatch(x);
  const std::string text = log.text();
  EXPECT_THAT(text, HasSubstr("------------- GCO X_HATCH OBJECT STRUCTURE ------------\n"));
  EXPECT_THAT(text, HasSubstr("rd->hatch_type = 1 Iron/General Use\n"));
  const size_t b0 = text.find("Boundary 0 3 entities\n");
  const size_t b1 = text.find("Boundary 1 2 entities\n");
  ASSERT_NE(b0, std::string::npos);
  ASSERT_NE(b1, std::string::npos);
  const size_t third = text.find("rd->graphics[2]->dim_graphics.dim_conic = 21");
  const size_t fourth = text.find("rd->graphics[3]->type");
  // Numbering runs on across boundaries: element 2 is the last one under boundary 0, and boundary
  // 1 starts with element 3, not with 0 again.
  EXPECT_TRUE(b0 < third && third < b1 && b1 < fourth);
  EXPECT_THAT(text, HasSubstr("rd->graphics[4]->dim_graphics.dim_pcurve = 22\n"));
  EXPECT_THAT(text, Not(HasSubstr("rd->graphics[5]")));
  EXPECT_THAT(text, HasSubstr("rd->graphics[1]->visible = 'n' invisible\n"));
  EXPECT_THAT(text, HasSubstr("rd->graphics[1]->line_font = 4 centre line\n"));
  EXPECT_THAT(text, HasSubstr("rd->graphics[1]->line_density = 3 Thin\n"));
  // The entity ids follow the same boundary lines.
  EXPECT_NE(text.find("Boundary 1 2 entities\n", text.find("rd->nents = 5")), std::string::npos);
  EXPECT_THAT(text, HasSubstr("rd->ent_list[4] = 15\n"));
  EXPECT_THAT(text, HasSubstr("-------------------------------------------------------\n"));
  free_xhatch(&x);
}

TEST(GraphicElement, UnknownSubTypeHasNoGeometry) {
  gco::graphics* g = drafting_fixture::make_line();
  // The sub type decides which geometry is copied. With an unknown one the copy gets zeros in
  // place of the line's coordinates, while common fields such as the width still come across.
  g->sub_type = 7;
  gco::graphics* copy = copy_dim2_graphic(g);
  ASSERT_NE(copy, nullptr);
  for (double v : copy->dim_graphics.raw) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(copy->line_width, 0.25);
  EXPECT_EQ(copy_dim2_graphic(nullptr), nullptr);

  record_test_log log;
  // The copy keeps the unknown sub type, so its dump reports the error instead of printing
  // coordinates.
  dump_dim2_graphic(copy, "graphics", 0, false);
  EXPECT_THAT(log.text(), HasSubstr("Error - sub_type is not a valid value\n"));
  free_dim2_graphic(&g);
  free_dim2_graphic(&copy);
}

TEST(GraphicElement, TypeNamesOutsideTheirRangeAreUnknown) {
  EXPECT_STREQ(graphics_type_name(-1), "unknown");
  EXPECT_STREQ(graphics_type_name(0), "dimension");
  EXPECT_STREQ(graphics_type_name(12), "render txt");
  // Valid codes are 0 to 12, so 13 is the first one past the end. The smallest int is written as a
  // subtraction because 2147483648 does not fit an int before the minus sign is applied.
  for (int code : {13, -2, 2147483647, -2147483647 - 1}) EXPECT_STREQ(graphics_type_name(code), "unknown") << code;
}

TEST(DimensionRecord, DumpWalksTextListsToTheirFirstGap) {
  record_test_log log;
  gco::dimension* d = drafting_fixture::make_dimension();
  d->value_text[2] = drafting_fixture::make_text();  // after a gap: not dumped, still freed
  dump_gco_dimension(d);
  const std::string text = log.text();
  EXPECT_THAT(text, HasSubstr("----------- GCO DIMENSION OBJECT STRUCTURE -----------\n"));
  EXPECT_THAT(text, HasSubstr("<Gco_char_block>  rd->value_text[0] ====> \n"));
  // The dump stops at the empty entry 1, so entry 2 must not show up. A gap ends only its own
  // list: the free texts checked next are still dumped.
  EXPECT_THAT(text, Not(HasSubstr("rd->value_text[2]")));
  EXPECT_THAT(text, HasSubstr("<Gco_char_block>  rd->text[0] ====> \n"));
  EXPECT_THAT(text, HasSubstr("rd->appearance->tolerance_type = LIMIT\n"));
  EXPECT_THAT(text, HasSubstr("rd->dimarc[0]->radius = 2.000000\n"));
  EXPECT_THAT(text, HasSubstr("rd->datum[0]->he_id = 3\n"));
  free_dimension(&d);
  EXPECT_EQ(d, nullptr);
}

}  // namespace
