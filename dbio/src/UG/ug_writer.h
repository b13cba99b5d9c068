#pragma once
// The NX write leg as the run driver calls it.

#include "gco/block.h"

// Writes the whole block as an NX part. Sets run_status.write_status to 0 at its start
// and to a non-zero value when the write leg fails.
int put_UG_gco_block(const char* part_name, gco_block* block);
