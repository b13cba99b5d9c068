#pragma once
// The topology check of a B-rep solid (type 26) or open solid (27): every id the solid's
// faces, loops and edges name must be a record of the right type, and every link must be
// matched by the link back (solid-face, face-edge, edge-vertex, vertex-solid, and the vertex
// chain round each loop). Faults go to the run log as "#TMSG<class>" lines through
// progress_info, followed by a summary block. Nothing in the block is changed.
//
// Every id read from a record is checked against the block's count before it is followed;
// an id outside the block counts as the wrong entity type, like an id naming another type.

#include "gco/block.h"

// Checks the solid `solid_id` of the block, reporting every fault (the walk never stops
// early inside a solid). Returns 0 when nothing was found (also for a solid without
// shells); -2 when an entity type error was found (a face, edge, vertex-loop or vertex id
// that names no record of its type, an edge vertex id of 0 or less, a corrupt record); -1
// when faults were found and none of them is an entity type error, and when the entity is
// not a B-rep or open solid (reported as "#TMSG0 Error - entity %d is not a brep solid or
// open solid").
int check_brep_topology(gco_block* block, int solid_id);

// How the edge `edge_id` is used by its two faces. Returns 1 when the id names no edge or
// its nface is not 2; 3 when a face id of the edge names no usable face, a face has no
// domain or does not use the edge (for a seam, the second face search starts after the
// first use found); else the sum over the two uses of direction x the face's dirn: 0 for a
// sound edge, 2 or -2 for two uses in the same sense.
int check_edge_usage(gco_block* block, int edge_id);

// Links of vertex `vertex_id` seen from edge `edge_id` of solid `solid_id`, tested in this
// order: 1 the id names no vertex; 2 the edge is not among the first ncurves entries of its
// edgelist; 3 its solid is not solid_id; 0 otherwise.
int check_vertex_links(gco_block* block, int vertex_id, int edge_id, int solid_id);
