#pragma once
// Routines of other read-leg pieces that the part-level readers call; until those pieces
// land, each reports "not available in this build" and fails.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

#include "dbio/src/UG/RD_UG/ug_user_attrs.h"

// Adds "QV_GCO_PART_LAYMASK" (20150422, 'u', count integers) to a design header or detail.
// 1 when it exists already, -1 for another entity type, else the adder's result.
int add_part_laymask_attr(gco_block* block, int gco_id, int count, const int* values);

// NX mass properties of bodies[0..n) into the MPROPS attribute of gco_id. The NX status.
int apply_mass_props(gco_block* block, int gco_id, int n, const tag_t* bodies);

// Selector -1 only: removes from bodies[0..*count) those of `part` the work view does not
// show. 0.
int drop_invisible_solids(tag_t part, int* count, tag_t* bodies, int selector);
