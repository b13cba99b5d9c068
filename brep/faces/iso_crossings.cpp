// Crossings of uv curves with lines of constant u or v.

#include "brep/faces/iso_crossings.h"

#include <algorithm>
#include <cmath>

#include "brep/shapes/sweep_numerics.h"
#include "geometry/curves/bezier_fit.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"

// Finds where uv curves meet a line of constant u or v and prepares curves and parameters for a
// split there. A curve is first turned into Bezier spans of one common degree; each span is then
// searched in its own parameter 0 to 1 by splitting it where its control polygon meets the line. A
// span with one find can be examined again for a second crossing, and finds at the ends of a curve
// adjust those ends instead of splitting it. Helpers snap control points to a seam, box a curve
// and move it by whole periods. In all of this d selects the coordinate, 1 for u and 2 for v.
void snap_pcurve_points_to_seam(gco::pcurve* pc, double value, double tol, int d) {
  if (pc == nullptr || pc->points == nullptr || pc->npoints < 1 || (d != 1 && d != 2)) return;
  const int c = d - 1, o = 2 - d, n = pc->npoints;
  // Control points are stored relative to the origin, so the line's value is moved into their
  // frame.
  const double s = value - pc->origin[c];
  double* P = pc->points;
  auto x = [&](int i) -> double& { return P[4 * i + c]; };
  auto y = [&](int i) { return P[4 * i + o]; };
  bool moved = false;
  double prev_at_exam = 0.0;
  for (int i = 0; i < n; ++i) {
    const double xi = x(i);
    // For d = 1 the previous point counts with the value it had when examined, for d = 2 with its
    // current one, which is s if it was snapped.
    const double xprev = i > 0 ? (d == 1 ? prev_at_exam : x(i - 1)) : 0.0;
    prev_at_exam = xi;
    if (!(std::fabs(xi - s) < tol)) continue;
    // A near point stays when a neighbour is nearer and the segment between them runs more across
    // the line than along it. Otherwise several points of a steep crossing would be flattened onto
    // the line.
    if (i > 0 && std::fabs(xprev - s) < std::fabs(xi - s) &&
        std::fabs(xi - xprev) > std::fabs(y(i) - y(i - 1)))
      continue;
    if (i < n - 1 && std::fabs(x(i + 1) - s) < std::fabs(xi - s) &&
        std::fabs(x(i + 1) - xi) > std::fabs(y(i + 1) - y(i)))
      continue;
    // Following points that approach the line from the same side are pulled along. With s = 0, tol
    // = 0.01 and offsets 0.008, 0.005, 0.002 on a segment running mainly along the line, all three
    // become 0.
    for (int k = i + 1; k < n; ++k) {
      const double xk = x(k);
      const bool same_side_nearer = (xk - s) * (xi - s) > 0 && std::fabs(xk - s) < std::fabs(xi - s);
      const bool within_next_nearer =
          std::fabs(xk - s) < tol && k + 1 < n && std::fabs(x(k + 1) - s) < std::fabs(xk - s);
      if (!same_side_nearer && !within_next_nearer) break;
      x(k) = s;
      moved = true;
    }
    if (x(i) != s) moved = true;
    x(i) = s;
  }
  // The cached data belongs to the old control points.
  if (moved) free_pcurve_data(&pc->cache);
}

int pcurve_reaches_value(const gco::pcurve* pc, double value, int d, int* flag) {
  *flag = 0;
  if (pc == nullptr || pc->points == nullptr || pc->npoints < 1 || (d != 1 && d != 2)) return -1;
  const int c = d - 1;
  const double s = value - pc->origin[c];
  // Leading points on the line are passed over, so a curve that starts there and leaves it does
  // not count: offsets 0, 0.2, 0.5 give flag 0, and 0, 0.2, -0.1 give 1. The test is on control
  // points; the curve itself may stop short of the line.
  int i = 0;
  while (i < pc->npoints && !(std::fabs(pc->points[4 * i + c] - s) > 1e-9)) ++i;
  if (i >= pc->npoints) return 0;
  const double first = pc->points[4 * i + c] - s;
  for (int k = i + 1; k < pc->npoints; ++k)
    if (first * (pc->points[4 * k + c] - s) <= 0.0) {
      *flag = 1;
      break;
    }
  return 0;
}

