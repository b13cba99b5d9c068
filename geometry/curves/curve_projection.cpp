/*
 * Finds the point of a curve where the line to a given point is perpendicular to the tangent, and
 * gives that foot with its parameter and distance. Circular arcs are solved directly in the arc's
 * own axes, other conics by sampling and then narrowing a bracket, polylines segment by segment,
 * and pcurves are handed to pcurve_point_inversion. The dispatchers pick the solver from a
 * record's type code or a block entity and pass its return code through. A tolerance affects
 * non-arc conics and pcurves; arcs and strings ignore it. A separate box test can rule out a NURBS
 * curve without projecting onto it.
 */
#include "geometry/curves/curve_projection.h"

#include <cmath>

#include "gco/entity_header.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/pcurve_inversion.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Dot product of the vector from the sample to P with the sample's tangent (s holds the point,
// then the derivative). It is zero at a perpendicular foot, positive when the foot lies further
// along the curve and negative when it lies behind.
double proj_value(const double* P, const double* s) {
  return (P[0] - s[0]) * s[3] + (P[1] - s[1]) * s[4] + (P[2] - s[2]) * s[5];
}
double speed2(const double* s) { return s[3] * s[3] + s[4] * s[4] + s[5] * s[5]; }
double dist3(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}

// Samples nine points over a slightly widened range, picks the nearest chord that may hold a foot,
// then narrows it with at most 50 trials. tol_form changes the widening for hyperbolas and the
// bracket rule, and turns off the ellipse's restart. The outputs are written together on
// convergence, so -1 leaves them untouched.
int conic_inversion_impl(const gco::conic* c, const double* P, double tau, bool tol_form,
                         double* foot, double* param, double* dist) {
  const double s0 = c->start_angle, s1 = c->end_angle;
  double a0 = s0, a1 = s1;
  if (c->type == 'h') {
    if (tol_form) {
      const double e = 0.001 * (s1 - s0);
      if (s0 + 6.28 > s1 + e) a0 = s0 - e / 2, a1 = s1 + e / 2;
    } else if (s0 > -kPi / 2 && s0 < kPi / 2 && s1 > -kPi / 2 && s1 < kPi / 2) {
      // The widened range must stay inside -pi/2 to pi/2. Where 5% of the span would pass a limit,
      // the end moves half way to it instead: for -1.5 to 1.5, e is 0.15 and a0 becomes (-1.5 -
      // 1.5708) / 2 = -1.5354.
      const double e = 0.05 * (s1 - s0);
      a0 = (s0 - e > -kPi / 2) ? s0 - e / 2 : (s0 - kPi / 2) / 2;
      a1 = (s1 + e < kPi / 2) ? s1 + e / 2 : (s1 + kPi / 2) / 2;
    }
  } else {
    // Each end gains 2.5% of the span so that a foot just past it still gets a bracket: 0 to
    // 3.1416 is sampled from -0.0785 to 3.2201. Spans above about 5.98 are left alone, as 1.05
    // times the span would pass 6.28.
    const double e = 0.05 * (s1 - s0);
    if (s0 + 6.28 > s1 + e) a0 = s0 - e / 2, a1 = s1 + e / 2;
  }
  double params[9], S[54];
  for (int k = 0; k < 9; ++k) params[k] = a0 + k * (a1 - a0) / 8.0;
  if (eval_conic_tangents(c, 9, params, 0, S) != 0) return -1;
  auto X = [&](int k) { return S + 6 * k; };
  double f[9];
  for (int k = 0; k < 9; ++k) f[k] = proj_value(P, X(k));
  const double g = tau * c->hmajor;
  double best = 1e9;
  int index = -1;
  auto try_chord = [&](int k) {
    double cf[3], u, d;
    // Candidates compete by their distance to the chord, clamped to its ends, so of several feet
    // the one by the closest chord is refined. index is the chord's right-hand sample.
    project_point_to_segment_clamped(X(k - 1), X(k), P, 3, cf, &u, &d);
    if (d < best) best = d, index = k;
  };
  // A foot before the first sample makes f[0] negative without any sign change, so the first chord
  // is tried as well; the test on f[8] does the same past the last sample.
  if (f[0] < g) try_chord(1);
  for (int k = 1; k <= 8; ++k)
    if (f[k - 1] * f[k] < 0.0 || std::fabs(f[k]) < g) try_chord(k);
  if (f[8] > -g) try_chord(8);
  if (index < 0) return -1;

  double tL = params[index - 1], tR = params[index];
  double fL = f[index - 1], fR = f[index];
  double dL = speed2(X(index - 1)), dR = speed2(X(index));
  // The steps below divide by the squared speed. Written as a negated comparison, the test also
  // stops on NaN.
  if (!(dL > 0.0) || !(dR > 0.0)) return -1;
  // f over squared speed is the Newton step, in parameter units, from that sample to the foot.
  // Interpolating the two steps places the next trial: qL = 0.2 and qR = -0.1 give 0.2 / 0.3, two
  // thirds of the way from tL to tR.
  double qL = fL / dL, qR = fR / dR;
  auto ratio = [&](bool clamp) {
    const double den = qL - qR;
    double r = std::fabs(den) > 0.0 ? qL / den : 0.5;
    if (clamp) r = std::fmin(0.95, std::fmax(0.05, r));
    return r;
  };
  double t = tL + (tR - tL) * ratio(true);
  double prev[3] = {X(index - 1)[0], X(index - 1)[1], X(index - 1)[2]};
  for (int it = 0; it < 50; ++it) {
    double e6[6];
    if (eval_conic_tangents(c, 1, &t, 0, e6) != 0) return -1;
    // Convergence is judged by how far the curve point moved since the previous trial, not by f.
    // prev starts as the bracket's left sample.
    if (dist3(e6, prev) < 0.01 * tau) {
      for (int k = 0; k < 3; ++k) foot[k] = e6[k];
      *dist = dist3(P, e6);
      *param = t;
      return 0;
    }
    for (int k = 0; k < 3; ++k) prev[k] = e6[k];
    const double ff = proj_value(P, e6);
    const double d = speed2(e6);
    if (!(d > 0.0)) return -1;
    const double q = ff / d;
    // A sign change against the left end puts the foot between tL and t. Without tol_form a left
    // value at or below zero also moves the right end, since the foot then lies before tL.
    const bool right = tol_form ? (fL * ff < 0.0) : (fL <= 0.0 || fL * ff < 0.0);
    if (right) {
      tR = t, fR = ff, qR = q;
    } else {
      tL = t, fL = ff, qL = q;
    }
    // With both ends this close to a foot the ratio would be a quotient of rounding errors, so the
    // midpoint is taken.
    if ((std::fabs(fL) < tau && std::fabs(fR) < tau) ||
        (std::fabs(tR - tL) < tau && std::fabs(qL - qR) < tau)) {
      t = 0.5 * (tL + tR);
    } else {
      // An unclamped ratio may leave the bracket, which lets the search follow a foot outside it.
      // A hyperbola is held inside for its first ten trials.
      t = tL + (tR - tL) * ratio(c->type == 'h' && it < 10);
    }
    // Brings back an ellipse trial that ran about half a turn out of range. On a full ellipse it
    // restarts a quarter turn outside the bracket, on the side where the sign of f puts the foot.
    if (!tol_form && c->type == 'e' && (t < s0 - 3.14 || t > s1 + 3.14)) {
      if (std::fabs(s1 - s0 - kTwoPi) < 1e-5) {
        if (fL < 0.0) {
          t = tL - kPi / 2;
        } else if (fR < 0.0) {
          t = tR + kPi / 2;
        }
      } else {
        // Run again over the full turn centred opposite the arc's middle.
        gco::conic full = *c;
        // The new range runs from mid - pi to mid + pi: for 0 to 1 that is -2.6416 to 3.6416. Its
        // span is a full turn, so the second run takes the branch above and does not recurse
        // again. The parameter found may lie outside the caller's range.
        const double m = 0.5 * (s0 + s1) + kPi;
        full.start_angle = m - kTwoPi;
        full.end_angle = m;
        return conic_inversion_impl(&full, P, tau, tol_form, foot, param, dist);
      }
    }
  }
  return -1;
}

