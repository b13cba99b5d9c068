#pragma once
// View tests of the reader still to come: each says so and fails.

#include "platform/nxopen/uf_types.h"

// Marks flags[layer] (1-256) for the layers some 3D view of `part` shows. Not built: -1,
// flags untouched.
int get_visible_layers_in_3d_views(tag_t part, int flags[257]);

// 1 when `name` is a standard view name (with `check` and a tag, 0 when the view shows
// annotations). Not built: -1.
int is_a_std_view(tag_t view, const char* name, int check);

// 1 when model view `view` is a section view. Not built: -1.
int is_a_section_view(tag_t view);
