#pragma once
// Routines of other read-leg pieces that entity completion and the attribute readers call;
// until those pieces land, each reports "not available in this build" and fails.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Computes the extents of an annotation entity's stroked texts into its
// QV_ATTR_DIM_EXTENTS attribute. 0 on success.
int put_dim2_text_extents(tag_t tag, gco_block* block, int gco_id);