// project_point_to_arc's parameter, and the angle and side of its foot.
int arc_foot_param(const gco::conic* c, const double point[3], double* param, double* angle) {
  // Multiplying by the transpose of orient takes the point into the arc's own axes;
  // project_point_to_arc applies orient itself to come back.
  double l[3];
  for (int j = 0; j < 3; ++j) {
    l[j] = 0.0;
    for (int i = 0; i < 3; ++i) l[j] += c->orient[i][j] * point[i];
  }
  const double cx = c->vertex[0], cy = c->vertex[1];
  const double r = c->hmajor;
  const double s0 = c->start_angle, s1 = c->end_angle, w = s1 - s0;
  // Within eps of the axis the direction is undefined and the start angle is used. For radii below
  // 1e-4, eps drops to 1% of the radius, so that a tiny circle does not count as its own axis.
  double eps = 1e-6;
  if (r > 0.0 && 0.01 * r < eps) eps = 0.01 * r;
  const double dx = l[0] - cx, dy = l[1] - cy;
  const double theta = (std::fabs(dx) < eps && std::fabs(dy) < eps) ? s0 : std::atan2(dy, dx);
  // The arc's own theta is not subtracted: an arc is evaluated unturned.
  const double delta = theta + kTwoPi * std::trunc(s0 / kTwoPi);
  const double rho2 = dx * dx + dy * dy;
  // The angular margin widens when the point is within about 5% of the radius from the circle, so
  // a point slightly past an end still gets a foot. A sweep of 1 gives 0.314, 4 gives 0.4, 6 gives
  // 0.15; from 1.95 pi on it stays 1e-6.
  double m = 1e-6;
  if (std::fabs(rho2 - r * r) < 0.1 * r * r) {
    if (w < 0.5 * kPi) {
      m = 0.1 * kPi;
    } else if (w < kPi) {
      m = 0.2 * w;
    } else if (w < 1.5 * kPi) {
      m = 0.1 * w;
    } else if (w < 1.95 * kPi) {
      m = 0.025 * w;
    }
  }
  auto accepted = [&](double x) { return s0 <= x + m && s1 >= x - m; };
  double value = delta;
  bool found = accepted(delta), opposite = false;
  // atan2 gives -pi to pi while the arc may be stored in another turn, so whole turns are tried,
  // nearest first. For an arc from 3.5 to 5, the angle -2 fails and -2 + 6.2832 = 4.2832 is
  // accepted.
  for (int i = 1; i <= 5 && !found; ++i) {
    if (accepted(delta + kTwoPi * i)) {
      value = delta + kTwoPi * i, found = true;
    } else if (accepted(delta - kTwoPi * i)) {
      value = delta - kTwoPi * i, found = true;
    }
  }
  // The far side of the circle is searched second so that the nearer foot wins. For an arc from 0
  // to 1 and an angle of -2.6416, adding pi finds 0.5.
  for (int i = 0; i <= 5 && !found; ++i) {
    if (accepted(delta + kTwoPi * i + kPi)) {
      value = delta + kTwoPi * i + kPi, found = opposite = true;
    } else if (accepted(delta - kTwoPi * i - kPi)) {
      value = delta - kTwoPi * i - kPi, found = opposite = true;
    }
  }
  if (!found) {
    // A point within about 0.5% of the radius from the circle still gets its foot, with a
    // parameter outside the arc's range.
    if (!(std::fabs(rho2 - r * r) < 0.01 * r * r)) return -1;
    value = delta < 0.0 ? delta + kTwoPi : delta;
  }
  *angle = theta + (opposite ? kPi : 0.0);
  *param = value;
  return 0;
}

}  // namespace

