#pragma once
// Routines of the feature-reading piece that the Parasolid path of the solid reader calls;
// until that piece lands, each reports "not available in this build" and fails.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Rebuilds an NX body from a copy of its own topology. [out] new_body: the new body, 0 when
// regeneration does not apply. 0 regenerated (or not applicable); 1 when the new body could
// not be made; NX's status when the topology could not be asked. This build: new_body 0,
// returns 1.
int regenerate_brep_from_topology(tag_t body, tag_t* new_body);

// NX healing of a body, its consistency logged before and after. The status of its last NX
// query. This build: 990003.
int heal_ug_body(tag_t body);

// The GCO ids of the feature primitives of the NX features that made the face, as an
// attribute of face slot gco_id. Layer, capacity, colour index and state go on to the face
// feature primitive reader. This build: -1, nothing added.
int add_face_feature_attribute(int gco_id, tag_t face, int layer, gco_slot* slots, int capacity,
                               int* count, int colour_index, int* state);

// Every face of the body extracted as a sheet body and read through RD_ps_solid_UG. The
// last face's result (0 or -1); -99 when the body has no faces; -1 when its faces cannot be
// asked. This build: -1.
int read_body_faces_as_sheets(tag_t body, int layer, gco_slot* slots, int capacity, int* count,
                              int* out_word);
