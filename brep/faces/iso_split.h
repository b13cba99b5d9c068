#pragma once
// Cutting a face along an iso line of its surface (u = x for type 1, v = x for type 2),
// first stage: every edge use whose uv curve crosses the line is split there, so that each
// use lies on one side; second stage: each use's side and the points where the loops meet
// the line are found, and the face is replaced by one face per side. And the test of a uv
// point against a loop polygon.
//
// Tolerance t: the caller passes min(5e-6, 5e-6 x the box width in that direction). top:
// the block's next free id; new curves, edges, vertices and faces take the ids from it.
// Traces are written only with the run's debug switch (run_options.dev_debug) at 1.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Split parameters of one uv curve at the line (the crossing search over its Bezier spans,
// with touches that pass to the other side), in the order found; the curve's control points
// within 4 t of the line are first snapped onto it. [out] params, *t0 and *t1 (the curve's
// first and last breakpoint; its extents when it does not reach the line). Returns 0 (params
// empty when the curve does not reach the line); -1 when it reaches it but cannot be
// decomposed.
int find_iso_split_params(gco::pcurve* pc, int type, double x, double t,
                          std::vector<double>* params, double* t0, double* t1);

// Splits every use of the face whose uv curve crosses the line (uses made by a split are not
// looked at again). Crossings at a curve's ends are not split: the curve is trimmed there
// and its end and its neighbour's moved onto the line. Returns 0; -1 when the face is not a
// face of the block, a curve cannot be decomposed, or checking or splitting a use fails (the
// uses split so far stay split).
int split_face_edges_at_iso(gco_block* block, int face_id, int* top, int type, double x,
                            double t);

// The side of every use (retried with 10 t up to 10000 t), the junctions on the line, then
// assemble_iso_split_faces. [out] *extra and *ids (new array, the caller's): the faces made
// besides the first, 0 and null when none. Returns 0 when no loop meets the line (the face
// is left whole) or the faces were made; -1 after "Error in face identification for edges"
// when a side cannot be found, after "Error in sort of iso split face edges" when a side
// changes off the line, when the face is not usable, or when the face builder fails.
int sort_iso_split_edges(gco_block* block, int face_id, int* top, int type, double x, double t,
                         int* extra, int** ids);

// The point uv against the polygon of n points (2 doubles each; a closed polygon repeats its
// first point at the end; counter-clockwise). Returns 1 on the boundary, 0 inside, -1
// outside (also inside a clockwise polygon, and for n < 2).
int uv_point_in_loop(int n, const double* pts, const double uv[2]);
