#pragma once
// Detailed listings of a face's geometry for the face diagnostics dump: the Bezier patches of
// a psurface with their corner derivatives and the smoothness across their joins, a pcurve
// segment by segment, a plane's coefficients and a sphere's axes. Suspect values are marked
// by a leading '*'. The psurface and pcurve listings go through progress_info; the plane and
// sphere lines are written straight to the progress file.

#include <cstdio>

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"

// Writes a line straight to the progress file (no class prefix, no XML); nothing without a
// file.
void progress_direct(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Knots of a pcurve or of one direction of a psurface in the stored convention (count + degree
// - 1 values): the record's own for kind 'n', uniform ones for 's' and 'z'. Empty for other
// kinds or counts.
struct stored_knots {
  int count = 0;
  double* values = nullptr;  // the record's array, or own
  bool owned = false;
  stored_knots() = default;
  stored_knots(const stored_knots&) = delete;
  stored_knots& operator=(const stored_knots&) = delete;
  ~stored_knots();
};
void pcurve_stored_knots(const gco::pcurve* pc, stored_knots* out);
void psurface_stored_knots(const gco::psurface* s, int dir, stored_knots* out);

// Knot-list check of a stored knot vector of degree p: clamped (first and last distinct knot
// of multiplicity p or more at 1e-8 of the range), then merged at 1e-8, 1e-9, 1e-10 and about
// 1e-11 of the range in turn until no distinct knot has a multiplicity above p.
struct knot_check {
  int clamped = 0;
  int ok = 0;
  double range = 0.0;
  double fraction = 0.0;     // the fraction that succeeded, else the last tried
  int failed_tries = 0;
  double fail_fraction[4] = {0, 0, 0, 0};
  int bad_index = -1, bad_mult = 0;  // first knot above p at the last failed try
  double bad_value = 0.0;
  int count = 0;             // distinct knots of the successful merge
  double* values = nullptr;
  int* mults = nullptr;
  knot_check() = default;
  knot_check(const knot_check&) = delete;
  knot_check& operator=(const knot_check&) = delete;
  ~knot_check();
};
void check_knot_list(const double* knots, int n, int p, knot_check* out);

// Patch corner derivatives, patch edge lengths, coincident boundary ends, knots and the
// derivative differences across patch joins, at derivative equality tolerance tol. Stores the
// psurface's closed flags (psurface_closed_tol) and degenerate codes (psurface_degenerate_ends_tol)
// in the record when it holds none. Returns 0.
int dump_psurface_derivatives(gco::psurface* s, double tol);
// Segment by segment: knots, derivatives and curvature at both ends, lengths and control
// points. With id 0 or more the record is the block's slot id (a slot that is not a pcurve
// writes nothing). May clear the rational flag of a record whose weights are all equal.
void dump_pcurve_structure(gco_block* block, int id, gco::pcurve* pc, double tol);
int dump_plane_coeffs(const gco::plane* pl);
int dump_sphere_axes(const gco::sphere* sp);
