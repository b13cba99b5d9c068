// Segment counts and division points of curves for facetting, and the NURBS sampler.
#include "brep/facet/curve_sampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brep/faces/point_refinement.h"
#include "framework/options.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/span_poly.h"

namespace {

// 30 and 15 degrees with pi taken as 3.14159, as the counts have always used.
constexpr double kMaxStep = 0.5235983333333333;
constexpr double kThreeSegmentSweep = 0.26179916666666664;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Three doubles by element: std::copy of so few became a call to memmove on every sample.
inline void copy3(const double* from, double* to) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// Angular step of a circle of radius r; 0 when none can be made.
double circle_step(double r, double tol) {
  if (!(tol > 0.0)) return 0.0;
  if (tol > r) return kMaxStep;
  const double s = std::min(kMaxStep, 2.0 * std::acos(1.0 - tol / r));
  return s > 0.0 ? s : 0.0;
}

int count_for_radius(double r, double sweep, double tol) {
  const double step = circle_step(r, tol);
  if (!(step > 0.0)) return 0;
  const double k = std::ceil(sweep / step);
  if (!(k < 1e9)) return 0;
  const int n = (int)k;
  if (sweep > kThreeSegmentSweep && n < 3) return 3;
  return std::max(n, 2);
}

int count_for_step(double sweep, double step) {
  if (!(step > 0.0)) return 0;
  const double k = std::ceil(sweep / step);
  if (!(k < 1e9)) return 0;
  return std::max(2, (int)k);
}

// The sampler's view of a pcurve: control points, weights, knots and range; and the span
// its last derivatives came from in polynomial form (held_first its first control point,
// -1 none; held_ok false where the span has none), for the samples that follow in it.
struct nurbs_view {
  int n = 0, p = 0, K = 0, rational = 0;
  std::vector<double> pts, w, U;
  double d = 0.0, e = 0.0;
  int held_first = -1;
  bool held_ok = false;
  span_poly held;
};

bool make_view(const gco::pcurve* pc, nurbs_view* v) {
  if (!pc || !pc->points) return false;
  v->held_first = -1;
  const int n = pc->npoints, p = pc->degree;
  if (p < 1 || n < p + 1) return false;
  v->n = n;
  v->p = p;
  v->K = n + p - 1;
  v->pts.resize(3 * (size_t)n);
  v->w.resize((size_t)n);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) v->pts[3 * (size_t)i + (size_t)k] = pc->points[4 * i + k];
    v->w[(size_t)i] = pc->points[4 * i + 3];
  }
  v->U.resize((size_t)v->K);
  if (pc->kind == 'n') {
    if (!pc->knots) return false;
    std::copy(pc->knots, pc->knots + v->K, v->U.begin());
    for (int i = 1; i < v->K; ++i)
      if (!(v->U[(size_t)i] >= v->U[(size_t)i - 1])) return false;
    v->rational = pc->rational > 0 ? 1 : 0;
    if (pc->trim_flag == 1) {
      v->d = pc->extents[0];
      v->e = pc->extents[1];
    } else {
      v->d = v->U[0];
      v->e = v->U[(size_t)v->K - 1];
    }
  } else if (pc->kind == 's' || pc->kind == 'z') {
    int k = 0;
    for (int i = 0; i < p; ++i) v->U[(size_t)k++] = 0.0;
    for (int i = 1; i <= n - p - 1; ++i) v->U[(size_t)k++] = i;
    for (int i = 0; i < p; ++i) v->U[(size_t)k++] = n - p;
    v->rational = 0;
    std::fill(v->w.begin(), v->w.end(), 1.0);
    v->d = 0.0;
    v->e = n - p;
  } else {
    return false;
  }
  return v->e > v->d && v->U[(size_t)v->K - 1] > v->U[0];
}

// The sampler's two shortcuts (the next span taken without the span search, the turn
// limit's angle taken only where it may change a step), which give the same tables.
bool shortcuts_on = true;
// The derivatives from the span's polynomial (equal to the basis route within rounding).
bool span_polys_on = true;

// First and second derivative at t from a degree P span polynomial of D doubles a point;
// false for a weight sum the basis route refuses too.
template <int P, int D>
bool span_derivs_fixed(const span_poly& sp, double t, double* d1, double* d2) {
  const double x = (t - sp.mid) * sp.inv_half;
  // Value, first and half the second derivative in x, Horner's sums side by side.
  double b[D], g[D] = {}, h[D] = {};
  for (int c = 0; c < D; ++c) b[c] = sp.a[P][c];
  for (int k = P - 1; k >= 0; --k)
    for (int c = 0; c < D; ++c) {
      h[c] = h[c] * x + g[c];
      g[c] = g[c] * x + b[c];
      b[c] = b[c] * x + sp.a[k][c];
    }
  const double i1 = sp.inv_half, i2 = 2.0 * sp.inv_half * sp.inv_half;
  if constexpr (D == 3) {
    for (int c = 0; c < 3; ++c) {
      d1[c] = g[c] * i1;
      d2[c] = h[c] * i2;
    }
    return true;
  } else {
    const double w = b[3], w1 = g[3] * i1, w2 = h[3] * i2;
    if (!(std::fabs(w) > 1e-300)) return false;
    for (int c = 0; c < 3; ++c) {
      const double c0 = b[c] / w;
      d1[c] = (g[c] * i1 - w1 * c0) / w;
      d2[c] = (h[c] * i2 - 2.0 * w1 * d1[c] - w2 * c0) / w;
    }
    return true;
  }
}

