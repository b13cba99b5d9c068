#pragma once
// kestrow's write leg: the GCO slots of the run into Parasolid bodies, filed as a text
// transmit file named after the output name.

#include "gco/block.h"

// Writes the slots of the run. [in/out] slots, count: the slot array (allocated with
// new[], room for at least 5 x count slots) and its entity count; the writer may replace
// the array by a larger one, or free it and leave null and 0, and the caller frees what it
// holds afterwards. Returns 0 on success, -1 when the block cannot be prepared or the first
// kernel session cannot start, else the kernel's failure code of filing the last part file.
// Sets run_status.write_status on every failure that leaves the output incomplete.
int put_ps_gco_block(const char* output_name, gco_slot** slots, int* count);
