#pragma once
// Exploded model views: a view that shows an explosion of the assembly is marked
// VIEW_TYPE "Exploded", and every component ditto shown in it gets its position in that
// explosion as a QV_ATTR_EXPLODED attribute.

#include "gco/block.h"

// For every 3D view (type 46) from first_view_slot to the block's count whose NX view shows
// an explosion: the view's VIEW_TYPE "Exploded", then each ditto (type 36, id > 0) of an
// alive instance not erased in the view: a ditto without child dittos gets its position,
// one with child dittos hands them on (add_nested_exploded_transforms) and gets its own
// position only when the explosion moves its component; at most one per view. The status
// of the last NX call that set one (0 when all went well).
int mark_exploded_dittos(gco_block* block, int first_view_slot);