namespace {

// Fits a rational span (points 3 doubles, weights) by a polynomial span, raising the degree
// from *q up to qmax while the samples stray beyond tol. [out] fitted ((*q + 1) * 3).
void approximate_rational_bezier_span(const double* pts, const double* w, int p, double tol,
                                      int qmax, int* q, std::vector<double>* fitted) {
  std::vector<double> h(4 * static_cast<size_t>(p + 1));
  for (int j = 0; j <= p; ++j) {
    for (int c = 0; c < 3; ++c) h[4 * j + c] = pts[3 * j + c] * w[j];
    h[4 * j + 3] = w[j];
  }
  double samples[15 * 3], t[15];
  for (int i = 0; i < 15; ++i) {
    t[i] = i / 14.0;
    eval_bezier_decasteljau(h.data(), 3, p, t[i], &samples[3 * i]);
  }
  // The end derivative of a rational span is p * w1 / w0 * (P1 - P0), and mirrored at the other
  // end. With p = 2 and weights 1, 0.7, 1 the factor is 1.4. An end weight of 0.001 or less falls
  // back to p, which keeps the quotient bounded.
  const double f0 = w[0] > 0.001 ? p * w[1] / w[0] : p;
  const double f1 = w[p] > 0.001 ? p * w[p - 1] / w[p] : p;
  double T0[3], T1[3];
  for (int c = 0; c < 3; ++c) {
    T0[c] = f0 * (pts[3 + c] - pts[c]);
    T1[c] = f1 * (pts[3 * p + c] - pts[3 * (p - 1) + c]);
  }
  for (;;) {
    fitted->assign(3 * static_cast<size_t>(*q + 1), 0.0);
    double dev = 0.0;
    const bool ok = fit_bezier_to_points(samples, 15, t, T0, T1, 3, *q + 1, fitted->data()) == 0;
    if (ok) bezier_max_deviation(samples, 15, t, 3, *q + 1, fitted->data(), &dev);
    // At qmax the last result is kept even if it strays beyond tol. The degree is not lowered
    // again, so the caller's next span starts from it.
    if ((ok && !(dev > tol)) || *q >= qmax) return;
    ++*q;
  }
}

}  // namespace

