#include "geometry/drafting/font_char_table.h"

#include <array>

namespace {

constexpr int REZUR_FONTS = 4;

struct code_pair {
  int from;
  int to;
};

// A row is built from rules rather than typed out: every code starts at 0, the ranges
// listed keep their own code, then the pairs are applied.
struct row_rule {
  int font;
  const char* name;
  std::array<code_pair, 8> keep;          // inclusive ranges of codes mapped to themselves
  int keep_count;
  std::array<code_pair, 32> map;          // single codes mapped elsewhere
  int map_count;
};

constexpr font_char_entry build_row(int system, const row_rule& r) {
  font_char_entry e{};
  e.system = system;
  e.font = r.font;
  for (int k = 0; k < FONT_CHAR_NAME_MAX && r.name[k] != '\0'; ++k) e.name[k] = r.name[k];
  for (int k = 0; k < r.keep_count; ++k)
    for (int c = r.keep[k].from; c <= r.keep[k].to; ++c) e.codes[c] = c;
  for (int k = 0; k < r.map_count; ++k) e.codes[r.map[k].from] = r.map[k].to;
  return e;
}

// Fonts 1-8: the printable characters and 130 themselves; the at sign is GCO code 132,
// and the two first fonts draw the apostrophe as the grave accent.
constexpr row_rule plain_font(int font, const char* name) {
  row_rule r{font, name, {{{32, 126}, {130, 130}}}, 2, {{{64, 132}, {39, 96}}}, font <= 2 ? 2 : 1};
  return r;
}

constexpr row_rule FCS{9, "FCS",
                       {{{32, 32}, {34, 34}, {36, 36}, {39, 41}, {43, 62}, {65, 67}, {91, 126}}},
                       7,
                       {{{33, 146}, {35, 169}, {37, 143}, {38, 144}, {42, 139}, {63, 164},
                         {64, 132}, {68, 131}, {69, 162}, {70, 152}, {72, 159}, {75, 151},
                         {76, 155}, {77, 167}, {78, 161}, {79, 153}, {80, 170}, {81, 160},
                         {82, 163}, {83, 168}, {84, 158}, {85, 156}, {86, 157}, {87, 133},
                         {88, 150}, {89, 154}, {90, 137}}},
                       27};

constexpr row_rule GREEK{10, "GREEK", {}, 0, {{{82, 136}}}, 1};

constexpr row_rule KWQ_GREEK{10, "KWQ_GREEK",
                             {{{60, 62}}},
                             1,
                             {{{40, 95}, {46, 126}, {47, 126}, {51, 43}, {59, 42}, {63, 95},
                               {66, 47}, {69, 94}, {70, 91}, {71, 93}, {80, 125}, {81, 123},
                               {82, 136}, {84, 131}, {87, 119}, {89, 38}, {97, 91}, {102, 91},
                               {103, 93}, {112, 125}, {113, 123}, {114, 136}, {121, 38}}},
                             23};

constexpr row_rule DIN{17, "DIN",
                       {{{32, 34}, {37, 41}, {43, 63}, {65, 90}, {95, 95}, {97, 122},
                         {130, 130}, {192, 255}}},
                       8,
                       {{{35, 32}, {36, 32}, {42, 32}, {64, 132}, {91, 196}, {92, 214},
                         {93, 197}, {94, 220}, {96, 201}, {123, 228}, {124, 246}, {125, 229},
                         {126, 252}}},
                       13};

constexpr row_rule END{-1, "", {}, 0, {}, 0};

constexpr std::array<font_char_entry, 13> build_table() {
  return {build_row(REZUR_FONTS, plain_font(1, "STANDARD")),
          build_row(REZUR_FONTS, plain_font(2, "LEROY")),
          build_row(REZUR_FONTS, plain_font(3, "STICK")),
          build_row(REZUR_FONTS, plain_font(4, "MICROFILM")),
          build_row(REZUR_FONTS, plain_font(5, "LIGHTGOTH")),
          build_row(REZUR_FONTS, plain_font(6, "NEWSGOTHIC")),
          build_row(REZUR_FONTS, plain_font(7, "CENTURY")),
          build_row(REZUR_FONTS, plain_font(8, "CLEARFACE")),
          build_row(REZUR_FONTS, FCS),
          build_row(REZUR_FONTS, GREEK),
          build_row(REZUR_FONTS, KWQ_GREEK),
          build_row(REZUR_FONTS, DIN),
          build_row(0, END)};
}

constexpr std::array<font_char_entry, 13> BUILT_IN = build_table();
// Constant-initialised, so the rows are there before any static constructor runs.
std::array<font_char_entry, 13> TABLE = BUILT_IN;

}  // namespace

const font_char_entry* font_char_table() { return TABLE.data(); }

int font_char_table_size() { return (int)TABLE.size(); }

font_char_entry* find_font_char_row(int system, int font, int max_rows) {
  for (int k = 0; k < max_rows && k < (int)TABLE.size() && TABLE[k].font != -1; ++k)
    if (TABLE[k].system == system && TABLE[k].font == font) return &TABLE[k];
  return nullptr;
}

void reset_font_char_table() { TABLE = BUILT_IN; }
