#pragma once
// Fixes of a surface of revolution that meets its neighbour along a circle where one of the
// two has a straight generator and the other a circular one (a straight pipe against a pipe
// bend or a circular tabulated cylinder), and the re-fit of such an edge alone.
//
// Arguments as the solvers pass them: face index, the constraint table, S the gco id of the
// face's srevolution, the chosen entry, and the work tables. The new axis and generator are
// made on copies and stored together only when every surface step succeeded, so a refused
// fix leaves the surface as it was and refixes no edge; the edges to the neighbour are then
// re-fitted one at a time, a failed one reported and the others still done.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// S has a straight generator, the neighbour is a tcylinder swept from a circle: S's axis goes
// onto the cylinder's axis and both generator ends to the cylinder's radius in the first
// end's radial direction (a cone becomes that cylinder); the edges are re-fitted with
// fix_srev_type7_curve. 0; -1 for another neighbour or generator, a failed vector, an edge
// that fails or no edge.
int fix_srev_type7t(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices);

// S has a circular generator (a bend), the neighbour is an srevolution with a straight one (a
// pipe): S's axis is made square to the pipe's axis where they are closest, the circle's
// centre goes to the pipe's axis at that station and its radius becomes the pipe's radius;
// the edges are re-fitted on the pipe at that station (fix_srev_type7cs_curve). Its lines go
// through progress_info while debugging. 0 or -1 as fix_srev_type7t.
int fix_srev_type7c(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices);

// S has a straight generator parallel to its axis (a pipe), the neighbour an srevolution with
// a circular one (a bend): S's axis becomes the tangent of the bend's centre circle at its
// point nearest S's axis (through the circle's centre, square to the bend's axis, when that
// centre lies on the axis) and its radius the bend's tube radius; the edges are re-fitted on
// S at the station of the circle's centre. 0 or -1 as fix_srev_type7t.
int fix_srev_type7s(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices);

// Edge edges[E] between srevolutions A and B (gco ids), one with a straight generator (the
// first such is taken): its generator parameter is settled from the edge's vertices as the
// marks allow (a vertex fixed, or held by a curve that crosses the circle, gives it; both
// giving it, their mean, reported while debugging when more than 1e-4 apart; else a vertex
// held along the circle gives it; else the mean) and the edge is re-fitted there
// (fix_srev_type7cs_curve). Its result; -1 when neither has a straight generator or a
// vertex cannot be projected.
int fix_srev_echo_type7s_edge(gco_block* block, int A, int B, int E,
                              std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);
