#pragma once
// After the structure-only read: every ditto used through a named reference set is moved
// into that reference set's frame.

#include "gco/block.h"

// For each struct_part record with a ditto used through a reference set (its
// INSTANCEREFSETNAME, else the record's; not empty, not "Empty", not "Entire Part"): opens the part (with
// struct_read, after closing every part, and closes it again) and, per such ditto whose
// reference set the part holds and whose frame (origin o in the part's units, rows R) is
// not the identity (1e-6) or whose origin lies beyond 1e-5 times the parent factor, makes
// M = Rᵀ·M and T = T − o·M (o taken into the run's units). Failures are logged and passed
// over, the dittos concerned left as they were. 0.
int apply_ref_set_transforms(gco_block* block);
