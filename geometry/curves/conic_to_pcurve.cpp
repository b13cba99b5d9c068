/*
 * Converts a conic into a spline curve in two ways. conic_to_nurbs_pcurve builds a rational
 * quadratic, with up to six spans for an arc or ellipse and one for a hyperbola or parabola.
 * conic_to_pcurve samples the conic through conic_eval, fits a Bezier of the requested degree to
 * each span and joins them in pcurve_from_bezier_spans. Both store control points relative to an
 * origin that is handed to create_pcurve beside them, and return -1 if that yields null.
 */
#include "geometry/curves/conic_to_pcurve.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "geometry/curves/bezier_fit.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/planes_lines.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct conic_frame {
  double C[3];  // centre in model space
  double U[3];  // in-plane x direction
  double V[3];  // in-plane y direction
};

// The centre is orient times vertex and the axes are orient's first two columns, matching the
// transform in conic_eval.
conic_frame frame_of(const gco::conic* c) {
  conic_frame f;
  for (int i = 0; i < 3; ++i) {
    f.C[i] = c->orient[i][0] * c->vertex[0] + c->orient[i][1] * c->vertex[1] +
             c->orient[i][2] * c->vertex[2];
    f.U[i] = c->orient[i][0];
    f.V[i] = c->orient[i][1];
  }
  return f;
}

// A local point turned by theta (cs: its cosine and sine) and placed relative to the centre.
void place(const conic_frame& f, const double* cs, double x, double y, double* out) {
  const double ct = cs[0], st = cs[1];
  const double xr = x * ct - y * st, yr = x * st + y * ct;
  for (int i = 0; i < 3; ++i) out[i] = xr * f.U[i] + yr * f.V[i];
}

// For sweeps from 0 up, a span stays below about 1.057 radians, so its half-angle cosine, later a
// divisor, stays above 0.86. pi/2 gives 2 spans. The result never exceeds 6, which the fixed
// arrays below rely on.
int span_count(double sweep) {
  if (sweep < 1.0563343654358) return 1;
  if (sweep < 2.1035319321) return 2;
  if (sweep <= 3.150729498) return 3;
  if (sweep <= 4.197927065436) return 4;
  if (sweep <= 5.245124465145) return 5;
  if (sweep <= 6.283186) return 6;
  return -1;
}

// Each point is x, y, z and weight, the coordinates not multiplied by the weight. Callers pass np
// + 1 knots, one fewer at each end than the common np + degree + 1.
gco::pcurve* make_quadratic(const double* pts, int np, const double* knots, int nk,
                            const double* origin) {
  const double ext[2] = {knots[0], knots[nk - 1]};
  return create_pcurve(702, 2, np, pts, knots, origin, 0, ext, 0, 1, 0, 0, 0);
}

gco::pcurve* make_quadratic(const std::vector<double>& pts, const std::vector<double>& knots,
                            const double* origin) {
  return make_quadratic(pts.data(), static_cast<int>(pts.size() / 4), knots.data(),
                        static_cast<int>(knots.size()), origin);
}

// Rebasing, short-range rescaling and weight normalisation of the one-span forms.
void finish_one_span(std::vector<double>& pts, std::vector<double>& knots, double* origin) {
  // Moves a far origin onto the first control point. Origin x 2000 with points at 5 and 6 becomes
  // 2005 with 0 and 1, the same places in space.
  if (std::fabs(origin[0]) > 1000.0 || std::fabs(origin[1]) > 1000.0 ||
      std::fabs(origin[2]) > 1000.0) {
    const double p0[3] = {pts[0], pts[1], pts[2]};
    for (int k = 1; k < 3; ++k)
      for (int i = 0; i < 3; ++i) pts[4 * k + i] -= p0[i];
    for (int i = 0; i < 3; ++i) {
      origin[i] += p0[i];
      pts[i] = 0.0;
    }
  }
  const double k0 = knots.front(), k1 = knots.back();
  // Stretches a short range, such as 2.000 to 2.005, to 0 to 1; the curve's parameter is then no
  // longer the conic's. An empty range is left alone, as it would divide by zero.
  if (k1 - k0 < 0.01 && k1 - k0 > 0.0) {
    for (double& k : knots) k = (k - k0) / (k1 - k0);
  }
  // Copied because the first pass overwrites pts[3]. Dividing all weights by one number keeps the
  // curve: 0.05, 0.1, 0.2 become 1, 2, 4.
  const double w0 = pts[3];
  if (w0 < 0.1) {
    for (int k = 0; k < 3; ++k) pts[4 * k + 3] = (w0 > 1e-6) ? pts[4 * k + 3] / w0 : 1.0;
  }
}

