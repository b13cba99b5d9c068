#pragma once
// Features carried as bodies, after the feature reader protocol of feature_readers.h.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"

// An offset primitive (psol kind 12) of the thickened sheet body (read through Parasolid
// unless a slot holds it already; its header marked 'g') with the two offsets. Also in
// single_feature_mode (then feat[index] is left alone). 0 made, or 0 without a primitive
// when NX refuses the parameters; -1 no references, the sheet's slot no open solid, or no
// surface found.
int get_thicken_sheet_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                           int* next_gco_id, int capacity);

// The readers below take the body tag's place in the history: SEW (the body read by
// process_sewn_body; 0 whatever it answers), FLANGE, THRU_CURVE and SUBDIVIDE_FACE.

// SEW: the feature's body handed to read_feature_body. 0.
int get_sew_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots, int* next_gco_id,
                 int capacity);
// FLANGE: a B-rep solid (type 26, slot id 0) of the flange's faces and, last, its attachment
// face read with the feature suppressed, then a volume primitive (psol kind 14) on it. 0;
// -1 no references, no attachment face, no face read or no room.
int get_flange_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                    int* next_gco_id, int capacity);
// THRU_CURVE, THRU_CURVE_MESH: the feature's body read through Parasolid unless a slot holds
// it (found again by its tag), with a volume primitive on a solid; a sheet's slot is the
// feature's gco_id. 0; -1 no references, or the body not found after its read (no primitive).
int get_thru_curve_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                        int* next_gco_id, int capacity);
// SUBDIVIDE_FACE: its parent faces read into the block, no primitive. 0 (also when NX
// refuses the parameters); -1 no references.
int get_subdivide_face_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                            int* next_gco_id, int capacity);
// EXTRACT_BODY and PROMOTION, LINKED_BODY of body `body`: a ditto (identity, scale 1) of the
// detail that holds the copied body; its entry of feature_extract_bodies must exist. Extract:
// the entry must have its detail; the slot id is the body, or for a body that is no
// occurrence the occurrence the solids table gives it. Promotion: an entry without detail
// takes it from part_struc, the ditto is recorded in the entry. 0; -1 no entry, no matching
// part_struc detail (or not a detail slot), an extract without detail, or no room.
int get_extract_body_info(tag_t body, tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                          int* next_gco_id, int capacity);
int get_promotion_info(tag_t body, tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                       int* next_gco_id, int capacity);
