#pragma once
// The triangle symbol of a pattern part's linked note: the pattern part "dreieck" of the
// pattern part's folder retrieved into the work part at the note's origin, oriented as the
// work coordinate system, named "MANU_TEXT" and carrying the link text as TEXTLINK.

#include "platform/nxopen/uf_types.h"

// folder ends in its separator ("" for none); layer the symbol goes on (made selectable,
// status 2, first); group 0 for none. 0, or the NX status of the failed retrieval (or of
// the failed question of the work coordinate system), reported, with nothing changed.
int add_triangle_pattern_ug(const char* folder, const double origin[3], int layer, tag_t group,
                            const char* link_text);
