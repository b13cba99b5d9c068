#pragma once
// Routines of other read-leg pieces that entity completion and the attribute readers call;
// until those pieces land, each reports "not available in this build" and fails.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Reads an NX PMI region into dimension2 entities appended at the block's count. 0 or -1.
int get_pmi_region_data(tag_t tag, gco_block* block);

// Computes the extents of an annotation entity's stroked texts into its
// QV_ATTR_DIM_EXTENTS attribute. 0 on success.
int put_dim2_text_extents(tag_t tag, gco_block* block, int gco_id);
