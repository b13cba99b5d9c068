/*
 * Finds enclosing loops by adding up the angle that one loop's sample points turn through about
 * the start point of another. All loops are sampled first, then each ordered pair is tested, and
 * the answers are copied out only at the end. Each curve leaves out its end point because the next
 * curve's start supplies it, so the curves of a loop must be listed head to tail. Sampling a
 * pcurve may build its sample table and leave it on the record.
 */
#include "geometry/curves/profile_nesting.h"

#include <cmath>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/pcurve_sample_cache.h"

namespace {
constexpr double kPi = 3.141592653589793;
// A very large or very finely sampled arc would otherwise ask for an unbounded number of
// points; beyond this the winding sum gains nothing.
constexpr long long kMaxConicSamples = 100000;

// The points are used when the loop is tried as the container, the start when it is tried as the
// content. A loop may have one without the other and then takes part in only that role.
struct loop_points {
  std::vector<double> xyz;  // three per point, in loop order
  bool has_start = false;
  double start[3] = {0, 0, 0};
};

// A slot returned here has both header and record, so callers read them without further tests.
gco_slot* curve_slot(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->record ? s : nullptr;
}

const gco::pcurve_cache* sample_cache(gco::pcurve* pc) {
  // The table is built on first use and kept, so asking for the start point after sampling does
  // not build it again.
  if (!pc->cache && build_pcurve_sample_cache(pc) != 0) return nullptr;
  const gco::pcurve_cache* c = pc->cache;
  return c && c->sample_count > 0 && c->samples ? c : nullptr;
}

// Appends the sample points of one curve. false (after a message) when it cannot be sampled.
bool sample_curve(gco_block* block, int id, loop_points* lp) {
  gco_slot* s = curve_slot(block, id);
  if (!s) {
    progress_error("Error - profile curve %d is not an entity of the block\n", id);
    return false;
  }
  switch (s->header->type) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(s->record);
      long long k;
      if (c->type == 'a' || c->type == 'e') {
        const double scale = run_options.units_factor * c->hmajor;
        // Written as a negation so that a NaN is refused too.
        if (!(scale > 0.0)) {
          progress_error("Error - profile curve %d: no sampling step for radius %f\n", id,
                         c->hmajor);
          return false;
        }
        // The angle step is sqrt(0.1 / scale), which keeps an arc's gap between chord and curve
        // near 0.1 / 8 = 0.0125 scaled units at any radius. At scale 10 the step is 0.1, and a
        // full circle gives 62.8 + 1, cut to 63 points.
        double n = (c->end_angle - c->start_angle) / std::sqrt(0.1 / scale) + 1.0;
        // The limits are compared as doubles, since converting an oversized value to an integer is
        // undefined. An end angle below the start still gives one point.
        k = n >= (double)kMaxConicSamples ? kMaxConicSamples : n < 1.0 ? 1 : (long long)n;
      } else if (c->type == 'h' || c->type == 'p') {
        k = 10;
      } else {
        // Other conic types add no points and are not an error.
        return true;
      }
      std::vector<double> params((size_t)k), out(3 * (size_t)k);
      // Dividing by k + 1 keeps the samples short of the end: for k = 10 they stand at 0 to 9
      // elevenths of the range.
      const double step = (c->end_angle - c->start_angle) / (double)(k + 1);
      for (long long j = 0; j < k; ++j) params[(size_t)j] = c->start_angle + (double)j * step;
      if (eval_gco_curve(block, id, (int)k, params.data(), 0, out.data()) != 0) {
        progress_error("Error - profile curve %d could not be evaluated\n", id);
        return false;
      }
      lp->xyz.insert(lp->xyz.end(), out.begin(), out.end());
      return true;
    }
    case GCO_STRING: {
      const auto* str = static_cast<const gco::string*>(s->record);
      std::vector<double> pts;
      for (int i = 0; i < str->nsections && str->sections; ++i) {
        const gco::string_section& sec = str->sections[i];
        if (sec.npoints > 0 && sec.points)
          pts.insert(pts.end(), sec.points, sec.points + 3 * sec.npoints);
      }
      // Dropped once, after the sections are joined, so the ends of inner sections remain. The
      // size test keeps the unsigned subtraction from wrapping on an empty string.
      if (pts.size() >= 3) pts.resize(pts.size() - 3);
      lp->xyz.insert(lp->xyz.end(), pts.begin(), pts.end());
      return true;
    }
    case GCO_PCURVE: {
      const gco::pcurve_cache* c = sample_cache(static_cast<gco::pcurve*>(s->record));
      if (!c) {
        progress_error("Error - profile curve %d has no sample table\n", id);
        return false;
      }
      // The last sample is left out as the next curve's start. Each sample takes six doubles, of
      // which the first three are the point.
      for (int i = 0; i + 1 < c->sample_count; ++i)
        lp->xyz.insert(lp->xyz.end(), c->samples + 6 * i, c->samples + 6 * i + 3);
      return true;
    }
    default:
      return true;
  }
}

