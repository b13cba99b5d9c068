#pragma once
// Features that only geometry describes: a sheet sewn on (patch), a feature's own B-rep body
// (BREP, SKIN). The arguments follow the reader protocol of feature_readers.h; state and
// colour_index go on to RD_ps_solid_UG.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"

// TRIM_SHT: the trimming tool (the one sheet feature among the trim parents, else the trim's
// own faces) read face by face from one base slot. One plane or datum plane parent (or
// tool faces all in one plane frame within 0.001): the first plane read is the feature's
// gco_id, every other slot read gets id -1, *op_code 4 when the last face read runs against
// its surface, else 5. Otherwise an invisible open solid of the tool faces (id the tool body's
// tag, else the first face's) is the gco_id, *op_code 5 for the trim's own faces, else 4 or 5
// as the trim's last face's normal differs from the tool's or not. No face and no plane:
// nothing made, *op_code kept. The last NX status; -2 when a face cannot be read (or no
// slot is left for the open solid). The recovery switch is put back on every return.
int process_trim_sheet_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                               int* next_gco_id, int capacity, int* state, int colour_index, int* op_code);
// PATCH: the tool sheet body as an open solid (read once, found again by its tag) made the
// feature's gco_id; *op_code 18 sew, 19 when NX reverses the patch. 0; NX's status when it
// refuses the patch parameters; -2 when the tool sheet cannot be read or
// leaves no open solid in the block.
int process_patch_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                          int* next_gco_id, int capacity, int* state, int colour_index, int* op_code);
// BREP: the feature's body (read once, marked 'g') stands for the feature; a solid gets a
// volume primitive (psol kind 14) on it. 0; -2 when the body is not in the block after its
// read (nothing is made).
int process_brep_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                         int* next_gco_id, int capacity, int* state, int colour_index);
// SKIN: as BREP, after asking the feature's parent references.
int process_skin_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                         int* next_gco_id, int capacity, int* state, int colour_index);
