#pragma once
// A feature's resulting body read as a B-rep that stands in the history, and the re-edging
// of a face attached to a body read before.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"

// NX body `body` of feat[index] read through RD_ps_solid_UG (capacity, out_word and
// colour_index passed on) at *next_gco_id: its slot marked 'g' and made the feature's
// gco_id, a volume primitive (slot id the body's tag) after it for a solid, and the earlier
// features whose bodies it consumed (its target and tool ref bodies) pointed at it, their
// B-reps invalidated (process_sewn_body). 0, also when the body is not read (then nothing
// is made or consumed).
int read_feature_body(tag_t body, int layer, int index, feat_struc* feat, gco_slot* slots, int capacity,
                      int* next_gco_id, int* out_word, int colour_index);
// Ties the edges and vertices of the face read from slot `face_first` on to the open edges
// of the body read from `body_first` up to it. 0; -1 when the attached face has no edges.
int reedge_attached_face(gco_slot* slots, int* next_gco_id, int body_first, int face_first);
// Sets the id of every face, surface, edge, curve and vertex slot of B-rep or open solid slot
// `brep` (below count) to -1; ids out of range are skipped. The solid's own slot is left. 0.
int invalidate_brep(gco_slot* slots, int count, int brep);
// 1 when edges a and b (slots below count) join the same two points (either order, each
// coordinate within 1e-6, strictly), else 0; 0 for an id that is not an edge with vertices.
int edges_share_end_vertices(const gco_slot* slots, int count, int a, int b);
