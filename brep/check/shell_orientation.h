#pragma once
// Per-face and per-shell orientation checks of the B-rep analysis: consecutive edge uses
// of a loop that do not meet at a vertex, an edge used twice in adjacent positions, and a
// vote at three extreme vertices on whether a shell faces outward.
//
// A use with positive direction runs from its edge's vertid[0] to vertid[1], any other use
// the other way. "Previous edge use" is prev_edge_use's (thin_face.h): it steps over one
// pole use and wraps from a loop's first use to its last. Every id read from a record is
// checked against the block's count; an id that names no record of its type is passed over.

#include "gco/block.h"

constexpr int CHECK_EDGE_CONNECTIVITY_ERROR = 6050;
constexpr int CHECK_EDGE_ADJACENCY = 6060;

// Counts the use pairs of face face_id (previous edge use, this edge use) whose vertices do
// not meet. Mode 1 or 3 writes "#AMSG4  Face %d edge %d to %d vertex connectivity error"
// (progress_error) and the first hint that applies ("#AMSG4     Reverse edge %d to achieve
// vertex connectivity" / "... edges %d and %d ..."; progress_info); mode 2 or 3 attaches
// EDGE_CONNECTIVITY_ERROR (6050, flag 'u', the other edge's id) to both edges; other modes
// only count; mode 4 writes the solid validation's wording through progress_debug
// ("VERTEX_CONNECTIVITY : Face %d edge %d to %d vertex connectivity error", then
// "VERTEX_CONNECTIVITY : Reverse edge %d ..." / "... edges %d and %d ...").
// [out] *count. Returns 0; -1 (*count untouched) when face_id is not a face.
int check_face_vertex_connectivity(gco_block* block, int face_id, int mode, int* count);

// Counts the uses of face face_id whose previous edge use names the same edge; mode 1 or 3
// writes "#AMSG4  Face %d edge %d used twice in adjacent positions" (progress_info), mode 2
// or 3 attaches EDGE_ADJACENCY (6060, the edge's own id) to the edge for each side of the
// pair; mode 4 writes "DOUBLE_EDGE_ISSUE : Face % d edge % d used twice in adjacent
// positions" through progress_debug. [out] *count. Returns 0; -1 (*count untouched) when face_id is not a face.
int check_face_adjacent_double_edges(gco_block* block, int face_id, int mode, int* count);

// Votes at the vertices with the largest x, y and z of shell `shell` (from 0) of B-rep
// solid solid_id (type 26, complet 0): at each, the face through the vertex whose unit
// normal (projection at 1e-5) has the largest absolute component along that axis votes by
// the sign of that component times its dirn. [out] *out: 1 outward, -1 inward. Returns 0;
// -1 with *out untouched when the solid or shell is not usable; -1 with *out 0 when the
// vote is undecided.
int check_shell_outward(gco_block* block, int solid_id, int shell, int* out);
