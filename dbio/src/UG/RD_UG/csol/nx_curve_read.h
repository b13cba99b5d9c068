#pragma once
// One NX wireframe curve into one slot's record, by its NX type.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Fills slot's record from the NX curve `tag` (line 3 a string, circle 5 and conic 6 a conic,
// spline 9 a pcurve) and sets *gco_type to its GCO type. The entity reader's status (0 on
// success); -1 for another NX type ("Error - unsupported curve type %d" on the error
// printer) or a null slot. The header is the caller's.
int read_nx_curve(tag_t tag, gco_slot* slot, int* gco_type);
