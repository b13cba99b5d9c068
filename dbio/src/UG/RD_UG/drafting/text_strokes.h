#pragma once
// The render-and-collect step every stroking driver shares: NX renders a text block through
// the render callbacks into one pen_data record (500 positions and 100 arcs to start), and
// the strokes become "render txt" graphics of the annotation's dimension2.

#include <string>
#include <vector>

#include "dbio/src/UG/drafting/notes/text_width.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_types.h"

// QVL_DEBUG as a number (0 when unset or not a number).
int qvl_debug_number();

// Renders `lines` (handed to NX in an array of its own allocation, freed after) of text block
// `block` of drafting object `object` of part `part` into `pen`. NX's status (reported under
// "UF_DRF_render_text"), or the allocation's; -1 for a null pen or block. Strokes NX made
// before a failure stay in the record.
int render_text_lines_ug(tag_t part, tag_t object, const nx_drf_draft_aid_text_info* block,
                         const std::vector<std::string>& lines, pen_data* pen);

// Ends a rendering: above QVL_DEBUG 5 lists every stored position and arc; with QVL_DEBUG
// set writes the orient matrix; appends the strokes to d with cfw (colour, font, width) when
// any was stored and d is set; then frees the record and nulls *pen, on every path. 1 when
// graphics were added, 0 when there was nothing to add, -1 for a null record address.
int finish_text_strokes_ug(pen_data** pen, gco::dimension2* d, const int cfw[3]);