int arc_point_param(const gco::conic* c, const double point[3], double* param) {
  double angle = 0.0;
  return c ? arc_foot_param(c, point, param, &angle) : -1;
}

int project_point_to_arc(const gco::conic* c, const double point[3], double foot[3],
                         double* param, double* dist) {
  if (!c) return -1;
  double value = 0.0, angle = 0.0;
  if (arc_foot_param(c, point, &value, &angle) != 0) return -1;
  const double cx = c->vertex[0], cy = c->vertex[1], r = c->hmajor;
  // The whole turns between angle and value do not move the point, so angle will do here. The foot
  // takes the circle's own height, so an offset along the axis counts in the distance.
  const double local[3] = {cx + r * std::cos(angle), cy + r * std::sin(angle), c->vertex[2]};
  for (int i = 0; i < 3; ++i) {
    foot[i] = 0.0;
    for (int j = 0; j < 3; ++j) foot[i] += c->orient[i][j] * local[j];
  }
  *dist = dist3(point, foot);
  *param = value;
  return 0;
}

int conic_point_inversion(const gco::conic* c, const double point[3], double foot[3],
                          double* param, double* dist) {
  if (!c) return -1;
  if (c->type == 'a') return project_point_to_arc(c, point, foot, param, dist);
  if (c->type != 'e' && c->type != 'h' && c->type != 'p') return -1;
  return conic_inversion_impl(c, point, 1e-6, false, foot, param, dist);
}

