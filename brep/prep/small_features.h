#pragma once
// Small features the kernel refuses, removed from a B-rep solid before it is written: short
// edges, sliver faces, edges doubled back along their loop neighbour (spikes) and faces
// whose boundary touches itself (pinches). The candidates come from the check-result
// attributes of brep/check/check_values.h (EDGE_CURVE_LENGTH, FACE_SLIVER_WIDTH,
// FACE_EDGE_EDGE_WIDTH, FACE_SELF_INTERSECT, FACE_MIN_WIDTH); every action is reported in
// the run log on a line beginning "#AMSG00".
//
// Face uses: one list over all loops; a positive direction runs from the edge's vertid[0]
// to vertid[1]. Tolerances are lengths in model units. The block may grow (edge splits,
// faces split in two): record pointers are taken afresh after every call that can add
// slots. Every id read from a record is checked against the block's count before it is
// followed.

#include "gco/block.h"

// Up to three cycles of the four repairs (small edges, slivers, spikes, pinches), each
// repair that tried something followed by check_viewer_tols(t, t, t); a cycle that changes
// nothing ends the loop. A solid left without any record becomes an empty open solid (type
// 27, one shell of no faces) and 0 is returned. Returns 0; -1 when a re-analysis failed
// ("Error in analysis for solid id %d") or solid_id is not a B-rep or open solid.
int fix_solid_small_features(gco_block* block, double t, int solid_id);

// Removes a face that has no edge use (no loop, or an empty first loop) from its solid; its
// surface is emptied with it unless another face of the solid still uses it, and a solid
// left with one shell of no faces is emptied too. What goes is recorded in the repair
// change list (kind 1). Returns 0; -1 when the face still has uses or no solid lists it.
int delete_solid_face(gco_block* block, int face_id);

// Spike repair passes over the face's edge uses: each use whose width (widths, one per
// use) is below 1.001 t is tried with fix_edge_spike; then the widths are measured again
// (edge_edge_width; 2 t by default) and another pass follows while a pass fixed something
// and a width below t remains. FACE_EDGE_EDGE_WIDTH is replaced by the new widths when one
// below t remains, else removed. [in/out] widths: the new widths (first n). Returns 0.
int fix_face_all_edge_edge_width(gco_block* block, int face_id, int n, double* widths, double t);

// The edge of use c doubled back along its loop neighbour at its start (P) or end (N):
// shorter than t it is deleted; when its samples lie along P (or N) the pair is removed
// (its far end meets the neighbour's far end) or the neighbour cut back where the spike
// ends. [out] *done (may be null): 1 when something was removed or cut. Returns 0 when
// repaired and also when no neighbour doubles the edge; the repair's own non-zero result,
// or -1 for a bad use or a curve that cannot be sampled.
int fix_edge_spike(gco_block* block, int face_id, int c, double t, int* done = nullptr);

// Cuts the face at every point where FACE_SELF_INTERSECT, then FACE_MIN_WIDTH, says its
// boundary touches itself (checks computed first when it has neither, uv curves built
// when it has none), then the faces the cuts added likewise. Returns 0; -1 when the face
// is in no solid's shell, uv curves cannot be built, or a cut fails (reported with "fix
// failed at" and the cutting stops there).
int fix_pinched_face(gco_block* block, int face_id, double t);

// FACE_SELF_INTERSECT and FACE_MIN_WIDTH of the face measured again (check_face_self_intersect
// on curve box trees of its real edge uses). Returns 0; -1 when a curve is of another type
// than conic, string or pcurve, or the check fails.
int refresh_face_width_checks(gco_block* block, int face_id, double t);

// Moves point to the closest approach of the curves of the two entities (edges or curves)
// near it, when that lies within both curves' extents. Returns 1 when moved, 0 when not.
int refine_pinch_point(gco_block* block, int id1, int id2, double point[3]);

// Cuts the face where the uses of entities id1 and id2 (edges or their curves) touch at
// point: an edge with neither vertex near the point is split there first; a short edge
// between the touches is deleted; a doubled edge between them is merged away
// (merge_corner_edges); else two loops are joined, an inner loop split, or the outer loop
// split into two faces. Returns 0 when done (also when nothing needs cutting); non-zero when
// an entity is not found, both touches start with one edge, or a step fails.
int cut_face_at_pinch(gco_block* block, int face_id, int id1, int id2, const double point[3],
                      double t);
