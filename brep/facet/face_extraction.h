#pragma once
// Face extraction for facetting: one face of a B-rep solid copied, with the topology and
// geometry it needs, into a private work block, so that the later stages may split edges,
// replace surfaces and attach attributes without touching the model.
//
// Layout of an extraction from the work block's former count k on: k the open solid (type
// 27, one shell of one face), k + 1 the face, k + 2 its surface, then per distinct edge at
// its first use (loop order) the edge followed by its curve, interleaved with the vertex of
// each vertex-loop entry, then one vertex per loop junction. Every new slot keeps its
// source slot's id and gets second id -1; the face's loop list holds work ids (an edge use
// the work edge, a vertex loop minus the work vertex, 0 stays 0).

#include "gco/block.h"

// Appends edge_id to the edge list of the vertex in slot vertex_id and raises its ncurves.
// Returns 0; -1 when the slot holds no vertex, the list cannot grow or the count would pass
// 32,767 (the vertex untouched).
int add_vertex_edge(gco_block* block, int vertex_id, int edge_id);

// Copies face face_id of `source` into `work` (layout above); the source block is only
// read. An edge the face uses twice is copied once and lists the work face twice; the
// vertices where two edge uses meet are shared by both ends, also across the two uses of
// a twice-used edge. A topology fault of the copy is reported ("Error in topology") but
// not failed. [out] *work_solid: the work solid's slot (on success only).
// Returns 0; -1 when the slot is no face, a loop names a slot that is no usable edge,
// curve or vertex, or a record copy fails; -2 when the face's solid is no B-rep or open
// solid or does not list the face (work untouched); -3 when the work block cannot grow
// ("Error in processing - insufficient memory") or a junction vertex or its header cannot
// be copied. After -1 or -3 the slots filled so far stay in the work block (count covers
// them) for the caller to free with it.
int extract_face_to_work_block(gco_block* source, int face_id, gco_block* work,
                               int* work_solid);

// A one-face open solid (sheet) made of face face_id of a B-rep or open solid of source,
// with copies of its surface, edges, curves and vertices (the layout above), appended to
// dest, which may be source itself. The extraction goes through a work block of its own and
// is appended whole, its ids renumbered; slot ids below 0 become 0. mode: 1 (the only one).
// [out] *solid_id: the new solid's GCO id in dest. Returns 0; the extraction's failure code,
// or -1 for another mode or a failed append, with dest untouched.
int extract_face_as_solid(gco_block* source, int face_id, int mode, gco_block* dest, int* solid_id);
