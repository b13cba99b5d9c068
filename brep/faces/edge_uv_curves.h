#pragma once
// The uv curve of one edge use of a face: a curve in the parameter space of the face's
// surface whose image follows the edge's 3D curve within a tolerance, running in the
// direction of the use.
//
// Conventions shared by every routine here:
// - dirn: the use direction; above 0 keeps the curve's direction, 0 or below reverses the
//   uv curve and swaps the use ends.
// - ends [out]: 6 doubles, the 3D start and end point of the use (the curve's ends, swapped
//   for a reversed use). Written only on success.
// - *out [out]: a new uv pcurve (control points (u, v, 0, w)), the caller's (free_pcurve).
//   Untouched (not freed, not set) on failure.
// - Degenerate-end codes: 0 none, 1 the low side collapses, 2 the high side, 3 both (the
//   u code for the sides u = umin / umax). Pole points: S0 = S(umin, vmin), S1 = S(umax, vmax).
// - Tolerances are 3D distances in model units. Every work array and temporary pcurve is
//   released on every path; the block is unchanged unless a routine says otherwise.

#include "gco/block.h"
#include "gco/records/pcurve.h"

// ---- Exact, pole-line and sampled methods ----------------------------------------------

// Exact uv image of a conic, string or pcurve edge in a plane's (u, v).
// Returns 0; -1 for another curve type ("Error in creation of edge curve " and
// "- unsupported curve type %d"), a failed conversion or mapping.
int create_edge_curve_on_plane(gco_block* block, int plane_id, int curve_id, int dirn,
                               double* ends, gco::pcurve** out);

// Straight uv line along a collapsed side's iso direction for an edge that starts or ends at
// a pole (within tol) and follows an iso line (11 surface points along the line within tol
// of the curve). ucode, vcode: at least one non-zero. Returns 0; -1 when no pole line fits
// or an evaluation fails.
int create_pole_edge_uv_line(gco_block* block, int surface_id, int curve_id, int ucode,
                             int vcode, double tol, int dirn, double* ends, gco::pcurve** out);

// The part of the curve that starts at a pole point it passes near one end (a curve that
// overshoots a pole slightly). [out] *found (0/1); range (2 absolute parameters) written
// only when found. Returns 0; -1 when an evaluation fails (*found 0).
int curve_range_from_pole(gco_block* block, int surface_id, int curve_id, int ucode,
                          int vcode, double tol, int* found, double range[2]);

// Sampled method for conics and strings (and a pcurve substituted in the curve's slot):
// plane map, pole line, else samples projected and fitted within tol in up to twelve passes
// of refinement. A string's samples cover every segment of its first section.
// Returns 0; -1 on failure ("could not allocate enough memory" when the work arrays
// cannot be had; the steps called write their own messages otherwise).
int create_edge_curve_uv_sampled(gco_block* block, int surface_id, int curve_id, int dirn,
                                 double tol, double* ends, gco::pcurve** out);

// As create_edge_curve_uv_sampled with the settings for pcurve edges (breaks at the
// distinct knots, tolerance doubled later). Returns 0; -1.
int create_edge_curve_uv_pcurve(gco_block* block, int surface_id, int curve_id, int dirn,
                                double tol, double* ends, gco::pcurve** out);

// uv of count ordered 3D points (3 doubles each; not changed): a walk from a corner of a
// psurface, else walks out from the middle of the list both ways; then a point whose foot
// lies over a hundred tolerances and a hundred times farther off than the nearest point's
// is projected again from its neighbour's uv (outward from that nearest point) and keeps
// the nearer foot.
// [out] surface (9 per point: point, dS/du, dS/dv), uv (2 per point), in input order.
// Returns 0; -1 when a projection fails (outputs partly written).
int project_samples_to_surface(const double* points, int count, gco_block* block,
                               int surface_id, double tol, double* surface, double* uv);

