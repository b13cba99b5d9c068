#pragma once
// Built-in tables of the multi-byte notes: Shift-JIS and the REZUR Chinese fonts to
// Unicode, by the standard JIS X 0201 / JIS X 0208 and GB 2312 mappings.

#include <cstdint>

constexpr int JIS_CELLS = 94 * 94;
constexpr int GB_GRID_CELLS = 81 * 94;
// JIS X 0208 by (row - 1) * 94 + cell - 1; 0 where there is no character.
extern const uint16_t jis_x0208_unicode[JIS_CELLS];
// GB 2312 by grid cell: rows 0x21-0x29 then 0x30-0x77, 94 cells each; 0 for empty and
// box-drawing cells.
extern const uint16_t gb2312_unicode[GB_GRID_CELLS];

// The Unicode value of a Shift-JIS code: a pair (lead, trail) of JIS X 0208 (0x815F the
// reverse solidus), 0xFA56 U+2032, or with lead 0 the one-byte code trail (0x20-0x7E,
// 0x5C U+00A5 and 0x7E U+203E; 0xA1-0xDF the half-width katakana). Bytes are taken
// modulo 256 (a signed char names its byte). 0 when the code is not in the table.
int sjis_unicode_of(int lead, int trail);

// The Unicode value of REZUR Chinese font `font` (96-127) code `code` (1-255); 0 when the
// pair holds no character.
int rezur_chinese_unicode_of(int font, int code);
