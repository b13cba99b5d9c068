#pragma once
// Which body each feature of a body works on, before its history table is built: the
// work_id of each primitive (the NX body tag its result belongs to) and the target_ref and
// tool_ref of booleans and operations (a positive work_id, or minus a feature's ug_tag).

#include "dbio/src/UG/RD_UG/session/feat_struc.h"

// The root target primitive gets the reference body's tag as work_id (ref_body above 0),
// else the body's; the booleans' and primbools' body references are given to the earlier
// primitives still waiting; an operation's target is its target body reference, else its
// latest earlier parent feature, else the EXTRACT_BODY holding one of its parents. 0; 1 when
// no root target primitive can be found. Unresolved references are left for the history.
int process_feature_references(tag_t body, int ref_body, feat_struc* feat, int count, int prim_ops);

// A primbool whose target primitive NX subtracted at creation has its boolean turned over:
// subtract becomes unite (codes[i] 1), unite subtract (codes[i] 3). The number of primbools
// without a target reference.
int adjust_primbool_booleans(feat_struc* feat, int count, int prim_ops, int* codes);
