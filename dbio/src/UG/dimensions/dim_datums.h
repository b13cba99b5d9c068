#pragma once
// Datums of dimensions that need more than a lookup before NX takes them: the kind of a
// linear dimension's datums, arcs for radius dimensions, and drawing datums of ordinates.

#include "gco/block.h"
#include "platform/nxopen/uf_drafting.h"

// Kind of the datums of the dimension2 in slot gco_id: 0 unknown, 1 plain linear, 2
// angular, 3 perpendicular (first object first), 4 parallel, 5 perpendicular (second object
// first; also every ordinate). Only a variable-axis linear dimension goes past its type: a
// third line datum shared with one of the first two and square to the dimension direction
// gives 3, any other three datums 4; an edge end (dim_point > 0) and a face whose distance
// equals the first value within 0.001 give 5 (edge first) or 3 (face first).
int classify_linear_datums(gco_block* block, int slot_count, int gco_id);

// 1 when the string of slot line_id (one two-point section; model lines through the
// dimension's view) runs square to the dimension's dim_angle within 1e-4, 2 when not, 0 for
// another shape, -1 when it has no direction.
int check_line_datum_direction(gco_block* block, int slot_count, int gco_id, int line_id);