static_assert(kSpanPolyMaxDegree == 8, "span_derivs_by_degree takes degrees 1 to 8");
template <int D>
bool span_derivs_by_degree(const span_poly& sp, double t, double* d1, double* d2) {
  switch (sp.p) {
    case 1: return span_derivs_fixed<1, D>(sp, t, d1, d2);
    case 2: return span_derivs_fixed<2, D>(sp, t, d1, d2);
    case 3: return span_derivs_fixed<3, D>(sp, t, d1, d2);
    case 4: return span_derivs_fixed<4, D>(sp, t, d1, d2);
    case 5: return span_derivs_fixed<5, D>(sp, t, d1, d2);
    case 6: return span_derivs_fixed<6, D>(sp, t, d1, d2);
    case 7: return span_derivs_fixed<7, D>(sp, t, d1, d2);
    default: return span_derivs_fixed<8, D>(sp, t, d1, d2);
  }
}

// First and second derivative at t. [in/out] *first: the span, kept between calls.
bool derivs_at(nurbs_view& v, double t, int* first, double* d1, double* d2) {
  const double* U = v.U.data();
  const int s = *first + v.p;  // the next span's first knot
  if (shortcuts_on && *first >= 0 && s <= v.K - v.p - 1) {
    // The samples walk forwards: where t lies in the next span and both it and the one
    // before are longer than the knot tolerance, the span search gives that span (it lies
    // inside the spans the search bounds itself to). Its own comparisons, bit for bit.
    const double tol = 1e-7 * (U[v.K - 1] - U[0]);
    const double ts = t - 0.01 * tol;
    if (U[s] <= ts && ts < U[s + 1] && U[s] > U[s - 1] + tol && U[s + 1] > U[s] + tol)
      ++*first;
  }
  if (find_knot_span(v.K, v.p, U, t, first) != 0) return false;
  if (span_polys_on && v.p >= 1 && v.p <= kSpanPolyMaxDegree) {
    // The samples of a span share its polynomial: one set-up, a Horner pass a sample.
    if (v.held_first != *first) {
      const int D = v.rational ? 4 : 3;
      double net[(kSpanPolyMaxDegree + 1) * 4];
      for (int j = 0; j <= v.p; ++j) {
        const double* q = &v.pts[3 * (size_t)(*first + j)];
        const double wj = v.rational ? v.w[(size_t)(*first + j)] : 1.0;
        for (int c = 0; c < 3; ++c) net[D * j + c] = v.rational ? q[c] * wj : q[c];
        if (v.rational) net[D * j + 3] = wj;
      }
      v.held_ok = span_poly_from_net(v.p, D, U, *first + v.p - 1, net, &v.held) == 0;
      v.held_first = *first;
    }
    if (v.held_ok)
      return v.rational ? span_derivs_by_degree<4>(v.held, t, d1, d2)
                        : span_derivs_by_degree<3>(v.held, t, d1, d2);
  }
  // On the stack for the usual degrees (one call per sample); the basis writes every slot.
  constexpr int kLocalDegree = 24;
  const std::size_t size = 3 * (size_t)(v.p + 1);
  double local[3 * (kLocalDegree + 1)];
  std::vector<double> heap;
  double* basis = local;
  if (v.p > kLocalDegree) {
    heap.resize(size);
    basis = heap.data();
  }
  if (bspline_basis_derivs(v.p, v.U.data(), t, 2, *first, basis) != 0) return false;
  double out[9];
  if (rational_curve_derivs(v.pts.data(), v.w.data(), v.p, v.rational, 3, 2, basis,
                            *first, nullptr, out) != 0)
    return false;
  copy3(out + 3, d1);
  copy3(out + 6, d2);
  return true;
}

// The sampler's derivative calls on one view, in call order: each call's parameter and
// span hint in, and what derivs_at gave for them. The sampler's parameters and hints do
// not depend on the tolerance, so the runs of a run's count and its points (at two
// tolerances) on one curve ask the same; a call whose parameter and hint match the kept
// one's (bits compared) takes its answer, any other is evaluated (and kept).
// A call that gave its sample's derivatives keeps the first (the turn limit reads it) and
// what the sampler works out from them alone, which no tolerance enters: the curvature term
// W (worked out when the call is made), and for a sample after a span's first the turn
// limit r against the sample before (r_prev: that sample's call; r_state 0 not yet worked
// out, 1 no limit, 2 limit r, 3 a turn whose angle is not yet taken: r holds its cosine).
// A fresh call's W is pending until the sampler works out its span's terms together.
struct derivs_call {
  double t = 0.0;
  int first_in = 0, first_out = 0;
  bool ok = false, pending = false;
  signed char r_state = 0;
  int r_prev = -1;
  double W = 0.0, r = 0.0;
  double d1[3] = {0, 0, 0};
};

