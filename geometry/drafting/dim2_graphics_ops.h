#pragma once
// Dimension2 services that need the curve library: the PMI polyline attributes (length
// and centre of gravity of the drawn lines and arcs) and the in-plane turn of the
// graphic elements.

#include "gco/block.h"
#include "gco/records/dimension2.h"

// Sets the length (code 201002021, first value) and the centre of gravity (code 201002022,
// three values) of the dimension2's line and arc graphics in every attribute of those
// codes, adding "PMI_POLYLINE_LEN" / "PMI_POLYLINE_COG" where none exists. 0; -1 when the
// entity is not a dimension2 with at least one text or its graphics cannot be measured
// (attributes untouched).
int set_pmi_polyline_attrs(gco_block* block, int gco_id);

// [in/out] dim: graphics first..end turned about Z by angle (radians): line ends and arc
// centres rotated, arc angles (radians) turned with their sweep kept, a full circle kept
// full. Other sub-types are reported and left alone. 0 (also for a null record or a first
// index past the end).
int rotate_dim2_graphics(gco::dimension2* dim, int first, double angle);
