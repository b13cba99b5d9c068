#include "geometry/curves/nurbs_inversion.h"

#include <cmath>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/pcurve_inversion.h"

namespace {

// The curve as its kind's evaluator sees it, in its own coordinates (origin left out).
struct split_curve {
  int p = 0, n = 0, m = 0;
  bool rational = false;
  std::vector<double> xyz, w, U, basis;
  int first = 0;  // knot-span hint
};

// Control points, weights, evaluation knots and one basis table; false for a record that
// its evaluators would refuse.
bool split_pcurve_points_weights(const gco::pcurve* pc, split_curve* c) {
  if (!pc->points || pc->degree < 1 || pc->npoints < pc->degree + 1) return false;
  c->p = pc->degree;
  c->n = pc->kind == 'z' ? c->p + 1 : pc->npoints;
  c->m = pcurve_knot_count(c->p, c->n);
  // Only the Nurbs and Bezier kinds read weights; the B-spline kind takes them as 1.
  c->rational = pc->rational != 0 && pc->kind != 's';
  c->xyz.resize((size_t)3 * c->n);
  if (c->rational) c->w.resize((size_t)c->n);
  for (int i = 0; i < c->n; ++i) {
    for (int k = 0; k < 3; ++k) c->xyz[3 * i + k] = pc->points[4 * i + k];
    if (c->rational) c->w[i] = pc->points[4 * i + 3];
  }
  c->U.resize((size_t)c->m);
  if (pc->kind == 'n') {
    if (!pc->knots) return false;
    c->U.assign(pc->knots, pc->knots + c->m);
  } else {
    util_uniform_knots(c->p, c->m, c->U.data());
  }
  c->basis.resize((size_t)2 * (c->p + 1));
  return c->U[c->m - 1] > c->U[0];
}

// Point and derivative at t. 0, -1 when no span or basis can be had there.
int eval_split(split_curve* c, double t, double out[6]) {
  if (!std::isfinite(t)) return -1;
  if (find_knot_span(c->m, c->p, c->U.data(), t, &c->first) != 0) return -1;
  if (bspline_basis_derivs(c->p, c->U.data(), t, 1, c->first, c->basis.data()) != 0) return -1;
  return rational_curve_derivs(c->xyz.data(), c->rational ? c->w.data() : nullptr, c->p,
                               c->rational ? 1 : 0, 3, 1, c->basis.data(), c->first, nullptr,
                               out);
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot3(d, d);
}

// (P - C) . C' of a point and derivative.
double foot_value(const double* P, const double* C) {
  const double d[3] = {P[0] - C[0], P[1] - C[1], P[2] - C[2]};
  return dot3(d, C + 3);
}

struct knot_end {
  double t = 0.0, g = 0.0, nv = 0.0;  // parameter, foot value, foot value / speed square
};

// Foot value and Newton value of the curve at t. false when it cannot be evaluated or is
// stationary there.
bool eval_end(split_curve* c, const double* P, double t, knot_end* e) {
  double C[6];
  if (eval_split(c, t, C) != 0) return false;
  const double s2 = dot3(C + 3, C + 3);
  if (!(s2 > 0.0)) return false;
  e->t = t;
  e->g = foot_value(P, C);
  e->nv = e->g / s2;
  return true;
}

// The foot back in model coordinates.
void settle(const double* origin, const double* P, const double* C, double t, double foot[3],
            double* param, double* dist) {
  for (int k = 0; k < 3; ++k) foot[k] = C[k] + origin[k];
  *dist = std::sqrt(dist2(P, C));
  *param = t;
}

// Newton steps from *t. 1 settled (outputs written), 0 go on to the bracket stage with *t,
// -1 fall back.
int newton_stage(split_curve* c, const double* origin, const double* P, double tol, double* t,
                 double foot[3], double* param, double* dist) {
  const double h = (c->U[c->m - 1] - c->U[0]) / c->m;
  const double settle2 = 1e-4 * tol * tol;
  double prev[3] = {P[0], P[1], P[2]};
  double f = 0.0, g = 0.0;  // the latest two steps taken
  int taken = 0, swings = 0;
  for (int pass = 1; pass <= 10; ++pass) {
    double C[6];
    if (eval_split(c, *t, C) != 0) return -1;
    if (dist2(C, prev) < settle2) {
      settle(origin, P, C, *t, foot, param, dist);
      return 1;
    }
    for (int k = 0; k < 3; ++k) prev[k] = C[k];
    const double s2 = dot3(C + 3, C + 3);
    if (s2 < 1e-11) return -1;
    double d = foot_value(P, C) / s2;
    if (std::fabs(d) > h) {
      d = d > 0.0 ? h : -h;
    } else if (pass >= 4 && taken >= 1) {
      if (d * f < 0.0) {
        if (++swings >= 4) return 0;
      } else {
        swings = 0;
        // Steps shrinking steadily in one direction: converging slowly, so lengthen.
        if (taken >= 2 && f * g > 0.0 && d * f > 0.0 && std::fabs(d) < std::fabs(f) &&
            std::fabs(f) < std::fabs(g)) {
          const double r1 = d / f, r2 = f / g;
          if (r1 > 0.2 * r2) d *= r1 < 0.75 * r2 ? 1.0 + 0.25 * r1 : 1.0 + 0.25 * (3.0 * r1 + r2);
        }
      }
    } else if (pass >= 2 && taken >= 1 && d * f < 0.0) {
      ++swings;
    }
    *t += d;
    g = f;
    f = d;
    ++taken;
  }
  return 0;
}

// Bracketed false position inside the knot interval that holds t. 1 settled, -1 fall back.
int bracket_stage(split_curve* c, bool stored_knots, const double* origin, const double* P, double tol, double t,
                  double foot[3], double* param, double* dist) {
  std::vector<double> knots;
  if (stored_knots) {
    int count = 0;
    double* values = nullptr;
    get_distinct_knots(c->U.data(), c->m, c->p, &count, &values);
    if (!values) return -1;
    knots.assign(values, values + count);
    delete[] values;
  } else {
    for (int i = 0; i <= c->n - c->p; ++i) knots.push_back(i);
  }
  const int intervals = (int)knots.size() - 1;
  if (intervals < 1) return -1;
  int k = intervals - 1;
  for (int i = 0; i < intervals; ++i)
    if (t >= knots[i] && t <= knots[i + 1]) {
      k = i;
      break;
    }
  knot_end lo, hi;
  if (!eval_end(c, P, knots[k], &lo) || !eval_end(c, P, knots[k + 1], &hi)) return -1;
  if (lo.g < 0.0 && k >= 2) {
    --k;
    hi = lo;
    if (!eval_end(c, P, knots[k], &lo)) return -1;
  } else if (hi.g > 0.0 && k < intervals - 1) {
    ++k;
    lo = hi;
    if (!eval_end(c, P, knots[k + 1], &hi)) return -1;
  }
  if (lo.g < 0.0 || hi.g > 0.0 || (std::fabs(lo.g) < tol && std::fabs(hi.g) < tol)) return -1;
  if (!(lo.nv - hi.nv > 0.0)) return -1;
  t = lo.t + (hi.t - lo.t) * lo.nv / (lo.nv - hi.nv);
  if (!(t >= lo.t && t <= hi.t)) return -1;

  const double lo0 = lo.t, hi0 = hi.t;
  const double settle2 = 1e-4 * tol * tol;
  auto next_t = [&]() {
    if ((std::fabs(lo.g) < tol && std::fabs(hi.g) < tol) ||
        (std::fabs(hi.t - lo.t) < tol && std::fabs(lo.nv - hi.nv) < tol) ||
        !(lo.nv - hi.nv > 0.0))
      return 0.5 * (lo.t + hi.t);
    return lo.t + (hi.t - lo.t) * lo.nv / (lo.nv - hi.nv);
  };
  // A probe inside the bracket replaces the end whose side it shares, so the bracket
  // always keeps the change of sign.
  auto probe = [&](double q) {
    knot_end e;
    if (!eval_end(c, P, q, &e)) return false;
    if (e.g * lo.g > 0.0 || (e.g == 0.0 && lo.g > 0.0))
      lo = e;
    else
      hi = e;
    return true;
  };
  double prev[3] = {0, 0, 0};
  for (int pass = 1; pass <= 50; ++pass) {
    double C[6];
    if (eval_split(c, t, C) != 0) return -1;
    if (pass > 1 && dist2(C, prev) < settle2) {
      settle(origin, P, C, t, foot, param, dist);
      return 1;
    }
    for (int j = 0; j < 3; ++j) prev[j] = C[j];
    const double s2 = dot3(C + 3, C + 3);
    if (!(s2 > 0.0)) return -1;
    const double g = foot_value(P, C);
    const knot_end at{t, g, g / s2};
    if (lo.g * g < 0.0)
      hi = at;
    else
      lo = at;
    t = next_t();
    const double width = hi.t - lo.t;
    bool probed = false;
    if (pass >= 17) {
      if (std::fabs(lo.t - lo0) < tol && t > lo.t + 0.5 * width) {
        if (!probe(0.99 * lo.t + 0.01 * hi.t)) return -1;
        probed = true;
      } else if (std::fabs(hi.t - hi0) < tol && t < lo.t + 0.5 * width) {
        if (!probe(0.99 * hi.t + 0.01 * lo.t)) return -1;
        probed = true;
      }
    }
    if (!probed && pass >= 32) {
      if (t > hi.t - 0.05 * width) {
        if (!probe(0.8 * lo.t + 0.2 * hi.t)) return -1;
        probed = true;
      } else if (t < lo.t + 0.05 * width) {
        if (!probe(0.2 * lo.t + 0.8 * hi.t)) return -1;
        probed = true;
      }
    }
    if (probed) t = next_t();
  }
  return -1;
}

}  // namespace

