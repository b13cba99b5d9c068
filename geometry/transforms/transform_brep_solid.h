#pragma once
// The B-rep solid transform by its matrix alone, for callers that hold a gco_transform
// rather than its derived values.

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"

// Moves the B-rep or open solid gco_id by M: its surfaces, curves and vertices once each,
// then its faces; under a mirror every shell's faces are flipped and those on cylinders,
// cones, spheres and tori get their edge data rebuilt. id_count is a sizing hint only
// (0: computed); the solid's own counts size the work. Returns the sum of the steps'
// results (0 when all succeeded); -1 for a slot that is not such a solid or a singular M.
int transform_brep_solid(gco_block* block, int id_count, const gco_transform& M, int gco_id);
