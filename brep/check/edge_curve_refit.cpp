// Edge curve refit: a B-spline that follows the old curve and lies on the edge's surfaces.

#include "brep/check/edge_curve_refit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/point_massage.h"
#include "gco/records/conic.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/knots.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double len3(const double* a) { return std::sqrt(dot3(a, a)); }

// The result must not share storage with an input, since c[0] is written before a[0] and b[0] are
// read for the other components.
void cross3(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// count values cutting [a, b] into count + 1 equal parts (the ends left out).
void push_inner(std::vector<double>* out, double a, double b, int count) {
  // With a = 0, b = 1 and count = 3 this appends 0.25, 0.5 and 0.75. A count of 0 appends nothing,
  // which the degree-1 cases rely on.
  for (int q = 1; q <= count; ++q) out->push_back(a + q * (b - a) / (count + 1));
}

}  // namespace

// A smaller step gives more knots. For a = 5 the step is 0.32 when b is lower and 0.5 otherwise;
// the integer division holds the latter at 0.5 for degrees 4 to 7 and gives 1.5 at 8.
double refit_angle_step(int a, int b) {
  const bool lower = b < a;
  if (a <= 3) return lower ? 0.2 : 0.5;
  if (a <= 8) return lower ? 0.2 + 0.3 * (a - 3) / 5.0 : 0.5 + (double)((a - 3) / 5);
  return lower ? 0.5 : 1.57079;
}

int refit_sample_params(gco_block* block, int curve_id, int a, std::vector<double>* params) {
  gco_slot* s = gco_slot_at(block, curve_id);
  if (s == nullptr || s->record == nullptr || params == nullptr) return -1;
  params->clear();
  // The kind is read from the first integer of the record itself, not from the slot header.
  const int type = *static_cast<const int32_t*>(s->record);
  if (type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(s->record);
    const double D = c->end_angle - c->start_angle;
    // Written as a negated comparison so that a NaN sweep is refused along with zero and negative
    // ones.
    if (!(D > 0.0) || !std::isfinite(D)) return -1;
    long k = 0;
    if (c->type == 'a' || c->type == 'e' || c->type == 'h') {
      // A full turn at degree 3 gives per = 3.14, so k = 4 intervals and 5 samples. The same turn
      // gives 2 intervals for degrees 5 to 8 and 3 above that.
      const double per = a <= 4 ? 0.5 * D : a <= 8 ? 0.25 * D : D / kPi;
      if (per > 1e6) return -1;
      k = (long)std::floor(per) + 1;
    } else {
      // Other kinds get one interval, plus one for crossing zero and one for each end beyond twice
      // hmajor. With hmajor = 1 and a range from -3 to 3, k is 4 and the samples are -3, -1.5, 0,
      // 1.5 and 3.
      k = 1;
      if (c->start_angle * c->end_angle < 0.0) ++k;
      if (c->start_angle < -2.0 * c->hmajor) ++k;
      if (c->end_angle > 2.0 * c->hmajor) ++k;
    }
    for (long q = 0; q < k; ++q) params->push_back(c->start_angle + q * D / k);
    // The end is stored directly, so the last sample carries no rounding from the division.
    params->push_back(c->end_angle);
    return 0;
  }
  if (type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(s->record);
    if (pc->knots == nullptr || pc->degree < 1 || pc->npoints < pc->degree + 1) return -1;
    int m = 0;
    double* kv = nullptr;
    // The knot array holds npoints + degree - 1 values, the same convention massage_edge_curve
    // uses for its new knots. The distinct values come back in an array that each path below must
    // delete.
    get_distinct_knots(pc->knots, pc->npoints + pc->degree - 1, pc->degree, &m, &kv);
    if (m < 2 || kv == nullptr) {
      delete[] kv;
      return -1;
    }
    params->push_back(kv[0]);
    // Three distinct knots at degree 3 give two spans of three parts, hence 7 samples.
    for (int j = 1; j < m; ++j) {
      push_inner(params, kv[j - 1], kv[j], pc->degree - 1);
      params->push_back(kv[j]);
    }
    delete[] kv;
    return 0;
  }
  return -1;
}

