// Colour numbers of colour system 1, the palette of system 0 and packed RGB colours.
#include <gtest/gtest.h>

#include "gco/colour.h"
#include "support/record_test_log.h"
#include "testsupport/param_names.h"

namespace {

// The index is the expected return value: 10 to 14 for the fixed colours white, red, green, blue
// and yellow, 0 for a colour without an index, and -1 for number 0.
struct ColourCase {
  int number;
  double r, g, b;
  int index;
};

// Within a band the colour grows by equal steps. Numbers 21 to 35 give red (n - 20) / 15, so 21
// gives 1/15 and 35 gives 1. Numbers 111 to 117 give green k/8 and blue k/20 with k = n - 110, so
// 117 gives 0.875 and 0.35.
class ColourSystemOne : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourSystemOne, GivesTheColourAndIndexOfTheNumber) {
  const ColourCase& c = GetParam();
  // The start value 9 is no colour component, so an output that was never written shows up, also
  // for numbers outside the table, which must give black.
  double rgb[3] = {9, 9, 9};
  EXPECT_EQ(colour_number_to_rgb(c.number, rgb), c.index);
  EXPECT_NEAR(rgb[0], c.r, 1e-12);
  EXPECT_NEAR(rgb[1], c.g, 1e-12);
  EXPECT_NEAR(rgb[2], c.b, 1e-12);
  double r = 9, g = 9, b = 9;
  // The general conversion with system 1 must agree with the direct routine.
  EXPECT_EQ(convert_colour(1, c.number, &r, &g, &b), c.index);
  EXPECT_NEAR(g, c.g, 1e-12);
}

// Each band's first and last number, the fixed colours and the numbers outside the table.
INSTANTIATE_TEST_SUITE_P(
    Colour, ColourSystemOne,
    ::testing::Values(ColourCase{0, 0, 0, 0, -1}, ColourCase{1, 1, 1, 1, 10},
                      ColourCase{2, 1, 0, 0, 11}, ColourCase{3, 0, 1, 0, 12},
                      ColourCase{4, 0, 0, 1, 13}, ColourCase{5, 1, 1, 0, 14},
                      ColourCase{6, 1 / 30.0, 1 / 30.0, 1 / 15.0, 0},
                      ColourCase{20, 0.5, 0.5, 1.0, 0}, ColourCase{21, 1 / 15.0, 0, 0, 0},
                      ColourCase{35, 1, 0, 0, 0}, ColourCase{36, 0, 1 / 15.0, 0, 0},
                      ColourCase{50, 0, 1, 0, 0}, ColourCase{51, 0, 0, 1 / 15.0, 0},
                      ColourCase{65, 0, 0, 1, 0}, ColourCase{66, 1 / 15.0, 1 / 15.0, 0, 0},
                      ColourCase{80, 1, 1, 0, 0}, ColourCase{81, 1 / 15.0, 0, 1 / 15.0, 0},
                      ColourCase{95, 1, 0, 1, 0}, ColourCase{96, 0, 1 / 30.0, 1 / 15.0, 0},
                      ColourCase{110, 0, 0.5, 1, 0}, ColourCase{111, 0, 1 / 8.0, 1 / 20.0, 0},
                      ColourCase{117, 0, 0.875, 0.35, 0},
                      ColourCase{118, 1 / 24.0, 1 / 24.0, 1 / 8.0, 0},
                      ColourCase{125, 1 / 3.0, 1 / 3.0, 1, 0}, ColourCase{126, 0, 0, 0, 0},
                      ColourCase{-3, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ColourCase>& info) {
      // Test names may hold only letters, digits and underscores, so a negative number such as -3
      // cannot be used as it stands.
      return "number_" + testsupport::integer_name(info.param.number);
    });

TEST(ColourSystemZero, PaletteEntries) {
  // The index belongs to the colour and not to its number: blue is number 2 here and number 4 in
  // system 1, and both give 13. Numbers 66 and -1 lie outside the palette and give black with
  // index 0.
  const ColourCase cases[] = {{0, 0, 0, 0, -1},      {1, 1, 1, 1, 10},     {2, 0, 0, 1, 13},
                              {4, .7451, .7451, .7451, 0}, {5, 1, 0, 0, 11}, {7, 0, 1, 0, 12},
                              {8, 1, 0, 1, 0},       {9, 1, 1, 0, 14},     {27, 1, .96, .7, 0},
                              {40, .784, .784, .784, 0}, {52, 1, .569, .784, 0},
                              {65, 0, .569, 0, 0},   {66, 0, 0, 0, 0},     {-1, 0, 0, 0, 0}};
  for (const ColourCase& c : cases) {
    double r = 9, g = 9, b = 9;
    EXPECT_EQ(convert_colour(0, c.number, &r, &g, &b), c.index) << c.number;
    EXPECT_EQ(r, c.r) << c.number;
    EXPECT_EQ(g, c.g) << c.number;
    EXPECT_EQ(b, c.b) << c.number;
  }
}

TEST(ColourSystemPacked, NamedColoursAndOthers) {
  // Only an exact match gets an index: 0xff0000 gives 11, but 0xfe0000, one step away, gives 0.
  // Black has its own index 17 here, while number 0 of the other two systems gives -1.
  const struct {
    int packed, index;
  } cases[] = {{0xffffff, 10}, {0xff0000, 11}, {0x00ff00, 12}, {0x0000ff, 13}, {0xffff00, 14},
               {0xff00ff, 15}, {0x00ffff, 16}, {0x000000, 17}, {0x808080, 0}, {0xfe0000, 0}};
  for (const auto& c : cases) {
    double r, g, b;
    EXPECT_EQ(convert_colour(100, c.packed, &r, &g, &b), c.index) << std::hex << c.packed;
  }
  double r, g, b;
  // Red is the high byte and blue the low one, each divided by 255: 0x80 is 128, 0xff is 255 and
  // 0x01 is 1.
  convert_colour(100, 0x80ff01, &r, &g, &b);
  EXPECT_DOUBLE_EQ(r, 128 / 255.0);
  EXPECT_DOUBLE_EQ(g, 1.0);
  EXPECT_DOUBLE_EQ(b, 1 / 255.0);
}

TEST(ColourSystemOther, WarnsAndLeavesTheOutputs) {
  record_test_log log;
  double r = 7, g = 7, b = 7;
  // The result -1 also comes back for number 0 of systems 0 and 1, so the warning and the
  // untouched outputs are what tell an unsupported system apart.
  EXPECT_EQ(convert_colour(7, 1, &r, &g, &b), -1);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(log.text(),
            "Warning - colour system currently unsupported\n"
            "          colour will be ignored\n");
}

}  // namespace
