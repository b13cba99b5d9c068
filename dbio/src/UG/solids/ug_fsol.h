#pragma once
// Facetted solids as NX facet models in the display part: plain polygon facets (split into
// triangles first), CGR triangle strips and fans with a normal per vertex, and the second
// form's facets grouped by face. Facets of any vertex count are handed to NX whole.

#include <string>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/block.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "platform/nxopen/uf_types.h"

// The fsol of slot gco_id as a facet model. [out] *tag the model. 0; -1 with *tag 0 when
// the triangulation, the part, the model or a facet's domain count fails (write status set).
int wr_fsol_ug(gco_block* block, int gco_id, tag_t* tag);
// The fsol2 of slot gco_id by its face groups. 0; -1 with *tag 0 (without face groups the
// write status is left alone).
int wr_fsol2_ug(gco_block* block, int gco_id, tag_t* tag);

// The triangles of CGR strip (or fan) `facet` of f added to `model`; of fsol2 strip
// `facet` for the coloured form. The last NX status met; -1 for a facet that names a vertex
// outside the solid (reported, write status set).
int add_tristrip_facets_ug(const gco::fsol* f, int facet, tag_t model);
int add_fan_facets_ug(const gco::fsol* f, int facet, tag_t model);
int add_coloured_tristrip_facets_ug(const gco::fsol2* f, int facet, tag_t model);

// [out] rgb: the 0-255 levels of a packed colour (red in the high byte); colour and name:
// the closest NX colour. The status of closest_colour_ug.
int fsol2_facet_colour_ug(int packed, int rgb[3], int* colour, std::string* name);

// The entity writers of the dispatch.
int wr_fsol_ug(const ug_entity_call& call, tag_t* tag);
int wr_fsol2_ug(const ug_entity_call& call, tag_t* tag);
