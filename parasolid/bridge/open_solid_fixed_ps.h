#pragma once
// The fixed open-solid writer: each face is repaired in a copy and made at a growing
// tolerance until the kernel takes it (csgfix), the face bodies are sewn in passes at a
// doubling tolerance, and sewn solids lying inside the largest are subtracted from it as
// voids.

#include <vector>

#include "gco/block.h"
#include "gco/solid_summary.h"

// As wr_open_solid_ps (parasolid/bridge/open_solid_ps.h): [out] *tags, counts added to.
// Bodies of a try that was rolled back are not listed. 0 when the list is not empty, else -1.
int wr_open_solid_fixed_ps(gco_block* block, int solid_id, std::vector<int>* tags,
                           open_solid_count_rec* counts);
