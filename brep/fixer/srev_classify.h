#pragma once
// Surface-pair and curve-pair classifiers of the solid fixer: srevolutions against planes
// and each other, and the conic, string and pcurve comparisons the tcylinder classifiers
// and the surface solvers build on. Pure: they read the records and write only their
// out-parameters; nothing goes to the run log.
//
// Shared conventions:
// - A straight line of a string is a string of one section with two points
//   (get_line_direction); an srevolution's axis must be one, else the routine finds no
//   relation.
// - A conic's frame: centre C = orient x vertex (each coordinate the dot product of vertex
//   with one row), axes X, Y, Z the columns of orient, Z its plane's normal.
// - A plane's normal is unit(uvec x vvec).
// - "Within tol" is |difference| <= tol, "apart" is |difference| > tol; points are
//   compared coordinate by coordinate.
// - An srevolution's u runs along its generator, its v is the angle about its axis.
// Every failing service ends a classifier with its code for no relation: 0, or -1 for
// srev_line_radius, srev_generators_match and pcurve_generators_match.

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"

// Does the plane touch the srevolution along a whole iso-line? 1: along a meridian of a
// straight generator ([out] *param its angle v); 2: along a circle of a conic generator
// ([out] *param the generator parameter u of that circle); 0 neither.
int classify_srev_plane(gco::srevolution* s, const gco::plane* pl, double tol, double* param);

// Relation of two srevolutions: 1 identical, 2 same surface with another angle range, 3
// coaxial with related generators, 4 unrelated on related axes, 14 same surface by another
// generator, or classify_srev_tangency's 0, 5, 6, 7 when the axes are unrelated (only then
// are *pa and *pb written).
int classify_srev_pair(gco::srevolution* A, gco::srevolution* B, double tol, double* pa,
                       double* pb);

// [out] *radius: distance of a straight generator parallel to the axis from the axis.
// Returns 0; -1 for another generator or axis, or a failed inversion (untouched).
int srev_line_radius(const gco::srevolution* s, double tol, double* radius);

// 1 identical, 2 same centre and plane but another orientation or extent, 3 moved along
// the common normal and otherwise identical, 4 moved and turned or with another extent, 0
// unrelated (kinds, radii or planes differ).
int classify_conic_pair(const gco::conic* K1, const gco::conic* K2, double tol);
// Two one-segment strings: 1 same points, 2 collinear, 3 parallel and apart (either sense),
// 0 otherwise. Other shapes: 1 when every section matches point for point, else 0.
int classify_string_pair(const gco::string* S1, const gco::string* S2, double tol);
// 1 identical, 2 the same net, weights and knot spacing but other extents, first knots or
// origin split, 0 otherwise.
int classify_pcurve_pair(const gco::pcurve* P1, const gco::pcurve* P2, double tol);

// Srevolutions on unrelated axes, one with an arc generator and the other with a straight
// one: 5 a torus-like arc touched along a circle, 6 a sphere-like arc touched along a
// circle, 7 a sphere met by a line srevolution whose axis is not parallel to its own.
// [out] *pa, *pb: each srevolution's own parameter of the contact. 0 for any other pair.
int classify_srev_tangency(gco::srevolution* A, gco::srevolution* B, double tol, double* pa,
                           double* pb);

// 0 when the two srevolutions describe one surface (axes related, generators matching
// point for point along the axes), else -1.
int srev_generators_match(const gco::srevolution* A, const gco::srevolution* B, double tol);
// 0 when the control points of A and B lie at the same axis parameters and distances from
// the given axis, with equal weights and knot spacing; else -1.
int pcurve_generators_match(const gco::pcurve* A, const gco::pcurve* B, const gco::string* axis,
                            double tol);

// string_point_inversion on a copy of point: [out] foot, *param, *dist. Its result.
int invert_point_on_string(const double point[3], const gco::string* s, double foot[3],
                           double* param, double* dist);

// Helpers shared with the tcylinder classifiers.
// [out] C, X, Y, Z of a conic's frame (any may not alias).
void fixer_conic_frame(const gco::conic* c, double C[3], double X[3], double Y[3], double Z[3]);
// Distance of p from the infinite line through a0 and a1.
double fixer_point_line_distance(const double p[3], const double a0[3], const double a1[3]);
