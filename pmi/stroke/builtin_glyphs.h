#pragma once
// The stroke glyphs built into the program: nine fonts of 96 glyphs (characters 32-127),
// glyph (font f, character c) at index (f - 1) * 96 + c - 32. Laid out like a loaded
// stroke font: per glyph a leading 0 in `stroke_ends` followed by the glyph's cumulative
// point count after each stroke; `index_start[i]` is the position of glyph i's leading 0
// and `point_start[i]` that of its first coordinate in `coords` (x and y alternating, in
// character heights); both start tables have one closing entry more than glyphs. Glyph 0
// of each font, the blank, is empty. Fonts 2-8 repeat font 1; font 9 holds the GD&T
// symbols on the letters that the GCO specials switch to.

#include <vector>

constexpr int builtin_font_count = 9;
constexpr int builtin_glyphs_per_font = 96;

struct builtin_glyph_tables {
  std::vector<int> index_start;
  std::vector<int> point_start;
  std::vector<int> stroke_ends;
  std::vector<double> coords;
};

// The tables, made on first use and kept for the process.
const builtin_glyph_tables& builtin_glyphs();
