#pragma once
// The JT export entry: the preparation passes over the block, then the JT assembly and
// part tree and the JT files.

#include "gco/block.h"

// Writes the block as the JT product named output_name. 0 when everything was written. Not
// available in this build: reports so through the run log, sets the run's write status and
// returns -1; nothing is written.
int put_gco_block_dmtk(const char* output_name, gco_block* block);
