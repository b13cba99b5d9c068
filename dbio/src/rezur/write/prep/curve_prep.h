#pragma once
// pcurves brought into the forms the REZUR curve writers take: arcs and straight lines
// recognised, degree-1 curves re-spaced by chord length, rational curves normalised (an exact
// arc kept as its rational form, equal end weights scaled to 1) or refitted as non-rational
// cubics. Each routine works on the pcurve in slot gco_id and may replace the slot's record
// (and type); the record pointer taken before the call is then stale.

struct gco_block;
namespace gco {
struct pcurve;
}

namespace rezur_write {

// Arc within tol: the slot gets the arc (type 2). Else a straight line within tol / 10: a
// two-point string (type 3) from the curve's start to its end, the trimmed ends for a trimmed
// curve. 0 (also when nothing changed), or -1 when the string or arc could not be stored.
int simplify_pcurve_4x(gco_block* block, int gco_id, double tol);

// Degree 1: a two-point string when straight within 0.0001, else knots spaced by the chord
// length of the control polygon between the first and last knot. 0, or -1 (curve kept).
int reparam_linear_pcurve_4x(gco_block* block, int gco_id);

// Rational curves: an arc within 0.0001 becomes its exact rational form when that form has
// end weights 1; equal end weights are scaled to 1; end weights 1 with every weight in
// 0.01..1 keeps the curve rational; otherwise the curve is refitted within 0.001 /
// units_factor and the fit replaces it. 0, or -1 when the refit failed (curve kept).
int normalise_rational_pcurve_4x(gco_block* block, int gco_id);

// A non-rational cubic through samples of pc (the count from the smallest radius the samples
// show and tol). [out] *out. 0; -1 (nothing made) when the curve cannot be evaluated, its
// samples coincide so that no radius can be had, or the fit fails.
int refit_rational_pcurve(gco::pcurve* pc, double tol, gco::pcurve** out);

}  // namespace rezur_write
