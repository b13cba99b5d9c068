#pragma once
// Small curve routines of profile preparation: freeing a curve record by its run-time
// type, the centre and radius of a profile on its sketch plane, and flattening strings and
// pcurves onto a plane record.

#include "gco/block.h"
#include "gco/records/cont_def.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"

// [in/out] *curve: a conic (2), string (3) or pcurve (6) record, freed and nulled. A null
// pointer or another type is left alone.
void free_curve_by_type(void** curve, int type);

// Centre and radius of a profile (its regions' loops of curve ids) on the plane through
// frame[0..2] spanned by frame[3..5] and frame[6..8]. Each curve contributes points spread
// along it (a conic 16 points over its range, a string all its points, a pcurve 16 points
// over its range); the centre is their mean projected onto the plane, the radius the
// largest distance from a point to it. [out] centre, *radius. Returns 0; -1 with "Error in
// curve point calc for type %d" for a curve of another type or id outside the block
// (skipped; centre and radius still computed from the rest); -1 at once (outputs
// untouched) when the frame's axes are parallel or no point was found.
int profile_centre_on_plane(gco_block* block, const gco::cont_def* profile,
                            const double frame[9], double centre[3], double* radius);

// Replaces every point by its orthogonal projection onto the plane (normal
// unit(uvec x vvec)). Returns 0, or -1 (curve unchanged) when the plane's axes are parallel.
int project_string_to_plane(gco::string* s, const gco::plane* pl);
// As above for a pcurve: the origin and every control point (origin added, stored relative
// to the new origin); weights kept. Drops the evaluation cache. 0, or -1 (curve unchanged).
int project_pcurve_to_plane(gco::pcurve* pc, const gco::plane* pl);
