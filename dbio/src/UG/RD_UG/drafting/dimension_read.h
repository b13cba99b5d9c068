#pragma once
// One NX dimension (type 26) read from its data into a dimension2, without stroking: kind,
// appearance, value and tolerances, lines, arcs, texts and arrows as NX reports them, the
// two reference angles and the associations.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The dim_type and sub_type of NX dimension type `nx_type` (1-18 and 20). 0, or -1 (the
// outputs untouched) for a type outside the table.
int ug_dimension_kind(int nx_type, int* dim_type, int* sub_type);

// The tolerance values of the first value and of the dual value from the dimension's
// preferences (mpi, mpr: NX's arrays, slot n at index n - 1): the metric pair (MPR 25, 26)
// is the first one for millimetres or metres (MPI 14 below 3), else the inch pair (MPR 2,
// 3); "Unilateral,Below" (MPI 7 = 7) has upper 0, "Bilateral,1 Line" (4) lower minus the
// upper, "Unilateral,Above" (6) lower 0, others the stored lower.
void ug_dimension_tolerances(const int* mpi, const double* mpr, double* upper, double* lower,
                             double* dual_upper, double* dual_lower);

// An assorted-parts record (dim_type 16) with graphics, no terminator and one text gets
// sub_type 99, and dim_type 24 ("rendered dim") when that text is one sub-text of one blank.
void mark_rendered_dimension(gco::dimension2* d);

// Reads NX dimension `tag` into a new dimension2, the record of slots[*slot] (its id the
// tag; a slot without a header gets a dimension2 one). 0; the NX status when the dimension
// information cannot be read (the error lines, read status 1, the slot untouched); -1 for
// no slot or no memory. A type outside the table is an error line and read status 1, the
// record still stored with dim_type and sub_type -1. NX's records are released on every
// return.
int RD_dimension2_UG(tag_t tag, gco_slot* slots, int* slot);
