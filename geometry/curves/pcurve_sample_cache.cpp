#include "geometry/curves/pcurve_sample_cache.h"

#include <cstddef>
#include <new>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"

namespace {

// Corner marks of a sample: just before / just after a knot of full multiplicity.
constexpr int kPlain = 0;
constexpr int kBeforeCorner = 1;
constexpr int kAfterCorner = 2;
constexpr int kMaxRefinedTable = 500;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Work lists of a table build, kept from one build to the next: iso-curve searches build a
// table per curve, and these would otherwise be allocated afresh each time.
struct table_work {
  std::vector<double> t, s, nt, ns, mt, ms;
  std::vector<int> first, mark, nfirst;
};
thread_local table_work work;

}  // namespace

int build_pcurve_sample_cache(gco::pcurve* pc) {
  if (!pc) return -1;
  free_pcurve_data(&pc->cache);
  const int p = pc->degree;
  const int np = pc->npoints;
  const int N = pcurve_knot_count(p, np);
  if (p < 1 || np < p + 1 || !pc->points || !pc->knots || N < 2) return -1;

  gco::pcurve_cache* cache = new (std::nothrow) gco::pcurve_cache();
  if (!cache) return -1;
  int m = 0;
  double* u = nullptr;
  int* mult = nullptr;
  if (pc->kind == 'n') {
    unique_knots(pc->knots, N, &m, &u, &mult);
  } else {
    util_uniform_knot_mults(p, np, &m, &u, &mult);
  }
  cache->distinct_count = m;
  cache->distinct_knots = u;
  cache->multiplicities = mult;
  if (m < 2 || !u || !mult) {
    free_pcurve_data(&cache);
    return -1;
  }

  std::vector<double>& t = work.t;
  std::vector<int>& first = work.first;
  std::vector<int>& mark = work.mark;
  t.clear();
  first.clear();
  mark.clear();
  t.reserve(2 * (std::size_t)m);
  if (pc->kind == 'n') {
    int f = mult[0] - p;
    t.push_back(u[0]), first.push_back(f), mark.push_back(kPlain);
    for (int c = 1; c <= m - 2; ++c) {
      if (mult[c] < p) {
        f += mult[c];
        t.push_back(u[c]), first.push_back(f), mark.push_back(kPlain);
      } else {
        const double left = u[c] - u[c - 1], right = u[c + 1] - u[c];
        const double h = 0.001 * (left > right ? right : left);
        t.push_back(u[c] - h), first.push_back(f), mark.push_back(kBeforeCorner);
        f += mult[c];
        t.push_back(u[c] + h), first.push_back(f), mark.push_back(kAfterCorner);
      }
    }
    t.push_back(u[m - 1]), first.push_back(f), mark.push_back(kPlain);
  } else {
    for (int c = 0; c < m; ++c) {
      t.push_back(u[c]);
      first.push_back(c < m - 1 ? c : c - 1);
      mark.push_back(kPlain);
    }
  }
  int n = (int)t.size();

  // Unclamped ends: samples outside the valid spans are evaluated on the nearest one.
  if (mult[0] < p) {
    int sum = 0;
    for (int c = 0; c < m; ++c) {
      sum += mult[c];
      if (sum >= p) {
        const int v = sum - p;
        for (int i = 0; i < n && first[i] < v; ++i) first[i] = v;
        break;
      }
    }
  }
  if (mult[m - 1] < p) {
    int sum = mult[m - 1];
    for (int c = m - 2; c >= 1 && sum < p; --c) sum += mult[c];
    if (sum >= p) {
      const int v = N - sum - p;
      for (int i = n - 1; i >= 0 && first[i] > v; --i) first[i] = v;
    }
  }
  const int max_first = np - p - 1;
  for (int i = 0; i < n; ++i) {
    if (first[i] < 0) first[i] = 0;
    if (first[i] > max_first) first[i] = max_first;
  }

  std::vector<double>& s = work.s;
  s.assign(6 * (std::size_t)n, 0.0);
  if (eval_pcurve_params_runs(pc, n, t.data(), first.data(), s.data()) != 0) {
    free_pcurve_data(&cache);
    return -1;
  }

  if (n <= kMaxRefinedTable) {
    int parts = 0;
    std::vector<double>& nt = work.nt;
    std::vector<int>& nfirst = work.nfirst;
    nt.clear();
    nfirst.clear();
    for (int c = 1; c < n; ++c) {
      if (mark[c - 1] == kBeforeCorner || mark[c] == kAfterCorner) continue;
      const double dt = t[c] - t[c - 1];
      const double* X0 = &s[6 * (c - 1)];
      const double* X1 = &s[6 * c];
      const double U = dot3(X0 + 3, X1 + 3) * dt;
      const double V = dot3(X0 + 3, X0 + 3) * dt;
      const double chord[3] = {X1[0] - X0[0], X1[1] - X0[1], X1[2] - X0[2]};
      const double W = dot3(chord, X0 + 3);
      const double aUV = U + V < 0 ? -(U + V) : U + V;
      const double apW = p * W < 0 ? -(p * W) : p * W;
      const bool split = U < 0.0 || W < 1e-6 || aUV > apW || n == 2 || pc->rational ||
                         mark[c - 1] == kAfterCorner || mark[c] == kBeforeCorner;
      if (!split) continue;
      if (parts == 0) parts = (U < 0.0 && pc->rational) ? 8 : (p <= 3 ? 4 : p + 1);
      for (int k = 1; k < parts; ++k) {
        nt.push_back(t[c - 1] + k * dt / parts);
        nfirst.push_back(first[c - 1]);
      }
    }
    if (!nt.empty()) {
      const int nn = (int)nt.size();
      std::vector<double>& ns = work.ns;
      ns.assign(6 * (std::size_t)nn, 0.0);
      if (eval_pcurve_params_runs(pc, nn, nt.data(), nfirst.data(), ns.data()) == 0) {
        std::vector<double>& mt = work.mt;
        std::vector<double>& ms = work.ms;
        mt.clear();
        ms.clear();
        mt.reserve(n + nn);
        ms.reserve(6 * (std::size_t)(n + nn));
        int i = 0, j = 0;
        while (i < n || j < nn) {
          const bool take_old = j >= nn || (i < n && !(t[i] > nt[j]));
          const double* src = take_old ? &s[6 * i] : &ns[6 * j];
          mt.push_back(take_old ? t[i] : nt[j]);
          ms.insert(ms.end(), src, src + 6);
          if (take_old) {
            ++i;
          } else {
            ++j;
          }
        }
        t.swap(mt);
        s.swap(ms);
        n = (int)t.size();
      }
    }
  }

  cache->sample_count = n;
  cache->sample_params = new (std::nothrow) double[n];
  cache->samples = new (std::nothrow) double[6 * (std::size_t)n];
  if (!cache->sample_params || !cache->samples) {
    free_pcurve_data(&cache);
    return -1;
  }
  for (int i = 0; i < n; ++i) cache->sample_params[i] = t[i];
  for (int i = 0; i < 6 * n; ++i) cache->samples[i] = s[i];
  cache->params_shared = 0;
  pc->cache = cache;
  return 0;
}
