#pragma once
// Model annotation written as an NX assorted-parts object in the plane of its text: the
// record's preparation (filled polygons to lines, dimension colours) and the writer.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The dimension2 of slot gco_id in its text plane (drawing_index -1 for model annotation:
// view-independent). A temporary csys of the plane is the WCS while the object is made;
// the WCS is restored and the csys deleted on every exit once it was made. Lines, arcs,
// circular conics and polylines (pcurves of degree 1) are drawn; without texts the plane is
// the world XY plane. Without an appearance the object is a drafting aid. 0 with *tag, or
// -1 (write error flagged on a failed creation; *tag 0 unless the object was made but
// could not be made view-independent).
int create_3d_non_associative_dimension2_ug(gco_block* block, int count, int gco_id,
                                            int drawing_index, tag_t* tag);

// Replaces every visible fsol graphic by one line graphic per polygon edge (types 12, the
// closing edge 11) in the old order, in the style of the first other graphic; invisible
// graphics are dropped. Symbols' graphic references follow the rebuilt list (a replaced
// or dropped graphic: -1). 0 done or nothing to do, -1 without texts or on failure.
int fsol_graphics_to_lines(gco_block* block, int count, int gco_id);

// Dimension colours of the session (MPI 79 from the line colour, 88 from the text colour)
// from the record; a rendered annotation with graphics and no COLOUR attribute gets one
// from its first graphic instead.
void set_assorted_dim_colours_ug(gco_block* block, int gco_id);

// NX arrowhead type of a terminator symbol in model space (0: drawn as graphics).
int model_arrow_type(int symbol_type, int symbol_sub_type);

// Tests: the "Filled Polyline" line may be written again.
void reset_filled_polyline_notice();

// Fits each sub-text's width and spacing to its source width drawn with the NX font's
// character widths (QV_UG_STEP_GAP_FIX: unset, any value, or "STEP" select the form).
void adjust_step_char_width(gco::dimension2* d);
