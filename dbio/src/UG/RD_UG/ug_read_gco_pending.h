#pragma once
// Steps of the per-object read that land with the body read and the 3D-view pass: solid
// bodies and facet models of a part, and the view-dependent entities of its 3D views.

#include "dbio/src/UG/RD_UG/ug_object_read_state.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Before the first object, with smart on: records the solid bodies of the list for the
// feature route (may exchange two tags of the list). 0, or -1 when its lists cannot be made.
int prepare_feature_bodies(tag_t* tags, int count, gco_block* block);
// A solid body (70) at the block's count: sets word, kind, outcome, report and he_id (and
// csg_id, the created facet model) of the state. Returns the outcome.
int read_ug_body(tag_t tag, int layer, gco_block* block, const char* part_name,
                 ug_object_read_state* state);
// A facet model (139) into the slot at the count (the count unchanged); sets word, kind,
// outcome and report. Returns the outcome.
int read_ug_facet_model(tag_t tag, int layer, gco_block* block, ug_object_read_state* state);
// After the facet model's slot `fsol_slot` is finished: ties it and its solid's B-rep
// together. 0.
int associate_ug_facet_model(tag_t tag, gco_block* block, int fsol_slot,
                             ug_object_read_state* state);
// After a body's finishing, when a facet model was made for it: the model at the count;
// clears the created model and he_id. 0 or the read's result.
int read_created_facet_model(gco_block* block, int layer, ug_object_read_state* state);
// After the object loop: the B-rep solids that have an fsol, from slot `first` on, are
// removed unless facet_solid_read is on. 0.
int replace_solids_by_fsols(gco_block* block, int first, ug_reader_tallies* tallies);
// End of the call: the feature-route lists freed. 0.
int release_feature_bodies();

