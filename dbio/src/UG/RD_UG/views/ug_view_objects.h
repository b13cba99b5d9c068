#pragma once
// What a 3D model view shows, for the per-view visibility passes: the view made the work view
// and fitted, its visible objects and bodies listed, and one entity's state in one view kept
// as QV_GCO_OBJ_3D_VIEW_VIS (view gco id, view tag, state 0 hidden, 1 through its
// component's original layer, 2 shown).

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Records the entity's state in the view unless it has one for that view already, which is
// kept. 0 added (or the adder's failure), 1 kept; -1 for an entity outside the block.
int set_obj_3d_view_vis(int n, gco_block* block, int gco_id, int view_id, tag_t view_tag,
                        int state);

// [out] index: the first slot from `start` of GCO type `type` whose id is positive and equal
// to `tag`. 0, or -1 with index -1.
int find_gco_slot_by_id(tag_t tag, gco_block* block, int n, int type, int start, int* index);
// As find_gco_slot_by_id, matching the slot's second id without its sign (id not tested).
int find_gco_slot_by_id2(tag_t tag, gco_block* block, int n, int type, int start, int* index);

// [out] count, list (new[], caller deletes): the objects model view `view_tag` (named `name`,
// gco id view_id) shows once made the work view and fitted, the component of a shown body
// occurrence whose ditto keeps its original layers, 'Original'-layer dittos with a shown
// member ditto (state 1), and its shown view-dependent objects, each listed once. Both outs
// are 0 and null on entry and stay so after an NX exception (written to standard output).
// 0; -1 when memory for the layer mask runs out.
int list_vis_objects_in_view(int view_id, tag_t view_tag, const char* name, int* count,
                             tag_t** list, gco_block* block, int n);

// [out] count, list (new[], caller deletes): the solid bodies the view shows once made the
// work view and fitted; an occurrence by its prototype, mapped down when a promotion. Outs
// as list_vis_objects_in_view. 0.
int list_vis_bodies_in_view(tag_t view_tag, const char* name, int* count, tag_t** list);
