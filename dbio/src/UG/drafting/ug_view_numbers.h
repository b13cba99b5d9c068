#pragma once
// Views that share a name or a number, made unique before any view is written. NX names
// every view; GCO tells the view of a view-dependent entity (realm 'v') by number only, so
// an entity shown in two views of one number is copied for the second view.

#include <vector>

#include "gco/block.h"

// The copies make_view_numbers_unique may make over the slots [0, slot_count): for each
// view, every later view of the same number adds the count of live realm 'v' entities of
// that number. The block is not changed and nothing is logged.
int count_view_copies_needed(gco_block* block, int slot_count);

// For each view V and each later view W of the slots [0, slot_count): a W of V's name gets
// its drawing id appended in decimal; a W of V's number k gets the highest view number + 1
// (growing by one per renumbered view), and every live realm 'v' entity of number k is
// copied (copy_gco_data) with that new number. Logs "Info - %d extra GCO entities created
// for multiple views \n" with count_view_copies_needed's count when it is above 0; with
// dim_diags it lists each view first ("GCO VIEW %d he_id %d Number %d Name %s View Dep Ents
// %d\n") and logs the renames and renumbers. [out] extra: the copies, in order (the caller owns
// them: moves them into a block or releases each with delete_gco_entity). A copy that
// fails is reported and left out. Returns the number of copies made.
int make_view_numbers_unique(gco_block* block, int slot_count, std::vector<gco_slot>* extra);
