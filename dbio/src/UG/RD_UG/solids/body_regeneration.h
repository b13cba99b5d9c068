#pragma once
// Around the Parasolid read of an NX body: the body rebuilt from a copy of its own B-rep
// topology, NX healing with the body's consistency logged before and after, the feature
// primitives of a face as its attribute, and a body read face by face as sheets.

#include "gco/block.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_types.h"

// Text of a problem state code: list 0 the states of topology validation and body making,
// 1 those of healing (227-229 known to list 0 only). "" for a code without text.
const char* brep_state_text(int code, int list);

// Deep copy of `node` (a child of `parent` at `index`, none when parent is null) that keeps
// shared nodes shared: a node already copied (its user_data set) is not copied again. The
// copy has types, orientations and geometry, tags 0; `parent_copy`'s child entry at index
// gets it. Each source node's user_data points to its copy afterwards. [out] copy.
void copy_brep_topology(nx_brep_topology* parent, nx_brep_topology* node, int index,
                        nx_brep_topology* parent_copy, nx_brep_topology** copy);
// Frees a tree made by copy_brep_topology, each shared node once.
void free_brep_topology_copy(nx_brep_topology* root);
// The first face node (type 5) met following first children down from root; null when the
// chain meets none.
nx_brep_topology* find_sheet_start_node(nx_brep_topology* root);

// Rebuilds NX body `body` from a copy of its topology (regen_brep on, object 70/0 only).
// [out] new_body: the new body, 0 when regeneration does not apply. 0 regenerated or not
// applicable; 1 when the new body could not be made (or a sheet's topology holds no face to
// start from); NX's status when the topology could not be asked.
int regenerate_brep_from_topology(tag_t body, tag_t* new_body);

// NX healing of a body (tolerance 0.0095 over the read's unit factor), its consistency
// logged before and after. The status of its last NX query.
int heal_ug_body(tag_t body);

// FACE_FEATURE_ATTR (88888, the GCO ids of the psol primitives of the features that made
// NX face `face`, an INSTANCE by its master) on face slot gco_id; a feature whose primitive
// is not in slots[0 .. *count) yet is read in single-feature mode (layer, capacity,
// colour_index and state go on to that reader; *count grows). The attribute is added only
// with QVL_DEBUG set. 0 added; -1 not (no ids, no QVL_DEBUG, an NX query failed).
int add_face_feature_attribute(int gco_id, tag_t face, int layer, gco_slot* slots, int capacity,
                               int* count, int colour_index, int* state);

// Every face of the body extracted as a sheet body and read through RD_ps_solid_UG in the
// face's colour. The last face's result (0 or -1; earlier failures set the read status 1);
// -99 when the body has no faces; -1 when its faces cannot be asked.
int read_body_faces_as_sheets(tag_t body, int layer, gco_slot* slots, int capacity, int* count,
                              int* out_word);

// The regeneration reads a face feature's primitive through the CSG dispatch, which defines
// this (csol/csg_dispatch.cpp) and reaches the body reads above in turn.
// Feature `tag` alone (single_feature_mode is on for the readers during the call): the
// same readers without records. INSTANCE: "ERROR : Unexpected INSTANCE feature tag : %d\n" and
// -99; types that make no primitive here: 0; types without a reader: "<FEAT> : Unsupported
// feature type : %s\n" on the read-leg printer, 0. A primitive made gets the feature name as
// TAG. 0 or -99.
int read_face_feature_primitive(tag_t tag, int layer, gco_slot* slots, int capacity, int* next_gco_id,
                                int colour_index, int* state);
