#pragma once
// Tracing of the new faces of a split face: the closed loop from one start curve through
// the curve table, jumping along the split lines from a curve end to the next curve start of
// the same quadrant (round the quadrant's corners on a doubly closed surface), and the face
// record built from it: its slot, its surface copy, one use per curve (copied from the face
// being split) and the runs of split-line edges between the curve ends.
//
// Terms and the work record: brep/faces/split_tables.h. Changes go into the work record's
// journal (rollback_split_work takes them back); the face being split is w->old_face.

#include <vector>

#include "brep/faces/split_tables.h"

// The next curve of quadrant q along the split lines from line `line` at position x (in the
// quadrant's counter-clockwise direction; doubly closed: up to four corners turned, each
// adding one edge), and the number of split-line edges to it (one per stretch, one more per
// start of another quadrant's curve on the way, on the line or its twin). A start within
// the search tolerance behind x counts as reached with 0 edges when nothing lies ahead.
// [out] *next, *count. Returns 0; -1 when no curve is found (outputs untouched).
int find_next_split_curve(const split_work* w, int line, double x, int q, int* next, int* count);

// The loop from curve s: [out] list (s first), *nedges (split-line edges counted); used
// counts raised; an end on a line that reaches the next start with no edge is joined in the
// curve table. Returns 0; -1 after "Error in split face assembly - unlinked gap in
// boundary\n" or "Error in split face assembly - face not closed\n" (n steps).
int trace_split_face_loop(split_work* w, int s, std::vector<int>* list, int* nedges);

// The new face from start curve d: into the face's own slot (*entry 0) or a new slot
// (*entry -1; *entry becomes its id), on a surface copy for d's quadrant, the curves of
// the loop as uses (the edges that named the face name the new one) and the split-line runs
// between them, with the vertices at both ends of each run (a use without edge geometry
// takes a neighbour's vertex, or a new vertex at its curve's start). [out] *shift. Returns
// 0; -1 after the messages of the steps (the journal holds what was done; the new face's
// record is freed; the face's own slot untouched).
int build_split_face(split_work* w, int d, int* entry, split_shift* shift);
