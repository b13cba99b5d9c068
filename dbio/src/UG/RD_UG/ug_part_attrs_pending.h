#pragma once
// Routines of other read-leg pieces that the part-level readers call; until those pieces
// land, each reports "not available in this build" and fails.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

#include "dbio/src/UG/RD_UG/ug_user_attrs.h"

// Adds "QV_GCO_PART_LAYMASK" (20150422, 'u', count integers) to a design header or detail.
// 1 when it exists already, -1 for another entity type, else the adder's result.
int add_part_laymask_attr(gco_block* block, int gco_id, int count, const int* values);
