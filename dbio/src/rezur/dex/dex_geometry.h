#pragma once
// Parametric geometry of REZUR 5 parts: GCO curve and surface records from the entity data
// of the Data Exchange heap (dex_file.h).
//
// Every reader takes a found parametric entity (find_parametric_entity) and returns 0 with
// a new record in *out, or -1 with *out untouched after the message named. Coordinates
// (points, control points, radii, half-axes) are divided by the part's unit real;
// weights, angles, directions and parameters are taken as stored. Every field is read
// through the bounded heap accessors: data that runs past the heap, a non-finite value or
// a unit real that is not positive fails the reader without a message.

#include "dbio/src/rezur/dex/dex_file.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"

// Type 11: a point (mode 101).
int rd_point_fd_4x(const parametric_entity& e, gco::point** out);
// Type 21: an arc (mode 200) through P with radius r, in the plane of A and B (made unit;
// a vector shorter than 1e-5 counts as zero), centre P - r A. -1 when A and B span no plane.
int rd_circle_fd_4x(const parametric_entity& e, gco::conic** out);
// Type 22 as a conic: the half ellipse (mode 204, 0 to pi) of centre (P0 + P2) / 2, major
// P0 - P2, minor P1. Form code other than 2: "hybrid conic -> non-ellipse conic NOT
// IMPLEMENTED\n" (information); a P1 weight other than 0: "Error, copy_fdconic_conic non
// zero p1.h\n" (error); a degenerate axis: -1.
int copy_fdconic_conic(const parametric_entity& e, gco::conic** out);
// Type 20: a string of one section, the first two points.
int rd_line_fd_4x(const parametric_entity& e, gco::string** out);
// Type 20 as a curve: a degree-1 pcurve (mode 702) with origin A and points 0 and B - A.
int rd_line_curve_fd_4x(const parametric_entity& e, gco::pcurve** out);
// Type 21 as a curve: the arc of rd_circle_fd_4x as its exact rational pcurve.
int rd_circle_curve_fd_4x(const parametric_entity& e, gco::pcurve** out);
// Type 22 as a curve: a half ellipse (form 2, P1 weight 0) as its rational pcurve, else a
// rational quadratic (mode 702, IGES type = the form code): weights all 1 within 1e-4 give
// a polynomial curve; a middle point at infinity (|h1| <= 1e-5) is split into two spans.
// -1 for a zero end weight.
int rd_conic_curve_fd_4x(const parametric_entity& e, gco::pcurve** out);
// Type 23: mode 702 with the stored knots padded at both ends, or mode 700 (uniform) when
// it has none; a pad that leaves a clamped knot vector one short at each end becomes
// degree - 1. Poles not found, fewer than 2 or than degree + 1, a zero weight of a
// rational curve, or knots too few for the poles: "insufficient bspline data found in _fd
// \n" (error).
int rd_bspline_fd_4x(const parametric_entity& e, gco::pcurve** out);
// Type 30: a psurface (mode 802), poles rearranged from columns to rows; knots padded at
// both ends, or uniform for a knots ID of 0. Pole count not c x r: "fd bsurf control point
// count wrong %d x %d != %d\n"; poles or knots not found, fewer than 4 poles or than
// degree + 1 in a direction, knots too few: "insufficient bsurf data found in _fd \n"
// (both errors).
int rd_bsurface_fd_4x(const parametric_entity& e, gco::psurface** out);
// Types 28, 27, 29: table_index is the surface's entity-table index (its generator's id at
// record byte 28; a ruled surface's second generator's id at byte 20 of the first one's).
// A generator of type 20 (line), 21 (circle), 22 (conic, as a pcurve) or 23 (B-spline).
// An id not in the table: "Error identifying tcyl|srev|first rsur|second rsur generator
// entity\n" (error); another type or a failed generator: "Hybrid Tcylinder|Srevolution|
// Rsurface generator type %d NOT IMPLEMENTED\n" (information).
// Tabulated cylinder (mode 1100): directrix 0 to D, bounds 0 and L (both unscaled).
int rd_tcyl_fd_4x(const parametric_entity& e, int table_index, gco::tcylinder** out);
// Surface of revolution (mode 1300): a full turn about the axis point and direction.
int rd_srev_fd_4x(const parametric_entity& e, int table_index, gco::srevolution** out);
// Ruled surface (mode 1400): corners from both generators' ends, direction flag 1 when the
// data begins with -1; a second-generator id of 0 or less: -1 without a message; ends that
// cannot be evaluated: "Error in processing end points of Rsurface generator curves\n".
int rd_rsurf_fd_4x(const parametric_entity& e, int table_index, gco::rsurface** out);
// Type 26: a plane (mode 2500) through O with normal unit(U x V); the record keeps U and V
// as read (scaled, not made unit). -1 when U and V are parallel.
int rd_plane_fd_4x(const parametric_entity& e, gco::plane** out);
