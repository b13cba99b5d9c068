#pragma once
// B-rep of a closed profile (one loop of curves off the axis) revolved about the axis: one
// face of revolution per curve and band, and for a partial turn two planar end caps. The
// three builders share revolve_to_brep's arguments (brep/shapes/revolved_profile.h), take
// one slot array for all contour solids of one loop, and give each bsolid the id of the
// request plus its contour solid's index.
//
// Layouts (positions from the solid's first slot, n the loop's curve count):
//   full turn  14n + 1 slots, 2n faces; bands [0, pi] and [pi, 2 pi], stations the
//              profile itself and its copy turned by pi;
//   wide turn  17n + 5 slots, 2n + 2 faces; bands [start, start + half], [start + half,
//              end] (half = (end - start) / 2), stations at start, start + half, end;
//   narrow     10n + 5 slots, n + 2 faces; band [start, end], stations at start and end.
// Faces of band j at 2(j n + i) + 1 (surface) and + 2 (face), then the start and end cap
// (plane, face); then the edges by groups (profile copies at station 0, arcs over band 0,
// copies at station 1, ...), their curves in the same order, and the vertices station by
// station.

#include "gco/block.h"

// Each: [in] request, source as revolve_to_brep; [out] *out. Returns 0; -1 (*out untouched,
// nothing left allocated) when a record cannot be made.
int revolve_closed_full(const gco_slot* request, gco_block* source, gco_block* out);
int revolve_closed_wide(const gco_slot* request, gco_block* source, gco_block* out);
int revolve_closed_narrow(const gco_slot* request, gco_block* source, gco_block* out);
