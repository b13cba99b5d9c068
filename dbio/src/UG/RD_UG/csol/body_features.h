#pragma once
// A solid body read through its feature history: whether it is to be, the alive check that
// revives a body by unsuppressing its features, the three roads into the CSG builders (plain
// bodies, bodies holding copy features, bodies a copy takes whole), the outcome kept in the
// body's Feature_process_list entry, and the features of promoted-body parents put back.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Wall-clock seconds for the feature audit record (null: the system clock; tests set their
// own).
using body_features_clock_fn = long (*)();
extern body_features_clock_fn body_features_clock;

// The entry of head's list whose body tag equals body in absolute value; null when none.
Feature_process_list* find_feature_process_entry(tag_t body, Feature_process_list* head);

// 1 process the body's features; 0 read it through Parasolid (nothing left to build, or an
// unsupported feature others refer to); -1 ignore it (negative unsupported count, or no
// entry).
int feature_processing_action(tag_t body, const Feature_process_list* head);

// The entry's outcome becomes -99. 0; -1 when the body has no entry.
int mark_feature_processing_failed(tag_t body, Feature_process_list* head);

// [out] *outcome -2 when a feature failed, else -1 when one was read in part, else 0; stored
// in the entry. 0; -1 (nothing set) when the body has no entry.
int set_feature_processing_outcome(tag_t body, int* outcome, Feature_process_list* head);

// The NX status of body after the check (3 alive). A body that is not alive has the
// suppressed features of its entry unsuppressed in one call (they stay so); when it is then
// alive *body_type is asked again.
int check_body_status_ug(tag_t body, Feature_process_list* head, int* body_type);

// The first promoted body whose parent is body and whose features the reader suppressed has
// those still suppressed unsuppressed, their flags and (when that succeeded) the entry's
// suppress flag cleared. 1 when there was such an entry, else 0.
int restore_promoted_parent_features(tag_t body);

// Debug dump of ug_solid_lists.promote_bodies.
void print_promote_body_list();

// Reads NX solid body `body` through its features into slots[*next_gco_id ...] (capacity
// slots), on `layer`; state and head go on to the builders, part_file names the part for
// the details made and the audit record. *next_gco_id comes back past the entities made. 0
// (also for a body that is no solid or that a copy takes whole), a builder's code, or -99
// when the body cannot be processed (it is then read another way). Copy features suppressed
// for the extraction are put back on every road.
int RD_body_features_UG(tag_t body, int layer, gco_slot* slots, int capacity, int* next_gco_id, int* state,
                        Feature_process_list* head, const char* part_file);
