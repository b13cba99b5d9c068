#pragma once
// Hands each NX feature to the reader of its parameters by its NX type: for a body's CSG
// rebuild (records, operation codes, bookings) or for one feature outside any history.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/solids/body_regeneration.h"
#include "gco/block.h"

// Reads the count features of `features` (feat filled by count_history_lines) in order, each
// in the model state of its own creation: the reader's primitives go to slots[*next_gco_id ...]
// (capacity slots in all), codes[i] the CSG operation of feature i. Bookings: -1 entry's
// num_part_read + 1; -2 num_failed + 1 and ftype_id FEAT_SUPPRESSED; -3 ftype_id
// FEAT_NOPROCESS; for -2 and -3 *lhis drops by one unless the feature was a FEAT_PRIM; 0 and
// -1 give the entity before the next free id the feature name as TAG unless it has one.
// With prim_ops, primitives NX booleaned at creation become FEAT_PRIMBOOL (*n_primbool counts
// them). state and colour_index go on to the body readers. 0; -99 when a reader abandons the
// body (or there is no slot left for a primitive), *next_gco_id then past what was made.
int read_feature_primitives(tag_t body, nx_list_p features, int count, feat_struc* feat, int colour_index,
                            int layer, int* lhis, int* state, Feature_process_list* entry, int prim_ops,
                            int* n_primbool, int* codes, gco_slot* slots, int capacity, int* next_gco_id);

