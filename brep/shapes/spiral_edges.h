#pragma once
// Spiral edge curves of routed elements: arcs, flat spirals and helices whose radius and
// pitch change linearly along the turn, as piecewise cubic Bezier pcurves.
//
// The spiral in its local frame: radii a (start) and b (end), pitch (rise per turn) c and
// d, total angle L; H = L (c + (d - c) / 2) / 2 pi, z(t) = t (c + (d - c) t / (2L)) / 2 pi,
// radius a - t (a - b) / L when |H| < 1e-6, else a + (b - a) z(t) / H; the point at angle
// t is (rho cos t, sigma rho sin t, z(t)) with sigma = 1 for handedness 1 (counter-clockwise
// about z) and -1 for handedness 0. A local point q goes to origin + q_x X + q_y Y + q_z Z,
// with orientation = X, Y, Z (nine doubles).
//
// The curve made: kind 'n', degree 3, weights 1, every segment-end angle three times in the
// knots (the spiral angle as parameter), origin its first point, trim flag 0, extents
// (0, 0), iges type 126, other flags 0; then remove_pcurve_knots at ten times the tolerance.

#include "gco/records/pcurve.h"

// Segments chosen by the curve: samples 25 per turn, doubled for every factor of 10 the
// larger radius passes 0.5; a segment grows sample by sample while its cubic Hermite stays
// within tol of the spiral at its quarter points. [out] *out (caller frees). Returns 0; -1
// when a single sample step is already out of tolerance, for an angle that is not positive
// and finite or asks for more than a million samples, or after "Memory allocation error\n"
// when the pcurve cannot be made; -2 when the sample arrays cannot be allocated. *out is
// untouched on failure.
int build_spiral_pcurve(double a, double b, double c, double d, double L, double tol,
                        const double origin[3], const double orientation[9], int handedness,
                        gco::pcurve** out);

// Segment ends at the distinct knots (merged at 1e-8 of the range) of a cubic template, L
// its last knot. Returns 0; -1 (no message) for a template that is not a cubic kind 'n'
// pcurve with knots, or has fewer than two distinct knots; -1 after "Memory allocation
// error\n" when the pcurve cannot be made. *out is untouched on failure.
int build_spiral_pcurve_on_knots(double a, double b, double c, double d, double tol,
                                 const double origin[3], const double orientation[9],
                                 int handedness, gco::pcurve* templ, gco::pcurve** out);

// Removes, in place, the interior knots of a kind 'n' pcurve that can go while the curve
// moves by at most tol (for a rational curve tol w_min / (1 + P_max), P_max the largest
// distance of a control point from the model origin). A single Bezier segment, a curve
// without an interior knot of multiplicity above 1 (knots merged at 1e-8 of the range) and
// other kinds are left as they are. Returns 0 (also when nothing was removed or memory ran
// out, the curve then unchanged).
int remove_pcurve_knots(gco::pcurve* pc, double tol);
