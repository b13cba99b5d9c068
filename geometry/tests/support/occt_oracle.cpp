/*
 * Builds curve and surface records for tests, either from given arrays or from a caller's random
 * generator, and measures their size. The random makers draw origin, knots and points in a fixed
 * order and pass them to the plain makers, so a seed reproduces a record only while that order
 * stays the same. Surfaces are allocated here with new and new[], and free_test_psurface mirrors
 * that layout exactly.
 */
#include "occt_oracle.h"

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>

#include "gco/records/psurface.h"
#include "gco/uniform_knots.h"

namespace oracle {

// The point count comes from xyzw.size() / 4, so a trailing incomplete point is dropped. A null
// origin becomes (0, 0, 0).
gco::pcurve* make_nurbs_pcurve(int degree, const std::vector<double>& xyzw,
                               const std::vector<double>& stored_knots, const double* origin,
                               int rational) {
  const double zero[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {0.0, 0.0};
  return create_pcurve(702, degree, (int)(xyzw.size() / 4), xyzw.data(), stored_knots.data(),
                       origin ? origin : zero, 0, ext, 0, rational, 0, 0, 0);
}

gco::psurface* make_psurface(char kind, int degree_u, int degree_v, int ncols, int nrows,
                             const std::vector<double>& xyzw, const std::vector<double>& uknots,
                             const std::vector<double>& vknots, const double* origin,
                             int rational) {
  gco::psurface* s = new gco::psurface();
  s->kind = kind;
  s->degree_u = (int16_t)degree_u;
  s->degree_v = (int16_t)degree_v;
  s->ncols = (int16_t)ncols;
  s->nrows = (int16_t)nrows;
  double* block = new double[xyzw.size() + 1];
  std::copy(xyzw.begin(), xyzw.end(), block);
  s->rows = new double*[(size_t)std::max(nrows, 1)];
  // All rows share one allocation, row r starting at double 4 * r * ncols: with 5 columns, row 2
  // starts at 40.
  for (int r = 0; r < nrows; ++r) s->rows[r] = block + 4 * (size_t)r * ncols;
  // Without rows the loop sets nothing, yet free_test_psurface deletes through rows[0], so it must
  // still hold the allocation.
  if (nrows == 0) s->rows[0] = block;
  if (!uknots.empty()) {
    s->uknots = new double[uknots.size()];
    std::copy(uknots.begin(), uknots.end(), s->uknots);
  }
  if (!vknots.empty()) {
    s->vknots = new double[vknots.size()];
    std::copy(vknots.begin(), vknots.end(), s->vknots);
  }
  if (origin)
    for (int k = 0; k < 3; ++k) s->origin[k] = origin[k];
  s->rational = (int16_t)rational;
  return s;
}

// Accepts null and an already cleared pointer. The points go before the row table, because their
// address is only held in rows[0].
void free_test_psurface(gco::psurface** s) {
  if (!s || !*s) return;
  free_psurface_iso_cache(&(*s)->cache);
  if ((*s)->rows) delete[] (*s)->rows[0];
  delete[] (*s)->rows;
  delete[] (*s)->uknots;
  delete[] (*s)->vknots;
  delete *s;
  *s = nullptr;
}

// The result has n + p - 1 values: p copies of a, the interior knots, p copies of b. For p = 3 and
// n = 6 that is 3 + 2 + 3 = 8. n must be at least p + 1, which gives no interior knots.
std::vector<double> random_stored_knots(std::mt19937& rng, int p, int n, double a, double b,
                                        bool repeats) {
  // Interior knots of the full vector: n - p - 1 values.
  const int interior = n - p - 1;
  std::uniform_real_distribution<double> gap(0.2, 1.0);
  std::uniform_int_distribution<int> mult(1, p);
  std::vector<double> values;
  std::vector<int> counts;
  int left = interior;
  while (left > 0) {
    // Capped by what is left, so the multiplicities add up to exactly the interior count.
    int k = repeats ? std::min(mult(rng), left) : 1;
    counts.push_back(k);
    left -= k;
  }
  // One gap more than there are distinct interior knots: the last one separates the final knot
  // from b. Dividing by the total fits them to the range, so on [0, 2] gaps 0.5, 0.3 and 0.2 give
  // knots 1.0 and 1.6.
  std::vector<double> gaps(counts.size() + 1);
  double total = 0.0;
  for (double& g : gaps) total += (g = gap(rng));
  double x = a;
  std::vector<double> stored(p, a);
  for (size_t i = 0; i < counts.size(); ++i) {
    x += (b - a) * gaps[i] / total;
    for (int k = 0; k < counts[i]; ++k) stored.push_back(x);
  }
  for (int k = 0; k < p; ++k) stored.push_back(b);
  return stored;
}

std::vector<double> random_points(std::mt19937& rng, int n, double size, bool rational) {
  std::uniform_real_distribution<double> coord(-size, size);
  std::uniform_real_distribution<double> weight(0.3, 3.0);
  std::vector<double> pts((size_t)4 * n);
  for (int i = 0; i < n; ++i) {
    pts[4 * i] = coord(rng);
    pts[4 * i + 1] = coord(rng);
    pts[4 * i + 2] = coord(rng);
    // The weight is drawn only for rational points, so the same seed gives different coordinates
    // from the second point on when the flag changes.
    pts[4 * i + 3] = rational ? weight(rng) : 1.0;
  }
  return pts;
}

gco::pcurve* random_nurbs_pcurve(std::mt19937& rng, int p, int n, double a, double b,
                                 bool rational, bool repeats) {
  std::uniform_real_distribution<double> off(-50.0, 50.0);
  const double origin[3] = {off(rng), off(rng), off(rng)};
  // Knots before points, in statements of their own: as call arguments their order of
  // evaluation (so the curve drawn) would depend on the compiler.
  std::vector<double> knots = random_stored_knots(rng, p, n, a, b, repeats);
  std::vector<double> points = random_points(rng, n, 10.0, rational);
  return make_nurbs_pcurve(p, points, knots, origin, rational ? 1 : 0);
}

gco::psurface* random_nurbs_psurface(std::mt19937& rng, int pu, int pv, int ncols, int nrows,
                                     bool rational, bool repeats) {
  std::uniform_real_distribution<double> off(-50.0, 50.0);
  std::uniform_real_distribution<double> start(-2.0, 2.0);
  std::uniform_real_distribution<double> len(0.5, 8.0);
  const double origin[3] = {off(rng), off(rng), off(rng)};
  const double ua = start(rng), va = start(rng);
  std::vector<double> uk = random_stored_knots(rng, pu, ncols, ua, ua + len(rng), repeats);
  std::vector<double> vk = random_stored_knots(rng, pv, nrows, va, va + len(rng), repeats);
  // The points are the only argument here that draws from rng, so the order in which arguments are
  // evaluated cannot change the surface.
  return make_psurface('n', pu, pv, ncols, nrows, random_points(rng, ncols * nrows, 10.0, rational),
                       uk, vk, origin, rational ? 1 : 0);
}

double net_size(const gco::pcurve& pc) {
  double s = 0.0;
  // Points are stored relative to the origin, so it is added before taking the size: x = -3 with
  // origin -40 counts as 43. No points gives 0.
  for (int i = 0; i < pc.npoints; ++i)
    for (int c = 0; c < 3; ++c) s = std::max(s, std::fabs(pc.points[4 * i + c] + pc.origin[c]));
  return s;
}

double net_size(const gco::psurface& surf) {
  double s = 0.0;
  for (int r = 0; r < surf.nrows; ++r)
    for (int c = 0; c < surf.ncols; ++c)
      for (int k = 0; k < 3; ++k)
        s = std::max(s, std::fabs(surf.rows[r][4 * c + k] + surf.origin[k]));
  return s;
}

}  // namespace oracle
