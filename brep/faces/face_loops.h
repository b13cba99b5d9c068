#pragma once
// Face boundary work that depends on whole loops rather than on one edge use: the uv
// curve of a vertex loop at a pole, of a use without edge geometry, and the joining of a
// face's loops across the seams of a closed surface.
//
// A uv curve's start (end) is its first (last) control point plus its origin; its second
// and last-but-one control points give the directions in which it leaves and arrives.
// Periods Pu, Pv are the extents of the surface's parameter box (check_surface_closed).
// Every shift across a seam is a whole number of periods and moves only the curve's
// origin (its sample cache is dropped); what a whole-period shift leaves between two
// curves stays a gap.

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"

// [out] *uv: a straight uv line along the collapsed side of the surface's box where the
// vertex lies (within 0.001 per coordinate of the pole point), running the box round in
// one sense (v = vmin increasing u, u = umax increasing v, v = vmax decreasing u, u = umin
// decreasing v). Returns 0; -1 with "Error in definition of vertex loop for non-degenerate
// surface", "... for doubly--degenerate surface", "Error in evaluation of surface point"
// or "Error in position of vertex on degenerate surface" (*uv untouched).
int create_vertex_loop_uv(gco_block* block, int surface_id, int vertex_id, gco::pcurve** uv);

// The use at running index `index` (position `pos` of loop `loop`) of the face, one
// without edge geometry: its uv curve becomes the straight line from the end of the
// previous curve to the start of the next, along the collapsed side, shifted by whole
// periods so that it is at most about one period long. When the two already meet (gap at
// most 1e-7 in |du| + |dv|) the use is taken out of its loop: its curve freed, the later
// entries moved down one place, the loop's count one less. A surface with no collapsed side
// at the range tolerance still gets the line when it runs along a side of the box that is
// one point within 0.001 (a side collapsed only to the model's accuracy). Returns 0; -1
// (face unchanged) when a neighbour has no curve, the surface has two collapsed directions
// or (without one) the gap is not along such a side, the neighbours are not on a collapsed
// side or the arguments do not name a use.
int create_degenerate_edge_uv(gco_block* block, int face_id, int loop, int pos, int index);

// On a closed surface, shifts the uv curves of each loop by whole periods so that each
// starts where its predecessor ends (with the pole rules where two curves meet on a
// collapsed side, and the loop rotated to start after a single pole crossing); then the
// first loop lying wholly outside the box in a closed direction is shifted one period
// back, and so on until one is found inside. Expects every use to hold a curve (uses
// without one are passed over). Returns 0.
int align_face_uv_loops(gco::face* f, gco_block* block);

// Where a loop runs through a collapsed side without a use there (a model that gives no
// degenerated edge at a pole), the end of one uv curve and the start of the next lie apart
// along that side: each such gap (more than 1e-7 in |du| + |dv|, the surface along the
// straight uv line one point within 0.001 per coordinate) gets a use without edge geometry
// holding that line, so the loop closes. Vertex loops are passed over. Returns the number
// of uses put in; -1 when a gap's use could not be put in (the uses put in before stay).
int close_loop_pole_gaps(gco_block* block, int face_id);

// Where two consecutive edge uses of a loop meet at one vertex but their uv curves end
// farther apart than 1e-4 of the face's uv extent (each use fitted to its own curve's end,
// which may lie off the vertex by up to the edge's tolerance), both ends are moved onto one
// uv point: per coordinate that of the curve that is an iso line in it (the other not),
// else that of the end whose surface point is nearer the vertex; failing that, the nearer
// end itself. A point is taken only when its surface point lies within tol of the vertex and
// both moved curves stay within tol of their old surface images (17 samples each); else the
// gap is left. Only untrimmed curves of two or more control points are moved, by their end
// control point, and only when that puts the curve's end there. Vertex loops are passed
// over; smaller gaps are left as made. Returns the number of joints closed.
int join_loop_uv_gaps(gco_block* block, int face_id, double tol);

// Whether loop `loop` of the face wraps round a closed direction: 1 / -1 round u with u
// increasing / decreasing along the loop, 2 / -2 round v, 0 when it does not or this cannot
// be told. When the loop has no uv curves they are built for the question
// (regen_face_uv_data) and freed again. The loop's curves may be shifted by whole periods.
int loop_winding_direction(gco_block* block, int face_id, int loop);
