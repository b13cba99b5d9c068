#pragma once
// Exploded 3D views: the dittos an explosion moves get their exploded placement.

#include "gco/block.h"

// Marks the dittos of the exploded views from slot `first_view_slot` on. The status of the
// last NX call that set it (0 when all went well).
int mark_exploded_dittos(gco_block* block, int first_view_slot);
