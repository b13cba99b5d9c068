#pragma once
// The range of gco_ids that a B-rep face and what it references occupy, so that a face's
// entities can be found again after a reader made them (chamfer faces, detail members).

#include "gco/block.h"

// [out] *low, *high: the smallest and largest id among the face, its surface and, for
// every edge use of its loops, the edge, the edge's curve and both its vertices (a lone
// vertex -v adds v; an edge use 0 adds nothing). Returns 0, or -1 with a run-log error
// and both bounds untouched when the face is not a face record of the block or one of
// its edge uses names an id outside the block or a slot that is not an edge.
int face_id_range(gco_block* block, int face_id, int* low, int* high);
// [in/out] lowers *low to id when id is smaller, else raises *high when id is larger.
void widen_id_range(int id, int* low, int* high);
