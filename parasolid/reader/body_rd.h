#pragma once
// A kernel body into the caller's slot array (slots, capacity, *top; see reader_slots.h):
// one B-rep solid (type 26) per outer shell of a solid body with its voids, or an open solid
// (27) where faces were lost; one open solid per shell of a sheet body; curves for a wire
// body; a point for a minimal body. Settings come from the run's option globals and masks.

#include "gco/block.h"

// [out] *mergen: 1 when MERGEN did not run, else its error word. Returns 0 when the body
// was read; -1 for a failed kernel enquiry; else the failing step's code. New entities lie
// in slots from the *top passed to the new *top; removed ones have a negative slot id.
int RD_ps_body(int body, gco_slot* slots, int capacity, int* top, int* mergen);

// LITEPREP: the open solids of slots first .. end - 1 whose first shell holds one or two
// faces become one (the first), the others marked removed (slot id -1).
void regroup_open_solids(gco_slot* slots, int first, int end);

// The kernel's check of the body, its faults reported; sets the read status when invalid.
void check_body_ps(int body);
