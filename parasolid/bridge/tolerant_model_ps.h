#pragma once
// Tolerant edges and vertices for the B-rep solid writer. Before the topology is built, on
// the writer's GCO copy: vertex tolerances raised over the gaps between consecutive edge
// curves, and edges shorter than their vertices' tolerances deleted (with the two-edge faces
// such a deletion leaves). After the geometry is attached, on the kernel body: SETLEN per
// edge and vertex, and the retry with larger tolerances after a failed body check.
//
// Tolerances are the EDGE_TOL (5001) and VERTEX_TOL (5002) attributes of the edge and
// vertex tolerance calculation, VERTEX_CURVE_TOL (5004) and VERTEX_TOL_MULT (155002, a
// multiplier of VERTEX_TOL), in model units; kernel lengths are model lengths divided by
// ps_length_scale. The factor level is the pstolmodel level; a level below 2 counts as 1.5.
// The millimetre constant a = 0.1 / run_options.units_factor.

#include <vector>

#include "gco/block.h"
#include "gco/records/face.h"

constexpr int PS_ATTR_EDGE_TOL = 5001;
constexpr int PS_ATTR_VERTEX_TOL = 5002;
constexpr int PS_ATTR_VERTEX_CURVE_TOL = 5004;
constexpr int PS_ATTR_VERTEX_TOL_MULT = 155002;

// The tolerance factor of a pstolmodel level: the level, or 1.5 below 2.
double tolerant_model_factor_of(int level);

// For every edge use of the solid with an edge and a following edge use in its loop,
// raise_vertex_tol_for_curve_gap; then every vertex in the range of ids met whose VERTEX_TOL
// and VERTEX_TOL_MULT are both positive has its VERTEX_TOL multiplied by the multiplier.
// 0, or -1 when some gap could not be measured.
int check_vertex_edge_curve_tols(gco_block* block, int solid_id);

// The gap between the curve of use `use` and the curve of the next use `next` at the vertex
// where `use` ends, when it lies between 1e-5 a and a, is covered by the vertex:
// VERTEX_TOL (1.01 x the gap) when it has none, else VERTEX_TOL_MULT raised to 1.01 x the
// gap over VERTEX_TOL. 0, or -1 when a curve or the vertex cannot be evaluated.
int raise_vertex_tol_for_curve_gap(gco_block* block, const gco::face* f, int use, int next);

// Deletes the edges of the solid that are shorter than the tolerances of their two vertices
// (times the factor), keeps the better vertex refitted to its edges and collapses a face
// left with one loop of two edges. 0, or -1 when the solid's record is gone afterwards.
int remove_short_edges(gco_block* block, int solid_id, int level);

// Whether the short edge of use `use` (position `pos` of loop `loop`), of length `length`,
// ends on the curve of its loop neighbour at `vertex`: 1 when the other end projects onto the
// neighbour's curve within 0.01 length (and the neighbour's ends are at least 20 length
// apart), 0 when not, -1 when the use does not touch the vertex.
int short_edge_end_on_neighbour(gco_block* block, const gco::face* f, int loop, int pos, int use,
                                int vertex, double length);

// Face face_id of one loop of two edge uses whose curves lie within their tolerances of each
// other: the other face of the first edge takes the second in its place and the face leaves
// the solid. Leaves everything alone when the curves part or the first edge has no other
// face.
void collapse_two_edge_face(gco_block* block, int solid_id, int face_id, int level);

// SETLEN of the edge's first EDGE_TOL (kernel units, times the factor, at least pstolmin),
// with the retries at lower and then growing values while it fails; the first entity of the
// last SETLEN list replaces *tag. 0 (also without a tolerance above 5e-9), or -1 when every
// try failed.
int set_edge_tolerance_ps(gco_block* block, int edge_id, int* tag, int level);
// SETLEN of the larger of the vertex's first VERTEX_TOL and pstolmin when that exceeds its
// current tolerance, lowered toward the smaller while it fails. 0, or -1.
int set_vertex_tolerance_ps(gco_block* block, int vertex_id, int* tag);

// After a body check: when every fault is a distance fault (13818, 13822, 13823), rolls back
// to the last mark and sets the tolerances again with the factor; when the roll-back fails,
// raises the tolerance of each entity at fault (the ends of a 13818 edge). tags: the
// topology's tag array, edges at first_edge + k for edge_ids[k], vertices at first_vertex +
// k for vertex_ids[k]. 0, or -1 for a fault of another kind or unreadable lists.
int retry_tolerant_model_ps(int state_list, int entity_list, int fault_count, double factor,
                            gco_block* block, int edge_count, int vertex_count, int first_edge,
                            int first_vertex, const std::vector<int>& edge_ids,
                            const std::vector<int>& vertex_ids, std::vector<int>* tags);
