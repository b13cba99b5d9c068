#pragma once
// Dump of a surface entity by its type, for the failure reports of the B-rep code.

#include "gco/block.h"

// Dumps the surface record of slot surface_id through the per-type dump routines (types 7-10,
// 22, 31-34; the header's type, else the record's leading code). Nothing for an id outside
// the block, an empty slot or another type.
void dump_surface_entity(gco_block* block, int surface_id);