// Above this cosine of the turn between two samples acos gives an angle below the 0.01 the
// limit starts at (cos(0.01) = 0.99995000041667, the angle's margin 8e-9), so no angle is
// taken there.
constexpr double kNoTurnCos = 0.9999500005;

// Whether the limit q / (2 acos(c)) of a turn with cosine c (-1 <= c < 1) is surely no
// smaller than both steps, so that it changes neither: acos(c) <= 2 tan(acos(c) / 2)
// = 2 sqrt((1 - c) / (1 + c)), compared in squares with a margin far above their rounding.
// False for any step that is not finite (the angle is taken then).
inline bool turn_limit_clears(double q, double c, double s0, double s1) {
  if (!shortcuts_on) return false;
  const double lhs = q * q * (1.0 + c);
  const double k = 16.0 * (1.0 + 1e-9) * (1.0 - c);
  return lhs > k * (s0 * s0) && lhs > k * (s1 * s1);
}

// The part of the second derivative across the first: the sampler's curvature term.
double curvature_term(const double* d1, const double* d2) {
  const double L = dot3(d1, d1);
  double N[3];
  const double c = L < 1e-8 ? 0.0 : dot3(d1, d2) / L;
  for (int r = 0; r < 3; ++r) N[r] = d2[r] - d1[r] * c;
  return std::sqrt(dot3(N, N));
}

// A table the sampler gave for one curve at one tolerance and continuity switch: the same
// call asks it again for an edge on its second face, and takes it as it was.
struct kept_table {
  double tol = 0.0;
  int force = 0, m = 0;
  std::vector<double> V, P;
  std::vector<int> F;
};

// What make_view reads of a record (its kind, degree, points, and for a NURBS curve its
// knots, weight switch and trim), kept to find the record's memo without making its view.
struct derivs_memo {
  char kind = 0;
  int degree = 0, npoints = 0, rational = 0, trim = 0;
  double extents[2] = {0.0, 0.0};
  std::vector<double> raw_points, raw_knots;
  nurbs_view view;
  std::vector<derivs_call> calls;
  std::vector<kept_table> tables;  // the first ntables are this curve's
  std::size_t ntables = 0, next_table = 0;
};

// Every curve of a run (a facetting run counts all its edges' points before it places
// them), found by a hash of the record; more than kDerivsMemos curves start it afresh. The
// first memos_used entries are the run's; a reset keeps the first entries, with their
// arrays' room, for the next run, which fills them in place: as many as hold kPooledBytes
// of room together (the room of a curve of more than kPooledCalls derivative calls is
// given back first).
constexpr std::size_t kDerivsMemos = 4096;
constexpr std::size_t kPooledBytes = std::size_t(4) << 20;
constexpr std::size_t kPooledCalls = 512;
constexpr std::size_t kKeptTables = 4;
thread_local std::vector<derivs_memo> derivs_memos;
thread_local std::size_t memos_used = 0;

// The memos by record hash: open addressing over twice kDerivsMemos slots, a slot in use
// while its generation is the index's (a reset moves the generation on, emptying them all
// at once; no node is allocated per curve).
struct index_slot {
  std::uint64_t hash = 0;
  std::uint32_t memo = 0, generation = 0;
};
constexpr std::size_t kIndexSlots = 2 * kDerivsMemos;
static_assert((kIndexSlots & (kIndexSlots - 1)) == 0, "a power of two");
thread_local std::vector<index_slot> derivs_index;
thread_local std::uint32_t index_generation = 1;

void clear_derivs_index() {
  if (++index_generation == 0) {  // wrapped: the old stamps could read as current
    for (index_slot& x : derivs_index) x.generation = 0;
    index_generation = 1;
  }
}

std::uint64_t mix_word(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * 1099511628211ULL;
  return h ^ (h >> 29);
}

std::uint64_t double_word(double x) {
  std::uint64_t w;
  std::memcpy(&w, &x, sizeof w);
  return w;
}

bool is_nurbs(const gco::pcurve* pc) { return pc->kind == 'n'; }
int knot_words(const gco::pcurve* pc) { return is_nurbs(pc) ? pc->npoints + pc->degree - 1 : 0; }

// The hash only picks the bucket (every candidate is compared in full), so it reads the
// record's sizes, its first, middle and last points and its middle knot.
std::uint64_t record_hash(const gco::pcurve* pc) {
  std::uint64_t h = 1469598103934665603ULL;
  const int n = pc->npoints;
  h = mix_word(h, (std::uint64_t)(unsigned char)pc->kind | (std::uint64_t)(unsigned)pc->degree << 8 |
                      (std::uint64_t)(unsigned)n << 32);
  for (const int i : {0, n / 2, n - 1})
    for (int k = 0; k < 4; ++k) h = mix_word(h, double_word(pc->points[4 * i + k]));
  const int K = knot_words(pc);
  if (K > 0) h = mix_word(h, double_word(pc->knots[K / 2]));
  return h;
}

