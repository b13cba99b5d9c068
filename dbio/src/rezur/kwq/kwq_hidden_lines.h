#pragma once
// Hidden-line marks of solids in drawing views for the kwq clean-up: per-view "HLRERASE"
// marks on edge curves become view visibility of the solid and one "HLRERASE" attribute
// on it; dimension lines through circle centres are marked.

#include "gco/block.h"

// Code of the "HLRERASE" attribute a solid gets: the numbers of its views with hidden-line
// removal.
constexpr int kAttrSolidHlrErase = 102110;

// [out] *state for the curve in the view: 0 when a "HLRERASE" pair names the view and the
// view's mask erases the curve; 1 when a pair names the view and the curve has an
// "ENT VIS ATTR" of the view; else 2. 0; -1 (state untouched) for a missing curve, view
// or state.
int edge_hlr_state_in_view(gco_block* block, int curve_id, int view_id, int* state);

// Deletes every "ENT VIS ATTR" of the entity for the view's number, then makes the entity
// visible in the view's mask. 1 when an attribute was deleted, else 0.
int remove_view_vis_attrs(gco_block* block, int entity_id, int view_id);

// Deletes every "HLRERASE" attribute of the entity; nothing for a missing entity.
void remove_hlrerase_attrs(gco_block* block, int entity_id);

// 1 when both vertices of the edge map strictly inside the view's extents on the drawing,
// else 0 (also for a missing edge, vertex or view).
int edge_inside_view_extents(gco_block* block, int edge_id, int view_id);

// Erases the B-rep or open solid from the view when every edge curve of its id range is
// hidden-line erased there, or when every edge is erased or lies outside the view. 0.
int solid_vis_in_view(gco_block* block, int solid_id, int view_id);

// For each listed view: solid_vis_in_view, then a verdict from the states of its edges
// (each visited through its first face): curves and edges of a view whose marks are only
// partly erasing lose their visibility attributes for it (curves kept with
// wireframe_edges) and the view joins the solid's "HLRERASE" list; a solid all of whose
// marked edges are erased is erased from the view. Edge, curve and solid "HLRERASE"
// marks are then dropped. [in] view_ids: nviews view gco ids. 1 when a visibility
// attribute was removed, else 0 (also for no views or a slot that is no solid).
int solid_hlr_in_views(gco_block* block, int solid_id, int nviews, const int* view_ids);

// Every drawing dimension2 of dim_type 1, sub_type 0 with one datum (entity number, view
// number) whose circle's centre, seen in that view, lies within 1e-4 of its major
// half-axis on a dimension line strictly between its ends becomes sub_type 2.
void mark_dims_through_circle_centres(gco_block* block);
