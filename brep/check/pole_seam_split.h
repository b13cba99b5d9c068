#pragma once
// Edges of faces on surfaces with collapsed sides (poles) and closed directions: the uv
// parameter of a model-space point on a use's uv curve, splitting one use of an edge in a
// face loop, making the second edge and the vertex of an edge split at a point, splitting
// the edges that run through a pole, and vertex loops at poles that a face surrounds
// without reaching.
//
// Face uses: one list over all domains (nedges[d] uses each), parallel arrays edgeptr,
// direction, edgecurve; a use is addressed by its position in that list. A uv curve is a
// pcurve whose control points hold u in x and v in y relative to its origin; its start and
// end are its first and last control points plus the origin.
// Box: umin, vmin, umax, vmax. Degenerate-end codes du, dv (0, 1 low, 2 high, 3 both) and
// closed flags cu, cv as geometry/surfaces/surface_range.h gives them.
//
// Every id read from a record is checked against the block's count (gco_slot_at) before it
// is followed. New entities are appended at the block's count (find_free_slot from the
// count), the slot array growing as needed: slot pointers taken before a call that adds
// entities may be stale after it; records (faces, edges) stay where they are.

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"

// [out] *t: the parameter of uv curve pc whose point on surface surface_id lies nearest X
// (samples over the distinct knots, a bracketed refinement of at most 15 steps, and a
// check against the projection of X onto the surface and then onto pc). Returns 0; -1
// (*t untouched) after "Error in evaluation of face edge curve points\n", "Error in
// evaluation of surface points for face edge\n" or "Error in processing of coincident face
// edge curve points\n" (progress_error), and silently for a curve without a knot range.
int eval_face_edge_points(gco_block* block, int surface_id, gco::pcurve* pc, const double X[3],
                          double* t);

// Splits the use at list position `use` (in domain `domain`) of face face_id at uv
// parameter t: the use keeps the first part of its uv curve, a new use after it (same
// direction) gets the second part; the new use names new_edge, except for a use running
// against its edge (direction below 1), where the use at `use` takes new_edge and the new
// use the old edge. A use without a uv curve gives a new use without one. The domain's
// count grows by one. Returns 0; -1 with the face unchanged for a bad face, domain or
// position, when memory runs out, or after "Error in evaluation of face edge split curve\n"
// when the uv curve cannot be cut at t.
int split_face_edge_uv(gco_block* block, int face_id, int domain, int use, double t,
                       int new_edge);

// Whether split_face_edge_uv would succeed at t for the use at list position `use` of face
// face_id, so that a caller can settle it before it cuts anything. Returns 0 (also for a use
// without a uv curve); -1 for a bad face or position, or after "Error in evaluation of face
// edge split curve\n". Nothing is changed.
int check_face_edge_uv_split(gco_block* block, int face_id, int use, double t);

// Makes the second edge and the vertex of edge edge_id split at point. The caller has
// already split the model-space curve (split_curve: the edge's curve keeps the part before
// the split, new_curve_id the part after) and taken the empty slots new_edge_id and
// new_vertex_id. The edge keeps its start vertex V0 and ends at the new vertex; the new
// edge runs from the new vertex to the old end V1, with the edge's faces; the new vertex
// (in V0's solid) lists the two edges; in V1's edge list the first entry of the edge
// becomes the new edge. The new slots get copies of the header, relations and attributes
// (and the slot id) of the edge, respectively of V0. The faces' uses are left to the
// caller. Returns 0; -1 with nothing changed when an id names no edge, vertex or slot of
// the block, a new slot already holds a record, V1 does not list the edge, or memory runs
// out.
int create_split_edge(gco_block* block, int edge_id, int new_curve_id, const double point[3],
                      int new_edge_id, int new_vertex_id);

// Splits every edge of face face_id that passes through a pole of its surface (within
// 0.05 mm / units_factor of its curve, more than 1e-4 in parameter and 0.001 mm in length
// from both curve ends, accepted by check_pole_split_point, and with uv parameters clear of
// the uv curve ends on both faces). Each split appends three entities in this order: the
// new edge, the new curve (the part after the pole), the new vertex at the pole; both uses
// of the edge get the new edge's use. Everything that can refuse (uv parameters, the other
// use, room for the slots) is settled before the curve is cut. Returns 0 (also for a
// surface without poles); -1 after "Error in evaluation of degenerate surface %d for edge
// split\n", "Error in evaluation of curve %d length for edge split\n", "Error in normal
// processing for edge split\n" / "... for edge2 split\n", "Error in splitting of sphere
// edge curve\n", "Error in edge split process\n", or (the other use of the edge not found:
// nothing split for it) "Normal at split %f %f %f\n" with "Error in processing for sphere
// edge split - cannot match edge %d\n". Splits made before a failure stay.
int split_edges_at_degenerate(int face_id, gco_block* block);

// The pole repair of one face on a surface with cu + cv > 0 and du + dv > 0 (else 0 with
// nothing done): uv curves are made for the work when the face has none (regen_face_uv_data;
// freed again at the end), edges through poles are split (surfaces of revolution of a conic,
// psurfaces, spheres), the loops are aligned across the seams, and vertex loops are added
// (add_pole_vertex_loops_u when cv > 0 and du > 0, _v when cu > 0 and dv > 0). Returns the
// result of the last step that ran; -1 when the uv curves cannot be made.
int check_degenerate_vertex_loops(gco_block* block, int face_id, int cu, int cv, int du,
                                  int dv);

// Vertex loops at the u poles (du: the u degenerate-end code) of a face on a surface closed
// in v: loops already reaching the poles are found (process_surface_domain_u), existing
// vertex loops re-laid, and from the loops that wrap round v (their senses and uv areas)
// the poles the face surrounds are found. Each needed loop becomes a new domain before the
// existing ones (the u max loop first): one use of a new vertex at the pole (a new slot at
// the block's count, slot id 0, header mode 600, type 23, layer 1, 'm', 'y', 'y', 'g'; in
// the face's solid, no edges), direction 1, a straight uv line along the pole line
// ((umax, vmin) to (umax, vmax); (umin, vmax) to (umin, vmin)). Returns 0; -1 after "WARN :
// ... Problem at %f %f %f\n", "WARN : Unable to process degenerate surface edges for
// surface id %d\n" / "... for surf id %d\n" (progress_warn), "ERROR: Error 1 in evaluation
// of suface with gco id %d\n" / "Error 2 ..." (the pole points, evaluated before the face
// is changed), or when a step it calls fails.
int add_pole_vertex_loops_u(int du, gco::face* f, gco_block* block);

// The same for the v poles (dv) of a face on a surface closed in u: loops wrapping round u,
// positions compared in v, a v max loop ((umax, vmax) to (umin, vmax), vertex at (umax,
// vmax)) before a v min loop ((umin, vmin) to (umax, vmin), vertex at (umin, vmin)); a face
// of one seam edge used twice is closed along its poles instead (close_seam_only_loop)
// when it has that shape.
int add_pole_vertex_loops_v(int dv, gco::face* f, gco_block* block);