bool same_words(const std::vector<double>& kept, const double* data, std::size_t count) {
  return kept.size() == count &&
         (count == 0 || std::memcmp(kept.data(), data, count * sizeof(double)) == 0);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool memo_holds(const derivs_memo& m, const gco::pcurve* pc) {
  if (m.kind != pc->kind || m.degree != pc->degree || m.npoints != pc->npoints) return false;
  if (is_nurbs(pc)) {
    if (m.rational != (pc->rational > 0 ? 1 : 0) || m.trim != (pc->trim_flag == 1 ? 1 : 0))
      return false;
    if (m.trim && !(same_bits(m.extents[0], pc->extents[0]) && same_bits(m.extents[1], pc->extents[1])))
      return false;
    if (!same_words(m.raw_knots, pc->knots, (std::size_t)knot_words(pc))) return false;
  }
  return same_words(m.raw_points, pc->points, 4 * (std::size_t)pc->npoints);
}

// The memo kept for a record like pc (everything make_view reads compared), else a fresh
// one recording it and its view; null for a record make_view refuses.
derivs_memo* derivs_memo_for(const gco::pcurve* pc) {
  if (!pc || !pc->points || pc->degree < 1 || pc->npoints < pc->degree + 1) return nullptr;
  if (is_nurbs(pc) && !pc->knots) return nullptr;
  const std::uint64_t h = record_hash(pc);
  if (derivs_index.empty()) derivs_index.resize(kIndexSlots);
  const std::size_t mask = kIndexSlots - 1;
  std::size_t i = (std::size_t)(h ^ (h >> 32)) & mask;
  for (; derivs_index[i].generation == index_generation; i = (i + 1) & mask) {
    if (derivs_index[i].hash != h) continue;
    derivs_memo& m = derivs_memos[derivs_index[i].memo];
    if (memo_holds(m, pc)) return &m;
  }
  if (memos_used >= kDerivsMemos) {
    thread_local nurbs_view probe;  // a record the view refuses leaves the memo as it was
    if (!make_view(pc, &probe)) return nullptr;
    reset_curve_sampling_memo();
    i = (std::size_t)(h ^ (h >> 32)) & mask;
  }
  if (memos_used == derivs_memos.size()) derivs_memos.emplace_back();
  derivs_memo& m = derivs_memos[memos_used];
  // The view made in its place (the slot is the run's only once the view is made).
  if (!make_view(pc, &m.view)) return nullptr;
  derivs_index[i] = {h, (std::uint32_t)memos_used, index_generation};
  ++memos_used;
  m.calls.clear();
  m.ntables = m.next_table = 0;
  m.raw_knots.clear();
  m.rational = m.trim = 0;
  m.extents[0] = m.extents[1] = 0.0;
  m.kind = pc->kind;
  m.degree = pc->degree;
  m.npoints = pc->npoints;
  if (is_nurbs(pc)) {
    m.rational = pc->rational > 0 ? 1 : 0;
    m.trim = pc->trim_flag == 1 ? 1 : 0;
    if (m.trim) std::copy(pc->extents, pc->extents + 2, m.extents);
    m.raw_knots.assign(pc->knots, pc->knots + knot_words(pc));
  }
  m.raw_points.assign(pc->points, pc->points + 4 * (std::size_t)pc->npoints);
  return &m;
}

const kept_table* kept_table_for(const derivs_memo& m, double tol, int force) {
  for (std::size_t i = 0; i < m.ntables; ++i) {
    const kept_table& t = m.tables[i];
    if (same_bits(t.tol, tol) && t.force == force) return &t;
  }
  return nullptr;
}

void keep_table(derivs_memo* m, double tol, int force, int k, const std::vector<double>& V,
                const std::vector<double>& P, const std::vector<int>& F) {
  if (m->tables.size() < kKeptTables) m->tables.resize(kKeptTables);
  kept_table& t = m->tables[m->next_table++ % kKeptTables];
  m->ntables = std::min(kKeptTables, m->ntables + 1);
  t.tol = tol;
  t.force = force;
  t.m = k;
  t.V = V;
  t.P = P;
  t.F = F;
}

// derivs_at_kept for call k when the memo does not hold it: evaluated (or taken from the
// call before) and kept. An evaluated call's W is left pending, with its second derivative
// in d2 (*fresh true) for the caller to work out.
__attribute__((noinline)) bool derivs_at_new(nurbs_view& v, derivs_memo* m,
                                             std::size_t k, double t, int* first,
                                             double* d1, double* d2, bool* fresh) {
  if (m->calls.empty()) m->calls.reserve(6 * (std::size_t)std::max(v.n - v.p, 1) + 2);
  if (k < m->calls.size()) m->calls.resize(k);  // the run parts from the kept one here
  // A span's last sample and the next span's first lie on the same knot: derivs_at depends
  // on the parameter and the hint alone, so the call before answers this one.
  const bool as_before = k > 0 && !m->calls[k - 1].pending &&
                         same_bits(m->calls[k - 1].t, t) && m->calls[k - 1].first_in == *first;
  // Made in place: a copy from the stack stalled on its narrower stores.
  derivs_call& c = m->calls.emplace_back();
  c.t = t;
  c.first_in = *first;
  int f = *first;
  if (as_before) {
    const derivs_call& prev = m->calls[k - 1];
    c.ok = prev.ok;
    f = prev.first_out;
    copy3(prev.d1, c.d1);
    c.W = prev.W;
  } else {
    c.ok = derivs_at(v, t, &f, c.d1, d2);
    c.pending = *fresh = c.ok;
  }
  c.first_out = f;
  *first = f;
  if (c.ok) copy3(c.d1, d1);
  return c.ok;
}

// derivs_at, call number *at of this sampling run, through the memo.
inline bool derivs_at_kept(nurbs_view& v, derivs_memo* m, std::size_t* at, double t,
                           int* first, double* d1, double* d2, bool* fresh) {
  *fresh = false;
  const std::size_t k = (*at)++;
  if (k < m->calls.size()) {
    const derivs_call& c = m->calls[k];
    if (same_bits(c.t, t) && c.first_in == *first) {
      *first = c.first_out;  // derivs_at moves the hint before a later step can fail
      if (c.ok) copy3(c.d1, d1);
      return c.ok;
    }
  }
  return derivs_at_new(v, m, k, t, first, d1, d2, fresh);
}

}  // namespace

