#pragma once
// Leaders of stroked annotations in their dimension2: one leader line from NX's segment, a
// terminator symbol hung on the nearest leader end, the all-around circle at the corner of a
// two-segment leader, NX's text box in the plane of the first text, and the basic leader of
// an annotation that NX gives no leader data for. Coordinates are those of the plane of the
// record's first text: a model point p lies at x = sum_k orient[k][0] p[k], y = sum_k
// orient[k][1] p[k]. MPI is NX's preference array (slot n at index n - 1).

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// Appends a leader line (type 2) from the start to the end of segment `index` of `segs` (six
// doubles each: start x, y, z, end x, y, z) in the colour, font and density of MPI 54-56 ("Arrow Head 1"). 0,
// or -1 (nothing added) for a null record, a negative index or no memory.
int add_leader_segment_to_dim2(gco::dimension2* d, const double* segs, int index, const int* mpi);

// Hangs a terminator for NX arrowhead `code` (filled flag, angle in radians, size) at `pos`
// on the leader line from graphic `first` on whose end lies nearest: first among the lines
// along the angle (within 0.01 radians), else among all; accepted within 0.1 / the part's
// unit factor. 0 attached, -1 not (an unknown code, no line near enough, or a line that has
// a terminator already).
int attach_symbol_to_leader(gco::dimension2* d, int first, const double pos[2], int code, int filled,
                            double angle, double size);

// The all-around circle (radius a third of the first sub-text's height) at the corner of the
// record's last two leader lines. 0 added, -1 not (no sub-text, not exactly two leaders).
int add_all_around_circle_to_dim2(gco::dimension2* d);

// [out] box: the text box of annotation `tag` (NX's, or estimated from the first sub-text
// when it is thinner than 0.00001 and the record has graphics) in the plane of the first
// text: lower-left, lower-right, upper-left, upper-right as x, y. 0, or -1 when it cannot be
// had.
int get_annotation_extenst(tag_t tag, const gco::dimension2* d, double box[8]);

// The basic leader of a stroked annotation: a leader line from `point` (model) to the text
// side of `box` (side 1 left, other right; a roughness symbol: its first text's origin), a
// stub along the text, and a closed arrow at the point (size below 0: half the text height;
// 0: none). The record becomes the entity record of slot *slot_index when that slot has
// none. 0, or -1 (nothing changed) when the record has no text or its first text no sub-text.
int add_stroke_text_leader(gco::dimension2* d, const double point[3], double stub, double arrow_size,
                           int line_font, int side, const double box[8], gco_block* block,
                           const int* slot_index);
// The same without a box: the leader ends at the first text's origin, the stub on the side
// away from the point.
int add_stroke_text_leader2(gco::dimension2* d, const double point[3], double stub, double arrow_size,
                            int line_font, gco_block* block, const int* slot_index);

// The point p (model) in the plane of the record's first text (identity without text).
void dim2_plane_point(const gco::dimension2* d, const double p[3], double out[3]);

// The text box of annotation `tag` as QV_ATTR_DIM_EXTENTS of slot gco_id, which must be a
// dimension2 (header type 37) with texts. 0; -1 for another slot (or one out of the block) or
// no box; else the attribute store's status.
int put_dim2_text_extents(tag_t tag, gco_block* block, int gco_id);
