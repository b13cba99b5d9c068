#pragma once
// Edge curves reset to run exactly between two moved end points in a given direction, and a
// single Bezier segment refined onto the knot vector of the psurface side it replaces. The
// surface solvers call these after moving an edge's ends or before fitting a side.
//
// End points are six doubles (start, then end); the direction is the one the curve must
// have at its start.

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"

// The first two points of the first section become the start and the end point (dir not
// read). Returns 0; -1 when the string has no section of two points or more (unchanged).
int set_string_end_points(gco::string* s, const double ends[6], const double dir[3]);

// The extents become the parameters of the two end points, and the pcurve is reversed when
// its tangent at the start point runs against dir (the extents carried along; the trim flag
// is not changed). Returns 0; -1 (unchanged) when a projection or the tangent fails, or the
// points come in decreasing order while the tangent already agrees with dir.
int trim_pcurve_to_points(gco::pcurve* pc, const double ends[6], const double dir[3]);

// The angles become those of the two end points (the end one turn on when it would come
// before the start); the conic is reversed first when its tangent at the start point runs
// against dir. Returns 0; -1 (unchanged) when an inversion or the tangent fails.
int trim_conic_to_points(gco::conic* c, const double ends[6], const double dir[3]);

// Inserts the interior knots of target (a knot array of a degree-p curve with n points, in
// the record's form: n + p - 1 values, ends p-fold) into the curve of homogeneous points
// (x w, y w, z w, w) and knots (record form), one copy at a time by Boehm's insertion; a
// target knot of multiplicity m goes in m times. From one Bezier segment over the target's
// range the curve ends with n points and the target's knots. The arrays must have room for
// n points and n + p - 1 knots. Returns 0.
int refine_curve_to_knots(int p, int n, double* points, double* knots, const double* target);
