#include "geometry/curves/pcurve_inversion.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/curves/span_poly.h"

namespace {

// Speed squares below this are treated as a stationary point: no Newton step from there.
constexpr double kTinySpeed2 = 1e-300;

double dist2(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

// f = (P - C) . C' from a sample of six doubles.
double proj_value(const double* P, const double* s) {
  return (P[0] - s[0]) * s[3] + (P[1] - s[1]) * s[4] + (P[2] - s[2]) * s[5];
}

double speed2(const double* s) { return s[3] * s[3] + s[4] * s[4] + s[5] * s[5]; }

double newton_step(double f, double d) { return d > kTinySpeed2 ? f / d : 0.0; }

// Point with origin and derivative at an absolute parameter; the curve carries its sample
// cache here, so the span polynomials kept there serve the many lone evaluations.
int eval_at(gco::pcurve* pc, double t, double* out6) {
  return eval_nurbs_pcurve_tangent_cached(pc, t, out6);
}

// The sample moved by its Newton step; the step is dropped (the sample itself taken) when
// the speed square is below `small` and not above factor * |f|, where it means nothing.
void newton_foot(const double* s, double t, double f, double small, double factor,
                 double* foot, double* param) {
  const double d = speed2(s);
  if ((d < small && d <= factor * std::fabs(f)) || !(d > kTinySpeed2)) {
    for (int k = 0; k < 3; ++k) foot[k] = s[k];
    *param = t;
    return;
  }
  const double q = f / d;
  for (int k = 0; k < 3; ++k) foot[k] = s[k] + q * s[3 + k];
  *param = t + q;
}

// The foot of P on the line a-b lies strictly between a and b: (P - a).(b - a) > 0 and
// (P - b).(a - b) > 0. The second is taken as -((P - b).(b - a)), the same bits, since
// negation is exact.
inline bool foot_inside_chord(const double* P, const double* a, const double* b) {
  double chord[3], pa[3];
  vec_sub_inline(b, a, chord);
  vec_sub_inline(P, a, pa);
  if (!(vec_dot_inline(pa, chord) > 0.0)) return false;
  double pb[3];
  vec_sub_inline(P, b, pb);
  return vec_dot_inline(pb, chord) < 0.0;
}

// The first sample from k on (k < n) that gives the coarse search work: f = (P - X).X' within
// tol of zero, f falling through zero from the sample before, or the foot of P on the chord
// from the sample before strictly inside it (foot_inside_chord); n when none does. The
// samples passed over only hand their f on: [in/out] *f_prev, f of the sample before k;
// [out] *f_at, f of sample k when k < n. Kept apart from the search, with P - X of the
// sample before carried along, so that the plain scan keeps its values in registers; the
// values are proj_value's and foot_inside_chord's, operation for operation.
__attribute__((noinline)) int next_busy_sample(const double* P, const double* S, int k, int n,
                                               double tol, double* f_prev, double* f_at) {
  const double p0 = P[0], p1 = P[1], p2 = P[2];
  const double* a = S + 6 * (k - 1);
  double q0 = p0 - a[0], q1 = p1 - a[1], q2 = p2 - a[2];
  double fp = *f_prev, f_k = 0.0;
  for (; k < n; ++k, a += 6) {
    const double* b = a + 6;
    const double d0 = p0 - b[0], d1 = p1 - b[1], d2 = p2 - b[2];
    const double fk = d0 * b[3] + d1 * b[4] + d2 * b[5];
    f_k = fk;
    if (std::fabs(fk) < tol || (fp > 0.0 && fk < 0.0)) break;
    const double c0 = b[0] - a[0], c1 = b[1] - a[1], c2 = b[2] - a[2];
    if (q0 * c0 + q1 * c1 + q2 * c2 > 0.0 && d0 * c0 + d1 * c1 + d2 * c2 < 0.0) break;
    fp = fk;
    q0 = d0;
    q1 = d1;
    q2 = d2;
  }
  *f_prev = fp;
  *f_at = f_k;
  return k;
}

// project_point_to_segment_clamped for the per-chord loops, without the calls.
inline void segment_foot(const double* a, const double* b, const double* point, int dim,
                         double* foot, double* param, double* dist) {
  double u = 0.0;
  vec_project_point_to_line_inline(a, b, point, dim, foot, &u, dist);
  if (u < 0.0) {
    for (int k = 0; k < dim; ++k) foot[k] = a[k];
    u = 0.0;
  } else if (u > 1.0) {
    for (int k = 0; k < dim; ++k) foot[k] = b[k];
    u = 1.0;
  } else {
    *param = u;
    return;
  }
  double s = 0.0;
  for (int k = 0; k < dim; ++k) s += (point[k] - foot[k]) * (point[k] - foot[k]);
  *dist = std::sqrt(s);
  *param = u;
}

// Arc bounds of one curve for the span of a call, its record's facts worked out on first
// use (see arc_room).
struct arc_memo;
struct arc_bounds {
  const gco::pcurve* pc;
  int admits = -1;  // -1 not yet judged, 0 no, 1 yes
  int p = 0, nk = 0;
  bool corners = false;  // an interior knot of multiplicity p or more
  double near = 0.0, origin = 0.0;
  arc_memo* memo = nullptr;  // the curve's kept facts, when it has them
  bool looked = false;       // memo looked up
};
bool arc_stays_beyond(arc_bounds* ab, int k, const double* P, double chord_dist, double bound,
                      bool with_neighbours = false);
bool tangents_meet(arc_bounds* ab, int k, double* height);
// set_inversion_arc_bounds: false runs every refinement, also those whose outcome is known.
bool arc_bounds_on();

}  // namespace

void project_point_to_segment_clamped(const double* a, const double* b, const double* point,
                                      int dim, double* foot, double* param, double* dist) {
  segment_foot(a, b, point, dim, foot, param, dist);
}

int refine_inversion_in_interval(gco::pcurve* pc, const double P[3], int a, double foot[3],
                                 double* param, double* dist) {
  if (!pc || !pc->cache || a < 1 || a >= pc->cache->sample_count) return -1;
  const double* t = pc->cache->sample_params;
  const double* s = pc->cache->samples;
  double tL = t[a - 1], tR = t[a];
  double fL = proj_value(P, s + 6 * (a - 1)), fR = proj_value(P, s + 6 * a);
  double dL = speed2(s + 6 * (a - 1)), dR = speed2(s + 6 * a);
  double e6[6];
  if (dL > 10.0 * dR || dR > 10.0 * dL) {
    const double tp = tR - 0.001 * (tR - tL);
    if (eval_at(pc, tp, e6) != 0) return -1;
    const double fp = proj_value(P, e6);
    if (fp < 0.0) {
      tR = tp;
      fR = fp;
      dR = speed2(e6);
    }
  }
  double qL = newton_step(fL, dL), qR = newton_step(fR, dR);
  auto false_position = [&]() {
    const double den = qL - qR;
    return (std::fabs(den) > 0.0) ? tL + (tR - tL) * qL / den : 0.5 * (tL + tR);
  };
  double tc;
  if (fR >= 0.0) {
    tc = tL + qL;
  } else if (fL <= 0.0) {
    tc = tR + qR;
  } else if (dL > 10.0 * dR || dR > 10.0 * dL) {
    tc = 0.5 * (tL + tR);
  } else {
    tc = false_position();
  }
  const double limit = *dist;
  double last[6] = {0, 0, 0, 0, 0, 0};
  double last_t = tc, last_e2 = DBL_MAX;
  int iterations = 4;
  for (int it = 0; it < iterations; ++it) {
    if (eval_at(pc, tc, last) != 0) return -1;
    last_t = tc;
    const double f = proj_value(P, last);
    const double d = speed2(last);
    last_e2 = dist2(P, last);
    if (it < 2 && last_e2 < 0.01 * limit * limit) iterations = it + 2;
    const double q = newton_step(f, d);
    if (fL * fR < 0.0) {
      if ((f > 0.0) == (fL > 0.0)) {
        tL = tc, fL = f, qL = q;
      } else {
        tR = tc, fR = f, qR = q;
      }
      tc = false_position();
    } else if (fL > 0.0) {
      if (f < 0.0) {
        tR = tc, fR = f, qR = q;
        tc = false_position();
      } else {
        tc += q;
      }
    } else {
      if (f > 0.0) {
        tL = tc, fL = f, qL = q;
        tc = false_position();
      } else {
        tc += q;
      }
    }
  }
  if (last_e2 > limit * limit) return 0;
  for (int k = 0; k < 3; ++k) foot[k] = last[k];
  *param = last_t;  // the parameter of the point handed back
  *dist = std::sqrt(last_e2);
  return 0;
}

int pcurve_point_inversion_core(gco::pcurve* pc, const double P[3], double tol, double foot[3],
                                double* param, double* dist, int* bracket) {
  if (!pc) return -1;
  if (!pc->cache && build_pcurve_sample_cache(pc) != 0) return -1;
  const int n = pc->cache->sample_count;
  const double* t = pc->cache->sample_params;
  const double* S = pc->cache->samples;
  if (n < 2 || !t || !S) return -1;
  auto X = [&](int k) { return S + 6 * k; };

  double best = DBL_MAX;
  *bracket = -1;

  // A rough length (at most about five chords), made only for the two end tests that read
  // it: most points reach neither.
  auto near2 = [&]() {
    const int step = (n >= 10) ? n / 5 : 1;
    double length = 0.0;
    int last_visited = 0;
    for (int k = step; k < n; k += step) {
      length += std::sqrt(dist2(X(k - step), X(k)));
      last_visited = k;
    }
    if (last_visited != n - 1) length += std::sqrt(dist2(X(last_visited), X(n - 1)));
    return 0.01 * length * length;
  };
  const double tol2 = tol * tol;

  const double f0 = proj_value(P, X(0));
  if (f0 < tol) {
    const double d2 = dist2(P, X(0));
    best = d2;
    if (d2 < tol2 || (f0 < 0.0 && d2 < 1e-6 && d2 < near2())) {
      newton_foot(X(0), t[0], f0, 1e-6, 1.0, foot, param);
      *dist = std::sqrt(dist2(P, foot));
      *bracket = 0;
      if (f0 < 0.0) {
        int closed = 0;
        double range[2];
        check_pcurve_closed(pc, &closed, range);
        const double de2 = dist2(P, X(n - 1));
        if (closed && de2 < 1e-6) {
          const double fe = proj_value(P, X(n - 1));
          if (fe <= 0.0 || de2 < d2) {
            newton_foot(X(n - 1), t[n - 1], fe, 1e-6, 1.0, foot, param);
            *dist = std::sqrt(dist2(P, foot));
            *bracket = n;
          }
        }
      }
      return 0;
    }
    *bracket = 1;
    *param = t[0];
    for (int k = 0; k < 3; ++k) foot[k] = X(0)[k];
  }

  double f_prev = f0;
  int falls = 0;  // consecutive best candidates that came from a fall through zero
  int asked_interval = -1;  // the candidate interval of the last bulge question
  arc_bounds arcs{pc};
  for (int k = 1; k < n; ++k) {
    double fk;
    k = next_busy_sample(P, S, k, n, tol, &f_prev, &fk);
    if (k >= n) break;
    double cf[3], u, delta;
    if (std::fabs(fk) < tol) {
      const double dk2 = dist2(P, X(k));
      if (dk2 < tol2 || (k == n - 1 && fk > 0.0 && dk2 < 1e-6 && dk2 < near2())) {
        newton_foot(X(k), t[k], fk, 1e-10, 1e-4, foot, param);
        *dist = std::sqrt(dist2(P, foot));
        *bracket = n;
        return 0;
      }
      if (f_prev > 0.0) {
        segment_foot(X(k - 1), X(k), P, 3, cf, &u, &delta);
        if (delta * delta < best) {
          best = delta * delta;
          *bracket = k;
          *param = t[k - 1] + u * (t[k] - t[k - 1]);
          for (int c = 0; c < 3; ++c) foot[c] = cf[c];
        }
      }
      if (k != n - 1) fk = tol;
      f_prev = fk;
      continue;
    }
    const bool fall = f_prev > 0.0 && fk < 0.0;
    if (fall || foot_inside_chord(P, X(k - 1), X(k))) {
      segment_foot(X(k - 1), X(k), P, 3, cf, &u, &delta);
      bool chord_counts = true;
      if (falls > 0 && f_prev * fk < 0.0 && best > 0.01) {
        // The chord may cut across a bulge of the curve: ask the curve itself. Asked again
        // about the same candidate interval (so with the same best: every other change of
        // best moves the candidate or sets falls to 2), the answer is the one already had,
        // a refinement that found nothing.
        if (falls == 1 && !(*bracket == asked_interval && arc_bounds_on())) {
          const int j = *bracket;
          asked_interval = j;
          double md;
          if (j >= 1 && tangents_meet(&arcs, j, &md)) {
            if (md > std::sqrt(best)) {
              double rf[3], rp = 0.0, rd = std::sqrt(best);
              if (refine_inversion_in_interval(pc, P, j, rf, &rp, &rd) == 0 &&
                  rd * rd < best) {
                best = rd * rd;
                falls = 2;
                chord_counts = false;
              }
            }
          }
        }
        // Where f falls through zero across the interval the refinement's steps stay inside
        // it, so its point is no nearer than the arc there: when that lies beyond the best
        // so far, its outcome is the one of a refinement that found nothing. Elsewhere its
        // steps may leave the interval, but its point counts only with u in [0, 1], that is
        // inside the interval or a rounding beyond an end, where the spans either side
        // bound the curve: the same holds when the arc with them lies beyond.
        const bool falls_through = proj_value(P, X(k - 1)) > 0.0 && fk < 0.0;
        const bool beyond = (falls_through || t[k] - t[k - 1] > 0.0) &&
                            arc_stays_beyond(&arcs, k, P, delta, std::sqrt(best), !falls_through);
        double rf[3], rp = 0.0, rd = delta;
        if (!beyond && refine_inversion_in_interval(pc, P, k, rf, &rp, &rd) == 0 && rd < delta) {
          delta = rd;
          if (t[k] - t[k - 1] > 0.0) u = (rp - t[k - 1]) / (t[k] - t[k - 1]);
          for (int c = 0; c < 3; ++c) cf[c] = rf[c];
          chord_counts = true;
        } else if (!chord_counts) {
          delta = DBL_MAX / 4;
        }
      }
      if (chord_counts && ((delta * delta < best && u >= 0.0 && u <= 1.0) || *bracket == -1)) {
        best = delta * delta;
        *bracket = k;
        *param = t[k - 1] + u * (t[k] - t[k - 1]);
        for (int c = 0; c < 3; ++c) foot[c] = cf[c];
        falls = fall ? falls + 1 : 0;
      }
    }
    f_prev = fk;
  }

  const double fe = proj_value(P, X(n - 1));
  const double de2 = dist2(P, X(n - 1));
  if (fe > -tol && de2 < best) {
    best = de2;
    if (de2 < 1e-6) {
      newton_foot(X(n - 1), t[n - 1], fe, 1e-10, 1e-4, foot, param);
      best = dist2(P, foot);
      *bracket = n;
    } else {
      *param = t[n - 1];
      for (int c = 0; c < 3; ++c) foot[c] = X(n - 1)[c];
      *bracket = n - 1;
    }
  }

  if (*bracket == -1) {
    const double ds2 = dist2(P, X(0));
    if (ds2 < 1e-6 && ds2 < de2) {
      *bracket = 0;
      *param = t[0];
      for (int c = 0; c < 3; ++c) foot[c] = X(0)[c];
      best = ds2;
    } else if (de2 < 1e-6 && de2 < ds2) {
      *bracket = n;
      *param = t[n - 1];
      for (int c = 0; c < 3; ++c) foot[c] = X(n - 1)[c];
      best = de2;
    }
  }
  if (*bracket != -1) *dist = std::sqrt(best);
  return 0;
}

void wrap_param_into_trim_range(gco::pcurve* pc, double* param) {
  if (!pc || !pc->trim_flag || !(*param < pc->extents[0])) return;
  const int16_t flag = pc->trim_flag;
  pc->trim_flag = 0;
  int closed = 0;
  double range[2];
  check_pcurve_closed(pc, &closed, range);
  pc->trim_flag = flag;
  const double s = pc->extents[0], e = pc->extents[1];
  const double a = 1e-4 * (e - s);
  if (closed && *param < s - a) {
    const double moved = *param + (range[1] - range[0]);
    if (moved >= s - a && moved <= e + a) *param = moved;
  }
}

namespace {

// The evaluations at the fixed points inside a sample interval (lo + (hi - lo) j / parts,
// j = 0 .. parts, lo and hi the interval's table ends) do not depend on the point being
// inverted, and an inversion looks inside many intervals. They are kept for the last few
// curves, each while its record, its sample table and its span slots are as they were
// when it was first kept (compared in full at every inversion), and while the evaluation
// leaves its weight form alone.
struct interior_memo {
  const gco::pcurve* pc = nullptr;
  const gco::pcurve_cache* cache = nullptr;
  int parts = 0, intervals = 0;
  int16_t degree = 0, npoints = 0, rational = 0;
  char kind = 0;
  int span_count = 0, span_stride = 0;
  bool span_polys = false;
  std::vector<double> record;      // points, knots, origin, sample parameters
  std::vector<int> first;          // per interval: its first value in values, -1 before use
  std::vector<double> values;      // per used interval and j: the six doubles of eval_at
  std::vector<signed char> state;  // per interval and j: 0 not evaluated, 1 kept, -1 failed
};

constexpr int kMemoCurves = 8;
thread_local interior_memo memos[kMemoCurves];
thread_local int next_memo = 0;

int interior_min_samples = 8;
bool use_arc_bounds = true;
bool chord_prefilter = true;
bool arc_bounds_on() { return use_arc_bounds; }

void record_words(const gco::pcurve* pc, std::vector<double>* out) {
  const gco::pcurve_cache* c = pc->cache;
  const std::size_t np = 4 * (std::size_t)pc->npoints;
  const int m = pcurve_knot_count(pc->degree, pc->npoints);
  out->assign(pc->points, pc->points + np);
  out->insert(out->end(), pc->knots, pc->knots + std::max(m, 0));
  out->insert(out->end(), pc->origin, pc->origin + 3);
  out->insert(out->end(), c->sample_params, c->sample_params + c->sample_count);
}

// Whether record, made by record_words, still holds pc's points, knots, origin and sample
// parameters, bit for bit.
bool record_words_match(const std::vector<double>& record, const gco::pcurve* pc) {
  const gco::pcurve_cache* c = pc->cache;
  const std::size_t np = 4 * (std::size_t)pc->npoints;
  const int km = pcurve_knot_count(pc->degree, pc->npoints);
  const std::size_t nk = (std::size_t)std::max(km, 0), ns = (std::size_t)c->sample_count;
  if (record.size() != np + nk + 3 + ns) return false;
  const double* r = record.data();
  return std::memcmp(r, pc->points, np * sizeof(double)) == 0 &&
         std::memcmp(r + np, pc->knots, nk * sizeof(double)) == 0 &&
         std::memcmp(r + np + nk, pc->origin, 3 * sizeof(double)) == 0 &&
         std::memcmp(r + np + nk + 3, c->sample_params, ns * sizeof(double)) == 0;
}

bool memo_serves(const interior_memo& m, const gco::pcurve* pc, int parts) {
  const gco::pcurve_cache* c = pc->cache;
  if (m.pc != pc || m.cache != c || m.parts != parts || m.intervals != c->sample_count - 1 ||
      m.degree != pc->degree || m.npoints != pc->npoints || m.rational != pc->rational ||
      m.kind != pc->kind || m.span_polys != (c->span_polys != nullptr) ||
      m.span_count != c->span_count || m.span_stride != c->span_stride)
    return false;
  return record_words_match(m.record, pc);
}

// The memo for pc's current record and table (a fresh one when none serves); nullptr for
// a curve without points, knots or table, or with a table too short to be worth it.
interior_memo* memo_for(const gco::pcurve* pc) {
  const gco::pcurve_cache* c = pc->cache;
  if (!c || !pc->points || !pc->knots || !c->sample_params ||
      c->sample_count < interior_min_samples || pc->npoints < 1)
    return nullptr;
  const int parts = 2 * (pc->degree > 0 ? pc->degree : 1) + 2;
  for (interior_memo& m : memos)
    if (memo_serves(m, pc, parts)) return &m;
  interior_memo& m = memos[next_memo];
  next_memo = (next_memo + 1) % kMemoCurves;
  m.pc = pc;
  m.cache = c;
  m.parts = parts;
  m.intervals = c->sample_count - 1;
  m.degree = pc->degree;
  m.npoints = pc->npoints;
  m.rational = pc->rational;
  m.kind = pc->kind;
  m.span_polys = c->span_polys != nullptr;
  m.span_count = c->span_count;
  m.span_stride = c->span_stride;
  record_words(pc, &m.record);
  m.first.assign((std::size_t)m.intervals, -1);
  m.values.clear();
  m.state.assign((std::size_t)m.intervals * (parts + 1), 0);
  return &m;
}

// A kept curve's (one with span slots) arc facts: whether arc bounds hold, the record
// facts they need and each interval's room, none of which depends on the point inverted.
// Kept in small sets by the curve's address, each while its record and table are as they
// were (compared in full at a call's first use), under the interior evaluations' switch.
struct arc_memo {
  const gco::pcurve* pc = nullptr;
  const gco::pcurve_cache* cache = nullptr;
  int16_t degree = 0, npoints = 0, rational = 0;
  char kind = 0;
  std::vector<double> record;  // points, knots, origin, sample parameters
  int admits = -1, p = 0, nk = 0;
  bool corners = false;
  double near = 0.0, origin = 0.0;
  std::vector<double> rooms;       // per interval k and flag: 2 (k - 1) + with_neighbours
  std::vector<signed char> known;  // 1 where rooms holds the value
  // Per interval k (at k - 1): how far the meeting point of the end tangents lies from
  // the chord; state 0 not yet worked out, 1 kept, 2 the tangents do not meet.
  std::vector<double> meet_height;
  std::vector<signed char> meet_state;
};

constexpr int kArcMemoSets = 16, kArcMemoWays = 4;
thread_local arc_memo arc_memos[kArcMemoSets][kArcMemoWays];
thread_local int arc_memo_next[kArcMemoSets];

bool arc_memo_serves(const arc_memo& m, const gco::pcurve* pc) {
  const gco::pcurve_cache* c = pc->cache;
  if (m.pc != pc || m.cache != c || m.degree != pc->degree || m.npoints != pc->npoints ||
      m.rational != pc->rational || m.kind != pc->kind)
    return false;
  return record_words_match(m.record, pc);
}

// The arc memo for pc's current record and table (a fresh one when none serves); nullptr
// for a curve without span slots, points, knots or table, or with a short table.
arc_memo* arc_memo_for(const gco::pcurve* pc) {
  const gco::pcurve_cache* c = pc->cache;
  if (!c || !c->span_polys || !pc->points || !pc->knots || !c->sample_params ||
      c->sample_count < 2 || c->sample_count < interior_min_samples || pc->npoints < 1)
    return nullptr;
  const int set = (int)(((std::uintptr_t)pc >> 4) % kArcMemoSets);
  for (arc_memo& m : arc_memos[set])
    if (arc_memo_serves(m, pc)) return &m;
  arc_memo& m = arc_memos[set][arc_memo_next[set]];
  arc_memo_next[set] = (arc_memo_next[set] + 1) % kArcMemoWays;
  m.pc = pc;
  m.cache = c;
  m.degree = pc->degree;
  m.npoints = pc->npoints;
  m.rational = pc->rational;
  m.kind = pc->kind;
  record_words(pc, &m.record);
  m.admits = -1;
  const std::size_t slots = 2 * (std::size_t)(c->sample_count - 1);
  m.rooms.assign(slots, 0.0);
  m.known.assign(slots, 0);
  m.meet_height.assign((std::size_t)(c->sample_count - 1), 0.0);
  m.meet_state.assign((std::size_t)(c->sample_count - 1), 0);
  return &m;
}

// The arc memo of ab's curve, looked up on first use (rational records and other kinds
// are refused at once: nothing worth keeping).
arc_memo* memo_of(arc_bounds* ab) {
  if (!ab->looked) {
    ab->looked = true;
    const gco::pcurve* pc = ab->pc;
    ab->memo = pc->kind == 'n' && pc->rational == 0 ? arc_memo_for(pc) : nullptr;
  }
  return ab->memo;
}

// Whether the tangent lines at the samples of table interval k (k - 1 and k) meet, and
// [out] *height, the distance of their meeting point from the chord: the same for every
// point inverted, so through the arc memo where there is one. Kept out of line: the scan
// that asks it is tighter without it.
[[gnu::noinline]] bool tangents_meet(arc_bounds* ab, int k, double* height) {
  const gco::pcurve_cache* c = ab->pc->cache;
  const double* A = c->samples + 6 * (std::size_t)(k - 1);
  const double* B = A + 6;
  arc_memo* m = k >= 1 && k < c->sample_count ? memo_of(ab) : nullptr;
  if (m && m->meet_state[k - 1] != 0) {
    *height = m->meet_height[k - 1];
    return m->meet_state[k - 1] == 1;
  }
  double t1, t2, meet[3];
  const bool met = intersect_lines_3d(A, A + 3, B, B + 3, &t1, &t2, meet) == 1;
  if (met) {
    double mf[3], mu;
    segment_foot(A, B, meet, 3, mf, &mu, height);
  }
  if (m) {
    m->meet_state[k - 1] = met ? 1 : 2;
    if (met) m->meet_height[k - 1] = *height;
  }
  return met;
}

double max_abs3(const double* x) {
  const double a = std::fabs(x[0]), b = std::fabs(x[1]), c = std::fabs(x[2]);
  const double ab = a > b ? a : b;
  return ab > c ? ab : c;
}

// Whether arc bounds hold for the record: a polynomial curve of the stored-knot kind with
// knots in order and a span that carries it, so that every evaluation inside its knot
// range succeeds and the span's control points hold each piece. Fills ab's facts.
bool admits_arc_bounds(arc_bounds* ab) {
  const gco::pcurve* pc = ab->pc;
  const int p = pc->degree, n = pc->npoints, m = pcurve_knot_count(p, n);
  const double* U = pc->knots;
  if (pc->kind != 'n' || pc->rational != 0 || p < 1 || p > 48 || n < p + 1 || !U ||
      !pc->points || m < 2 * p)
    return false;
  int run = 1;
  for (int i = 1; i < m; ++i) {
    if (!(U[i] >= U[i - 1])) return false;
    run = U[i] == U[i - 1] ? run + 1 : 1;
    if (run >= p && i + 1 < m && U[i] > U[0] && U[i] < U[m - 1]) ab->corners = true;
  }
  const double R = U[m - 1] - U[0], tol = 1e-7 * R;
  if (!(R > 0.0) || !std::isfinite(R)) return false;
  ab->p = p;
  ab->nk = m;
  ab->near = 1e-6 * R;
  ab->origin = max_abs3(pc->origin);
  // The span search's test for a first span (it refuses a vector without one).
  if (U[p] - U[p - 1] > tol) return true;
  for (int i = p; i < m; ++i)
    if (U[i] > U[i - 1] + tol) return true;
  return false;
}

// Bounds over span s (U[s] .. U[s + 1]): [out] b[0] of |C''| and b[1] of |C'| (the norms
// of the span's derivative control points), b[2] of the coordinates of its control points.
// A curve with span slots keeps them in the slot's spare doubles (state, b[0], b[1], b[2]
// + 1), which live and are dropped with the slots. false where a knot difference is not
// positive.
bool span_bounds(const arc_bounds* ab, int s, double* b) {
  const gco::pcurve* pc = ab->pc;
  const gco::pcurve_cache* c = pc->cache;
  const int p = ab->p;
  double* kept = nullptr;
  if (c->span_polys && c->span_count == ab->nk && c->span_stride == span_slot_stride(p) &&
      s >= 0 && s < ab->nk) {
    kept = c->span_polys + (std::size_t)s * c->span_stride + kSpanSlotSpare;
    if (kept[2] >= 1.0) {
      b[0] = kept[0];
      b[1] = kept[1];
      b[2] = kept[2];
      return true;
    }
  }
  const double* U = pc->knots;
  double d1[49][3], m1 = 0.0, m2 = 0.0, pmax;
  const int f = s - p + 1;
  const double* A = pc->points + 4 * (std::size_t)f;
  pmax = max_abs3(A);
  for (int i = 0; i < p; ++i, A += 4) {
    const double* B = A + 4;
    const double g = U[f + i + p] - U[f + i];
    if (!(g > 0.0)) return false;
    for (int k = 0; k < 3; ++k) d1[i][k] = p * (B[k] - A[k]) / g;
    m1 = std::max(m1, vec_dot_inline(d1[i], d1[i]));
    pmax = std::max(pmax, max_abs3(B));
  }
  for (int i = 0; i + 1 < p; ++i) {
    const double g = U[f + i + p] - U[f + i + 1];
    if (!(g > 0.0)) return false;
    double d2[3];
    for (int k = 0; k < 3; ++k) d2[k] = (p - 1) * (d1[i + 1][k] - d1[i][k]) / g;
    m2 = std::max(m2, vec_dot_inline(d2, d2));
  }
  b[0] = std::sqrt(m2);
  b[1] = std::sqrt(m1);
  b[2] = pmax + 1.0;  // no smaller than pmax: a bound all the same
  if (kept && std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2])) {
    kept[0] = b[0];
    kept[1] = b[1];
    kept[2] = b[2];
  }
  return true;
}

