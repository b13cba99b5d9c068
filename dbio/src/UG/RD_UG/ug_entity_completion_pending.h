#pragma once
// Routines of other read-leg pieces that entity completion and the attribute readers call;
// until those pieces land, each reports "not available in this build" and fails.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One GCO attribute holding every element of the NX array attribute whose first element is
// in info, reading the further elements through the iterator: on return info holds the next
// attribute's first value (no title when the iterator is exhausted). 0, or -1 when the type
// is not taken. This build: passes over the array's elements and returns -1.
int add_ug_array_attribute(gco_block* block, int gco_id, nx_attr_info* info,
                           nx_attr_iterator* iterator, tag_t object);

// Reads an NX PMI region into dimension2 entities appended at the block's count. 0 or -1.
int get_pmi_region_data(tag_t tag, gco_block* block);

// Computes the extents of an annotation entity's stroked texts into its
// QV_ATTR_DIM_EXTENTS attribute. 0 on success.
int put_dim2_text_extents(tag_t tag, gco_block* block, int gco_id);
