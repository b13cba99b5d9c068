#pragma once
// Placing a dimension that has moved from the model realm to the drawing realm through the
// view it was seen in, and the axis scaling of a dimension2's texts and graphics.

#include "gco/block.h"
#include "gco/records/dimension2.h"

// Maps the dimension (type 11 or 37) in dim_id from view view_id onto its drawing: texts,
// angles, lines, arcs and terminator symbols (conic, pcurve and facet graphics stay, with a
// warning). Nothing for a dimension whose realm is not 'd'. A view without drawing data is
// warned about and its model origin serves. 0; -1 (reported) for another type or a view id
// that is not a view. drawing_id is not used.
int move_dimension_to_drawing(gco_block* block, int drawing_id, int view_id, int dim_id);
// Multiplies the dimension2's text origins, sizes and frames and its line and arc graphics
// by the axis factors (other graphics reported and left). 0.
int scale_dimension2(double fx, double fy, double fz, gco::dimension2* d);
