#pragma once
// How finely a curve must be divided for its chords to stay within the surface facet
// tolerance, and where the division points lie. Curve types: 2 conic, 3 string, 6 pcurve
// (GCO entity codes); records are the GCO curve records. The NURBS sampler gives a
// cumulative segment count V against the curve parameter P (V[0] = 0, non-decreasing,
// whole at break samples, flag F 0 there); four samples per processed knot span. It reads
// brep_options.surface_facet_tol (must be positive) and brep_options.force (1: no breaks at
// repeated knots) at each call. Nothing here prints; failures return -1.

#include <vector>

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"

// Conic segment counts for chordal tolerance tol (> 0). Return the count (2 or more), or 0
// when none can be made (a tolerance, radius or axis that gives no step).
int arc_segment_count(const gco::conic* c, double tol);
int ellipse_segment_count(const gco::conic* c, double tol);
int parabola_segment_count(const gco::conic* c, double tol);
int hyperbola_segment_count(const gco::conic* c, double tol);
// ceil(V[m] - 0.01) from sample_nurbs_curve at the surface facet tolerance; -1 on failure.
int pcurve_segment_count(gco::pcurve* pc);
// By type: conic by kind (0 for another kind), string 1, pcurve pcurve_segment_count
// (ignores tol), anything else 0. A result of 0 or less means no count.
int curve_segment_count(void* curve, int curve_type, double tol);

// n segments: [out] points (3 (n + 1) doubles), params (n + 1 relative parameters, 0 to 1).
// Returns 0; -1 when the evaluation fails or n < 1; 1 (nothing written) for a curve type or
// conic kind not handled.
int curve_segment_points(void* curve, int curve_type, int n, double* points, double* params);
// Points of an even division of the pcurve's count profile. [out] as above. 0 or -1.
int pcurve_segment_points(gco::pcurve* pc, int n, double* points, double* params);

// [out] *start, *end: conic angles; NURBS pcurve extents when trimmed, else its first and
// last knot; B-spline and Bezier 0 and n - p; any other type 0 and 1.
void curve_param_range(const void* curve, int curve_type, double* start, double* end);

// Samples the pcurve span by span. [out] V, P, F (at least m + 1 entries, those past m 0),
// *m (a multiple of 4). Returns 0; -1 (outputs partly written) for a record that cannot be
// sampled (kind, degree, point count, knots, empty range), a tolerance that is not
// positive, or a failed evaluation. tol: the chordal tolerance; 0 takes the run's surface
// facet tolerance. The derivatives come from each span's polynomial (degrees up to 8).
int sample_nurbs_curve(gco::pcurve* pc, std::vector<double>* V, std::vector<double>* P,
                       std::vector<int>* F, int* m, double tol = 0.0);
// sample_nurbs_curve for a record made for one use: the same table, neither looked up in
// the kept derivatives and tables nor kept there.
int sample_nurbs_curve_once(gco::pcurve* pc, std::vector<double>* V, std::vector<double>* P,
                            std::vector<int>* F, int* m, double tol = 0.0);
// The sampler keeps the derivatives it evaluated for the last few curves (their records
// compared in full) and answers the same calls on an equal curve from them, and gives a
// table it made for an equal curve at the same tolerance and continuity switch again as it
// was; this forgets them (each facetting run starts with it).
void reset_curve_sampling_memo();
// The sampler takes the next knot span without the span search where that search would
// give it, and the turn limit's angle only where the limit may change a step (a bound on
// it shows where it cannot): the same tables. Returns the previous setting; false searches
// every span and takes every angle.
bool set_curve_sampling_shortcuts(bool on);
// The derivatives of a span's samples from its polynomial (degrees up to 8), equal to the
// basis route's within rounding. Returns the previous setting; false takes the basis at
// every sample.
bool set_curve_sampling_span_polys(bool on);
// How often this thread's memo was forgotten: what a facetting run keeps for itself is kept
// only while this stays as it was.
unsigned long curve_sampling_memo_resets();
// The cumulative count of any generator curve: types 2 and 3 m = 1, P = {0, 1},
// V = {0, N} (N from curve_segment_count at the surface facet tolerance; -1 when N <= 0);
// type 6 sample_nurbs_curve; other types 0 with m = 0 and empty arrays. [out] V, P, *m.
int sample_generator_curve(void* curve, int curve_type, std::vector<double>* V,
                           std::vector<double>* P, int* m);

// Raises profile[j] (fractions f[0..nf], nf = 20) to the curve's cumulative count at that
// fraction of its range, walking forwards (direction 1) or backwards (from the far end);
// profile[nf] to at least V[m]. Nothing for m < 1 or an empty range.
void merge_sample_counts(const double* f, double* profile, int nf, const double* P,
                         const double* V, int m, int direction);
// Parameters of the n + 1 whole counts 0..n of the cumulative count. [out] out (n + 1
// values): out[0] = P[0], out[n] = P[m]; a count beyond V[m] gives P[m].
void invert_sample_counts(int m, const double* V, const double* P, int n, double* out);
