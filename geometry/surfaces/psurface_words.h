// The values of a psurface record that its evaluation and iso-curves are made from, as one
// list of doubles, so that a result kept for a record can be told still valid by comparing
// the lists bit for bit.
#pragma once

#include <vector>

#include "gco/records/psurface.h"

// Appends to *out: kind, degrees, sizes, uniform, rational, closed, IGES and planar flags,
// the reserved words, the spare value and the origin, then the stored knots of a NURBS
// record and every row. False (nothing appended) when an array the values are read from is
// missing.
bool psurface_record_words(const gco::psurface* s, std::vector<double>* out);

// Whether psurface_record_words would give exactly `kept` for the record now (compared in
// place, nothing copied). False for a record it cannot read.
bool psurface_words_unchanged(const gco::psurface* s, const std::vector<double>& kept);
