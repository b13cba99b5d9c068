#pragma once
// Kernel booleans of one target body with tool bodies, each guarded by a roll-back mark:
// on a kernel failure the operation is rolled back and retried with the tools shifted by
// a small distance, in a fixed sequence of directions. Union and subtraction of several
// tools fall back to one tool at a time. Every routine returns 0 on success, non-zero on
// failure; *out is cleared first and holds the result bodies.

#include <vector>

#include "gco/block.h"

// The shift distance of the retries, metres (the part writer sets it; 1e-6 by default).
extern double ps_csg_shift;

int union_bodies_retry_ps(int target, int ntools, const int* tools, std::vector<int>* out);
int subtract_bodies_retry_ps(int target, int ntools, const int* tools, std::vector<int>* out);
int intersect_bodies_retry_ps(int target, int ntools, const int* tools, std::vector<int>* out);

// Cuts target by the sheet body tool (of surface gco_id of block); op 4 or 5 chooses the
// pieces kept; the pieces not kept are deleted.
int split_body_by_surface_retry_ps(int op, int tool, gco_block* block, int gco_id, int target,
                                   std::vector<int>* out);

// Cuts the targets by the kernel plane `plane`: op 4 keeps the pieces in front of the
// plane, op 5 those behind it; the others are deleted.
int split_bodies_by_plane_retry_ps(int op, int plane, int ntargets, const int* targets,
                                   std::vector<int>* out);