// A psurface has nothing past its knot range, but a point beyond a corner or an open side
// (within its edge's tolerance) projects onto the extension: each of the N samples beyond an
// open side by more than a hair (1e-9 of the range) goes onto it, its surface entry (9
// doubles) made again. Any other surface: nothing changed. Returns 0; -1 when an image fails.
int keep_psurface_samples_in_box(gco_block* block, int surface_id, int N, double* surface,
                                 double* uv);

// ---- Alternate methods (fixed tolerances; none taken from the caller) ------------------

// The sampled method fitted to 5e-5 (projection 5e-6 / unit factor, snapping 1e-5), for a
// conic, or a string whose own method failed. Returns 0; -1.
int create_edge_curve_uv_conic_alt(gco_block* block, int surface_id, int curve_id, int dirn,
                                   double* ends, gco::pcurve** out);

// As create_edge_curve_uv_conic_alt for a pcurve; when refinement is exhausted the samples
// are fitted once more with forcing (every span passes) and the failed spans' distances are
// logged. Returns 0; -1.
int create_edge_curve_uv_pcurve_alt(gco_block* block, int surface_id, int curve_id, int dirn,
                                    double* ends, gco::pcurve** out);

// Degree-1 uv polyline through the projections of 4 samples per span of the curve (no
// tolerance test): knots 0 .. N - 1, untrimmed. Returns 0; -1 when the curve cannot be
// evaluated or the samples cannot be projected.
int project_edge_curve_uv(gco_block* block, int surface_id, int curve_id, int dirn,
                          double* ends, gco::pcurve** out);

// The forced last resort of create_edge_curve_uv_pcurve_alt: fit_uv_hermite_segments once
// with make_face_force and edge_fit_forcing both 1 (restored after that one fit), then for
// every sample of each span flagged in failed (S = (N - 1) / m flags) the distance of the
// fitted image from the edge curve is written through progress_info. The report never
// changes the result: a sample whose distance cannot be evaluated is left out of it.
// [out] *out. Returns 0; -1 when the fit fails (*out untouched).
int fit_uv_edge_curve_forced(gco_block* block, int surface_id, int curve_id, const double* uv,
                         const double* derivs, const double* surface, const double* curve,
                         const double* params, int N, int m, double tol, int relax, int pass,
                         gco::pcurve** out, const int* failed);

// ---- Dispatch, strings and pole snapping -----------------------------------------------

// Main dispatcher by the curve's type: conic sampled; string by its own method, then
// sampled; pcurve create_edge_curve_uv_pcurve. Another type: "Error in creation of edge
// curve " and "- unsupported curve type %d", -1. Returns 0 with the uv curve, else non-zero.
int create_edge_curve_uv(gco_block* block, int surface_id, int curve_id, int dirn, double tol,
                         double* ends, gco::pcurve** out);

// Alternate dispatcher: conic create_edge_curve_uv_conic_alt; string by its own method,
// then the conic alternate; pcurve create_edge_curve_uv_pcurve_alt, then
// project_edge_curve_uv ("  - Alternate method OK, ignore last error(s)" when that
// succeeds). Another type: the two error lines, -1. Returns 0, else non-zero.
int create_edge_curve_uv_alt(gco_block* block, int surface_id, int curve_id, int dirn,
                             double* ends, gco::pcurve** out);

// A string edge: its first section sampled densely over all its points (21, 51, 101, ...
// 451 samples), projected, and fitted by a cubic B-spline that must have fewer control
// points than half the samples. Returns 0; -1 (also for a closed string).
int create_edge_curve_uv_string(gco_block* block, int surface_id, int curve_id, int dirn,
                                double* ends, gco::pcurve** out);

// Second attempt for a pcurve edge on a surface with a collapsed side: a copy of the pcurve
// whose end control points lying within snap_tol of a pole point are moved onto it (gap
// below a tenth of its length and a fifth of its end leg), fitted by
// create_edge_curve_uv_sampled within fit_tol. The curve's slot holds the copy only during
// the call and gets its own pcurve back on every path. Returns 0, else non-zero.
int fix_edge_curve_ends_uv(gco_block* block, int surface_id, int curve_id, int dirn,
                           double snap_tol, double fit_tol, double* ends, gco::pcurve** out);
