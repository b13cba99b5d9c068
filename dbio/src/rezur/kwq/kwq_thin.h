#pragma once
// KWQ clean-up and the wireframe passes (thin form until they are built): with nothing
// to work on they succeed; otherwise they report "not available in this build" and fail
// with the block unchanged.

#include "gco/block.h"

// The kwq option's clean-up of the block: an error and -1.
int kwq_options_cleanup(gco_block* block);
// wireframe_edges: 0 when the block holds no standalone parametric or ruled surface, else
// an error and -1.
int surfaces_to_open_solids(gco_block* block);
// wireframe_edges: 0 when the block holds no solid, else an error and -1.
int brep_wireframe_edges(gco_block* block);
// The KWQ step of the re-processing pass for the dimension or hatch in `slot`: an error
// and -1.
int kwq_read_referenced_entities(gco_block* block, int slot, int* map, int map_size);
