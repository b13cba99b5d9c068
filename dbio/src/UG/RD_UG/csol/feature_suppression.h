#pragma once
// The body feature list and NX suppression around a body's CSG rebuild. NX failures go to
// report_uf_error with the text of each step and do not stop a loop.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"

// Fills entry's feature tags and class counts for the solid body entry->body_tag: features
// suppressed in the part are deleted from it first (reads never save the part). An
// occurrence body with no list of its own takes its prototype's (a partly loaded part is
// opened first). The body tag is negated for a body holding EXTRACT_BODY, PROMOTION or
// LINKED_BODY (unless QVL_OFF_EXTRACT_BODY). 0 (or the last NX status); -1 when no feature
// list or count can be had.
int RD_preprocess_features_UG(Feature_process_list* entry);

// The class of a feature by its NX type and name (FEAT_PRIM ... FEAT_UNSUPPORTED).
int classify_feature_type(tag_t feature, const char* type, const char* name);

// Before a body's features are read: every record's suppressed is 0; features suppressed
// at read time are unsuppressed in one call, every ug_boolean asked, and they are suppressed
// again, except those kept unsuppressed because the part holds EXTRACT_BODY features.
// Returns the status of the last NX call.
int unsuppress_read_time_features(feat_struc* feat, int count, Feature_process_list* entry);

// Suppresses the active children of feat[index] in one call. The number put into the list,
// -1 when the relatives can not be had.
int suppress_unsuppressed_children(feat_struc* feat, int index);

// Unsuppresses, in one call, every feature NX reports suppressed; their suppressed becomes
// 0. The last NX status, 1 when no list can be made.
int reset_feature_suppression(feat_struc* feat, int count);

// Unsuppresses the suppressed children of every record, in one call. The number unsuppressed.
int unsuppress_suppressed_children(feat_struc* feat, int count);
