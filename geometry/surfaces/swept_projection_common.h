#pragma once
// Helpers shared by the projections onto swept surfaces (srevolution, tcylinder): knots and
// span index of a pcurve generator, and the reversal damping of their steps.

#include <vector>

#include "gco/records/generator.h"

// The knots a pcurve generator is evaluated on (stored form): the record's own for kind
// 'n', uniform ones otherwise. Empty for another curve type.
std::vector<double> generator_knots(const gco::generator* g);
// Span index of u: s = j - 1 for the first j from degree to K - 1 with k[j] > u - 1e-7 of
// the knot range; `none` when there is none.
int generator_span_index(const std::vector<double>& k, int degree, double u, int none);
// Damps (du, dv) when the step turns back against the previous one: by -0.5 c / g, 0.5 or
// 0.8 (g = step . previous < 0, c = |previous|^2 > 1e-10).
void damp_reversed_step(double* du, double* dv, double prev_du, double prev_dv);
// Point and derivative of the generator at its own parameter u (6 doubles). A pcurve
// parameter within 0.001 of the knot tolerance of an end knot is evaluated at that knot and
// moved along the tangent. [out] *span for pcurves (else -1). Returns 0 or -1.
int generator_point_tangent(const gco::generator* g, const std::vector<double>& k, double u,
                            double out[6], int* span, int none);
