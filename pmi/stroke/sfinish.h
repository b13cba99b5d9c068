#pragma once
// Surface-finish annotations (dim_type 14): the symbol that sub_type codes drawn as line
// graphics, the nine texts around it placed and stroked, and the tolerance of the finish
// value written into the texts beforehand.

#include <string>

struct attributes;
struct gco_block;
namespace gco {
struct dimension2;
}

// Replaces the roughness annotation in slot id by its rendered form. 0; -1 (slot
// unchanged, error line) when the slot holds no dimension2, not a roughness symbol, one
// without a text or sub-text, or one whose sub_type has no symbol.
int stroke_dim2_sfinish(gco_block* block, int id);
// Symbol index 0-11 of the sub_type (tens digit: bar and circle; units: the V), else -1.
int roughness_symbol_index(const gco::dimension2* dim2);
// Places sub-texts 0-8 of text 0 around the symbol (each becomes absolute) and strokes the
// non-empty ones into output, in the order 1, 0, 2, 7, 8, 4, 5, 6, 3.
void place_roughness_texts(gco::dimension2* dim2, const attributes* attrs, gco::dimension2* output);
// size = (bytes of text x width, height).
void text_box_size(const std::string& text, double width, double height, double size[2]);
// Appends n - 1 line graphics (type 3) joining the n points (x, y, z) to output, in the
// style of source's first graphic, else of its first sub-text. Nothing for n < 2.
void append_symbol_polyline(gco::dimension2* output, const gco::dimension2* source, const double (*points)[3], int n);
// Writes the tolerance of a roughness annotation that shows one (symbol index 1, 4, 7 or
// 10, tolerance_show 'y', one value, one text of 7 sub-texts) into its texts. 1 when done
// or nothing to do; -1 for another kind or a tolerance type outside 1-8 (unchanged).
int prepare_roughness_tolerance_texts(gco::dimension2* dim2);
// The number in fixed notation with the format, its trailing zeros after the decimal
// point removed (the point stays): "%.3f" of 12 gives "12.".
std::string format_tolerance_number(const char* format, double value);
