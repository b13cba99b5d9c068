#pragma once
// Dittos as assembly components and CSG operands brought in from their sub-parts: the
// transform check, WAVE-linked bodies of a ditto's sub-part, and the copies of a CSG
// transform (linked, imported and scaled, or imported and mirrored).

#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Copies t (9 matrix values by rows, then the translation) to out with the matrix columns
// rebuilt as unit cross products, each keeping its sense. -1 after "Error in
// transformation - not-orthogonal" (pairwise column dot products summing above 1e-6) or a
// definition error; 0.
int check_transform_ug(const double t[12], double out[12]);

// Adds ditto_id's sub-part to part `part_name` at the ditto's placement and replaces each
// of its solid bodies by a WAVE-linked body of the part (the component's own blanked).
// [out] bodies: the linked bodies. 0; -1 when the ditto is not listed, the part or the
// transform is unusable or no solid was added; or the failing NX status.
int link_ditto_bodies_ug(const char* part_name, gco_block* block, int count, int ditto_id,
                         std::vector<tag_t>* bodies);

// The copies of CSG transform primitive transform_id (a psol of kind ptransf) of ditto_id's
// sub-part: rotation and translation copies as linked bodies of components, a scale as an
// imported body scaled about the transform's centre, a mirror as the imported body and its
// mirror image; then united where NX can. [out] bodies. As link_ditto_bodies_ug; -1 also
// for an empty result, a scale of 1, or fewer solids than instances.
int wr_transformed_primitive_ug(const char* part_name, gco_block* block, int count, int ditto_id,
                                int transform_id, std::vector<tag_t>* bodies);

// The dispatch's ditto writer: the ditto as a component of call.output_name's part, at the enclosing scale and matrix of
// the call.
int write_ditto_component_ug(const ug_entity_call& call, tag_t* tag);
