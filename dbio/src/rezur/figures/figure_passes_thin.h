#pragma once
// Figure parts (thin form until the figure passes are built): with figures off, or
// nothing to do, they succeed doing nothing; otherwise they report "not available in this
// build" and fail with the block unchanged.

#include "gco/block.h"

// Reads the figure parts the block's instances name. 0 when the figure switch is not 1 or
// the block holds no ditto; else an error and -1.
int find_and_read_nfig_parts(gco_block* block, const int* layer_colours);
