/*
 * Measures curve length by integrating speed with an adaptive Gauss rule between sample
 * parameters, using a closed form for arcs and plain sums of segments for strings. An entity id is
 * resolved to its record and dispatched by header type, and a composite curve calls back into that
 * dispatch for its members. Whole-pcurve lengths can be served from a small per-thread memo, which
 * is live only while a pcurve_length_memo_scope is open on that thread. The dimension total builds
 * a temporary string or arc for each graphic, measures it through the same dispatch and weights
 * its centre by its length.
 */
#include "geometry/curves/curve_length.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/dimension2.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/knots.h"

namespace {

// Bounds the mutual recursion of comp_length and length_by_id; without it a composite that lists
// itself, directly or through another, would recurse without end.
constexpr int kMaxCompDepth = 64;

// After 40 halvings a piece is about 1e-12 of its starting width, and its halves are accepted as
// they are.
constexpr int kMaxSplitDepth = 40;

// The evaluators below (Eval) give the point and first derivative at one parameter (6
// doubles), 0 or -1; they are template arguments, so the rule's inner loop calls them
// directly.

// Halving stops where the halves agree with the whole to 1e-13 of the piece's length, or
// to this share of the curve's largest coordinate (a piece less than about 2e-6 of its
// distance from the origin long never agrees to the first: rounding in its evaluation
// outweighs it; this floor lies below the other on any longer piece, so their lengths keep
// their bits), or after this many halvings of a piece (a rounding the halving does not
// shrink, such as a knot span tiny beside its knots).
constexpr double kRoundingUnits = 0x1p-62;
constexpr int kMaxSplits = 1024;

// Seven-point Gauss-Legendre integral of the speed over [a, b]; *size (when given) is the
// largest coordinate magnitude met. -1 when an evaluation fails.
template <typename Eval>
int gauss_speed(const Eval& eval, double a, double b, double* out, double* size = nullptr) {
  static const double x[7] = {-0.9491079123427585, -0.7415311855993945, -0.4058451513773972, 0.0,
                              0.4058451513773972,  0.7415311855993945,  0.9491079123427585};
  // The weights add up to 2, the width of the rule's own interval -1..1, so multiplying the sum by
  // the half width h gives the integral over [a, b]. A constant speed of 3 over [0, 4] gives 6 * 2
  // = 12.
  static const double w[7] = {0.1294849661688697, 0.2797053914892766, 0.3818300505051189,
                              0.4179591836734694, 0.3818300505051189, 0.2797053914892766,
                              0.1294849661688697};
  const double h = 0.5 * (b - a), m = 0.5 * (a + b);
  double sum = 0.0;
  for (int i = 0; i < 7; ++i) {
    double s[6];
    // The evaluator fills s with the point in 0..2 and the derivative in 3..5; the square root
    // below is the speed, and the point serves only for the size.
    if (eval(m + h * x[i], s) != 0) return -1;
    sum += w[i] * std::sqrt(s[3] * s[3] + s[4] * s[4] + s[5] * s[5]);
    if (size)
      for (int k = 0; k < 3; ++k) *size = std::fmax(*size, std::fabs(s[k]));
  }
  *out = sum * h;
  return 0;
}

// The speed integrated over [a, b], halving where the halves disagree with the whole by
// more than tol (a zero-speed cusp is the only place where that goes deep); *splits counts
// the halvings left.
template <typename Eval>
int adaptive_speed(const Eval& eval, double a, double b, double whole, double tol,
                   int depth, int* splits, double* out) {
  const double m = 0.5 * (a + b);
  double left, right;
  if (gauss_speed(eval, a, m, &left) != 0 || gauss_speed(eval, m, b, &right) != 0) return -1;
  // Running out of depth or splits is not an error: the sum of the two halves is taken as the best
  // value so far.
  if (depth >= kMaxSplitDepth || *splits <= 0 || std::fabs(left + right - whole) <= tol) {
    *out = left + right;
    return 0;
  }
  --*splits;
  double l2, r2;
  // Each half's integral becomes the "whole" of the next level, so no interval is integrated
  // twice. tol is passed on undivided, and both halves draw on the same splits counter, the left
  // one first.
  if (adaptive_speed(eval, a, m, left, tol, depth + 1, splits, &l2) != 0 ||
      adaptive_speed(eval, m, b, right, tol, depth + 1, splits, &r2) != 0)
    return -1;
  *out = l2 + r2;
  return 0;
}

// Length over consecutive sample parameters. The estimate of arc_length_estimate between
// samples a knot span apart can be far off (its tangent correction runs away where the
// curve turns sharply, and it drops to the plain chord below a turn of 0.8 degrees), so
// each piece between samples is integrated instead; the samples fix the pieces. -1 when
// an evaluation fails.
template <typename Eval>
int sampled_length(const std::vector<double>& t, const Eval& eval, double* length) {
  double total = 0.0;
  for (size_t i = 1; i < t.size(); ++i) {
    // Repeated or falling parameters add nothing; the sample lists may hold duplicates where a
    // piece has no width.
    if (!(t[i] > t[i - 1])) continue;
    double whole, piece, size = 0.0;
    if (gauss_speed(eval, t[i - 1], t[i], &whole, &size) != 0) return -1;
    // For a piece 2 long near coordinates of 1000 the first term is 2e-13 and the floor about
    // 2e-16, so the first decides. The 1e-300 keeps the first term above zero for a piece of no
    // length.
    const double tol = std::fmax(1e-13 * (std::fabs(whole) + 1e-300), kRoundingUnits * size);
    // The budget is renewed for each piece, so a cusp in one cannot use up the halvings of the
    // next.
    int splits = kMaxSplits;
    if (adaptive_speed(eval, t[i - 1], t[i], whole, tol, 0, &splits, &piece) != 0) return -1;
    total += piece;
  }
  *length = total;
  return 0;
}

// Type 'a' is angle times radius and keeps the sign of t1 - t0; types 'e', 'h' and 'p' are
// integrated, and a falling range gives 0 there because its pieces are skipped. Other types leave
// *length unwritten, which is why length_by_id checks the type before it calls.
void conic_length_over(const gco::conic* c, double t0, double t1, double* length) {
  if (c->type == 'a') {
    *length = (t1 - t0) * c->hmajor;
    return;
  }
  if (c->type != 'e' && c->type != 'h' && c->type != 'p') return;
  // About ten samples per unit of parameter: a range of 1.5 gives 17 samples and so 16 pieces. The
  // minimum of 2 keeps the division by n - 1 valid.
  int n = (int)((t1 - t0) * 10.0 + 2.0);
  if (n < 2) n = 2;
  std::vector<double> t(n), s(6 * (size_t)n);
  for (int i = 0; i < n; ++i) t[i] = t0 + (t1 - t0) * i / (n - 1);
  // Only the return code matters here; sampled_length evaluates again at its own Gauss points.
  if (eval_conic_tangents(c, n, t.data(), 0, s.data()) != 0) return;
  const auto eval = [c](double x, double* out) { return eval_conic_tangents(c, 1, &x, 0, out); };
  sampled_length(t, eval, length);
}

// The returned evaluator holds the bare pointer, so the record must outlive it. For kind 'z' of
// degree 3 a returned derivative of 2 becomes 6; unscaled, the length would come out a third of
// its value.
auto pcurve_eval(gco::pcurve* pc) {
  // The Bezier kind's evaluator gives the derivative divided by the degree.
  return [pc](double x, double* out) {
    const int rc = eval_pcurve_tangents(pc, 1, &x, 0, out);
    if (rc == 0 && pc->kind == 'z')
      for (int k = 3; k < 6; ++k) out[k] *= pc->degree;
    return rc;
  };
}

// Parameters of the piece [a, b] measured with span width S in s steps per span.
void add_piece(std::vector<double>* t, double a, double b, double S, int s) {
  const double step = S / s;
  // With S = 1 and s = 4 the step is 0.25, so a piece 0.5 wide gets 3 intervals, each a little
  // finer than the step. A span width of zero or less falls back to one interval.
  int m = (step > 0.0) ? (int)((b - a) / step) + 1 : 1;
  if (m < 1) m = 1;
  // When the list already has entries, its last one is taken to be a, so j starts at 1 to avoid a
  // duplicate; callers must add adjoining pieces in rising order.
  for (int j = t->empty() ? 0 : 1; j <= m; ++j) t->push_back(a + j * (b - a) / m);
}

int comp_length(gco_block* block, int gco_id, double* length, int depth);

// Picks the measuring routine by the slot's header type. Only a nested composite raises depth, so
// the limit counts nesting and not the number of members.
int length_by_id(gco_block* block, int gco_id, double* length, int depth) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return -1;
  switch (slot->header->type) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(slot->record);
      if (c->type != 'a' && c->type != 'e' && c->type != 'h' && c->type != 'p') return -1;
      get_conic_length(c, length);
      return 0;
    }
    case GCO_STRING:
      get_string_length(static_cast<const gco::string*>(slot->record), length);
      return 0;
    case GCO_PCURVE:
      return pcurve_length(static_cast<gco::pcurve*>(slot->record), length);
    case GCO_COMP_CRV:
      return comp_length(block, gco_id, length, depth + 1);
    default:
      return -1;
  }
}

