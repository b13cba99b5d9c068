#pragma once
// Analytic surfaces (cylinder, cone, sphere, torus) described again as surfaces of
// revolution: a generator turned through a full turn (angles 0 .. 2 pi) about the surface's
// centre line, for the code that handles only swept surfaces (facetting, the solid fixer).
// The generator is a two-point string (cylinder, cone) or an arc (sphere, torus) in the
// half-plane of the reference axis, so that the new surface at angle v passes through the
// analytic surface's points at its angle v (-v for the reversed axis of a narrowing cone
// without radius), with the normals in the same sense.
//
// Each conversion makes a new srevolution (the caller's, free_srevolution) and never frees
// or replaces the analytic record; it returns 0, or -1 with *out untouched, the record as
// it was and nothing allocated. The axis and reference axis must be longer than 1e-7 and
// not parallel (the sine test of vec_unit_cross at 1e-7).

#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/torus.h"

// Generator from C + r R to C + r R + 5 r A; axis C to C + A.
int cylinder_to_srev(const gco::cylinder* c, gco::srevolution** out);

// Generator of length L along G = sin(angle) R + cos(angle) A from C + r R; L is 5, or for a
// narrowing cone (angle < 0) the distance to the apex when that is below 5. A narrowing cone
// whose radius is below 1e-4 in size gets radius 0 (written back to the record) and a
// generator from the apex C back against A, with the axis reversed (C + A to C).
int cone_to_srev(gco::cone* c, gco::srevolution** out);

// Generator the half circle about C of radius r from C - r A' through C + r R' to C + r A'
// (R' = unit R, A' = the unit part of A at right angles to it); axis C to C + A as stored.
// The record's R becomes R' and its A becomes A'.
int sphere_to_srev(gco::sphere* s, gco::srevolution** out);

// Generator the tube circle about Q = C + M R of radius m (M major, m minor radius) in the
// frame R', A': the whole circle from 0 to 2 pi when M > 1.0001 m, from -pi to pi when
// m < M <= 1.0001 m, else the arc on the side of R between its crossings with the axis line.
// Axis C to C + A as stored; the record's R becomes R' and its A becomes A'. Also -1 for a
// minor radius not above 0 or a tube that does not reach the axis (M <= -m).
int torus_to_srev(gco::torus* t, gco::srevolution** out);

// A straight generator of a converted cone ends at the apex: of its two points the one
// farther from X moves to X, X being the axis line's point nearest the generator line (its
// second point on a tie). The circle cache is dropped. Returns 0; -1 with nothing changed
// when the generator is not a string, the axis or the generator is not one two-point
// section of usable length (get_line_direction, which reports a too-short one), or the two
// lines are parallel.
int snap_cone_generator_to_apex(gco::srevolution* sr);
