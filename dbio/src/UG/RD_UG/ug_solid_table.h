#pragma once
// The solid table of a read and the bodies NX builds from other bodies: promoted bodies,
// WAVE-linked bodies (LINKED_BODY) and extracted bodies (EXTRACT_BODY). With feature
// processing on (smart) the promoted and linked bodies get their inherited features
// suppressed in NX, so that their own history reads apart from what they copy.
// Tables: solid_table (ug_entity_count.h), ug_solid_lists (ug_solid_bodies.h).

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "platform/nxopen/uf_types.h"

// Builds and screens solid_table for `part` (entries in NX's object order: body, prototype
// of an occurrence, required; room for the larger of the part's solid bodies and
// listed_solids, the entity count's), fills ug_solid_lists.promotions, and with smart on
// runs the three body checks on every entry. [in,out] n grows by one per object of the
// part. 0; -1 when the table cannot be allocated.
int build_ug_solid_table(tag_t part, int listed_solids, int* n);

// Screening of the promotions: for each standing of a prototype P in
// ug_solid_lists.promotions, when P is not the body of exactly one entry, the first entry
// with prototype P still required is no longer required.
void screen_promoted_solids();

// 1 when `prototype` is a promotion or the body its link or promotion feature makes is
// already in ug_solid_lists.promote_bodies; 0 when not a promotion; -1 on an NX failure, a
// body that is not alive, or a missing tool body.
int check_promoted_body(tag_t prototype, tag_t body);

// Records the EXTRACT_BODY features of `prototype` (smart on) in
// ug_solid_lists.extract_bodies, each feature once. 0; -1 when the prototype is not alive.
int check_extract_body(tag_t prototype, tag_t occurrence);

// The number of LINKED_BODY features of `body` (0 when none or a link source cannot be
// asked); with smart on the body is recorded once in ug_solid_lists.promote_bodies with
// its features suppressed. -1 on an NX failure, a body that is not alive or a missing tool
// body (the record stays, its unfilled features zeroed).
int check_linked_body(tag_t prototype, tag_t body);

// Logs the owning component of a body occurrence. [out] component: it, 0 when the body is
// no occurrence. 0.
int ask_component_of_body_occ(tag_t body, tag_t* component);

// Fills `record` with the features of `body` and suppresses those not yet suppressed:
// states 2 already suppressed, 1 suppressed here, 0 not; suppress_flag 1 once NX
// suppressed them. For a feature of one of `tool_types`, its first "tool body" parent
// becomes *tool_body. 0; -1 on an NX failure or when such a feature has no tool body (the
// features after it stay zeroed).
int suppress_body_features_ug(tag_t body, const std::vector<std::string>& tool_types,
                              ug_promote_body* record, tag_t* tool_body);
