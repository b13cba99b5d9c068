#pragma once
// Model entities erased in a drawing's member view, as the GCO view says (its entity-type
// mask, its visibility bitmask, the entities' ENT_VIS_ATTR), in the way NX needs for bodies,
// occurrences, features, edges and faces; and the direction test of an NX edge against its
// GCO edge or curve.

#include <string>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Erases model entity entity_id's NX object (its slot's second id) from the member view
// named by the current view name when GCO view view_id hides it. 0 (also when not hidden),
// or the failing NX status with the error flag set.
int erase_ent_in_view_ug(gco_block* block, int view_id, int entity_id, int first_id);

// 1 when one of entity_id's ENT_VIS_ATTR (code 2; one with fewer than seven values is
// passed over) hides it whole in view number view_number: font 0, segments 0 and 0,
// parameters within 0.0001 of 0 and of 1; for an edge, its curve's attributes too. Else 0.
int is_ent_blanked_in_view(tag_t entity_tag, gco_block* block, int slot_count, int entity_id,
                           int view_number);

// 1 when the body of NX edge or face nx_tag has an erase edit (font 0) in the named view, 0
// when not (or no body), -1 for a tag of 0 or -1.
int is_parent_body_erased(gco_block* block, int entity_id, tag_t nx_tag, const char* view_name);

// Erases a body in the named view (a failure is logged). 0.
int erase_body_in_view_ug(tag_t body_tag, const char* view_name, int view_id);

// Erases every object of the part occurrence but its solid bodies in the named view. 0, or
// the status of the last failing call (0 for a tag of 0).
int erase_component_in_view_ug(tag_t occurrence_tag, const char* view_name, int view_id);

// 1 when NX edge nx_edge_tag starts where GCO edge or curve entity_id starts (within 0.02
// mm), also for another kind of entity or an edge NX cannot evaluate; -1 when it runs the
// other way.
int match_edge_ends_ug(gco_block* block, int entity_id, tag_t nx_edge_tag);
