#pragma once
// Adjustments the NX write leg makes to a block: drawing origins, layer range, integer
// attribute values and face split tags.

#include <vector>

#include "gco/block.h"

// Moves the contents of every drawing whose lower-left extent corner is not at (ox, oy)
// so that it is, and makes the drawing's extents start at (0, 0); views on the drawing (in
// its realm, or whose drawing_id is the drawing slot's id) are shifted. A failed entity transform is reported and sets the run's write error. 0.
int reset_drawing_origins(gco_block* block, double ox, double oy);
// Brings every layer of the first count slots into [lo, hi] by the run's cycle_layer and
// base_layer options. 0; -1 (nothing changed) when lo < 0, lo >= hi, or the base layer is
// given and outside the range.
int map_layers_into_range(gco_block* block, int count, int lo, int hi);
// [out] values: the integer values of the entity's first integer attribute of the code.
// Their number; 0 (values empty) when there is none.
int get_int_attr_values(gco_block* block, int gco_id, int code, std::vector<int>& values);
// Appends an NX face tag to the face's FACE_SPLIT_LIST (code 121203), making the list when
// missing. 0; 1 when the face has no attributes (nothing stored); -1 when the list cannot
// grow or holds no values (reported).
int add_face_split_tag(gco_block* block, int face_id, int tag);
