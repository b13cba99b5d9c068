/*
 * Approximates a spiral by cubic Bezier segments that share its points and tangents at their ends,
 * and places the result as a pcurve. Both builders evaluate the spiral struct, append segments to
 * a bezier_chain through close_segment, hand the chain to make_curve and thin its knots with
 * remove_pcurve_knots. One grows each segment over samples until the tolerance stops it; the other
 * ends segments at the distinct knots of a template.
 */
#include "brep/shapes/spiral_edges.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "geometry/curves/knot_removal.h"
#include "geometry/curves/knots.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// H is the height z reaches at t = L, so the radius a + (b - a) z / H arrives at b just as the
// climb completes; sigma mirrors y for the other hand.
struct spiral {
  double a, b, c, d, L, sigma, H;
  spiral(double a_, double b_, double c_, double d_, double L_, int hand)
      : a(a_), b(b_), c(c_), d(d_), L(L_), sigma(hand == 1 ? 1.0 : -1.0),
        H(L_ * (c_ + (d_ - c_) / 2.0) / kTwoPi) {}
  // With almost no total rise, z / H cannot drive the radius, so it becomes linear in t. point and
  // tangent must share this test, or the tangents would belong to another curve.
  bool flat() const { return std::fabs(H) < 1e-6; }
  double z(double t) const { return t * (c + (d - c) * t / (2.0 * L)) / kTwoPi; }
  void point(double t, double* P) const {
    const double rho = flat() ? a - t * (a - b) / L : a + (b - a) * z(t) / H;
    P[0] = rho * std::cos(t);
    P[1] = sigma * rho * std::sin(t);
    P[2] = z(t);
  }
  // Derivative of point with respect to t, by the product rule. Keep the two in step:
  // close_segment and the fit test both scale this vector by an angle difference.
  void tangent(double t, double* T) const {
    const double s = std::sin(t), co = std::cos(t);
    if (flat()) {
      T[0] = (a - b) * (t * s - co) / L - a * s;
      T[1] = sigma * (a * co - (a - b) * (t * co + s) / L);
      T[2] = 0.0;
      return;
    }
    const double k = (b - a) / (kTwoPi * H), m = t * (d - c) / L;
    T[0] = k * (c * (co - t * s) + m * (co - t * s / 2.0)) - a * s;
    T[1] = sigma * (k * (c * (s + t * co) + m * (s + t * co / 2.0)) + a * co);
    T[2] = (c + m) / kTwoPi;
  }
};

struct bezier_chain {
  std::vector<double> knots;  // segment-end angles
  std::vector<double> Q;      // control points, 3 each
};

void close_segment(bezier_chain* ch, double t_end, const double* Ts, const double* Pe,
                   const double* Te) {
  const double dt = (t_end - ch->knots.back()) / 3.0;
  const double* prev = &ch->Q[ch->Q.size() - 3];
  double q1[3], q2[3];
  for (int c = 0; c < 3; ++c) {
    // The inner Bezier points lie a third of the segment along each end tangent: from 0 to 0.6
    // rad, dt is 0.2. Both are computed before the inserts, which may move Q's storage and leave
    // prev dangling.
    q1[c] = prev[c] + Ts[c] * dt;
    q2[c] = Pe[c] - Te[c] * dt;
  }
  ch->Q.insert(ch->Q.end(), q1, q1 + 3);
  ch->Q.insert(ch->Q.end(), q2, q2 + 3);
  ch->Q.insert(ch->Q.end(), Pe, Pe + 3);
  ch->knots.push_back(t_end);
}

// The placed pcurve of the chain; null after "Memory allocation error\n".
gco::pcurve* make_curve(const bezier_chain& ch, const double O[3], const double R[9]) {
  const int np = static_cast<int>(ch.Q.size() / 3);
  std::vector<double> pts(4 * static_cast<size_t>(np)), knots;
  double org[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < np; ++i) {
    const double* q = &ch.Q[3 * i];
    double w[3];
    for (int c = 0; c < 3; ++c) w[c] = O[c] + q[0] * R[c] + q[1] * R[3 + c] + q[2] * R[6 + c];
    if (i == 0)
      for (int c = 0; c < 3; ++c) org[c] = w[c];
    for (int c = 0; c < 3; ++c) pts[4 * i + c] = w[c] - org[c];
    pts[4 * i + 3] = 1.0;
  }
  // Two segments give 7 points and 9 knots, that is points + degree - 1: this layout has no extra
  // knot at either end.
  for (double k : ch.knots) knots.insert(knots.end(), {k, k, k});
  const double ext[2] = {0.0, 0.0};
  gco::pcurve* pc = create_pcurve(702, 3, np, pts.data(), knots.data(), org, 0, ext, 0, 0, 0,
                                  126, 0);
  if (!pc) {
    progress_error("Memory allocation error\n");
    return nullptr;
  }
  pc->extents[0] = pc->extents[1] = 0.0;
  return pc;
}

}  // namespace

