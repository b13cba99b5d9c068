#include "geometry/curves/pcurve_sample_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/span_poly.h"

namespace {

// Corner marks of a sample: just before / just after a knot of full multiplicity.
constexpr int kPlain = 0;
constexpr int kBeforeCorner = 1;
constexpr int kAfterCorner = 2;
constexpr int kMaxRefinedTable = 500;
constexpr int kBasesMaxDegree = 5;  // those eval_pcurve_params_from_bases takes

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The distinct knots and the first pass's parameters t with each one's first control point
// and corner mark depend on the kind, degree, point count and (kind 'n') knots alone. A
// search refilling its iso-curve records again and again (one per direction) keeps them,
// so the last few are kept with the record facts they were made for.
struct table_layout {
  bool kept = false;
  char kind = 0;
  int degree = 0, npoints = 0;
  std::vector<double> knots, distinct, t;
  std::vector<int> mults, first, mark;
  // The first pass's bases (kind 'n', whose key holds the knots), where every parameter
  // takes the basis route: 2 (degree + 1) doubles per parameter.
  bool bases_kept = false;
  std::vector<double> bases;
  // The knot parts of the spans' polynomials by first control point (kind 'n', low
  // degrees), built as the evaluations of runs first ask for them; empty otherwise.
  std::vector<span_knots> spans;
};

// Work lists of a table build, kept from one build to the next: iso-curve searches build a
// table per curve, and these would otherwise be allocated afresh each time.
struct table_work {
  std::vector<double> s, nt, ns;
  std::vector<int> nfirst;
  table_layout layouts[4];
  int next = 0;  // the slot a new layout takes
};
thread_local table_work work;

bool layout_matches(const table_layout& L, const gco::pcurve* pc, int N) {
  if (!L.kept || L.kind != pc->kind || L.degree != pc->degree || L.npoints != pc->npoints)
    return false;
  if (pc->kind != 'n') return true;  // uniform knots from degree and point count
  return L.knots.size() == (std::size_t)N &&
         std::memcmp(L.knots.data(), pc->knots, (std::size_t)N * sizeof(double)) == 0;
}

// The kept distinct knots in the cache's arrays, as unique_knots would hand them back; new
// arrays when those (cap values) are too short. false (cache as it was) when memory fails.
bool copy_kept_knots(const table_layout& L, gco::pcurve_cache* cache, int cap) {
  const std::size_t k = L.distinct.size();
  if ((std::size_t)cap < k) {
    double* v = new (std::nothrow) double[k];
    int* c = new (std::nothrow) int[k];
    if (!v || !c) {
      delete[] v;
      delete[] c;
      return false;
    }
    delete[] cache->distinct_knots;
    delete[] cache->multiplicities;
    cache->distinct_knots = v;
    cache->multiplicities = c;
    cap = (int)k;
  }
  std::memcpy(cache->distinct_knots, L.distinct.data(), k * sizeof(double));
  std::memcpy(cache->multiplicities, L.mults.data(), k * sizeof(int));
  cache->distinct_count = (int)k;
  cache->distinct_capacity = cap;
  return true;
}

// One sample per distinct knot, two just either side of a knot of full multiplicity.
void make_layout(table_layout* L, const gco::pcurve* pc, int N, int m, const double* u,
                 const int* mult) {
  const int p = pc->degree;
  const int np = pc->npoints;
  std::vector<double>& t = L->t;
  std::vector<int>& first = L->first;
  std::vector<int>& mark = L->mark;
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
  const int n = (int)t.size();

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

  L->kind = pc->kind;
  L->degree = pc->degree;
  L->npoints = pc->npoints;
  if (pc->kind == 'n')
    L->knots.assign(pc->knots, pc->knots + N);
  else
    L->knots.clear();
  L->distinct.assign(u, u + m);
  L->mults.assign(mult, mult + m);
  L->kept = true;
  L->spans.clear();
  if (pc->kind == 'n' && p <= kSpanKnotsMaxDegree) L->spans.resize((std::size_t)(np - p));

  L->bases_kept = false;
  if (pc->kind != 'n' || p > kBasesMaxDegree) return;
  for (int i = 0; i + 2 < n; ++i)
    if (first[i + 1] == first[i] && first[i + 2] == first[i]) return;  // a run's polynomial
  const std::size_t w = 2 * (std::size_t)(p + 1);
  L->bases.resize(w * n);
  for (int i = 0; i < n; ++i)
    if (bspline_basis_derivs(p, pc->knots, t[i], 1, first[i], &L->bases[w * i]) != 0) return;
  L->bases_kept = true;
}

}  // namespace

