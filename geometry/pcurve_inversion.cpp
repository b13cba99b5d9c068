/*
 * Finds the point of a pcurve nearest to a given point P, working from a cached table that holds
 * six doubles per sample, position then first derivative. The main search walks the samples
 * watching the sign of f = (P - C) . C', measures P against the chords where a foot can lie, and
 * lets refine_inversion_in_interval iterate on the curve itself when chords are too coarse. Start,
 * end and direct sample hits are handled apart from the chords. The result travels in foot, param,
 * dist and bracket, and a return of 0 alone does not mean that a foot was found.
 */
#include "geometry/pcurve_inversion.h"

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "gco/vector_algebra.h"
#include "geometry/bspline_eval.h"
#include "geometry/curve_range.h"
#include "geometry/pcurve_sample_cache.h"
#include "geometry/planes_lines.h"

namespace {

// Speed squares below this are treated as a stationary point: no Newton step from there.
constexpr double kTinySpeed2 = 1e-300;

double dist2(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

// f = (P - C) . C' from a sample of six doubles.
double proj_value(const double* P, const double* s) {
  // Positive when P lies ahead of the sample in the direction of travel, negative when it lies
  // behind, zero when the sample is itself a foot.
  return (P[0] - s[0]) * s[3] + (P[1] - s[1]) * s[4] + (P[2] - s[2]) * s[5];
}

double speed2(const double* s) { return s[3] * s[3] + s[4] * s[4] + s[5] * s[5]; }

// Newton on f with the second-derivative term dropped, which leaves f over the speed square. On
// the line C(t) = (t, 0, 0) with P at x = 3, the sample t = 1 gives 2 / 1 = 2 and lands on t = 3.
double newton_step(double f, double d) { return d > kTinySpeed2 ? f / d : 0.0; }

// Point with origin and derivative at an absolute parameter.
int eval_at(gco::pcurve* pc, double t, double* out6) {
  return eval_nurbs_pcurve_tangents(pc, 1, &t, 0, out6);
}

// The sample moved by its Newton step; the step is dropped (the sample itself taken) when
// the speed square is below `small` and not above factor * |f|, where it means nothing.
void newton_foot(const double* s, double t, double f, double small, double factor,
                 double* foot, double* param) {
  const double d = speed2(s);
  // The second test is written as a negated comparison so that a NaN speed also takes the sample
  // as it is.
  if ((d < small && d <= factor * std::fabs(f)) || !(d > kTinySpeed2)) {
    for (int k = 0; k < 3; ++k) foot[k] = s[k];
    *param = t;
    return;
  }
  // The foot moves along the tangent and the curve is not evaluated again, so this is a
  // first-order estimate meant for points already very close to the sample.
  const double q = f / d;
  for (int k = 0; k < 3; ++k) foot[k] = s[k] + q * s[3 + k];
  *param = t + q;
}


}  // namespace

void project_point_to_segment_clamped(const double* a, const double* b, const double* point,
                                      int dim, double* foot, double* param, double* dist) {
  double u = 0.0;
  vec_project_point_to_line(a, b, point, dim, foot, &u, dist);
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
  // The distance from the line routine belongs to the unclamped foot, so it has to be taken again
  // once the foot has been moved to an end.
  double s = 0.0;
  for (int k = 0; k < dim; ++k) s += (point[k] - foot[k]) * (point[k] - foot[k]);
  *dist = std::sqrt(s);
  *param = u;
}

int refine_inversion_in_interval(gco::pcurve* pc, const double P[3], int a, double foot[3],
                                 double* param, double* dist) {
  // Interval a joins samples a - 1 and a, hence the valid range 1 to sample_count - 1. The cache
  // must already exist, because it is not built here.
  if (!pc || !pc->cache || a < 1 || a >= pc->cache->sample_count) return -1;
  const double* t = pc->cache->sample_params;
  const double* s = pc->cache->samples;
  double tL = t[a - 1], tR = t[a];
  double fL = proj_value(P, s + 6 * (a - 1)), fR = proj_value(P, s + 6 * a);
  double dL = speed2(s + 6 * (a - 1)), dR = speed2(s + 6 * a);
  double e6[6];
  // Speed squares more than ten times apart make the end steps poor guides. A point 0.1% inside
  // the right end replaces that end, but only if f is still negative there, so the right side of
  // the bracket keeps its sign.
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
    // Interpolates between the Newton steps, which are in parameter units, instead of the raw f
    // values. On the interval 0 to 1 with qL = 0.3 and qR = -0.1 this gives 0.3 / 0.4 = 0.75;
    // equal steps fall back to the midpoint.
    const double den = qL - qR;
    return (std::fabs(den) > 0.0) ? tL + (tR - tL) * qL / den : 0.5 * (tL + tR);
  };
  double tc;
  // With f not negative at the right end there is no fall to bracket, so the start is a Newton
  // step from the left end; the next case mirrors it from the right end.
  if (fR >= 0.0) {
    tc = tL + qL;
  } else if (fL <= 0.0) {
    tc = tR + qR;
  } else if (dL > 10.0 * dR || dR > 10.0 * dL) {
    tc = 0.5 * (tL + tR);
  } else {
    tc = false_position();
  }
  // On entry *dist is the distance to beat. A result farther away leaves all three outputs
  // untouched and still returns 0, so callers have to compare the distance afterwards.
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
    // Coming within a tenth of the limit (0.01 on squares) in the first two passes cuts the four
    // evaluations to two or three.
    if (it < 2 && last_e2 < 0.01 * limit * limit) iterations = it + 2;
    const double q = newton_step(f, d);
    // Opposite signs at the ends mean a bracket: the new point replaces the end whose sign it
    // shares, so the root stays enclosed. Without a bracket, Newton steps go on until a sign
    // change supplies one.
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

