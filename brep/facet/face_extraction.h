#pragma once
// Face extraction services of facetting that the face-split code needs before the rest of
// facetting is built.

#include "gco/block.h"

// Appends edge_id to the edge list of the vertex in slot vertex_id and raises its ncurves.
// Returns 0; -1 when the slot holds no vertex, the list cannot grow or the count would pass
// 32,767 (the vertex untouched).
int add_vertex_edge(gco_block* block, int vertex_id, int edge_id);
