#pragma once
// The entity report: counts of the block's entities by kind, on the screen and in the log.

#include "gco/block.h"

// Lists the block's entities. Sets the block's count to 0 when it finds none.
// 0, or -1 on failure.
int list_gco_entities(gco_block* block);
