#pragma once
// Edge and vertex tolerances of a B-rep solid before it goes to the kernel, the widening
// of surface and curve ranges so that every vertex lies inside them, and the plain uv edge
// curves of a face whose full boundary generation failed.
//
// The work tables are those of the B-rep check (brep/check/edge_tolerance.h): edge_data
// and vertex_data entries, linked by entry index. A gap that the check keeps as measured
// because it reaches 0.1 mm (0.1 / units_factor) is too large to be trusted here and reads
// as 0; so does a gap left at -1 (not measured).
//
// Attributes: "EDGE_TOL" (5001) on every edge, "VERTEX_TOL" (5002) on every vertex, each
// 1.1 times the tolerance, appended with flag 'u' (one already there is left as it is).

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

// Measures the solid's edges and vertices (collect_solid_topology, calc_edge_tolerances,
// calc_vertex_tolerances, build_vertex_edge_table), widens ranges when all of those
// succeeded, and attaches EDGE_TOL and VERTEX_TOL. With QVC_PS_EDGES set, each tolerance
// above 1e-9 is written ("edge %d error %.9f", "vertex %d error %.9f"; gco ids), edges
// first. [out] *largest: the largest unscaled tolerance (0 without edges and vertices).
// Returns 0, or the sum of the builders' codes (attributes still attached from what the
// tables hold); -1 when solid is not a B-rep or open solid (nothing attached) or when
// memory for the tables runs out.
int calc_edge_vertex_tolerances(gco_block* block, int solid, double* largest);

// The same with a floor: every tolerance attached is at least min_tol (EDGE_TOL and
// VERTEX_TOL at least 1.1 x min_tol), so that none is finer than the data's resolution.
// *largest and the QVC_PS_EDGES lines are the measured tolerances, as above.
int calc_edge_vertex_tolerances_min(gco_block* block, int solid, double min_tol, double* largest);

// For each vertex entry: each surface of the entry (planes passed over) whose range the
// vertex lies just outside of (more than 1e-11, less than 1 % of the range) is widened in
// that direction to the vertex's parameter, at least 0.0002 % of the range (u, then v);
// then for each edge slot below the entry's surface count, the distance to the edge's
// curve raises gaps[0], and a curve end within 1 % of the range from the vertex's
// parameter (after one Newton step) is moved out to it. A slot holding -1 writes
// "ERROR : vertex_data[%d].edges[%d] = %d" through progress_debug. A failed projection,
// range lookup or evaluation skips that surface or edge. [in/out] vertices (gaps[0]).
// Returns 0.
int extend_extents_to_vertices(gco_block* block, int nvertices, std::vector<vertex_data>* vertices,
                               const std::vector<edge_data>& edges);

// Plain uv curves of face_id: a slot id of -9999 becomes -9998; each edge use without a uv
// curve gets the projection of its edge curve in the use's direction ("Simple edge
// generated for face %d edge data"; a failure marks the slot -9999 silently); every use
// without edge geometry gets its degenerate line ("Error in generation of face %d
// degenerate edge data" and -9999 on failure); lone-vertex uses are left alone; then the
// loops are aligned across seams. Returns 0; -1 when the slot is marked -9999 (curves
// built so far stay) or face_id is not a face.
int make_simple_face_edges(gco_block* block, int face_id);
