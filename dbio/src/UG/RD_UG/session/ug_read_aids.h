#pragma once
// Two small aids of the NX object reader: whether a (reference set, part) pair is one of the
// read's valid reference sets, and an annotation's text box as its dimension2's extents.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// 1 when (refset, part) is an entry of ug_read_state.valid_refsets (exact comparisons), else
// 0 (null names too).
int is_valid_refset(const char* refset, const char* part);

// The text box of annotation `tag` as QV_ATTR_DIM_EXTENTS of slot gco_id, which must be a
// dimension2 (header type 37) with texts. 0; -1 for another slot (or one out of the block) or
// no box; else the attribute store's status.
int put_dim2_text_extents(tag_t tag, gco_block* block, int gco_id);
