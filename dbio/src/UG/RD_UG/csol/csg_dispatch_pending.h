#pragma once
// Feature parameter reader the feature dispatch calls that this build does not have yet: it
// reports "not available in this build" and answers -99 (nothing made), so the body is read
// through Parasolid rather than rebuilt without the feature. The arguments follow the
// reader protocol of feature_readers.h; state and colour_index go on to RD_ps_solid_UG.

#include "dbio/src/UG/RD_UG/csol/feat_struc.h"
#include "gco/block.h"

// *op_code: the CSG operation (the caller presets 4 split).
int process_trim_sheet_feature(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                               int* next_gco_id, int capacity, int* state, int colour_index, int* op_code);