// The start point of a loop: the start of its first curve.
bool start_point(gco_block* block, int id, loop_points* lp) {
  gco_slot* s = curve_slot(block, id);
  if (!s) return false;
  switch (s->header->type) {
    case GCO_CONIC: {
      const double u = 0.0;
      // A failed evaluation still returns true: the loop merely has no start and is not tested for
      // being enclosed.
      lp->has_start =
          eval_conic_points(static_cast<const gco::conic*>(s->record), 1, &u, 1, lp->start) == 0;
      return true;
    }
    case GCO_STRING: {
      const auto* str = static_cast<const gco::string*>(s->record);
      if (str->nsections > 0 && str->sections && str->sections[0].npoints > 0 &&
          str->sections[0].points) {
        for (int k = 0; k < 3; ++k) lp->start[k] = str->sections[0].points[k];
        lp->has_start = true;
      }
      return true;
    }
    case GCO_PCURVE: {
      const gco::pcurve_cache* c = sample_cache(static_cast<gco::pcurve*>(s->record));
      if (!c) return false;
      for (int k = 0; k < 3; ++k) lp->start[k] = c->samples[k];
      lp->has_start = true;
      return true;
    }
    default:
      return true;
  }
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// One step of the winding sum from (u1, v1) to (u2, v2).
double winding_step(double u1, double v1, double u2, double v2) {
  // atan2 jumps by a full turn across the negative u axis, so the plain difference d can be off by
  // 2 pi; the cases below bring it back to the turn actually made.
  const double a1 = std::atan2(v1, u1), a2 = std::atan2(v2, u2);
  const double d = a2 - a1;
  if (u1 * u2 < 0.0 && v1 * v2 < 0.0) {
    // Opposite quadrants: the sense of the turn decides which way round it went.
    if (u1 * v2 - v1 * u2 > 0.0) return v1 > 0.0 ? std::fabs(d + 2.0 * kPi) : std::fabs(d);
    return -(v1 < 0.0 ? std::fabs(d - 2.0 * kPi) : std::fabs(d));
  }
  if (u2 >= 0.0) return d;
  // The step crossed the negative u axis downwards: (-1, 1) to (-1, -1) has d = -3 pi/2, corrected
  // to pi/2. The next line is the mirror case.
  if (v2 < 0.0 && a1 > 0.0) return d + 2.0 * kPi;
  if (v2 >= 0.0 && a1 < 0.0) return d - 2.0 * kPi;
  return d;
}

// Winding angle of loop a's points about the point s, in the frame's plane.
double winding_sum(const loop_points& a, const double* s, const double* frame, int trace) {
  const double* x = frame + 3;
  const double* y = frame + 6;
  const size_t n = a.xyz.size() / 3;
  auto uv = [&](size_t i, double* u, double* v) {
    // Taking only the parts along x and y ignores offsets of the points from the profile plane.
    const double d[3] = {a.xyz[3 * i] - s[0], a.xyz[3 * i + 1] - s[1], a.xyz[3 * i + 2] - s[2]};
    *u = dot(d, x);
    *v = dot(d, y);
  };
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const bool closing = i + 1 == n;
    double u1, v1, u2, v2;
    uv(i, &u1, &v1);
    // The last point joins back to the first; without this step the sum would not come to whole
    // turns.
    uv(closing ? 0 : i + 1, &u2, &v2);
    const double step = winding_step(u1, v1, u2, v2);
    if (trace > 0) {
      progress_info("u1, v1         = %f %f\n", u1, v1);
      progress_info("u2, v2         = %f %f\n", u2, v2);
      for (int k = 0; k < 3; ++k) {
        progress_info("ncdata_pts[%d] = %f\n", k, a.xyz[3 * i + (size_t)k]);
        progress_info("org[%d]        = %f\n", k, s[k]);
        progress_info("uvec[%d]       = %f\n", k, x[k]);
        progress_info("vvec[%d]       = %f\n", k, y[k]);
      }
      const double a1 = std::atan2(v1, u1), a2 = std::atan2(v2, u2);
      if (closing)
        progress_info("angA: %f, angB: %f, angB - angA: %f, sumAng: %f\n", a1, a2, a2 - a1, sum);
      progress_info("u1\tu2\tv1\tv2\tangA\tangB\tsumAng\n");
      progress_info("%f\t%f\t%f\t%f\t%f\t%f\t%f\n", u1, u2, v1, v2, a1, a2, sum + step);
      if (closing)
        progress_info("angA: %f, angB: %f, angB - angA: %f, sumAng: %f\n", a1, a2, a2 - a1,
                      sum + step);
    }
    sum += step;
  }
  return sum;
}
}  // namespace

