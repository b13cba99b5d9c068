#pragma once
// Preprocessing of a REZUR dimension's main texts before their GCO texts are built: font 9
// carried over text breaks, control brackets balanced, height and width controls removed
// with the texts split at them (and at value and stacked-tolerance controls) so that each
// text has one size and one position, stacked tolerances offset, invisible-text pairs
// turned into blanks (two lines of a pair joined when they match; a pair that leaves main
// text 0 after a stacked-tolerance or value control there instead moves the characters
// from that control up to the pair into the end line, in place of its Z0 control and the
// hidden characters before it), and a value split at its plus/minus sign (the visible at
// sign).
//
// Limits: a text never passes TEXT_4X_MAX_CHARS characters; an insertion that would take
// it past them is refused with an error line and the text is left as it was (a refused
// move of a pair leaving main text 0 is an error line, and the pair is then treated as
// any other). At most DIM_TEXT_Z_PAIRS invisible-text pairs of the primary value are
// kept.

#include "dbio/src/rezur/text/dimension_text.h"

constexpr int DIM_TEXT_Z_PAIRS = 5;

// Advance factor of character c in the dimension text width table: codes 32-126 their
// entries, every other code (the table is indexed by the unsigned character) 1.0.
double dim_char_width(unsigned char c);

// Rewrites work->main in place (entries added by splits, removed by joins; each keeps its
// segment type, 2 or 0). 0 when processed (also with no main texts); -1 when a main text
// is null (the list is cut before it and processing stops) or a plus/minus sign meets an
// invisible-text pair (a warning; the texts keep what the earlier phases made of them).
int preprocess_dimension_text_4x(dimension_texts_4x* work);
