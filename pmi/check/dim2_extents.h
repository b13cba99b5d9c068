#pragma once
// The extents box of the record check: the frame and dimension extents an annotation
// carries, the base angle of its extents edge, the turn that lays a tilted annotation
// flat, and the placement of absolute texts inside the box. Extents arrays hold the four
// corners p0 lower left, p1 lower right, p2 upper left, p3 upper right (x, y each) and,
// once turned, the turn angle (radians) as a ninth value.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "pmi/check/dim2_check.h"

// Stage of the record check: reads the extents attributes into the context, turns the
// working copy flat when its extents edge is tilted by more than 0.001 rad (adding 1 to
// the count and writing QV_ATTR_DIM_EXTENTS_ROT), sets box_min and box_max and moves
// absolute texts that lie outside the box onto its lower left corner.
void check_dim2_extents(dim2_check& c);
// [in/out] dim2: texts (absolute sub-text origins away from (0, 0) and every text origin),
// graphics and terminator symbols turned about Z by angle; every text's base angle becomes
// 0. 1 when turned; 0 for a record without texts or when the magnitude of text 0's base
// angle differs from that of angle by more than 0.001 (an error line, nothing changed).
int rotate_dim2_by_angle(gco::dimension2* dim2, double angle);
// [in/out] extents: the four corners turned about Z by angle, angle stored as value 9;
// then stored on the entity as QV_ATTR_DIM_EXTENTS_ROT. The result of
// set_dim_extents_rot_attr.
int rotate_dim_extents(gco_block* block, int gco_id, double angle, double extents[9]);
// Stores the nine values as the entity's QV_ATTR_DIM_EXTENTS_ROT (code 444446, 'k', 'd'),
// replacing the values of one already there. 0, or -1 when the list cannot be grown or the
// id names no slot (error line).
int set_dim_extents_rot_attr(gco_block* block, int gco_id, const double extents[9]);
