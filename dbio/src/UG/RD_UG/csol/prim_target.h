#pragma once
// Where a primitive NX booleaned at creation finds its target among the earlier features,
// and features found by name. "Primitive" is ftype_id FEAT_PRIM; a META child (NX type
// "META") is the boolean that consumes a primitive.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"

// The one earlier primitive (before feat[current]) that can still be the target, by the
// rules count, candidates, META children of the current feature, childless primitives.
// Its index, -1 when no rule gives exactly one.
int check_for_previous_prim_target(feat_struc* feat, int current, int count);
// 1 when primitive feat[j] is not yet consumed at feat[current]: no META child, or its first
// META child comes after current (or is not in the list); also when a type query fails
// before a META child was seen. Else 0.
int is_prim_target_candidate(feat_struc* feat, int j, int current, int count);
// The greatest index below current whose ftype_id is FEAT_PRIM, -1 when none.
int find_previous_prim(const feat_struc* feat, int current);
// The first entry whose fname is name; a first-instance name "A/B" not found is tried as
// "B/A". -1 when none.
int get_name_index(const char* name, const feat_struc* feat, int count);
