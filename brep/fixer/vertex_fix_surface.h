#pragma once
// Vertex fixes on one or two surfaces: projection onto the one surface, Newton's method on
// two tangent planes, and the walk along an open solid's boundary where a vertex on two
// surfaces ends two one-face edges (type 5): their curves are remade along iso-lines or
// have their ends pulled onto the vertex, and the next boundary vertex is handled in turn.
//
// ctype (the stage mark of vertex_data) as used here: 2 a one-surface vertex that the
// stage has projected, 4 a vertex that the boundary walk has placed.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

// Projects the vertex onto the first surface of its first edge (after refitting its edges'
// curves to it). 0; -1 when nsurf is not 1 or the projection fails (unmoved).
int fix_vertex_on_one_surface(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                              double fix_tol);

// Two surfaces: Newton's method on the two tangent planes (at most 10 steps); nearly
// parallel normals take a foot or the feet's midpoint. [out] *within: 1 when the vertex was
// already within 0.5 fix_tol of both planes (then unmoved). 0; -1 when a projection or a
// normal fails (unmoved).
int fix_vertex_type4(gco_block* block, vertex_data v, double fix_tol, int* within);

// The boundary walk from vertex entry index (two surfaces, three edges, two of them
// one-face edges). Vertices placed are marked ctype 4 and not handled again. Returns 0;
// -1 not two surfaces and three edges, -2 not exactly two one-face edges, -3 both far ends
// already placed, -6 curve-curve search failed, -7 projection of the vertex failed, -8
// projection of the far vertex or iso-curve extraction failed, -9 trim failed, -10 the
// pcurve's knots could not be made explicit. What was done before a failure stays.
int vertex_org_s2(gco_block* block, std::vector<vertex_data>* vertices,
                  std::vector<edge_data>* edges, int index, double fix_tol);
