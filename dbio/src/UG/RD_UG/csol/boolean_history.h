#pragma once
// The decisions that tie a body's NX booleans to the primitives the CSG rebuild makes: which
// primitives NX booleaned when it made them, the root target, the body tag each primitive
// stands for (work_id), and lookups over the body feature list. None of them stops a read:
// an open case leaves work_id at -1 or 0.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"

// Makes feat[index] (a FEAT_PRIM) a FEAT_PRIMBOOL and adds 1 to *counter when NX booleaned
// it at creation: a positive target_ref, parents, or a first instance with an "ARRAY" child
// that booleans and has parents; a META child of its own (not shared with a parent, not
// used by an earlier primitive) says no. OFFSET and SEW never are. Always 0.
int check_booleaned_at_create(feat_struc* feat, int index, int count, int* counter);

// The index of the root target primitive (never a mirror set member), -1 when none is
// certain. With one possible target every work_id becomes 0; else parents of booleans get
// work_id 0 (with release_primbool, the FEAT_PRIMBOOLs too) until one primitive is left.
int get_target_id(feat_struc* feat, int count, int release_primbool);

// Gives body tag `ref` as work_id to the one entry before feat[current] still waiting (0):
// the only one, else the only one named by the current entry's list for `kind` (2 target,
// else tool), else by the first earlier entry's list that names exactly one. Its index, -1
// (nothing changed) when no unique match.
int assign_ref_work_id(int ref, feat_struc* feat, int current, int kind);

// Gives each boolean's positive tool_ref (not yet any entry's work_id) to the first of its
// parents still waiting. *n_unset in: the number waiting, out: the recount. 0.
int process_unset_work_ids(feat_struc* feat, int count, int* n_unset);

// Among the first n entries the one with the most negative hist_proc_no (the lower index on
// a tie), -1 when none is negative.
int find_last_history_feat(const feat_struc* feat, int n);
// Index of the first entry with that work_id / ug_tag, -1 when none.
int find_feat_by_work_id(int work_id, const feat_struc* feat, int count);
int get_feat_index_by_tag(tag_t tag, const feat_struc* feat, int count);
// The ftype_id of the entry with that ug_tag, -1 when none.
int get_feat_class_by_tag(tag_t tag, const feat_struc* feat, int count);
// Copies the fname of the entry with that ug_tag into name (FEAT_NAME_BUFSIZE bytes); name
// is left as it was when no entry has the tag.
void get_feat_name_by_tag(tag_t tag, const feat_struc* feat, int count, char* name);

// *feature becomes its first parent: 0; -1 when NX fails or it has no parent.
int ask_first_parent_feature(tag_t* feature);

// The feature's type and name (allocated, the caller UF_frees them), X and Y directions and
// location (left as they were when the feature keeps none). Always 0.
int dump_feature_header(tag_t feature, char** type, char** name, double dir_x[3], double dir_y[3],
                        double location[3]);

// Sets feat[current].target_ref to minus the EXTRACT_BODY feature one of its parents was
// extracted by, when that feature stands earlier in the list: 1, else 0.
int locate_extract_body_target(feat_struc* feat, int current);
