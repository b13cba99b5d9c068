#pragma once
// Drawing annotation written as an NX assorted-parts dimension: a non-associative object
// drawn by explicit arcs, lines, arrows and text rows, in drawing coordinates relative to
// the drawing's lower-left corner.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The dimension2 of slot gco_id on the drawing of slot drawing_index: sets the session's
// drafting preferences from it, then creates the object. The record is changed
// (associative 'n'; the KWQ prefix move). Visible lines and arcs not drawn by an arrow are
// written; another graphic kind is reported, flagged as a write error and skipped. 0 with
// *tag, or -1 with *tag 0 and the write error flagged.
int create_non_associative_dimension2_ug(gco_block* block, int count, int gco_id,
                                         int drawing_index, tag_t* tag);

// The same for a label whose frames are graphics: record (when given) stands for the
// entity's own; frame graphics are never lines or arcs; the rows come from
// process_frame_text2_ug with axis, kind and frame_lines. A label without texts, or whose
// rows fail, is not created (-1).
int create_non_assoc_dim2_with_frame_ug(gco_block* block, int count, int gco_id,
                                        int drawing_index, gco::dimension2* record, char axis,
                                        int kind, int frame_lines, tag_t* tag);

// KWQ mode, linear dimension, QVL_ADJUST_PREFIX_ORIGIN set: moves the first sub-text of the
// first block (font 9) back along the block's base angle by its height times the setting.
// 1 when moved, else 0.
int adjust_prefix_origin(gco::dimension2* d);

// NX arrowhead type of a terminator symbol type on a drawing (0 none: drawn as graphics).
int drawing_arrow_type(int symbol_type, int symbol_sub_type);

// An arc's end angle with 0 <= end - start <= 2 pi: 2 pi added while below the start, cut
// to one turn beyond it.
double normalised_end_angle(double start, double end);