// Adds up the members in list order. A member that is absent, unsupported or fails makes the whole
// composite fail, and *length is then left unwritten rather than set to a partial sum.
int comp_length(gco_block* block, int gco_id, double* length, int depth) {
  if (depth > kMaxCompDepth) return -1;
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record || slot->header->type != GCO_COMP_CRV) return -1;
  const auto* cc = static_cast<const gco::comp_crv*>(slot->record);
  if (cc->ncurves <= 0 || !cc->curve_ids) return -1;
  double total = 0.0;
  for (int i = 0; i < cc->ncurves; ++i) {
    double l;
    if (length_by_id(block, cc->curve_ids[i], &l, depth) != 0) return -1;
    total += l;
  }
  *length = total;
  return 0;
}

}  // namespace

// Estimates the length from two ends, each a point followed by its tangent, by treating the curve
// as a circular arc: a chord c meeting the tangent at angle th belongs to an arc of length c * th
// / sin(th). For a quarter circle of radius 1, c = 1.41421 and th = 0.7854 give 1.5708. The two
// ends' answers are averaged, and an end without a usable tangent is left out.
void arc_length_estimate(const double a[6], const double b[6], double* length) {
  double chord[3];
  vec_sub(b, a, chord);
  const double c = std::sqrt(vec_dot(chord, chord));
  // Also guards the division by c that follows.
  if (c < 1e-6) {
    *length = 0.0;
    return;
  }
  for (int k = 0; k < 3; ++k) chord[k] /= c;
  // The share of the chord that one end contributes, corrected by its tangent's angle.
  auto share = [&](const double* tangent, double part, bool* usable) {
    const double tl = std::sqrt(vec_dot(tangent, tangent));
    *usable = tl > 1e-12;
    if (!*usable) return 0.0;
    double cs = vec_dot(tangent, chord) / tl;
    cs = std::fmax(-1.0, std::fmin(1.0, cs));
    // Near-parallel tangents return the plain chord, since th / sin(th) becomes 0 / 0 there. The
    // absolute value covers a tangent pointing back along the chord too, where sin(th) nears 0
    // while th nears pi and the ratio would run away.
    if (std::fabs(cs) >= 0.9999) return part;
    const double th = std::acos(cs);
    return part * th / std::sin(th);
  };
  bool ua, ub;
  const double whole_a = share(a + 3, c, &ua);
  const double whole_b = share(b + 3, c, &ub);
  if (ua && ub) {
    *length = 0.5 * whole_a + 0.5 * whole_b;
  } else if (ua) {
    *length = whole_a;
  } else if (ub) {
    *length = whole_b;
  } else {
    *length = c;
  }
}