// The span angles of arc_or_ellipse from s to e in n spans: the boundaries (the last one
// exactly e), the middles, their cosines and sines, and the middles' weight.
struct span_angles {
  double a[7], ca[7], sa[7];
  double cm[6], sm[6];
  double w = 0.0;
};

// n must be 1 to 6 to fit the arrays. From 0 to pi/2 in 2 spans, delta is 0.785, the middles are
// 0.393 and 1.178, and the weight is cos 0.393 = 0.924.
void take_span_angles(double s, double e, int n, span_angles* t) {
  const double delta = (e - s) / n;
  t->w = std::cos(delta / 2.0);
  double a = s;
  for (int i = 0; i <= n; ++i) {
    if (i == n) a = e;  // the last boundary lands exactly on the end
    t->a[i] = a;
    t->ca[i] = std::cos(a);
    t->sa[i] = std::sin(a);
    a += delta;
  }
  double m = s + 0.5 * delta;
  for (int i = 0; i < n; ++i) {
    t->cm[i] = std::cos(m);
    t->sm[i] = std::sin(m);
    m += delta;
  }
}

// A whole turn from 0, the usual closed arc or ellipse, has the same angles every time:
// taken once by the same calls, so the same values.
const span_angles& whole_turn_angles() {
  static const span_angles t = [] {
    span_angles x;
    take_span_angles(0.0, kTwoPi, 6, &x);
    return x;
  }();
  return t;
}

}  // namespace

int conic_whole_turn_table = 1;

