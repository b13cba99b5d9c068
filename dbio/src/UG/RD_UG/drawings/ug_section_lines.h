#pragma once
// NX section lines (type 202) as GCO dimension2 records of dim_type 22: a graphic per line or
// arc segment, an arrow symbol per arrow segment, and the drawing views showing the section
// marked as its section views.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Reads section line `sxline` into the record of `slot` (the caller makes its header, type
// 37) and appends its segment curves to `segments` in segment order; drawing views among the
// slots before `slot` that show the section get view_type 1, its parent view and its tag.
// NX failures are logged and the line is stored with what could be read. 0, or -1 for a slot
// outside the block or holding a record already, or a record that cannot be made.
int RD_section_line_UG(tag_t sxline, gco_block* block, int slot, std::vector<tag_t>* segments);
