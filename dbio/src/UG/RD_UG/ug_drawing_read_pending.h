#pragma once
// Readers the drawing reader calls that are built elsewhere.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// A drafting aid of NX subtype `subtype` into slots[index]. 0 when stored.
int RD_drafting_aid2_UG(tag_t tag, int subtype, gco_slot* slots, int index);
// An NX dimension into slots[*slot]. 0, or NX's status.
int RD_dimension2_UG(tag_t tag, gco_slot* slots, int* slot);
