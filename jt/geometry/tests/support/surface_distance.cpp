/*
 * Samples the surface on a parameter grid once, then answers each distance query by descending
 * from the closest samples to a local foot point. The constructor fills two parallel seed arrays,
 * which the query only reads. Each start runs damped Gauss-Newton steps that must shorten the
 * distance, and the smallest result over the starts is returned.
 */
#include "support/surface_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace surfdist {

surface::surface(evaluator f, const double box[4], bool clamp, int n) : f_(std::move(f)), clamp_(clamp) {
  std::copy(box, box + 4, box_);
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double u = box[0] + (box[1] - box[0]) * i / n, v = box[2] + (box[3] - box[2]) * j / n;
      double o[9];
      // A failed evaluation drops the seed from both arrays, so seed k stays at 2k in seed_uv_ and
      // 3k in seed_xyz_.
      if (!f_(u, v, o)) continue;
      seed_uv_.insert(seed_uv_.end(), {u, v});
      seed_xyz_.insert(seed_xyz_.end(), {o[0], o[1], o[2]});
    }
}

double surface::distance(const double* P, double* uv_out) const {
  // The four nearest seeds, each refined; the best foot wins.
  std::vector<std::pair<double, size_t>> order;
  for (size_t k = 0; k < seed_uv_.size() / 2; ++k) {
    const double* q = &seed_xyz_[3 * k];
    const double d = std::hypot(q[0] - P[0], q[1] - P[1], q[2] - P[2]);
    order.push_back({d, k});
  }
  std::sort(order.begin(), order.end());
  // The nearest seeds at distinct places (a collapsed side gives many seeds one point).
  std::vector<size_t> starts;
  for (const auto& o : order) {
    if (starts.size() == 6) break;
    const double* q = &seed_xyz_[3 * o.second];
    bool same = false;
    for (size_t k : starts) {
      const double* r = &seed_xyz_[3 * k];
      // The tolerance grows with the seed's distance from P, so coincident points take up only one
      // of the six starts.
      same = same || std::hypot(q[0] - r[0], q[1] - r[1], q[2] - r[2]) < 1e-9 * (1 + o.first);
    }
    if (!same) starts.push_back(o.second);
  }
  double best = std::numeric_limits<double>::infinity();
  for (size_t start : starts) {
    double u = seed_uv_[2 * start], v = seed_uv_[2 * start + 1];
    double o[9];
    if (!f_(u, v, o)) continue;
    double d = std::hypot(o[0] - P[0], o[1] - P[1], o[2] - P[2]);
    for (int it = 0; it < 60 && d > 0; ++it) {
      const double e[3] = {o[0] - P[0], o[1] - P[1], o[2] - P[2]};
      const double* a = o + 3;
      const double* b = o + 6;
      const double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
      const double ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
      const double bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
      const double ea = e[0] * a[0] + e[1] * a[1] + e[2] * a[2];
      const double eb = e[0] * b[0] + e[1] * b[1] + e[2] * b[2];
      const double det = aa * bb - ab * ab;
      double du = 0, dv = 0;
      // det is aa * bb times the squared sine of the angle between the derivatives, so below a
      // sine of about 1e-6 only the longer derivative is followed.
      if (det > 1e-12 * aa * bb && det > 0) {
        du = (ea * bb - eb * ab) / det;
        dv = (eb * aa - ea * ab) / det;
      } else if (aa >= bb && aa > 0) {
        du = ea / aa;
      } else if (bb > 0) {
        dv = eb / bb;
      }
      // Steps no longer than a quarter of the box, halved until the distance falls.
      const double lim_u = 0.25 * (box_[1] - box_[0]), lim_v = 0.25 * (box_[3] - box_[2]);
      // One common factor keeps the step's direction: in a unit box du = 1 gives scale 4 and a
      // step of 0.25.
      const double scale = std::max({1.0, std::fabs(du) / lim_u, std::fabs(dv) / lim_v});
      du /= scale;
      dv /= scale;
      bool moved = false;
      for (int h = 0; h < 40; ++h, du *= 0.5, dv *= 0.5) {
        double nu = u - du, nv = v - dv;
        if (clamp_) {
          nu = std::clamp(nu, box_[0], box_[1]);
          nv = std::clamp(nv, box_[2], box_[3]);
        }
        double q[9];
        // A failed evaluation also halves the step, since continue still runs the loop's
        // increment.
        if (!f_(nu, nv, q)) continue;
        const double nd = std::hypot(q[0] - P[0], q[1] - P[1], q[2] - P[2]);
        if (nd < d) {
          u = nu, v = nv, d = nd;
          std::copy(q, q + 9, o);
          moved = true;
          break;
        }
      }
      if (!moved) break;
    }
    if (d < best) {
      best = d;
      if (uv_out) uv_out[0] = u, uv_out[1] = v;
    }
  }
  // Stays infinite, with uv_out untouched, when no start could be evaluated.
  return best;
}

}  // namespace surfdist
