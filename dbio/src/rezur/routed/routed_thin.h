#pragma once
// Routed systems (thin form until the routed readers are built): with their options off
// they do nothing and succeed; otherwise they report "not available in this build" and
// fail with the block unchanged.

#include "gco/block.h"

// Piping (routed_geom with kind piping), HVAC (kind hvac), electrical (kind elec) solids.
int process_routed_geometry(gco_block* block);
int process_hvac_routed_geometry(gco_block* block);
int process_electrical_routed_geometry(gco_block* block);
// Pipeline and spool naming, and the routed grouping (routed_grouping): errors, -1.
int name_routed_pipelines(gco_block* block);
int ED_NFIG(gco_block* block);
