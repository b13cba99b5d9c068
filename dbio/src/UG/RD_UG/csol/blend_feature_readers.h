#pragma once
// Edge blends into GCO fillet primitives, after the feature reader protocol of
// feature_readers.h: the blended edges are read into the GCO block first and the fillet's
// feature information holds their gco_ids.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"

// A variable-radius fillet (psol kind 30): one fillet edge per blend edge read (from the
// blend data, else the reference edge of the same place), kind 1 constant, 2 variable, 4
// with a cliff edge. 0 made; -1 made with an edge dropped; NX's status when the references
// cannot be asked (nothing made, the feature restored); -99 or -2 refused.
int get_var_blend_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                       int* next_gco_id, int capacity);
// A constant-radius fillet (psol kind 23) on the reference edges, or on the blend data's
// edges when a reference is a smart container. 0 made; -99 or -2 refused.
int get_blend_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                   int* next_gco_id, int capacity);
// A face blend: a constant-radius fillet (psol kind 23) on the faces of its references
// (smart face containers expanded), the radius text expression 1's when the feature has
// two expressions. 0 made; -99 or -2 refused (no parameters, no face read).
int get_face_blend_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                        int* next_gco_id, int capacity);
