#pragma once
// Fitting of a uv curve to the uv samples of an edge use within a 3D tolerance: an iso
// line when one fits, else one cubic Hermite span per m sample intervals, with the spans
// that miss flagged so that the caller can refine them and try again.
//
// Sample layout (uv_fit_samples): B break parameters, S = B - 1 spans of m intervals,
// N = m S + 1 samples; sample j of span s has index s m + j. Per sample: parameter (1),
// curve point and dC/dt (6), surface point, dS/du, dS/dv (9), uv (2), uv derivative (2).
// One failed flag per span (0 fits, -1 failed).

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "brep/faces/uv_lines_fit.h"

// Run-wide forcing flag of the face boundary driver: while it and the make_face_force
// option are both 1 every span passes. Whoever sets it restores it after the forced fit.
extern int edge_fit_forcing;

struct uv_fit_samples {
  std::vector<double> breaks;   // B
  std::vector<double> params;   // N
  std::vector<double> curve;    // 6 N
  std::vector<double> surface;  // 9 N
  std::vector<double> uv;       // 2 N
  std::vector<double> derivs;   // 2 N
  std::vector<int> failed;      // B - 1
  // Copies of the first pass's curve points (3), surface points (3) and uv (2) per sample.
  std::vector<double> saved_curve, saved_surface, saved_uv;
  int max_spans = 0;  // refinement refuses to go beyond this many spans (0: no limit)
};

// Number of samples of the record (params.size()).
inline int uv_fit_sample_count(const uv_fit_samples& s) { return (int)s.params.size(); }

// An iso (constant u or v) line through the samples, tried before any fitting. points: the
// surface points (3 per sample). [out] *out. Returns 0; -1 when no iso line fits.
int fit_uv_iso_line(gco_block* block, int surface_id, int curve_id, const double* points,
                    const double* uv, int N, double tol, gco::pcurve** out);

// As fit_uv_iso_line with the bound tried first in each iso-line test (see
// iso_uv_line_bounded). points may be null: 1 when the outcome needs them (nothing made).
// Returns 0, -1 as fit_uv_iso_line.
int fit_uv_iso_line_bounded(gco_block* block, int surface_id, int curve_id, const double* points,
                            const double* uv, int N, double tol, const iso_line_bound* bound,
                            gco::pcurve** out);

// Cubic Hermite spans from the span ends' uv and uv derivatives; interior samples tested
// through the partials. relax > 0 widens the tolerance to a tenth of the worst gap between
// curve and surface sample. [out] *out: the C1 (C0 at corners) cubic pcurve, or the
// straight line of a straight list; failed: S flags (untouched for a straight list).
// Returns 0; -1 when a span failed (no curve) or an evaluation failed.
int fit_uv_hermite_segments(const double* uv, const double* derivs, const double* surface,
                            const double* curve, const double* params, int N, int m, double tol,
                            int relax, int pass, gco::pcurve** out, int* failed);

// The exact measures of one sampled run (one surface and curve, records unchanged): a later
// pass fits the spans that passed before to the same uv at the same tolerance and asks the
// same evaluation and projections, so it takes the square distance kept from the first. Only
// measures that succeeded and wrote nothing to the run log are kept. Keys are bit patterns.
struct reproj_error_memo {
  struct key {
    uint64_t u, v, tol;
    bool operator==(const key&) const = default;
  };
  struct key_hash {
    size_t operator()(const key& k) const {
      return (size_t)((k.u * 0x9E3779B97F4A7C15ull) ^ (k.v * 0xC2B2AE3D27D4EB4Full) ^ k.tol);
    }
  };
  gco_block* block = nullptr;
  int surface_id = -1, curve_id = -1;
  std::unordered_map<key, double, key_hash> kept;
};

// 1 (default): fit_uv_hermite_segments_reproj uses the memo it is given; 0: every measure is
// made (tests compare the two).
extern int reproj_error_memo_on;

// As fit_uv_hermite_segments; a sample that misses is measured again exactly (surface at the
// fitted uv against the surface image of the nearest curve point) before it fails. memo (may
// be null): measures kept from earlier fits of the same run.
int fit_uv_hermite_segments_reproj(gco_block* block, int surface_id, int curve_id,
                                   const double* uv, const double* derivs,
                                   const double* surface, const double* curve,
                                   const double* params, int N, int m, double tol, int relax,
                                   int pass, gco::pcurve** out, int* failed,
                                   reproj_error_memo* memo = nullptr);

// 0 when every failed span (at most two) is an end span whose end sample lies within dist
// of a collapsed side; else -1.
int spans_failed_at_poles(const double* uv, int N, int nfailed, const int* failed, int B,
                          double dist, int ucode, int vcode, const double* box);

// Splits every failed span (into m spans in passes 0-2 with factor 4, else halves, a new
// sample on a knot line where one crosses), evaluating and projecting the new samples.
// [in/out] samples (breaks, params, curve, surface, uv; derivs and failed resized, flags 0).
// Returns 0; -1 with the samples unchanged when a new sample cannot be evaluated or
// projected or the span limit would be passed.
int refine_uv_spans(gco_block* block, int surface_id, int curve_id, int pass, int factor,
                    uv_fit_samples* samples, int m, const surface_knot_lines* lines);

// Writes the saved samples, the surface and the curve to the run log when DEBUG_FIX_SOLID
// is set to anything but "OFF".
void dump_uv_fit_failure(gco_block* block, int surface_id, int curve_id, const double* curve_pts,
                         const double* surface_pts, const double* uv, int count);
