#pragma once
// The part structure's details as the assembly read's dittos find them: the detail of a
// component, promoted dittos, solids repeated for a second reference set, and the
// predicates that tell promotion parents and BREP features.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// [out] detail_id: the detail of the last part_struc entry of part_name (same occurrence
// with unique_occ, same reference set with ref_set) that has one. 1 an ordinary detail, 0 a
// PROMOTION or LINKED_BODY detail, -1 none ("Error obtaining detail number for ditto").
int find_ditto_detail(const char* part_name, tag_t part_occ, const char* refset_name, int* detail_id);
// Places the nearest free ditto of a promotion detail by the component transform (12
// values) and scale. 0, -1, or an NX status.
int place_promoted_ditto(gco_block* block, int detail_id, const double transform[12], double scale);
// Copies the solid `body` read for another reference set of part_file into the block
// (slots, count and capacity may change). 1 when copied, else 0.
int copy_repeated_solid(const char* part_file, const char* refset_name, tag_t body, gco_slot** slots,
                        int* count, int* capacity);
// 1 when the object is the parent of a promoted (LINKED_BODY, PROMOTE_BODY) body or the
// result or parent of an extracted body, else 0.
int is_promotion_related_body(tag_t object);
// 1 when NX gives the feature the type "BREP", else 0.
int is_brep_feature(tag_t feature);