thread_local unsigned long memo_resets = 0;

namespace {

template <typename T>
std::size_t room_of(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

// The heap room a memo's arrays hold.
std::size_t memo_room(const derivs_memo& m) {
  std::size_t r = sizeof(derivs_memo) + room_of(m.raw_points) + room_of(m.raw_knots) +
                  room_of(m.view.pts) + room_of(m.view.w) + room_of(m.view.U) +
                  room_of(m.calls) + room_of(m.tables);
  for (const kept_table& t : m.tables) r += room_of(t.V) + room_of(t.P) + room_of(t.F);
  return r;
}

}  // namespace

void reset_curve_sampling_memo() {
  std::size_t kept = 0, room = 0;
  for (; kept < derivs_memos.size(); ++kept) {
    derivs_memo& m = derivs_memos[kept];
    if (m.calls.capacity() > kPooledCalls) m = derivs_memo();
    room += memo_room(m);
    if (room > kPooledBytes) break;
  }
  derivs_memos.resize(kept);
  memos_used = 0;
  clear_derivs_index();
  ++memo_resets;
}

unsigned long curve_sampling_memo_resets() { return memo_resets; }

bool set_curve_sampling_span_polys(bool on) {
  const bool was = span_polys_on;
  span_polys_on = on;
  return was;
}

bool set_curve_sampling_shortcuts(bool on) {
  const bool was = shortcuts_on;
  shortcuts_on = on;
  return was;
}

int arc_segment_count(const gco::conic* c, double tol) {
  return count_for_radius(c->hmajor, std::fabs(c->end_angle - c->start_angle), tol);
}

int ellipse_segment_count(const gco::conic* c, double tol) {
  const double s = c->start_angle, e = c->end_angle;
  double r = c->hmajor;
  // A range clear of both major vertices needs only the radius at its nearer end. The two
  // constants differ as they always have.
  if (s * e > 0.0 && (e - 3.14159) * (3.1416 - s) < 0.0) {
    const double th = std::fabs(std::cos(s)) > std::fabs(std::cos(e)) ? s : e;
    r = std::hypot(c->hminor * std::sin(th), c->hmajor * std::cos(th));
  }
  return count_for_radius(r, std::fabs(e - s), tol);
}

int parabola_segment_count(const gco::conic* c, double tol) {
  if (!(tol > 0.0) || c->hmajor == 0.0) return 0;
  const double step = std::sqrt(8.0 * tol / std::fabs(2.0 / c->hmajor));
  return count_for_step(std::fabs(c->end_angle - c->start_angle), step);
}

int hyperbola_segment_count(const gco::conic* c, double tol) {
  const double s = c->start_angle, e = c->end_angle;
  if (!(tol > 0.0)) return 0;
  const double th = s * e <= 0.0 ? 0.0 : (std::fabs(s) < std::fabs(e) ? s : e);
  const double co = std::cos(th), si = std::sin(th);
  const double c3 = co * co * co;
  if (std::fabs(c3) < 1e-12) return 0;
  const double a = 2.0 * c->hminor * si / c3;
  const double b = -c->hmajor * (2.0 * si * si + co * co) / c3;
  const double k = std::hypot(a, b);
  if (!(k > 0.0)) return 0;
  return count_for_step(std::fabs(e - s), std::sqrt(8.0 * tol / k));
}

int pcurve_segment_count(gco::pcurve* pc) {
  std::vector<double> V, P;
  std::vector<int> F;
  int m = 0;
  if (sample_nurbs_curve(pc, &V, &P, &F, &m) != 0) return -1;
  // A count that is no number or beyond any curve's points is not made an int.
  const double c = std::ceil(V[(size_t)m] - 0.01);
  if (!(std::fabs(c) <= 1e6)) return -1;
  return (int)c;
}

int curve_segment_count(void* curve, int curve_type, double tol) {
  if (!curve) return 0;
  switch (curve_type) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(curve);
      switch (c->type) {
        case 'a': return arc_segment_count(c, tol);
        case 'e': return ellipse_segment_count(c, tol);
        case 'p': return parabola_segment_count(c, tol);
        case 'h': return hyperbola_segment_count(c, tol);
        default: return 0;
      }
    }
    case GCO_STRING: return 1;
    case GCO_PCURVE: return pcurve_segment_count(static_cast<gco::pcurve*>(curve));
    default: return 0;
  }
}