// How far the curve may stray from the chord of table interval k (samples k - 1 and k),
// rounding allowed for: a curve with a continuous tangent on [a, b] stays within
// (b - a)^2 / 8 max |C''| of the chord, and the second-derivative control points of the
// spans covering [a, b] bound |C''| there. With neighbours, the bounds also hold for the
// spans beside a or b where those are knots (points a rounding outside [a, b]), and [a, b]
// must lie strictly inside the knot range. Infinity where no such bound holds (outside the
// spans, at a corner knot). For a record with arc bounds and an interval of its table.
double arc_room_of(arc_bounds* ab, int k, bool with_neighbours) {
  const gco::pcurve* pc = ab->pc;
  const double room = std::numeric_limits<double>::infinity();
  const int p = ab->p, nk = ab->nk;
  const double* U = pc->knots;
  const double* ts = pc->cache->sample_params;
  const double a = ts[k - 1], b = ts[k], h = b - a;
  const int first = p - 1, last = nk - p - 1;  // spans that carry the curve
  if (!(h >= 0.0) || a < U[first] || b > U[last + 1]) return room;
  int s0 = first;
  while (s0 < last && U[s0 + 1] <= a) ++s0;
  int s1 = s0;
  while (s1 < last && U[s1 + 1] < b) ++s1;
  if (with_neighbours) {
    if (!(a > U[first]) || !(b < U[last + 1])) return room;
    while (s0 > first && U[s0] == a) --s0;  // to the span holding points just before a
    while (s1 < last && U[s1 + 1] == b) ++s1;
  }
  if (ab->corners) {
    // No corner in or beside [a, b].
    int j = s0;
    while (j > 0 && U[j - 1] >= a - ab->near) --j;
    while (j < nk && U[j] <= b + ab->near) {
      int r = 1;
      while (j + r < nk && U[j + r] == U[j]) ++r;
      if (r >= p && U[j] > U[0] && U[j] < U[nk - 1]) return room;
      j += r;
    }
  }
  double m2 = 0.0, m1 = 0.0, pmax = 0.0;
  for (int s = s0; s <= s1; ++s) {
    double b[3];
    if (!span_bounds(ab, s, b)) return room;
    m2 = std::max(m2, b[0]);
    m1 = std::max(m1, b[1]);
    pmax = std::max(pmax, b[2]);
  }
  const double r = 0.125 * h * h * m2 * (1.0 + 1e-9) +
                   1e-9 * (pmax + ab->origin + (h + std::fabs(a) + std::fabs(b)) * m1);
  return std::isfinite(r) ? r : room;
}