int conic_point_inversion_tol(const gco::conic* c, const double point[3], double tol,
                              double foot[3], double* param, double* dist) {
  if (!c) return -1;
  if (c->type == 'a') return project_point_to_arc(c, point, foot, param, dist);
  if (c->type != 'e' && c->type != 'h' && c->type != 'p') return -1;
  return conic_inversion_impl(c, point, tol, true, foot, param, dist);
}

int project_point_to_conic(const gco::conic* c, const double point[3], double foot[3],
                           double* param, double* dist) {
  if (!c) return -1;
  if (c->type == 'a') return project_point_to_arc(c, point, foot, param, dist);
  if (c->type == 'e' || c->type == 'h' || c->type == 'p')
    return conic_point_inversion(c, point, foot, param, dist);
  return -1;
}

int project_point_to_conic_tol(const gco::conic* c, const double point[3], double tol,
                               double foot[3], double* param, double* dist) {
  if (!c) return -1;
  if (c->type == 'a') return project_point_to_arc(c, point, foot, param, dist);
  if (c->type == 'e' || c->type == 'h' || c->type == 'p')
    return conic_point_inversion_tol(c, point, tol, foot, param, dist);
  return -1;
}

int project_point_to_pcurve(gco::pcurve* pc, const double point[3], double foot[3],
                            double* param, double* dist) {
  return pcurve_point_inversion(pc, point, 1e-6, foot, param, dist);
}

int project_point_to_string(const gco::string* s, const double point[3], double foot[3],
                            double* param, double* dist) {
  if (!s || s->nsections < 1 || !s->sections) return -1;
  double best = 1e10, prev_u = -1.0;
  int segment = 0;
  for (int sec = 0; sec < s->nsections; ++sec) {
    const gco::string_section& ss = s->sections[sec];
    // A skipped section does not advance segment, so the numbering covers real segments only.
    if (ss.npoints < 2 || !ss.points) continue;
    for (int i = 0; i + 1 < ss.npoints; ++i, ++segment) {
      double f[3], u, d;
      // The distance is to the segment's whole line, so a near line must still qualify below
      // before it is taken.
      vec_project_point_to_line(ss.points + 3 * i, ss.points + 3 * (i + 1), point, 3, f, &u, &d);
      if (d < best) {
        const bool single = s->nsections == 1;
        // A foot counts inside its segment, or before its start when the previous foot lay past
        // its own segment's start, which covers a point outside a corner. Such a foot lies on the
        // extended line: segment 3 with u = -0.1 gives parameter 2.9. The last two cases extend a
        // single-section string past its ends.
        const bool take = (u >= 0.0 && u <= 1.0) || (u <= 0.0 && prev_u > 0.0) ||
                          (single && i == 0 && u < 0.0) ||
                          (single && i == ss.npoints - 2 && u > 1.0);
        if (take) {
          best = d;
          for (int k = 0; k < 3; ++k) foot[k] = f[k];
          *param = segment + u;
          *dist = d;
        }
      }
      prev_u = u;
    }
  }
  return best < 9e9 ? 0 : -1;
}

int string_point_inversion(const gco::string* s, const double point[3], double foot[3],
                           double* param, double* dist) {
  return project_point_to_string(s, point, foot, param, dist);
}

