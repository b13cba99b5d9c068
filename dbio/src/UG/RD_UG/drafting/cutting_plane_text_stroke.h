#pragma once
// The letter of a lightweight section's cutting-plane symbol: recorded as an attribute of
// the symbol's entity, and rendered through the read's vehicle note (default_text_tag) into
// line pcurves the symbol's dimension2 refers to.

#include "gco/block.h"
#include "platform/nxopen/uf_drafting.h"

// Gives the entity of slot `gco_id` the attribute 20161221 "QV_ATTR_SECTION_PLANE_TEXT"
// ('k', text) holding `text` (null: ""). 0; -2 (nothing changed) when the entity already has
// one; -1 for a slot outside the block.
int add_section_plane_text_attr(gco_block* block, int gco_id, const char* text);

// Renders `text` (size `text_size`, font `text_font`) at 3D `origin` in the cutting plane of
// orientation `matrix` (nine values by rows) through the vehicle note, and turns its line
// strokes into pcurves from *next_slot on (advanced past the last), each named by a graphic
// of the dimension2 of slot `gco_id`. 0; -1 without a vehicle note, its text information or
// the plane's matrix, for a slot without a dimension2, or bad arguments. The vehicle's own
// matrix is given back on every return after it was changed.
int add_pmi_cutting_plane_stroke_text(gco_block* block, int* next_slot, int gco_id, const double origin[3],
                                      const double matrix[9], double text_size, int text_font, const char* text);

// Shapes the vehicle's text record `b` for `text`: type 1, the font and size given, length
// the character count x size, height 1.5 x size, one line.
void shape_cutting_plane_text_block(nx_drf_draft_aid_text_info* b, const char* text, double size, int font);
