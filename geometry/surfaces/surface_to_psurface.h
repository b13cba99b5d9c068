#pragma once
// Swept surfaces (surface of revolution, tabulated cylinder, ruled surface) as kind 'n'
// NURBS psurfaces, with the curve pieces they stand on: generator curves as NURBS pcurves,
// degree raising and elevation, knot-vector merging. Conversions never change their input
// and hand back new records the caller frees; the degree routines change their pcurve in
// place and leave it as it was when they fail.

#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"

// [out] *out: the generator's curve as a kind 'n' pcurve (conic exact rational, string
// degree 1, pcurve copied with explicit knots). 0; -1 for another type or a failed conic.
int generator_to_pcurve(const gco::generator* g, gco::pcurve** out);
// As generator_to_pcurve, arcs and ellipses of sweep up to 3.14 as one exact rational
// cubic span (conic_to_rational_cubic).
int generator_to_pcurve_cubic(const gco::generator* g, gco::pcurve** out);

// u along the generator, v around the axis (the unit arc's rational quadratic). [out]
// *out. 0; -1 when the generator or the sweep arc cannot be converted, the axis has no
// length, or the generator lies within 1e-7 of the axis.
int srev_to_psurface(const gco::srevolution* s, gco::psurface** out);
// u along the exact generator (weights carried), v the straight directrix (degree 1,
// knots low..high bound). [out] *out. 0; -1 when the generator cannot be converted or the
// directrix is not one section of two points ("Tcyl unsupported directrix definition").
int tcyl_to_psurface(const gco::tcylinder* t, gco::psurface** out);
// Moves the directrix ends to the new bound range a..b and sets the bounds; the cache is
// dropped. 0; -1 with an error message (record unchanged) when the directrix is not one
// section of two points or its bound range is empty.
int trim_tcylinder(gco::tcylinder* t, double a, double b);
// The ruled surface between its two generator curves (curve 1 reversed first when jdir is
// 1). A conic curve is first fitted by cubic spans at its angle, within ruled_rail_tolerance
// times its size (at least 1), so that the psurface keeps the ruled surface's parameters:
// the ruled surface joins its curves at equal fractions of their ranges, a conic's by its
// angle. [out] *out. 0; -1 with "Error in conversion of ruled surface to psurface %d".
extern const double ruled_rail_tolerance;
int rsurface_to_psurface(const gco::rsurface* r, gco::psurface** out);
// Ruled psurface (u along the curves, v from curve 1 to curve 2, knots 0..1 both ways).
// [in/out] c1, c2: degrees matched in place. [out] *out. 0; -2 degree matching failed,
// -3 knot merge failed, -4 knot insertion failed, -5 point counts disagree.
int ruled_psurface(gco::pcurve* c1, gco::pcurve* c2, gco::psurface** out);

// Degree-1 two-point pcurve raised to degree n (n + 1 evenly spaced points). 0; -1 when
// the pcurve is not of degree 1 with two points or n < 1 (unchanged).
int pcurve_raise_linear_degree(gco::pcurve* pc, int n);
// Degree elevated by t in place, same curve. 0; -1 (unchanged) when the elevation fails.
int pcurve_elevate_degree(gco::pcurve* pc, int t);
// Degree elevation of a B-spline with n homogeneous points (x w, y w, z w, w), degree p
// and full knot vector (n + p + 1 values) by t. [out] new point count and points, new knot
// count and full vector (new[] arrays the caller releases). 0; -1 on bad arguments.
int bspline_elevate_degree(int n, const double* hpoints, int p, const double* knots, int t,
                           int* new_n, double** new_points, int* new_m, double** new_knots);
// Merges K1 (L1 values) and K2 (L2, mapped onto K1's range) into merged (room L1 + L2),
// with the knots missing from curve 1 (in K1's range, room L2) and from curve 2 (in K2's
// range, room L1). 0; -1 when either vector spans less than 1e-5 (outputs not to be used).
int merge_knot_vectors(const double* k1, int l1, const double* k2, int l2, double* merged,
                       int* nmerged, double* ins1, int* nins1, double* ins2, int* nins2);
// n over k; 0 when n <= 0 or k < 0 (or k > n); 1 when k is 0 or n.
double binomial_coefficient(int n, int k);
