#pragma once
// An NX sketch as a GCO sketch record (type 41): its plane and the GCO ids of the
// primitives of its features, its geometry, dimensions with their expressions and its
// constraints.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Reserves the slot at *count (the block's next free slot; block->count follows it) and
// fills its record from the current (type 134, subtype 1) sketch `sketch`; the contents
// read on the way take the slots after it. name: the caller's buffer of NXK_TEXT_BUFSIZE
// for the sketch's name. The caller makes the header. 0 when read; -1 for a rejected
// sketch (older or extracted) or bad arguments; else the status of the NX query or of the
// constraint reader that failed. On failure the slot is given back and the entities read
// for the sketch are released (*count back where it was). A sketch opened is closed again.
int RD_sketch_UG(gco_block* block, int* count, tag_t sketch, char* name);
