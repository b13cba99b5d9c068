#pragma once
// Terminator symbols of the record check: symbols attached to the line ends they sit on,
// arrows made for lines that have none, "out" symbols of non-dimensions turned in; and the
// trim of a leader at the outline of a text frame.

#include "gco/records/dimension2.h"
#include "pmi/check/dim2_check.h"

// Stage of the record check: with the graphics counts of the entry checks, attaches the
// symbols (when there are more than the graphics list), makes arrows (when there are
// none) and, for non-dimensions, turns every "out" symbol in.
void check_dim2_term_symbols(dim2_check& c);
// Every symbol gets a size (a third of text 0's first height) when it has none and the
// colour of graphic 0, and is appended to the symbols of the first line or arc end it sits
// on (dimension lines only for a true dimension), taking that end's angle (degrees) and
// location. Reports go to *count. The number of attachments.
int check_term_symbols(gco::dimension2* dim2, int* count);
// Closed arrows for an annotation without symbols: at both ends of every dimension line of
// a true dimension (its start only for a radius), else at the far end of each leader from
// text 0's origin, or once for a chain of leaders. The number made; 0 without leaders;
// -1 when the annotation already has symbols.
int add_term_symbols(gco::dimension2* dim2, int* count);
// Moves the free end of leader line `leader` onto the frame outline (the frame graphics of
// the first one's sub-type, lines or arcs); when the free end cannot be told, or there is
// no outline, shifts an end that lies inside the extents box (corners p0..p3, x and y) by
// shift along the leader. Intersections: the status of the last one made (0 success).
// Shift: 1 start moved, 2 end moved, 0 nothing moved. -1 for an index that names no leader
// line.
int trim_leader_at_frame(gco::dimension2* dim2, int leader, const double extents[8], double shift);
