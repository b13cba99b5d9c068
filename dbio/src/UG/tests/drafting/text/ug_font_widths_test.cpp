// Font width tables: width files in QV_TFONT_DIR (folder separator, default row, single
// rows, refusals) and the built-in tables, and a character's advance, growth and gap.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "dbio/src/UG/drafting/text/ug_font_widths.h"
#include "support/ug_fixture.h"

namespace {

// Each test starts with QV_TFONT_DIR unset, so a folder set in the caller's environment cannot
// replace the built-in tables; a test that needs width files sets its own. The files are written
// with relative paths and so land in the current working directory.
struct font_width_test : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    env("QV_TFONT_DIR", nullptr);
  }
  static void write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // The columns are advance, gap and growth, in that order, while char_width_from_table returns
  // advance, growth and gap. Values are compared exactly, so a row must hold the very number given
  // in the table or file.
  static void expect_row(const font_width_row* t, int code, double a, double b, double c) {
    EXPECT_EQ(t[code][0], a) << code;
    EXPECT_EQ(t[code][1], b) << code;
    EXPECT_EQ(t[code][2], c) << code;
  }
  static bool same(const font_width_row* x, const font_width_row* y) {
    for (int i = 0; i < FONT_WIDTH_ROWS; ++i)
      for (int k = 0; k < 3; ++k)
        if (x[i][k] != y[i][k]) return false;
    return true;
  }
};

// Spot rows pin exact values, and the loops check rules that hold across both tables: codes 0 to
// 31 are all zero, and from 32 on the advance is above 0.1 with a gap between 0 and the advance.
TEST_F(font_width_test, built_in_tables_hold_the_measured_rows_and_a_row_for_every_printable_code) {
  const font_width_row* block = block_font_width_table();
  const font_width_row* leroy = leroy_font_width_table();
  expect_row(block, 32, 0.989584, 0.989584, 0);
  expect_row(block, 48, 0.989583, 0.187497, 0.09);
  expect_row(block, 105, 0.989584, 0.947923, 0.09);
  expect_row(block, 200, 0.989583, 0.989580, 0);
  expect_row(block, 255, 0.989583, 0.324598, 0.09);
  expect_row(leroy, 32, 0.593750, 0.593750, 0);
  expect_row(leroy, 48, 0.760417, 0.010420, 0.27);
  expect_row(leroy, 65, 0.656250, 0, 0.27);
  expect_row(leroy, 105, 0.145834, 0.035423, 0.27);
  expect_row(leroy, 200, 0.802083, 0.802080, 0);
  expect_row(leroy, 255, 0.582589, 0.073662, 0.27);
  for (const font_width_row* t : {block, leroy}) {
    for (int c = 0; c < 32; ++c) expect_row(t, c, 0, 0, 0);
    double mean_a = 0, mean_b = 0;
    for (int c = 32; c < FONT_WIDTH_ROWS; ++c) {
      // A drawn character advances, and its gap is less than its advance.
      EXPECT_GT(t[c][0], 0.1) << c;
      EXPECT_GE(t[c][1], 0.0) << c;
      EXPECT_LE(t[c][1], t[c][0]) << c;
      // Codes 33 to 125 are 93 rows, so dividing each term by 93 makes the sums the means that row
      // 255 has to match.
      if (c >= 33 && c <= 125) mean_a += t[c][0] / 93, mean_b += t[c][1] / 93;
    }
    // Row 255 is the generator's default: the mean of rows 33-125.
    EXPECT_NEAR(mean_a, t[255][0], 1e-6);
    EXPECT_NEAR(mean_b, t[255][1], 1e-6);
  }
}

// Whichever slash comes first in the folder text is the one put before the file name: the
// backslash in c:\a/b wins over the later slash. A folder with neither gets a forward slash.
TEST_F(font_width_test, the_folder_separator_is_its_first_slash_or_backslash) {
  struct row {
    const char* dir;
    const char* file;
  } rows[] = {{"fonts\\nx", "fonts\\nx\\blockfont.txt"},
              {"fonts/nx", "fonts/nx/blockfont.txt"},
              {"c:\\a/b", "c:\\a/b\\blockfont.txt"},
              {"fonts", "fonts/blockfont.txt"}};
  for (const row& r : rows) EXPECT_EQ(font_width_file_name(r.dir, "blockfont"), r.file) << r.dir;

  // On this system a back-slash is part of a file name: the file read is that one.
  write("fonts\\nx\\blockfont.txt", "5 0.5 0.25 0.125\n");
  env("QV_TFONT_DIR", "fonts\\nx");
  font_width_row t[FONT_WIDTH_ROWS];
  // The file has one line, for code 5, yet row 65 takes its values, because the first line fills
  // the whole table.
  load_font_width_table("blockfont", t);
  expect_row(t, 65, 0.5, 0.25, 0.125);
  std::filesystem::create_directories("fonts/nx");
  write("fonts/nx/blockfont.txt", "5 0.75 0.25 0.125\n");
  env("QV_TFONT_DIR", "fonts/nx");
  load_font_width_table("blockfont", t);
  expect_row(t, 65, 0.75, 0.25, 0.125);
}

