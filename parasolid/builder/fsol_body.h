#pragma once
// A facetted solid (fsol, type 28) as kernel bodies: massaged first when "fsol_fix" is on,
// then built as a B-rep of planar faces in a scratch block and written as one solid body,
// or face by face with "split_brep" or when the kernel refuses the solid.

#include <vector>

#include "gco/block.h"

// [in/out] fsol_slot: the facetted solid's slot (the massage changes its record only when it
// does not fail; "Solid massage process returns %d\n" goes to the write-leg log either way;
// a solid whose points carry vertex normals or texture coordinates is not massaged, -1).
// [out] *count, *bodies: the bodies made. Healing is off while the solid is written and set
// back after. Returns the last writer's status (0 success); -1 when the B-rep could not be
// built. The scratch block is released on every path.
int isolated_fsol_to_ps(gco_slot* fsol_slot, int* count, std::vector<int>* bodies);
