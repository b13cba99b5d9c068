#pragma once
// The swept and ruled surfaces both REZUR readers build from their generator curves.

#include "gco/records/generator.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"

// Builds the ruled surface between *g1 and *g2 with the corner string (300, 4 points)
// `corners` (A1, B1, A2, B2: 12 values), or none when corners is null.
// [in] jdir, vstart, vend: the record's fields. [in/out] *g1, *g2: always freed (the record
// keeps copies). [out] *out: the new record. Returns 0, or -1 (*out untouched) when
// corners is null or the record cannot be made whole.
int rsurface_from_generators(int jdir, double vstart, double vend, const double* corners, gco::generator** g1,
                             gco::generator** g2, gco::rsurface** out);

// Builds the mode 1100 tabulated cylinder over the range [lo, hi] sweeping *gen along the
// directrix (a two-point string 300 of the 6 values `line`). [in/out] *gen: always freed.
// [out] *out: the new record. Returns 0, or -1 (*out untouched) when it cannot be made whole.
int tcylinder_from_generator(double lo, double hi, const double line[6], gco::generator** gen,
                             gco::tcylinder** out);

// Builds the mode 1300 surface of revolution of *gen from angle a0 to a1 about the axis (a
// two-point string 300 of the 6 values `axis`). [in/out] *gen: always freed. [out] *out: the
// new record. Returns 0, or -1 (*out untouched) when it cannot be made whole.
int srevolution_from_generator(double a0, double a1, const double axis[6], gco::generator** gen,
                               gco::srevolution** out);
