#include "brep/prep/degen_pcurve.h"

#include <cmath>
#include <cstring>

#include "framework/run_log.h"

namespace {

// Squared length of a[0..2] * s + b[0..2] * t.
double combo_sq(const double* a, double s, const double* b, double t) {
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double c = a[k] * s + b[k] * t;
    sum += c * c;
  }
  return sum;
}

void diff3(const double* p, const double* q, double* out) {
  for (int k = 0; k < 3; ++k) out[k] = p[k] - q[k];
}

// Knot ratio of an end span: how far along the two-span reach its inner knot sits.
double end_ratio(double inner, double outer, double base) {
  const double denom = outer - base;
  if (std::fabs(denom) < 1e-10) {
    progress_debug("ERROR: pcurve denom is zero\n");
    return inner - base;
  }
  return (inner - base) / denom;
}

// Chord measure of the span at one end: p0 the end point, p1 and p2 the next two.
double end_measure(int d, const double* p0, const double* p1, const double* p2, double u) {
  double a[3], b[3];
  diff3(p1, p0, a);
  if (d == 1) return combo_sq(a, 1.0, a, 0.0);
  diff3(p2, p0, b);
  return combo_sq(a, (1.0 - u) * (1.0 - u), b, (d - 1) * u);
}

void remove_point(gco::pcurve* pc, int index) {
  const int n = pc->npoints;
  std::memmove(pc->points + 4 * index, pc->points + 4 * (index + 1),
               sizeof(double) * 4 * (n - index - 1));
}

void remove_knot(gco::pcurve* pc, int index) {
  const int count = pc->npoints + pc->degree - 1;
  std::memmove(pc->knots + index, pc->knots + index + 1, sizeof(double) * (count - index - 1));
}

}  // namespace

int fix_degen_pcurve(gco::pcurve* pc, double tol) {
  if (!pc || pc->rec_type != GCO_PCURVE) return -1;
  if (pc->kind != 'n') return 0;
  const int d = pc->degree;
  if (d < 1 || !pc->points || !pc->knots) return 0;
  const double limit = tol * tol;
  int removed = 0;
  for (int pass = 0; pass < d; ++pass) {
    int this_pass = 0;
    if (pc->npoints > d + 1) {
      const double* P = pc->points;
      const double* K = pc->knots;
      const double u = d >= 2 ? end_ratio(K[d], K[d + 1], K[0]) : 0.0;
      if (end_measure(d, P, P + 4, P + 8, u) < limit) {
        // The knot first, while npoints still sizes the knot array.
        remove_knot(pc, d);
        remove_point(pc, 1);
        --pc->npoints;
        ++this_pass;
      }
    }
    if (pc->npoints > d + 1) {
      const int n = pc->npoints;
      const double* P = pc->points;
      const double* K = pc->knots;
      const int e = n + d - 2;
      const double u = d >= 2 ? end_ratio(K[e - d], K[e - d - 1], K[e]) : 0.0;
      if (end_measure(d, P + 4 * (n - 1), P + 4 * (n - 2), P + 4 * (n - 3), u) < limit) {
        remove_knot(pc, n - 2);
        remove_point(pc, n - 2);
        --pc->npoints;
        ++this_pass;
      }
    }
    removed += this_pass;
    if (!this_pass) break;
  }
  if (!removed) return 0;
  free_pcurve_data(&pc->cache);
  return 1;
}
