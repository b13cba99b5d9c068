#pragma once
// Face boundary generation: the routines the face transform needs. The generation itself
// is not built yet; what needs it reports "not available in this build" and fails.

#include "gco/block.h"
#include "gco/records/face.h"

// Rebuilds the face's parameter-space edge data from its moved surface and edges within
// tol. Not available in this build: reports it and returns -1 (the face is unchanged).
int generate_face_edge_data(gco_block* block, int gco_id, double tol, int flag);

// Turns the face over: dirn and every edge-use direction negated, the edge uses of every
// loop (with their uv curves) in reverse order, every uv curve reversed in place. Returns
// 0, or -1 with the face unchanged when the record is missing or its counts are broken.
int reverse_face(gco::face** f);

// Reverses the face together with its surface. Surface reversal is not available in this
// build: reports it and returns -1 (face and surface unchanged).
int reverse_face_and_surface(gco_block* block, int gco_id);
