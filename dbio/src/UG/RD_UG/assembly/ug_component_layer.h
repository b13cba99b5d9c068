#pragma once
// The layer a component's ditto takes when components keep the layers of their own parts.

#include "platform/nxopen/uf_types.h"

// The reader's layer for a component shown on its own part's layers.
constexpr int UG_ORIGINAL_LAYER = 9999;

// [in/out] layer: UG_ORIGINAL_LAYER when the part occurrence's details listing holds a Layer
// line, else unchanged. 0 (an NX exception is written to standard output).
int get_component_layer(tag_t part_occ, int* layer);

// The next object of `type` named `name` in `part` after `after` (0: from the start),
// occurrences included; 0 when none.
tag_t find_object_by_name_and_type(tag_t part, const char* name, int type, tag_t after);
