#pragma once
// Features carried as bodies, after the feature reader protocol of feature_readers.h.

#include "dbio/src/UG/RD_UG/csol/feat_struc.h"
#include "gco/block.h"

// An offset primitive (psol kind 12) of the thickened sheet body (read through Parasolid
// unless a slot holds it already; its header marked 'g') with the two offsets. Also in
// single_feature_mode (then feat[index] is left alone). 0 made, or 0 without a primitive
// when NX refuses the parameters; -1 no references, the sheet's slot no open solid, or no
// surface found.
int get_thicken_sheet_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                           int* next_gco_id, int capacity);
