#pragma once
// The per-object read of one NX part: the listed objects into the GCO block from `top` on.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Reads the `count` objects of `tags` (of part file `part_name`) into items[*top...],
// capacity slots in all (the block is not grown), advancing *top. The top after the call
// (above 0 when the block holds entities), -1 when a list cannot be had, -1001 when the
// time-out ends the read.
int read_ug_gco(int capacity, gco_slot* items, int* top, tag_t* tags, int count, const char* part_name);