int pcurve_segment_points(gco::pcurve* pc, int n, double* points, double* params) {
  if (n < 1) return -1;
  std::vector<double> V, P;
  std::vector<int> F;
  int m = 0;
  if (sample_nurbs_curve(pc, &V, &P, &F, &m) != 0 || m < 4) return -1;
  distribute_span_points(m / 4, n, V.data(), nullptr, 0, F.data(), 2);
  std::vector<double> u((size_t)n + 1);
  invert_sample_counts(m, V.data(), P.data(), n, u.data());
  if (eval_pcurve_points(pc, n + 1, u.data(), 0, points) != 0) return -1;
  const double span = u[(size_t)n] - u[0];
  if (!(span != 0.0)) return -1;
  for (int i = 0; i <= n; ++i) params[i] = (u[(size_t)i] - u[0]) / span;
  return 0;
}

int curve_segment_points(void* curve, int curve_type, int n, double* points, double* params) {
  if (!curve) return 1;
  if (n < 1) return -1;
  if (curve_type == GCO_PCURVE)
    return pcurve_segment_points(static_cast<gco::pcurve*>(curve), n, points, params);
  std::vector<double> t((size_t)n + 1);
  for (int i = 0; i <= n; ++i) t[(size_t)i] = (double)i / n;
  if (curve_type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(curve);
    if (s->nsections < 1 || !s->sections || s->sections[0].npoints < 2 || !s->sections[0].points)
      return -1;
    const double* p0 = s->sections[0].points;
    const double* p1 = p0 + 3;
    for (int i = 0; i <= n; ++i)
      for (int k = 0; k < 3; ++k) points[3 * i + k] = p0[k] + t[(size_t)i] * (p1[k] - p0[k]);
  } else if (curve_type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(curve);
    int rc = 0;
    switch (c->type) {
      case 'a': rc = eval_arc_points(c, n + 1, t.data(), 1, points); break;
      case 'e': rc = eval_ellipse_points(c, n + 1, t.data(), 1, points); break;
      case 'p': rc = eval_parabola_points(c, n + 1, t.data(), 1, points); break;
      case 'h': rc = eval_hyperbola_points(c, n + 1, t.data(), 1, points); break;
      default: return 1;
    }
    if (rc != 0) return -1;
  } else {
    return 1;
  }
  std::copy(t.begin(), t.end(), params);
  return 0;
}

void curve_param_range(const void* curve, int curve_type, double* start, double* end) {
  *start = 0.0;
  *end = 1.0;
  if (!curve) return;
  if (curve_type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(curve);
    *start = c->start_angle;
    *end = c->end_angle;
  } else if (curve_type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(curve);
    if (pc->kind == 'n') {
      const int K = pcurve_knot_count(pc->degree, pc->npoints);
      if (pc->trim_flag == 1) {
        *start = pc->extents[0];
        *end = pc->extents[1];
      } else if (K > 0 && pc->knots) {
        *start = pc->knots[0];
        *end = pc->knots[K - 1];
      }
    } else if (pc->kind == 's' || pc->kind == 'z') {
      *start = 0.0;
      *end = pc->npoints - pc->degree;
    }
  }
}

namespace {

int sample_through(derivs_memo* memo, bool keep, std::vector<double>* V,
                   std::vector<double>* P, std::vector<int>* F, int* m, double tol);

}  // namespace

int sample_nurbs_curve(gco::pcurve* pc, std::vector<double>* V, std::vector<double>* P,
                       std::vector<int>* F, int* m, double tol) {
  if (tol == 0.0) tol = brep_options.surface_facet_tol;
  derivs_memo* memo = derivs_memo_for(pc);
  if (!memo || !(tol > 0.0)) return -1;
  const int force = brep_options.force == 1 ? 1 : 0;
  if (const kept_table* t = kept_table_for(*memo, tol, force)) {
    V->assign(t->V.begin(), t->V.end());
    P->assign(t->P.begin(), t->P.end());
    F->assign(t->F.begin(), t->F.end());
    *m = t->m;
    return 0;
  }
  return sample_through(memo, true, V, P, F, m, tol);
}

