#pragma once
// Surface-pair classifiers of the solid fixer for tcylinders (against srevolutions, planes
// and each other) and psurfaces (against each other). Conventions as srev_classify.h; in
// addition a tcylinder's u runs along its generator and its v along its sweep (unit
// direction from get_tcyl_axis), a plane strip is a tcylinder whose generator is a
// one-segment string (normal unit(sweep x generator)), and a circular tcylinder has an arc
// generator. Every projection finds its own start and minds closed directions unless a
// routine says otherwise. In the tcylinder-srevolution routines *a belongs to the
// tcylinder and *b to the srevolution. Pure apart from three trace lines (written while
// fix_debug is on) that mark the combinations they do not handle.

#include "gco/block.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"

// Tcylinder T against srevolution S: 1 a circular tcylinder and a coaxial cylinder-like
// srevolution of its radius; otherwise the results of the routines below (2 to 7), 0 no
// relation.
int classify_tcyl_srev(gco::tcylinder* T, gco::srevolution* S, double tol, double* a,
                       double* b);
// T ruled against S: 3 touching along a ruling parallel to a cylinder-like S's axis (*a the
// distance along T's generator line from its first point, or T's u; *b the meridian's v);
// strip_arc_srev_contact or strip_cylinder_contact for a plane strip; 0 otherwise.
int tcyl_srev_ruled_contact(gco::tcylinder* T, gco::srevolution* S, double tol, double* a,
                            double* b);
// Circular T against S with a conic generator: 2 coaxial and touching along a circle (*a
// T's v, *b S's u); 5 a sphere inside an equal-radius cylinder; 7 a torus met by an
// equal-radius cylinder whose axis crosses the torus axis at right angles; 0 otherwise.
int arc_tcyl_srev_contact(gco::tcylinder* T, gco::srevolution* S, double tol, double* a,
                          double* b);
// Plane strip T against S with an arc generator: 5 when the strip touches the arc's
// surface where its normal runs along the axis (*b the arc angle of the contact); else 0.
int strip_arc_srev_contact(gco::tcylinder* T, gco::srevolution* S, double tol, double* b);
// Plane strip T against a cylinder-like S, touching along a line: 4 when T's generator is as
// parallel to the axis as S's (*a T's v, *b S's v of the contact), 6 when not (*a 0); else 0.
int strip_cylinder_contact(gco::tcylinder* T, gco::srevolution* S, double tol, double* a,
                           double* b);

// Does the plane hold the tcylinder's ruling through the two vertices (gco ids)? 1 with
// [out] *param the ruling's u; 0 no; -1 when the sweep or the plane normal cannot be had.
int tcyl_plane_ruling(gco::tcylinder* tc, const gco::plane* pl, double tol, gco_block* block,
                      int vertex1, int vertex2, double* param);

// Two tcylinders by generator and sweep: 1 identical, 2 same generator and sweep line with
// another sweep range, 3 related generators (or reversed sweeps), 4 unrelated generators
// on parallel sweeps, 0 otherwise (also for generators of different curve types).
int classify_tcyl_pair(const gco::tcylinder* T1, const gco::tcylinder* T2, double tol);
// Two tcylinders in contact: 5 a plane strip touching a circular one (angle on the conic,
// fraction along the strip's line), 4 generators ending on a common ruling (their range
// ends), 6 or 7 a plane strip holding an end of the other's generator (7 when T1 is the
// strip). [out] *a on T1, *b on T2. 0 none; -1 when a frame cannot be formed.
int classify_tcyl_contact(gco::tcylinder* T1, gco::tcylinder* T2, double tol, double* a,
                          double* b);
// 5 when the rulings at generator parameters p1 on T1 and p2 on T2 coincide (parallel
// sweeps), else 0.
int tcyl_rulings_coincide(gco::tcylinder* T1, gco::tcylinder* T2, double tol, double p1,
                          double p2);

// Psurfaces A and B along an edge of iso form fa on A and fb on B (0 to 6): 10 identical;
// for two boundary forms (1 to 4) 1 the boundary rows match point for point with matching
// knot spacing, 2 they match with other knots or another count or degree, 3 they share a
// corner only, 4 no corner; 4 when only one form is a boundary; 0 no relation (also when
// both forms are inner iso-lines, which name no boundary row, or the rows differ inside).
int classify_psurf_pair(const gco::psurface* A, const gco::psurface* B, int fa, int fb,
                        double tol);
// 10 when the sizes, degrees, knots (within 1e-6 of A's range), control points and origins
// (within tol, weights not compared) agree; else 0.
int psurfaces_identical(const gco::psurface* A, const gco::psurface* B, double tol);

// [out] corners: twelve doubles, the model positions of the control points at (umin,
// vmin), (umax, vmin), (umin, vmax), (umax, vmax). Returns 0; -1 for an empty net
// (untouched).
int get_psurface_corner_points(const gco::psurface* ps, double corners[12]);
