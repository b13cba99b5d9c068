#pragma once
// Point inversion on pcurves: for a point P, the parameter of the nearest curve point, the
// foot there and the distance. A coarse search over the curve's sample table
// (pcurve_cache, built on first use) picks a candidate interval; a bracketed Newton
// iteration with false-position and bisection fall-backs refines it on the curve itself.
// Feet are not clamped to the curve's range: a point beyond an open end may get a
// parameter on the curve's polynomial extension. Nothing here writes to the run log.

#include "gco/records/pcurve.h"

// Coarse search. Builds the cache when missing. [out] foot, *param, *dist: the best
// candidate; *bracket: -1 none; 0 or n (sample count) final; 1..n-1 the candidate lies
// between samples bracket-1 and bracket. 0; -1 when the cache cannot be built.
int pcurve_point_inversion_core(gco::pcurve* pc, const double point[3], double tol,
                                double foot[3], double* param, double* dist, int* bracket);

// A few bracketed steps inside sample interval `interval` (samples interval-1, interval)
// of the cache, which must exist. [in/out] *dist: the limit on entry; foot, *param, *dist
// are written only when a point nearer than the limit was found. 0 (also when nothing
// better was found); -1 when an evaluation fails or the arguments are unusable.
int refine_inversion_in_interval(gco::pcurve* pc, const double point[3], int interval,
                                 double foot[3], double* param, double* dist);

// Foot of point on the segment a-b (dim 2 or 3), clamped to the ends. [out] foot,
// *param (0..1), *dist.
void project_point_to_segment_clamped(const double* a, const double* b, const double* point,
                                      int dim, double* foot, double* param, double* dist);

// From this many samples in a curve's table on (8 at first), the inversion keeps the
// evaluations it makes at fixed points inside the table's intervals for the next points
// inverted onto the same curve (while its record and table stay as they were): the same
// values, made once. Curves with span slots keep their intervals' arc bounds the same way.
// Returns the previous count; INT_MAX evaluates every time.
int set_inversion_memo_min_samples(int samples);
// Where a polynomial curve's chords bound its arcs, the inversion passes over the
// refinements and bracket solves whose points cannot come nearer than the best foot so
// far (and a refinement asked again whose outcome is known): the same feet, fewer
// evaluations. Returns the previous setting; false runs them all.
bool set_inversion_arc_bounds(bool on);
// The look at the other sample intervals after a foot is found passes over an interval
// whose chord lies beyond reach by a bound on squares first, without its chord's distance:
// the same intervals passed over, fewer operations. Returns the previous setting; false
// measures every chord.
bool set_inversion_chord_prefilter(bool on);
// Forgets every kept evaluation (a run over one model calls this first, so that nothing
// kept from an earlier run serves it).
void reset_inversion_memos();

// Nearest point. tol (model units) bounds projection values and parameter moves.
// [out] foot, *param, *dist. 0; -1 when the search or an evaluation fails, no change of
// sign is found, or the iteration does not converge (outputs then hold the coarse result).
int pcurve_point_inversion(gco::pcurve* pc, const double point[3], double tol, double foot[3],
                           double* param, double* dist);

// pcurve_point_inversion for a curve made for this one query (a search's scratch record,
// refilled for the next): nothing is kept for later points. The same answer.
int pcurve_point_inversion_once(gco::pcurve* pc, const double point[3], double tol,
                                double foot[3], double* param, double* dist);

// On a closed curve with its trim flag set, a parameter before the trim start is moved on
// by one knot-range period when that lands inside the trim range (1e-4 of it as margin).
// [in/out] *param; the trim flag is as it was afterwards.
void wrap_param_into_trim_range(gco::pcurve* pc, double* param);
