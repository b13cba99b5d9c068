#pragma once
// Lines, planes and small dense linear systems. Lines are a point and a direction, planes
// a point and a normal, unless a record is named. Records handed back are new and owned by
// the caller (free with their type's free routine); on failure nothing is allocated.

#include "gco/records/conic.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"

// Intersection (for skew lines: closest approach on the first line) of p1 + t1 d1 and
// p2 + t2 d2. [out] *t1, *t2, point = p1 + t1 d1. Returns 1 when found, 0 (nothing
// written) for parallel or degenerate lines.
int intersect_lines_3d(const double* p1, const double* d1, const double* p2, const double* d2,
                       double* t1, double* t2, double* point);

// [out] out: where the line p + s d meets the plane through q with normal n. 0, or -1
// (out untouched) when |d|^2 or |n|^2 is below 1e-8 or the line is parallel to the plane.
int intersect_line_plane(const double* p, const double* d, const double* q, const double* n,
                         double* out);

// [out] *plane: a new plane record through p0, p1, p2 (normal unit((p1 - p0) x (p2 - p0)),
// org p0, vvec unit(p2 - p0), uvec in the plane perpendicular to it). 0, or -1 (*plane
// untouched, nothing allocated) for coincident or collinear points.
int plane_from_3_points(const double* p0, const double* p1, const double* p2,
                        gco::plane** plane);

// Compares two plane records: 1 when org, uvec and vvec agree within tol coordinate by
// coordinate; 2 the same plane otherwise (parametrised or facing differently); 3 parallel
// and more than tol apart; 0 not parallel (normals beyond 1e-5), or axes degenerate at tol.
int planes_coincide(const gco::plane* A, const gco::plane* B, double tol);

// [out] out: the common point of three planes (points P, unit normals N). 0, or -1 when
// two normals are parallel within 5e-5 or the system is singular (out untouched).
int intersect_3_planes(const double* P1, const double* N1, const double* P2, const double* N2,
                       const double* P3, const double* N3, double* out);

// Gaussian elimination without row exchanges on the augmented n x (n + 1) matrix A (by
// rows, right-hand side last), which it destroys. [out] x: n doubles. 0, or -1 (x
// untouched) when a pivot is too small, n < 1 or an array is missing.
int util_gauss_solve(double* A, int n, double* x);

// The two points of a string of one two-point section. [out] ends (start, end), dir (unit
// end - start). 0; -1 silently for another shape; -1 with a run-log error when the points
// are closer than 1e-5 (ends written, dir untouched).
int get_line_direction(const gco::string* s, double* ends, double* dir);

// [out] *conic: a new circular arc from P0 (angle 0) through P1 to P2, counter-clockwise
// about the normal of P0 P1 P2 (points: nine doubles). 0, or -1 (*conic untouched) for
// collinear or coincident points.
int create_arc_3points(const double* points, gco::conic** conic);

// [out] result: a unit vector perpendicular to dir (the smaller of |x| and |y| zeroed with
// the other two swapped and one negated, unless |z| is no larger: then z is the one
// zeroed). 0, or -1 with the unnormalised result when it is shorter than 1e-10.
int get_perpendicular_vector(const double dir[3], double result[3]);
