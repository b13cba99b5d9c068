#pragma once
// The JT export entry: the preparation passes over the block, then the JT assembly and
// part tree and the JT output.

#include "gco/block.h"

// Writes the block as the JT product named output_name: the preparation passes in their
// order, the run-wide values, the tree with its leaf parts, then the output
// ("<output_name>.jtdump" from the toolkit stand-in). 0 when every entity and every pass
// asked for was written; otherwise the failures are in the run log, the run's write status
// is set and the result is 1 (what could be written is still written).
int put_gco_block_dmtk(const char* output_name, gco_block* block);
