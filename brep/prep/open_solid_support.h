#pragma once
// Small routines around the face-by-face writers of open solids: corners whose vertex still
// joins more than two edges get a vertex of their own, a closed NURBS face surface trimmed
// towards its face, a face's surface and curves copied out for inspection, the sewing
// tolerance attribute, and a stream reopened empty.
//
// Face uses: one list over all loops; a positive direction runs from the edge's vertid[0]
// to vertid[1]. Every id read from a record is checked against the block's count before it
// is followed. Routines that grow the block take every record pointer afresh afterwards.

#include <cstdio>

#include "gco/block.h"

// Sewing tolerance attribute of an open solid (first value a double).
constexpr int SEWING_TOL_ATTR_CODE = 70904;

// Walks every loop of every face of the solid; at each edge use whose start vertex still
// has more than two edges, a new vertex at the same place (a copy of the old one's header
// and slot id, the solid, edges [this edge, the loop's previous edge]) is appended at the
// block's count; the two edges take it in place of the old vertex, which drops them. A
// corner whose previous use names no edge is left alone. Returns 0; -1 when the block
// cannot grow or the vertex cannot be made (splits made before stay).
int split_multi_edge_vertices(gco_block* block, int solid_id);

// For a face on a psurface closed in u or v: uv curves built when the first use has none
// ("Error in processing closed face surface %d edges\n" when that fails), then the surface
// trimmed towards the face; "Surface <label> <id> has been trimmed to avoid continuity
// problems" or "ERROR Trimming Surface <label> <id> to avoid continuity problems" through
// progress_info (the label is source_id_label, the id the surface slot's id). uv curves
// built here are freed again. Returns 0.
int trim_closed_surface_for_continuity(gco_block* block, int face_id);

// Appends copies of the face's surface and of each edge use's curve to dest (grown by one
// plus the use count when short of room): each copy coloured (100, 65280 the surface,
// 16711680 a curve), its header's subordinate flag 'n' and its layer the running number,
// which then grows by one. A copy that fails is left out. [in/out] *number. Returns 0; -1
// when face_id names no face or dest cannot grow.
int add_face_debug_geometry(gco_block* dest, int* number, gco_block* block, int face_id);

// [out] *value: the first value of the entity's first attribute of code 70904. 1 when
// found, 0 when the entity has no such attribute (or it holds no double).
int get_sewing_tolerance_attr(gco_block* block, int gco_id, double* value);

// Flushes and closes *stream (when open) and opens path anew for writing, empty; *stream is
// the new stream (null when the open failed). 0.
int reopen_file_truncate(FILE** stream, const char* path);
