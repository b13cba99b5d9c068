#pragma once
// GCO colours (the COLOUR attribute: scheme 1 colour code, 5 NX colour number, 100 packed
// RGB) as NX colour numbers of the part's 216-colour palette, and the palette redefined
// once per write so that the RGB colours the block uses show exactly.

#include "gco/block.h"

// [out] colour: the NX colour number of a GCO colour. Scheme 1: the colour-code table
// (codes above 125 are read as packed RGB; 0 or less gives 7 with an information line);
// scheme 5: the value as it is; scheme 100: NX's closest colour of the RGB (7 with an
// error line when NX fails); any other scheme: 2.
void map_colour_ug(int scheme, int value, int* colour);

// [in/out] rgb: fractions 0-1 in; the palette RGB of the closest colour out. [out] colour
// and name (NX-owned until the palette changes). 0, or the NX status after its error line.
int closest_colour_ug(double rgb[3], int* colour, const char** name);

// Redefines palette entries from the block's scheme-100 colours (the most used colour
// that lands on an entry defines it, "<name>#"; the others that land there take the
// lowest free entries, "<name>#<n>"), listing the work when QVL_PRINT_COLOURS is set, then
// converts the block's COLOUR attributes (map_colour_attrs_ug). NX failures are logged and
// passed over. Returns the conversion's result.
int adapt_colour_palette_ug(gco_block* block);

// For every live entity that passes the mask file, except faces: its COLOUR attribute
// mapped with map_colour_ug and stored back as scheme 5. The sum of the attribute-update
// results (0 when all succeeded).
int map_colour_attrs_ug(gco_block* block);
