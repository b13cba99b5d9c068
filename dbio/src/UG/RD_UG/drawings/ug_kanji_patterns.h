#pragma once
// Two view-dependent drafting objects of drawing views: Kanji notes as dimension2 texts of
// Shift_JIS byte pairs, and drafting pattern instances collected for the pattern step.

#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Replaces a JIS X 0208 row/cell (kuten) pair by its two Shift_JIS bytes (first, second).
void kuten_to_sjis(int* row, int* cell);

// The character groups of a Kanji code list of n_codes ints: a count, then that many codes,
// the next group right after. A count of 0 or below, position 700, or a count running past
// the list ends it.
std::vector<std::vector<int>> kanji_code_groups(const int* codes, int n_codes);

// The Kanji note `note` as a dimension2 text (one sub-text per character group) in `slot`
// (the caller makes its header, type 37); colour the packed RGB of the note's colour (0 or
// below: green). 0, or -1 when the slot holds a record already or NX gives no codes.
int RD_kanji_note_UG(tag_t note, int colour, gco_slot* slot);

// One pattern instance met in a drawing view, names bounded to their fields.
struct pattern_record {
  char name[31] = {0};
  std::string part_name;  // the file as placed, whole (a path is longer than any fixed field)
  int view_dep = 0;
  int status = 0;
  double orientation[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  double origin[3] = {0, 0, 0};
  double scale = 0.0;
  tag_t view = NULL_TAG;
  char view_name[32] = {0};
  tag_t drawing = NULL_TAG;
  int units_code = 0;
};

// The pattern instances of the read, in reading order; emptied before the drafting read.
std::vector<pattern_record>& ug_drafting_patterns();

// Appends pattern `pattern` of view `view_name` (tag `view`) on drawing `drawing`. 0, or the
// status of the pattern query (the list unchanged, the read marked erroneous).
int RD_drafting_pattern_UG(tag_t pattern, const char* view_name, tag_t view, tag_t drawing, int units_code);
