// Point refinement onto iso lines, facet grid line intervals, span point counts and
// chord straightness.

#include "brep/faces/point_refinement.h"

#include <algorithm>
#include <cmath>

#include "gco/block.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

int refine_point_on_surface(void* curve, int curve_type, gco_block* block, int surface_id,
                            int fixed, double uv[2], double point[3], double tol,
                            double* curve_param) {
  if (!curve || !block || !uv || !point || !curve_param || (fixed != 1 && fixed != 2) ||
      !(tol > 0.0))
    return -1;
  if (curve_type != GCO_CONIC && curve_type != GCO_STRING && curve_type != GCO_PCURVE) return -1;
  const int f = fixed - 1;
  // The projection below overwrites both parameters, so the fixed one is saved here and put back
  // in every pass.
  const double kept = uv[f];
  double p[3] = {point[0], point[1], point[2]};
  double q[2] = {uv[0], uv[1]};
  double param = 0.0;
  bool converged = false;
  for (int pass = 0; pass < 5 && !converged; ++pass) {
    double result[9];
    if (project_point_to_surface(p, block, surface_id, 0.01 * tol, 1, 0, result, q) != 0)
      return -1;
    q[f] = kept;
    // Holds the surface point, then the u derivative, then the v derivative, three values each.
    double sd[9];
    if (eval_surface_points_derivs(block, surface_id, 1, q, sd) != 0) return -1;
    // Along the free parameter: the v derivative when u is fixed, the u one when v is.
    const double* D = fixed == 1 ? sd + 6 : sd + 3;
    double x[3] = {sd[0], sd[1], sd[2]};
    if (intersect_curve_line(curve, curve_type, sd, D, x, tol, &param) != 0) return -1;
    // The move has to be measured before p is overwritten with the new point.
    converged = dist3(x, p) < tol;
    std::copy(x, x + 3, p);
  }
  // Outputs are written only after the loop, so a failure in any pass returns with the caller's
  // values untouched.
  std::copy(p, p + 3, point);
  uv[0] = q[0];
  uv[1] = q[1];
  *curve_param = param;
  return converged ? 0 : 1;
}

void clamp_grid_line_intervals(const ogl_face_data& grid, const double box[4], int direction,
                               double* params, int* flags, int* count) {
  if (!box || !params || !flags || !count || (direction != 1 && direction != 2)) return;
  const std::vector<double>& g = direction == 1 ? grid.u_values : grid.v_values;
  // The smaller of the stated count and the real list length keeps the indexing below inside the
  // list.
  const int k = std::min(direction == 1 ? grid.nuvals : grid.nvvals, (int)g.size());
  if (k < 2) return;
  const double lo = direction == 1 ? box[0] : box[1];
  const double hi = direction == 1 ? box[2] : box[3];
  // Takes the outer of two limits: 2% into the first grid cell, or 0.1% into the box. With grid
  // lines at 0 and 1 and a box from 0 to 10 the candidates are 0.02 and 0.01, so D is 0.01; F
  // mirrors this at the upper end.
  const double D = std::min(0.98 * g[0] + 0.02 * g[1], 0.999 * lo + 0.001 * hi);
  const double F = std::max(0.98 * g[k - 1] + 0.02 * g[k - 2], 0.001 * lo + 0.999 * hi);
  auto remove_pair = [&](int at) {
    for (int j = at; j + 2 < *count; ++j) {
      params[j] = params[j + 2];
      flags[j] = flags[j + 2];
    }
    *count -= 2;
  };
  int i = 0;
  while (i < *count - 1) {
    if (flags[i] != 1 || flags[i + 1] != -1) {
      i += 2;
      continue;
    }
    double& x = params[i];
    double& y = params[i + 1];
    if (D > x) {
      if (D < y) {
        x = D;
      } else if (y > g[0]) {
        // Wholly below the limit but reaching past the first grid line: keep a sliver.
        x = 0.1 * std::max(x, g[0]) + 0.9 * y;
      } else {
        // The following pair has moved into position i, so i must not advance or that pair would
        // be skipped.
        remove_pair(i);
        continue;
      }
    } else if (y >= F) {
      if (x <= F) {
        y = F;
      } else if (x < g[k - 1]) {
        // Keeps a sliver at the upper end: with the last grid line at 10 and F at 9.99, the
        // interval 9.995 to 11 becomes 9.995 to 9.9955.
        y = 0.1 * std::min(y, g[k - 1]) + 0.9 * x;
      } else {
        remove_pair(i);
        continue;
      }
    }
    i += 2;
  }
}

