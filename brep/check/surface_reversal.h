#pragma once
// Turning a surface entity over in place, so that its natural normal (dS/du x dS/dv)
// points the other way while it covers the same points. The record, the slot and the GCO
// id stay; caches the change invalidates are dropped.
//
// How each type turns: a psurface along its rows (u), a tcylinder and a surface of
// revolution through their generator curve (u), a plane through its v axis (v). The
// reversed surface at the mapped parameter gives the point the surface gave before:
// u' = umax' + umin' - u over the new u box for the first three (the box routines of
// surface_range.h give the new box), v' = -v for a plane.

#include "gco/block.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"

// [in/out] slot of a surface (a copy of the slot serves: the record is shared). By the
// header's type: psurface 7, tcylinder 8, srevolution 9, plane 22. Returns 0 when the
// surface was turned; -1, nothing changed, for a slot without header or record, a generator
// curve that is not a conic, string or pcurve, or a type with no reversal of its own
// (rsurface, cylinder, cone, sphere, torus: their forms have no orientation-reversing
// re-parametrisation).
int reverse_surface(gco_slot* slot);

// The generator curve (conic, string or pcurve) reversed, then the sample cache dropped.
// Returns 0; -1 (record unchanged) for another generator type or an empty record.
int reverse_tcylinder(gco::tcylinder* t);
// The generator curve reversed and the circle cache dropped; the axis keeps its sense, so
// the angle runs as before and only u turns. Returns 0; -1 (unchanged) as above.
int reverse_srevolution(gco::srevolution* s);
// a, b, c, d and vvec negated; org and uvec stay. Nothing for null.
void reverse_plane(gco::plane* p);
