#pragma once
// Growing a dimension2's graphics list, shared by the annotation readers.

#include "gco/records/dimension2.h"

// Appends graphic g (taken over) to d's list: its index, or -1 (g freed) when memory runs out.
int dr_ug_dim2_append_graphic(gco::dimension2* d, gco::graphics* g);
// Appends a new line graphic (sub_type 0) from (x0, y0) to (x1, y1) of role `type`,
// visible, with the given display and line width. Its index, or -1 (nothing added) for a
// null record or no memory.
int dr_ug_dim2_add_line(gco::dimension2* d, int type, double x0, double y0, double x1,
                        double y1, int colour, int font, int density, double width);
// The same for an arc (sub_type 1) about (cx, cy), angles in radians.
int dr_ug_dim2_add_arc(gco::dimension2* d, int type, double cx, double cy, double radius,
                       double start, double end, int colour, int font, int density,
                       double width);
