// Colour mapping: the colour-code table, NX colour numbers, RGB through the palette, and
// the palette redefined from the block's RGB colours.

#include <gtest/gtest.h>

#include <string>

#include "dbio/src/UG/session/ug_colours.h"
#include "gco/typed_attributes.h"
#include "ug_tables_fixture.h"

namespace {

// Palette index of the stand-in's default palette for levels r, g, b in 0-5.
int palette_index(int r, int g, int b) { return 1 + 36 * r + 6 * g + b; }
// Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: (10, 10, 10) gives 657930.
int packed(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

// Works on block slots that carry a colour as a scheme and a value. In these tests scheme 1 holds
// a colour code, 100 a packed RGB and 5 an NX colour number. The type and layer of a slot matter
// too, since the palette step passes over faces and masked layers.
struct colours_test : ug_tables_test {
  // A point slot with a COLOUR attribute; its gco id.
  int coloured(int slot_id, int scheme, int value, int type = GCO_POINT, int layer = 1) {
    const int i = add_slot(slot_id, type, layer);
    EXPECT_EQ(add_colour_attr(&block, i, scheme, value), 0);
    return i;
  }
  // Returns both numbers, because converting a colour changes its scheme as well as its value.
  std::pair<int, int> colour_of(int gco_id) {
    int32_t s = 0, v = 0;
    EXPECT_EQ(get_colour_attr(&block, gco_id, &s, &v), 0);
    return {s, v};
  }
};

TEST_F(colours_test, map_colour_schemes_and_codes) {
  // Codes without an entry, such as 0 and -4, give 7. Scheme 5 passes its number through, 42 to
  // 42, while the schemes 7 and 0 give 2 here. Pure red becomes 1 + 36 * 5 = 181.
  struct row {
    int scheme, value, colour;
  } rows[] = {
      {1, 1, 7},   {1, 2, 4},    {1, 6, 15},  {1, 15, 15}, {1, 16, 7},   {1, 27, 13},
      {1, 100, 14}, {1, 101, 14}, {1, 102, 3}, {1, 105, 3}, {1, 120, 15}, {1, 125, 1},
      {1, 0, 7},    {1, -4, 7},   {5, 42, 42}, {7, 3, 2},   {0, 1, 2},
      // 126 is packed RGB (0, 0, 126): blue 0.494 is nearest level 0.4.
      {1, 126, palette_index(0, 0, 2)},
      {100, packed(255, 0, 0), palette_index(5, 0, 0)},
  };
  for (const row& r : rows) {
    int c = -1;
    map_colour_ug(r.scheme, r.value, &c);
    EXPECT_EQ(c, r.colour) << r.scheme << " " << r.value;
  }
  EXPECT_TRUE(logged("CATIA colour code 0 not catered for\n"));
  EXPECT_TRUE(logged("CATIA colour code -4 not catered for\n"));
  EXPECT_FALSE(logged("CATIA colour code 1 "));
  // The RGB ones asked NX, with the unpacked fractions.
  const auto asks = calls_of("UF_DISP_ask_closest_color");
  // Two of the rows are RGB, the last two; the others must be answered without a call to NX.
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_NE(asks[0].find("0.49411764705882"), std::string::npos) << asks[0];
}

TEST_F(colours_test, rgb_that_nx_cannot_match_is_7) {
  ASSERT_EQ(nxk_fault("UF_DISP_ask_closest_color", 1, NXK_ERR_INVALID_ARG, 0), 0);
  int c = 0;
  map_colour_ug(100, 4660, &c);
  // The fallback is the same 7 that an unknown colour code gets.
  EXPECT_EQ(c, 7);
  EXPECT_TRUE(logged("Error obtaining UG colour from rgb value 4660 \n"));
}

TEST_F(colours_test, closest_colour_gives_the_entry_name_and_rgb) {
  // The array is both input and output. The levels are 0.2 apart, so 0.05, 0.45 and 0.55 snap to
  // 0.0, 0.4 and 0.6, which is entry 1 + 6 * 2 + 3 = 16.
  double rgb[3] = {0.05, 0.45, 0.55};
  int c = 0;
  const char* name = nullptr;
  ASSERT_EQ(closest_colour_ug(rgb, &c, &name), 0);
  EXPECT_EQ(c, palette_index(0, 2, 3));
  EXPECT_STREQ(name, "RGB046");
  EXPECT_DOUBLE_EQ(rgb[0], 0.0);
  EXPECT_DOUBLE_EQ(rgb[1], 0.4);
  EXPECT_DOUBLE_EQ(rgb[2], 0.6);
  ASSERT_EQ(nxk_fault("UF_DISP_ask_color", 1, NXK_ERR_NO_PART, 0), 0);
  EXPECT_EQ(closest_colour_ug(rgb, &c, &name), NXK_ERR_NO_PART);
  EXPECT_TRUE(logged("ERROR : UF_DISP_ask_color  - No work or display part\n"));
}

// Two RGB colours nearest black: the more used redefines entry 1, the other takes the
// lowest free entry (2). Red takes its own entry. Faces keep their colour; masked-off and
// dead slots take no part.
TEST_F(colours_test, palette_takes_the_blocks_rgb_colours) {
  const int dark = packed(10, 10, 10), darker = packed(20, 20, 20), red = packed(250, 0, 0);
  // The colour used once comes first in the block, so its place there cannot be what gives the
  // other colour entry 1.
  const int lone = coloured(700, 100, darker);
  const int a1 = coloured(310, 100, dark);
  const int r1 = coloured(52, 100, red);
  // Lies on layer 3, which stays switched on, and makes the dark colour the one used twice.
  const int a2 = coloured(9, 100, dark, GCO_POINT, 3);
  const int face = coloured(11, 100, red, GCO_FACE);
  const int code = coloured(12, 1, 100);
  const int masked = coloured(13, 100, packed(0, 0, 250), GCO_POINT, 7);
  // A slot id of -1 marks a dead slot; its colour has to stay as it is.
  const int dead = coloured(-1, 100, packed(0, 250, 0));
  entity_mask[MASK_FILE_GIVEN] = 1;
  // Layer 7 is the only one switched off, and the next line lets all entity classes through, so
  // the masked point is left out because of its layer alone.
  for (int l = 0; l < kMaskLayers; ++l) layer_mask[l] = l != 7;
  for (int c = 1; c <= MASK_GROUP; ++c) entity_mask[c] = 1;

  nxk_clear_calls();
  EXPECT_EQ(adapt_colour_palette_ug(&block), 0);

  EXPECT_EQ(colour_of(a1), std::make_pair(5, 1));
  EXPECT_EQ(colour_of(a2), std::make_pair(5, 1));
  EXPECT_EQ(colour_of(lone), std::make_pair(5, 2));
  EXPECT_EQ(colour_of(r1), std::make_pair(5, palette_index(5, 0, 0)));
  // Colour codes are converted along with the RGB colours: code 100 becomes NX colour 14, without
  // touching the palette.
  EXPECT_EQ(colour_of(code), std::make_pair(5, 14));
  EXPECT_EQ(colour_of(face), std::make_pair(100, red));
  EXPECT_EQ(colour_of(masked), std::make_pair(100, packed(0, 0, 250)));
  EXPECT_EQ(colour_of(dead), std::make_pair(100, packed(0, 250, 0)));

  const auto sets = calls_of("UF_DISP_set_color");
  ASSERT_EQ(sets.size(), 3u);
  // 10 / 255 = 0.0392..., the exact colour instead of the nearest level. The name is that of the
  // nearest entry with # added.
  EXPECT_EQ(sets[0], "1,0,RGB000#,0.0392156862745098,0.0392156862745098,0.0392156862745098 -> 0");
  // The name still comes from black, the nearest colour, although entry 2 is the one redefined;
  // the 1 at its end keeps it apart from the name above.
  EXPECT_EQ(sets[1], "2,0,RGB000#1,0.0784313725490196,0.0784313725490196,0.0784313725490196 -> 0");
  EXPECT_EQ(sets[2], "181,0,RGBF00#,0.9803921568627451,0,0 -> 0");
  // The saved part holds the exact RGB of each colour.
  const auto palette = records_of(saved_part(), "PALETTE");
  ASSERT_EQ(palette.size(), 3u);
  EXPECT_EQ(palette[0], "1 0.0392156862745098 0.0392156862745098 0.0392156862745098 RGB000#");
  EXPECT_EQ(palette[1], "2 0.0784313725490196 0.0784313725490196 0.0784313725490196 RGB000#1");
  EXPECT_EQ(palette[2], "181 0.9803921568627451 0 0 RGBF00#");
  EXPECT_FALSE(logged("Colour Codes Present"));
}

TEST_F(colours_test, block_without_rgb_changes_no_entry) {
  // The listing is asked for, so its absence below is due to the block holding no RGB colours.
  set_env("QVL_PRINT_COLOURS", "1");
  const int a = coloured(40, 1, 105), b = coloured(41, 5, 42);
  nxk_clear_calls();
  EXPECT_EQ(adapt_colour_palette_ug(&block), 0);
  EXPECT_EQ(colour_of(a), std::make_pair(5, 3));
  EXPECT_EQ(colour_of(b), std::make_pair(5, 42));
  EXPECT_TRUE(calls_of("UF_DISP_set_color").empty());
  EXPECT_TRUE(calls_of("UF_DISP_ask_closest_color").empty());
  EXPECT_TRUE(records_of(saved_part(), "PALETTE").empty());
  EXPECT_FALSE(logged("Colour Codes Present"));
  EXPECT_FALSE(logged("Modifications to UG Colour Palette"));
}

TEST_F(colours_test, listing_rows_in_order_of_use) {
  set_env("QVL_PRINT_COLOURS", "");
  const int once = packed(0, 0, 250), twice = packed(0, 250, 0), thrice = packed(250, 0, 0);
  coloured(90, 100, once);
  // The colours enter the block in the order once, thrice, twice, so rows in order of use cannot
  // come from simply following the slots.
  for (int i = 0; i < 3; ++i) coloured(80 - i, 100, thrice);
  for (int i = 0; i < 2; ++i) coloured(60 - i, 100, twice);
  EXPECT_EQ(adapt_colour_palette_ug(&block), 0);
  const std::string text = log_text();
  EXPECT_NE(text.find("No. of Colour Codes Present in GCO = 3\n"), std::string::npos);
  EXPECT_NE(text.find("Max No of UG colours = 216\n\n"), std::string::npos);
  // The row is rebuilt with the same column widths as the listing: packed value, number of uses,
  // then red, green and blue. For this colour the packed value is 16384000.
  const size_t r1 = text.find(util_format("%11d   %10d   %3d  %5d  %4d", thrice, 3, 250, 0, 0));
  const size_t r2 = text.find(util_format("%11d   %10d   %3d  %5d  %4d", twice, 2, 0, 250, 0));
  const size_t r3 = text.find(util_format("%11d   %10d   %3d  %5d  %4d", once, 1, 0, 0, 250));
  ASSERT_NE(r1, std::string::npos);
  ASSERT_NE(r2, std::string::npos);
  ASSERT_NE(r3, std::string::npos);
  EXPECT_LT(r1, r2);
  EXPECT_LT(r2, r3);
  EXPECT_NE(text.find(util_format("%11d   %10d   %3d  %5d  %4d  %9d  RGBF00 RGB %f %f %f\n", thrice, 3, 250, 0, 0,
                                  181, 250 / 255.0, 0.0, 0.0)),
            std::string::npos);
  EXPECT_NE(text.find(util_format("%9d   %8.5f   %8.5f   %8.5f %s\n", 181, 250 / 255.0, 0.0, 0.0, "RGBF00#")),
            std::string::npos);
}

TEST_F(colours_test, nx_failures_are_logged_and_passed_over) {
  const int a = coloured(5, 100, packed(250, 0, 0)), b = coloured(6, 100, packed(250, 0, 0));
  const int c = coloured(7, 100, packed(0, 0, 250));
  // Colours are taken by number of uses: red, used twice, is asked first and blue second, so the
  // second call is the one that fails.
  ASSERT_EQ(nxk_fault("UF_DISP_ask_closest_color", 2, NXK_ERR_INVALID_ARG, 0), 0);  // the blue one
  ASSERT_EQ(nxk_fault("UF_DISP_set_color", 1, NXK_ERR_NO_PART, 0), 0);
  adapt_colour_palette_ug(&block);
  EXPECT_TRUE(logged("Error 990008 Asking Closest Colour 2 - Invalid argument\n"));
  EXPECT_TRUE(logged("Error 990007 Setting Colour 181 - No work or display part\n"));
  // Neither colour reaches the palette: red had its entry refused by the second fault, and blue
  // never got one.
  EXPECT_TRUE(records_of(saved_part(), "PALETTE").empty());
  // Still converted, through the palette as it stands.
  EXPECT_EQ(colour_of(a), std::make_pair(5, 181));
  EXPECT_EQ(colour_of(b), std::make_pair(5, 181));
  // The fault hit one call only, so the later request for blue succeeds and gives 1 + 5 = 6.
  EXPECT_EQ(colour_of(c), std::make_pair(5, palette_index(0, 0, 5)));
}

}  // namespace
