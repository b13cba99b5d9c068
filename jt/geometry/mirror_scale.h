#pragma once
// Mirrored and scaled details: before the JT tree is built every mirror and scale is taken
// out of the dittos and put into the geometry. A ditto whose transform mirrors or scales is
// pointed at a copy of its detail whose geometry is multiplied by the ditto's factor, and
// keeps a rotation with scale 1; dittos inside a copied detail are handled with the factor
// of their parents. One copy per old detail and combined factor is shared by every ditto
// that needs it; details no ditto uses any more are removed; the model views and PMI
// entities inside a new copy are re-linked to each other.
//
// Factor of a ditto: det(M) x scale; it mirrors or scales when |f - 1| > 1e-5.
// Walks through dittos carry the chain of details they are in: a detail met again on it is
// a cycle, reported ("Error - detail %d places itself through its dittos\n") and not entered.

#include <vector>

#include "gco/block.h"

// Marks a detail that no ditto uses any more (its slot id), removed at the end of the run.
constexpr int kOrphanDetailMark = -1010;

// One entry of the copy table: a copy, the detail it was copied from, the combined factor.
struct mirror_copy_entry {
  int new_detail = 0;
  int old_detail = 0;
  double factor = 1.0;
};
using mirror_copy_table = std::vector<mirror_copy_entry>;

// The whole pass. 0 (also when no ditto mirrors or scales, or there is no detail); -1 when
// a ditto fails: the changes made so far stay and no orphan is removed.
int make_mirror_scale_details(gco_block* block);
// One ditto (GCO id) under the parent factor, and the dittos below it. chain: the details
// the walk is in. 0 or -1.
int process_ditto_mirror_scale(gco_block* block, double parent_factor, int ditto_id, mirror_copy_table& table,
                               std::vector<int>& chain);
// The copy of detail D for ditto a with combined factor h under parent factor P, appended to
// the block; [out] *new_detail. 0; -1 when the scratch copy fails, or after a failed return
// copy (the new detail is still made).
int copy_detail_mirror_scale(gco_block* block, int detail, const char* name, int ditto_id, double h, double P,
                             int* new_detail);
// Clears the detail, its member dittos and, first, the details only those dittos used. The
// result of clearing the detail's slot.
int remove_orphan_detail(gco_block* block, int detail);
// The copy's model views are told about the copy's PMI entities and those about the views.
// 0.
int adjust_detail_pmi_attrs(gco_block* block, int old_detail, int new_detail);