int nurbs_point_inversion(gco::pcurve* pc, const double point[3], int mode, double tol,
                          double foot[3], double* param, double* dist) {
  if (!pc || !point || !foot || !param || !dist) return -1;
  if (mode != 1 || !std::isfinite(*param) || !(tol > 0.0))
    return pcurve_point_inversion(pc, point, tol, foot, param, dist);
  split_curve c;
  if ((pc->kind != 'n' && pc->kind != 's' && pc->kind != 'z') ||
      !split_pcurve_points_weights(pc, &c))
    return pcurve_point_inversion(pc, point, tol, foot, param, dist);
  // Origins of kinds 's' and 'z' are not evaluated.
  const double zero[3] = {0.0, 0.0, 0.0};
  const double* o = pc->kind == 'n' ? pc->origin : zero;
  const double P[3] = {point[0] - o[0], point[1] - o[1], point[2] - o[2]};

  double t = *param;
  double F[3], q = 0.0, d = 0.0;
  int rc = newton_stage(&c, o, P, tol, &t, F, &q, &d);
  if (rc == 0) rc = bracket_stage(&c, pc->kind == 'n', o, P, tol, t, F, &q, &d);
  if (rc != 1) return pcurve_point_inversion(pc, point, tol, foot, param, dist);
  for (int k = 0; k < 3; ++k) foot[k] = F[k];
  *param = q;
  *dist = d;
  return 0;
}
