#pragma once
// Materials of the JT output: the material pass of an entity (its colour) into the run's
// material table, one JT material per table entry made on first use, and the colour
// attribute the writers add.

#include "gco/block.h"

class JtkMaterial;

// The table index of the entity's appearance (its colour attribute), or -1 when it has
// none or the colour is not valid.
int entity_material_index(gco_block* block, int gco_id);

// [out] material: the JT material of the entity's appearance, made ("Material Index %d
// Entity GCO id %d he_id %d", debug) and kept on first use of its index; null when the
// entity has none. [out] index its table index, below 0 for none. face: the face record
// when the entity is a face (not read yet). 0, or -1 when the material cannot be made.
int get_entity_material(gco_block* block, int gco_id, JtkMaterial** material, const void* face, int flags,
                        int* index);

// get_entity_material without a face or flags: the lookup the shape writers are given
// (jt_shape_material_lookup, jt/geometry/jt_shapes.h) when a run starts.
int get_shape_material(gco_block* block, int gco_id, JtkMaterial** material);

// Stores the colour as a packed red * 65536 + green * 256 + blue with colour system 100:
// components above 1 are taken as 0-255 values, else as fractions of 255. 0, or -1 with
// the warning "Failed to add colour to gco id [%d]" and one more write warning.
int add_rgb_colour_attr(gco_block* block, int gco_id, double red, double green, double blue);

// Forgets the JT materials made (a new run; the toolkit frees them).
void reset_jt_materials();
