#pragma once
// The NX read leg's root: one NX part or assembly into a GCO block.

#include "gco/block.h"

// Reads NX part or assembly `input_path` into `block` (an empty block the caller owns and
// frees, also after a failure) under the run's settings: starts NX, opens the part, counts
// its objects, sizes the block, writes the design header in slot 0, reads the model (the
// assembly path, the single-part path or the structure only), then drawings and patterns,
// extents, 3D views, translucency, PMI datums, the explosion, groups; closes and ends NX in
// batch. `output_name` is the run's output (the package staging's). The slots in use (also
// after a failed object, drawing or pattern read); 0 after an assembly script; the staging's
// result with upload_TDP; the status of finding a named component; the count when counting
// failed; -1 when NX, the part, the solid table, the assembly read or the explosion failed.
// Every error sets run_status.read_status to 1.
int RD_part_UG(const char* input_path, gco_block* block, const char* output_name);
