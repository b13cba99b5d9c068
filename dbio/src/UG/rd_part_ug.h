#pragma once
// The NX read leg as mavrin's driver calls it.

#include "gco/block.h"

// Reads the NX part or assembly `part_name` into the empty block from slot 0, under the NX
// reader switches (nx_read_options), reporting to the run log and setting
// run_status.read_status. The NX reader is not built: it reports so, sets the read status
// to 1, leaves the block empty and returns -1.
int RD_part_UG(const char* part_name, gco_block* block, const char* version);