int pcurve_to_bezier_spans(const gco::pcurve* pc, std::vector<double>* points,
                           std::vector<double>* breakpoints, int* count, int* degree) {
  points->clear();
  breakpoints->clear();
  *count = 0;
  *degree = 0;
  const int p = pc ? pc->degree : 0, n = pc ? pc->npoints : 0;
  if (pc == nullptr || pc->points == nullptr || p < 1 || n < p + 1) return -1;
  const bool rational = pc->rational == 1;
  // A Bezier record evaluates on 0..1 whatever it stores.
  std::vector<double> U;
  if (pc->kind == 'z' && n == p + 1) {
    // The knot vector has n + p - 1 entries with the end knots p-fold, which makes 2p for a single
    // span.
    U.assign(p, 0.0);
    U.insert(U.end(), p, 1.0);
  } else if (pc->knots != nullptr) {
    U.assign(pc->knots, pc->knots + n + p - 1);
  } else {
    return -1;
  }
  const double range = U.back() - U.front();
  if (!(range > 0.0)) return -1;
  const double ktol = 1e-7 * range;
  std::vector<double> bp;
  std::vector<int> mult;
  for (double k : U) {
    if (!bp.empty() && std::fabs(k - bp.back()) < ktol && mult.back() < p) {
      ++mult.back();
    } else {
      bp.push_back(k);
      mult.push_back(1);
    }
  }
  // Raising each inner knot to multiplicity p separates the spans. A cubic with 6 points has 8
  // knots, two of them simple inner ones; each needs 2 more, which gives 10 points and 3 spans.
  int extra = 0;
  for (size_t i = 1; i + 1 < bp.size(); ++i) extra += std::max(0, p - mult[i]);
  // The arrays get their final size here because insert_knot receives bare pointers and cannot
  // enlarge them.
  std::vector<double> P(3 * static_cast<size_t>(n + extra)), W(n + extra, 1.0),
      K(U.size() + extra);
  for (int j = 0; j < n; ++j) {
    for (int c = 0; c < 3; ++c) P[3 * j + c] = pc->points[4 * j + c];
    W[j] = rational ? pc->points[4 * j + 3] : 1.0;
  }
  std::copy(U.begin(), U.end(), K.begin());
  int np = n;
  for (size_t i = 1; i + 1 < bp.size(); ++i)
    if (mult[i] < p &&
        insert_knot(P.data(), &np, p, K.data(), rational ? 1 : 0, W.data(), 3, bp[i], p - mult[i]) != 0)
      return -1;
  // Neighbouring spans share an end point, so S spans take S * p + 1 points; any other count means
  // the knots did not separate into full spans.
  if ((np - 1) % p != 0) return -1;
  const int S = (np - 1) / p;
  int q = p;
  std::vector<std::vector<double>> fits;
  if (rational) {
    // The degree is carried from span to span and can only rise, so the first span's degree is the
    // lowest, and comparing it with the last shows whether a refit is needed.
    q = std::max(p + 1, 3);
    int first_q = q;
    for (int j = 0; j < S; ++j) {
      std::vector<double> fit;
      approximate_rational_bezier_span(&P[3 * j * p], &W[j * p], p, 1e-5, 9, &q, &fit);
      if (j == 0) first_q = q;
      fits.push_back(fit);
    }
    // Spans that ended below the final degree are fitted again at it, so that every span
    // has the same degree.
    if (first_q < q)
      for (int j = 0; j < S; ++j) {
        if ((int)fits[j].size() == 3 * (q + 1)) continue;
        std::vector<double> refit(3 * static_cast<size_t>(q + 1));
        if (rational_bezier_to_polynomial(&P[3 * j * p], &W[j * p], p, 3, q, refit.data()) != 0)
          return -1;
        fits[j] = refit;
      }
  }
  // A joint is written twice, as the last point of one span and the first of the next, so there
  // are S * (q + 1) points. Adding the origin makes them absolute.
  for (int j = 0; j < S; ++j)
    for (int k = 0; k <= q; ++k)
      for (int c = 0; c < 3; ++c)
        points->push_back((rational ? fits[j][3 * k + c] : P[3 * (j * p + k) + c]) + pc->origin[c]);
  // Breakpoints: the distinct knot values, as many as there are spans plus one.
  breakpoints->assign(bp.begin(), bp.end());
  // Breakpoints j and j + 1 bound span j; with another count the spans would be paired with wrong
  // parameter ranges.
  if ((int)breakpoints->size() != S + 1) {
    points->clear();
    breakpoints->clear();
    return -1;
  }
  *count = S;
  *degree = q;
  return 0;
}