int get_curve_length(gco_block* block, int gco_id, double* length) {
  return length_by_id(block, gco_id, length, 0);
}

// Unlike get_curve_length, this accepts only a composite at the top level; any other type gives
// -1.
int get_comp_crv_length(gco_block* block, int gco_id, double* length) {
  return comp_length(block, gco_id, length, 0);
}

// Only the first section is measured. Zero is written before the checks, so a null or empty string
// has length 0.
void get_string_length(const gco::string* s, double* length) {
  *length = 0.0;
  if (!s || s->nsections < 1 || !s->sections || !s->sections[0].points) return;
  const gco::string_section& sec = s->sections[0];
  for (int i = 1; i < sec.npoints; ++i) {
    double d;
    vec_distance(sec.points + 3 * (i - 1), sec.points + 3 * i, &d);
    *length += d;
  }
}

void get_conic_length(const gco::conic* c, double* length) {
  conic_length_over(c, c->start_angle, c->end_angle, length);
}

void get_conic_length_between(const gco::conic* c, const double range[2], double* length) {
  conic_length_over(c, range[0], range[1], length);
}

// Parameters count vertices: i is the i-th point of the first section, and fractions lie between.
// For 0.5 to 2.25 the path runs from the first evaluated point through vertices 1 and 2 to the
// second one. The early returns leave *length as it was.
void get_string_length_between(const gco::string* s, const double range[2], double* length) {
  if (!s || s->nsections < 1 || !s->sections || s->sections[0].npoints < 2) return;
  const double t0 = range[0], t1 = range[1];
  double P[6];
  if (eval_string_params(s, 2, range, 0, P) != 0) return;
  const int n = s->sections[0].npoints;
  const double* pts = s->sections[0].points;
  double chord;
  vec_distance(P, P + 3, &chord);
  // Both ends lie on one straight segment in these cases, so the distance between the two
  // evaluated points is the length.
  if (n == 2 || t1 <= 1.0 || t0 >= n - 1) {
    *length = chord;
    return;
  }
  double total = 0.0;
  const double* prev = P;
  bool inner = false;
  for (int i = 0; i < n; ++i) {
    // Strictly inside only: a vertex that coincides with an end is already represented by P.
    if (!(i > t0 && i < t1)) continue;
    double d;
    vec_distance(prev, pts + 3 * i, &d);
    total += d;
    prev = pts + 3 * i;
    inner = true;
  }
  if (!inner) {
    *length = chord;
    return;
  }
  double d;
  vec_distance(prev, P + 3, &d);
  *length = total + d;
}

