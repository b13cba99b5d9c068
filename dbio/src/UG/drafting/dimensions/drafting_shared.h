#pragma once
// Small drafting routines that other writers and the NX reader share with the dimension
// writers: the meeting of two boundary curves, the NX types of view visibility, Shift-JIS
// to row and cell, the view and drawing of an entity, a C R radius text taken out.

#include <string>

#include "gco/block.h"
#include "gco/records/dimension2.h"

// How curves ids[i] and ids[j] of a chain of n curves meet. [out] distances: start-start,
// start-end, end-start, end-end (pair codes 0-3); smallest and pair code of the least (the
// earlier on a tie); chain_start when i is 0 and chain_end when j is n - 1 (the free end of
// that curve). When the ends lie more than 0.1 mm apart and the curves cross (within
// 0.01 mm), -1; else 0. A curve without end points or an index outside 0..n-1: -1.
int find_curve_pair_junction(gco_block* block, const int* ids, int n, int i, int j,
                             double distances[4], double* smallest, int* pair_code,
                             double chain_start[3], double chain_end[3]);

// 1 when NX objects of this type and subtype take part in view visibility, else 0.
int is_view_vis_type_ug(int type, int subtype);

// [in/out] c1, c2: the Shift-JIS bytes in, the JIS X 0208 row (ku) and cell (ten) out.
void sjis_to_kuten(int* c1, int* c2);

// For a radius (dim_type 1, sub_type 0 or 2): the first sub-text of exactly the two
// characters C R is taken out and MPI 18 (mpi[17]) set to 5; a block left with no other
// sub-text is removed whole. Only the first such sub-text. 0.
int take_cr_radius_text(gco::dimension2* d, int* mpi);

// [out] drawing_index (-1 first), view_tag, view_name: the GCO view whose number is the
// entity header's realm id, its NX tag (second id) and name; the drawing named by the view
// is opened in NX. Errors ("Error - Cannot find view for Entity %d", "Error - Cannot find
// drawing for Entity %d", "Error %d in retrieving drawing %s") set the run's error flag and
// give -1; 0.
int open_entity_view_drawing_ug(gco_block* block, int gco_id, int* drawing_index, int* view_tag,
                                std::string* view_name);

// An NX coordinate system at the model origin whose axes are the columns of the block's
// orient, after the line "Csys origin 0.000000, 0.000000, 0.000000". [out] csys. 0, or -1
// when NX refuses it (or for a null block).
int create_text_csys_ug(const gco::Gco_char_block2* block, int* csys);

// A smart point at GCO point point_id, made in the part of the geometry annotation gco_id
// is attached to (the first listed; a face's solid or an edge's curve when that is a slot).
// The NX tag of the point; 0 when the annotation has no geometry with an NX object, the
// point is no point, or NX refused a scalar or the point (reported).
int create_smart_point_on_assoc_ug(gco_block* block, int gco_id, int point_id);