TEST_F(font_width_test, width_files_give_a_default_row_and_single_rows) {
  std::filesystem::create_directories("w");
  env("QV_TFONT_DIR", "w");
  // The 67 starts after 259 characters. A reader that took the overflow of a long line as a new
  // line would set row 67 to 9; the two long cases check that row 67 keeps the default while row
  // 66 is still set.
  const std::string long_tail = "66 0.5 0.5 0.5" + std::string(245, ' ') + "67 9 9 9";
  // The first line gives the default row. When its code is 0, later lines may replace single rows;
  // in the case that starts with code 7, the later line for 65 has no effect and row 65 stays at
  // 2. No file names code 1, so row 1 shows the default.
  struct row {
    const char* name;
    std::string text;
    int code;          // a row to look at
    double a, b, c;    // its values
    double other_a;    // row 1's advance
  } rows[] = {
      {"zero", "0 1 0.1 0.09\n65 0.8 0.05 0.09\n", 65, 0.8, 0.05, 0.09, 1},
      {"zero_other", "0 1 0.1 0.09\n65 0.8 0.05 0.09\n", 66, 1, 0.1, 0.09, 1},
      {"zero_row0", "0 1 0.1 0.09\n65 0.8 0.05 0.09\n", 0, 1, 0.1, 0.09, 1},
      {"seven", "7 2 0.2 0.1\n65 0.8 0.05 0.09\n", 65, 2, 0.2, 0.1, 2},
      // Refused later lines change nothing.
      {"refused", "0 1 0.1 0.09\n0 3 3 3\n256 3 3 3\n-1 3 3 3\n65 x 1 1\n65 0.5 0.5\n65 nan 0 0\n"
                  "65 inf 0 0\n\n65 0.25 0.5 0.75 extra\n",
       65, 0.25, 0.5, 0.75, 1},
      {"refused_zero", "0 1 0.1 0.09\n0 3 3 3\n", 0, 1, 0.1, 0.09, 1},
      {"refused_255", "0 1 0.1 0.09\n255 3 3 3\n256 4 4 4\n", 255, 3, 3, 3, 1},
      {"big_code", "0 1 0.1 0.09\n99999999999 3 3 3\n", 255, 1, 0.1, 0.09, 1},
      // The rest of a long line is not read as a line.
      {"long", "0 1 0.1 0.09\n" + long_tail + "\n", 67, 1, 0.1, 0.09, 1},
      {"long_head", "0 1 0.1 0.09\n" + long_tail + "\n", 66, 0.5, 0.5, 0.5, 1},
  };
  for (const row& r : rows) {
    write(std::string("w/") + r.name + ".txt", r.text);
    font_width_row t[FONT_WIDTH_ROWS];
    load_font_width_table(r.name, t);
    expect_row(t, r.code, r.a, r.b, r.c);
    EXPECT_EQ(t[1][0], r.other_a) << r.name;
  }
}

TEST_F(font_width_test, without_a_usable_file_the_built_in_table_is_taken) {
  std::filesystem::create_directories("w");
  write("w/empty.txt", "");
  // The first line decides: it is not a row, so the whole file is given up although the second
  // line would be a valid one.
  write("w/junk.txt", "not a row\n0 1 1 1\n");
  write("w/full_leroy.txt", "");
  font_width_row t[FONT_WIDTH_ROWS];
  struct row {
    const char* dir;  // null: QV_TFONT_DIR unset
    const char* font;
    const font_width_row* want;
  } rows[] = {{"w", "empty", block_font_width_table()},
              {"w", "junk", block_font_width_table()},
              {"w", "missing", block_font_width_table()},
              {"w", "full_leroy", leroy_font_width_table()},
              // The name the font mapping gives Leroy (no other spelling) takes its table.
              {nullptr, "full_leroy", leroy_font_width_table()},
              {nullptr, "full-leroy", block_font_width_table()},
              {nullptr, "blockfont", block_font_width_table()},
              {nullptr, "", block_font_width_table()},
              {"no/such/dir", "blockfont", block_font_width_table()}};
  for (const row& r : rows) {
    env("QV_TFONT_DIR", r.dir);
    // Filling with -7 keeps a table left by the case before from passing the comparison when the
    // loader writes nothing.
    for (auto& x : t) x[0] = x[1] = x[2] = -7;
    load_font_width_table(r.font, t);
    EXPECT_TRUE(same(t, r.want)) << (r.dir ? r.dir : "-") << " " << r.font;
  }
}

TEST_F(font_width_test, a_character_scales_its_row_by_the_width) {
  const font_width_row* block = block_font_width_table();
  double advance = 0, growth = 0, gap = 0;
  // Code 200 gets an advance widened by 1.2: 0.989583 x 2 x 1.2 = 2.3749992. Its gap is scaled by
  // the width alone, and code 48 below gets no such factor.
  char_width_from_table(200, block, 2, 1, &advance, &growth, &gap);
  EXPECT_NEAR(advance, 2.3749992, 1e-12);
  EXPECT_EQ(gap, 0.989580 * 2);
  EXPECT_EQ(growth, 0);
  char_width_from_table(48, block, 2.5, 7, &advance, &growth, &gap);
  EXPECT_EQ(advance, 0.989583 * 2.5);
  EXPECT_EQ(growth, 0.09 * 2.5);
  EXPECT_EQ(gap, 0.187497 * 2.5);
  double again = 0;
  char_width_from_table(48, block, 2.5, 1, &again, &growth, &gap);
  EXPECT_EQ(again, advance) << "spacing does not enter";
  // Only row 0 is filled, so codes outside 0 to 255 must read that row: 3 x 2 = 6, 1 x 2 = 2 and 2
  // x 2 = 4. Clamping 256 to the last row would give zeros.
  font_width_row t[FONT_WIDTH_ROWS] = {};
  t[0][0] = 3, t[0][1] = 2, t[0][2] = 1;
  for (int code : {-1, 256, 100000}) {
    char_width_from_table(code, t, 2, 1, &advance, &growth, &gap);
    EXPECT_EQ(advance, 6) << code;
    EXPECT_EQ(growth, 2) << code;
    EXPECT_EQ(gap, 4) << code;
  }
}

}  // namespace
