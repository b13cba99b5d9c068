#pragma once
// A tabular note stroked into one rendered dimension2: every cell's text is rendered through
// the read's vehicle note (default_text_tag) moved into the cell, then the grid lines follow.

#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Strokes tabular note `tag` (NX subtype `subtype`, only traced) into slots[*slot_index]:
// a dimension2 of dim_type 9, sub_type 99, the slot's id the tag of the note's first section.
// 0; -1 without a vehicle note, a section or the vehicle's text information, or when no
// cell gave a stroke (the slot's id is then -1, its attributes freed). The vehicle's text
// preferences stay as this table set them; its matrix is given back on every return after
// it was changed.
int RD_tabular_note_stroke_UG(tag_t tag, int subtype, gco_slot* slots, int* slot_index);

// The character count a row keeps for a cell's raw text: its length, minus the length when
// it holds both '<' and '>', 0 for a null or empty text.
int tabular_cell_char_count(const char* raw);

// The lines cell text `text` is rendered as: cut at every line feed (dropped); without one,
// when `count` (tabular_cell_char_count of the raw text) is above 0 and the text, count
// characters of `height` x `aspect` each, is wider than `length`, cut every pos characters,
// pos = length / (height x aspect) + 1, a space from pos + 2 down to pos - 2 moving it when
// pos is above 3; ceil(count / pos) lines, the last taking the rest. A height or aspect not
// above 0 never cuts by width. Lines are whole, however long.
std::vector<std::string> split_tabular_cell_text(const std::string& text, int count, double height,
                                                 double aspect, double length);