namespace {

// Lengths measured inside a pcurve_length_memo_scope, each with the record it was measured
// on (every field the measuring reads, and the weight form it left).
struct length_memo_entry {
  // Cleared entries keep their vectors, so only this flag tells whether the rest may be matched.
  bool used = false;
  char kind = 0;
  int16_t degree = 0, npoints = 0, rational = 0, rational_after = 0, trim_flag = 0;
  std::vector<double> words;  // points, knots, origin, extents
  int rc = 0;
  double length = 0.0;
};

constexpr int kLengthMemo = 16;
// Counts the open scopes on this thread; the memo is consulted only while it is above zero.
thread_local int length_scopes = 0;
thread_local length_memo_entry length_memo[kLengthMemo];
// The slot to overwrite next. Slots are filled in rotation, so a seventeenth distinct record
// replaces the first.
thread_local int length_memo_next = 0;
thread_local std::vector<double> length_key;

void clear_length_memo() {
  for (length_memo_entry& e : length_memo) e.used = false;
  length_memo_next = 0;
}

int measure_pcurve_length(gco::pcurve* pc, double* length);

}  // namespace

// Scopes may nest: only the outermost one clears the memo, on entry and again on exit, so inner
// scopes share what has been measured.
pcurve_length_memo_scope::pcurve_length_memo_scope() {
  if (length_scopes++ == 0) clear_length_memo();
}

pcurve_length_memo_scope::~pcurve_length_memo_scope() {
  if (--length_scopes == 0) clear_length_memo();
}

// Looks the record up by its contents, not its address, so equal copies share an entry and a
// record edited in place is measured afresh.
int pcurve_length(gco::pcurve* pc, double* length) {
  const int m = pc ? pcurve_knot_count(pc->degree, pc->npoints) : 0;
  // Records whose arrays cannot be copied into a key go straight to the measuring routine, which
  // decides the result itself.
  if (length_scopes == 0 || !pc || !pc->knots || !pc->points || pc->npoints < 1 || m < 1)
    return measure_pcurve_length(pc, length);
  std::vector<double>& key = length_key;
  key.assign(pc->points, pc->points + 4 * (std::size_t)pc->npoints);
  key.insert(key.end(), pc->knots, pc->knots + m);
  key.insert(key.end(), pc->origin, pc->origin + 3);
  key.insert(key.end(), pc->extents, pc->extents + 2);
  for (const length_memo_entry& e : length_memo) {
    // The sizes are compared before memcmp so that it never reads past the shorter list. The
    // comparison is by bits: 0.0 and -0.0 count as different, which costs only another
    // measurement.
    if (!e.used || e.kind != pc->kind || e.degree != pc->degree || e.npoints != pc->npoints ||
        e.rational != pc->rational || e.trim_flag != pc->trim_flag ||
        e.words.size() != key.size() ||
        std::memcmp(e.words.data(), key.data(), key.size() * sizeof(double)) != 0)
      continue;
    // Measuring may change pc->rational, so a hit must leave the same value behind as a real
    // measurement would.
    pc->rational = e.rational_after;
    if (e.rc == 0) *length = e.length;
    return e.rc;
  }
  length_memo_entry& e = length_memo[length_memo_next];
  length_memo_next = (length_memo_next + 1) % kLengthMemo;
  e.kind = pc->kind;
  e.degree = pc->degree;
  e.npoints = pc->npoints;
  e.rational = pc->rational;
  e.trim_flag = pc->trim_flag;
  // The swap hands the key over without copying and leaves the slot's old buffer as scratch for
  // the next call. The key and e.rational are stored before measuring, because they must describe
  // the record as it came in.
  e.words.swap(key);
  double len = 0.0;
  // Failures are remembered as well, so a record that fails is not tried again while its entry
  // lasts.
  e.rc = measure_pcurve_length(pc, &len);
  e.rational_after = pc->rational;
  e.length = len;
  e.used = true;
  if (e.rc == 0) *length = len;
  return e.rc;
}

