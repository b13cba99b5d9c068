#pragma once
// Point inversion on a pcurve from a start parameter the caller already knows to be near the
// answer (a neighbouring foot, the middle of a segment): a few Newton steps on the curve
// itself, then a bracketed false-position search inside the knot interval reached, and the
// general inversion (pcurve_point_inversion) wherever either gets stuck. Curves are taken
// as their kind's evaluator takes them ('n' stored knots, weights when rational and origin;
// 's' uniform knots, weights 1, no origin; 'z' one Bezier span on 0..1, no origin), so the
// parameter handed back evaluates to the foot through eval_pcurve_points. Feet are not
// clamped to the curve's range. Nothing here writes to the run log.

#include "gco/records/pcurve.h"

// Nearest point of pc to point. mode 1: start from *param (Newton steps, at most 10, then
// the bracket search); any other mode: pcurve_point_inversion at once. tol (model units):
// a foot has settled when it moves less than 0.01 tol between two steps.
// [out] foot (3 doubles), *dist; [in/out] *param. Returns 0, or the result of
// pcurve_point_inversion where it falls back to it (-1 when that fails too; the outputs may
// then hold its intermediate values). -1 with nothing written for a null argument.
int nurbs_point_inversion(gco::pcurve* pc, const double point[3], int mode, double tol,
                          double foot[3], double* param, double* dist);

// The same routine under the name of the face boundary code: start 1 = Newton steps from
// the given parameter.
inline int pcurve_point_inversion_from(gco::pcurve* pc, const double point[3], int start,
                                       double tol, double foot[3], double* param,
                                       double* dist) {
  return nurbs_point_inversion(pc, point, start, tol, foot, param, dist);
}
