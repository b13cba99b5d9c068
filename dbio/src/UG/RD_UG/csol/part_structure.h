#pragma once
// The part structure list kept in step with the bodies read (one entry per part and
// reference set), the details and dittos of bodies that PROMOTION and LINKED_BODY features
// bring into a part, a solid read again for another reference set, and the predicates the
// assembly walk asks about promotion parents and BREP features.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One candidate ditto of place_promoted_ditto.
struct Prom_ditto_struct {
  int ditto_id = -1;      // gco id of a ditto made for the promoted body
  tag_t promo_tag = 0;    // the promotion feature
  double min_dist = 1e20;  // smallest face distance found so far
};

// Records body under each of refsets for part_file (gco_count the first gco id of a new
// entry when no entry of the part knows its range). An entry of this body gives its detail
// id in *detail_id (left alone when it has none); an unclaimed one (body -1) is claimed;
// else one is appended. With ref_set on and none of refsets valid for the part, refsets
// becomes the one name "None". In the top-level part only the parent of an EXTRACT_BODY is
// recorded. *entry the last entry found, claimed or appended (null when none). 0.
int update_part_struc(const char* part_file, tag_t body, int gco_count, std::vector<std::string>& refsets,
                      int* detail_id, ug_part_struc** entry);

// The detail recorded for (part, occurrence under unique_occ, refset under ref_set) into
// *detail_id: 1 an ordinary detail, 0 a PROMOTION or LINKED_BODY detail, -1 none recorded
// (reported; *detail_id left alone).
int find_ditto_detail(const char* part, tag_t occurrence, const char* refset, int* detail_id);

// Of the dittos made for the promotions of `detail` (ditto id 0 or more), the one whose
// promotion feature has a face point nearest the translation of transform (12 doubles, the
// matrix by rows then the translation) takes transform and scale; the entries naming it
// get their ditto id negated. 0; -1 with nothing changed when there is no candidate or the
// chosen slot (of the first count) is no ditto of the detail; an NX status when a face
// query fails.
int place_promoted_ditto(gco_slot* slots, int count, int detail, const double transform[12], double scale);

// A B-rep solid of NX tag body in the detail of another reference set of the same part is
// copied with its sub-entities onto the end of block (new gco ids; the copy's usage 'n').
// 1 copied, else 0 (a failed copy is reported and the search goes on).
int copy_repeated_solid(const char* part_file, const char* refset, tag_t body, gco_block* block);

// 1 when object is the parent of a promoted body with a LINKED_BODY or PROMOTE_BODY
// feature, or the body or parent of a copy feature's entry; else 0.
int is_promotion_related_body(tag_t object);

// 1 when body is the parent of a promoted body, else 0.
int is_promote_parent_body(tag_t body);

// 1 when NX gives the feature type "BREP", else 0 (a failed query is reported).
int is_brep_feature(tag_t feature);
