#pragma once
// Closing a face's parameter-space (uv) loops exactly, and making the 3D edge curves of a
// face end exactly on a C0 knot line of its surface where the loop turns a corner on it,
// for the face-by-face kernel writers.
//
// A uv curve's start is its origin plus its first control point, its end its origin plus
// its last; its first leg runs from the first to the second control point, its last leg
// from the second-to-last to the last. A use runs from its edge's vertid[0] to vertid[1]
// when its direction is above 0. Pu, Pv: the extents of the surface's parameter box
// (check_surface_closed).

#include "gco/block.h"

// For each loop not starting with a lone vertex, each uv curve against the one before it
// (the loop's last for the first): a gap within the joint tolerances (0.02, or a fifth of
// the longer of cur's first leg and prev's span when that exceeds 0.1; at most Pu / 4, Pv /
// 4) closes at a corner (where the end legs cross, or where the curves cross near their
// ends, both then trimmed there, on copies committed together), else per coordinate at the
// end of an iso curve or the mean (snapped to the box within 1e-8 of the period); on a
// closed v a gap of one period closes across the seam. The curves' end control points
// change in place; at the seam the period is added or taken as a signed value, so a seam
// away from v = 0 closes too. Returns 0 (also for an id that names no face with uv curves).
int join_face_loop_uv_ends(gco_block* block, int face_id);

// At every loop corner lying on a C0 knot line of the face's surface (build_surface_knot_
// lines; range ends count), where the surface point X lies within tol of the 3D curve's
// end E: the current use's curve start (forward use) or end is moved onto X (a pcurve is
// first trimmed to X's projection), and so is the previous use's edge curve at the corner
// when its end lies within tol of X. The face's uv curves are made first when it has none
// (regen_face_uv_data). Returns 0 (nothing to do on a surface of one piece each way); -1
// at once when the knot lines, a curve's end points or a surface point cannot be had; -1
// after the rest is done when a trim failed or an end missed X by more than 1e-8 (that
// curve as it was).
int fix_face_pcurves_at_c0_knots(gco_block* block, int face_id, double tol);

// The angle between the two edges' curves at the vertex: the vertex projected onto each
// (tolerance 0.001 mm), the unit tangents there, the arc cosine of their dot product
// clamped to [-1, 1]. [out] *angle in radians. Returns 0; -1 when an id is bad, a
// projection or an evaluation fails, or a tangent has zero length.
int edge_angle_at_vertex(gco_block* block, int vertex_id, int edge_a, int edge_b, double* angle);
