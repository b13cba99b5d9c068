#pragma once
// A solid body's NX feature history rebuilt as one GCO CSG solid (csol, type 30) whose
// history lines combine the primitives the feature readers make, and the counts and checks
// that decide whether the rebuild can be trusted.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"

// Rebuilds body `body` (reference body ref_body, -1 none) from its n_feat features (`features`)
// into slots[*next_gco_id ...] (capacity slots in all): the csol first (header type 30 on
// layer, the body's colour, slot id the reference body's tag when above 0, else the body's),
// then the primitives. Features are suppressed and brought back one by one while they are
// read; every suppression state is put back on every exit. 0: *csg_id the csol, *next_gco_id
// past everything made. -99: the body must be read another way (through Parasolid);
// *next_gco_id as on entry, the slots the build filled past it released. head: the part reader's body list; state goes on to the readers.
int process_features_into_csg(tag_t body, int ref_body, gco_slot* slots, int capacity, int* next_gco_id,
                              int layer, int colour_index, int n_feat, nx_list_p features,
                              Feature_process_list* head, int* state, int* csg_id);

// Fills ftype, fname, ftype_id and ug_tag of the n records from the list and returns the
// expected number of history lines (negative: the body can not be rebuilt); *prim_ops the
// primitives NX booleaned into their target at creation.
int count_history_lines(int n, feat_struc* feat, nx_list_p features, int* prim_ops);
// The same count from the ftype_id values after reading (FEAT_PRIMBOOL counts as primitive).
int recount_history_lines(int n, feat_struc* feat, int* prim_ops);
// A FEAT_PRIMBOOL with a FEAT_BOOL child is a FEAT_PRIM again. 0 (and *processed the
// primbools left) when that leaves prim_ops of them, else 1.
int resolve_primbool_mismatch(feat_struc* feat, int count, int prim_ops, int* processed);
// 0 consistent; 1 primitives less booleans is not 1; 2 lhis is not booleans + primbools +
// operations.
int check_feature_counts(feat_struc* feat, int count, int lhis);

// After reading: the records marked suppressed asked again (still suppressed counted into
// *n_suppressed, active ones marked 0). The status of the last query (0 when none was asked).
int recheck_suppressed_features(feat_struc* feat, int count, int* n_suppressed);

// Puts back the suppression states the rebuild changed (reset_feature_suppression, then
// unsuppress_suppressed_children) when it goes out of scope, however the scope is left.
struct csg_suppression_guard {
  feat_struc* feat = nullptr;
  int count = 0;
  csg_suppression_guard(feat_struc* f, int n) : feat(f), count(n) {}
  csg_suppression_guard(const csg_suppression_guard&) = delete;
  csg_suppression_guard& operator=(const csg_suppression_guard&) = delete;
  ~csg_suppression_guard();
};
