#pragma once
// A primitive pipe turned into a B-rep solid, for checks against its closed form. Test
// targets only.

#include "gco/block.h"

namespace pipefix {

// The straight pipe of radius 0.5 from (1, 2, 3) to (4, 6, 3) (axis (0.6, 0.8, 0), length
// 5) as a B-rep solid in slot 0 of *out. [out] *out: an empty block the caller frees.
// Returns what convert_pipe_to_brep returns (0 when made).
int build_straight_pipe(gco_block* out);

}  // namespace pipefix
