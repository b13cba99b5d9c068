#pragma once
// An annotation's text as NX strokes it: the pen moves of a rendering turned into "render
// txt" graphics of a dimension2, and the box of the first line of an annotation's first text.

#include "dbio/src/UG/drafting/notes/text_width.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// [out] width, height: the box of the points NX's rendering of line 0 of text 0 of drafting
// object `tag` stores (moves and draws alike; arcs do not count). A failed render is measured
// as far as it went. 0; -1 (sizes untouched) when the object has no text, or the box is empty
// or flat in x or y.
int get_text_line0_box_size(tag_t tag, double* width, double* height);

// Appends the strokes of `pen` to d as graphics of type 12, visible, colour the packed RGB of
// NX colour cfw[0], line font cfw[1], density cfw[2], width -1: one line per drawn point from
// the point before it (a move starts a polyline, as does a first point drawn without a move,
// which makes no line itself), then every arc. Only x and y are used. 0.
int add_pen_data_to_dim2(gco::dimension2* d, const pen_data* pen, const int cfw[3]);
