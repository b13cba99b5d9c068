#pragma once
// Associative dimensions: a GCO dimension2 whose datums name entities already written to
// NX becomes an NX drafting dimension attached to those objects, in model space or on its
// drawing. Every made dimension is measured against the GCO value and deleted when it does
// not match, so the dispatcher can fall back to the other writers.

#include "dbio/src/UG/drafting/dimensions/dim_angular.h"
#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"

// Model space: the dimension2 of slot gco_id (datum he_id: a gco id) in the plane of its
// first text, which is the WCS during the call only (restored, its csys deleted, on every
// exit). drawing is -1. 0 with *out_tag; -1 failure (also without texts: no plane, before
// any NX call); -2 value right but its text not; -3 a perpendicular dimension refused
// because its first object is a point or an arc.
int create_3d_associative_dimension2_ug(gco_block* block, int slot_count, int gco_id,
                                        int drawing, tag_t* out_tag);

// The dimension origin of a model dimension from its text blocks (none: 0, 0, 0). 0.
int compute_3d_text_origin(const gco::dimension2* dim, double origin[3]);

// End combinations of objects 0 and 1 of a linear dimension: the given ends, then with the
// other end of object 1, of object 0, of both (each only when those ends exist: an end
// point with modifier 1 or 2); sub_type 3 adds the same with the objects exchanged.
// Returns their number (at most 8).
int build_linear_datum_tries(const gco::dimension2* dim, datum_try tries[8],
                             const nx_drf_object* objects);

// [out] *out_type: NX type of tag. True only in mode 3 for a type other than point and arc;
// a null tag ("Error - datum object tag is NULL_TAG\n") or a failed query: false.
bool check_perp_object_ug(int mode, tag_t tag, int* out_type);

// On a drawing: the dimension2 of slot gco_id (datum he_id: a slot id) in drawing slot
// `drawing` (opened by the caller). copy_holder: null at first, owned by the caller, which
// frees it with free_dimension2; it takes the modified copies made here. frame_result: 1,
// kind, nframe_lines when the frame analysis made a copy. Both are required. 0 with
// *out_tag; -1 failure; -2 to be written non-associatively; -3 as in model space; -99
// datums in different views. NX is left in drawing display.
int create_associative_dimension2_ug(gco_block* block, int slot_count, int gco_id, int drawing,
                                     tag_t* out_tag, gco::dimension2** copy_holder,
                                     int frame_result[3]);

// Tests: the run-wide QV_NON_ASSOC_IDS list back to unread.
void reset_non_assoc_ids();
