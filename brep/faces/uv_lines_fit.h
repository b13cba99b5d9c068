#pragma once
// Straight parameter-space (uv) lines recognised in uv sample lists, uv tangents on the
// boundary of the parameter box, pole-end straightening, and the interior knot lines of a
// surface with the crossings of an edge over them. uv lists are n pairs (u, v); point
// lists n triples. Every pcurve made here is the caller's (free_pcurve).

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Interior C0 knot lines of a surface, per direction: count segments (0 when only one),
// count + 1 values (first knot, interior knots of full multiplicity, last knot).
struct surface_knot_lines {
  int uclosed = 0;
  int vclosed = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};  // umin, vmin, umax, vmax
  int ucount = 0;
  int vcount = 0;
  double* uvalues = nullptr;  // new[]; set only when ucount > 1
  double* vvalues = nullptr;
  double utol = 0.0;  // 2e-7 of the direction's knot range, else 0
  double vtol = 0.0;
};

// A bound, from the (u, v) alone, of the distance between sample i's own surface point and
// the surface point at its (u, v) (uv, 2 values) with coordinate c (0 u, 1 v) set to value,
// whatever the evaluations' rounding. The iso-line tests pass a sample whose bound is below
// the tolerance without evaluating the surface.
struct iso_line_bound {
  double (*distance)(const void* ctx, int i, const double* uv, int c, double value) = nullptr;
  const void* ctx = nullptr;
};

// uv line of constant v (iso_v) or constant u (iso_u) through the first sample, accepted
// when the surface along it stays within tol of the points (or of the edge curve). [out]
// *out. Returns 0; -1 (or the surface evaluation's code) with *out untouched.
int iso_v_uv_line(gco_block* block, int surface_id, int curve_id, const double* points,
                  const double* uv, int n, double tol, gco::pcurve** out);
int iso_u_uv_line(gco_block* block, int surface_id, int curve_id, const double* points,
                  const double* uv, int n, double tol, gco::pcurve** out);

// As iso_v_uv_line (c 1) and iso_u_uv_line (c 0), with the bound tried first: when it passes
// every sample the line is made without evaluating the surface. points may be null; when
// the test then needs them *undecided is set and -1 returned.
int iso_uv_line_bounded(gco_block* block, int surface_id, int curve_id, const double* points,
                        const double* uv, int n, double tol, int c, const iso_line_bound* bound,
                        bool* undecided, gco::pcurve** out);

// uv line with parameter which (1 u, 2 v) fixed to value; interior samples must lie within
// 0.1 of it. [out] *out, *deviation (largest accepted distance; written once the surface has
// been evaluated). Returns 0; -1 (or the evaluation's code) with *out untouched.
int fixed_param_uv_line(gco_block* block, int surface_id, const double* points, const double* uv,
                        int n, int which, double value, double tol, gco::pcurve** out,
                        double* deviation);
int fixed_param_uv_line_no_dev(gco_block* block, int surface_id, const double* points,
                               const double* uv, int n, int which, double value, double tol,
                               gco::pcurve** out);

// Degree-1 line first -> last when n is 2, the list is one point, or it is straight within
// 1e-5. [out] *out. Returns 0; -1 (*out untouched).
int straight_uv_list_line(const double* uv, int n, gco::pcurve** out);

// uv tangent at a uv point A on a side of the box, B its neighbour: T the 3D tangent, eu
// and ev the unit partial directions, lu and lv their lengths. [out] out (2). Returns 0; -1
// when A is not on a side along which the step to B runs (out untouched).
int boundary_uv_tangent(const double* T, const double* eu, const double* ev, const double* A,
                        const double* B, double lu, double lv, const double* box, double* out);

// Sets the free parameter (free_param 1: v, 2: u) of the four end samples (end 0 start,
// 1 end) to the mean of samples 2..4 in from that end, with zero tangent components.
// Returns 0; -1 (nothing changed) with fewer than 10 samples or when the three disagree by
// more than 0.001.
int align_pole_end_params(double* uv, double* tangents, int n, int free_param, int end);

// [out] *lines (any previous arrays are not freed). Returns 0.
int build_surface_knot_lines(gco_block* block, int surface_id, surface_knot_lines* lines);
// Frees the value arrays (count > 1) and nulls them.
void free_fit_arrays(surface_knot_lines* lines);

// Where the edge curve crosses an interior knot line between the samples (ua, va, ta) and
// (ub, vb, tb). [out] *t, uv (2). Returns 1 when found, 0 when there is none or it did not
// converge, -1 when the curve evaluation or the projection fails.
int find_knot_line_crossing(gco_block* block, int surface_id, int curve_id, double ua,
                            double va, double ub, double vb, double ta, double tb,
                            const surface_knot_lines* lines, double* t, double* uv);
