#pragma once
// Control brackets of REZUR dimension text: "[F9]", "[H2]", "[W0.5]" and the like stand in
// square brackets inside a main text line. Before a line is scanned each control letter
// is given a bracket pair of its own; a height or width change inside a line splits it.

#include <vector>

#include "dbio/src/rezur/text/text_4x.h"

// Cuts a second control letter off its bracket ("[FH2]" becomes "[F][H2]"; only the second
// letter of a bracket in one pass), then supplies one missing "]" at the end or "[" at the
// front, each with its INFO debug lines; another imbalance writes the mismatch INFO line
// and is left. [in/out] line->string; [out] *length (may be null): the text's length
// afterwards. 0; -1 for a null line, or when the result would pass TEXT_4X_MAX_CHARS
// characters (an INFO line, the text left as it was).
int normalise_bracket_controls(text_4x* line, int* length);

// Splits main line `index` at character `position` (0 <= position <= its length): a new
// line right after it takes every field of it except the text (the characters from
// `position` on), height and width; its segment type is 2 when the split line's is 2,
// else 0. Its point moves along the line's angle by `advance`, or by char_count x the
// line's width when the line is not proportional. The split line keeps the characters
// before `position`. [in/out] lines: the dimension's main lines (owned, new'd). 0; -1 for
// a null list or line, an index or position out of range, or when memory runs out: the
// list and every line are then as they were.
int split_main_text_line(std::vector<text_4x*>* lines, int index, int position, double height,
                         double width, int char_count, double advance);
