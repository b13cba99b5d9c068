#pragma once
// Evaluation of a psurface for point projection: one (u, v) in, the point and both first
// derivatives out, reusing the knot span of the previous call (span hints). The working
// state (knot arrays and basis buffers) is process-wide and set up once per projection;
// one projection holds it at a time, and a second begin while it is held is refused.
//
// Span hint: per direction, -1 for none, else the index of the first control point whose
// basis function is non-zero in the span (left knot = stored knot hint + degree - 1).
// Result: nine doubles, the point (origin added), dS/du, dS/dv.

#include <vector>

#include "gco/records/psurface.h"
#include "geometry/curves/bspline_eval.h"

// The span search's bounds in a knot vector (m knots, degree d), which depend on the knots
// alone: the knot tolerance b (1e-7 of the range) and the first and last spans a search may
// give by their left knots, lo (0: no usable span) and hi.
struct knot_span_bounds {
  double b = 0.0;
  int lo = 0, hi = 0;
};
knot_span_bounds find_knot_span_bounds(int m, int d, const double* K);

// One direction while the state is held: its span bounds and its last two second-order
// bases. A basis depends only on the knots, the parameter and the span, so a parameter met
// again (a descent step that keeps a coordinate at a side of its box) takes the stored rows.
struct basis_memo {
  knot_span_bounds bounds;
  double t[2] = {};
  int first[2] = {};
  bool full[2] = {};
  int last = 1;              // the slot written last
  std::vector<double> rows;  // two blocks of 3 (d + 1): values, first, second derivatives
};

struct psurface_eval_state {
  const gco::psurface* surf = nullptr;  // the surface set up for; null when free
  const double* U = nullptr;            // working knots: the record's own ('n') or own_u
  const double* V = nullptr;
  int nu = 0;                           // knot counts: ncols + p - 1, nrows + q - 1
  int nv = 0;
  std::vector<double> own_u, own_v;     // uniform knots of kinds 's' and 'z'
  std::vector<double> ubasis, vbasis;   // at least 2 (p + 1), 2 (q + 1): values, derivatives
  basis_memo memo_u, memo_v;            // second-order bases, emptied by psurface_eval_begin
  // The span patches of psurface_point_derivs_by_patch made under this number serve the
  // state's evaluations: a new one at every begin, 0 when free. A caller that knows the
  // net and knots unchanged since an earlier begin may give that begin's number instead.
  unsigned long long patch_epoch = 0;
};
extern psurface_eval_state psurface_eval;

// Takes the working state for s. Returns 0; -1 with "  Unsupported surface" (progress_error)
// for a kind other than 'n', 's', 'z' or an unusable net (state left free); -1 with
// "  Nested NURBS projection refused" when the state is already held (state untouched).
// kept (may be null): the two span bounds an earlier begin found for s's knots (U, V), taken
// instead of searching the knots again; s's fields and knots are as at that begin, so a
// NURBS record is not checked again.
int psurface_eval_begin(const gco::psurface* s, const knot_span_bounds* kept = nullptr);
// Releases the state taken by psurface_eval_begin (nothing when free).
void psurface_eval_end();
// Holds the state for one scope: ok() tells whether begin succeeded; the end runs on
// every return of the scope.
struct psurface_eval_scope {
  explicit psurface_eval_scope(const gco::psurface* s, const knot_span_bounds* kept = nullptr)
      : status(psurface_eval_begin(s, kept)) {}
  ~psurface_eval_scope() {
    if (status == 0) psurface_eval_end();
  }
  psurface_eval_scope(const psurface_eval_scope&) = delete;
  psurface_eval_scope& operator=(const psurface_eval_scope&) = delete;
  bool ok() const { return status == 0; }
  int status;
};

// Span of x in the knot array K (m knots, degree d) and the d + 1 basis values with their
// derivatives up to order n. [out] buffer: (d + 1)(n + 1) doubles, values first, each block
// in control-point order. [in/out] *hint: narrows the search; written with the span found.
// A parameter on an interior knot goes to the span on its left; one within 1e-10 of the
// knot range of an end knot is taken at it; one outside the range is extrapolated with
// the end span. Returns 0; -1 (buffer zeroed) only for a vector without a usable span or
// a parameter that is not a number.
int knot_span_basis_derivs(int m, int d, const double* K, double x, int n, double* buffer,
                           int* hint);
// The same with n = 2 through memo (a direction of the held state): the same bits and hint,
// [out] *rows: the 3 (d + 1) basis values, kept in memo until its next call but one.
// Returns 0 or -1 (rows not set).
int knot_span_second_basis(int m, int d, const double* K, double x, basis_memo* memo,
                           const double** rows, int* hint);

// 1 (default): where the processor has 256-bit vectors, psurface_point_derivs,
// psurface_point_second_derivs and eval_psurface_points sum in four lanes instead of two or
// one, psurface_point_derivs dividing in them too (the same products, sums and quotients, so
// the same bits); 0: never.
extern int psurface_wide_sums;
// Whether the sums run four lanes wide now: the processor has 256-bit vectors and
// psurface_wide_sums allows.
inline bool psurface_sums_wide() { return cpu_has_avx2 && psurface_wide_sums == 1; }

// Point and first derivatives of s at uv with the working state. [in/out] span hints.
// Returns 0; -1 with a run-log error when the state is not set up for s or a knot vector
// has no usable span (result untouched).
int psurface_point_derivs(const double uv[2], const gco::psurface* s, double result[9],
                          int* uhint, int* vhint);

// 1 (default): psurface_point_derivs_by_patch takes the span's polynomial patch where it
// can; 0: it is psurface_point_derivs.
extern int psurface_span_patches;
// psurface_point_derivs for the Newton passes: for degrees up to 3 each way on a processor
// with 256-bit vectors, the span's patch in powers of the parameters' offsets from the
// span's first knots is made once (kept under the state's patch number) and evaluated by
// Horner's rule, without the bases' quotients; the same span and hints, the point and
// derivatives within rounding of psurface_point_derivs'. Elsewhere, and where the span
// or its patch is not the plain one's, psurface_point_derivs itself.
int psurface_point_derivs_by_patch(const double uv[2], const gco::psurface* s,
                                   double result[9], int* uhint, int* vhint);
