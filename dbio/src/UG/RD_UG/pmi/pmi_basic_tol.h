#pragma once
// The box drawn round a basic dimension's value (four 'basic tol' lines) and the brackets of
// a dual value (six 'dual bracket' lines): measured, and moved back against their text once
// the stroking has moved the dimension's text lines. Indices name graphics of the record.

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"

// [out] box: the corners as x,y pairs bottom-left, bottom-right, top-left, top-right of the
// nlines (4) lines of type 8 at indices. 0, or -1 (error line, box untouched) for another
// count, a record of fewer graphics, an index outside the graphics or a graphic that is no
// basic-tolerance line.
int get_basic_tol_box(const gco::dimension2* d, int nlines, const int* indices, double box[8]);

// Moves the four basic-tolerance lines against the reference text (of texts[0..ntexts-1],
// the last of type 5, else of type 1, else of type 2): right when the box is narrower than
// box_length less a text height h and its left edge lies more than h from the text origin
// (to h left of it); down by that distance plus h / 3 when it is lower than box_height less
// 1.5 h and its bottom lies more than h from the origin. 0, or -1 (error line, nothing moved)
// without a reference text or on the checks of get_basic_tol_box.
int reposition_basic_tol_lines(gco::dimension2* d, const nx_drf_draft_aid_text_info* texts, int ntexts,
                               double box_length, double box_height, int nlines, const int* indices);

// Moves the six dual-bracket lines against texts[text_index] (of ntexts): with shift_x, when
// their left edge lies more than the text height h from the text origin, right by that less
// h / 2; with shift_y, when their bottom lies more than h from it, down by that plus 0.3 h.
// 0, or -1 (error line, nothing moved) for a text index outside the texts, another count
// than 6, a record of fewer graphics, an index outside them or a graphic that is no
// dual-bracket line.
int reposition_dual_brackets(gco::dimension2* d, int shift_x, int shift_y, const nx_drf_draft_aid_text_info* texts,
                             int ntexts, int text_index, int nlines, const int* indices);
