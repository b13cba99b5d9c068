#pragma once
// Readying every face of one B-rep solid (type 26) or open solid (27) for facetting and
// output: on closed surfaces opposite uses of one edge in a loop are taken out; each face
// gets its uv curves, its vertex loops and, on a closed surface, its seam splits; the check
// points of a split face go to its pieces; the new faces join their shells and the solid's
// id is stamped on its faces and vertices.
//
// The block grows as needed (block->count is the next free id); slot pointers taken before
// a call may be stale after it.

#include "gco/block.h"

// The whole pass over solid solid_id. Does nothing and returns 0 when the environment
// variable QVC_VALIDATE is exactly "OFF". Returns 0 on success; -1 when memory runs out
// ("Memory allocation failure in validate process" then "Error processing solid gco id %d",
// or "Memory allocation error in closed surface split process for face %d", through
// progress_error, each with a line feed), when a face's surface cannot be copied for its
// check points, or when a use names an edge beyond the block ("validate_solid_faces_block
// edge out of range %d\n" through progress_debug; stamping stops there); otherwise the
// first non-zero status of a face's preparation: that face is retired (slot id -1), later
// faces are left as they were, and the faces split off so far are entered and stamped.
int validate_solid_faces_block(gco_block* block, int solid_id);

// The smallest of the solid's id, its faces' ids and surfaces, and for each use the edge's
// id, its curve and vertices, or a lone vertex's id (uses of 0 and ids that name no record
// of their type are passed over). -1 when solid_id is not a B-rep or open solid.
int lowest_solid_gco_id(gco_block* block, int solid_id);

// [out] *new_faces, *new_entities: estimates of what the seam splits of the solid's faces
// on closed surfaces will make (both 0 first). Returns 0; -1 when solid_id is not a B-rep
// or open solid.
int estimate_seam_split_growth(gco_block* block, int solid_id, int* new_faces,
                               int* new_entities);

// Takes out pairs of uses of one edge in opposite directions within a loop of face face_id:
// a loop of just that pair goes (the face itself when it has only that loop, through
// delete_face_from_solid); otherwise the loop is split at the pair (split_loop_at_double_
// edge). Returns 0; delete_face_from_solid's result when the face was deleted; -1 when
// face_id is not a face.
int remove_face_edge_doubles(gco_block* block, int face_id);
