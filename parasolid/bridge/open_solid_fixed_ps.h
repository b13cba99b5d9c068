#pragma once
// The fixed open-solid writer: coplanar neighbours are merged, each face is repaired in a
// copy and made at a growing tolerance until the kernel takes it (csgfix), the face bodies
// are sewn in passes at a doubling tolerance, and sewn solids lying inside the largest are
// subtracted from it as voids. The run log gets only the lines of the attempts that matter:
// those of a try rolled back for the next one, of a face attempt replaced by a relaxed one,
// of a sewing pass that went on, and an entry's repair lines when all its faces were made,
// are dropped. With DEBUG_FIX_SOLID the surfaces and curves of failed faces are written to
// gco_errs<solid id>.vwr (text form) in the temporary folder.

#include <vector>

#include "gco/block.h"
#include "gco/solid_summary.h"

// As wr_open_solid_ps (parasolid/bridge/open_solid_ps.h): [out] *tags, counts added to; the
// caller's solid keeps the merge of its coplanar faces. Bodies of a try that was rolled back
// are not listed, and every listed tag is a body or assembly that exists. 0 when the list is
// not empty, else -1.
int wr_open_solid_fixed_ps(gco_block* block, int solid_id, std::vector<int>* tags,
                           open_solid_count_rec* counts);
