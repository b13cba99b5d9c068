#pragma once
// Unit normals of surface entities, also on collapsed sides, and moving a point onto the
// intersection of two surfaces. Normal: unit(dS/du x dS/dv); parameters and points as in
// geometry/surfaces/surface_eval.h.

#include "gco/block.h"

// [out] normal at uv of the surface gco_id. Where both first derivatives have a length,
// their unit cross product (tolerance 0.001) is the only answer. Where one vanishes (a
// pole), the side's case is tried (low u, high u, low v, high v, when the side is
// collapsed at 0.001 and uv lies within 0.001 of its range from it): the cross product of
// the unit derivative along the collapsed side at two parameters a tenth of the other range
// apart. Returns 0; -1 when the evaluation fails or no normal can be formed (normal may be
// written).
int eval_surface_normal(gco_block* block, int surface_id, const double uv[2], double normal[3]);

// Moves point onto both surfaces s1 and s2 by alternate projections (0.01 tol) and steps
// in s1's tangent plane across the intersection, with back-off when the offset grows.
// [in] mode: projection start flag of the first pass (1: uv1, uv2 hold starts), 1 after.
// [in/out] point, uv1, uv2; [out] n1, n2 the unit normals at the projections.
// Returns 0 when the point lies on both (within 0.01 tol of s2's tangent plane, or a step
// below tol); -1 when a projection or normal fails, the normals are parallel with the
// projections farther apart than tol, or 55 passes do not settle (point and pairs then
// hold the best state found, when there is one).
int point_on_two_surfaces(gco_block* block, int s1, int s2, double tol, double point[3],
                          double n1[3], double n2[3], double uv1[2], double uv2[2], int mode);
