#pragma once
// Vertex fixes along an edge curve, for a vertex on three or four surfaces with only one or
// two crossing edges. An edge pair is a non-crossing edge A and a crossing edge B among the
// vertex's first nsurf edges slots that share a surface S; T is B's other surface and cA
// is A's curve. The vertex is moved along cA's tangent until it reaches T, staying on S.
// Only the vertex entity's org is written. Trace lines only while fix_debug is on.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

// Three surfaces, two crossing edges, one mixed edge: their point, else the move along a
// curve (check_fix_vertex_org2). Returns 0.
int fix_vertex_org2a(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                     double fix_tol);
// fix_vertex_org2, kept only when neither the sum nor the largest of the distances to the
// vertex's surfaces grows. 0; -1 when a measuring projection failed (before the move:
// unmoved; after it: the new position kept).
int check_fix_vertex_org2(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                          double fix_tol);
// The move along the best aligned pair's curve. 0 when placed; -1 when not (unmoved), or
// the damped retry's result.
int fix_vertex_org2(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                    double fix_tol);
// The damped form on the first pair. 0 when placed, -1 when not (unmoved).
int fix_vertex_org2_retry(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                          double fix_tol);