namespace {

int arc_or_ellipse(const gco::conic* c, double s, double e, int n, gco::pcurve** out) {
  const conic_frame f = frame_of(c);
  const double ry = (c->type == 'a') ? c->hmajor : c->hminor;
  // An arc is evaluated unturned, so it converts unturned whatever its theta holds (the
  // cosine and sine of +0 are 1 and +0).
  double cs[2] = {1.0, 0.0};
  if (c->type != 'a') cs[0] = std::cos(c->theta), cs[1] = std::sin(c->theta);
  span_angles own;
  const span_angles* t = &own;
  // The exact comparison with kTwoPi can succeed because conic_to_nurbs_pcurve first sets e to s +
  // kTwoPi for a nearly whole turn.
  if (conic_whole_turn_table == 1 && s == 0.0 && e == kTwoPi && n == 6)
    t = &whole_turn_angles();
  else
    take_span_angles(s, e, n, &own);
  const double w = t->w;
  // At most six spans: the points and knots fit on the stack.
  double pts[4 * 13] = {};
  double knots[14] = {};
  for (int i = 0; i <= n; ++i) {
    place(f, cs, c->hmajor * t->ca[i], ry * t->sa[i], &pts[8 * i]);
    pts[8 * i + 3] = 1.0;
    knots[2 * i] = knots[2 * i + 1] = t->a[i];
  }
  for (int i = 0; i < n; ++i) {
    // The middle control point is where the tangents at the span's ends meet, 1 / w times as far
    // out as the curve. Radius 1 and a 60 degree span give w = 0.866 and distance 1.155.
    place(f, cs, c->hmajor * t->cm[i] / w, ry * t->sm[i] / w, &pts[8 * i + 4]);
    pts[8 * i + 7] = w;
  }
  gco::pcurve* pc = make_quadratic(pts, 2 * n + 1, knots, 2 * n + 2, f.C);
  *out = pc;
  return pc ? 0 : -1;
}

int hyperbola(const gco::conic* c, double s, double e, gco::pcurve** out) {
  const double pi = M_PI;
  // Both ends must lie in the one branch interval of the start parameter.
  const double m = std::floor((s + pi / 2.0) / pi);
  // m numbers the interval of width pi around m pi that holds s: s = 2 gives m = 1 and 1.571 to
  // 4.712. A range leaving it would cross a pole, which one span cannot follow.
  if (s < m * pi - 1.57079632 || e > m * pi + 1.57079632 || e < s) return -1;
  const double c0 = std::cos(s), c1 = std::cos(e);
  if (std::fabs(c0) < 1e-12 || std::fabs(c1) < 1e-12) return -1;
  const conic_frame f = frame_of(c);
  const double cs[2] = {std::cos(c->theta), std::sin(c->theta)};
  const double A = c->hmajor, B = c->hminor;
  std::vector<double> pts(12);
  std::vector<double> knots(4);
  const double ts[2] = {s, e};
  for (int i = 0; i < 2; ++i) {
    const double cc = std::cos(ts[i]);
    place(f, cs, A / cc, B * std::tan(ts[i]), &pts[8 * i]);
    pts[8 * i + 3] = 2.0 * cc / (1.0 + cc);
    knots[2 * i] = knots[2 * i + 1] = ts[i];
  }
  const double x0 = A / c0, y0 = B * std::sin(s) / c0;
  const double x1 = A / c1, y1 = B * std::sin(e) / c1;
  // Determinant for the meeting point of the two end tangents. Ends at -pi/3 and pi/3 give x0 = x1
  // = 2 A and the point (A / 2, 0). Near zero, the chord's midpoint is used instead of dividing.
  const double det = x0 * y1 - x1 * y0;
  double mx, my;
  if (std::fabs(det) < 1e-5) {
    mx = 0.5 * (x0 + x1);
    my = 0.5 * (y0 + y1);
  } else {
    mx = (y1 - y0) * A * A / det;
    my = (x1 - x0) * B * B / det;
  }
  place(f, cs, mx, my, &pts[4]);
  const double w0 = pts[3], w2 = pts[11];
  const double s0 = std::sin(s), s1 = std::sin(e), d = e - s;
  double h;
  // h is the middle weight squared. Ends at -pi/3 and pi/3 have weights 0.667, so h = 1.778 and
  // the middle weight is 1.333. As d nears 0 the quotient becomes 0 / 0, while the second form
  // tends to the same limit, w0 w2.
  if (std::fabs(1.0 - std::cos(d)) > 1e-5)
    h = 0.5 * w0 * w2 * (s1 - s0) * (s1 - s0) / (c0 * c1 * (1.0 - std::cos(d)));
  else
    h = w0 * w2 * (1.0 - d / (pi - 2.0 * s)) * (1.0 - d / (pi - 2.0 * e));
  if (h < 0.0) {
    progress_warn("CONIC_HYPERBOLA - warning hsq -ve value = %g \n", h);
    dump_gco_conic(c);
    h = -h;
  }
  pts[7] = std::sqrt(h);
  // On the branch where cos t < 0 both end weights come out negative; the same curve with
  // every weight positive keeps the normalisation below from discarding them.
  if (w0 < 0.0) {
    pts[3] = -w0;
    pts[11] = -w2;
  }
  double origin[3] = {f.C[0], f.C[1], f.C[2]};
  finish_one_span(pts, knots, origin);
  gco::pcurve* pc = make_quadratic(pts, knots, origin);
  *out = pc;
  return pc ? 0 : -1;
}

int parabola(const gco::conic* c, gco::pcurve** out) {
  const double params[2] = {0.0, 1.0};
  double tan[12];
  // Gives both ends and their tangents in model space, theta included; the tangents meet at the
  // middle control point. With hmajor 1 and h from -1 to 1, the local ends are (1, -1) and (1, 1)
  // and the middle is (-1, 0). Equal weights suffice, a parabola being polynomial.
  if (eval_conic_tangents(c, 2, params, 1, tan) != 0) return -1;
  const double* P0 = tan;
  const double* T0 = tan + 3;
  const double* P1 = tan + 6;
  const double* T1 = tan + 9;
  double t1, t2, X[3];
  if (intersect_lines_3d(P0, T0, P1, T1, &t1, &t2, X) == 0) return -1;
  std::vector<double> pts(12, 0.0);
  for (int i = 0; i < 3; ++i) {
    pts[4 + i] = X[i] - P0[i];
    pts[8 + i] = P1[i] - P0[i];
  }
  pts[3] = pts[7] = pts[11] = 1.0;
  std::vector<double> knots = {c->start_angle, c->start_angle, c->end_angle, c->end_angle};
  double origin[3] = {P0[0], P0[1], P0[2]};
  finish_one_span(pts, knots, origin);
  gco::pcurve* pc = make_quadratic(pts, knots, origin);
  *out = pc;
  return pc ? 0 : -1;
}

}  // namespace

int conic_to_nurbs_pcurve(const gco::conic* c, gco::pcurve** out) {
  if (!c || !out) return -1;
  const double s = c->start_angle;
  double e = c->end_angle;
  int n = 1;
  if (c->type == 'a' || c->type == 'e') {
    n = span_count(e - s);
    if (n < 0 || !std::isfinite(e - s)) return -1;
    if (e - s > 6.283184) e = s + kTwoPi;
  }
  switch (c->type) {
    case 'a':
    case 'e':
      return arc_or_ellipse(c, s, e, n, out);
    case 'h':
      return hyperbola(c, s, e, out);
    case 'p':
      return parabola(c, out);
    default:
      return -1;
  }
}

