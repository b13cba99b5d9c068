#pragma once
// The parametric side of a part read with feature history: the displayed part's expressions
// as GCO expressions (type 42) and its sketches as GCO sketches (type 41), appended to the
// block beside the CSG solids.

#include "gco/block.h"

// Every expression of the displayed part, in NX's order, as an expression record in the slot
// at *next_gco_id (slot id the expression's tag), *next_gco_id advanced per slot. 0, the
// status of the first NX call that fails (the slots made before it stay), or -1 when the
// slots (capacity in all) run out.
int RD_expressions_UG(gco_slot* slots, int capacity, int* next_gco_id);

// Every sketch of the displayed part (with ditto on, sketch occurrences are left to their own
// part) read at *next_gco_id with its header, slot id its tag and its name as TAG; the
// sketch reader may take further slots. 0 without a displayed part, else the result of the
// last call made.
int RD_sketches_UG(gco_slot* slots, int capacity, int* next_gco_id);