int nest_profile_loops(int nloops, int* containing_loop, const int* loop_counts,
                       const int* curve_ids, const double* frame, gco_block* block, int trace) {
  if (nloops < 0 || (nloops > 0 && (!containing_loop || !loop_counts || !frame || !block))) {
    progress_error("Error - nest_profile_loops: missing profile data\n");
    return -1;
  }
  std::vector<loop_points> loops((size_t)nloops);
  // Offset of the current loop's first id in curve_ids, which holds the ids of all loops one after
  // another.
  long long next = 0;
  for (int i = 0; i < nloops; ++i) {
    if (loop_counts[i] < 0 || (loop_counts[i] > 0 && !curve_ids)) {
      progress_error("Error - nest_profile_loops: bad curve count %d of loop %d\n", loop_counts[i],
                     i);
      return -1;
    }
    for (int c = 0; c < loop_counts[i]; ++c)
      if (!sample_curve(block, curve_ids[next + c], &loops[(size_t)i])) return -1;
    // A loop without curves passes with neither points nor start, and keeps -1.
    if (loop_counts[i] > 0 && !start_point(block, curve_ids[next], &loops[(size_t)i])) {
      progress_error("Error - nest_profile_loops: no start point for loop %d\n", i);
      return -1;
    }
    next += loop_counts[i];
  }
  // Collected apart, so a failure while sampling leaves the caller's array as it was.
  std::vector<int> result((size_t)nloops, -1);
  for (int a = 0; a < nloops; ++a) {
    if (loops[(size_t)a].xyz.empty()) continue;
    for (int b = 0; b < nloops; ++b) {
      // One point stands for the whole of loop b, which is enough as long as the loops do not
      // cross.
      if (b == a || !loops[(size_t)b].has_start) continue;
      double sum = winding_sum(loops[(size_t)a], loops[(size_t)b].start, frame, trace);
      // The sum is near 2 pi or -2 pi when the point is inside, depending on the loop's sense, and
      // near 0 outside; pi lies halfway. A later container overwrites an earlier one, so the loop
      // numbering decides among several.
      if (std::fabs(sum) > kPi) result[(size_t)b] = a;
    }
  }
  for (int i = 0; i < nloops; ++i) containing_loop[i] = result[(size_t)i];
  return 0;
}
