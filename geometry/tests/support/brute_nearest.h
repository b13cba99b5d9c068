#pragma once
// Brute-force nearest point on an Open CASCADE B-spline surface, the reference that point
// projection is checked against: a grid of samples, then a local descent from the best
// samples of up to eight separate basins. Header only, so a bench can use it without the
// fixture library. Test and bench targets only.

#include <Geom_BSplineSurface.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

namespace brutefix {

// Square distance from a to the point p (3 values).
inline double square_distance(const gp_Pnt& a, const double* p) {
  const double x = a.X() - p[0], y = a.Y() - p[1], z = a.Z() - p[2];
  return x * x + y * y + z * z;
}

// n x n samples (n >= 17) of a surface over the box u0, u1, v0, v1, evenly spaced with both
// ends; sample (i, j) at points[i * n + j].
struct sample_grid {
  int n = 0;
  double box[4] = {0, 0, 0, 0};
  std::vector<gp_Pnt> points;
  double u(int i) const { return box[0] + (box[1] - box[0]) * i / (n - 1); }
  double v(int j) const { return box[2] + (box[3] - box[2]) * j / (n - 1); }
};

// [in] ref: the surface (only evaluated); box: u0, u1, v0, v1; n: samples per direction.
inline sample_grid make_sample_grid(const Handle(Geom_BSplineSurface)& ref, const double box[4], int n) {
  sample_grid g;
  g.n = n;
  std::copy(box, box + 4, g.box);
  g.points.resize((std::size_t)n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) ref->D0(g.u(i), g.v(j), g.points[(std::size_t)i * n + j]);
  return g;
}

struct nearest_foot {
  double d2 = 1e300;  // square distance
  double u = 0, v = 0;
};

// The least of `refine` started at each of the nearest of the 256 nearest samples to p that
// lie more than 3 samples apart in u or v from every earlier start (eight at the most).
// refine(p, u, v, &fu, &fv) returns the square distance reached at (fu, fv).
template <class Refine>
nearest_foot nearest_by_samples(const sample_grid& g, const double* p, Refine&& refine) {
  std::vector<std::pair<double, int>> d(g.points.size());
  for (std::size_t k = 0; k < g.points.size(); ++k) d[k] = {square_distance(g.points[k], p), (int)k};
  std::partial_sort(d.begin(), d.begin() + 256, d.end());
  nearest_foot best;
  std::vector<int> seeds;
  for (int k = 0; k < 256 && seeds.size() < 8; ++k) {
    const int i = d[k].second / g.n, j = d[k].second % g.n;
    bool near = false;
    for (int e : seeds) near = near || (std::abs(e / g.n - i) <= 3 && std::abs(e % g.n - j) <= 3);
    if (near) continue;
    seeds.push_back(d[k].second);
    double u, v;
    const double f = refine(p, g.u(i), g.v(j), &u, &v);
    if (f < best.d2) {
      best.d2 = f;
      best.u = u;
      best.v = v;
    }
  }
  return best;
}

}  // namespace brutefix
