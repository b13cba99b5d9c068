#pragma once
// Sewing preparation: bodies whose faces were read one by one (meeting only along open
// edges with their own curves and vertices) become connected bodies whose faces share edges
// and vertices. Small and sliver faces go, the vertices of the open edges are matched and
// merged, open edges are split at each other's vertices and coincident ones merged, vertices
// whose edges fall into separate fans are split, smoothly continuing edge pairs joined
// (run option merge_sewn_edges), and the faces regrouped into solids (type 26) or sheets
// (27) with consistent face senses. Everything works in place on the block, and nothing is
// undone on failure: callers work on a copy of their block.
//
// Status codes: 1001 an invalid body id, 1002 fewer than two faces, -1 short-edge deletion
// failed, 1003 memory, 1004 a merged vertex's edge does not end at it, 1005 a curve that
// cannot be evaluated, trimmed or split, 1006 a face that does not use its edge, 1007 a
// vertex's uv parameter, a use split or a neighbouring use that cannot be had, 1008 an edge
// missing from its neighbouring face while regrouping, 1009 more face groups than the body
// list holds (or a surface normal that cannot be made).
// The sewing debug switch (sew_solid_debug) is set from QV_DEBUG_SEW_SOLID on every call;
// the dumps and trace lines are written only while it is on.

#include "gco/block.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"

// Sews the *count bodies of the list (types 26/27) at tolerance tol (model units).
// [in/out] bodies: on success the new bodies' gco_ids (at most the list's count after the
// small-feature removal); *count their number (0 when every face was removed, after
// "Removal of small features has left no bodies for sewing"). Returns 0 or a status code;
// 1001 and 1002 leave the block unchanged, the others leave it partly changed.
int prepare_solids_for_sewing(gco_block* block, int* bodies, int* count, double tol);

// The face's fields and its uses' edgeptr and direction per domain ("GCO FACE OBJECT
// STRUCTURE"), through progress_info; nothing for null.
void dump_gco_face_uses(const gco::face* f);
// The vertex and edge dumps (dump_gco_vertex, dump_gco_edge) are declared beside their
// records (gco/records/vertex.h, edge.h).
