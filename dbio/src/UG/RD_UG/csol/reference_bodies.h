#pragma once
// Replaying a body's history inside NX: its features are suppressed and brought back one by
// one, and at each boolean NX is asked which primitives make up its tool and target bodies.
// Also the suppression services of the feature readers. Every change goes through one NX
// list per step; features suppressed in the part (suppressed 2) are never unsuppressed.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"

// Fills num_tool_ref_feats/tool_ref_feats (ug_tags) and num_target_ref_feats/
// target_ref_feats (working tags: an entry whose tool_ref is a feature acts through it) of
// each FEAT_BOOL and FEAT_PRIMBOOL, gives the one primitive of a body still waiting
// (work_id 0) that body's tag, and finds a target for FEAT_PRIMBOOLs without one. The part
// ends in the suppression state it started in. root: not read. The last NX status.
int get_reference_body_lists(feat_struc* feat, int count, int root);

// When feat[index].tool_ref is an NX feature T: the entry's relatives become T's (those NX
// gives), *feature T and, for out pointers that are not null, T's references (UF_free),
// their role texts (UF_free_string_array) and count: 1. Else 0 with *feature 0.
int get_first_instance_refs(int unused, feat_struc* feat, int index, tag_t* feature, tag_t** refs, char*** names,
                            int* n_refs);

// Suppresses feat[index] (through its instance when it stands for one) so that the body
// reads as before it; suppressed becomes 1 when NX shows it suppressed. *list holds the tag
// (the caller unsuppresses it when suppressed is 1, and deletes it). The last NX status.
int suppress_feature_for_read(feat_struc* feat, int index, nx_list_p* list);