// Whether arc bounds hold for ab's record, with its facts: from the curve's arc memo
// where it has one.
void judge_arc_bounds(arc_bounds* ab) {
  arc_memo* m = memo_of(ab);
  if (m && m->admits >= 0) {
    ab->admits = m->admits;
    ab->p = m->p;
    ab->nk = m->nk;
    ab->corners = m->corners;
    ab->near = m->near;
    ab->origin = m->origin;
    return;
  }
  ab->admits = admits_arc_bounds(ab) ? 1 : 0;
  if (!m) return;
  m->admits = ab->admits;
  m->p = ab->p;
  m->nk = ab->nk;
  m->corners = ab->corners;
  m->near = ab->near;
  m->origin = ab->origin;
}

// arc_room_of, infinity for a record without arc bounds; through the arc memo where there
// is one.
double arc_room(arc_bounds* ab, int k, bool with_neighbours) {
  if (ab->admits < 0) judge_arc_bounds(ab);
  if (ab->admits == 0 || k < 1 || k >= ab->pc->cache->sample_count)
    return std::numeric_limits<double>::infinity();
  arc_memo* m = ab->memo;
  const std::size_t at = 2 * (std::size_t)(k - 1) + (with_neighbours ? 1 : 0);
  if (m && m->known[at]) return m->rooms[at];
  const double r = arc_room_of(ab, k, with_neighbours);
  if (m) {
    m->rooms[at] = r;
    m->known[at] = 1;
  }
  return r;
}

