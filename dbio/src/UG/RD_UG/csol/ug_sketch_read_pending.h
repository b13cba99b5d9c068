#pragma once
// Sketch dimension and constraint readers built elsewhere; until they are merged the bodies
// here report "not available in this build" and fail.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Writes the dimension's dimension2 into the slot at the block's count without counting
// it; [out] its expression. 0 on success.
int RD_sketch_dimension_UG(tag_t sketch, tag_t dimension, const std::vector<tag_t>& geom_tags,
                           const std::vector<int>& geom_ids, gco_block* block, tag_t* expression);
// Writes the constraint record into the slot at the block's count without counting it. 0 on
// success.
int RD_sketch_constraint_UG(tag_t sketch, tag_t constraint, const std::vector<tag_t>& geom_tags,
                            const std::vector<int>& geom_ids, gco_block* block);
