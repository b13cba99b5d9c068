#pragma once
// The per-object read of an NX part: every listed object into the slots from `top` on.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Reads the `count` objects of `tags` of part `part_name` into `items` (room for `capacity`
// slots) from slot `top` on. The top after the call (above 0 when the block holds entities),
// -1 when a list of its own cannot be had, -1001 when the time-out state ends the read.
int read_ug_gco(int capacity, gco_slot* items, int top, const tag_t* tags, int count,
                const char* part_name);