namespace {

// Splits each distinct knot span into degree + 1 equal steps and integrates over them. The pieces
// end at knots, where a spline's smoothness may drop and a Gauss rule spanning the knot would
// converge slowly.
int measure_pcurve_length(gco::pcurve* pc, double* length) {
  if (!pc || !pc->knots) return -1;
  const int p = pc->degree;
  const int m = pcurve_knot_count(p, pc->npoints);
  int k = 0;
  double* K = nullptr;
  get_distinct_knots(pc->knots, m, p, &k, &K);
  if (k < 2 || !K) {
    delete[] K;
    return -1;
  }
  std::vector<double> t;
  for (int i = 1; i < k; ++i)
    for (int j = (i == 1 ? 0 : 1); j <= p + 1; ++j) t.push_back(K[i - 1] + (K[i] - K[i - 1]) * j / (p + 1));
  delete[] K;
  std::vector<double> s(6 * t.size());
  if (eval_pcurve_tangents(pc, (int)t.size(), t.data(), 0, s.data()) != 0) return -1;
  return sampled_length(t, pcurve_eval(pc), length);
}

}  // namespace

void pcurve_length_record_checks(gco::pcurve* pc) {
  if (!pc || !pc->knots) return;
  int k = 0;
  double* K = nullptr;
  get_distinct_knots(pc->knots, pcurve_knot_count(pc->degree, pc->npoints), pc->degree, &k, &K);
  // pcurve_length evaluates only from two distinct knots on; one evaluation checks as its list.
  double t = K ? K[0] : 0.0;
  delete[] K;
  if (k < 2) return;
  double s[6];
  eval_pcurve_tangents(pc, 1, &t, 0, s);
}

// Length between two parameters, in either order. The range is cut at the distinct knots inside
// it, and end pieces are stepped by the width of the span they lie in, or of the nearest span when
// they lie outside the knots.
int get_pcurve_length(gco::pcurve* pc, double range[2], double* length) {
  if (!pc || !pc->knots || !range) return -1;
  const int p = pc->degree;
  const int m = pcurve_knot_count(p, pc->npoints);
  int k = 0;
  double* Kp = nullptr;
  get_distinct_knots(pc->knots, m, p, &k, &Kp);
  std::vector<double> K(Kp, Kp + (Kp ? k : 0));
  delete[] Kp;
  if (k < 2) return -1;
  const double t0 = std::min(range[0], range[1]);
  const double t1 = std::max(range[0], range[1]);
  const int s = p + 1;
  std::vector<double> t;
  if (t1 <= K[0]) {
    add_piece(&t, t0, t1, K[1] - K[0], s);
  } else if (t0 >= K[k - 1]) {
    add_piece(&t, t0, t1, K[k - 1] - K[k - 2], s);
  } else {
    // i becomes the first knot above t0 and j the last one below t1. With knots 0, 1, 2, 3 and the
    // range 0.5 to 2.5, i = 1 and j = 2, so the pieces are 0.5 to 1, 1 to 2 and 2 to 2.5.
    int i = 0;
    while (i < k && !(K[i] > t0)) ++i;
    int j = k - 1;
    while (j >= 0 && !(K[j] < t1)) --j;
    // No knot lies strictly inside the range: for 1.2 to 1.8 among those knots i = 2 and j = 1,
    // and K[i] - K[j] is the width of the enclosing span.
    if (i > j) {
      add_piece(&t, t0, t1, K[i] - K[j], s);
    } else {
      add_piece(&t, t0, K[i], i > 0 ? K[i] - K[i - 1] : K[1] - K[0], s);
      for (int q = i + 1; q <= j; ++q)
        for (int r = 1; r <= s; ++r) t.push_back(K[q - 1] + (K[q] - K[q - 1]) * r / s);
      if (t1 > K[j]) add_piece(&t, K[j], t1, j + 1 < k ? K[j + 1] - K[j] : K[k - 1] - K[k - 2], s);
    }
  }
  std::vector<double> samples(6 * t.size());
  if (eval_pcurve_tangents(pc, (int)t.size(), t.data(), 0, samples.data()) != 0) return -1;
  return sampled_length(t, pcurve_eval(pc), length);
}

