/*
 * Rebuilds conics, strings and pcurves as newly allocated pcurves, mostly by sampling the curve
 * span by span and fitting one Bezier to each span. conic_samples or pcurve_samples first fills a
 * span_samples completely: points, end tangents, local parameters and bounds. Either
 * degree_search, which raises the order to meet a tolerance, or assemble, which takes a fixed
 * order, then turns it into a pcurve. Strings and non-rational pcurves need no fit, so their
 * points are carried over directly. The two dispatchers at the end choose the route by curve type,
 * and the arc route takes its degree from a table that also depends on the global units factor.
 */
#include "geometry/curves/curve_to_pcurve.h"

#include <cmath>
#include <vector>

#include "framework/options.h"
#include "geometry/curves/bezier_fit.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/knots.h"

namespace {

// Order is degree + 1, so the search ends at degree 9. The trial buffer in degree_search is sized
// by this value, so the loop must not go past it.
constexpr int kMaxOrder = 10;

// Samples of n spans, m per span sharing their boundaries, with each span's end tangents
// (six doubles per span, already scaled to the span's local parameter).
struct span_samples {
  int n = 0;
  int m = 0;
  // Neighbouring spans share their boundary point: with n = 2 and m = 16 there are 31 points, and
  // span 1 starts at point 15.
  std::vector<double> Q;  // 3 * ((m - 1) n + 1)
  std::vector<double> T;  // 6 n
  std::vector<double> t;  // m local parameters 0..1
  // The n + 1 span boundaries in the curve's own parameter, angles for a conic and knot values for
  // a pcurve, whereas t is local to a span.
  std::vector<double> bounds;
};

// Spans are sampled at equal steps, so one set of local parameters serves all of them. It depends
// on m, which must be set first.
void local_params(span_samples& s) {
  s.t.resize(s.m);
  for (int i = 0; i < s.m; ++i) s.t[i] = (i == s.m - 1) ? 1.0 : double(i) / (s.m - 1);
}

// Span l begins l * (m - 1) points into Q, not l * m, because of the shared boundaries. ctrl needs
// room for 3 * order doubles.
int fit_span(const span_samples& s, int l, int order, double* ctrl) {
  return fit_bezier_to_points(&s.Q[3 * l * (s.m - 1)], s.m, s.t.data(), &s.T[6 * l],
                              &s.T[6 * l + 3], 3, order, ctrl);
}

// Every span at one order; the fit's result is not looked at (orders of 4 and more
// always give the fixed points).
gco::pcurve* assemble(const span_samples& s, int order) {
  std::vector<double> ctrl(3 * order * s.n);
  for (int l = 0; l < s.n; ++l) fit_span(s, l, order, &ctrl[3 * order * l]);
  return pcurve_from_bezier_spans(s.n, order - 1, ctrl.data(), s.bounds.data());
}

// Raises the order from 4 until every span lies within tol (at most order 10), then
// fits every span again at the order reached.
int degree_search(const span_samples& s, double tol, gco::pcurve** out) {
  // The order is kept from span to span and never lowered, since the resulting pcurve has a single
  // degree. A span accepted at order 4 is therefore fitted again if a later one needs 6.
  int order = 4;
  std::vector<double> ctrl(3 * kMaxOrder);
  for (int l = 0; l < s.n; ++l) {
    for (;;) {
      if (fit_span(s, l, order, ctrl.data()) != 0) return -1;
      double dev = 0.0;
      bezier_max_deviation(&s.Q[3 * l * (s.m - 1)], s.m, s.t.data(), 3, order, ctrl.data(),
                           &dev);
      // At order 10 the span is accepted whatever its deviation, which is what ends the loop.
      if (dev > tol && order < kMaxOrder) {
        ++order;
        continue;
      }
      break;
    }
  }
  // The trial control points are dropped here; they may belong to different orders, and assemble
  // needs all spans at the same one.
  gco::pcurve* pc = assemble(s, order);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

// Conic samples: m per span at normalised parameters, tangents at the span boundaries.
int conic_samples(const gco::conic* c, int n, int m, span_samples& s) {
  s.n = n;
  s.m = m;
  const int N = (m - 1) * n + 1;
  std::vector<double> params(N);
  // The last parameter is set to exactly 1 so that rounding can't move the sampled end point.
  for (int i = 0; i < N; ++i) params[i] = (i == N - 1) ? 1.0 : double(i) / (N - 1);
  s.Q.resize(3 * N);
  if (eval_conic_points(c, N, params.data(), 1, s.Q.data()) != 0) return -1;
  std::vector<double> bp(n + 1), T(6 * (n + 1));
  for (int j = 0; j <= n; ++j) bp[j] = (j == n) ? 1.0 : double(j) / n;
  if (eval_conic_tangents(c, n + 1, bp.data(), 1, T.data()) != 0) return -1;
  // Chain rule: a derivative by angle times the span's angle width is the derivative by the local
  // parameter 0..1. A half turn in 2 spans gives a factor of pi / 2.
  const double scale = (c->end_angle - c->start_angle) / n;
  s.T.resize(6 * n);
  for (int l = 0; l < n; ++l)
    for (int i = 0; i < 3; ++i) {
      // Each boundary has six doubles in T, and the tangent is the second triple. Boundary l gives
      // the start of span l and boundary l + 1 its end, so inner tangents serve two spans.
      s.T[6 * l + i] = T[6 * l + 3 + i] * scale;
      s.T[6 * l + 3 + i] = T[6 * (l + 1) + 3 + i] * scale;
    }
  s.bounds.resize(n + 1);
  const double delta = (c->end_angle - c->start_angle) / n;
  for (int l = 0; l <= n; ++l)
    s.bounds[l] = (l == n) ? c->end_angle : c->start_angle + l * delta;
  local_params(s);
  return 0;
}

// Samples of a kind 'n' pcurve, spans at its distinct knots.
int pcurve_samples(gco::pcurve* pc, int m, span_samples& s) {
  int count = 0;
  double* dk = nullptr;
  // The knot array holds npoints + degree - 1 values, for example 6 for a cubic with 4 points. The
  // returned array is released here on both paths.
  get_distinct_knots(pc->knots, pc->npoints + pc->degree - 1, pc->degree, &count, &dk);
  if (count < 2 || !dk) {
    delete[] dk;
    return -1;
  }
  s.bounds.assign(dk, dk + count);
  delete[] dk;
  s.n = count - 1;
  s.m = m;
  const int N = (m - 1) * s.n + 1;
  std::vector<double> params(N);
  for (int l = 0; l < s.n; ++l) {
    const double a = s.bounds[l], step = (s.bounds[l + 1] - a) / (m - 1);
    // u restarts from the knot in each span, so the rounding of the repeated additions doesn't
    // carry over and each span begins exactly on its knot.
    double u = a;
    for (int j = 0; j < m - 1; ++j) {
      params[l * (m - 1) + j] = u;
      u += step;
    }
  }
  params[N - 1] = s.bounds.back();
  s.Q.resize(3 * N);
  // The flag 0 goes with real knot values; conic_samples passes 1 with parameters normalised to
  // 0..1.
  if (eval_pcurve_points(pc, N, params.data(), 0, s.Q.data()) != 0) return -1;
  std::vector<double> T(6 * count);
  if (eval_pcurve_tangents(pc, count, s.bounds.data(), 0, T.data()) != 0) return -1;
  s.T.resize(6 * s.n);
  for (int l = 0; l < s.n; ++l) {
    const double len = s.bounds[l + 1] - s.bounds[l];
    for (int i = 0; i < 3; ++i) {
      s.T[6 * l + i] = T[6 * l + 3 + i] * len;
      s.T[6 * l + 3 + i] = T[6 * (l + 1) + 3 + i] * len;
    }
  }
  local_params(s);
  return 0;
}

// q is the widest angle step for one span. For kind 'p' the count starts at 1 and grows by one
// when the range crosses 0 and for each side reaching past 2 * hmajor: with hmajor 1, the range
// -3..3 gives 4.
int conic_span_count(const gco::conic* c, double q) {
  const double s = c->start_angle, e = c->end_angle;
  double n;
  switch (c->type) {
    case 'a':
    case 'e':
    case 'h':
      n = std::trunc((e - s) / q + 1.0);
      break;
    case 'p':
      n = (s * e < 0.0) ? 2 : 1;
      if (s < -2.0 * c->hmajor) n += 1;
      if (e > 2.0 * c->hmajor) n += 1;
      break;
    default:
      return -1;
  }
  // Tested before the cast, because converting a non-finite or far too large double to int is
  // undefined. A reversed range of kinds 'a', 'e' and 'h' gives n below 1 and is refused as well.
  if (!std::isfinite(n) || n < 1 || n > 10000) return -1;
  return static_cast<int>(n);
}

// Copy of a non-rational pcurve for the dispatchers; kinds 's'/'z' keep their kind and get
// their uniform knots.
int copy_polynomial(gco::pcurve* pc, gco::pcurve** out) {
  gco::pcurve* cp = copy_pcurve(&pc);
  if (!cp) return -1;
  if ((cp->kind == 's' || cp->kind == 'z') && cp->npoints > 0 && cp->degree > 0) {
    // The guard above keeps this size positive; 5 points of degree 3 give 7 knots.
    const int m = cp->npoints + cp->degree - 1;
    double* k = new double[m];
    util_uniform_knots(cp->degree, m, k);
    delete[] cp->knots;
    cp->knots = k;
  }
  *out = cp;
  return 0;
}

// Table of degrees per normalised radius row and per-span sweep column (15 degree steps).
const double kRadiusLimits[25] = {0.01,      0.05,       0.12,       0.28,       0.69,
                                  1.36,      2.65,       5.17,       12.62,      30.81,
                                  75.23,     183.67,     448.42,     1094.76,    2672.76,
                                  6525.3,    15930.92,   38893.85,   94955.68,   231825.38,
                                  565979.94, 1381786.97, 3373503.34, 8236092.14, 16086117.47};
// A row is chosen by the first radius limit above the normalised radius, and column c covers
// sweeps up to (c + 1) * 15 degrees. A 0 means the row has no degree for that sweep, so the arc
// must be split further.
const int kArcDegrees[25][12] = {
    {5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 7},     {5, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7},
    {5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 8},     {5, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8},
    {5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 9},     {5, 5, 5, 6, 6, 7, 7, 7, 8, 8, 8, 9},
    {5, 5, 6, 6, 6, 7, 7, 8, 8, 8, 9, 9},     {5, 5, 6, 6, 7, 7, 8, 8, 8, 9, 9, 9},
    {5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 9, 9},     {5, 6, 6, 7, 7, 8, 8, 8, 9, 9, 9, 10},
    {5, 6, 6, 7, 8, 8, 8, 9, 9, 9, 10, 10},   {5, 6, 6, 7, 8, 8, 9, 9, 9, 10, 10, 11},
    {5, 6, 7, 8, 8, 8, 9, 9, 10, 10, 11, 11}, {5, 6, 7, 8, 8, 9, 9, 10, 10, 11, 11, 11},
    {6, 6, 7, 8, 8, 9, 10, 10, 10, 11, 11, 11}, {6, 6, 8, 8, 9, 9, 10, 10, 11, 11, 11, 0},
    {6, 7, 8, 8, 9, 10, 10, 11, 11, 11, 0, 0}, {6, 7, 8, 9, 9, 10, 10, 11, 11, 0, 0, 0},
    {6, 8, 8, 9, 10, 10, 11, 11, 11, 0, 0, 0}, {6, 8, 8, 9, 10, 10, 11, 11, 0, 0, 0, 0},
    {6, 8, 9, 10, 10, 11, 11, 0, 0, 0, 0, 0}, {6, 8, 9, 10, 10, 11, 11, 0, 0, 0, 0, 0},
    {7, 8, 9, 10, 11, 11, 0, 0, 0, 0, 0, 0},  {7, 8, 9, 10, 11, 0, 0, 0, 0, 0, 0, 0},
    {7, 8, 10, 10, 11, 0, 0, 0, 0, 0, 0, 0}};

int sweep_column(double sweep) {
  // The 1e-6 keeps exact multiples of 15 degrees in the lower column: 90 degrees gives 5.99999, so
  // column 5, and 180 degrees gives column 11.
  int c = static_cast<int>(std::trunc((sweep - 1e-6) / 0.2617993877991494));
  if (c < 0) c = 0;
  if (c > 11) c = 11;
  return c;
}

}  // namespace

gco::pcurve* pcurve_copy_as_nurbs(gco::pcurve* pc) {
  if (!pc) return nullptr;
  gco::pcurve* cp = copy_pcurve(&pc);
  if (!cp || cp->kind == 'n') return cp;
  if (cp->npoints < 1 || cp->degree < 1) {
    free_pcurve(&cp);
    return nullptr;
  }
  const int m = cp->npoints + cp->degree - 1;
  double* k = new double[m];
  util_uniform_knots(cp->degree, m, k);
  delete[] cp->knots;
  cp->knots = k;
  // A Bspline is evaluated without its weights, a Bezier with them: the copy keeps the
  // shape either way (weights 1, or rational when they vary).
  int rational = 0;
  for (int i = 0; i < cp->npoints; ++i) {
    if (cp->kind == 's') cp->points[4 * i + 3] = 1.0;
    // Weights are compared with 1, not with each other, so a Bezier whose weights are all 2 also
    // counts as rational.
    if (std::fabs(cp->points[4 * i + 3] - 1.0) > 1e-12) rational = 1;
  }
  cp->kind = 'n';
  cp->trim_flag = 0;
  cp->extents[0] = k[0];
  cp->extents[1] = k[m - 1];
  cp->uniform = cp->closed = cp->iges_type = cp->planar = 0;
  cp->rational = static_cast<int16_t>(rational);
  // The cache was copied along with the old kind, while knots, and possibly weights, have just
  // been replaced.
  if (cp->cache) free_pcurve_data(&cp->cache);
  return cp;
}

int string_to_pcurve(const gco::string* s, gco::pcurve** out) {
  if (!s || !out || s->nsections < 1 || !s->sections) return -1;
  const gco::string_section& sec = s->sections[0];
  const int n = sec.npoints;
  if (n < 2 || !sec.points) return -1;
  std::vector<double> pts(4 * n), knots(n);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) pts[4 * i + k] = sec.points[3 * i + k];
    pts[4 * i + 3] = 1.0;
    // Degree 1 needs n + 1 - 1 = n knots, so each point gets its own index as knot.
    knots[i] = i;
  }
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {0.0, double(n - 1)};
  gco::pcurve* pc =
      create_pcurve(702, 1, n, pts.data(), knots.data(), origin, 0, ext, 0, 0, 0, 0, 0);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

