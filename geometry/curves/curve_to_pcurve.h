#pragma once
// Generator curves (conic, string, pcurve) as non-rational kind 'n' pcurves: within a
// tolerance (degree raised 3..9 until every span fits) or at a requested degree (arcs by
// their accuracy table). Every routine stores a new pcurve through its out pointer only on
// success (0); -1 otherwise. Inputs are never changed.

#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"

// By the generator's curve type: conic, string, pcurve (rational approximated,
// non-rational copied; kinds 's'/'z' get explicit uniform knots). Other types: -1.
int curve_to_polynomial_pcurve(const gco::generator* g, double tol, gco::pcurve** out);
// The same at `degree`; arcs (and rational pcurves recognised as arcs) take degree and
// spans from the arc accuracy table at 1e-6.
int curve_to_pcurve(const gco::generator* g, int degree, gco::pcurve** out);

// Degree-1 pcurve through the first section's points, knots 0 .. n - 1, origin 0.
int string_to_pcurve(const gco::string* s, gco::pcurve** out);
// Conic within tol: the order rises from 4 to at most 10 until every span fits.
int conic_to_polynomial_pcurve(const gco::conic* c, double tol, gco::pcurve** out);
// Rational pcurve within tol, spans at its distinct knots; the whole knot range, untrimmed.
int rational_to_polynomial_pcurve(gco::pcurve* pc, double tol, gco::pcurve** out);
// Rational pcurve at a degree of 3..19, one fit per span.
int rational_to_polynomial_pcurve_degree(gco::pcurve* pc, int degree, gco::pcurve** out);
// Arc within tol by the accuracy table; another conic kind: -1.
int arc_to_polynomial_pcurve(const gco::conic* c, double tol, gco::pcurve** out);
// [out] degree and span count for an arc of that radius (scaled by the run's units factor
// when above 1e-5) and sweep at tol. Always 0.
int arc_fit_degree_and_spans(double radius, double sweep, double tol, int* degree, int* spans);
// Arc at `degree` (3..19) in `spans` equal spans; another conic kind: -1.
int arc_to_bspline_fit(const gco::conic* c, int degree, int spans, gco::pcurve** out);

// Deep copy of a pcurve as kind 'n': kinds 's' and 'z' get their uniform knots explicitly,
// trim flag 0, extents the knot range and the flags uniform, closed, iges_type and planar 0;
// a Bspline's weights become 1 (it is evaluated without them), a Bezier keeps its weights
// and is rational when they vary. A kind 'n' copy is returned as it is.
// Null when the copy fails (reported by copy_pcurve) or memory runs out.
gco::pcurve* pcurve_copy_as_nurbs(gco::pcurve* pc);