int sample_nurbs_curve_once(gco::pcurve* pc, std::vector<double>* V, std::vector<double>* P,
                            std::vector<int>* F, int* m, double tol) {
  if (tol == 0.0) tol = brep_options.surface_facet_tol;
  // A memo of its own, found by no one: the same calls as a fresh memo of the run's.
  thread_local derivs_memo once;
  if (!pc || !pc->points || pc->degree < 1 || pc->npoints < pc->degree + 1) return -1;
  if (is_nurbs(pc) && !pc->knots) return -1;
  if (!make_view(pc, &once.view) || !(tol > 0.0)) return -1;
  once.calls.clear();
  once.ntables = once.next_table = 0;
  return sample_through(&once, false, V, P, F, m, tol);
}

namespace {

int sample_through(derivs_memo* memo, bool keep, std::vector<double>* V,
                   std::vector<double>* P, std::vector<int>* F, int* m, double tol) {
  const int force = brep_options.force == 1 ? 1 : 0;
  nurbs_view& cv = memo->view;
  const int p = cv.p, n = cv.n;
  const std::vector<double>& U = cv.U;
  const double d = cv.d, e = cv.e, g = e - d;
  const double h = 1e-7 * (U[(size_t)cv.K - 1] - U[0]);
  const size_t cap = 4 * (size_t)std::max(n - p, 0) + 1;
  std::size_t call = 0;
  V->assign(cap, 0.0);
  P->assign(cap, 0.0);
  F->assign(cap, 0);
  std::vector<double>& v_ = *V;
  std::vector<double>& p_ = *P;
  std::vector<int>& f_ = *F;
  p_[0] = d;
  int k = 0, b = 0, first = 0;
  double a = U[0];
  for (int l = p; l <= n - 1; ++l) {
    const double ul = U[(size_t)l];
    if (!(ul > a + h && ul - h / 2.0 > d && a + h / 2.0 < e)) continue;
    bool brk = false;
    if (p < 2) brk = true;
    else if (!force) brk = U[(size_t)l + 1] - ul <= h;
    const double s0 = std::max(a, d), s1 = std::min(ul, e);
    const double q = (s1 - s0) / 4.0;
    double s[5], d1[5][3], d2[5][3];
    std::size_t at[5];  // the call that gave each sample
    bool fresh[5];
    // The span's derivatives first, then their curvature terms and steps together: their
    // divisions and roots do not wait on one another.
    auto settle = [&](int upto) {
      for (int j = 0; j <= upto; ++j)
        if (fresh[j]) {
          derivs_call& dc = memo->calls[at[j]];
          dc.W = curvature_term(d1[j], d2[j]);
          dc.pending = false;
        }
    };
    for (int j = 0; j <= 4; ++j) {
      const double t = s0 + j * q;
      bool done = false;
      if (j == 0 && f_[(size_t)k] == 0 && l > p) {
        // One-sided at a break: the derivatives of the span that starts here.
        int f2 = first;
        done = derivs_at_kept(cv, memo, &call, t + 10.0 * h, &f2, d1[0], d2[0], &fresh[0]);
        if (done) first = f2;
      }
      if (!done && !derivs_at_kept(cv, memo, &call, t, &first, d1[j], d2[j], &fresh[j])) {
        settle(j - 1);
        return -1;
      }
      at[j] = call - 1;
    }
    settle(4);
    for (int j = 0; j <= 4; ++j) {
      // Kept with the call: a call answered from the memo gave these derivatives before.
      const double W = memo->calls[at[j]].W;
      s[j] = W * g * g * 0.125 <= tol ? g : std::sqrt(8.0 * tol / W);
    }
    for (int j = 1; j <= 4; ++j) {
      derivs_call& dc = memo->calls[at[j]];
      const int prev_call = (int)at[j - 1];
      if (dc.r_state == 0 || dc.r_prev != prev_call) {
        dc.r_state = 1;
        dc.r_prev = prev_call;
        const double Q = dot3(d1[j - 1], d1[j - 1]) * dot3(d1[j], d1[j]);
        const double pr = dot3(d1[j - 1], d1[j]);
        if (Q > 1e-13 && pr < std::sqrt(Q)) {
          const double c = std::max(-1.0, pr / std::sqrt(Q));
          if (!(shortcuts_on && c > kNoTurnCos)) {
            dc.r = c;
            dc.r_state = 3;
          }
        }
      }
      // The angle (acos) only where its limit may change a step.
      if (dc.r_state == 3 && !turn_limit_clears(q, dc.r, s[j - 1], s[j])) {
        const double alpha = std::acos(dc.r);
        dc.r_state = 1;
        if (alpha > 0.01) {
          dc.r = q / (2.0 * alpha);
          dc.r_state = 2;
        }
      }
      if (dc.r_state == 2) {
        const double r = dc.r;
        if (r < s[j]) s[j] = r;
        if (r < s[j - 1]) s[j - 1] = r;
      }
    }
    const double before = v_[(size_t)k];
    for (int j = 1; j <= 4; ++j) {
      p_[(size_t)(k + j)] = p_[(size_t)(k + j - 1)] + q;
      v_[(size_t)(k + j)] = v_[(size_t)(k + j - 1)] + 2.0 * q / (s[j - 1] + s[j]);
      f_[(size_t)(k + j)] = 1;
    }
    k += 4;
    a = ul;
    if (brk) {
      const double c = v_[(size_t)k] - before;
      const double R = std::ceil(v_[(size_t)k] - 0.01 * c);
      const double span = v_[(size_t)k] - v_[(size_t)b];
      if (span > 0.0)
        for (int i = b + 1; i < k; ++i)
          v_[(size_t)i] = v_[(size_t)b] + (v_[(size_t)i] - v_[(size_t)b]) * (R - v_[(size_t)b]) / span;
      v_[(size_t)k] = R;
      f_[(size_t)k] = 0;
      b = k;
    }
  }
  *m = k;
  if (k < 4) {
    if (keep) keep_table(memo, tol, force, k, v_, p_, f_);
    return 0;
  }
  // Grade the densities so that an interval keeps three quarters of its neighbour's.
  double o = v_[1] - v_[0], tau = p_[1] - p_[0], sigma = 0.0;
  for (int i = 2; i <= k; ++i) {
    v_[(size_t)i] += sigma;
    double u = v_[(size_t)i] - v_[(size_t)i - 1];
    const double w = p_[(size_t)i] - p_[(size_t)i - 1];
    if (w * o > 0.0 && (tau * u) / (w * o) < 0.75 && f_[(size_t)i - 1] == 1 && u < 1.5) {
      const double T = 0.75 * o * w / tau;
      const double delta = std::min(1.5 - u, T - u);
      v_[(size_t)i] += delta;
      sigma += delta;
      u = T;
    }
    o = u;
    tau = w;
  }
  o = v_[(size_t)k] - v_[(size_t)k - 1];
  tau = p_[(size_t)k] - p_[(size_t)k - 1];
  sigma = 0.0;
  for (int i = k - 2; i >= 0; --i) {
    v_[(size_t)i] += sigma;
    double u = v_[(size_t)i + 1] - v_[(size_t)i];
    const double w = p_[(size_t)i + 1] - p_[(size_t)i];
    if (w * o > 0.0 && (tau * u) / (w * o) < 0.75 && f_[(size_t)i + 1] == 1 && u < 1.5) {
      const double T = 0.75 * o * w / tau;
      const double delta = std::min(1.5 - u, T - u);
      v_[(size_t)i] -= delta;
      sigma -= delta;
      u = T;
    }
    o = u;
    tau = w;
  }
  if (sigma < 0.0)
    for (int i = 0; i <= k; ++i) v_[(size_t)i] -= sigma;
  if (keep) keep_table(memo, tol, force, k, v_, p_, f_);
  return 0;
}

}  // namespace