int conic_to_polynomial_pcurve(const gco::conic* c, double tol, gco::pcurve** out) {
  if (!c || !out) return -1;
  // The step is just over a quarter turn, about 1.574, so that exact quarters don't spill into an
  // extra span: 90 degrees gives trunc(1.998) = 1 and a full circle trunc(4.99) = 4.
  const int n = conic_span_count(c, 0.501 * 4.0 * std::atan(1.0));
  if (n < 1) return -1;
  span_samples s;
  if (conic_samples(c, n, 16, s) != 0) return -1;
  return degree_search(s, tol, out);
}

int rational_to_polynomial_pcurve(gco::pcurve* pc, double tol, gco::pcurve** out) {
  if (!pc || !out) return -1;
  gco::pcurve* nc = pcurve_copy_as_nurbs(pc);
  if (!nc) return -1;
  nc->trim_flag = 0;
  span_samples s;
  // The sample count stays above the source degree: 15 up to degree 10, then degree + 5.
  int rc = pcurve_samples(nc, nc->degree > 10 ? nc->degree + 5 : 15, s);
  if (rc == 0) rc = degree_search(s, tol, out);
  free_pcurve(&nc);
  return rc;
}

int rational_to_polynomial_pcurve_degree(gco::pcurve* pc, int degree, gco::pcurve** out) {
  if (!pc || !out || degree < 3 || degree > 19) return -1;
  gco::pcurve* nc = pcurve_copy_as_nurbs(pc);
  if (!nc) return -1;
  nc->trim_flag = 0;
  span_samples s;
  // The larger of the two degrees sets the sampling, so a degree 5 fit of a cubic takes 10 points
  // per span.
  const int m = (degree < nc->degree ? nc->degree : degree) + 5;
  int rc = pcurve_samples(nc, m, s);
  if (rc == 0) {
    gco::pcurve* r = assemble(s, degree + 1);
    if (r)
      *out = r;
    else
      rc = -1;
  }
  free_pcurve(&nc);
  return rc;
}

