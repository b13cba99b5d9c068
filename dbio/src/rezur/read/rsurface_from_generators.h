#pragma once
// The mode 1400 ruled surface both REZUR readers build from two generator curves.

#include "gco/records/generator.h"
#include "gco/records/rsurface.h"

// Builds the ruled surface between *g1 and *g2 with the corner string (300, 4 points)
// `corners` (A1, B1, A2, B2: 12 values), or none when corners is null.
// [in] jdir, vstart, vend: the record's fields. [in/out] *g1, *g2: always freed (the record
// keeps copies). [out] *out: the new record. Returns 0, or -1 (*out untouched) when
// corners is null or the record cannot be made whole.
int rsurface_from_generators(int jdir, double vstart, double vend, const double* corners, gco::generator** g1,
                             gco::generator** g2, gco::rsurface** out);
