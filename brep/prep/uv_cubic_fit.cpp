/*
 * Turns the uv samples of an edge use into one pcurve: a straight line where the samples allow it,
 * otherwise a chain of cubic Bezier segments. The line is tried first; after that each segment is
 * built from its two end samples and judged at the samples between them. Control points and knots
 * gather in two vectors as segments pass, and the pcurve is made from them only when no segment
 * has failed.
 */
#include "brep/prep/uv_cubic_fit.h"

#include <cmath>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/uv_lines.h"

namespace {

constexpr double kStraightTol = 1e-5;

// Squared 3D length of the uv step d through the sample's Su and Sv.
double surface_error2(const double d[2], const double* surf) {
  double e2 = 0.0;
  for (int c = 0; c < 3; ++c) {
    // A linear estimate, with Su in surf[3..5] and Sv in surf[6..8]: a step of 0.01 in u where Su
    // has length 5 gives an error of 0.05, squared 0.0025.
    const double x = d[0] * surf[3 + c] + d[1] * surf[6 + c];
    e2 += x * x;
  }
  return e2;
}

}  // namespace

int uv_points_to_line(const double* uv, int n, gco::pcurve** out) {
  if (!uv || !out || n < 2) return -1;
  const double* a = uv;
  const double* e = uv + 2 * (n - 1);
  bool straight = n == 2;
  if (!straight) {
    straight = true;
    // Coincident points need their own test, because the line test below divides by the distance
    // from the first point to the last.
    for (int i = 1; i < n && straight; ++i)
      straight = std::fabs(uv[2 * i] - a[0]) <= kStraightTol &&
                 std::fabs(uv[2 * i + 1] - a[1]) <= kStraightTol;
  }
  if (!straight) {
    const double dx = e[0] - a[0], dy = e[1] - a[1], len = std::hypot(dx, dy);
    if (len > 0.0) {
      straight = true;
      for (int i = 1; i < n - 1 && straight; ++i)
        straight = std::fabs((uv[2 * i] - a[0]) * dy - (uv[2 * i + 1] - a[1]) * dx) / len <=
                   kStraightTol;
    }
  }
  if (!straight) return -1;
  gco::pcurve* line = nullptr;
  create_uv_line(a[0], a[1], e[0], e[1], &line);
  if (!line) return -1;
  *out = line;
  return 0;
}