// The table holds for a tolerance of 1e-6, so the radius is scaled instead: with no units factor,
// radius 10 at 1e-5 counts as 1, which is row 5. A 90 degree sweep then reads column 5, giving
// degree 7 in one span.
int arc_fit_degree_and_spans(double radius, double sweep, double tol, int* degree, int* spans) {
  const double pi = M_PI;
  double r = radius;
  if (run_options.units_factor > 1e-5) r *= run_options.units_factor;
  if (tol > 0.0) r *= 1e-6 / tol;
  // Radii at or beyond the last limit use the last row.
  int row = 24;
  for (int i = 0; i < 25; ++i)
    if (kRadiusLimits[i] > r) {
      row = i;
      break;
    }
  // The columns end at 180 degrees, so a longer sweep is halved before the lookup.
  int n = sweep <= pi ? 1 : 2;
  int d = kArcDegrees[row][sweep_column(sweep / n)];
  if (d == 0) {
    // Counts the row's usable columns, which is its widest sweep in 15 degree steps. The last row
    // has 5, or 75 degrees, so a half turn gives trunc(2.4 + 1) = 3 spans.
    int i = 1;
    while (i < 12 && kArcDegrees[row][i] != 0) ++i;
    n = static_cast<int>(std::trunc(sweep / (i * pi / 12.0) + 1.0));
    if (n < 1) n = 1;
    d = kArcDegrees[row][sweep_column(pi / n)];
    if (d == 0) d = 11;
  }
  if (degree) *degree = d;
  if (spans) *spans = n;
  return 0;
}

