#pragma once
// What every feature reader does first: bring the NX part to the state in which the feature
// can be asked, and fill its record (suppression, boolean, frame, relatives, references).

#include "dbio/src/UG/RD_UG/session/feat_struc.h"

// Unsuppresses, in one call, the features before feat[index] that NX reports suppressed,
// then the feature's own suppressed parents; when the feature itself is suppressed it
// unsuppresses `list` (deleted then) and sets suppressed to 1 while NX refuses, else 0.
// The status of the last NX call.
int unsuppress_previous_features(feat_struc* feat, int index, nx_list_p list);

// Fills feat[index] for the feature *tag (a first INSTANCE becomes its master: *tag and
// ug_tag the master's, parents and children the instance's). dir_x, dir_y, location: 3
// doubles each, left as they were when the feature keeps none; boolean_code: 1 union,
// 2 intersect, 3 subtract, 0 none. Always 0.
int get_feature_info(tag_t* tag, int index, feat_struc* feat, int next_gco_id, double dir_x[3],
                     double dir_y[3], double location[3], int* boolean_code);

// The GCO operation of a feature: for "META" from the start of fname, else from ug_boolean
// (6 union, 7 subtract, 8 intersect). Always 0.
int get_feature_boolean_type(const char* ftype, const char* fname, int ug_boolean, int* code);

// 1 and *child when the feature has a child of type "META", else 0.
int find_meta_child_feature(tag_t feature, tag_t* child);

// 0 and *first the first feature of the feature's instance set; 1 on any NX failure.
int get_first_instance_tag(tag_t feature, tag_t* first);

// ---- routines of the feature-history reader used here ----
// Unsuppresses the suppressed ones of parents. The last NX status.
int unsuppress_parent_features(feat_struc* feat, int n_parents, const tag_t* parents);
// 0 when feature was unsuppressed after its suppressed relatives were, else 1.
int unsuppress_suppressed_relatives(tag_t feature, int n_parents, const tag_t* parents);
// 1 when feat[index] now describes the master of its instance set (*tag the master), else 0.
int replace_first_instance_by_master(tag_t* tag, feat_struc* feat, int index);
// Records feature when it is a MIRROR_SET not yet known. The last NX status.
int add_mirror_set(tag_t feature);
// Unsuppresses the mirror set members of a feature NX refused to unsuppress; -1 when unknown.
int unsuppress_mirror_set(tag_t feature);
