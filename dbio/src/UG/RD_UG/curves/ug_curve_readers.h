#pragma once
// Readers of one NX point or curve into the record of a given slot, in run units (only the
// record is set; the caller makes the header and counts the slot).

#include "gco/block.h"
#include "gco/records/string.h"
#include "platform/nxopen/uf_types.h"

// A two-point string from start to end. 0, or -1 when it cannot be made.
int create_line_string(const double start[3], const double end[3], gco::string** out);

// Each: 0, or -1 when NX cannot give the data or the record cannot be made (record
// untouched). Point (2) a point, line (3) a string, arc (5) and conic (6) a conic, spline
// (9) a pcurve. A failed NX call other than the spline's sets the run's read status to 1
// (and the read's error flag); its line names the call ("Error %d asking ... - %s", the
// point's report_uf_error's).
int RD_point_UG(tag_t tag, gco_slot* slot);
int RD_line_UG(tag_t tag, gco_slot* slot);
int RD_arc_UG(tag_t tag, gco_slot* slot);
int RD_conic_UG(tag_t tag, gco_slot* slot);
int RD_spline_UG(tag_t tag, gco_slot* slot);

// An NX traceline (164) through get_traceline_data, whose result it returns; layer unused.
int RD_traceline_UG(tag_t tag, int layer, gco_block* block);
