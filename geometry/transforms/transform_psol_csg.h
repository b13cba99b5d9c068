#pragma once
// Transforms of primitive solids (type 29) and of what CSG histories (type 30) refer to.
// Lengths are scaled together with the expressions that define them.

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"
#include "gco/records/csol.h"
#include "gco/records/psol.h"

// Moves a primitive solid's own record: its feature information (kinds other than 10, 14,
// 15), points and directions by kind; lengths and their expressions rescaled when s
// differs from 1 by more than 1e-4; the mirror rules of the revolved, extruded, pyramid
// and offset kinds when M mirrors. The entities it refers to are left to the caller.
// Returns 0; -1 with "Unsupported primitive type for transformation" for kind 10, 31 and
// unknown kinds. Feature kinds 16-30 move only their feature information and log a warning.
int transform_psol(const gco_transform& M, const gco_transform& R, double s, gco::psol** p);

// Moves what a CSG history refers to: split tools (psurfaces by M, planes turned by R,
// then placed by s and T) and primitive operands (transform_csg_primitive). Operation codes
// are not changed here. Returns the sum of the moves' results.
int transform_csol(const gco_transform& M, const gco_transform& R, double s, gco::csol** c,
                   gco_block* block);

// A primitive operand of a CSG operation: its points, directions and lengths (times s,
// expressions kept) and the curves, surfaces and facetted solids it refers to. Returns the
// sum of the moves, or -1 (with a run-log error) for an id outside the block, an entity
// that is not a primitive solid, or a kind it cannot move.
int transform_csg_primitive(const gco_transform& M, const gco_transform& R, double s,
                            int gco_id, gco_block* block);

// points[i] += v for n points of three doubles. Returns 0.
int add_vector_to_points(double* points, int n, const double* v);
