#pragma once
// Drafting, design, drawing, view and material records for the tests, each filled so
// that every part of its file layout is present (lists of more than one entry, optional
// sub-records set). Records are allocated the way their free routines release them.

#include <cstdint>

#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/graphics.h"
#include "gco/records/material.h"
#include "gco/records/text.h"
#include "gco/records/xhatch.h"

namespace drafting_fixture {

// A text of two lines, "AB" and the diameter mark 131 then the sign-extended square mark
// -106, at (1, 2, 3), font 7 "ISO".
gco::text* make_text();

// A line element from (1, 2) to (3, 4) with the given symbol references.
gco::graphics* make_line(int nsymbols = 0);
// An arc element (origin (5, 6), radius 2, angles 0.5 and 1.5).
gco::graphics* make_arc();
// An element referring to entity id with the sub_type (2-5).
gco::graphics* make_ref(int sub_type, int id);

// A hatch of two boundaries of 3 and 2 elements (line, arc, conic ref; line, pcurve ref),
// five boundary ids 11-15, two hatch lines.
gco::xhatch* make_xhatch();

// An older dimension with one value 10 (upper 0.2, lower -0.1), a value text, a free
// text, one dimension line, one extension line, one arc and one datum entry.
gco::dimension* make_dimension();

// A dimension2: linear, appearance with first and dual value blocks, two values with
// dual tolerances, one text of two sub-texts (codes "M" and 167; and UTF-8 "Ø5") with a
// frame and a score, 12 graphics (line, arc and references), one symbol, one datum.
gco::dimension2* make_dimension2();
// The UTF-8 text of the second sub-text of make_dimension2's text.
extern const char* const kUtf8SubText;

// A material "STEEL" with two properties in the first list ('d' and 't') and one absent
// entry in the second.
gco::material* make_material();

}  // namespace drafting_fixture