// Trapezoid sum over equally spaced points. The trapezoids' factor one half is not applied, so
// *area is twice the integral of x dy for axis 2 and of y dx otherwise, signed by the direction of
// travel. A line from (1, 0) to (1, 2) gives 4 for axis 2.
int pcurve_area_integral(gco::pcurve* pc, int axis, double* area) {
  if (!pc || !pc->knots) return -1;
  int n = 3 * pc->npoints + 2;
  if (n > 500) n = 500;
  const int m = pcurve_knot_count(pc->degree, pc->npoints);
  if (n < 2 || m < 1) return -1;
  const double a = pc->trim_flag ? pc->extents[0] : pc->knots[0];
  const double b = pc->trim_flag ? pc->extents[1] : pc->knots[m - 1];
  // Every value is written before it is read: the lists are kept from call to call (a
  // solid's faces ask for one integral per edge use).
  thread_local std::vector<double> t, x;
  // The lists only grow and may be longer than this call needs, so the loops must run to n and not
  // to size().
  if (t.size() < (size_t)n) t.resize(n);
  if (x.size() < 3 * (size_t)n) x.resize(3 * (size_t)n);
  for (int i = 0; i < n; ++i) t[i] = a + (b - a) * i / (n - 1);
  // Puts the last sample exactly on b, which the formula above may miss by rounding.
  t[n - 1] = b;
  if (eval_nurbs_pcurve_points(pc, n, t.data(), 0, x.data()) != 0) return -1;
  double sum = 0.0;
  for (int i = 1; i < n; ++i) {
    const double xp = x[3 * (i - 1)], yp = x[3 * (i - 1) + 1], xc = x[3 * i], yc = x[3 * i + 1];
    sum += (axis == 2) ? (yc - yp) * (xp + xc) : (xc - xp) * (yp + yc);
  }
  *area = sum;
  return 0;
}

int curve_centre_of_gravity(gco_block* block, int gco_id, double point[3]) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return -1;
  const double half = 0.5;
  switch (slot->header->type) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(slot->record);
      // The formula below holds for circular arcs alone.
      if (c->type != 'a') {
        progress_error("INFO : conic type '%d' not supported\n", (int)c->type);
        return -1;
      }
      double mid[3];
      const int rc = eval_gco_curve(block, gco_id, 1, &half, 1, mid);
      if (rc != 0) return rc;
      const double D = c->end_angle - c->start_angle;
      const double r = c->hmajor;
      // The centroid of an arc lies on its bisector at 2 r sin(D/2) / D from the centre: for a
      // half circle of radius 1 that is 0.6366. As D goes to 0 this tends to r, which the zero
      // case returns without dividing.
      const double rho = (D != 0.0) ? 2.0 * r * std::sin(D / 2.0) / D : r;
      const double beta = c->start_angle + D / 2.0;
      point[0] = c->vertex[0] + rho * std::cos(beta);
      point[1] = c->vertex[1] + rho * std::sin(beta);
      point[2] = c->vertex[2];
      return 0;
    }
    case GCO_STRING:
      return eval_gco_curve(block, gco_id, 1, &half, 1, point);
    default:
      return 0;
  }
}

