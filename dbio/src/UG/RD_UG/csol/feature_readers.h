#pragma once
// Feature parameter readers: each turns one NX feature of a body's history into a GCO
// primitive (psol of a kind, slot id the feature's tag, header type 29 on `layer`) at
// slots[*next_gco_id], with the NX expression texts beside the values and the faces, edges or
// datum planes it was placed on read first (their gco_ids in the feature information). A
// reader that asks for references suppresses the feature for the query and restores it.
// While single_feature_mode is set no references are asked, nothing is suppressed and
// feat[index].gco_id is left alone. Results: 0 made; -1 unknown variant; -2 skipped
// (unsupported); -99 the body's rebuild must stop (parameters or faces missing and the
// feature has children, outside single_feature_mode).

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"

int process_groove_feature(tag_t tag, int layer, int index, feat_struc* feat, int count,
                           const double dir_x[3], const double location[3], gco_slot* slots,
                           int* next_gco_id, int capacity);
// Blind holes are made without faces when none can be read (a DATUM_PLANE parent stands in
// for the placement face); a through hole needs its through face.
int process_hole_feature(tag_t tag, int layer, int index, feat_struc* feat, int count,
                         const double dir_x[3], const double location[3], gco_slot* slots,
                         int* next_gco_id, int capacity);
// Faces of its face references (smart containers expanded), else its edges.
int process_taper_feature(tag_t tag, int layer, int index, feat_struc* feat, int count,
                          const double dir_x[3], const double location[3], gco_slot* slots,
                          int* next_gco_id, int capacity);
// A uniform shell of minus the thickness; boundary or offset faces set run_status.read_status
// 1. Made also without pierced faces. 0 or the status of its last NX query.
int process_hollow_feature(tag_t tag, int layer, int index, feat_struc* feat, int count,
                           gco_slot* slots, int* next_gco_id, int capacity);
int process_offset_feature(tag_t tag, int layer, int index, feat_struc* feat, int count,
                           gco_slot* slots, int* next_gco_id, int capacity);
// Z = X x Y; no references, gco_id not written. 0 or NX's status (nothing made).
int process_block_feature(tag_t tag, int layer, int index, feat_struc* feat, int count,
                          const double dir_x[3], const double dir_y[3], const double location[3],
                          gco_slot* slots, int* next_gco_id);
// Lists the instance and marks feat[index] consumed (ftype_id -3). 0.
int process_instance_feature(tag_t tag, int layer, int index, feat_struc* feat);
// Uniform scales only, about the scale point (translation (1 - s) x point).
int process_scale_feature(tag_t tag, int layer, int index, feat_struc* feat, int count,
                          gco_slot* slots, int* next_gco_id, int capacity);
// Matrix rows the mirror plane's origin, u and v; the plane's slot found again or read. A
// mirror whose plane can be neither is refused as missing parameters. Its META child is
// marked consumed (ftype_id -3).
int process_mirror_feature(tag_t tag, int layer, int index, feat_struc* feat, int count,
                           gco_slot* slots, int* next_gco_id, int capacity);
