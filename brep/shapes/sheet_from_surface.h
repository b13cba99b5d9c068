#pragma once
// A surface entity as a one-face open sheet in its own block: an open solid (type 27) of
// one shell and one face over the surface's whole parameter box. The face's loop has four
// uses, one per side of the box, counter-clockwise in (u, v): 0 v low, 1 u high, 2 v high
// (reversed), 3 u low (reversed). A side that collapses to a point (at 0.001 divided by the
// unit factor) or whose iso-curve is shorter than 0.001 gets no edge: its use is edge 0.
//
// New slots, from the entry value of the next-free counter: the g kept side curves (in
// side order), their g edges, g vertices (vertex j at the start of curve j; edge j runs
// from vertex j to vertex j + 1, the last back to the first), the open solid, the face.
// Curves, edges and vertices take the surface header's layer and last flag 'g', the open
// solid 'n'; the face layer 0. Every new slot gets the surface slot's id.

#include "gco/block.h"

// Builds the sheet of the surface at surface_id; a surface closed in u or v (or both) goes
// to create_sheet_from_closed_surface. The block grows as needed; slots from *next_id on
// must be empty. On success the surface header's last flag becomes 'g' and the open solid
// holds copies of the surface's attributes and relations. [out] *solid_id; [in/out]
// *next_id, advanced past the face. Returns 0; -1 for a missing argument, an id that names
// no surface record, a surface without iso-curves (a plane), a taken slot or a failed curve
// step: then every entity made is freed again, and the block's count, *next_id and
// *solid_id are as they were.
int create_sheet_from_surface(gco_block* block, int surface_id, int* solid_id, int* next_id);
