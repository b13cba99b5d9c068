#pragma once
// Projection of ordered 3D point lists onto a surface by walking along them, so that each
// projection starts from a predicted (u, v) and stays on the same side of the surface, and
// the exact image of a pcurve in a plane's (u, v). Surface data: 9 doubles per point
// (point, dS/du, dS/dv); uv: 2 per point.

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"

// [in] points (3 n), reference normal (3). [out] surface (9 n); [in/out] uv (2 n; the first
// pair is the start guess). Returns 0; -1 after an error message when a projection fails
// (the points before it stay filled).
int walk_point_list_uv(const double* points, int n, gco_block* block, int surface_id,
                       double tol, const double* ref_normal, double* surface, double* uv);

// Walk from a box corner of an open, non-degenerate kind 'n' psurface when an end point lies
// at or near one. The end point's foot from the corner search stands when it lies within
// the search's tolerance (10 x tol); a farther one gives way to a fresh projection that comes
// nearer. [out] surface, uv in the order of the given list. Returns 0; -1 when the method
// does not apply or fails.
int psurface_point_list_uv(const double* points, int n, gco_block* block, int surface_id,
                           double tol, double* surface, double* uv);

// Projection without a start guess. [in/out] *bound: a square distance, set to the new one
// on success. [out] surface (9), uv (2). Returns 0 when the new projection is closer than
// the bound; -1 with everything untouched otherwise.
int reproject_point_fresh(const double* point, gco_block* block, int surface_id, double tol,
                          double* bound, double* surface, double* uv);

// [out] ends (6: first and last control point in space), *out (a new pcurve in the plane's
// (u, v), the caller's). Returns 0; -1 when the copy cannot be trimmed (*out then holds the
// copy, which the caller frees).
int pcurve_to_plane_uv(const gco::plane* plane, gco::pcurve* pc, double* ends,
                       gco::pcurve** out);

// As pcurve_to_plane_uv on *pc itself, which the caller owns: trimmed (the trim may replace
// the record) and mapped in place. Returns 0; -1 when it cannot be trimmed.
int map_pcurve_to_plane_uv(const gco::plane* plane, gco::pcurve** pc, double* ends);

// The start (u, v) of point i of a list from the two points before it: each coordinate is
// carried on by the ratio of the last two chords (at most 2), not across a jump of a
// quarter of the box, and clamped to the box edge it would cross. box: umin, vmin, umax,
// vmax. [in/out] uv: 2 doubles per point; entries i-2 and i-1 are read, entry i written.
void predict_list_uv(const double* points, int i, const double box[4], double* uv);
