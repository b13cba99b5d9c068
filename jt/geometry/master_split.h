#pragma once
// The master geometry split: the top-level solids of the block gathered into new details
// of at most a group size each, named after the JT root node, each placed by a ditto of its
// own, so that the JT structure gets several "_geom" geometry nodes instead of one.

#include "gco/block.h"

// Walks the slots present at the call. A live slot (slot id 0 or more) with mark 'n' and
// type 26, 27, 28 or 29 takes mark 'g' and joins the group; a group of group_size ids, or
// the last group at the walk's end, becomes a detail (TAG "<root>_geom<n>", n from 1; mark
// 'g') and a ditto of it (the run's scale factor, identity placement; mark 'n') in the next
// two slots. Returns 1; 0 with "split_master_geom, PRE CONDITION (1) failire\n" for no
// block, no root name or a group size below 1, and 0 when a slot, record or attribute
// cannot be made (the groups made so far are kept).
int split_master_geom(gco_block* block, const char* root_name, int group_size);
