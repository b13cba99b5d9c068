#pragma once
// Whole-curve operations: recognising a pcurve as an arc or a straight segment, reversing
// curves in place (a pcurve together with its sample table), joining two pcurves end to
// start, splitting a curve entity in two, and moving the seam of a closed pcurve.
// Reversals keep the record, the caller's pointer and the GCO id. Nothing here writes to
// the run log.

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"

// [out] *arc: a new arc conic when the pcurve (degree >= 2) lies on one circle within tol
// (closed curves: a full turn). 0; -1 with *arc null otherwise. Free with free_conic.
int pcurve_to_arc(gco::pcurve* pc, double tol, gco::conic** arc);
// [out] *line: a new string of two points (the curve's ends, at its trim) when every
// control point lies within tol of the segment between the end control points, with its
// foot inside the segment. 0; -1 (nothing made) otherwise. Free with free_string.
int pcurve_to_line(gco::pcurve* pc, double tol, gco::string** line);
// [out] *out: a new kind 'n' pcurve, first then second (both trimmed to their extents
// first, on copies), the join knot of full multiplicity. 0; -1 when the degrees differ,
// a trim fails, or the ends (and weights) differ by more than 1e-4. Inputs unchanged.
int join_pcurves(gco::pcurve* first, gco::pcurve* second, gco::pcurve** out);

// In place: control points reversed; kind 'n' knots and extents mirrored about the last
// knot b (C'(s) = C(b - s)); the sample table mirrored the same way instead of dropped.
void reverse_pcurve_with_cache(gco::pcurve** pc);
// In place: the points of the first section reversed (other sections untouched).
void reverse_string(gco::string** s);
// In place: the local frame turned half about its x axis, so the point at -t is the
// former point at t; the angles become (-end, -start).
void reverse_conic(gco::conic** c);
// By the slot's type: conic, string or pcurve reversed in place; other types untouched.
void reverse_curve(gco_slot* slot);
// In place: the u direction of a psurface (rows reversed, 'n' U knots mirrored); the
// cached iso data is dropped.
void reverse_psurface_u(gco::psurface* s);

// Splits the curve entity at gco_id at `param` into itself (first part) and the empty
// slot new_id (second part, a copy of header, relations and attributes). 0; -1 for other
// types, bad ids, or a failed split: the block is then as it was.
int split_curve(gco_block* block, int gco_id, int new_id, double param);
// The per-type splits (pcurve parameter, conic angle, string fraction 0..1 of a single
// two-point segment), with the same contract.
int split_pcurve_copy_part(gco_block* block, int gco_id, int new_id, double param);
int split_conic_copy_part(gco_block* block, int gco_id, int new_id, double param);
int split_line_copy_part(gco_block* block, int gco_id, int new_id, double param);

// Moves the seam of a closed pcurve to the point's foot. [out] *out: a new pcurve starting
// there (parameter 0), or null when the foot already lies at the seam or the trim of the
// doubled curve fails. 0; -1 for an open curve or a failed inversion or join.
int restart_closed_pcurve_at_point(gco::pcurve* pc, const double point[3], gco::pcurve** out);
