#pragma once
// The attribute-name rules of the write leg: the valid attribute list and the two name
// maps read at writer start (ug_maps), the AUTOANN attribute, and the marker of blanked
// objects.

#include <string>

#include "dbio/src/UG/session/ug_mapping_files.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// 1 when `name` is in the valid attribute list (exact, case-sensitive), else 0.
int is_valid_attr_name(const char* name);

// The to-name of the first entry whose from-name is `name` (exact). [out] target: a copy.
// 0, -2 when the to-name is "NO_TRANSLATE" (copy given too), -1 when nothing maps it.
int lookup_attr_map(const attr_map& table, const char* name, std::string* target);

// The AUTOANN attribute at `index` of entity `gco_id`: each text value mapped through the
// AUTOANN table and assigned to *object as its "AUTOANN" attribute. A value mapped to
// "NO_TRANSLATE" (or, with QV_DEL_IF_NO_AUTOANN_MAP set, one without a mapping) deletes
// the object: *object becomes 0. Returns the result of the last value: 0 assigned, the NX
// status of a failed assignment, -99 deleted; 1 when nothing was stored (not text, no
// table, no value).
int wr_autoann_attr_ug(gco_block* block, int gco_id, int index, tag_t* object);

// Gives the object the null attribute "QV_BLANKED". The NX status.
int set_blanked_attr_ug(tag_t object);