// Whether every point of the curve inside table interval k lies farther from P than bound,
// judged from the chord's distance chord_dist and the interval's arc_room; false without a
// bound.
bool arc_stays_beyond(arc_bounds* ab, int k, const double* P, double chord_dist,
                      double bound, bool with_neighbours) {
  if (!use_arc_bounds) return false;
  // The room and the margin below are not negative: a chord no farther than the bound
  // leaves the lower bound there too.
  const double limit = bound * (1.0 + 1e-9);
  if (!(chord_dist > limit)) return false;
  const double room = arc_room(ab, k, with_neighbours);
  if (!(room < std::numeric_limits<double>::infinity())) return false;
  const double* S = ab->pc->cache->samples;
  const double lb = chord_dist - room -
                    1e-9 * (max_abs3(P) + max_abs3(S + 6 * (k - 1)) + max_abs3(S + 6 * k));
  return lb > 0.0 && lb > limit;
}

// The memo of an inversion's curve, looked up (memo_for) when its first interior evaluation
// asks for it: most inversions make none.
struct memo_ref {
  const gco::pcurve* pc = nullptr;
  bool looked = false;
  interior_memo* m = nullptr;
};

interior_memo* memo_of(memo_ref* r) {
  if (!r) return nullptr;
  if (!r->looked) {
    r->looked = true;
    r->m = memo_for(r->pc);
  }
  return r->m;
}

