#pragma once
// One text segment of an NX annotation into a text block of its dimension2.

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_types.h"

// Appends one text block for the text segment `seg` of annotation `tag` (mode 1 a
// dimension's text, else a drafting aid's): its lines (the given `lines` when not null,
// else NX's own rows), runs, placement at origin (x, y, z) and orientation; a dimension's
// value text writes the measured value to *value. 0, or -1 when not available.
int dr_ug_dim2_text(int mode, tag_t tag, gco::dimension2* d, const int seg[NXK_ANN_DATA],
                    char** lines, int count, int form, double origin[3], double* value);
// [out] lines: the text lines of text component `index` of annotation `tag` (allocated; the
// caller frees each and the array with delete[]). Their number, 0 when there is none.
int get_annotation_text_component_data(tag_t tag, int index, char*** lines);
