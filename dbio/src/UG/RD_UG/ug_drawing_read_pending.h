#pragma once
// The dimension reader the drawing reader calls, built elsewhere.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// An NX dimension into slots[*slot]. 0, or NX's status.
int RD_dimension2_UG(tag_t tag, gco_slot* slots, int* slot);
