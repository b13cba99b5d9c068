#pragma once
// The copy features (EXTRACT_BODY, PROMOTION, LINKED_BODY) of the part read, as entries of
// ug_solid_lists.extract_bodies kept for the whole read. The copy feature readers read an
// entry's detail and set its ditto.

#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "platform/nxopen/uf_types.h"

// The entry whose extract tag is `feature` (not 0), null when none.
ug_extract_body* find_extract_body_entry(tag_t feature);
// Debug dump: the entry (when given) under "EXTRACT_BODY info", then every entry of the list.
void print_extract_body_list(const ug_extract_body* entry);
