#pragma once
// What each 3D view of the read shows: per view, the component dittos NX hides in it and the
// solid bodies it does not show (QV_GCO_OBJ_3D_VIEW_VIS state 0), its visibility bitmask
// and, with the publish-for-disclosure option, whether it is published; and the listing of
// a view's bitmask.

#include "gco/block.h"

constexpr int ATTR_CODE_PUBLISH_FOR_DISCLOSURE = 20200127;

// Visits the 3D views (type 46, id > 0) of slots first_view_slot..top-1 in NX, each made the
// work view: hidden part occurrences mark their dittos hidden, solid bodies NX does not list
// as visible (unless their TAG text holds the view name) are marked hidden with the dittos
// whose detail holds them, the view gets its bitmask from its visible objects, and its
// QV_ATTR_PUBLISH_FOR_DISCLOSURE (slot, tag, 0/1) when publish_pfd_views is on. A mark the
// entity has for a view already is kept. 0, or -1 when a view cannot be made the work view
// (views after it are not visited; marks made so far stay).
int process_3d_view_dep_ents(gco_block* items, int first_view_slot, int top);

// Lists every VIEW ENT VIS BITMASK attribute of the slot on the info printer: a title line,
// then rows of up to 64 bits, eight bytes a row as "<first bit> <eight bits>". Always 0.
int print_view_vis_bitmask(gco_block* items, int slot);
