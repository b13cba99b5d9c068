#pragma once
// The step of the per-object read that lands with the 3D-view pass: the view-dependent
// entities of a part's 3D views.

#include "dbio/src/UG/RD_UG/ug_object_read_state.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The view-dependent entities of the 3D views in slots first_view_slot .. count - 1. 0, or -1
// when a view cannot be made the work view.
int process_3d_view_dep_ents(gco_block* block, int first_view_slot, int count);
// Lists the visibility bitmask of the view_3d in `slot`. 0.
int print_view_vis_bitmask(gco_block* block, int slot);