void distribute_span_points(int n, int target, double* table, const double* /*spare*/, int b,
                            const int* flags, int mode) {
  if (n < 1 || !table) return;
  const double a = target;
  const int last = 4 * n;
  for (int i = 0; i < n; ++i) {
    const double s = table[4 * i], e = table[4 * i + 4], q = table[4 * i + 3];
    // The end is read again for each span because earlier spans have shifted the rest of the
    // table.
    const double T = table[last];
    if (!(T > s) || !(e > s)) return;
    // The scale is the count still to be given out over the count still in the table, so what
    // rounding changes in one span is made up by the later ones.
    double h = (a - s) / (T - s);
    double L = (e - s) * h;
    const bool may_round =
        (mode == 2 && flags != nullptr && flags[4 * i + 4] == 0) || (mode == 1 && b < 2);
    // With span ends at 4 and 8, inner values one apart and target 13, h is 1.625 and the scaled
    // end 6.5. Taking off half the last quarter gives 6, so the span ends at 6 and the last span
    // takes the remaining 7.
    if (h > 1.0 && may_round && i < n - 1) {
      // Round the scaled end up to a whole count, measured from half the span's last
      // quarter back, so that an end just past a whole count is not pushed a whole step on.
      L = std::min(a, std::ceil(s + L - (e - q) / 2.0) - s);
      h = L / (e - s);
    }
    for (int j = 1; j <= 3; ++j) table[4 * i + j] = s + (table[4 * i + j] - s) * h;
    const double grow = L - (e - s);
    // Shifts this span's end and everything after it by the same amount, so the later spans keep
    // their lengths until their own turn. The last span is not rounded and lands on target.
    for (int j = 4 * i + 4; j <= last; ++j) table[j] += grow;
  }
}

int test_points_on_chord(const double* points, int k, double tol, double* start, double* dir,
                         double* positions, int* far_index) {
  if (!points || k < 2 || !start || !dir || !positions || !far_index) return -1;
  const double* a = points;
  const double* b = points + 3 * (size_t)(k - 1);
  double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double c = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  std::copy(a, a + 3, start);
  if (tol > c || !(c > 0.0)) {
    std::copy(d, d + 3, dir);
    return -1;
  }
  for (int i = 0; i < 3; ++i) dir[i] = d[i] / c;
  positions[0] = 0.0;
  positions[k - 1] = c;
  // Starting below zero lets the first inner point register even at distance 0. With only two
  // points it stays at -1, so the result is 1 and the far index 0.
  double worst = -1.0;
  int worst_i = 0;
  for (int j = 1; j < k - 1; ++j) {
    const double* p = points + 3 * (size_t)j;
    const double r[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    // Signed distance along the chord; what remains of r after removing it is the offset at right
    // angles.
    const double s = r[0] * dir[0] + r[1] * dir[1] + r[2] * dir[2];
    positions[j] = s;
    const double off[3] = {r[0] - s * dir[0], r[1] - s * dir[1], r[2] - s * dir[2]};
    const double dist = std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]);
    if (dist > worst) {
      worst = dist;
      worst_i = j;
    }
  }
  *far_index = worst_i;
  return worst <= tol ? 1 : 0;
}