  // A rough length: at most about five chords.
  const int step = (n >= 10) ? n / 5 : 1;
  double length = 0.0;
  int last_visited = 0;
  for (int k = step; k < n; k += step) {
    length += std::sqrt(dist2(X(k - step), X(k)));
    last_visited = k;
  }
  // The stride rarely ends on the last sample. With n = 12 the step is 2, the loop stops at sample
  // 10, and this adds the chord from 10 to 11.
  if (last_visited != n - 1) length += std::sqrt(dist2(X(last_visited), X(n - 1)));
  const double near2 = 0.01 * length * length;
  const double tol2 = tol * tol;

  const double f0 = proj_value(P, X(0));
  // P is level with the start or behind it, so the start point is a candidate that later chords
  // have to beat.
  if (f0 < tol) {
    const double d2 = dist2(P, X(0));
    best = d2;
    if (d2 < tol2 || (f0 < 0.0 && d2 < 1e-6 && d2 < near2)) {
      newton_foot(X(0), t[0], f0, 1e-6, 1.0, foot, param);
      *dist = std::sqrt(dist2(P, foot));
      *bracket = 0;
      // On a closed curve the start and end coincide, so a P behind the start may belong to the
      // end; the end wins when P is not ahead of it or is nearer to it.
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
  for (int k = 1; k < n; ++k) {
    double fk = proj_value(P, X(k));
    double cf[3], u, delta;
    if (std::fabs(fk) < tol) {
      const double dk2 = dist2(P, X(k));
      // A direct hit on a sample ends the search. Bracket n is then reported for an inner sample
      // too, not just for the end of the curve.
      if (dk2 < tol2 || (k == n - 1 && fk > 0.0 && dk2 < 1e-6 && dk2 < near2)) {
        newton_foot(X(k), t[k], fk, 1e-10, 1e-4, foot, param);
        *dist = std::sqrt(dist2(P, foot));
        *bracket = n;
        return 0;
      }
      if (f_prev > 0.0) {
        project_point_to_segment_clamped(X(k - 1), X(k), P, 3, cf, &u, &delta);
        if (delta * delta < best) {
          best = delta * delta;
          *bracket = k;
          *param = t[k - 1] + u * (t[k] - t[k - 1]);
          for (int c = 0; c < 3; ++c) foot[c] = cf[c];
        }
      }
      // A sample almost level with P is carried on as slightly positive, so that a negative f at
      // the next sample still counts as a fall through zero. A value of -0.5 tol becomes +tol
      // here.
      if (k != n - 1) fk = tol;
      f_prev = fk;
      continue;
    }
    double chord[3], back[3], pa[3], pb[3];
    vec_sub(X(k), X(k - 1), chord);
    vec_sub(X(k - 1), X(k), back);
    vec_sub(P, X(k - 1), pa);
    vec_sub(P, X(k), pb);
    const double ca = vec_dot(pa, chord), cb = vec_dot(pb, back);
    // A chord is examined when f falls through zero over it, or when P projects strictly between
    // its two ends.
    const bool fall = f_prev > 0.0 && fk < 0.0;
    if (fall || (ca > 0.0 && cb > 0.0)) {
      project_point_to_segment_clamped(X(k - 1), X(k), P, 3, cf, &u, &delta);
      bool chord_counts = true;
      // Here best is a squared distance, so 0.01 means that the nearest candidate is still more
      // than 0.1 away.
      if (falls > 0 && f_prev * fk < 0.0 && best > 0.01) {
        // The chord may cut across a bulge of the curve: ask the curve itself.
        if (falls == 1) {
          const int j = *bracket;
          double tj1, tj2, meet[3];
          if (j >= 1 && intersect_lines_3d(X(j - 1), X(j - 1) + 3, X(j), X(j) + 3, &tj1, &tj2,
                                           meet) == 1) {
            double mf[3], mu, md;
            project_point_to_segment_clamped(X(j - 1), X(j), meet, 3, mf, &mu, &md);
            // The meeting point of the end tangents shows how far the curve may bulge from its
            // chord. If that exceeds the best distance, the chord distance of interval j says too
            // little and the curve is evaluated.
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
        double rf[3], rp = 0.0, rd = delta;
        if (refine_inversion_in_interval(pc, P, k, rf, &rp, &rd) == 0 && rd < delta) {
          delta = rd;
          // Turns the refined parameter back into a chord fraction, so that the range test and the
          // formula for *param below serve both kinds of foot. On the interval 2 to 4, rp = 2.5
          // gives u = 0.25.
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
  // The end is a candidate when P is level with it or ahead of it. Within 1e-3 it counts as a hit
  // (bracket n), otherwise as a plain end point of the last interval (n - 1).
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

  // No candidate at all: an end point is still accepted if it lies within 1e-3 of P, the nearer
  // one first.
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
  // Bracket -1 leaves foot, *param and *dist as the caller passed them, so the bracket must be
  // tested before they are used.
  if (*bracket != -1) *dist = std::sqrt(best);
  return 0;
}

void wrap_param_into_trim_range(gco::pcurve* pc, double* param) {
  // Only parameters below the start of a trimmed curve are considered; one above the end is left
  // alone.
  if (!pc || !pc->trim_flag || !(*param < pc->extents[0])) return;
  const int16_t flag = pc->trim_flag;
  // The flag is cleared just for the closure check and put back at once, so the curve leaves with
  // the trim state it came with.
  pc->trim_flag = 0;
  int closed = 0;
  double range[2];
  check_pcurve_closed(pc, &closed, range);
  pc->trim_flag = flag;
  const double s = pc->extents[0], e = pc->extents[1];
  const double a = 1e-4 * (e - s);
  if (closed && *param < s - a) {
    // Adds one period and keeps the result only if it falls in the trim range. With a range of 0
    // to 1 and a trim of 0.5 to 1.2, a parameter of 0.1 becomes 1.1.
    const double moved = *param + (range[1] - range[0]);
    if (moved >= s - a && moved <= e + a) *param = moved;
  }
}
