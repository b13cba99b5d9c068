#pragma once
// Profile (boundary) curves put in chain order: each curve meeting the next end to end.

#include "gco/block.h"

// Reorders ids[0 .. n-1] in place so consecutive curves meet (gap tolerance 0.1 mm in model
// units), rotating the list when a chain does not go on. -1 for an empty list, crossing
// curves or a last pair that cannot be joined (the list keeps the order reached); 0 otherwise,
// with the order on entry put back when no chain was found. Lists of one or two: 0, unchanged.
int order_profile_curves(gco_block* block, int* ids, int n);
