/*
 * Rewrites the parametric curve in a block slot, in place, into a form that is simpler or has
 * normalised knots or weights. The three entry points look the curve up through pcurve_in and
 * return 0 without a change when the slot holds something else. A curve recognised as an arc or a
 * line can be swapped for another record; otherwise its knots or weights are edited, or a rational
 * curve is refitted from samples. A swap frees the old curve, so pointers to it must not be used
 * afterwards.
 */
#include "dbio/src/rezur/write/prep/curve_prep.h"

#include <cmath>
#include <vector>

#include "brep/prep/edge_curves_on_surface.h"
#include "framework/options.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_range.h"

namespace rezur_write {

namespace {

gco::pcurve* pcurve_in(gco_block* block, int gco_id, gco_slot** slot) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_PCURVE || !s->record) return nullptr;
  *slot = s;
  return static_cast<gco::pcurve*>(s->record);
}

// The slot must still hold a pcurve, because the old record is freed as one. The slot takes over
// the new record, and the header type changes with it so that readers cast it correctly.
void replace_record(gco_slot* s, void* record, int type) {
  auto* old = static_cast<gco::pcurve*>(s->record);
  free_pcurve(&old);
  s->record = record;
  s->header->type = static_cast<int8_t>(type);
}

// Points are four doubles apart, x y z and weight; the weight plays no part in the length.
double polygon_length(const gco::pcurve* pc) {
  double L = 0;
  for (int i = 1; i < pc->npoints; ++i) {
    const double* a = pc->points + 4 * (i - 1);
    const double* b = pc->points + 4 * i;
    L += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
  }
  return L;
}

// The straight line as a two-point string. pcurve_to_line already ends the string at the
// trim of a trimmed curve, so no second trim follows (it would cut the line twice).
int to_line_string(gco_slot* s, gco::pcurve* pc, double tol, bool* done) {
  *done = false;
  gco::string* line = nullptr;
  if (pcurve_to_line(pc, tol, &line) != 0 || !line) return 0;
  replace_record(s, line, GCO_STRING);
  *done = true;
  return 0;
}

}  // namespace

int simplify_pcurve_4x(gco_block* block, int gco_id, double tol) {
  gco_slot* s = nullptr;
  gco::pcurve* pc = pcurve_in(block, gco_id, &s);
  if (!pc) return 0;
  gco::conic* arc = nullptr;
  if (pcurve_to_arc(pc, tol, &arc) == 0 && arc) {
    replace_record(s, arc, GCO_CONIC);
    return 0;
  }
  bool done = false;
  // The line test is ten times tighter than the arc test: tol 0.01 gives 0.001. If it fails too,
  // the curve stays as it was.
  return to_line_string(s, pc, tol * 0.1, &done);
}

int reparam_linear_pcurve_4x(gco_block* block, int gco_id) {
  gco_slot* s = nullptr;
  gco::pcurve* pc = pcurve_in(block, gco_id, &s);
  if (!pc || pc->degree != 1 || !pc->points) return 0;
  bool done = false;
  to_line_string(s, pc, 0.0001, &done);
  // After a replacement pc has been freed, so the knot work below must not be reached.
  if (done) return 0;
  const int n = pc->npoints;
  if (pc->kind != 'n' || !pc->knots || n < 3) return 0;
  const double L = polygon_length(pc);
  if (!(L > 0)) return -1;
  const double a = pc->knots[0], b = pc->knots[n - 1];
  double run = 0;
  for (int i = 1; i < n - 1; ++i) {
    const double* p = pc->points + 4 * (i - 1);
    const double* q = pc->points + 4 * i;
    run += std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]));
    // Knot i becomes the share of the length reached at point i; the end knots stay, so the
    // parameter range is kept. Segments of length 1 and 3 over the range 0 to 2 put the middle
    // knot at 2 * 1 / 4 = 0.5.
    pc->knots[i] = a + (b - a) * run / L;
  }
  // The cached data was derived from the old knots.
  free_pcurve_data(&pc->cache);
  return 0;
}

