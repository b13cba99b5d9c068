#pragma once
// Two small aids of the NX object reader: whether a (reference set, part) pair is one of the
// read's valid reference sets, and an annotation's text box as its dimension2's extents.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// 1 when (refset, part) is an entry of ug_read_state.valid_refsets (exact comparisons), else
// 0 (null names too).
int is_valid_refset(const char* refset, const char* part);

