#pragma once
// PMI made from another system's strokes: the created NX object read back and measured
// against the source's stroke length, and the source's PMI polyline attributes copied
// onto the NX object.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The NX reader's read-back of a drafting aid into slot 0 of block (subtype 7: assorted
// parts). 0 or non-zero.
using rd_drafting_aid2_fn = int (*)(tag_t object, int subtype, gco_block* block);
// What validate_pmi_graphics_ug calls (the reader's RD_drafting_aid2_UG); tests replace it.
extern rd_drafting_aid2_fn rd_drafting_aid2_seam;

// Reads tag back, measures its graphics and writes the "PMI Validation Properties" block:
// the lengths as information when they differ by at most a thousandth of the source
// length, else an error line (no error flag); the centres of gravity listed. 0, or the
// status of the read-back or of the measurement.
int validate_pmi_graphics_ug(tag_t tag, double length, const double cog[3]);

// Copies the entity's PMI_POLYLINE_LEN, _COG and _UNICODE attributes onto *tag under their
// names (COG values as "<name>_X", "_Y", "_Z"). The number of values handled.
int copy_pmi_polyline_attrs_ug(gco_block* block, int gco_id, const tag_t* tag);
