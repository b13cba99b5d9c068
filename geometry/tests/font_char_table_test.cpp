// The font character table and lookup_font_char: rows by number and by name, negative
// characters, fonts without a row and the end row.

#include <gtest/gtest.h>

#include <string>

#include "geometry/drafting/drawing_scale.h"
#include "geometry/drafting/font_char_table.h"

namespace {

struct lookup_case {
  int system;
  int font;
  const char* name;
  int c;
  int rc;
  int code;
};

}  // namespace

TEST(FontCharTable, LookupByNumberAndByName) {
  const lookup_case cases[] = {
      // fonts 1-8: printable characters and 130 as they are, the at sign 132, the
      // apostrophe a grave accent in fonts 1 and 2 only
      {4, 1, nullptr, 'A', 0, 'A'},
      {4, 1, nullptr, '@', 0, 132},
      {4, 1, nullptr, '\'', 0, 96},
      {4, 2, nullptr, '\'', 0, 96},
      {4, 3, nullptr, '\'', 0, '\''},
      {4, 8, nullptr, '~', 0, '~'},
      {4, 8, nullptr, 130, 0, 130},
      {4, 8, nullptr, 129, 0, 0},
      {4, 5, nullptr, 31, 0, 0},
      {4, 6, nullptr, 127, 0, 0},
      // FCS symbols
      {4, 9, nullptr, '!', 0, 146},
      {4, 9, nullptr, 'G', 0, 0},
      {4, 9, nullptr, 'Z', 0, 137},
      {4, 9, nullptr, 'a', 0, 'a'},
      {4, 9, nullptr, 200, 0, 0},
      // font 10 by number is GREEK, which comes before KWQ_GREEK
      {4, 10, nullptr, 'a', 0, 0},
      {4, 10, nullptr, 'R', 0, 136},
      {4, 10, "KWQ_GREEK", 'a', 0, 0},
      // fonts below 1 go by name
      {4, -1, "KWQ_GREEK", 'a', 0, 91},
      {4, -1, "KWQ_GREEK", '=', 0, '='},
      {4, 0, "KWQ_GREEK", 'y', 0, 38},
      {4, -1, "KWQ_GREEK", 'b', 0, 0},
      {4, 0, "DIN", '[', 0, 196},
      {4, -1, "STANDARD", '@', 0, 132},
      // a font number of 1 or more wins over the name
      {4, 9, "DIN", '#', 0, 169},
      // DIN: umlauts and sharp s, Latin-1 above 191 kept
      {4, 17, nullptr, '#', 0, 32},
      {4, 17, nullptr, '}', 0, 229},
      {4, 17, nullptr, 160, 0, 0},
      {4, 17, nullptr, 228, 0, 228},
      // a negative character counts as c + 256
      {4, 17, nullptr, (int)(signed char)0xE4, 0, 228},
      {4, 17, nullptr, -4, 0, 252},
      {4, 1, nullptr, -190, 0, 'B'},
      {4, 1, nullptr, -28, 0, 0},
      {4, 1, nullptr, -256, 0, 0},
      // no row: the character itself
      {4, 12, nullptr, 'a', -1, 'a'},
      {4, -1, "GREEKS", 'a', -1, 'a'},
      {4, -1, "", 'a', -1, 'a'},
      {4, -1, nullptr, 'a', -1, 'a'},
      {4, 0, "greek", 'R', -1, 'R'},
      {5, 1, nullptr, '@', -1, '@'},
      // the code pages have no rows in this build
      {6, -1, "DSUS", 'a', -1, 'a'},
      {44, 1, "PDGS1", 'a', -1, 'a'},
      {35, -1, "CS01", 'a', -1, 'a'},
      // the end row never matches
      {0, -1, "", 'a', -1, 'a'},
      {0, 0, "", 'a', -1, 'a'},
      // characters with no column in the table
      {4, 1, nullptr, 256, -1, 256},
      {4, 1, nullptr, -257, -1, -257},
      {4, 1, nullptr, -100000, -1, -100000},
  };
  for (const lookup_case& k : cases) {
    SCOPED_TRACE(std::to_string(k.system) + " " + std::to_string(k.font) + " " +
                 (k.name ? k.name : "(null)") + " " + std::to_string(k.c));
    int code = -12345;
    EXPECT_EQ(lookup_font_char(k.system, k.c, k.font, k.name, &code), k.rc);
    EXPECT_EQ(code, k.code);
  }
  EXPECT_EQ(lookup_font_char(4, 'a', 1, nullptr, nullptr), -1);
}

TEST(FontCharTable, RowsInOrderUpToTheEndRow) {
  const font_char_entry* t = font_char_table();
  const int n = font_char_table_size();
  ASSERT_EQ(n, 13);
  const char* names[] = {"STANDARD", "LEROY", "STICK", "MICROFILM", "LIGHTGOTH", "NEWSGOTHIC",
                         "CENTURY", "CLEARFACE", "FCS", "GREEK", "KWQ_GREEK", "DIN"};
  const int fonts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 17};
  for (int k = 0; k < n - 1; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(t[k].system, 4);
    EXPECT_EQ(t[k].font, fonts[k]);
    EXPECT_STREQ(t[k].name, names[k]);
    // no REZUR font draws a control character
    for (int c = 0; c < 32; ++c) EXPECT_EQ(t[k].codes[c], 0) << c;
  }
  EXPECT_EQ(t[n - 1].font, -1);
}

// Fonts 1-8 whole: every code of the rule, so a slip in one cell shows.
TEST(FontCharTable, PlainFontsEveryCode) {
  for (int font = 1; font <= 8; ++font) {
    for (int c = 0; c < 256; ++c) {
      int want = (c >= 32 && c <= 126) || c == 130 ? c : 0;
      if (c == 64) want = 132;
      if (c == 39 && font <= 2) want = 96;
      int code = -1;
      ASSERT_EQ(lookup_font_char(4, c, font, nullptr, &code), 0);
      EXPECT_EQ(code, want) << "font " << font << " code " << c;
    }
  }
}

// A site file may replace one row's codes; the search stops at its row limit and the end
// row, and the reset brings the built-in codes back.
TEST(FontCharTable, ReplaceableRowAndReset) {
  font_char_entry* din = find_font_char_row(4, 17, 10000);
  ASSERT_NE(din, nullptr);
  EXPECT_STREQ(din->name, "DIN");
  EXPECT_EQ(find_font_char_row(4, 17, 11), nullptr);  // DIN is the twelfth row
  EXPECT_EQ(find_font_char_row(4, 99, 10000), nullptr);
  EXPECT_EQ(find_font_char_row(6, 1, 10000), nullptr);
  din->codes[65] = 201;
  int code = 0;
  ASSERT_EQ(lookup_font_char(4, 65, 17, nullptr, &code), 0);
  EXPECT_EQ(code, 201);
  reset_font_char_table();
  ASSERT_EQ(lookup_font_char(4, 65, 17, nullptr, &code), 0);
  EXPECT_EQ(code, 65);
}
