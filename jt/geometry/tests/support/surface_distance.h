#pragma once
// Distance from a point to a parametric surface given by an evaluator of points and first
// derivatives: the nearest of a grid of seeds, then Gauss-Newton on the foot point. The
// result is an upper bound of the true distance (the distance to a point of the surface),
// so a test that bounds it cannot pass on a wrong surface.

#include <functional>
#include <vector>

namespace surfdist {

// Point and derivatives at (u, v): out[0..2] point, [3..5] d/du, [6..8] d/dv. false when the
// evaluation fails.
using evaluator = std::function<bool(double u, double v, double* out)>;

class surface {
 public:
  // box: umin, umax, vmin, vmax of the seeds; clamp: keep the foot inside the box.
  surface(evaluator f, const double box[4], bool clamp, int seeds_per_side = 16);
  // [out] uv (2) of the foot found (may be null).
  double distance(const double* P, double* uv = nullptr) const;

 private:
  evaluator f_;
  double box_[4];
  bool clamp_;
  std::vector<double> seed_uv_, seed_xyz_;
};

}  // namespace surfdist