// eval_at at point j of table interval k (from ts[k - 1] = lo to ts[k] = hi), as the loops
// below would compute it, through the memo when there is one.
int interior_eval(gco::pcurve* pc, memo_ref* ref, int k, int j, int parts, double lo,
                  double hi, double* e6) {
  const double x = j == 0 ? lo : lo + (hi - lo) * j / parts;
  interior_memo* m = memo_of(ref);
  if (!m || m->rational != pc->rational || parts != m->parts || k < 1 || k > m->intervals ||
      j < 0 || j > parts)
    return eval_at(pc, x, e6);
  const std::size_t at = (std::size_t)(k - 1) * (parts + 1) + j;
  int& first = m->first[(std::size_t)k - 1];
  if (m->state[at] == 1) {
    std::memcpy(e6, &m->values[(std::size_t)first + 6 * (std::size_t)j], 6 * sizeof(double));
    return 0;
  }
  if (m->state[at] == -1) return -1;
  const int rc = eval_at(pc, x, e6);
  if (m->rational != pc->rational) return rc;  // the evaluation changed the weight form
  m->state[at] = rc == 0 ? 1 : -1;
  if (rc != 0) return rc;
  if (first < 0) {
    first = (int)m->values.size();
    m->values.resize(m->values.size() + 6 * (std::size_t)(parts + 1));
  }
  std::memcpy(&m->values[(std::size_t)first + 6 * (std::size_t)j], e6, 6 * sizeof(double));
  return rc;
}

struct side_value {
  double t = 0.0, f = 0.0, d = 0.0;
};

// One Newton search of the opposed-derivative case.
struct newton_search {
  double u = 0.0;          // last evaluated parameter
  double point[3] = {0, 0, 0};
  double e2 = DBL_MAX;     // its distance square from P
  double move2 = DBL_MAX;  // its move square from the point before
  side_value pos, neg;
  bool has_pos = false, has_neg = false;
};

newton_search run_newton_search(gco::pcurve* pc, const double* P, double u0, double tol,
                                const side_value& left, const side_value& right) {
  newton_search r;
  double prev[3] = {P[0], P[1], P[2]};
  double u = u0, q = 0.0;
  double e6[6];
  for (int it = 0; it < 20; ++it) {
    if (eval_at(pc, u, e6) != 0) break;
    const double f = proj_value(P, e6);
    const double d = speed2(e6);
    r.u = u;
    for (int k = 0; k < 3; ++k) r.point[k] = e6[k];
    r.e2 = dist2(P, e6);
    r.move2 = dist2(prev, e6);
    for (int k = 0; k < 3; ++k) prev[k] = e6[k];
    if (f > 0.0) r.pos = {u, f, d}, r.has_pos = true;
    if (f < 0.0) r.neg = {u, f, d}, r.has_neg = true;
    q = newton_step(f, d);
    if (r.move2 < 1e-4 * tol * tol) break;
    u += q;
  }
  double x = r.u;
  if (!r.has_pos) {
    x += 5.0 * q;
    if (eval_at(pc, x, e6) == 0 && proj_value(P, e6) > 0.0) {
      r.pos = {x, proj_value(P, e6), speed2(e6)};
    } else {
      r.pos = left;
    }
    r.has_pos = true;
  }
  if (!r.has_neg) {
    x += 5.0 * q;
    if (eval_at(pc, x, e6) == 0 && proj_value(P, e6) < 0.0) {
      r.neg = {x, proj_value(P, e6), speed2(e6)};
    } else {
      r.neg = right;
    }
    r.has_neg = true;
  }
  return r;
}

// Step length of march step i (1-based) for bracket width h and table range R.
double march_step(int i, double h, double R) {
  if (i <= 2) return 0.1 * h;
  if (i <= 4) return 0.2 * h;
  if (i <= 6) return 0.1 * R;
  if (i <= 8) return 0.25 * R;
  if (i <= 20) return 0.5 * R;
  return R;
}

// The foot inside [tL, tR] where f falls through zero (fL > 0 > fR), by false position
// with the Illinois weighting (bisection where a step would leave the bracket). Settles
// when the foot moves less than 0.001 tol along the tangent. 0 with the foot, -1 when an
// evaluation fails or it does not settle in 200 steps.
int solve_in_bracket(gco::pcurve* pc, const double* P, double tL, double tR, double tol,
                     double* t, double* foot, double* dist) {
  double e6[6];
  if (eval_at(pc, tL, e6) != 0) return -1;
  double fa = proj_value(P, e6);
  if (eval_at(pc, tR, e6) != 0) return -1;
  double fb = proj_value(P, e6);
  if (!(fa > 0.0 && fb < 0.0)) return -1;
  int side = 0;
  for (int it = 0; it < 200; ++it) {
    double x = (tL * fb - tR * fa) / (fb - fa);
    if (!(x > tL && x < tR)) x = 0.5 * (tL + tR);
    if (eval_at(pc, x, e6) != 0) return -1;
    const double f = proj_value(P, e6);
    const double speed = std::sqrt(speed2(e6));
    if (std::fabs(f) <= 1e-3 * tol * speed || (tR - tL) * speed < 1e-3 * tol ||
        tR - tL <= 1e-15 * (1.0 + std::fabs(tR))) {
      *t = x;
      for (int k = 0; k < 3; ++k) foot[k] = e6[k];
      *dist = std::sqrt(dist2(P, e6));
      return 0;
    }
    if (f > 0.0) {
      tL = x, fa = f;
      if (side == 1) fb *= 0.5;
      side = 1;
    } else {
      tR = x, fb = f;
      if (side == -1) fa *= 0.5;
      side = -1;
    }
  }
  return -1;
}

// Whether a curve of degree 1 or 2 (rational or not) lets the arc of each table interval
// inside one knot span be bounded by its end samples alone: with positive weights such an
// arc is a quadratic Bezier piece with positive weights, so it lies in the triangle of its
// ends and the meeting point of their tangents. -1 not yet judged, 0 no, 1 yes.
struct quadratic_arcs {
  const gco::pcurve* pc;
  int admits = -1;
  int p = 0, nk = 0;
};

bool admits_quadratic_arcs(const gco::pcurve* pc, int* p_out, int* nk_out) {
  const int p = pc->degree, n = pc->npoints, m = pcurve_knot_count(p, n);
  const double* U = pc->knots;
  if (pc->kind != 'n' || p < 1 || p > 2 || n < p + 1 || !U || !pc->points || m < 2 * p)
    return false;
  for (int i = 1; i < m; ++i)
    if (!(U[i] >= U[i - 1])) return false;
  const double R = U[m - 1] - U[0];
  if (!(R > 0.0) || !std::isfinite(R)) return false;
  if (pc->rational != 0)
    for (int i = 0; i < n; ++i)
      if (!(pc->points[4 * i + 3] > 0.0)) return false;
  *p_out = p;
  *nk_out = m;
  return true;
}

