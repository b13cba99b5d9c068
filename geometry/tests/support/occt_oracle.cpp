#include "occt_oracle.h"

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>

#include "gco/uniform_knots.h"

namespace oracle {
namespace {

// Distinct values and multiplicities of a full vector; equal means exactly equal, since
// the generators repeat knots by copying them.
void distinct(const std::vector<double>& full, TColStd_Array1OfReal*& knots,
              TColStd_Array1OfInteger*& mults) {
  std::vector<double> v;
  std::vector<int> k;
  for (double x : full) {
    if (!v.empty() && x == v.back()) {
      ++k.back();
    } else {
      v.push_back(x);
      k.push_back(1);
    }
  }
  knots = new TColStd_Array1OfReal(1, (int)v.size());
  mults = new TColStd_Array1OfInteger(1, (int)v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    knots->SetValue((int)i + 1, v[i]);
    mults->SetValue((int)i + 1, k[i]);
  }
}

std::vector<double> uniform_stored(int p, int n) {
  std::vector<double> k((size_t)(n + p - 1));
  util_uniform_knots(p, n + p - 1, k.data());
  return k;
}

}  // namespace

std::vector<double> full_knots(const double* stored, int m) {
  std::vector<double> f;
  f.reserve((size_t)m + 2);
  f.push_back(stored[0]);
  f.insert(f.end(), stored, stored + m);
  f.push_back(stored[m - 1]);
  return f;
}

std::vector<double> evaluation_knots(const gco::pcurve& pc) {
  const int p = pc.degree, n = pc.npoints;
  if (pc.kind == 'n') return std::vector<double>(pc.knots, pc.knots + (n + p - 1));
  if (pc.kind == 'z') return uniform_stored(p, p + 1);
  return uniform_stored(p, n);
}

Handle(Geom_BSplineCurve) to_occt_curve(const gco::pcurve& pc) {
  const int p = pc.degree;
  const int n = pc.kind == 'z' ? p + 1 : pc.npoints;
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    const double* q = pc.points + 4 * i;
    poles.SetValue(i + 1, gp_Pnt(q[0] + pc.origin[0], q[1] + pc.origin[1], q[2] + pc.origin[2]));
    weights.SetValue(i + 1, pc.rational ? q[3] : 1.0);
  }
  std::vector<double> stored = evaluation_knots(pc);
  std::vector<double> full = full_knots(stored.data(), (int)stored.size());
  TColStd_Array1OfReal* knots = nullptr;
  TColStd_Array1OfInteger* mults = nullptr;
  distinct(full, knots, mults);
  Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, weights, *knots, *mults, p);
  delete knots;
  delete mults;
  return c;
}

Handle(Geom_BSplineSurface) to_occt_surface(const gco::psurface& s) {
  const int nc = s.ncols, nr = s.nrows, pu = s.degree_u, pv = s.degree_v;
  TColgp_Array2OfPnt poles(1, nc, 1, nr);
  TColStd_Array2OfReal weights(1, nc, 1, nr);
  for (int r = 0; r < nr; ++r) {
    for (int c = 0; c < nc; ++c) {
      const double* q = s.rows[r] + 4 * c;
      poles.SetValue(c + 1, r + 1,
                     gp_Pnt(q[0] + s.origin[0], q[1] + s.origin[1], q[2] + s.origin[2]));
      weights.SetValue(c + 1, r + 1, s.rational ? q[3] : 1.0);
    }
  }
  std::vector<double> su = s.kind == 'n' ? std::vector<double>(s.uknots, s.uknots + nc + pu - 1)
                                         : uniform_stored(pu, nc);
  std::vector<double> sv = s.kind == 'n' ? std::vector<double>(s.vknots, s.vknots + nr + pv - 1)
                                         : uniform_stored(pv, nr);
  TColStd_Array1OfReal *uk = nullptr, *vk = nullptr;
  TColStd_Array1OfInteger *um = nullptr, *vm = nullptr;
  distinct(full_knots(su.data(), (int)su.size()), uk, um);
  distinct(full_knots(sv.data(), (int)sv.size()), vk, vm);
  Handle(Geom_BSplineSurface) g =
      new Geom_BSplineSurface(poles, weights, *uk, *vk, *um, *vm, pu, pv);
  delete uk;
  delete vk;
  delete um;
  delete vm;
  return g;
}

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
  for (int r = 0; r < nrows; ++r) s->rows[r] = block + 4 * (size_t)r * ncols;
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

void free_test_psurface(gco::psurface** s) {
  if (!s || !*s) return;
  if ((*s)->rows) delete[] (*s)->rows[0];
  delete[] (*s)->rows;
  delete[] (*s)->uknots;
  delete[] (*s)->vknots;
  delete *s;
  *s = nullptr;
}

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
    int k = repeats ? std::min(mult(rng), left) : 1;
    counts.push_back(k);
    left -= k;
  }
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
    pts[4 * i + 3] = rational ? weight(rng) : 1.0;
  }
  return pts;
}

gco::pcurve* random_nurbs_pcurve(std::mt19937& rng, int p, int n, double a, double b,
                                 bool rational, bool repeats) {
  std::uniform_real_distribution<double> off(-50.0, 50.0);
  const double origin[3] = {off(rng), off(rng), off(rng)};
  return make_nurbs_pcurve(p, random_points(rng, n, 10.0, rational),
                           random_stored_knots(rng, p, n, a, b, repeats), origin, rational ? 1 : 0);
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
  return make_psurface('n', pu, pv, ncols, nrows, random_points(rng, ncols * nrows, 10.0, rational),
                       uk, vk, origin, rational ? 1 : 0);
}

double net_size(const gco::pcurve& pc) {
  double s = 0.0;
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
