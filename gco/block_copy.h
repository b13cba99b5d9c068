#pragma once
// Transfer of entities between blocks: deep copy or move of every live entity with the
// GCO ids inside records renumbered, the detail member clean-up that ends a move, and a
// plain copy of a list of geometry entities.

#include "gco/block.h"

// Appends deep copies of every live slot of src (header and record set, id 0 or more),
// and of the pieces of each B-rep or open solid, to dst, renumbering the ids inside the
// records. Slot ids and relations are copied as they stand. An id that points outside src
// is reported and becomes -1. 0; -1 when dst cannot grow, an unsupported type is met, or a
// face's edge use names an edge or lone vertex that is outside src, not taken, or would
// get the new id 0 (a use cannot name it); each is reported, nothing is copied and dst's
// count is unchanged. src is never changed.
int copy_gco_block(gco_block* src, gco_block* dst);
// The same selection handed over instead of copied: afterwards every transferred slot of
// src holds null pointers (its ids and src's count stay), and the caller frees src's
// array. Every type and face use is checked before anything is handed over, so a refused
// move leaves both blocks as they were. Ends with copy_move_block_gco_block on dst. 0 or -1.
int move_gco_block(gco_block* src, gco_block* dst);
// Removes the negative entries from the member list of every detail (id 0 or more) of the
// block, keeping the order of the rest, and logs each detail that lost any.
void copy_move_block_gco_block(gco_block* block);
// Appends copies of the listed entities (ids of src) to dst in list order without
// renumbering anything inside them. Only types 1-4, 6-10, 22, 28, 31-34, 44, 46-48 are
// copied; any other type, an id outside src or an empty slot is reported and skipped. 0;
// -1 when dst cannot grow (reported).
int copy_entity_list(gco_block* src, const int* ids, int n, gco_block* dst);
