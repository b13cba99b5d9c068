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

// Back to the drawing of slot `drawing` after a switch to model display: drawing display,
// then, unless it is already current, open it by the slot's second id, else by its name
// among the part's drawings, else (error line naming `caller`) with uc6494. 0 when it is
// current again, else uc6494's status; -1 when slot `drawing` holds no drawing.
int reopen_dimension_drawing(gco_block* block, int drawing, const char* caller);

// 0 when object (the datum of entity datum_id) is, or now is, an NX arc: a conic datum is
// one; a circular edge is taken at its centre; another edge's curve, a conic or a pcurve
// within QVL_SIMPLIFY_TOL (0.01) / unit factor of an arc is made a blanked NX arc "ENT<tag>"
// (in model display for a model curve, the drawing reopened after when drawing >= 0), which
// becomes the object at its centre. The curve's slot keeps its id; each call makes its own
// arc. -1 otherwise. The object is named "ENT<tag>" first when it has no name.
int ensure_object_is_arc(gco_block* block, int datum_id, int drawing, nx_drf_object* object);

// Ordinate datums on a drawing: for each of the count objects whose drawing_datums[i] (GCO
// id of a drawing-realm datum, -1 none) is set, the datum's start point is taken into model
// space through the first of the drawing's views whose extents hold it, made a blanked NX
// point "ENT<tag>" there (model display, the drawing reopened after), and the object becomes
// that point's first end in that view. In KWQ mode object 0 then takes object 1's view.
// 0; the status of a failed end point; -1 when the drawing's sheet view or a datum's view is
// not found (objects done so far stay changed).
int check_datum_objects(gco_block* block, int slot_count, int drawing, const int* drawing_datums,
                        nx_drf_object* objects, int count);
