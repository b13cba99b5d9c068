#pragma once
// Ordinate dimensions: NX hangs each from a margin of an ordinate origin, and many GCO
// ordinates share one origin, so the origins and margins made are kept for the run.

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"

// One origin made, with the datum it was made on and its margin (0 when that failed).
struct ordinate_origin_entry {
  tag_t origin_tag = NULL_TAG;
  int pos_quad_id = 0;
  nx_drf_object object;
  tag_t ord_margin_tag = NULL_TAG;
  int margin_type = 0;  // 1 horizontal, 2 vertical
  ordinate_origin_entry* next = nullptr;
};

// The run's origins, newest first; entries are only added during a run.
extern ordinate_origin_entry* ordinate_origin_cache;
// Empties the cache and sets the "ORD_%d" counter back to 0 (run start, tests).
void reset_ordinate_origins();

// The NX ordinate dimension of dim (sub_type 0 horizontal, 1 vertical; three datums) measured
// from objects[0] to objects[1], text at origin (3 doubles): an origin "ORD_<n>" and margin
// are made unless a cached one fits (same datum tag, modifier and view, quadrant and margin
// type; QVL_CREATE_NEW_ORD: never). The quadrant is 1, 4 (horizontal, extension line running
// down) or 2 (vertical, running left), 5 with a positive first value; the margin offset is
// the leader length along the margin over QVL_ORD_OFFSET_FAC (1), negated with quadrants
// 4 and 2. 0 with out_tag, else -1 and out_tag 0; a failed margin keeps its entry, and
// dimensions that fit it fail. value_index is not used.
int create_ordinate_dimension2_ug(const gco::dimension2* dim, int value_index,
                                  const double origin[3], const nx_drf_text* text,
                                  const nx_drf_object* objects, tag_t* out_tag);
