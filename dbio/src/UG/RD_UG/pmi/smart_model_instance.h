#pragma once
// NX smart model instances (type 158): the displayed instances of product definitions that
// NX keeps PMI notes, balloons, surface finishes and locator designators as. Each is read
// into one GCO dimension2 whose kind follows the product-definition type.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// [out] dim_type, sub_type of product-definition type `type` (9 roughness: the roughness
// code given, 21 when it is negative; 12 balloon; 13 locator designator; the other types
// 1-17 text). 0, or -1 for a type outside 1-17 (outputs untouched).
int smart_model_instance_kind(int type, int roughness, int* dim_type, int* sub_type);

// Reads instance `tag` (NX subtype, layer) into the slot at *count of the block (grown
// when full): its dimension2 with the product's texts, face and edge references, extents
// and leader; with the annotation data read the slot gets its header and *count goes one
// on. An instance that gives no record leaves the slot empty. The copyright notice of the
// product goes on the block's first entity, only when `top_part` (the input part itself).
// Always 0.
int RD_smart_model_instance_UG(tag_t tag, int subtype, int layer, gco_block* block, int* count, int top_part);