// Whether every point of the curve inside table interval k lies farther from P than bound,
// for a curve quadratic_arcs admits, judged from the chord's distance chord_dist. The arc
// lies in the triangle of its ends A, B and the apex Q where their tangents meet, which
// stands above the chord (between its ends) by len / (cot a + cot b), a and b the angles
// of the tangents with the chord: no point of the arc comes nearer than chord_dist less
// that height. Where P lies behind A along both the chord and A's tangent (or beyond B
// along both), every point of the triangle is at least as far as that end, which is the
// chord's nearest point then: chord_dist itself bounds, whatever the angles. The margin is
// some thousands of units in the last place of the coordinates met, above the rounding of
// the samples, of the points evaluated inside and of the distances. false where the
// interval holds a knot or lies outside the spans that carry the curve, and, for the
// height, where a tangent leaves the chord by 60 degrees or more.
bool quadratic_arc_stays_beyond(quadratic_arcs* qa, int k, const double* P, double chord_dist,
                                double bound) {
  if (!use_arc_bounds) return false;
  const double limit = bound * (1.0 + 1e-9);
  if (!(chord_dist > limit)) return false;
  const gco::pcurve* pc = qa->pc;
  if (qa->admits < 0) qa->admits = admits_quadratic_arcs(pc, &qa->p, &qa->nk) ? 1 : 0;
  if (qa->admits == 0) return false;
  const double* ts = pc->cache->sample_params;
  const double a = ts[k - 1], b = ts[k];
  const double* U = pc->knots;
  const int p = qa->p, nk = qa->nk;
  if (!(a < b) || a < U[p - 1] || b > U[nk - p]) return false;
  int s = p - 1;  // the span holding [a, b]
  for (int i = p - 1; i <= nk - p; ++i) {
    if (U[i] > a && U[i] < b) return false;
    if (U[i] <= a && i <= nk - p - 1) s = i;
  }
  const double* A = pc->cache->samples + 6 * (std::size_t)(k - 1);
  const double* B = A + 6;
  double c[3], ra[3], rb[3];
  vec_sub_inline(B, A, c);
  vec_sub_inline(P, A, ra);
  vec_sub_inline(P, B, rb);
  const double cc = vec_dot_inline(c, c), len = std::sqrt(cc);
  const double ta2 = vec_dot_inline(A + 3, A + 3), tb2 = vec_dot_inline(B + 3, B + 3);
  const double na = std::sqrt(vec_dot_inline(ra, ra)), nb = std::sqrt(vec_dot_inline(rb, rb));
  const bool behind_a = vec_dot_inline(ra, c) < -1e-7 * na * len &&
                        vec_dot_inline(ra, A + 3) < -1e-7 * na * std::sqrt(ta2);
  const bool beyond_b = vec_dot_inline(rb, c) > 1e-7 * nb * len &&
                        vec_dot_inline(rb, B + 3) > 1e-7 * nb * std::sqrt(tb2);
  double height = 0.0;
  if (!behind_a && !beyond_b) {
    const double ca = vec_dot_inline(A + 3, c), cb = vec_dot_inline(B + 3, c);
    // cos^2 above 1/4 on both sides, tangents along the chord.
    if (!(ca > 0.0 && cb > 0.0 && 4.0 * ca * ca > ta2 * cc && 4.0 * cb * cb > tb2 * cc))
      return false;
    double xa[3], xb[3];
    vec_cross_inline(A + 3, c, xa);
    vec_cross_inline(B + 3, c, xb);
    const double tan_a = std::sqrt(vec_dot_inline(xa, xa)) / ca;
    const double tan_b = std::sqrt(vec_dot_inline(xb, xb)) / cb;
    const double sum = tan_a + tan_b;
    if (sum > 0.0) height = len * (tan_a * tan_b / sum) * (1.0 + 1e-6);
  }
  double pmax = 0.0;
  for (int j = s - p + 1; j <= s + 1; ++j) pmax = std::max(pmax, max_abs3(pc->points + 4 * j));
  const double lb = chord_dist - height -
                    1e-12 * (max_abs3(P) + max_abs3(A) + max_abs3(B) + max_abs3(pc->origin) +
                             pmax + len);
  return std::isfinite(lb) && lb > 0.0 && lb > limit;
}

// The bracketed iteration finds a foot near its candidate, and the candidate comes from
// chords, which can pass nearer to or farther from P than the arcs they stand for. So the
// foot found is checked against the rest of the table: every interval that could come
// nearer than it (by its chord, with room for the arc's bulge) is solved where f falls
// through zero, inside it or between its ends, and the nearest foot is kept.
void check_other_intervals(gco::pcurve* pc, const double* P, double tol, double* t,
                           double* foot, double* dist, memo_ref* memo) {
  if (!pc->cache) return;
  const int n = pc->cache->sample_count;
  const double* ts = pc->cache->sample_params;
  const double* S = pc->cache->samples;
  const int parts = 2 * (pc->degree > 0 ? pc->degree : 1) + 2;
  arc_bounds arcs{pc};
  quadratic_arcs quads{pc};
  const double pp = P[0] * P[0] + P[1] * P[1] + P[2] * P[2];
  for (int k = 1; k < n; ++k) {
    const double* A = S + 6 * (k - 1);
    const double* B = S + 6 * k;
    {
      // An interval passed over below for its chord's distance, told so sooner: P's
      // distance from the chord is at least |P - A| - len, so |P - A| beyond (dist + 2 len)
      // by a factor of 1 + 5e-5 leaves it beyond dist + len by 5e-5 |P - A| at least, far
      // more than the rounding of the distances (a few units of the last place of
      // |P| + |P - A|; the second test keeps |P - A| above 1e-6 |P|).
      const double r0 = P[0] - A[0], r1 = P[1] - A[1], r2 = P[2] - A[2];
      const double c0 = B[0] - A[0], c1 = B[1] - A[1], c2 = B[2] - A[2];
      const double ra = r0 * r0 + r1 * r1 + r2 * r2;
      const double reach = *dist + 2.0 * std::sqrt(c0 * c0 + c1 * c1 + c2 * c2);
      if (chord_prefilter && ra > 1.0001 * (reach * reach) && ra > 1e-12 * pp) continue;
    }
    double cf[3], u, cd;
    segment_foot(A, B, P, 3, cf, &u, &cd);
    const double len = std::sqrt(dist2(A, B));
    const double fa = proj_value(P, A), fb = proj_value(P, B);
    const bool falls = fa > 0.0 && fb < 0.0;
    // An interval whose f falls through zero holds a foot: its arc may bulge far from the
    // chord, so it is given a whole chord length of room; others a quarter.
    if (!(cd - (falls ? 1.0 : 0.25) * len < *dist) || *t == ts[k - 1] || *t == ts[k]) continue;
    if (*t > ts[k - 1] && *t < ts[k]) continue;  // the interval of the foot itself
    // Every evaluation below stays inside the interval: none can come nearer than its arc.
    if (arc_stays_beyond(&arcs, k, P, cd, *dist) ||
        quadratic_arc_stays_beyond(&quads, k, P, cd, *dist))
      continue;
    double lo = ts[k - 1], hi = ts[k];
    int pieces = 1;
    if (!falls) pieces = parts;  // look inside for a fall
    double x0 = lo, f0 = fa, e6[6];
    for (int j = 1; j <= pieces; ++j) {
      const double x1 = (j == pieces) ? hi : lo + (hi - lo) * j / pieces;
      double f1 = fb;
      if (j != pieces) {
        if (interior_eval(pc, memo, k, j, pieces, lo, hi, e6) != 0) return;
        f1 = proj_value(P, e6);
      }
      if (f0 > 0.0 && f1 < 0.0) {
        double rt, rf[3], rd;
        if (solve_in_bracket(pc, P, x0, x1, tol, &rt, rf, &rd) == 0 && rd < *dist) {
          *t = rt;
          *dist = rd;
          for (int c = 0; c < 3; ++c) foot[c] = rf[c];
        }
      }
      x0 = x1;
      f0 = f1;
    }
  }
}

}  // namespace

