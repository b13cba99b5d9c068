#pragma once
// The (part, reference set) pairs an assembly read may use (ug_read_state.valid_refsets).

#include "platform/nxopen/uf_types.h"

// Builds the list from the root part occurrence of `part`, children before their parents.
// The walk's result (0 when the part has no root occurrence).
int collect_valid_refsets(tag_t part);
