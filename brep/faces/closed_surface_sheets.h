#pragma once
// One-face sheets: an open solid (entity type 27) whose single face covers a surface's whole
// parameter box. The face's loop runs counter-clockwise in (u, v) along the four sides of
// the box: 0 bottom v = vmin (umin to umax), 1 right u = umax, 2 top v = vmax (umax to
// umin), 3 left u = umin. A side along a closed direction is a seam edge used twice; a side
// shorter than 0.001 (a pole) has no edge, its use is the null edge 0.
//
// New entities take consecutive gco ids from the caller's next-free counter: the side
// curves, their edges, one or two vertices, the open solid, the face. The block grows as
// needed and its count covers every slot filled. A slot at the counter must be empty.

#include "gco/block.h"

// Builds the sheet of a surface closed in u, in v or in both, over box (umin, vmin, umax,
// vmax). Side curves are the surface's iso-curves at the normalised ends; on a cylinder or
// cone (whose rulings run from u = 0 to u = 1) the face spans u 0..1 whatever the box says,
// so that its uv lines lie on its edges. Every new slot gets the surface slot's id, the
// surface's header its last flag 'g', the open solid a copy of the surface's attributes and
// relations. [out] *solid_id; [in/out] *next_id, advanced past the face. Returns 0; -1 when
// closed in neither direction or an argument is missing (nothing made), or when a curve
// step fails or a slot at the counter is taken (entities of earlier sides stay in the
// block, *next_id past them; *solid_id untouched).
int create_sheet_from_closed_surface(gco_block* block, int surface_id, int uclosed, int vclosed,
                                     const double box[4], int* solid_id, int* next_id);

// Makes the face of a one-face sheet at *next_id: solid, surface, one loop of the four edge
// uses (edge ids and directions in side order; 0 for a side without edge), direction 1, and
// a degree-1 uv line along each side of the box from (umin, vmin) counter-clockwise. Header
// type 25, integer 0, 'm', 'y', 'y', 'g'; slot id the surface slot's. [in/out] *next_id,
// advanced by one. Returns 0; -1 (nothing made) for an id outside the block, a taken slot
// or a failed record creation.
int create_box_face(gco_block* block, int solid_id, int surface_id, const int edges[4],
                    const int dirs[4], double umin, double umax, double vmin, double vmax,
                    int* next_id);