// Totals the lengths of a dimension's lines and arcs and finds their common centre. A graphic that
// is unsupported or cannot be measured is logged and left out, and the call still returns 0. A
// dimension without graphics sets *total to 0 but returns -1.
int get_dim2_total_graphics_length(gco_block* block, int gco_id, double* total,
                                   double centre[3]) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record || slot->header->type != GCO_DIMENSION2) {
    progress_error("ERROR: Gco id %d is not a dim2 (get_dim2_total_graphics_length)\n", gco_id);
    return -1;
  }
  const auto* dim = static_cast<const gco::dimension2*>(slot->record);
  if (dim->ngraphics <= 0 || !dim->graphics) {
    *total = 0.0;
    progress_info("INFO : No graphics for dim %d (he_id=%d)\n", gco_id, slot->id);
    return -1;
  }
  // A one-slot block lets the graphics, which are not entities of their own, pass through
  // get_curve_length. The slot is addressed as 0, while its id field carries the dimension's id.
  gco_block temp;
  if (grow_gco_block(&temp, 1) != 0 || temp.capacity < 1) {
    free_gco_block(&temp);
    return -1;
  }
  temp.count = 1;
  gco_slot& ts = temp.slots[0];
  ts.id = gco_id;
  ts.second_id = -1;
  ts.header = create_entity_header(600, 1, 0, 'm', 'y', 'y', 'n');
  if (!ts.header) {
    free_gco_block(&temp);
    return -1;
  }
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double sum = 0.0, wx = 0.0, wy = 0.0;
  for (int i = 0; i < dim->ngraphics; ++i) {
    const gco::graphics* g = dim->graphics[i];
    if (!g) continue;
    if (g->sub_type == 0) {
      const auto& l = g->dim_graphics.dim_line;
      const double pts[6] = {l.start.x, l.start.y, 0.0, l.end.x, l.end.y, 0.0};
      ts.record = create_string({gco::string_item{303, 2, pts}, gco::string_item{304, 0, nullptr}});
      // The header type must follow the record each time, since both the length dispatch and the
      // release below choose by it.
      ts.header->type = GCO_STRING;
    } else if (g->sub_type == 1) {
      const auto& a = g->dim_graphics.dim_arc;
      const double v[3] = {a.origin.x, a.origin.y, 0.0};
      ts.record = create_conic(200, v, a.radius, a.start_angle, a.end_angle, identity);
      ts.header->type = GCO_CONIC;
    } else if (g->sub_type >= 2 && g->sub_type <= 5) {
      progress_error("ERROR: Unsupported dim2 (%d) PMI graphics type %d (type=%d)\n", gco_id, i,
                     g->sub_type);
      continue;
    } else {
      progress_error("ERROR: Unknown dim2 (%d) graphics type %d (type=%d)\n", gco_id, i,
                     g->sub_type);
      continue;
    }
    double len = 0.0, cg[3] = {0, 0, 0};
    if (!ts.record || get_curve_length(&temp, 0, &len) != 0) {
      if (g->sub_type == 0) {
        progress_error("ERROR finding dim2 (%d) graphics line length %d\n", gco_id, i);
      } else {
        progress_error("ERROR finding dim2 (%d) graphics arc length %d\n", gco_id, i);
      }
    } else {
      sum += len;
      if (curve_centre_of_gravity(&temp, 0, cg) == 0) {
        // Length-weighted sums: a line of length 2 centred at x = 0 and one of length 6 centred at
        // x = 4 give 24 / 8 = 3.
        wx += cg[0] * len;
        wy += cg[1] * len;
      }
    }
    if (ts.header->type == GCO_STRING) {
      auto* s = static_cast<gco::string*>(ts.record);
      if (s) free_string(&s);
    } else {
      auto* c = static_cast<gco::conic*>(ts.record);
      if (c) free_conic(&c);
    }
    // The record has just been released, so the slot must not keep its pointer when the block is
    // freed or a later graphic is skipped.
    ts.record = nullptr;
  }
  free_gco_block(&temp);
  // Nothing measured: the centre is the annotation plane's origin.
  const double local[3] = {sum > 0.0 ? wx / sum : 0.0, sum > 0.0 ? wy / sum : 0.0,
                           (dim->ntext > 0 && dim->text && dim->text[0]) ? dim->text[0]->origin[2]
                                                                         : 0.0};
  // The first text's matrix turns the plane coordinates into the result; without a text they are
  // returned as they are, with z = 0.
  if (dim->ntext > 0 && dim->text && dim->text[0]) {
    mat3_mult_vec(&dim->text[0]->orient[0][0], local, centre);
  } else {
    for (int k = 0; k < 3; ++k) centre[k] = local[k];
  }
  progress_debug("INFO : Cum_len = %f, C of G = (%f %f %f)\n", sum, centre[0], centre[1],
                 centre[2]);
  *total = sum;
  return 0;
}
