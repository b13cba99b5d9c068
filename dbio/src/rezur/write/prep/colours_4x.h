#pragma once
// Colours of a block mapped to REZUR colour numbers (the 64-entry palette), and the colours
// of solids, faces and edges handed down to their surfaces and curves.

struct gco_block;

namespace rezur_write {

// The REZUR palette: red, green, blue (0-255) of colours 0-63.
extern const int rezur_palette[64][3];

// [in/out] colour: packed RGB (red bits 16-23, green 8-15, blue 0-7) replaced by the nearest
// palette colour (smallest sum of squared differences; the lower number on a tie). 0.
int map_rgb_to_rezur_colour(int& colour);

// Every COLOUR of schemes 1, 5, 9 and 100 becomes scheme 0 with its REZUR number (scheme 5
// values outside 1-15 and other schemes are left alone); then each solid's face colour (or
// the solid's) goes to the face's surface and each edge's colour (or the face's) to the
// edge's curve. 0, or the sum of the failed attribute writes.
int map_colours_4x(gco_block* block);

}  // namespace rezur_write