// h is the turning gathered since the last knot. The samples must increase, because new knots are
// placed by proportion between the last knot and the current sample.
void refit_knot_walk(const std::vector<double>& s, const double* d, double e,
                     std::vector<double>* K) {
  K->assign(1, s.front());
  const size_t N = s.size();
  double h = 0.0;
  double xprev[3] = {0, 0, 0};
  for (size_t i = 1; i < N; ++i) {
    const double* d0 = d + 3 * (i - 1);
    const double* d1 = d + 3 * i;
    const double prod = len3(d0) * len3(d1);
    const double dt = dot3(d0, d1);
    // Very short tangents, and a cosine pushed above 1 by rounding, count as no turning; the lower
    // clamp keeps acos within its domain.
    const double w = prod > 1e-7 && dt <= prod ? std::acos(std::max(-1.0, dt / prod)) : 0.0;
    double x[3];
    cross3(d0, d1, x);
    if (i == 1) {
      h = w;
    } else if (dot3(xprev, x) < -1e-4) {
      // The sense of turning flipped: a knot at the sample before, moved off a close one.
      if (K->size() >= 2) {
        // With knots 0 and 1 and a flip at 1.3, the new knot would be closer than half the
        // previous span, so the knot at 1 moves back to 0.8.
        double& last = K->back();
        const double spacing = last - (*K)[K->size() - 2];
        if (0.5 * spacing > s[i - 1] - last) last -= 0.2 * spacing;
      }
      if (s[i - 1] > K->back()) K->push_back(s[i - 1]);
      h = w;
    } else {
      h += w;
    }
    for (int k = 0; k < 3; ++k) xprev[k] = x[k];

    if (i == N - 1) {
      // Less than a tenth of a step is left over, so the last knot slides to the end instead of
      // leaving a nearly straight span. The first knot is never moved this way.
      if (h < 0.1 * e && K->size() >= 2) {
        K->back() = s[i];
      } else {
        const bool had_two = K->size() >= 2;
        K->push_back(s[i]);
        if (had_two) {
          // Keeps the final span at least as long as the one before it: knots 0, 0.9 and 1 become
          // 0, 0.5 and 1.
          const size_t l = K->size() - 2;
          const double mean = 0.5 * ((*K)[l - 1] + (*K)[l + 1]);
          if ((*K)[l] > mean) (*K)[l] = mean;
        }
      }
    } else if (h > e) {
      // Turning is taken as even since the last knot. With e = 0.5, h = 1.2, base 0 and the sample
      // at 2.4, knots go to 1 and 2, and a turning of 0.2 is carried on.
      const int v = (int)std::floor(h / e);
      const double base = K->back();
      const double q = (s[i] - base) * e / h;
      for (int j = 1; j <= v; ++j)
        if (base + j * q > K->back()) K->push_back(base + j * q);
      h -= v * e;
    }
  }
  if (K->size() < 2) K->push_back(s.back());
}

int refit_control_params(int a, std::vector<double>* K, std::vector<double>* c) {
  if (a < 1 || K == nullptr || c == nullptr || K->size() < 2) return -1;
  c->clear();
  std::vector<double>& k = *K;
  const int g = (int)k.size();
  // Odd degrees place parameters on the inner knots themselves. Degree 3 over 0, 1, 2, 3 gives 0,
  // 0.5, 1, 2, 2.5, 3, which is the required 4 + 3 - 1 values.
  if (a % 2 == 1) {
    const int r = (a - 1) / 2;
    if (g == 2) {
      c->push_back(k[0]);
      push_inner(c, k[0], k[1], a - 1);
      c->push_back(k[1]);
      return 0;
    }
    c->push_back(k[0]);
    push_inner(c, k[0], k[1], r);
    for (int q = 1; q <= g - 2; ++q) c->push_back(k[q]);
    push_inner(c, k[g - 2], k[g - 1], r);
    c->push_back(k[g - 1]);
    return 0;
  }
  // Even degrees use the middles of the inner spans, so at least two inner knots are needed; with
  // fewer, the knots collapse to one span. Degree 2 over 0, 1, 2, 3 gives 0, 0.75, 1.5, 2.25, 3.
  const int r = a / 2;
  if (g <= 3) {
    k = {k.front(), k.back()};
    c->push_back(k[0]);
    push_inner(c, k[0], k[1], a - 1);
    c->push_back(k[1]);
    return 0;
  }
  c->push_back(k[0]);
  push_inner(c, k[0], 0.5 * (k[1] + k[2]), r);
  for (int q = 1; q <= g - 3; ++q) c->push_back(0.5 * (k[q] + k[q + 1]));
  push_inner(c, 0.5 * (k[g - 3] + k[g - 2]), k[g - 1], r);
  c->push_back(k[g - 1]);
  return 0;
}

