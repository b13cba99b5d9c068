#pragma once
// The label plane of a datum feature without an orientation of its own.

#include "gco/block.h"

// For a datum feature of one text of one sub-text, no graphics and an all-zero orientation,
// attached (1022) to faces only: the last face's plane (a flat psurface becomes that plane
// in its own slot, the face's edge data made again) gives the text its axes u, v, u x v and
// its origin, moved beside the face's first loop (above a wide one, right of a tall one);
// another surface gives the identity. 0 (also when it does not apply), or -1 when the
// plane's normal cannot be had.
int prepare_gdt_datum_label_ug(gco_block* block, int gco_id);