int arc_to_bspline_fit(const gco::conic* c, int degree, int spans, gco::pcurve** out) {
  if (!c || !out || c->type != 'a' || degree < 3 || degree > 19 || spans < 1 || spans > 10000)
    return -1;
  span_samples s;
  // degree + 6 points per span: degree 7 is fitted to 13 points.
  if (conic_samples(c, spans, degree + 6, s) != 0) return -1;
  gco::pcurve* pc = assemble(s, degree + 1);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

// The table's degrees run from 5 to 11, inside the 3..19 that arc_to_bspline_fit accepts. That
// function also checks out.
int arc_to_polynomial_pcurve(const gco::conic* c, double tol, gco::pcurve** out) {
  if (!c || c->type != 'a') return -1;
  int d = 0, n = 0;
  arc_fit_degree_and_spans(c->hmajor, c->end_angle - c->start_angle, tol, &d, &n);
  return arc_to_bspline_fit(c, d, n, out);
}

int curve_to_polynomial_pcurve(const gco::generator* g, double tol, gco::pcurve** out) {
  if (!g || !g->curve || !out) return -1;
  switch (g->curve_type) {
    case 2:
      return conic_to_polynomial_pcurve(static_cast<const gco::conic*>(g->curve), tol, out);
    case 3:
      return string_to_pcurve(static_cast<const gco::string*>(g->curve), out);
    case 6: {
      auto* pc = static_cast<gco::pcurve*>(g->curve);
      // Only the value 1 selects the approximation; any other value means a plain copy. Arcs take
      // the degree search here, unlike in curve_to_pcurve.
      if (pc->rational == 1) return rational_to_polynomial_pcurve(pc, tol, out);
      return copy_polynomial(pc, out);
    }
    default:
      return -1;
  }
}

int curve_to_pcurve(const gco::generator* g, int degree, gco::pcurve** out) {
  if (!g || !g->curve || !out) return -1;
  switch (g->curve_type) {
    case 2: {
      auto* c = static_cast<const gco::conic*>(g->curve);
      // An arc that succeeds here ignores degree. On failure out is still untouched, so the
      // general conic conversion can follow.
      if (c->type == 'a' && arc_to_polynomial_pcurve(c, 1e-6, out) == 0) return 0;
      return conic_to_pcurve(c, degree, out);
    }
    case 3:
      return string_to_pcurve(static_cast<const gco::string*>(g->curve), out);
    case 6: {
      auto* pc = static_cast<gco::pcurve*>(g->curve);
      if (pc->rational != 1) return copy_polynomial(pc, out);
      gco::conic* arc = nullptr;
      // The recognised arc is owned here and freed whether or not its fit succeeds; a failed fit
      // falls through to the general rational route.
      if (pcurve_to_arc(pc, 1e-6, &arc) == 0 && arc) {
        int rc = arc_to_polynomial_pcurve(arc, 1e-6, out);
        free_conic(&arc);
        if (rc == 0) return 0;
      }
      return rational_to_polynomial_pcurve_degree(pc, degree, out);
    }
    default:
      return -1;
  }
}