gco::pcurve* pcurve_from_bezier_spans(int n, int d, const double* ctrl, const double* bounds) {
  if (n < 1 || d < 1 || !ctrl || !bounds) return nullptr;
  const int np = (d - 1) * n + 2;
  std::vector<double> pts(4 * np, 0.0);
  const double* Q0 = ctrl;
  pts[3] = 1.0;
  for (int l = 0; l < n; ++l) {
    const double* B = ctrl + 3 * (d + 1) * l;
    for (int k = 1; k <= d; ++k) {
      // A span's last point and the next span's second share an index, 3 for degree 3, and the
      // later span overwrites it, so spans must run in rising order. The joint is not stored:
      // interior knots repeated d - 1 times imply it, provided the spans meet with equal first
      // derivatives.
      const int idx = l * (d - 1) + k;
      for (int i = 0; i < 3; ++i) pts[4 * idx + i] = B[3 * k + i] - Q0[i];
      pts[4 * idx + 3] = 1.0;
    }
  }
  std::vector<double> knots;
  knots.reserve(np + d - 1);
  knots.push_back(bounds[0]);
  for (int l = 0; l < n; ++l)
    for (int r = 0; r < d - 1; ++r) knots.push_back(bounds[l]);
  for (int r = 0; r < d; ++r) knots.push_back(bounds[n]);
  const double ext[2] = {bounds[0], bounds[n]};
  return create_pcurve(702, d, np, pts.data(), knots.data(), Q0, 0, ext, 0, 0, 0, 0, 0);
}

int conic_to_pcurve(const gco::conic* c, int degree, gco::pcurve** out) {
  if (!c || !out || degree < 3 || degree > 19) return -1;
  const double pi = 4.0 * std::atan(1.0);
  const double s = c->start_angle, e = c->end_angle;
  // Keeps the k + 1 samples of a span above its degree + 1 control points: 16 against 11 at degree
  // 10, 25 against 20 at degree 19.
  const int k = degree > 10 ? degree + 5 : 15;
  double nspan;
  switch (c->type) {
    case 'a':
    case 'e':
    case 'h': {
      const bool narrow = degree < 9 || (degree <= 10 && c->hmajor > 1300.0) ||
                          c->hmajor > 300000.0;
      const double q = narrow ? 0.501 * pi : 1.001 * pi;
      // q slightly exceeds pi/2 or pi, so an exact multiple does not spill into an extra span: a
      // whole turn at degree 3 gives 4.99, cut to 4.
      nspan = std::trunc((e - s) / q + 1.0);
      break;
    }
    case 'p':
      nspan = (s * e < 0.0) ? 2 : 1;
      if (s < -2.0 * c->hmajor) nspan += 1;
      if (e > 2.0 * c->hmajor) nspan += 1;
      break;
    default:
      return -1;
  }
  // A range that is not finite or would need an absurd number of spans is refused.
  if (!std::isfinite(nspan) || nspan < 1 || nspan > 10000) return -1;
  const int n = static_cast<int>(nspan);
  const int N = k * n + 1;
  std::vector<double> params(N), Q(3 * N);
  for (int i = 0; i < N; ++i) params[i] = (i == N - 1) ? 1.0 : double(i) / (N - 1);
  if (eval_conic_points(c, N, params.data(), 1, Q.data()) != 0) return -1;
  std::vector<double> bp(n + 1), T(6 * (n + 1));
  for (int j = 0; j <= n; ++j) bp[j] = (j == n) ? 1.0 : double(j) / n;
  if (eval_conic_tangents(c, n + 1, bp.data(), 1, T.data()) != 0) return -1;
  const double scale = (e - s) / n;
  std::vector<double> tl(k + 1);
  for (int i = 0; i <= k; ++i) tl[i] = (i == k) ? 1.0 : double(i) / k;
  std::vector<double> ctrl(3 * (degree + 1) * n);
  for (int l = 0; l < n; ++l) {
    double T0[3], T1[3];
    for (int i = 0; i < 3; ++i) {
      // scale turns a derivative per conic parameter into one per unit of the span's own 0 to 1
      // range. Neighbouring spans are given the same vector at their boundary, for the smooth
      // joint pcurve_from_bezier_spans assumes.
      T0[i] = T[6 * l + 3 + i] * scale;
      T1[i] = T[6 * (l + 1) + 3 + i] * scale;
    }
    fit_bezier_to_points(&Q[3 * l * k], k + 1, tl.data(), T0, T1, 3, degree + 1,
                         &ctrl[3 * (degree + 1) * l]);
  }
  std::vector<double> bounds(n + 1);
  const double delta = (e - s) / n;
  for (int l = 0; l <= n; ++l) bounds[l] = (l == n) ? e : s + l * delta;
  gco::pcurve* pc = pcurve_from_bezier_spans(n, degree, ctrl.data(), bounds.data());
  *out = pc;
  return pc ? 0 : -1;
}