int build_spiral_pcurve(double a, double b, double c, double d, double L, double tol,
                        const double origin[3], const double orientation[9], int handedness,
                        gco::pcurve** out) {
  if (!origin || !orientation || !out || !(L > 0.0) || !std::isfinite(L) || !(tol > 0.0))
    return -1;
  int n = 25;
  // A larger radius of 10 doubles n twice (at 10 and at 1), to 100 samples per turn. The cap on n
  // ends the loop for an infinite radius.
  for (double M = std::max(a, b); M > 0.5 && n < (1 << 24); M /= 10.0) n *= 2;
  const double steps = n * L / kTwoPi;
  if (!(steps < 1e6)) return -1;
  const int N = 1 + static_cast<int>(steps);
  const spiral sp(a, b, c, d, L, handedness);
  std::vector<double> th, P, T;
  try {
    th.resize(N + 1);
    P.resize(3 * static_cast<size_t>(N + 1));
    T.resize(3 * static_cast<size_t>(N + 1));
  } catch (const std::bad_alloc&) {
    return -2;
  }
  const double step = L / N;
  for (int i = 0; i <= N; ++i) {
    th[i] = i == 0 ? 0.0 : th[i - 1] + step;
    sp.point(th[i], &P[3 * i]);
    sp.tangent(th[i], &T[3 * i]);
  }
  // Tests one Hermite cubic from sample s to sample p at u = 0.25, 0.5 and 0.75. The tangents are
  // per radian, so dth scales them to the unit interval.
  const auto fits = [&](int s, int p) {
    const double dth = th[p] - th[s];
    for (int k = 1; k <= 3; ++k) {
      const double u = k / 4.0, t = th[s] + k * dth / 4.0;
      const double h00 = 2 * u * u * u - 3 * u * u + 1, h01 = -2 * u * u * u + 3 * u * u,
                   h10 = u * u * u - 2 * u * u + u, h11 = u * u * u - u * u;
      double exact[3], dist2 = 0.0;
      sp.point(t, exact);
      for (int q = 0; q < 3; ++q) {
        const double hq = P[3 * s + q] * h00 + P[3 * p + q] * h01 + dth * T[3 * s + q] * h10 +
                          dth * T[3 * p + q] * h11;
        dist2 += (hq - exact[q]) * (hq - exact[q]);
      }
      if (std::sqrt(dist2) > tol) return false;
    }
    return true;
  };
  bezier_chain ch;
  ch.knots.push_back(th[0]);
  ch.Q.assign(P.begin(), P.begin() + 3);
  int s = 0, p = 1;
  for (;;) {
    if (fits(s, p)) {
      if (p == N) {
        close_segment(&ch, th[N], &T[3 * s], &P[3 * N], &T[3 * N]);
        break;
      }
      ++p;
    } else {
      if (p == s + 1) return -1;
      // Sample p failed but p - 1 had passed, so the segment ends there and p is tried again from
      // the new start. After a failure at p = 7 with s = 0, samples 0 to 6 form a segment and 6 to
      // 7 is tested next.
      close_segment(&ch, th[p - 1], &T[3 * s], &P[3 * (p - 1)], &T[3 * (p - 1)]);
      s = p - 1;
    }
  }
  gco::pcurve* pc = make_curve(ch, origin, orientation);
  if (!pc) return -1;
  // Removal has its own allowance of ten times tol, so the finished curve may lie further than tol
  // from the spiral.
  remove_pcurve_knots(pc, 10.0 * tol);
  *out = pc;
  return 0;
}

