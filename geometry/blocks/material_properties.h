#pragma once
// Render material properties carried as attributes (codes 99991001-99991015, or their
// numbers 1-15), and the spreading of a colour over the parts of a B-rep solid. The GCO
// layer reaches these through its geometry service hooks (gco/geometry_services.h).

#include "gco/block.h"
#include "gco/geometry_services.h"

// [out] value: the property's value (the last attribute in the list that counts). 0, or
// -1 when the entity has none, the number is outside 1-15 or the id outside the block.
int get_material_property_value(gco_block* block, int gco_id, double* value, int number_or_code);
// Overwrites the two values of the entity's first attribute of the property (in that
// attribute's own kind) and returns 0, or adds a known attribute and returns 1 (1 also
// when the add failed, reported). -1 for a number outside 1-15 or an id outside the block.
// A shininess outside 0-1 is reported and stored all the same.
int set_material_property_value(gco_block* block, int gco_id, int first, double value,
                                int number_or_code);
// Gives every face of the B-rep or open solid, its surface, and every edge (positive use)
// and edge curve the colour (COLOUR added or set). Any other entity is left alone; ids
// outside the block are skipped.
void colour_brep_solid_parts(gco_block* block, int solid_id, int system, int number);
// Sets the three material members of hooks to the routines above (the rest untouched),
// for the start-up that calls install_geometry_services.
void fill_material_service_hooks(geometry_services_hooks* hooks);
