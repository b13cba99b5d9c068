#pragma once
// The NX write leg as the run driver calls it.

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"

// Writes the whole block as the NX part `part_name` through the write leg's stages and
// passes, and reports the outcome (the banner; the write status and the write error count
// stay readable in run_status and ug_write_state). The block is changed in place and stays
// the caller's. Returns the status of closing every NX part; -1 (write status set) when
// the Parasolid preparation or the leaf_geom reservation fails; with tess_output the result
// of the tessellated output.
int put_UG_gco_block(const char* part_name, gco_block* block);

// Multiplies the character height and width of every sub-text of every dimension2 text by
// factor. 0.
int scale_dim_text(gco_block* block, double factor);

