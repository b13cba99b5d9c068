#pragma once
// NX drawings read into GCO: each drawing's member views and their own objects, then the
// drawing entity (type 14), then the objects of the sheet itself.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The size code text and size (first, second value) of a sheet: size state 0 metric codes
// 1-5 ("A0"-"A4"), 1 inch codes 1-8 ("A"-"F", "H", "J"); a code outside its table gives
// 0 x 0 with "User" (metric codes above 5: "A<code - 1>"). Any other state: "User" and the
// custom values given.
void ug_sheet_size(int size_state, int size_code, double custom_first, double custom_second,
                   char text[16], double* first, double* second);

// Drawing `drawing` named `name` into the block from slot *count on: its views (and their
// objects), the drawing entity, the sheet's objects. `pass_through` is kept for the view
// reader's callers and not used. 0, or the status of the NX call or view step that failed
// (after a failed view, what was read stays and no drawing entity is made).
int RD_drawing_UG(tag_t drawing, const char* name, int pass_through, gco_block* block, int* count);
