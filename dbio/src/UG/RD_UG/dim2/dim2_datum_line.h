#pragma once
// The extension line of an NX datum feature symbol in its dimension2.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// When `tag` is a datum feature symbol whose components hold three or more lines, appends
// its first line (in the plane of the record's first text) as an extension graphic to the
// dimension2 of slots[gco_id], unless that line is a point in the plane. Its builder is
// destroyed on every path. Always 0; an NX failure is an error line.
int add_datum_feature_line(tag_t tag, int gco_id, gco_slot* slots);
