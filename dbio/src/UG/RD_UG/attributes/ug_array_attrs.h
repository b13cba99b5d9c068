#pragma once
// NX user attributes that hold arrays, and the style of a tabular note.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One GCO attribute (flag 'u', code 0, the NX title cut to 79 characters) holding every
// element of the NX array attribute whose first element is in info; the further elements
// come through the iterator. On return info holds the next attribute's first element (no
// title when the iterator is exhausted). 0, or -1 when the type is not taken (info then
// left as it was).
int add_ug_array_attribute(gco_block* block, int gco_id, nx_attr_info* info,
                           nx_attr_iterator* iterator, tag_t object);

// [out] the style of tabular note section `section`: alignment position, text size, aspect
// ratio, character space factor, cell text alignment and font. Outputs are set only when
// the tag is a table section and NX raised nothing (an exception goes to standard output).
// `unused` is not read. Always 0.
int get_tabular_note_data(tag_t section, int gco_id, gco_block* block, void* unused,
                          int* alignment_position, double* text_size, double* aspect_ratio,
                          double* char_space_factor, int* text_alignment, int* font);
