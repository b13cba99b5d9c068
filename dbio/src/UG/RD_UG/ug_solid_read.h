#pragma once
// Solid bodies (NX type 70) and facet models (139) of the per-object read: the feature route
// (smart) or the Parasolid route of a body, its facet models and the fsols that stand for
// bodies, tied together by QV_BODY_FACET_ASSOCIATION. Each step leaves word, kind, outcome,
// report and he_id in the object read state for the common tail.

#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/RD_UG/csol/body_features.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The bodies put on the feature route in one call.
struct ug_feature_bodies_rec {
  Feature_process_list* head = nullptr;  // newest first, owned
  std::vector<int> solid_ent_ids;         // tag-list positions, negated for EXTRACT_BODY holders
  int recorded = 0;                       // lowered for each body that leaves the route
};
extern ug_feature_bodies_rec ug_feature_bodies;

// The routines of other parts of the reader that read_ug_body calls (theirs by default);
// tests put fakes in.
struct ug_body_read_calls {
  int (*action)(tag_t, const Feature_process_list*) = feature_processing_action;
  int (*body_features)(tag_t, int, gco_slot*, int, int*, int*, Feature_process_list*,
                       const char*) = RD_body_features_UG;
  int (*mark_failed)(tag_t, Feature_process_list*) = mark_feature_processing_failed;
  int (*set_outcome)(tag_t, int*, Feature_process_list*) = set_feature_processing_outcome;
  int (*restore)(tag_t) = restore_promoted_parent_features;
  int (*ps_solid)(tag_t, int, gco_slot*, int, int*, int*, int) = RD_ps_solid_UG;
};
extern ug_body_read_calls ug_body_read;

// Start of a call with smart on: records each solid body of `tags` that is to be read with
// its feature counts (and absolute mass properties with mprops), prints the pre-processing
// summary, and moves each body holding EXTRACT_BODY features one solid earlier in `tags`.
// 0; -1 when a list cannot be allocated (error line).
int prepare_feature_bodies(tag_t* tags, int count, gco_slot* items, int top, int capacity);

// An object of NX type 70 at *top: feature route or Parasolid, then its facets, part
// structure range, SOLID_TAG and linked-body attributes. *top grows past what it added.
// Sets word, kind, outcome, report, he_id (and first_gco for a feature-route body the tail
// finishes at its CSG solid).
void read_ug_body(tag_t tag, int layer, gco_slot* items, int capacity, int* top,
                  const char* part_name, ug_object_read_state* st);

// An object of NX type 139: its fsol (fsol2) record in the slot at *top for the tail, or
// outcome -2 when its solid brings it. *top unchanged.
void read_ug_facet_model(tag_t tag, int layer, gco_slot* items, int capacity, int* top,
                         ug_object_read_state* st);
// After the tail finished facet model `tag` at fsol_slot: associations between it and the
// B-rep solids of its body among slots [0, top).
void associate_ug_facet_model(tag_t tag, gco_slot* items, int capacity, int top, int fsol_slot,
                              const ug_object_read_state* st);

// Tail of a body for which a facet model was created: reads and finishes it at *top, ties
// it to the body's B-rep solid; clears the created model and he_id.
void read_created_facet_model(gco_slot* items, int capacity, int* top, int layer,
                              ug_object_read_state* st);

// After the object loop, with facet_solid_read off: the B-rep solid (and its topology) of
// each fsol of slots [first, top) that carries a body association is marked removed.
void replace_solids_by_fsols(gco_slot* items, int first, int top, const ug_reader_tallies& tallies);

// End of a call: the post-processing summary, then the recorded bodies freed.
void release_feature_bodies();
