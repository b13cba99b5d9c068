#pragma once
// Text frames of the record check: the framed texts and their fit into the frame graphics,
// frame graphics that no frame names, frames on true dimensions, and the box of every
// framed text in the QV_ATTR_FRAME_EXTENTS attribute.

#include <vector>

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "pmi/check/dim2_check.h"

// Stages of the record check.
// The framed texts into frame_list; frame lengths against the frame graphics; frame
// graphics removed when no frame names any (the indices that frames and symbols hold move
// with the list); texts scaled down to a frame shorter than its outline.
void check_dim2_text_frames(dim2_check& c);
// A true dimension (linear, radius, angular) with frames: reported, its text frames with
// outline graphics and its sub-text frames released (the outline graphics stay).
void check_dim2_dimension_frames(dim2_check& c);
// One box per framed text appended to QV_ATTR_FRAME_EXTENTS of a non-dimension without
// one, turned back by the extents' base angle; framed code texts moved down by yoff.
void add_dim2_frame_extents(dim2_check& c);

// Height and width of every sub-text of every text times fac; one report at the first
// sub-text changed. The entries are not changed. 0.
int scale_text_to_frame(int gco_id, gco::dimension2* dim2, std::vector<tparam>& tparams, double fac, int* count);
// Appends the box (min, max: x, y, z) to the entity's QV_ATTR_FRAME_EXTENTS (code 30409),
// making the attribute and the list when absent. 0, or -1 (error line, nothing stored)
// when memory runs out, the id names no slot or the attribute would pass 32,767 values.
int add_frame_extents_attr(gco_block* block, int gco_id, const double min[3], const double max[3]);
// Releases the frame with its graphics list; nulls the pointer (null: nothing).
void free_dim2_frame(gco::dim2_frame** f);
// Removes graphic i from the list: the graphics behind it move forward, and every index a
// frame (of a text or sub-text) or a symbol holds moves with its graphic; an index of the
// removed graphic leaves its list. False for an index outside the list.
bool remove_dim2_graphic(gco::dimension2* dim2, int i);