int normalise_rational_pcurve_4x(gco_block* block, int gco_id) {
  gco_slot* s = nullptr;
  gco::pcurve* pc = pcurve_in(block, gco_id, &s);
  if (!pc || !pc->points || pc->npoints < 1) return 0;
  gco::conic* arc = nullptr;
  if (pcurve_to_arc(pc, 0.0001, &arc) == 0 && arc) {
    gco::pcurve* exact = nullptr;
    // The exact form is taken only if both end weights are 1; otherwise it is freed and the slot
    // keeps its curve. The arc is just an intermediate and is freed in both cases.
    if (conic_to_nurbs_pcurve(arc, &exact) == 0 && exact && exact->points &&
        std::fabs(exact->points[3] - 1.0) <= 1e-6 &&
        std::fabs(exact->points[4 * (exact->npoints - 1) + 3] - 1.0) <= 1e-6)
      replace_record(s, exact, GCO_PCURVE);
    else if (exact)
      free_pcurve(&exact);
    free_conic(&arc);
    return 0;
  }
  const int n = pc->npoints;
  double* w0 = &pc->points[3];
  double* wn = &pc->points[4 * (n - 1) + 3];
  // A factor common to all weights cancels out in a rational curve, so dividing leaves the shape
  // alone: 2, 1, 2 becomes 1, 0.5, 1. The last test avoids dividing by a weight near zero.
  if (std::fabs(*w0 - *wn) <= 1e-6 && std::fabs(*w0 - 1.0) > 1e-6 && std::fabs(*w0) > 1e-6) {
    const double w = *w0;
    for (int i = 1; i < n; ++i) pc->points[4 * i + 3] /= w;
    *w0 = 1.0;
    free_pcurve_data(&pc->cache);
  }
  bool inside = std::fabs(*w0 - 1.0) <= 1e-6 && std::fabs(*wn - 1.0) <= 1e-6;
  // No tolerance at the upper limit: weights 1, 1.5, 1 go on to the refit.
  for (int i = 0; i < n && inside; ++i) inside = pc->points[4 * i + 3] >= 0.01 && pc->points[4 * i + 3] <= 1.0;
  if (inside) {
    *w0 = 1.0;
    *wn = 1.0;
    return 0;
  }
  const double f = run_options.units_factor > 0 ? run_options.units_factor : 1.0;
  gco::pcurve* fit = nullptr;
  if (refit_rational_pcurve(pc, 0.001 / f, &fit) != 0 || !fit) return -1;
  replace_record(s, fit, GCO_PCURVE);
  return 0;
}

int refit_rational_pcurve(gco::pcurve* pc, double tol, gco::pcurve** out) {
  if (!pc || !out || !pc->points || !(tol > 0)) return -1;
  double a = 0, b = 1;
  get_pcurve_extents(pc, &a, &b);
  // One sample per 1000 * tol of polygon length, held to 6-20: with tol 0.001, length 12 gives 12.
  // The 1e9 cap keeps the conversion to int in range.
  const int n1 = std::min(20, std::max(6, static_cast<int>(std::min(1e9, polygon_length(pc) / (1000 * tol)))));
  std::vector<double> t(n1), e(6 * n1);
  for (int i = 0; i < n1; ++i) t[i] = a + (b - a) * i / (n1 - 1);
  if (eval_pcurve_tangents(pc, n1, t.data(), 0, e.data()) != 0) return -1;
  double R = 10000000.0, D = 0, A = 0, B = 0, L = 0;
  for (int i = 1; i < n1; ++i) {
    const double* p = &e[6 * (i - 1)];
    const double* q = &e[6 * i];
    const double c = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]));
    D += p[3] * q[3] + p[4] * q[4] + p[5] * q[5];
    A += p[3] * p[3] + p[4] * p[4] + p[5] * p[5];
    B += q[3] * q[3] + q[4] * q[4] + q[5] * q[5];
    if (std::fabs(A * B) > 1e-9) {
      // D, A and B run on over all chords so far, so qq is the squared cosine of an averaged
      // turning angle. The radius is half the chord over the sine of half that angle: chord 1 at
      // 60 degrees gives 0.5 / 0.5 = 1.
      const double qq = D * D / (A * B);
      if (qq < 1 && std::fabs(1 - qq) > 0.0001)
        R = std::min(R, 0.5 * c / std::sqrt(0.5 * (1 - std::sqrt(qq))));
      else if (D < 0)
        R = 0.5 * c;
    }
    L += c;
  }
  // Coincident samples give no radius: the count below would be undefined.
  if (!(R > 0)) return -1;
  // At tol 0.001 the tolerance factor is 1, and each tenfold tightening doubles the count. R 10
  // and L 20 give about 16 samples, or about 32 at tol 0.0001.
  const double count = 36 * std::pow(2.0, std::log10(R)) * std::pow(2.0, -(std::log10(tol) + 3)) * L / (9 * R);
  const int n2 = std::isfinite(count) ? static_cast<int>(std::min(600.0, std::max(3.0, count))) : 600;
  std::vector<double> t2(n2), e2(6 * n2), pts(3 * n2), tans(3 * n2);
  for (int i = 0; i < n2; ++i) t2[i] = a + (b - a) * i / (n2 - 1);
  if (eval_pcurve_tangents(pc, n2, t2.data(), 0, e2.data()) != 0) return -1;
  for (int i = 0; i < n2; ++i)
    for (int k = 0; k < 3; ++k) {
      pts[3 * i + k] = e2[6 * i + k];
      tans[3 * i + k] = e2[6 * i + 3 + k];
    }
  return fit_cubic_through_points(pts.data(), tans.data(), t2.data(), n2, out);
}

}  // namespace rezur_write