namespace {

// De Casteljau split at t of p + 1 points of 3 doubles with weights (homogeneous).
void split_span(const double* pts, const double* w, int p, double t, std::vector<double>* L,
                std::vector<double>* Lw, std::vector<double>* R, std::vector<double>* Rw) {
  std::vector<double> h(4 * static_cast<size_t>(p + 1));
  for (int j = 0; j <= p; ++j) {
    for (int c = 0; c < 3; ++c) h[4 * j + c] = pts[3 * j + c] * w[j];
    h[4 * j + 3] = w[j];
  }
  std::vector<double> left(4 * static_cast<size_t>(p + 1)), right(4 * static_cast<size_t>(p + 1));
  // After r rounds the first remaining point is left control point r and the last is right control
  // point p - r. Coordinates 0, 2, 0 at t = 0.5 give 0, 1, 1 on the left and 1, 1, 0 on the right.
  for (int r = 0; r <= p; ++r) {
    for (int c = 0; c < 4; ++c) {
      left[4 * r + c] = h[c];
      right[4 * (p - r) + c] = h[4 * (p - r) + c];
    }
    for (int j = 0; j < p - r; ++j)
      for (int c = 0; c < 4; ++c) h[4 * j + c] = (1 - t) * h[4 * j + c] + t * h[4 * (j + 1) + c];
  }
  L->resize(3 * static_cast<size_t>(p + 1));
  R->resize(3 * static_cast<size_t>(p + 1));
  Lw->resize(p + 1);
  Rw->resize(p + 1);
  for (int j = 0; j <= p; ++j) {
    (*Lw)[j] = left[4 * j + 3];
    (*Rw)[j] = right[4 * j + 3];
    // With a zero weight there is nothing to divide by, and the weighted coordinates are passed on
    // as they are.
    for (int c = 0; c < 3; ++c) {
      (*L)[3 * j + c] = left[4 * j + 3] != 0.0 ? left[4 * j + c] / left[4 * j + 3] : left[4 * j + c];
      (*R)[3 * j + c] = right[4 * j + 3] != 0.0 ? right[4 * j + c] / right[4 * j + 3] : right[4 * j + c];
    }
  }
}

// Whether the span runs along R from its first point on (its last point within 0.1 e).
bool runs_along(const std::vector<double>& s, int p, int c, double R, double e) {
  auto Q = [&](int j) { return s[3 * j + c]; };
  if (!(std::fabs(Q(p) - R) < 0.1 * e)) return false;
  // First and last legs of opposite direction mean that the span bows away and returns, so the
  // limit is tighter: offsets 0, 0.5 e, 0 do not count as running along the line.
  const bool opposite = p >= 1 && (Q(1) - Q(0)) * (Q(p) - Q(p - 1)) < 0;
  const double lim = opposite ? 0.25 * e : e;
  // Every inner point, Q(p - 1) included: with it left out a quadratic arch whose ends both
  // touch the line would count as running along it, and its second crossing would be lost.
  for (int j = 1; j <= p - 1; ++j)
    if (!(std::fabs(Q(j) - R) < lim)) return false;
  return true;
}

// Appends the crossings of one span in its own parameter. The first usable polygon leg that
// reaches R and is longer than e gives the split parameter; the curve point there is tested and
// both parts are searched in turn. Since the parts cover the whole span, later legs need no visit.
// The depth limit bounds the recursion.
void crossings_of(const double* pts, const double* w, int p, double R, double e, int c,
                  int depth, std::vector<double>* out) {
  if (depth > 60 || p < 1) return;
  auto Q = [&](int j) { return pts[3 * j + c]; };
  for (int j = 0; j < p; ++j) {
    const double a = Q(j), b = Q(j + 1);
    if (!((b - R) * (R - a) >= 0.0 && std::fabs(b - a) > e)) continue;
    const double s = (R - a) / (b - a);
    // On an end leg, s times its length is the distance from the end point to R, so these two
    // tests skip ends within e / (2p) of R. Otherwise a part would find the crossing it was just
    // split at again. With p = 3 and e = 0.006 the limit is 0.001.
    if (j == 0 && !(s > 0.5 * e / (p * std::fabs(Q(1) - Q(0))))) continue;
    if (j == p - 1 && !(s < 1.0 - 0.5 * e / (p * std::fabs(Q(p) - Q(p - 1))))) continue;
    // Control point j corresponds to parameter j / p, so the polygon gives a first guess: p = 3, j
    // = 1 and s = 0.5 give t = 0.5.
    const double t = (j + s) / p;
    std::vector<double> L, Lw, Rs, Rw;
    split_span(pts, w, p, t, &L, &Lw, &Rs, &Rw);
    bool have = false;
    double own = 0.0, excl = 0.0;
    const double r0 = Rs[c];
    if (std::fabs(r0 - R) < 0.9 * e) {
      bool along = runs_along(Rs, p, c, R, e);
      // A part that runs along the line has no single crossing to report. When the left part
      // starts on the line, its test replaces that of the right part.
      if (std::fabs(L[c] - R) < 0.1 * e) along = runs_along(L, p, c, R, e);
      if (!along) {
        // The right part covers 1 - t of the parameter, hence the division for the slope. If a
        // Newton step stays below 0.2 it is taken, and excl is the parameter distance in which the
        // curve moves by about e.
        const double f = p * (Rs[3 + c] - r0) / (1.0 - t);
        if (std::fabs(f) > 5.0 * std::fabs(R - r0)) {
          own = t + (R - r0) / f;
          excl = std::fabs(e / f);
        } else {
          // On a nearly flat stretch a Newton step could jump far away, so the find moves towards
          // R by a fifth of the remaining range and excludes as much around it.
          const double dir = f * (R - r0);
          own = t + (dir > 0 ? 0.2 : dir < 0 ? -0.2 : 0.0) * (1.0 - t);
          excl = 0.2 * (1.0 - t);
        }
        have = true;
      }
    }
    std::vector<double> left, right;
    crossings_of(L.data(), Lw.data(), p, R, e, c, depth + 1, &left);
    crossings_of(Rs.data(), Rw.data(), p, R, e, c, depth + 1, &right);
    // The parts can report the same crossing again; finds closer than excl to the one located here
    // are dropped.
    auto add = [&](double v) {
      if (have && std::fabs(v - own) < excl) return;
      out->push_back(v);
    };
    // Finds are mapped back to this span: with t = 0.4, a find at 0.5 is 0.2 from the left part
    // and 0.7 from the right.
    for (double r : left) add(r * t);
    if (have) out->push_back(own);
    for (double r : right) add(t + r * (1.0 - t));
    return;
  }
}

}  // namespace

