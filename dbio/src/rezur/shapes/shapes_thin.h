#pragma once
// Procedural shapes and the plant design set-up (thin form until the procedural shape
// readers are built): with their options off they do what the full routines do then
// (nothing); with work to do they report "not available in this build" and fail.

#include "gco/block.h"

// The routed-system configuration reader the design header runs. 0 when no routed or plant
// design option is set; else an error and -1.
int locate_plant_design_files();
// Library figures and procedural solids (procedural_sols, pd_piping_lib, pd_hvac_lib).
// 0 when the block holds no detail or ditto; else an error and -1 (block unchanged).
int process_procedural_solids(gco_block* block, const char* part_path, const int* layer_colours);
