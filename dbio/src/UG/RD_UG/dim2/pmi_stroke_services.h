#pragma once
// Routines of the drafting read-back that the PMI view and leader code calls.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// Strokes the drafting aid `tag` (NX sub-type `subtype`) into a dimension2 in the entity
// record of slots[*slot_index], its box as the slot's dimension-extents attribute. 0, or a
// negative code when nothing was made (drafting/draft_aid_stroke.cpp).
int RD_drafting_aid2_stroke_UG(tag_t tag, int subtype, gco_slot* slots, int* slot_index);
// The same on the caller's block: readers that add entities after the aid's slot (a
// centreline's segment, a custom symbol's pcurves) have room there, the block growing.
int RD_drafting_aid2_stroke_UG(tag_t tag, int subtype, gco_block* block, int* slot_index);
// Strokes the NX dimension `tag` (the caller's NX sub-type `subtype`) into a dimension2 in
// the entity record of slots[*slot_index]: 0 stored; 1 when its texts cannot be read or
// nothing could be drawn, or NX's status when its information cannot be read (nothing
// stored) (drafting/dimension_stroke.cpp).
int RD_dimension2_stroke_UG(tag_t tag, int subtype, gco_slot* slots, int* slot_index);

// Appends the graphics of one leader (arrow point and jogs in model coordinates, stub origin
// x and y in plane coordinates and z; kind 0 plain, 1 all around, 3 flag, 4 plain without
// stub, 5 datum; stub side 0 left, 1 right; symbol type 0 none; arrow size 0 or less: from
// the text height) to record `d` of slot gco_id. 0, or -1 when the record has no text or its
// first text no sub-text. An arrow point more than 0.1 off the plane, with pmi_pcurves on,
// makes the leader and its arrowhead pcurve entities in the block's free slots after
// *slot_index (advanced past them), only when all fit the block's room (drafting/).
int add_pmi_leader_graphics(gco::dimension2* d, const double arrow[3], const double stub_origin[3],
                            int njogs, const double* jogs, int kind, double stub_size,
                            int stub_side, int symbol_type, int symbol_sub_type,
                            double arrow_size, gco_block* block, int gco_id, int* slot_index);
// Stores the box of the render-text lines of slot gco_id's dimension2 as its
// dimension-extents attribute: the status of storing it, or -1 when the record has no text
// or no graphics (drafting/dim2_pmi_leader_graphics.cpp).
int calc_dim_extents_from_graphics(gco_block* block, int gco_id);