int build_spiral_pcurve_on_knots(double a, double b, double c, double d, double tol,
                                 const double origin[3], const double orientation[9],
                                 int handedness, gco::pcurve* templ, gco::pcurve** out) {
  if (!origin || !orientation || !out || !templ || templ->degree != 3 || templ->kind != 'n' ||
      !templ->knots)
    return -1;
  const int m = pcurve_knot_count(templ->degree, templ->npoints);
  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  merge_close_knots(templ->knots, m, 1e-8, &count, &values, &mults);
  std::vector<double> t(values, values + count);
  delete[] values;
  delete[] mults;
  if (count < 2 || !(t.back() > 0.0)) return -1;
  const spiral sp(a, b, c, d, t.back(), handedness);
  bezier_chain ch;
  double P[3], Ts[3], Pe[3], Te[3];
  sp.point(t[0], P);
  ch.knots.push_back(t[0]);
  ch.Q.assign(P, P + 3);
  // There is no fit test here: the template alone sets the segment ends, and tol only governs the
  // knot removal afterwards.
  for (int j = 1; j < count; ++j) {
    sp.tangent(t[j - 1], Ts);
    sp.point(t[j], Pe);
    sp.tangent(t[j], Te);
    close_segment(&ch, t[j], Ts, Pe, Te);
  }
  gco::pcurve* pc = make_curve(ch, origin, orientation);
  if (!pc) return -1;
  remove_pcurve_knots(pc, 10.0 * tol);
  *out = pc;
  return 0;
}

int remove_pcurve_knots(gco::pcurve* pc, double tol) {
  if (!pc || pc->kind != 'n' || !pc->points || !pc->knots || pc->degree < 1) return 0;
  const int n = pc->npoints, p = pc->degree;
  if (n <= p + 1) return 0;
  const int m = pcurve_knot_count(p, n);
  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  merge_close_knots(pc->knots, m, 1e-8, &count, &values, &mults);
  bool multiple = false;
  for (int j = 1; j + 1 < count; ++j)
    if (mults[j] > 1) multiple = true;
  const double first = count > 0 ? values[0] : 0.0, last = count > 0 ? values[count - 1] : 0.0;
  delete[] values;
  delete[] mults;
  if (!multiple) return 0;
  const bool rational = pc->rational > 0;
  double rtol = tol;
  if (rational) {
    double wmin = pc->points[3], pmax = 0.0;
    for (int i = 0; i < n; ++i) {
      const double* q = &pc->points[4 * i];
      wmin = std::min(wmin, q[3]);
      pmax = std::max(pmax, std::hypot(std::hypot(q[0] + pc->origin[0], q[1] + pc->origin[1]),
                                       q[2] + pc->origin[2]));
    }
    // Removal works on homogeneous points, where an error grows on division by a small weight.
    // With tol 0.01, w_min 0.5 and P_max 4 the working tolerance is 0.01 * 0.5 / 5 = 0.001.
    rtol = tol * wmin / (1.0 + pmax);
  }
  // K has one more knot at each end than the pcurve stores; the two are dropped again when the
  // result is copied back.
  std::vector<double> H(4 * static_cast<size_t>(n)), K(m + 2);
  for (int i = 0; i < n; ++i) {
    const double* q = &pc->points[4 * i];
    const double w = rational ? q[3] : 1.0;
    for (int c = 0; c < 3; ++c) H[4 * i + c] = q[c] * w;
    H[4 * i + 3] = w;
  }
  K[0] = first;
  for (int i = 0; i < m; ++i) K[i + 1] = pc->knots[i];
  K[m + 1] = last;
  int np = n, nk = m + 2;
  const int removed = remove_curve_knots(H.data(), &np, p, rational ? 1 : 0, K.data(), &nk, rtol);
  if (removed <= 0) return 0;
  // Both new arrays are in hand before the old ones go, so a failed allocation leaves the curve
  // whole.
  double* pts = new (std::nothrow) double[4 * static_cast<size_t>(np)];
  double* kn = new (std::nothrow) double[nk - 2];
  if (!pts || !kn) {
    delete[] pts;
    delete[] kn;
    return 0;
  }
  for (int i = 0; i < np; ++i) {
    const double w = H[4 * i + 3];
    for (int c = 0; c < 3; ++c) pts[4 * i + c] = rational ? H[4 * i + c] / w : H[4 * i + c];
    pts[4 * i + 3] = rational ? w : 1.0;
  }
  for (int i = 0; i < nk - 2; ++i) kn[i] = K[i + 1];
  delete[] pc->points;
  delete[] pc->knots;
  pc->points = pts;
  pc->knots = kn;
  pc->npoints = static_cast<int16_t>(np);
  free_pcurve_data(&pc->cache);
  return 0;
}
