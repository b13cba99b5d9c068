#pragma once
// Where a uv point lies against a face's boundary polygon, for checks of facet points.
// Test targets only.

#include "brep/facet/boundary_polygon.h"

namespace polyfix {

// Winding number of the uv point q (2 values) about the polygon's loops (each loop closed
// back to its first point); 0 outside.
int winding_number(const boundary_polygon& p, const double* q);

}  // namespace polyfix