int massage_edge_curve(gco_block* block, int curve_id, int a, int b, int s1, int s2, double tol,
                       gco::pcurve** out) {
  gco_slot* slot = gco_slot_at(block, curve_id);
  if (slot == nullptr || slot->record == nullptr || out == nullptr || a < 1 || !(tol > 0.0))
    return -1;
  const int type = *static_cast<const int32_t*>(slot->record);
  if (type == GCO_STRING) {
    gco::pcurve* pc = nullptr;
    if (string_to_pcurve(static_cast<const gco::string*>(slot->record), &pc) != 0 || !pc)
      return -1;
    auto* str = static_cast<gco::string*>(slot->record);
    free_string(&str);
    slot->record = nullptr;
    *out = pc;
    return 0;
  }
  if (type != GCO_CONIC && type != GCO_PCURVE) return -1;

  const double e = refit_angle_step(a, b);
  std::vector<double> s;
  if (refit_sample_params(block, curve_id, a, &s) != 0 || s.size() < 2) return -1;
  const int N = (int)s.size();
  std::vector<double> pd(6 * static_cast<size_t>(N));
  if (eval_gco_curve_tangents(block, curve_id, N, s.data(), 0, pd.data()) != 0) return -1;
  std::vector<double> d(3 * static_cast<size_t>(N));
  // Each evaluated row holds a point followed by its tangent; only the tangent is kept for the
  // knot walk.
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 3; ++k) d[3 * i + k] = pd[6 * i + 3 + k];

  std::vector<double> K, c;
  refit_knot_walk(s, d.data(), e, &K);
  if (refit_control_params(a, &K, &c) != 0) return -1;
  const int g = (int)K.size();
  const int n = (int)c.size();
  if (n != g + a - 1 || n > 32767) return -1;

  std::vector<double> P(3 * static_cast<size_t>(n));
  if (eval_gco_curve(block, curve_id, n, c.data(), 0, P.data()) != 0) return -1;

  // End knots are repeated a times. Degree 3 over 0, 1, 2 gives 0, 0, 0, 1, 2, 2, 2, which is n +
  // a - 1 = 7 values for 5 control points.
  std::vector<double> U;
  U.insert(U.end(), a, K.front());
  for (int q = 1; q <= g - 2; ++q) U.push_back(K[q]);
  U.insert(U.end(), a, K.back());

  // Mode 2 is chosen as soon as one point cannot be placed on both surfaces, or their normals are
  // within about 31 degrees of parallel, where the intersection is poorly defined. The loop still
  // goes on to the remaining points.
  int mode = 1;
  if (s2 >= 0) {
    double uva[2] = {0, 0}, uvb[2] = {0, 0};
    for (int i = 0; i < n; ++i) {
      double na[3], nb[3];
      if (mean_point_on_two_surfaces(block, s1, s2, 0.1 * tol, &P[3 * i], na, nb, uva, uvb,
                                     i == 0 ? 0 : 1) != 0)
        mode = 2;
      else if (std::fabs(dot3(na, nb)) > 0.86)
        mode = 2;
    }
  }

  // Inner control points pushed outwards from the chord of their neighbours.
  for (int k = 1; k + 1 < n; ++k) {
    // Points taken from the curve lie inside the control polygon a bent curve needs, so the
    // distance from the chord is doubled. Between neighbours (0,0) and (2,0), the point (1,0.5)
    // moves to (1,1). The left neighbour has already been moved when it is used.
    double F[3], t = 0.0, dist = 0.0;
    vec_project_point_to_line(&P[3 * (k - 1)], &P[3 * (k + 1)], &P[3 * k], 3, F, &t, &dist);
    for (int j = 0; j < 3; ++j) P[3 * k + j] = 2.0 * P[3 * k + j] - F[j];
  }

  std::vector<double> rows(4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The rows are relative to the first control point, which is passed separately as P, and the
    // fourth value is a weight of 1.
    for (int j = 0; j < 3; ++j) rows[4 * i + j] = P[3 * i + j] - P[j];
    rows[4 * i + 3] = 1.0;
  }
  const double ext[2] = {K.front(), K.back()};
  gco::pcurve* pc = create_pcurve(702, a, n, rows.data(), U.data(), P.data(), 0, ext, 0, 0, 0, 0, 0);
  if (pc == nullptr) return -1;
  const std::vector<double> ones(n, 1.0);
  const int rc = massage_pcurve(block, curve_id, s1, s2, pc, tol, n, a, U.data(), P.data(),
                                ones.data(), 0, 0, mode);
  *out = pc;
  return rc;
}
