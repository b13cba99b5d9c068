#pragma once
// Free-edge faces of a split on a doubly closed surface (a torus): a quadrant that the face
// covers but that no boundary curve enters gets no traced face; the split-line edges on its
// border are still used by one face (free edges in the split edge table). Each free edge
// gives the rectangle face of the quadrant on its other side, from the four sides between
// the quadrant's corners: existing edges are taken over (reversed), missing sides get new
// entries and edges. Faces built this way leave free edges of their own, so one pass over
// the growing table fills every uncovered quadrant.
//
// Terms and the work record: brep/faces/split_tables.h. Senses: +1 towards larger positions
// along the line. Changes go into the journal of the work record.

#include <vector>

#include "brep/faces/split_tables.h"
#include "gco/records/face.h"

// For each free entry of w->edges (entries appended during the pass included): the face of
// the quadrant on its other side, in a new slot (slot id that of the split face's slot, or
// of the surface's when that is negative; the split face's attributes and dirn), on its
// own quadrant's surface copy, appended to the new face list with its quadrant and shift.
// Returns 0; -1 after the messages of the steps, "Failure to locate edges for free edge
// face\n" (the third side has no entries) or "Failure to trace edges of free edge face\n"
// (the four sides do not close).
int build_free_edge_faces(split_work* w);

// The chain of entries through entry i along the split lines to a corner each way: [out]
// chain (the order of the new face's boundary: each entry run from its to vertex to its
// from vertex), *P (corner where it starts), *Q (where it ends). Returns 0; -1 after "Error
// in trace of free edge - no initial corner located\n" or "... no final corner located\n".
int trace_free_edge_chain(const split_work* w, int i, std::vector<int>* chain, int* P, int* Q);

// From the side P -> Q run in sense s: the quadrant it bounds counter-clockwise and that
// quadrant's next side. [out] *next (corner), *dir, *quadrant, *line. Returns 0; -1 after
// "Error in corner trace for free edge\n" for a combination that bounds no quadrant.
int free_edge_corner_step(int P, int Q, int s, int* next, int* dir, int* quadrant, int* line);

// The entries that already lie on the side from corner A to corner B in direction D on a
// line of L's family, appended to chain. [out] *count. Returns 0 (count 0 when there are
// none); -1 after "Error in trace of free edge - incomplete trace\n" when they stop short.
int collect_free_edges(const split_work* w, int A, int B, int D, int L, std::vector<int>* chain,
                       int* count);

// Line and positions of the side between two corner vertices in sense s. [out] *from_pos,
// *to_pos, *line. Returns 0; -1 after "Error in definition of free edge\n" (a vertex is no
// corner) or "Error in edge location for free edge\n".
int free_edge_location(const int corners[4], int from_vertex, int to_vertex, int sense,
                       const double box[6], double* from_pos, double* to_pos, int* line);

// The edge of entry k (none yet) as use `use` of new face nf (id face_id): its straight uv
// line and a new edge (2 faces: face_id and -1 until the neighbour takes it) from the
// entry's from vertex to its to vertex, direction +1; the entry takes the edge. Returns 0;
// -1 when the location, the uv line or the edge fails.
int create_free_edge(split_work* w, int k, int face_id, gco::face* nf, int use);

// The record of the free-edge face (id face_id) from the chain (solid 1, the split face's
// surface until the copy replaces it): existing edges reversed with a reversed copy of
// their first face's uv curve (moved by one period on the seam lines), the rest made.
// [out] *out (the caller's). Returns 0; -1 (nothing returned) when an edge's use is not
// found in its face or after "Failure to fill in free edge face\n".
int fill_free_edge_face(split_work* w, const std::vector<int>& chain, int face_id,
                        gco::face** out);