int subdivide_bezier_span(const double* points, const double* weights, int p, int rational,
                          double t, std::vector<double>* left, std::vector<double>* right,
                          std::vector<double>* left_w, std::vector<double>* right_w) {
  if (points == nullptr || p < 0) return -1;
  // Unit weights let a polynomial span take the same path, so the weight outputs are filled in
  // either case.
  std::vector<double> w(p + 1, 1.0);
  if (rational == 1 && weights != nullptr) w.assign(weights, weights + p + 1);
  split_span(points, w.data(), p, t, left, left_w, right, right_w);
  return 0;
}

void find_bezier_crossings(const double* points, const double* weights, int p, int rational,
                           double R, double e, int d, std::vector<double>* crossings) {
  crossings->clear();
  if (points == nullptr || p < 1 || (d != 1 && d != 2) || !(e > 0.0)) return;
  std::vector<double> w(p + 1, 1.0);
  if (rational == 1 && weights != nullptr) w.assign(weights, weights + p + 1);
  crossings_of(points, w.data(), p, R, e, d - 1, 0, crossings);
  // A corrected find may lie past one from a neighbouring part, and the comparison below needs
  // neighbours in order.
  std::sort(crossings->begin(), crossings->end());
  // Neighbouring finds between which the span never passes to the other side of R by more
  // than e mark one touch (the subdivision can reach it from both sides): keep the one
  // nearer R.
  const int c = d - 1;
  auto at = [&](double t) {
    std::vector<double> h(4 * static_cast<size_t>(p + 1));
    for (int j = 0; j <= p; ++j) {
      h[4 * j] = points[3 * j + c] * w[j];
      h[4 * j + 3] = w[j];
    }
    for (int r = p; r >= 1; --r)
      for (int j = 0; j < r; ++j)
        for (int k : {0, 3}) h[4 * j + k] = (1 - t) * h[4 * j + k] + t * h[4 * (j + 1) + k];
    return h[3] != 0.0 ? h[0] / h[3] : h[0];
  };
  for (size_t i = 0; i + 1 < crossings->size();) {
    const double a = (*crossings)[i], b = (*crossings)[i + 1];
    // The side the curve comes from decides what passing means. With e = 0.01, finds at 0.49 and
    // 0.51 on an arch that comes from below and peaks 0.002 above R are one touch; a peak 0.05
    // above R keeps both.
    const double before = a > 0.0 ? at(std::max(0.0, a - 0.5 * (b - a))) : points[c];
    const double side = before < R ? 1.0 : -1.0;  // passing over means going this way
    bool passes = false;
    for (int k = 1; k < 16 && !passes; ++k)
      passes = side * (at(a + k * (b - a) / 16.0) - R) > e;
    if (passes) {
      ++i;
      continue;
    }
    const bool keep_a = std::fabs(at(a) - R) <= std::fabs(at(b) - R);
    // The index stays where it is, so the survivor is compared with the next find.
    crossings->erase(crossings->begin() + static_cast<long>(keep_a ? i + 1 : i));
  }
}

