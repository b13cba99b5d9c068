#pragma once
// Drawing views for the dimension writers: the NX member views of a drawing paired with the
// GCO views written for them, NX drawings found by name, and drawing points taken back into
// model coordinates through a GCO view.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One entry per NX member view of the drawing whose NX tag is the second id of slot
// drawing_id, in NX order: the slot index of the GCO view among [0, count) whose name,
// cleaned by fix_name_chars_ug and upper-cased, equals the NX view's name cut at its last
// '_' (the whole name without one); -1 when none matches, so callers skip it. Returns the
// status of the last NX call; a failure to list the views logs an error and gives no entries.
int get_drawing_views_ug(gco_block* block, int count, int drawing_id, std::vector<int>* list);

// 0 and the tag of the part's drawing named exactly `name` (case kept); 1 and NULL_TAG when
// none has it or the drawings cannot be listed.
int find_drawing_by_name_ug(const char* name, tag_t* tag);

// point (3 doubles, drawing coordinates) := its model coordinates through the GCO view of
// slot view_id: M^T ((x - origin.x, y - origin.y, z) / scale.x), M the view's model_to_draw.
// The slot must hold a view whose scale.x is not 0. Returns 0.
int draw_to_model_point(gco_block* block, int view_id, double* point);
