#pragma once
// File layouts of the drafting types (text 4, older dimension 11, dimension2 37,
// cross-hatch 38) and of the design, drawing, view, model view and material types (13,
// 14, 15, 46, 48). Every writer follows the status rule of gco/file_records.h: values
// only while the status is 0; a missing or inconsistent part sets it to -1 with a message.

#include <cstddef>
#include <cstdint>

#include "gco/block.h"
#include "gco/file_encoding.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/graphics.h"
#include "gco/records/material.h"
#include "gco/records/text.h"
#include "gco/records/xhatch.h"

// Text block: nlines, each line's codes, origin, the four chars and seven doubles of the
// parameters, orient, font id, font name.
int put_gco_text_block(gco_writer* w, const gco::text* t, int* status);
// Graphic element: type, sub_type, the geometry by sub_type (a line as start.x, start.y,
// end.y, end.x), visible, colour, line font, density, width, the symbol references.
int put_gco_graphic(gco_writer* w, const gco::graphics* g, int* status);
// One text of a dimension2 with its sub-texts, frames and scores. A sub-text of font -2
// writes each four bytes of its UTF-8 buffer as one int in little-endian order.
int put_gco_dim2_text(gco_writer* w, const gco::Gco_char_block2* t, int* status);
// A material property: -1 for an absent one, else flag, code, name, kind, count, values.
int put_gco_material_parameter(gco_writer* w, const gco::material_parameter* p, int* status);
// A 16-bit mask word as an int with its two bytes exchanged (0x0102 is written as 513).
int put_gco_mask_word(gco_writer* w, uint16_t word, int* status);
// A character field of n bytes (or a text), written as a string up to its NUL and never
// past the field.
int put_gco_char_field(gco_writer* w, const char* field, size_t n, int* status);
// 0 when a list of count entries at list can be written: count not negative and the list
// there when count is positive; otherwise the status becomes -1 with a message.
int check_gco_list(gco_writer* w, int count, const void* list, const char* what, int* status);

// Slot writers of the rows 4, 11, 13, 14, 15, 37, 38, 46 and 48.
int put_gco_text_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_dimension_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_dimension2_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_xhatch_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_design_slot(gco_writer* w, const gco_slot* slot, int* status);
// With a writer debug level above 0 the drawing traces each field through progress_debug.
int put_gco_drawing_slot(gco_writer* w, const gco_slot* slot, int* status);
// A view without hidden-line parameters (modes 0 and -1 make none) writes the unset
// block: every integer -1, both widths 0.
int put_gco_view_slot(gco_writer* w, const gco_slot* slot, int* status);
// Without a record: the layout number 4 and -1 only.
int put_gco_view_3d_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_material_slot(gco_writer* w, const gco_slot* slot, int* status);
