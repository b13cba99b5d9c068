#pragma once
// Putting a shared edge of a tcylinder on the straight line where it meets its neighbour:
// both vertices projected onto the line (whatever held them before; each then held by the
// edge's curve, mark 1 with fix_id1 the curve and fix_end1 0.0 or 1.0), then the curve.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

// Projects the edge curve in slot cs onto the line through P along unit V: a string's first
// two points of its first section, or every control point of a pcurve (its cache dropped).
// 0; -1 (unchanged) for another kind or a string whose first section has fewer than two
// points.
int put_edge_curve_on_line(gco_slot* cs, const double P[3], const double V[3]);

// The line shift of edges[E] onto the line (P, unit V); word names the solver in the debug
// lines ("type4" gives "tcyl type4 vertex %d shift ..." and "tcyl type4 curve %d fix").
// 0; -1 when the edge, a vertex or the curve is missing or the curve kind is not a string
// or a pcurve (vertices moved before that stay moved).
int tcyl_line_shift(gco_block* block, int E, const double P[3], const double V[3],
                    std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                    const char* word);
// tcyl_line_shift with the word "type4" and "type6".
int tcyl_type4_shift(gco_block* block, int E, const double P[3], const double V[3],
                     std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);
int tcyl_type6_shift(gco_block* block, int E, const double P[3], const double V[3],
                     std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);
