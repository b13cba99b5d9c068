#pragma once
// Surface conversions that normalise or replace surface records: degenerate psurface
// sides collapsed to points, ruled surfaces as psurfaces, flat psurfaces and straight
// tabulated cylinders as planes, and a revolution axis fitted to the poles of a psurface.
// They work on records; new records go to the caller, who frees them.
//
// Degenerate-end codes (as get_surface_range_tol gives them): 0 none, 1 the low side
// collapses to a point, 2 the high side, 3 both; the u code concerns the columns of a net
// (u runs along a row), the v code its rows. Planes made here hold a unit normal (a, b, c),
// d = -(normal . org), and unit axes with uvec x vvec = normal.

#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/tcylinder.h"

// Sets the points (x, y, z; weights stay) of each degenerate side to their mean; two
// sides that meet in a corner (both codes 1 or 2) become one point, the mean of both sides'
// points (the corner counted twice). Nothing for a code 3 with the other code nonzero, nor
// for a degree-1 direction of two points whose code is 3.
void collapse_psurface_sides(gco::psurface* s, int ucode, int vcode);

// [out] *out: the ruled psurface between the two generators (curve 1 reversed first when
// jdir is 1). 0; -1 with "Error in conversion of ruled surface to psurface %d" in the run
// log (the caller's record unchanged, *out not to be used).
int convert_rsurface_to_psurface(const gco::rsurface* r, gco::psurface** out);

// Least-squares plane of the control points. [out] *out a new plane when every point lies
// within tol of it. 0; -1 (nothing made) when the normal system is singular (a normal with
// no x component, or components summing to 0), the net is not flat, or the axes fail.
int fit_plane_to_psurface(const gco::psurface* s, gco::plane** out, double tol);
// fit_plane_to_psurface, else the plane of three control points (row 0 column 0, row 1
// column ncols/2, row nrows/2 column 1, or the last row at column ncols/2). 0 with a new
// plane when the net is flat within tol; -1 otherwise (nothing made).
int psurface_to_plane_general(const gco::psurface* s, gco::plane** out, double tol);

// [out] *out: the plane of a tabulated cylinder whose generator and directrix are straight
// two-point strings (origin the generator's start, uvec along it). 0; -1 (nothing made) for
// any other form or parallel directions.
int simplify_tcyl_to_plane(const gco::tcylinder* t, gco::plane** out);

// Fits the axis (point, unit direction; in/out) to the pole points S(umin, vmin) and
// S(umax, vmax) of box (umin, vmin, umax, vmax) that the codes name: with both a low and a
// high pole the direction becomes their join (within tol of the given one), and the axis
// point moves onto the pole. 0 when the axis passes through the poles within tol (also
// when there is no degenerate side, or the surface cannot be evaluated: nothing changed);
// -1 when it does not (axis point and direction unchanged).
int align_srev_axis_to_poles(const gco::psurface* s, double tol, int ucode, int vcode,
                             double axis_point[3], double axis_dir[3], const double box[4]);
