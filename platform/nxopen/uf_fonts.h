#pragma once
// The font table of a part (object type 27): the NX fonts its texts may name, by position
// from 1. A part makes its table, holding "blockfont" at position 1, the first time a call
// asks for it (UF_OBJ_cycle_objs_in_part of type 27); the table is saved with the part.
// UF_UGFONT_add_font takes only the fonts the stand-in has installed (types.md), unless
// nxk_answer("UF_UGFONT_add_font", {1}) makes its next call take any name ({0}: refuse any
// name not in the table yet).

#include "platform/nxopen/uf_types.h"

constexpr int UF_font_table_type = 27;
constexpr int NXK_ERR_NO_FONT = 990027;  // ours: the font is not installed
constexpr int NXK_MAX_FONTS = 128;       // ours: positions in a font table
constexpr int NXK_MAX_FONT_NAME = 47;    // ours: characters of a font name

// [out] position: where `name` stands in the table (1..count), added at the end when it is
// not there yet. A name is 1-47 printable characters without blanks. 0; 990001 bad tag,
// 990002 not a font table, 990008 a name that is not one or a full table, 990027 a font not
// installed (*position 0 on every failure).
int UF_UGFONT_add_font(tag_t font_table, int* position, const char* name);
// [out] name: the font at `position` (1..count), allocated (UF_free). 990008 for a position
// outside the table.
int UF_UGFONT_ask_font_name(tag_t font_table, int position, char** name);
// [out] count: the fonts of the table.
int UF_UGFONT_ask_number_of_fonts(tag_t font_table, int* count);
