#pragma once
// Fitting one boundary row of a psurface's control net onto another surface, and the
// changes of the net the fit needs: knots inserted in one parameter, the degree raised,
// and the boundary row replaced by given points.
//
// Forms 1 and 2 are column 0 and the last column (the row runs along v: nrows points, v
// degree, V knots), forms 3 and 4 row 0 and the last row (along u). Knot arrays hold
// point count + degree - 1 values, as in the psurface record.

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

// Tag value of a boundary pcurve's massage_tag that makes its massage_surface the target
// surface of the fit.
constexpr int kMassageSurfaceTag = 1012;

// Inserts nknots new knots (multiplicity 1 each) into ps in the boundary's parameter, then
// writes points (count x 3, absolute) and weights into the boundary of form `form`. With
// new knots, count must be the parameter's point count plus nknots. Returns 0; -1 with the
// record untouched when the counts do not agree, the form is not 1 to 4, the record is
// not a NURBS psurface or an insertion fails. "Using fix_psurf_to_points" goes through
// progress_info while fix_debug is on.
int fix_psurf_to_points(gco::psurface* ps, int form, const double* points, const double* weights,
                        int count, const double* new_knots, int nknots);

// Fits the boundary row (n points absolute, changed in place; weights; degree p; knots of
// n + p - 1 values; rational flag) onto the surface named by the tag of boundary pcurve
// `boundary` (none: onto the pcurve itself), level by level from `level` (callers pass 1),
// with tolerance tol. On success the row and the knots it needed are written into ps
// (fix_psurf_to_points). Returns 0; -1 when a projection fails, the pcurve's end tangents
// cannot be had, or the last level still misses the surface inside the pcurve's range (ps
// unchanged); the sum of statuses of a failed row knot insertion.
int massage_psurf_edge_to_surface(gco_block* block, gco::psurface* ps, int form,
                                  gco::pcurve* boundary, double tol, int n, int p,
                                  const double* knots, double* points, const double* weights,
                                  int rational, int level);

// Raises ps's degree in parameter dir (1 u, any other v) by k. The record keeps its
// identity; its net and knot array are replaced. Returns 0; -1 with ps unchanged for an
// empty or non-NURBS record, k < 0, or when memory runs out.
int raise_psurf_degree(gco::psurface* ps, int dir, int k);

// Inserts count knots with their multiplicities, in the given order, into the psurface at
// *slot_ps in u (or v). On success the old record is freed and *slot_ps holds a new one.
// Returns 0; -1 with the record unchanged for a kind other than 'n', a multiplicity above
// the degree, or a failed insertion.
int psurf_insert_u_knots(gco::psurface** slot_ps, const double* knots, const int* mults,
                         int count);
int psurf_insert_v_knots(gco::psurface** slot_ps, const double* knots, const int* mults,
                         int count);
