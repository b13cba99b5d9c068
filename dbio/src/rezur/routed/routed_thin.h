#pragma once
// Routed systems (thin form until the routed readers are built): they report "not
// available in this build" and fail with the block unchanged.

#include "gco/block.h"

// Pipeline and spool naming: errors, -1.
int name_routed_pipelines(gco_block* block);
