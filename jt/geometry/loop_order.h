#pragma once
// Loops of a face on a closed surface (cylinder, cone, sphere, torus, or any surface closed
// in u or v) put into one period of it before the surface is bounded by the face's box: a
// hole one turn to the side of its outer loop moves back by whole periods, and the two loops
// of a band around the surface are put low loop first. Only the origins of the loops' uv
// curves change (their sample caches dropped); a move always covers every use of the loop.

#include "gco/block.h"
#include "gco/records/pcurve.h"

// The whole face's loops by their uv boxes, or order_wrapping_loops when one goes around the
// surface. 0 when done or there is nothing to do (closed in neither direction, no uv
// curves); -1 when the closure or a loop box cannot be had, or a period is below 0.001
// (loops moved so far stay moved).
int order_cyclic_closed_domains(gco_block* block, int face_id);

// Two loops that go around the surface, one running up and one down its period, ordered
// across it, and every further loop placed between them. 0, or -1 when loops go around both
// directions, or the two run the same way.
int order_wrapping_loops(gco_block* block, int face_id);

// box: umin, vmin, wmin, umax, vmax, wmax: minima the largest double, maxima its negation.
void init_empty_box(double box[6]);
// box widened by each control point plus origin of the curve (weights left aside).
void widen_box_by_pcurve(const gco::pcurve* pc, double box[6]);
