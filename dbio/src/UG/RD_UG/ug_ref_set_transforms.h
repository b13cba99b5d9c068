#pragma once
// Dittos of a structure-only read moved into the frames of their reference sets.

#include "gco/block.h"

// Applies each ditto's reference-set transform. Always 0.
int apply_ref_set_transforms(gco_block* block);
