#pragma once
// Facetted solids as tessellated JT shapes: an fsol as polygon or tri-strip sets of at most
// max_shape_size facets each, an fsol2 as one tri-strip set grouped by GCO face, and, in the
// tessellated-output mode, a retyped B-rep solid facetted face by face into one polygon set.
// Colours come from the solid's and the facets' packed RGB values, image textures from the
// solid's texture map attributes (code 46240).

#include <string>

#include "gco/block.h"

class JtkPart;
class JtkMaterial;
class JtkPolygonSet;

constexpr int FSOL_ATTR_TEXTURE_MAP = 46240;
// A facet colour of this value has no colour of its own.
constexpr int FSOL_NO_FACET_COLOUR = 16777216;

// The material of an entity for the shape writers: connected by the structure writer (its
// material table lives above this layer). Unconnected: no material.
extern int (*jt_shape_material_lookup)(gco_block* block, int gco_id, JtkMaterial** material);

// The solid colour of the shape writers: the second integer of the entity's COLOUR
// attribute, whatever its colour system; -1 without one.
int shape_solid_colour(gco_block* block, int gco_id);

// The shapes of an fsol at level of detail 0 of the part; the material set on each. Returns
// the facets that were not written (0 when all were), -1 when the slot holds no fsol.
int fsol_to_shapes(gco_block* block, int gco_id, int solid_colour, JtkPart* part, JtkMaterial* material);
// One polygon set of the faces of a retyped B-rep solid; the slot gets its B-rep type back.
// A face that cannot be facetted, or gives no polygon, is left out and named in the run log;
// the other faces go on. [out] omitted (may be null): the faces left out. Each polygon is
// wound to its facet's normal. Null when the set cannot be made.
JtkPolygonSet* brep_to_polygon_set(gco_block* block, int gco_id, int solid_colour, int* omitted = nullptr);
// One tri-strip set of an fsol2 at level of detail 0 of the part, its strips grouped by GCO
// face (fsol_faces).
void fsol2_to_tristrip_set(gco_block* block, int gco_id, int solid_colour, JtkPart* part, JtkMaterial* material);

// The texture image file of a map path: the path itself when it names a file, else the
// image's name beside the input GCO file, then in the folder named as the GCO file without
// its extension. Candidates join with '/' ('\\' is read as a separator too). Empty when none
// exists; [out] tried (may be null): each path looked at, in order.
std::string find_texture_file(const std::string& path, const std::string& gco_path, std::string* tried);