int sample_generator_curve(void* curve, int curve_type, std::vector<double>* V,
                           std::vector<double>* P, int* m) {
  V->clear();
  P->clear();
  *m = 0;
  if (curve_type == GCO_CONIC || curve_type == GCO_STRING) {
    const int N = curve_segment_count(curve, curve_type, brep_options.surface_facet_tol);
    if (N <= 0) return -1;
    *V = {0.0, (double)N};
    *P = {0.0, 1.0};
    *m = 1;
    return 0;
  }
  if (curve_type == GCO_PCURVE) {
    std::vector<int> F;
    if (sample_nurbs_curve(static_cast<gco::pcurve*>(curve), V, P, &F, m) != 0) return -1;
    return 0;
  }
  return 0;
}

void merge_sample_counts(const double* f, double* profile, int nf, const double* P,
                         const double* V, int m, int direction) {
  if (m < 1 || nf < 1 || !(f[nf] != f[0])) return;
  const double range = P[m] - P[0];
  for (int j = 0; j < nf; ++j) {
    const double r = (f[j] - f[0]) / (f[nf] - f[0]) * range;
    const double x = direction == 1 ? P[0] + r : P[m] - r;
    for (int i = 1; i <= m; ++i) {
      if (!(x <= P[i])) continue;
      const double dp = P[i] - P[i - 1];
      double c = dp > 0.0 ? V[i - 1] + (x - P[i - 1]) / dp * (V[i] - V[i - 1]) : V[i];
      if (direction != 1) c = V[m] - c;
      profile[j] = std::max(profile[j], c);
      break;
    }
  }
  profile[nf] = std::max(profile[nf], V[m]);
}

void invert_sample_counts(int m, const double* V, const double* P, int n, double* out) {
  out[0] = P[0];
  int i = 1;
  for (int k = 1; k < n; ++k) {
    while (i <= m && !(V[i - 1] < k && k <= V[i])) ++i;
    if (i > m) {
      out[k] = P[m];
      i = m;
      continue;
    }
    out[k] = P[i - 1] + (k - V[i - 1]) / (V[i] - V[i - 1]) * (P[i] - P[i - 1]);
  }
  if (n >= 1) out[n] = P[m];
}