int filter_split_params(std::vector<double>* params, double t0, double t1, int d, double R,
                        gco::pcurve** pc, gco::pcurve* prev, gco::pcurve* next) {
  std::sort(params->begin(), params->end());
  // On a range of 0 to 1, a value of 3e-6 trims the curve to start there, 5e-7 just moves the end
  // point onto the line, and 0.1 is kept as a split.
  const double e = 5e-6 * (t1 - t0), fine = 1e-6 * (t1 - t0);
  const int c = d - 1;
  std::vector<double> kept;
  for (size_t i = 0; i < params->size(); ++i) {
    const double x = (*params)[i];
    const bool at_start = std::fabs(x - t0) < e;
    const bool at_end = !at_start && std::fabs(x - t1) < e;
    if ((at_start || at_end) && pc != nullptr && *pc != nullptr) {
      gco::pcurve* g = *pc;
      if (std::fabs(x - (at_start ? t0 : t1)) > fine) {
        // The current extents are read here, so trimming the end keeps a start trimmed earlier in
        // the loop.
        double lo = 0.0, hi = 0.0;
        get_pcurve_extents(g, &lo, &hi);
        const int16_t flag = g->trim_flag;
        const double ext[2] = {g->extents[0], g->extents[1]};
        g->trim_flag = 1;
        g->extents[0] = at_start ? x : lo;
        g->extents[1] = at_start ? hi : x;
        if (trim_pcurve_to_extents2(pc) != 0) {
          // A failed trim restores the old flag and extents; the end point is still moved onto the
          // line below.
          g->trim_flag = flag;
          g->extents[0] = ext[0];
          g->extents[1] = ext[1];
        }
        // The trim takes the curve by address and may replace it.
        g = *pc;
      }
      double ends[6];
      if (get_pcurve_end_points(g, ends) == 0) {
        double* q = at_start ? ends : ends + 3;
        q[c] = R;
        q[2] = 0.0;
        set_pcurve_end_control_point(g, q, at_start ? 0 : 1);
        gco::pcurve* other = at_start ? prev : next;
        // The adjoining end of the neighbour gets the same point, so the two curves still meet.
        if (other != nullptr) set_pcurve_end_control_point(other, q, at_start ? 1 : 0);
      }
      continue;
    }
    if (at_start || at_end) continue;
    // The comparison is with the previous value, not the last one kept: on a range of 0 to 1, the
    // values 0.1, 0.100004 and 0.100008 leave 0.1 alone.
    if (i > 0 && std::fabs(x - (*params)[i - 1]) < e) continue;
    kept.push_back(x);
  }
  *params = kept;
  return (int)kept.size();
}

