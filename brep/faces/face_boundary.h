#pragma once
// Face boundary generation: the parameter-space (uv) boundary of a B-rep face, one uv
// curve per edge use in the face's edgecurve array, and the small face-level routines
// around it (turning a face over, its uv boxes, widening its surface to its boundary,
// the neighbour of an edge along a loop).
//
// Uses: loops one after another in the flat arrays (running index); a use > 0 is an edge,
// < 0 minus a lone vertex (a vertex loop), 0 a use without edge geometry. A uv curve is a
// pcurve whose control points hold (u, v, 0, w) relative to its origin; the uv of a
// control point always includes the origin. Box: umin, vmin, umax, vmax.
// Failure mark: a face whose boundary could not be built gets -9999 as its slot's id.

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"

// Builds every uv curve of the face with the main edge methods within tol (model units).
// Per edge use, in this order until one succeeds: create_edge_curve_uv (tol);
// fix_edge_curve_ends_uv (ends snapped within 0.01 mm, fit within tol); with
// make_face_force only, create_edge_curve_uv once more with edge_fit_forcing 1 for that one
// attempt. Vertex loops and uses without edge geometry get their lines, then the loops are
// aligned across seams; with zerbn_check, a face whose uv box passes the surface box by
// more than 1 % of its range loses its uv curves (warning; the result is not changed).
// A use that fails keeps an older uv curve (result -1, nothing written, no mark); without
// one the face is marked and, with report 1, "Error in generation of face %d edge data"
// (or "... vertex loop data", "... degenerate edge data") is written. Returns 0; -1 when
// any use failed (a face marked in this call is neither aligned nor box-checked).
int generate_face_edge_data(gco_block* block, int gco_id, double tol, int flag);

// How far the uv curves of face gco_id put the surface off their edges: over the whole of
// every edge use's uv curve (8 samples a knot span, at least 33), the surface point's
// distance from the edge's curve. [out] *worst the largest, in model units. Returns 0; -1
// (nothing written) when a use lacks its uv curve or a point cannot be evaluated or
// projected.
int face_uv_curves_off_edges(gco_block* block, int gco_id, double* worst);

// As generate_face_edge_data with the alternate methods (create_edge_curve_uv_alt, then
// fix_edge_curve_ends_uv at the fixed fitting tolerance 5e-5, then the forced alternate),
// always reporting, without the box check. Returns 0 or -1.
int generate_face_edge_data_unit(gco_block* block, int gco_id);

// The edge-use methods one driver run tries, in order. first: the main method (the alternate
// one ignores tol); fix_ends: the second attempt with its end-snapping and fitting
// tolerances. Each returns 0 with a new uv curve in *out, else non-zero (*out null).
struct face_edge_methods {
  int (*first)(gco_block* block, int surface_id, int curve_id, int dir, double tol,
               double ends[6], gco::pcurve** out) = nullptr;
  int (*fix_ends)(gco_block* block, int surface_id, int curve_id, int dir, double snap_tol,
                  double fit_tol, double ends[6], gco::pcurve** out) = nullptr;
};
// The driver itself, over the given methods: tol is the first method's (and the forced
// retry's) tolerance, fit_tol the fix_ends fitting tolerance; report 1 writes errors;
// box_check 1 runs the zerbn check when that option is on. Returns 0 or -1 as above.
int generate_face_edge_data_with(gco_block* block, int gco_id, const face_edge_methods& m,
                                 double tol, double fit_tol, int report, int box_check);

// Second pass of the face-data builders: every use without edge geometry gets its uv line
// (create_degenerate_edge_uv), or leaves its loop when its neighbours already meet. A use
// that fails marks the face (-9999) and, with report 1, writes "Error in generation of face
// %d degenerate edge data". Returns 0, or -1 when any use failed.
int build_degenerate_uses(gco_block* block, int gco_id, int report);

// Frees every uv curve of the face (entries become null; the array stays). Nothing for null.
void free_face_uv_curves(gco::face* f);

// Widens the surface's range in each direction it is not closed in, where the face's uv box
// runs outside it and the side is not collapsed, to the face box plus 5e-5 of its extent
// (trim_surface_u / trim_surface_v). Returns 0; -1 when the face, its closure or its uv box
// cannot be had, or a trim fails (an earlier trim in u stays).
int fit_face_surface_range(gco_block* block, int gco_id);

// [out] edge_out: the edge that meets edge_id at vertex_id along the face's loops (passing
// over uses without edge geometry; a loop of one use gives the edge itself). Returns 0
// (edge_out >= 0); -1 with edge_out -1 when not found; -1 with edge_out untouched when
// vertex_id is not an end of the edge or the ids do not name a face and an edge.
int find_adjacent_loop_edge(gco_block* block, int gco_id, int edge_id, int vertex_id,
                            int* edge_out);

// Turns the face over: dirn and every edge-use direction negated, the edge uses of every
// loop (with their uv curves) in reverse order, every uv curve reversed in place. Returns
// 0, or -1 with the face unchanged when the record is missing or its counts are broken.
int reverse_face(gco::face** f);

// Turns the face over together with its surface (reverse_surface), so the face keeps its
// sense in space: the face as reverse_face does, then every uv curve mapped onto the
// reversed surface (u' = umax' + (u - umin)(umax - umin)/(umin' - umax') over the boxes
// before and after; a plane: v' = -v). Returns 0; -1 with face and surface unchanged when
// the ids do not name a face on a surface, its counts are broken, or the surface is of a
// type that cannot be reversed (rsurface, cylinder, cone, sphere, torus; reported).
int reverse_face_and_surface(gco_block* block, int gco_id);

// [out] box: the box of the control points (with origin) of every uv curve of the face.
// Returns 0; -1 (box untouched) when the face has no uv curve.
int get_face_uv_box(const gco::face* f, double box[4]);
// As get_face_uv_box for the uses of one loop; a rational uv curve counts by 11 points
// evaluated at 0, 0.1, ..., 1 of its range (nothing when that fails). Returns 0; -1 (box
// untouched) when the loop index is not below ndom, there is no uv-curve array or the loop
// has no uv curve.
int get_face_loop_uv_box(const gco::face* f, int loop, double box[4]);