int project_point_to_curve_record(void* record, int type, const double point[3], double foot[3],
                                  double* param, double* dist) {
  if (!record) return -1;
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<const gco::conic*>(record);
      if (c->type == 'a') return project_point_to_arc(c, point, foot, param, dist);
      if (c->type == 'e' || c->type == 'h' || c->type == 'p')
        return conic_point_inversion(c, point, foot, param, dist);
      return -1;
    }
    case GCO_STRING:
      return string_point_inversion(static_cast<const gco::string*>(record), point, foot, param,
                                    dist);
    case GCO_PCURVE:
      return project_point_to_pcurve(static_cast<gco::pcurve*>(record), point, foot, param, dist);
    default:
      return -1;
  }
}

int project_point_curve_data(void* record, int type, const double point[3], double tol,
                             double foot[3], double* param, double* dist) {
  if (!record) return -1;
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<const gco::conic*>(record);
      if (c->type == 'a') return project_point_to_arc(c, point, foot, param, dist);
      if (c->type == 'e' || c->type == 'h' || c->type == 'p')
        return conic_point_inversion_tol(c, point, tol, foot, param, dist);
      return -1;
    }
    case GCO_STRING:
      return string_point_inversion(static_cast<const gco::string*>(record), point, foot, param,
                                    dist);
    case GCO_PCURVE:
      return pcurve_point_inversion(static_cast<gco::pcurve*>(record), point, tol, foot, param,
                                    dist);
    default:
      return -1;
  }
}

int project_point_to_curve(gco_block* block, int gco_id, const double point[3], double foot[3],
                           double* param, double* dist) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return -1;
  switch (slot->header->type) {
    case GCO_CONIC:
      return project_point_to_conic(static_cast<gco::conic*>(slot->record), point, foot, param,
                                    dist);
    case GCO_STRING:
      return project_point_to_string(static_cast<gco::string*>(slot->record), point, foot, param,
                                     dist);
    case GCO_PCURVE:
      return project_point_to_pcurve(static_cast<gco::pcurve*>(slot->record), point, foot, param,
                                     dist);
    default:
      return -1;
  }
}

int project_point_to_curve_tol(gco_block* block, int gco_id, const double point[3], double tol,
                               double foot[3], double* param, double* dist) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return -1;
  switch (slot->header->type) {
    case GCO_CONIC:
      return project_point_to_conic_tol(static_cast<gco::conic*>(slot->record), point, tol, foot,
                                        param, dist);
    case GCO_STRING:
      return project_point_to_string(static_cast<gco::string*>(slot->record), point, foot, param,
                                     dist);
    case GCO_PCURVE:
      return pcurve_point_inversion(static_cast<gco::pcurve*>(slot->record), point, tol, foot,
                                    param, dist);
    default:
      return -1;
  }
}

bool curve_hull_farther_than(gco_block* block, int gco_id, const double q[3], double d) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record || s->header->type != GCO_PCURVE) return false;
  const auto* pc = static_cast<const gco::pcurve*>(s->record);
  const int n = pc->npoints;
  if (pc->kind != 'n' || !pc->knots || !pc->points || n < 1 || pc->degree < 1) return false;
  const int m = pcurve_knot_count(pc->degree, n);
  if (m < 2) return false;
  // Beyond its knots a curve is extrapolated and can leave the hull of its control points, so the
  // box would prove nothing.
  if (pc->trim_flag && !(pc->extents[0] >= pc->knots[0] && pc->extents[1] <= pc->knots[m - 1]))
    return false;
  double lo[3], hi[3];
  for (int c = 0; c < 3; ++c) lo[c] = hi[c] = pc->points[c];
  for (int i = 0; i < n; ++i) {
    const double* P = pc->points + 4 * i;
    if (pc->rational && !(P[3] > 0.0)) return false;
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::fmin(lo[c], P[c]);
      hi[c] = std::fmax(hi[c], P[c]);
    }
  }
  double gap2 = 0.0;
  // The gap on each axis is how far q lies outside the box shifted by origin, or zero inside. A
  // box from 2 to 5 in x with q at x = 0, inside on the other axes, gives 2: farther than d = 1.9,
  // but not than d = 1.999, whose limit is 2.001.
  for (int c = 0; c < 3; ++c) {
    const double g = std::fmax(0.0, std::fmax(lo[c] + pc->origin[c] - q[c],
                                          q[c] - hi[c] - pc->origin[c]));
    gap2 += g * g;
  }
  // A margin for the rounding of the projection's distance.
  return std::isfinite(gap2) && std::sqrt(gap2) > 1.001 * d;
}