void pcurve_uv_box(const gco::pcurve* pc, double box[4]) {
  box[0] = box[1] = box[2] = box[3] = 0.0;
  if (pc == nullptr || pc->points == nullptr || pc->npoints < 1) return;
  for (int c = 0; c < 2; ++c) box[c] = box[c + 2] = pc->points[c] + pc->origin[c];
  // The box is that of the control points and can be larger than the curve's own.
  for (int i = 1; i < pc->npoints; ++i)
    for (int c = 0; c < 2; ++c) {
      const double x = pc->points[4 * i + c] + pc->origin[c];
      if (x < box[c])
        box[c] = x;
      else if (x > box[c + 2])
        box[c + 2] = x;
    }
}

void shift_pcurve_into_period(gco::pcurve* pc, double lo, double hi, double tol, int d) {
  if (pc == nullptr || pc->points == nullptr || pc->npoints < 1 || (d != 1 && d != 2)) return;
  const double P = hi - lo;
  if (!(P > 0.0)) return;
  double box[4];
  pcurve_uv_box(pc, box);
  const int c = d - 1;
  // With lo = 0 and hi = 6, a curve from 13 to 14 has its middle at 13.5, so g = 2 and it moves to
  // 1 to 2. One from 5 to 7 straddles the end and stays.
  const double a = box[c], b = box[c + 2], m = 0.5 * (a + b);
  double g = 0.0;
  // Counted from lo: a range that does not start at 0 (a B-surface whose period starts
  // inside the loop) would otherwise move a curve by one period too many or too few.
  if (b < lo - tol || a > hi + tol)
    g = std::floor((m - lo) / P);
  else if (b < lo + tol && m < lo)
    g = -1.0;
  else if (a > hi - tol && m > hi)
    g = 1.0;
  if (g == 0.0) return;
  for (int i = 0; i < pc->npoints; ++i) pc->points[4 * i + c] -= g * P;
  free_pcurve_data(&pc->cache);
}

void eval_bezier_span_point(const double* points, int p, double t, double out[6]) {
  for (int c = 0; c < 6; ++c) out[c] = 0.0;
  if (points == nullptr || p < 0) return;
  if (p == 0) {
    for (int c = 0; c < 3; ++c) out[c] = points[c];
    return;
  }
  // Run from the nearer end so that the weights stay below one in size.
  const bool from_end = !(t < 0.5);
  std::vector<double> h(3 * static_cast<size_t>(p + 1));
  for (int j = 0; j <= p; ++j)
    for (int c = 0; c < 3; ++c)
      h[3 * j + c] = from_end ? points[3 * (p - j) + c] : points[3 * j + c];
  const double s = from_end ? 1.0 - t : t;
  // Stopping at two points yields both results: their blend is the point, and p times their
  // difference the derivative, negated when run from the end. Coordinates 0, 1, 4 at t = 0.75
  // reduce to 3.25 and 0.75, which gives 2.625 and derivative 5.
  for (int r = p; r >= 2; --r)
    for (int j = 0; j < r; ++j)
      for (int c = 0; c < 3; ++c) h[3 * j + c] = (1 - s) * h[3 * j + c] + s * h[3 * (j + 1) + c];
  for (int c = 0; c < 3; ++c) {
    out[c] = (1 - s) * h[c] + s * h[3 + c];
    out[3 + c] = (from_end ? -1.0 : 1.0) * p * (h[3 + c] - h[c]);
  }
}

namespace {

// A root of y(t) = R in [lo, hi], where y(lo) - R and y(hi) - R have opposite signs: the
// chord step of the last two probes, kept inside the bracket, at most 50 evaluations.
// [out] *root. true once a probe lies within e of R.
bool bracketed_crossing(const double* pts, int p, int c, double R, double e, double lo,
                        double hi, double* root) {
  double P[6];
  eval_bezier_span_point(pts, p, lo, P);
  double ylo = P[c] - R;
  eval_bezier_span_point(pts, p, hi, P);
  double yhi = P[c] - R;
  // An end exactly on the line gives no sign change and is refused as well.
  if (!(ylo * yhi < 0.0)) return false;
  int side = 0;
  for (int it = 0; it < 50; ++it) {
    double t = (lo * yhi - hi * ylo) / (yhi - ylo);
    // Rounding can put the chord's root on or outside the bracket; halving still makes progress.
    if (!(t > lo && t < hi)) t = 0.5 * (lo + hi);
    eval_bezier_span_point(pts, p, t, P);
    const double y = P[c] - R;
    if (std::fabs(y) < e) {
      *root = t;
      return t > 0.0 && t < 1.0;
    }
    // Illinois: halve the value of an end that stays, so the chord keeps moving.
    if (y * ylo > 0.0) {
      lo = t, ylo = y;
      if (side == -1) yhi *= 0.5;
      side = -1;
    } else {
      hi = t, yhi = y;
      if (side == 1) ylo *= 0.5;
      side = 1;
    }
  }
  return false;
}

}  // namespace

