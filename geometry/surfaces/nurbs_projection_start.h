#pragma once
// Start values for the projection of a point onto a psurface: from the iso-curves kept on
// the record (any psurface), or from the control net (degree-1 nets, whose net is the
// surface). Distances are in model units.

#include "gco/records/psurface.h"

// (Re)builds the record's iso-curve cache: iso-curves at the distinct knots (ends moved
// 0.1 % inwards; midpoints added when densified), every su-th / sv-th one on surfaces with
// many knots, each with its sample table. Returns 0, or -1 with no cache left on the record.
int build_psurface_iso_cache(gco::psurface* s);

// Start from the iso-curves (cache built on first use): the nearest foot over all cached
// iso-curves, chords between neighbours, then up to three alternating refinements.
// [out] *u, *v, *dist. Returns 0, or -1 when the cache cannot be built or no iso-curve
// gave a foot point (outputs then untouched).
int psurface_projection_start(const double point[3], gco::psurface* s, double* u, double* v,
                              double* dist);

// Start from the control net for polynomial surfaces of degrees <= 1 (or nets of at least
// three points per degree); others go to psurface_projection_start. Needs the working state
// of nurbs_eval_state.h (its knot arrays). [out] *u, *v, written even on failure. Returns 0,
// or -1 when no candidate lies within 1000 units.
int psurface_net_start(const double point[3], gco::psurface* s, double* u, double* v);
