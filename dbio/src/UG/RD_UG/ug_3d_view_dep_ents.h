#pragma once
// The view-dependent state of entities in the 3D views of a read.

#include "gco/block.h"

// Records, for the 3D views from slot `first_view_slot` below `top`, the entities each view
// hides and shows. 0, or -1 when a view cannot be made the work view.
int process_3d_view_dep_ents(gco_slot* items, int first_view_slot, int top);
// Lists the visibility bit mask of the 3D view in `slot` on the debug printer. Always 0.
int print_view_vis_bitmask(gco_slot* items, int slot);