void find_bezier_double_crossing(const double* points, int p, double R, double e, int d,
                                 std::vector<double>* crossings) {
  if (points == nullptr || p < 1 || crossings->size() != 1 || (d != 1 && d != 2)) return;
  const int c = d - 1;
  // A span that starts below R can touch or cross it twice around a maximum, one that starts above
  // around a minimum.
  const bool seek_max = points[c] < R;
  auto beyond = [&](double y0, double y1) { return seek_max ? y0 > y1 : y0 < y1; };
  auto at = [&](double t) {
    double P[6];
    eval_bezier_span_point(points, p, t, P);
    return P[c];
  };
  const double r = (*crossings)[0];
  double h = 0.1;
  double t0 = std::max(0.0, r - h), t1 = r, t2 = std::min(1.0, r + h);
  double y0 = at(t0), y1 = at(t1), y2 = at(t2);
  for (int step = 0; step < 50; ++step) {
    if (beyond(y0, y1) && beyond(y1, y2)) {
      // Values rise towards the left, so the three probes move one step that way. Near 0 the
      // window is squeezed against the end instead; t2 uses the t1 already halved, so 0.1 and 0.2
      // become 0.05 and 0.125.
      if (t0 > h) {
        t2 = t1, y2 = y1, t1 = t0, y1 = y0;
        t0 -= h;
        y0 = at(t0);
      } else {
        t0 = 0.0, t1 = 0.5 * t1, t2 = 0.5 * (t2 + t1);
        y0 = at(t0), y1 = at(t1), y2 = at(t2);
      }
    } else if (beyond(y2, y1) && beyond(y1, y0)) {
      if (t1 < 1.0 - h) {
        t0 = t1, y0 = y1, t1 = t2, y1 = y2;
        t2 += h;
        y2 = at(t2);
      } else {
        t2 = 1.0, t1 = 0.5 * (t1 + 1.0), t0 = 0.5 * (t0 + t1);
        y0 = at(t0), y1 = at(t1), y2 = at(t2);
      }
    } else if (std::fabs(y0 - y1) < 0.05 * e && std::fabs(y2 - y1) < 0.05 * e) {
      break;
    } else {
      // The middle probe is not passed by a neighbour in a steady climb, so the window closes in
      // around it.
      h /= 5.0;
      t0 = std::max(0.0, t1 - h), t2 = std::min(1.0, t1 + h);
      y0 = at(t0), y2 = at(t2);
    }
  }
  // The extremum does not pass R by more than e: a touch, one crossing at the extremum.
  const bool passes = seek_max ? y1 > R + e : y1 < R - e;
  if (!passes || !(t1 > 0.0 && t1 < 1.0)) {
    (*crossings)[0] = t1;
    return;
  }
  // The extremum separates the two crossings. Both searches need a sign change, so the span must
  // start and end on the side of R opposite the extremum; otherwise the extremum remains as the
  // one find.
  double first = 0.0, second = 0.0;
  if (bracketed_crossing(points, p, c, R, e, 0.0, t1, &first) &&
      bracketed_crossing(points, p, c, R, e, t1, 1.0, &second)) {
    crossings->assign({first, second});
    return;
  }
  (*crossings)[0] = t1;
}
