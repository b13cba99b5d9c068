#pragma once
// Readers of the part's expressions and sketches into the GCO block that the copied-body
// details take as members; until built, each reports "not available in this build" and
// fails, reading nothing.

#include "gco/block.h"

// Every expression of the display part as a GCO expression (type 42) at *next_gco_id. 0.
int RD_expressions_UG(gco_slot* slots, int capacity, int* next_gco_id);
// Every sketch of the display part as a GCO sketch (type 41) at *next_gco_id. 0.
int RD_sketches_UG(gco_slot* slots, int capacity, int* next_gco_id);
