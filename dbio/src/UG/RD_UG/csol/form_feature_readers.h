#pragma once
// Form features (bosses, instance sets, pads, pockets, slots, chamfers) into GCO primitives,
// after the feature reader protocol of feature_readers.h. Every dimension is a value beside
// its NX text ("0.0" when NX gives none). Pads, pockets and slots list the face or datum
// plane they were placed on (a through slot its two through faces too); a chamfer its edges
// and its own faces.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"

// psol kind 20. Nothing made when NX refuses the parameters.
void get_boss_info(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                   const double location[3], gco_slot* slots, int* next_gco_id);
// psol kind 28 (set kind 2, 1); outside single_feature_mode feat[index].tool_ref becomes the
// feature the set repeats. Nothing made when NX refuses the parameters.
void get_circular_iset_info(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                            const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id);
void get_linear_iset_info(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                          const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id);
// psol kinds 21, 19, 17. 0 made; -1 another NX type; -99 or -2 refused (parameters, or for
// pads and slots no placement found; a pocket is made without it).
int get_pad_info(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                 const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id, int capacity);
int get_pocket_info(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                    const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id,
                    int capacity);
int get_slot_info(tag_t tag, int layer, int index, feat_struc* feat, int count, const double dir_x[3],
                  const double dir_y[3], const double location[3], gco_slot* slots, int* next_gco_id, int capacity);
// psol kind 25: the chamfered edges, the chamfer's own faces. 0 made; -99 or -2 refused
// (parameters, or no chamfered edge outside single_feature_mode).
int get_chamfer_info(tag_t tag, int layer, int index, feat_struc* feat, int count, gco_slot* slots,
                     int* next_gco_id, int capacity);
