#pragma once
// B-rep of an open profile (a chain of n curves from P_0 to P_n closed against the axis)
// revolved about the axis. An end within 0.25 / units_factor of the axis is a pole (moved
// onto the axis in the source curve, one vertex, no arc); an end off it closes the solid
// with a disc (full turn) or a radial line from its foot on the axis sweeping a sector
// (partial turn). A partial turn also has an axis edge and two planar end caps. k counts
// the ends off the axis, N = n + k the generators of a partial turn (radial line at P_0,
// the curves, radial line at P_n). Every bsolid gets the request's id.
//
// Layouts (positions from the solid's first slot):
//   full turn  14n + 7k - 3 slots, 2n + k faces;
//   wide turn  17N + 2 slots, 2N + 2 faces;
//   narrow     10N + 5 slots, N + 2 faces.
// An arc edge id of a pole in a face's use list is 0 (the use has no edge).

#include "gco/block.h"

// Each: [in] request, source as revolve_to_brep; [out] *out. Returns 0; -1 (*out untouched,
// nothing left allocated) when a record cannot be made. The ends moved onto the axis stay
// moved in source.
int revolve_open_full(const gco_slot* request, gco_block* source, gco_block* out);
int revolve_open_wide(const gco_slot* request, gco_block* source, gco_block* out);
int revolve_open_narrow(const gco_slot* request, gco_block* source, gco_block* out);
