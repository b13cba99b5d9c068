#pragma once
// GCO drawing views placed on their NX drawings as member views (reference point, scale,
// boundary, hidden lines, layers, clipping), simple section views, hidden-line removal per
// solid, view-dependent entities moved onto a sheet, and the perspective style.

#include "gco/block.h"
#include "gco/records/view.h"
#include "platform/nxopen/uf_types.h"

// Places the modelling view named by the current view name (define_drawing_view_ug) on the
// drawing of GCO view view_id (the slot of [0, slot_count) whose id is its drawing_id) as
// member view "<name>@<n>" (n the raised member view count), which becomes the current view
// name; its tag goes into the view slot's second id. Boundary, hidden lines, layer mask and
// clipping from the GCO view; the session is left in modelling display. 0, or -1 with the
// failing call's message and the error flag.
int add_member_view_ug(gco_block* block, int slot_count, int view_id);

// The hidden-line, smooth-edge and silhouette display of the named view from `parms`
// (null: the view's own settings, out-of-range widths unset). 0 or the failing NX status.
int set_view_hlr_ug(const char* view_name, const gco::view_parms* parms);

// A simple section view for GCO section view view_id (its section line an annotation of
// dim_type 22 and sub_type 1): the cut along the line, looking along the arrow, placed so
// the view's centre lands where model_to_draw and model_origin put it; the section line's
// slot id becomes -1. [out] view_tag. 0 when made; -1 otherwise (another sub_type only
// warns; other faults set the error flag), or the NX status when the centre cannot be read.
int create_section_view_ug(gco_block* block, int slot_count, int view_id, tag_t* view_tag);

// 1 when solid solid_id carries HLRERASE (code 102110) naming view view_id's number; hidden
// lines are then removed in the current view. 0 when not, -1 on error.
int apply_hlrerase_ug(gco_block* block, int view_id, int solid_id, int first_id, int end_id);

// Moves entity_id's NX object from model space onto drawing drawing_id's sheet: scaled by
// view view_id's scale, turned by its model_to_draw and moved by its model origin less the
// drawing's lower left corner. The status of the last transformation (-1 for bad ids).
int move_view_dep_ent_to_sheet_ug(gco_block* block, int entity_id, int view_id, int drawing_id);

// Switches the perspective style of the named drafting view on (off and on again when it
// was on). NX exceptions are written to standard output. 0.
int reinstate_view_perspective(const char* view_name, tag_t view_tag);
