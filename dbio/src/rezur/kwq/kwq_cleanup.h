#pragma once
// The kwq clean-up of a part after its entities are read, and the wireframe passes that
// turn free surfaces into open solids and solid edges into loose curves.

#include "gco/block.h"

// The kwq tidy-up of the whole block, in order: slots without header or record emptied;
// drawings with no view and no drawing entity removed; edges on strings shorter than the
// null tolerance (1e-4 / units factor, 1e-4 for a factor up to 1e-4) deleted through
// delete_short_edge; other such strings removed (a live edge's curve stays); drawing
// frames recognised; on a part of one drawing with one untransformed view, flat model
// dimensions moved onto the drawing (not with single_draw); draw-scale views applied;
// hidden-line graphics of solids cleared per view; duplicate figure instances removed;
// dimensions through circle centres marked; drawings split at their frames. Messages
// under the "KWQ Options Data Cleanup" heading. [in/out] block. 0; -1 for a null block.
int kwq_options_cleanup(gco_block* block);

// Every standalone parametric or ruled surface among the slots in use when the pass starts
// becomes a one-face open solid (create_sheet_from_surface); the block grows by 500 when
// fewer than 500 slots are free. A surface that cannot be made a sheet is left as it was.
// [in/out] block. 0.
int surfaces_to_open_solids(gco_block* block);

// Every conic, string or parametric curve in the id range of a live B-rep or open solid
// becomes standalone, and moves to layer QV_WIREFRAME_LAYER when that is set to a number.
// [in/out] block. 0.
int brep_wireframe_edges(gco_block* block);

// Reads on demand, through rd_referenced_entity_4x, every entity that the associative
// dimension or the cross hatch in `slot` refers to by entity number and that is not read
// yet (map entry 0). [in/out] block, which may grow (slot pointers taken before are stale
// afterwards); [in/out] map of map_size entries, which takes the slots read. 0; -1 when
// one of them could not be read (the others are still read).
int kwq_read_referenced_entities(gco_block* block, int slot, int* map, int map_size);