int fit_uv_cubic_segments(const double* uv, const double* duv, const double* surf,
                          const double* t, int n, int b, double tol, gco::pcurve** out,
                          int* flags) {
  if (!uv || !out || n < 2) return -1;
  if (uv_points_to_line(uv, n, out) == 0) return 0;
  // A segment ends on a sample, so a count that leaves samples over has no whole segments.
  if (!duv || !surf || !t || !flags || b < 2 || (n - 1) % b != 0) return -1;
  const int nseg = (n - 1) / b;
  const double tol2 = tol * tol;
  // Two segments give 1 + 2 + 3 = 6 points and 3 + 2 + 3 = 8 knots, that is points + degree - 1.
  std::vector<double> cps = {uv[0], uv[1], 0.0, 1.0};
  std::vector<double> knots = {t[0], t[0], t[0]};
  int result = 0;
  for (int k = 0; k < nseg; ++k) {
    flags[k] = 0;
    const int a = k * b, e = a + b;
    const double dt = t[e] - t[a];
    if (!(dt > 0.0)) return -1;
    double ds[2], de[2];
    bool adjusted = false;
    for (int c = 0; c < 2; ++c) {
      const double d0 = duv[2 * a + c], d1 = duv[2 * (a + 1) + c], d2 = duv[2 * (a + 2) + c];
      ds[c] = d0;
      // With derivatives 5, 1, 1.5 the first difference 4 exceeds twice 0.5, so the start
      // derivative becomes 2 * 1 - 1.5 = 0.5. Reading two samples in from each end is why b must
      // be at least 2.
      if (std::fabs(d1 - d0) > 2.0 * std::fabs(d2 - d1)) {
        ds[c] = 2.0 * d1 - d2;
        adjusted = true;
      }
      const double f0 = duv[2 * e + c], f1 = duv[2 * (e - 1) + c], f2 = duv[2 * (e - 2) + c];
      de[c] = f0;
      if (std::fabs(f0 - f1) > 2.0 * std::fabs(f1 - f2)) {
        de[c] = 2.0 * f1 - f2;
        adjusted = true;
      }
    }
    // Points are (u, v, weight). The inner ones lie a third of dt along the end derivatives: from
    // u = 0 with du/dt = 3 and dt = 2, the second point has u = 2.
    const double B[12] = {uv[2 * a],
                          uv[2 * a + 1],
                          1.0,
                          uv[2 * a] + ds[0] * dt / 3.0,
                          uv[2 * a + 1] + ds[1] * dt / 3.0,
                          1.0,
                          uv[2 * e] - de[0] * dt / 3.0,
                          uv[2 * e + 1] - de[1] * dt / 3.0,
                          1.0,
                          uv[2 * e],
                          uv[2 * e + 1],
                          1.0};
    for (int l = 1; l < b; ++l) {
      const int j = a + l;
      const double* P = uv + 2 * j;
      const double* D = duv + 2 * j;
      double s = (t[j] - t[a]) / dt;
      double ev[4];
      if (eval_2d_bezier(B, 3, s, ev) != 0) return -1;
      double d[2] = {ev[0] - P[0], ev[1] - P[1]};
      if (surface_error2(d, surf + 9 * j) <= tol2) continue;
      const double dd = D[0] * D[0] + D[1] * D[1];
      if (dd < tol2) return -1;
      // The parameter step that brings the Bezier point nearest the sample, in t.
      auto correction = [&](const double* d, const double* ev, double* c) {
        // ev[2] and ev[3] are derivatives by s, hence the factor dt; the sample's own derivative
        // is already by t. An adjusted segment no longer follows the sampled derivatives, so its
        // own tangent is used.
        if (adjusted) {
          const double bb = ev[2] * ev[2] + ev[3] * ev[3];
          if (!(bb > 0.0)) return false;
          *c = (d[0] * ev[2] + d[1] * ev[3]) / bb * dt;
        } else {
          *c = (d[0] * D[0] + d[1] * D[1]) / dd;
        }
        return true;
      };
      double c = 0.0;
      if (!correction(d, ev, &c) || !(c < 0.01)) {
        flags[k] = -1;
        continue;
      }
      s -= c / dt;
      bool ok = true;
      for (int step = 0; step < 2 && ok; ++step) {
        if (eval_2d_bezier(B, 3, s, ev) != 0) return -1;
        d[0] = ev[0] - P[0];
        d[1] = ev[1] - P[1];
        ok = correction(d, ev, &c);
        if (ok) s -= c / dt;
      }
      if (!ok || surface_error2(d, surf + 9 * j) > tol2) flags[k] = -1;
    }
    // After a failure the later segments are still checked, so that their flags are set, but they
    // add no points.
    if (flags[k] == -1 || result == -1) {
      result = -1;
      continue;
    }
    const bool last = k == nseg - 1;
    // A joint point is not stored: a double knot in a cubic already places the curve there,
    // between the two neighbouring inner points. Only the last segment adds its end point.
    for (int i = 1; i <= (last ? 3 : 2); ++i) {
      cps.push_back(B[3 * i]);
      cps.push_back(B[3 * i + 1]);
      cps.push_back(0.0);
      cps.push_back(1.0);
    }
    for (int i = 0; i < (last ? 3 : 2); ++i) knots.push_back(t[e]);
  }
  if (result != 0) return -1;
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {knots.front(), knots.back()};
  gco::pcurve* pc = create_pcurve(702, 3, (int)cps.size() / 4, cps.data(), knots.data(), origin,
                                  0, ext, 0, 0, 0, 0, 0);
  if (!pc) return -1;
  *out = pc;
  return 0;
}
