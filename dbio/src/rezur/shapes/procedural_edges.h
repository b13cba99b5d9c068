#pragma once
// Topology around the faces of a procedural shape: each face, given as a surface and a
// closed chain of boundary curves, gets vertices, edges and a face of its own (neighbours
// share nothing; sewing joins them).

#include <vector>

#include "gco/block.h"

// Faces f = 0 .. face_count - 1: surface surfaces[f] and counts[f] curves, taken one after
// the other from curves/senses (sense -1: the curve runs against the loop). From slot
// *next on: N vertices (curve k's start in its loop sense, edges of the previous curve of
// the loop and of curve k), N edges (edge k at *next + N + k on curve k itself, its
// vertex then the next curve's, swapped for sense -1) and the faces (one loop, direction
// 1), each face's uv data generated at 0.00254 / units factor (a face that fails is kept
// with "Error - unable to recreate edges for gco face %d\n"). New slots: headers of mode
// 600, subordinate 'g', id 0; the block grows as needed and its count covers them.
// [in/out] *next advanced past the faces; [out] face_ids. Returns 0; -1 for a curve
// without end points ("Unable to calculate edge curve end points, gco id = %d\n"), bad
// counts or a record that cannot be made, with the block, *next and face_ids as they were.
int rebuild_face_edges(gco_block* block, int* next, const int* surfaces, int face_count,
                       const int* curves, const int* senses, const int* counts,
                       std::vector<int>* face_ids);
