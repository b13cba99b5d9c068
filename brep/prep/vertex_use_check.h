#pragma once
// Whether a vertex of an edge use sits where the B-rep says it does: linked to the edge and
// the solid, at the right end of the edge's curve, at the right end of the use's uv curve on
// the face's surface. The B-rep solid checker prints the messages; this only classifies and
// measures.

#include "gco/block.h"

// Codes of check_vertex_on_edge_use.
enum vertex_use_code : int {
  VERTEX_USE_OK = 0,
  VERTEX_USE_NOT_A_VERTEX = 1,      // the id names no vertex (type 23)
  VERTEX_USE_NO_EDGE_LINK = 2,      // the vertex's edge list does not hold the edge
  VERTEX_USE_NO_SOLID_LINK = 3,     // the vertex's solid is another one
  VERTEX_USE_OFF_CURVE = 4,         // farther than tol from its end of the edge curve
  VERTEX_USE_OFF_UV_CURVE = 5,      // on the surface, but off the use's uv curve end
  VERTEX_USE_OFF_SURFACE = 6,       // farther than tol from the face's surface
};

// Checks vertex_id (taken from the edge's vertex list) against edge_id as used by face_id
// (its use number use_index, counted over the face's loops in order) of solid_id. Codes
// 1-3 are check_vertex_links'. The vertex's end is 1 when it is not the edge's first vertex,
// else 0 (normalised curve parameter); on a use of direction -1 the uv curve's end is the
// other one. Distances equal to tol pass. A curve that cannot be evaluated skips code 4; a
// use without a uv curve, or a uv curve or surface that cannot be evaluated, gives 0.
// [out] *distance: the measured distance for codes 4-6 (code 5: to the uv curve's end point
// on the surface; code 6: to the nearest surface point found), untouched otherwise.
// Returns a vertex_use_code; after codes 1-3, -1 (nothing written) when edge_id names no
// edge, face_id no face, or use_index lies outside the face's uses.
int check_vertex_on_edge_use(gco_block* block, int vertex_id, int edge_id, int face_id,
                             int solid_id, double tol, int use_index, double* distance);
