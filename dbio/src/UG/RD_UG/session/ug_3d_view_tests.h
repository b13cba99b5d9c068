#pragma once
// Tests of a part's 3D views the reader's passes share: standard views, section views, the
// layers the views show, and the part's layer status on its design or detail entity.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Sets flags[layer] (1-256) for every layer some named 3D view of `part` shows with a layer
// mask of its own; other entries untouched. 0.
int get_visible_layers_in_3d_views(tag_t part, int flags[257]);

// 1 when `name` is a standard view name ("Back", "Bottom", "Front", "Left", "Right", "Top",
// "Isometric" in any case, "Trimetric" as written); with `check` 1 and a view tag, a standard
// view showing a drafting entity or dimension (visible or view-dependent) is not one (0).
int is_a_std_view(tag_t view, const char* name, int check);

// 1 when model view `view` is a section view (its listing names a lightweight section or a
// section view input), else 0 (also after an NX exception, written to standard output).
int is_a_section_view(tag_t view);

// Adds "QV_GCO_PART_LAYMASK" (20150422, 'u', count integers) to a design header or detail.
// 1 when it exists already, -1 for another entity type, else the adder's result.
int add_part_laymask_attr(gco_block* block, int gco_id, int count, const int* values);
