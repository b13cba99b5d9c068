#pragma once
// New NURBS pcurves (IGES type 126) made from existing ones: a central projection onto a
// plane, the derivative curve, and the difference of two curves on the same knots.
// Control points are taken absolute (stored coordinates plus the origin). The caller owns
// the new curve (free_pcurve); *out is untouched on failure.

#include "gco/records/pcurve.h"

// Every control point P (weight w) moved along the line towards centre C onto the plane
// through Q of normal N, weight w N.(C - P): the curve mapped as a rational curve. Origin
// the first projected point; degree, count, knots, trim, range, uniform, rational and
// closed as the input; planar 1. Returns 0; -1 when a point's line to C is parallel to the
// plane (N.(C - P) = 0; "Error: Projection line is parallel to plane\n"), or on the
// messages "Memory allocation error\n" and "Error: Failure to allocate projected pcurve\n".
int project_pcurve_from_point(const gco::pcurve* curve, const double Q[3], const double N[3],
                              const double C[3], gco::pcurve** out);

// A non-rational curve of degree p >= 1 and n points: degree p - 1, n - 1 points
// p (P[i+1] - P[i]) / (s[i+p] - s[i]) (stored knots s), knots from the input's second
// on, origin 0, untrimmed. Returns 0; -1 for a rational curve, degree 0, a zero knot span
// or no memory ("Memory allocation error\n").
int pcurve_derivative_curve(const gco::pcurve* curve, gco::pcurve** out);

// A - B point by point (weights 1, A's knots, origin 0, untrimmed) for two non-rational
// curves of one degree and count whose knot vectors agree within 1e-6 once B's is moved
// by the difference of the first knots. Returns 0; -1 otherwise, or on "Memory
// allocation error\n".
int subtract_pcurves(const gco::pcurve* a, const gco::pcurve* b, gco::pcurve** out);