void reset_inversion_memos() {
  for (interior_memo& m : memos) {
    m.pc = nullptr;
    m.cache = nullptr;
  }
  next_memo = 0;
  for (int set = 0; set < kArcMemoSets; ++set) {
    for (arc_memo& m : arc_memos[set]) {
      m.pc = nullptr;
      m.cache = nullptr;
    }
    arc_memo_next[set] = 0;
  }
}

bool set_inversion_chord_prefilter(bool on) {
  const bool was = chord_prefilter;
  chord_prefilter = on;
  return was;
}

bool set_inversion_arc_bounds(bool on) {
  const bool old = use_arc_bounds;
  use_arc_bounds = on;
  return old;
}

int set_inversion_memo_min_samples(int samples) {
  const int old = interior_min_samples;
  interior_min_samples = samples;
  return old;
}

namespace {
int point_inversion(gco::pcurve* pc, const double P[3], double tol, double foot[3],
                    double* param, double* dist, bool keep);
}  // namespace

int pcurve_point_inversion(gco::pcurve* pc, const double P[3], double tol, double foot[3],
                           double* param, double* dist) {
  return point_inversion(pc, P, tol, foot, param, dist, true);
}

int pcurve_point_inversion_once(gco::pcurve* pc, const double P[3], double tol, double foot[3],
                                double* param, double* dist) {
  return point_inversion(pc, P, tol, foot, param, dist, false);
}

