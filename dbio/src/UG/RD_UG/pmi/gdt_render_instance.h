#pragma once
// Rendered GD&T display instances: each text stroked into a dimension2 of its own, the
// instance's frame curves on the first; and where an NX 3D drafting object stands in its
// own plane.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// [out] origin: the object's origin in its plane coordinates (the object's matrix times
// NX's origin; for an occurrence whose origin NX cannot give, the occurrence translation
// so turned plus the prototype's first text origin). 0 when found, else NX's status.
int get_3d_drafting_object_origin(tag_t object, double origin[3]);

// Puts texts[0..n-1] and their origins org into reading order: rows by y, greatest first,
// then each row (y within 1e-6) by x, smallest first. Debug lines name every swap.
void order_gdt_texts(int n, tag_t* texts, double (*org)[3]);

// Renders the texts of display instance `instance` (NX order, or reading order with the
// pmi_attr option on) through the stroking readers: one dimension2 entity per text that
// strokes, at *count (raised for each, and past any conic entity of the curves), the
// instance's curves on the first kept text's. The status of the last step; -1 when memory
// runs out.
int util_gdt_render_display_instance(tag_t instance, gco_block* block, int* count);
