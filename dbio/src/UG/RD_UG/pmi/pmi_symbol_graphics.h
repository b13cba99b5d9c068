#pragma once
// The drawn parts of a surface finish symbol (dim_type 14) and of a locator designator
// (dim_type 28) read from smart PMI: line and arc graphics made from the annotation's box
// and its first sub-text's size, and the origins of their texts. Only the slot's record and
// attributes are read; no NX call is made.

#include <string>

#include "gco/block.h"
#include "gco/records/dimension2.h"

// Adds n - 1 symbol lines (type 3, sub_type 0) joining consecutive points (x, y, z; z not
// read). Their appearance is the first graphic's, else the first sub-text's colour and
// density with font 1 and width -1, else colour 0, density 1, font 1, width -1. Fewer than
// two points add nothing. 0, or -1 for a null record or points, or no memory (unchanged).
int append_dim2_lines(gco::dimension2* d, const double* points, int n);
// Adds one symbol arc (type 3, sub_type 1) about centre (x, y); appearance as above. 0 or -1.
int append_dim2_arc(gco::dimension2* d, const double centre[2], double radius, double start_angle,
                    double end_angle);

// The symbol index 0-11 of a roughness sub_type (11-13, 21-23, 31-33, 1-3), else -1.
int get_surface_finish_symbol_index(const gco::dimension2* d);
// n bytes x char_width in single precision; height is left as it is.
double estimate_text_length(const std::string& text, double char_width, double* height);
// Places the non-empty texts among the first seven sub-texts of the first text around the
// symbol (origin_in_use 1, z kept).
void place_surface_finish_texts(gco::dimension2* d);

// Draws the surface finish symbol of slot gco_id and places its texts. 0, or -1 for a slot
// that is no roughness dimension2, one without a text or first sub-text, or a sub_type with
// no symbol (nothing drawn).
int get_surface_finish_graphics(gco_block* block, int gco_id);
// Draws the locator designator's circle and line at the middle of the box's left side and
// places its three texts; names the slot "LocDes<id>" when it has no TAG. 0, or -1 for a
// slot that is no locator designator or does not hold 1 text of 3 sub-texts.
int get_locator_designator_graphics(gco_block* block, int gco_id);
