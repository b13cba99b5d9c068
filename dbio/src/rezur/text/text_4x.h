#pragma once
// One REZUR text string with the text parameters in force when it was read: a string of a
// text entity, or a prefix, main or suffix text line of a dimension.

#include <string>

constexpr int TEXT_4X_MAX_CHARS = 255;

struct text_4x {
  std::string string;         // at most TEXT_4X_MAX_CHARS characters
  int segment_type = 0;       // main lines of a dimension: 2 (appended line) or 0; stands
                              // for the byte the file form keeps after the terminator
  int font = 0;
  char justification = 0;     // 'l', 'c', 'r'
  char vjustification = 0;    // 'b', 'm'
  char proportional = 0;      // 1 proportional spacing, 0 fixed
  char mirror = 0;            // 'n', 'x', 'y', 'b'
  double height = 0.0;
  double second_size = 0.0;
  double slant = 0.0;
  double width = 0.0;         // character width
  double angle = 0.0;         // text direction, radians
  double line_spacing = 0.0;
  double kind = 0.0;          // -1.0 text entity, 0.0 dimension text
  char chars[2] = {0, 0};     // the two characters of a dimension text
  double point[3] = {0.0, 0.0, 0.0};
  // Text entities: lone line-break strings read since the string before, and the sum of
  // their line advances.
  int breaks_before = 0;
  double break_advance = 0.0;
};
