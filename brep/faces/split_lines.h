#pragma once
// Split-line edges and split surfaces of the split face assembly: slots for new entities,
// the run of split-line edges between two curve ends of a new face (breakpoints where a
// neighbouring face's curve starts on the line, turns round the quadrant's corners), the
// single split-line edge with its uv curve, its 3D curve and its edge record (or the edge
// that the face on the other side of the line already made), the surface copy trimmed to a
// half or quadrant, the corner vertices and the vertex at a curve's start.
//
// Terms (split box, lines, twins, quadrants, closure, corners, curve table, split edge
// table) and the work record: brep/faces/split_tables.h. Every new entity goes into a slot
// from take_split_slot; set_split_slot_header gives it its header. Failure contract of the
// building routines: the records they were given (the face being split, existing edges,
// vertex edge lists, the split edge table, the new face's uses) are as at the call, the
// slots they filled are deleted again (reusable), and w->top still covers them.

#include "brep/faces/split_tables.h"
#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"

// The slot for a new entity: the first slot from search_start up to (not including) *top
// without a header or whose header's type code is negative; its attributes and relations
// freed. None: *top itself, and *top grows by one (the block grows to hold it; its count
// covers *top). Returns the slot's gco id; -1 when the block cannot grow (*top unchanged).
int take_split_slot(gco_block* block, int search_start, int* top);

// Header of a new entity in slot `slot`: a slot below start_top that has a header keeps it
// with its type code set; otherwise a new header (mode 600, type, the layer of source_id's
// header (0 when it has none), 'm', 'y', 'y', 'g'). 0; -1 for a bad slot or no memory.
int set_split_slot_header(gco_block* block, int slot, int type, int source_id, int start_top);

// The corner at the end of `line` on the quadrant's counter-clockwise boundary: [out]
// *next_line, *corner (0..3), the corner's position on this line and on the next. Returns
// 0; -1 (outputs untouched) for a line that does not bound the quadrant.
int split_line_corner(int line, int quadrant, const double box[6], int* next_line, int* corner,
                      double* pos_on_line, double* pos_on_next);

// The vertex at the start of use j of f: the edge's vertid[0] (direction > 0) or vertid[1];
// -edgeptr for a lone vertex. [out] *vertex untouched for a use without edge or vertex, a
// use index outside the face, or an edge id that is not an edge of the block.
void use_start_vertex(gco_block* block, const gco::face* f, int j, int* vertex);

// [out] *out: the straight degree-1 uv curve from position a to b along line `line` (u = d
// on odd lines, v = d on even ones, d the line's box value). 0; -1 (*out null) for a bad
// line code or when the curve cannot be made.
int create_split_line_uv(double a, double b, int line, const double box[6], gco::pcurve** out);

// The 3D curve of line `line` from a to b on the surface (iso curve at the line's value,
// trimmed to min(a, b)..max(a, b), reversed when a > b; a string's range taken as 0..1 of
// the surface's; on an even line of a cylinder or cone the ends are the projections of v0
// and v1 where those succeed) and an edge (nface faces f0, f1; vertices v0, v1; slot id 1)
// added to both vertices' edge lists. [out] *edge_id. Returns 0; -1 after "Error in
// generation of surface edge curve\n" or "Error in trim of surface edge curve\n", or without
// a message for bad vertices or no memory (failure contract above).
int create_surface_edge_curve(split_work* w, double a, double b, int line, int nface, int v0,
                              int v1, int f0, int f1, int* edge_id);

// One split-line edge from position a to b on line `line`, from vertex v, as use
// `use_index` of the new face nf (gco id new_face_id; its use arrays grow through
// *capacity): the far vertex is corner `corner`'s (made on the surface when it has none
// yet, "Error in evaluation of vertex coordinates\n" when that fails) or, with corner -1,
// to_vertex. The edge is the first free entry of the split edge table from the far vertex
// to v on the same line or its twin, running the other way (taken with direction -1, its
// second face nf, its sense 0), or else a new edge (direction +1, a new table entry).
// Returns 0; -1 (failure contract above).
int add_split_line_edge(split_work* w, double a, double b, int line, int from_vertex,
                        int corner, int to_vertex, int new_face_id, gco::face* nf, int use_index,
                        int* capacity);

// The split-line edges of new face nf (quadrant q) from (line c0, position x0, vertex v)
// to (line c1, position x1, vertex wv), appended at *nuse (grown by each edge): round the
// corners line by line when c0 differs from c1 (or, doubly closed, when x1 does not lie
// ahead of x0 on the way to c0's corner), each stretch broken where another quadrant's
// curve starts on the line or its twin more than tol = 1e-5 of the box's larger range from
// both ends (the last stretch only at a start whose vertex is not the current one). Uses of
// the face being split (w->old_face) that are lone vertices, or have neither edge nor
// vertex, do not break runs. Returns 0; -1 when an edge
// fails (the run's edges, table entries and uses are taken back; failure contract above).
int build_split_line_run(split_work* w, double x0, double x1, int c0, int c1, int v, int wv,
                         int q, int new_face_id, gco::face* nf, int* nuse, int* capacity);

// A copy of the surface trimmed to quadrant q's u and v ranges (u first; a closure that
// leaves a direction alone does not trim it), slot id that of the surface's slot, its
// attributes copied; a psurface copy trimmed in a direction is open there. [out] *copy_id,
// *shift (the lower trim values, written only on success). Returns 0; -1 after "Failure to
// copy surface %d for split surface process (type %d)\n" or "Error in trimming of split
// surface\n", or without a message for a bad quadrant or no memory (the copy's slot deleted
// again, w->top covering it).
int copy_split_surface(split_work* w, int q, int* copy_id, split_shift* shift);

// The four corner vertices (solid 0, no edges, slot id 0) at (umin, vmin), (umid, vmin),
// (umin, vmid), (umid, vmid) into w->corners. Returns 0; -1 after "Error in evaluation of
// surface for vertex definition\n" (nothing made) or without a message when a slot cannot
// be had (the vertices made are deleted again, w->corners unchanged).
int create_corner_vertices(split_work* w);

// A vertex (solid `solid`, no edges, slot id that of the surface's slot) at the surface
// point of c's start (first control point plus origin). [out] *vertex. Returns 0; -1 for a
// missing curve, a failed evaluation (no message; the slot deleted again, w->top covering
// it) or no memory.
int create_curve_start_vertex(split_work* w, int solid, const gco::pcurve* c, int* vertex);