int build_pcurve_sample_cache(gco::pcurve* pc) {
  if (!pc) return -1;
  // Every slot of the new table is written before it is read: an old cache's arrays serve
  // when they are long enough (scratch records are refilled and rebuilt again and again).
  park_pcurve_cache(&pc->cache);
  const int p = pc->degree;
  const int np = pc->npoints;
  const int N = pcurve_knot_count(p, np);
  if (p < 1 || np < p + 1 || !pc->points || !pc->knots || N < 2) return -1;

  gco::pcurve_cache* cache = take_parked_pcurve_cache();
  int distinct_cap = 0, sample_cap = 0;
  if (cache) {
    distinct_cap = std::max(cache->distinct_count, cache->distinct_capacity);
    sample_cap = std::max(cache->sample_count, cache->sample_capacity);
    cache->distinct_count = 0;
    cache->sample_count = 0;
  } else {
    cache = new (std::nothrow) gco::pcurve_cache();
    if (!cache) return -1;
  }
  table_layout* L = nullptr;
  for (table_layout& k : work.layouts)
    if (layout_matches(k, pc, N)) L = &k;
  const bool kept = L && copy_kept_knots(*L, cache, distinct_cap);
  if (!kept) {
    L = &work.layouts[work.next];
    work.next = (work.next + 1) % 4;
    L->kept = false;
    int k = 0;
    double* v = nullptr;
    int* c = nullptr;
    if (pc->kind == 'n') {
      unique_knots(pc->knots, N, &k, &v, &c);
    } else {
      util_uniform_knot_mults(p, np, &k, &v, &c);
    }
    delete[] cache->distinct_knots;
    delete[] cache->multiplicities;
    cache->distinct_count = k;
    cache->distinct_knots = v;
    cache->multiplicities = c;
    cache->distinct_capacity = 0;
  }
  const int m = cache->distinct_count;
  const double* u = cache->distinct_knots;
  const int* mult = cache->multiplicities;
  if (m < 2 || !u || !mult) {
    free_pcurve_data(&cache);
    return -1;
  }
  if (!kept) make_layout(L, pc, N, m, u, mult);
  const std::vector<double>& t = L->t;
  const std::vector<int>& first = L->first;
  const std::vector<int>& mark = L->mark;
  int n = (int)t.size();

  std::vector<double>& s = work.s;
  // Each evaluation writes all six values of its sample: no clearing (grow only).
  if (s.size() < 6 * (std::size_t)n) s.resize(6 * (std::size_t)n);
  // Refilled records of one layout differ only in their points: the bases serve them all.
  const bool from_bases =
      L->bases_kept &&
      eval_pcurve_params_from_bases(pc, n, first.data(), L->bases.data(), s.data()) == 0;
  span_knots* spans = L->spans.empty() ? nullptr : L->spans.data();
  if (!from_bases &&
      eval_pcurve_params_runs(pc, n, t.data(), first.data(), s.data(), spans) != 0) {
    free_pcurve_data(&cache);
    return -1;
  }

  // The refined points, evaluated in a second pass; the table is then merged from both
  // lists straight into the cache's arrays.
  int nn = 0;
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
      std::vector<double>& ns = work.ns;
      if (ns.size() < 6 * nt.size()) ns.resize(6 * nt.size());
      // A failed second pass leaves the table unrefined.
      if (eval_pcurve_params_runs(pc, (int)nt.size(), nt.data(), nfirst.data(), ns.data(),
                                  spans) == 0)
        nn = (int)nt.size();
    }
  }

  const int total = n + nn;
  if (sample_cap < total) {
    delete[] cache->sample_params;
    delete[] cache->samples;
    cache->sample_params = new (std::nothrow) double[total];
    cache->samples = new (std::nothrow) double[6 * (std::size_t)total];
    if (!cache->sample_params || !cache->samples) {
      free_pcurve_data(&cache);
      return -1;
    }
    sample_cap = total;
  }
  cache->sample_count = total;
  cache->sample_capacity = sample_cap;
  double* mt = cache->sample_params;
  double* ms = cache->samples;
  if (nn == 0) {
    for (int i = 0; i < n; ++i) mt[i] = t[i];
    for (int i = 0; i < 6 * n; ++i) ms[i] = s[i];
  } else {
    const double* nt = work.nt.data();
    const double* ns = work.ns.data();
    int i = 0, j = 0;
    for (int o = 0; o < total; ++o) {
      const bool take_old = j >= nn || (i < n && !(t[i] > nt[j]));
      const double* src = take_old ? &s[6 * (std::size_t)i] : &ns[6 * (std::size_t)j];
      mt[o] = take_old ? t[i] : nt[j];
      for (int c = 0; c < 6; ++c) ms[6 * (std::size_t)o + c] = src[c];
      if (take_old) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  cache->params_shared = 0;
  pc->cache = cache;
  return 0;
}