namespace {
// keep: the interior evaluations go through the curve's memo (set up on first use); without,
// each is made (the same values: the memo keeps what eval_at gave).
int point_inversion(gco::pcurve* pc, const double P[3], double tol, double foot[3],
                    double* param, double* dist, bool keep) {
  if (!pc || !P || !foot || !param || !dist) return -1;
  int bracket = -1;
  if (pcurve_point_inversion_core(pc, P, tol, foot, param, dist, &bracket) != 0) return -1;
  const int n = pc->cache->sample_count;
  if (bracket == 0 || bracket == n) {
    wrap_param_into_trim_range(pc, param);
    return 0;
  }
  memo_ref memo_slot;
  memo_slot.pc = pc;
  memo_ref* memo = keep ? &memo_slot : nullptr;
  const double* t = pc->cache->sample_params;
  const double* S = pc->cache->samples;
  int nt = n;
  int k = bracket;
  double tcur = *param;
  std::vector<double> fine_t, fine_s;
  if (bracket == -1) {
    for (int end = 0; end < 2; ++end) {
      const int i = end == 0 ? 0 : n - 1;
      if (dist2(P, S + 6 * i) < 1e-6) {
        *param = t[i];
        for (int c = 0; c < 3; ++c) foot[c] = S[6 * i + c];
        *dist = std::sqrt(dist2(P, foot));
        wrap_param_into_trim_range(pc, param);
        return 0;
      }
    }
    const int p = pc->degree > 0 ? pc->degree : 1;
    const int count = (n - 1) * p + 1;
    fine_t.resize(count);
    fine_s.resize(6 * (size_t)count);
    for (int i = 0; i < n - 1; ++i)
      for (int j = 0; j < p; ++j) fine_t[i * p + j] = t[i] + (t[i + 1] - t[i]) * j / p;
    fine_t[count - 1] = t[n - 1];
    if (eval_nurbs_pcurve_tangents(pc, count, fine_t.data(), 0, fine_s.data()) != 0) return -1;
    double best = DBL_MAX;
    int best_i = -1;
    for (int i = 1; i < count; ++i) {
      const double fa = proj_value(P, &fine_s[6 * (i - 1)]);
      const double fb = proj_value(P, &fine_s[6 * i]);
      if (!(fa * fb < 0.0)) continue;
      double cf[3], u, dd;
      segment_foot(&fine_s[6 * (i - 1)], &fine_s[6 * i], P, 3, cf, &u, &dd);
      if (dd < best) {
        best = dd;
        best_i = i;
        tcur = fine_t[i - 1] + u * (fine_t[i] - fine_t[i - 1]);
      }
    }
    if (best_i < 0) return -1;
    t = fine_t.data();
    S = fine_s.data();
    nt = count;
    k = best_i;
  }
  auto X = [&](int i) { return S + 6 * i; };

  double tL = t[k - 1], tR = t[k];
  double fL = proj_value(P, X(k - 1)), fR = proj_value(P, X(k));
  double dL = speed2(X(k - 1)), dR = speed2(X(k));
  double e6[6];
  side_value sub_lo, sub_hi;
  auto eval_side = [&](double tt, double* f, double* d) {
    if (eval_at(pc, tt, e6) != 0) return -1;
    *f = proj_value(P, e6);
    *d = speed2(e6);
    return 0;
  };

  // A candidate interval whose ends have the same sign can still hold a foot between two
  // roots of f (the curve passes close by in its middle): look inside before going on.
  if ((fL > 0.0) == (fR > 0.0) && fL != 0.0 && fR != 0.0) {
    const int parts = 2 * (pc->degree > 0 ? pc->degree : 1) + 2;
    double prev6[6], cur6[6], best_chord = DBL_MAX;
    double pt = tL;
    // Inside a table interval the points are the memo's (not inside the finer table).
    memo_ref* im = t == pc->cache->sample_params ? memo : nullptr;
    if (interior_eval(pc, im, k, 0, parts, tL, tR, prev6) != 0) return -1;
    for (int j = 1; j <= parts; ++j) {
      const double ct = tL + (tR - tL) * j / parts;
      if (interior_eval(pc, im, k, j, parts, tL, tR, cur6) != 0) return -1;
      const double fa = proj_value(P, prev6), fb = proj_value(P, cur6);
      if (fa > 0.0 && fb < 0.0) {
        double cf[3], u, cd;
        segment_foot(prev6, cur6, P, 3, cf, &u, &cd);
        if (cd < best_chord) {
          best_chord = cd;
          tcur = pt + u * (ct - pt);
          sub_lo = {pt, fa, speed2(prev6)};
          sub_hi = {ct, fb, speed2(cur6)};
        }
      }
      for (int c = 0; c < 6; ++c) prev6[c] = cur6[c];
      pt = ct;
    }
    if (best_chord < DBL_MAX) {
      tL = sub_lo.t, fL = sub_lo.f, dL = sub_lo.d;
      tR = sub_hi.t, fR = sub_hi.f, dR = sub_hi.d;
    }
  }

  // Opposed derivatives: a cusp or a sharp turn inside the interval.
  if (vec_dot_inline(X(k - 1) + 3, X(k) + 3) < 0.0) {
    const side_value left{tL, fL, dL}, right{tR, fR, dR};
    const newton_search a = run_newton_search(pc, P, tL, tol, left, right);
    const newton_search b = run_newton_search(pc, P, tR, tol, left, right);
    const newton_search* win = nullptr;
    if (a.e2 < b.e2) win = &a;
    if (b.e2 < a.e2) win = &b;
    if (win) {
      if (win->move2 < 0.001 * tol * tol) {
        *param = win->u;
        for (int c = 0; c < 3; ++c) foot[c] = win->point[c];
        *dist = std::sqrt(win->e2);
        check_other_intervals(pc, P, tol, param, foot, dist, memo);
        return 0;
      }
      tcur = win->u;
      // The positive side is the left end, the negative the right. Sides found the other
      // way round enclose a rise of f through zero, a distance maximum: the interval's own
      // bracket is kept then.
      if (win->pos.t < win->neg.t) {
        tL = win->pos.t, fL = win->pos.f, dL = win->pos.d;
        tR = win->neg.t, fR = win->neg.f, dR = win->neg.d;
      }
    }
  }

  // Extension through the table.
  if (fL > 0.0 && fR > 0.0) {
    for (int r = k + 1; r < nt; ++r) {
      if (proj_value(P, X(r)) < 0.0) {
        k = r;
        tL = t[r - 1], fL = proj_value(P, X(r - 1)), dL = speed2(X(r - 1));
        tR = t[r], fR = proj_value(P, X(r)), dR = speed2(X(r));
        break;
      }
    }
  } else if (fL < 0.0 && fR < 0.0) {
    for (int r1 = k - 2; r1 >= 0; --r1) {
      if (proj_value(P, X(r1)) > 0.0) {
        k = r1 + 1;
        tL = t[r1], fL = proj_value(P, X(r1)), dL = speed2(X(r1));
        tR = t[r1 + 1], fR = proj_value(P, X(r1 + 1)), dR = speed2(X(r1 + 1));
        break;
      }
    }
  }

  // Marches beyond the table.
  const double R = t[nt - 1] - t[0];
  const double h = std::fmin(tR - tL, 0.25 * R);
  if (fL > 0.0 && fR > 0.0) {
    double x = tR, fx = fR, dx = dR;
    for (int i = 1; i <= 50; ++i) {
      const double nx = x + march_step(i, h, R);
      double nf, nd;
      if (eval_side(nx, &nf, &nd) != 0) return -1;
      if (nf <= 0.0) {
        tL = x, fL = fx, dL = dx;
        tR = nx, fR = nf, dR = nd;
        break;
      }
      x = nx, fx = nf, dx = nd;
    }
  } else if (fL < 0.0 && fR < 0.0) {
    double x = tL, fx = fL, dx = dL;
    bool found = false;
    for (int i = 1; i <= 50; ++i) {
      const double nx = x - march_step(i, h, R);
      double nf, nd;
      if (eval_side(nx, &nf, &nd) != 0) return -1;
      if (nf >= 0.0) {
        tR = x, fR = fx, dR = dx;
        tL = nx, fL = nf, dL = nd;
        found = true;
        break;
      }
      x = nx, fx = nf, dx = nd;
    }
    if (!found) return -1;
  }

  // Start value.
  bool newton = true;
  double qL, qR;
  if (std::fabs(fL) < tol && std::fabs(fR) < tol) {
    newton = false;
    tcur = 0.5 * (tL + tR);
    fL = tol;
    fR = -tol;
    qL = std::fabs(dL) > tol ? fL / dL : fL;
    qR = std::fabs(dR) > tol ? fR / dR : fR;
  } else {
    qL = newton_step(fL, dL);
    qR = newton_step(fR, dR);
    if (tcur < tL) {
      newton = false;
      if (fL < 0.0 && k > 0) {
        tL = (k < 2) ? t[0] - 0.2 * R : 0.5 * (tL + t[k - 2]);
        if (eval_side(tL, &fL, &dL) != 0) return -1;
        qL = newton_step(fL, dL);
      }
      if (tcur < tL) tcur = 0.99 * tL + 0.01 * tR;
    } else if (tcur > tR) {
      newton = false;
      if (fR > 0.0 && k < nt) {
        tR = (k < nt - 1) ? 0.5 * (tR + t[k + 1]) : t[nt - 1] + 0.2 * R;
        if (eval_side(tR, &fR, &dR) != 0) return -1;
        qR = newton_step(fR, dR);
      }
      if (tcur > tR) tcur = 0.01 * tL + 0.99 * tR;
    }
  }

  // Bracketed iteration.
  const int m = pcurve_knot_count(pc->degree, pc->npoints);
  const double kappa = (pc->knots && m > 0) ? 1e-7 * (pc->knots[m - 1] - pc->knots[0]) : 0.0;
  const double tL0 = tL, tR0 = tR;
  double g = tol;
  int kL = 0, kR = 0;
  double prev[3] = {0, 0, 0};
  for (int r = 0; r < 50; ++r) {
    if (eval_at(pc, tcur, e6) != 0) return -1;
    const double move = (r == 0) ? DBL_MAX : std::sqrt(dist2(prev, e6));
    for (int c = 0; c < 3; ++c) prev[c] = e6[c];
    const double width = tR - tL;
    if ((r >= 1 && move < 0.01 * tol && (g < 0.1 * tol || width < kappa)) ||
        (r >= 46 && width > 0.0 && width < kappa)) {
      for (int c = 0; c < 3; ++c) foot[c] = e6[c];
      *dist = std::sqrt(dist2(P, e6));
      *param = tcur;
      check_other_intervals(pc, P, tol, param, foot, dist, memo);
      wrap_param_into_trim_range(pc, param);
      return 0;
    }
    const double f = proj_value(P, e6);
    const double d = speed2(e6);
    const double q = newton_step(f, d);
    const double speed = std::sqrt(d);
    if (fL * f < 0.0 || (fR > 0.0 && f < fR)) {
      tR = tcur, fR = f, qR = q;
      g = speed > 0.0 ? -f / speed : DBL_MAX;
      ++kR;
      kL = 0;
    } else {
      tL = tcur, fL = f, qL = q;
      g = speed > 0.0 ? f / speed : DBL_MAX;
      ++kL;
      kR = 0;
    }
    if (!(d > kTinySpeed2)) newton = false;  // no Newton step from a stationary point
    const double M = 0.5 * (tL + tR);
    const double den = qL - qR;
    const double s = std::fabs(den) > 0.0 ? tL + (tR - tL) * qL / den : M;
    auto inside = [&](double x) { return x >= std::fmin(tL, tR) && x <= std::fmax(tL, tR); };
    if ((std::fabs(fL) < tol && std::fabs(fR) < tol) ||
        (std::fabs(tR - tL) < tol && std::fabs(qL - qR) < tol)) {
      newton = false;
      if (qL > 0.0 && 0.0 > qR && qL - qR > 1e-4 * tol) {
        const bool lopsided = qL > 10.0 * (-qR) || qL < 0.1 * (-qR);
        if (r == 5 && lopsided) {
          tcur = 0.95 * s + 0.05 * M;
        } else if (r >= 11 && lopsided) {
          tcur = 0.75 * s + 0.25 * M;
        } else {
          tcur = s;
        }
      } else {
        tcur = M;
      }
    } else if (r == 1 && g > tol) {
      if (newton) {
        tcur = 0.99 * (tcur + q) + 0.01 * M;
        if (!inside(tcur)) {
          newton = false;
          tcur = 0.99 * s + 0.01 * M;
        }
      } else {
        tcur = 0.99 * s + 0.01 * M;
      }
    } else if (newton) {
      tcur += q;
      if (!inside(tcur)) {
        newton = false;
        tcur = s;
      }
    } else {
      tcur = s;
    }
    // Against stagnation: an end that keeps being replaced.
    if (kL > 2) {
      if (!newton && tL + qL < tR && tcur < tL + qL) {
        tcur = tL + qL;
      } else {
        tcur += 0.1 * (tR - tcur);
      }
    } else if (kR > 2) {
      if (!newton && tR + qR > tL && tcur > tR + qR) {
        tcur = tR + qR;
      } else {
        tcur -= 0.1 * (tcur - tL);
      }
    }
    if (r >= 16) {
      const double Mid = 0.5 * (tL + tR);
      double fx, dx;
      if (std::fabs(tL - tL0) < tol && tcur > Mid) {
        const double x = 0.99 * tL + 0.01 * tR;
        if (eval_side(x, &fx, &dx) != 0) continue;
        tL = x, fL = fx, dL = dx, qL = newton_step(fx, dx);
      } else if (std::fabs(tR - tR0) < tol && tcur < Mid) {
        const double x = 0.01 * tL + 0.99 * tR;
        if (eval_side(x, &fx, &dx) != 0) continue;
        tR = x, fR = fx, dR = dx, qR = newton_step(fx, dx);
      } else if (r >= 31 && tcur > tL + 0.85 * (tR - tL)) {
        const double x = 0.8 * tL + 0.2 * tR;
        if (eval_side(x, &fx, &dx) != 0) continue;
        if ((fx > 0.0) != (f > 0.0)) {
          tL = x, fL = fx, dL = dx, qL = newton_step(fx, dx);
          tcur = 0.5 * (tL + tR);
        } else if (kR >= 6) {
          tcur = Mid;
        }
      } else if (r >= 31 && tcur < tL + 0.15 * (tR - tL)) {
        const double x = 0.2 * tL + 0.8 * tR;
        if (eval_side(x, &fx, &dx) != 0) continue;
        if ((fx > 0.0) != (f > 0.0)) {
          tR = x, fR = fx, dR = dx, qR = newton_step(fx, dx);
          tcur = 0.5 * (tL + tR);
        } else if (kL >= 6) {
          tcur = Mid;
        }
      }
    }
  }
  // No convergence: rather than give up, solve the brackets of the whole table safely.
  double rt = 0.0, rf[3] = {0.0, 0.0, 0.0}, rd = DBL_MAX;
  check_other_intervals(pc, P, tol, &rt, rf, &rd, memo);
  if (!(rd < DBL_MAX)) return -1;
  *param = rt;
  *dist = rd;
  for (int c = 0; c < 3; ++c) foot[c] = rf[c];
  wrap_param_into_trim_range(pc, param);
  return 0;
}
}  // namespace
