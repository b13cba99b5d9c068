#pragma once
// The relabelling of the tessellated-output mode: while the JT part files are written, the
// B-rep and open solids carry the facetted-solid type (28), so that the facetted-solid
// writer tessellates them; afterwards they get their own types back.
//
// Phase 0 notes every slot it retypes, with its type, in a run-wide set. The writers tell a
// retyped solid from a facetted solid that was type 28 from the start by that set (its
// record is still a B-rep record: gco_slot_record_kind gives 26), and phase 1 gives back
// exactly the noted type, so a facetted solid is never retyped and an open solid whose
// complet is 0 stays open.

#include <vector>

#include "gco/block.h"

// Phase 0: every live slot (header, slot id 0 or more) of type 26 or 27 with a B-rep record
// takes type 28 and joins the set (which starts empty). Phase 1: every slot of the set that
// still holds type 28 and its B-rep record takes its noted type again; the set is emptied.
// Returns 0; -1 for another phase.
int relabel_solids_for_tess(gco_block* block, int phase);

// 1 while the slot is a solid retyped by phase 0, else 0.
int jt_slot_relabelled(int gco_id);
// The type the slot had before phase 0 (26 or 27); -1 when it is not in the set.
int jt_relabelled_type(int gco_id);
// The retyped slots in ascending GCO id.
std::vector<int> jt_relabelled_slots();
// Empties the set (the export does so at the start of a run).
void reset_jt_relabelled_slots();
