// Points and curves: creation and enquiry routines, and the closest point of geometry.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/curve_math.h"
#include "platform/parasolid/occt/distance.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"

namespace {

// Makes the geometry and answers the call: the tag on success, 0 otherwise.
int create_geom(const psk_call_ctx& c, int cls, int type, std::vector<int> ints,
                std::vector<double> reals, std::vector<int> refs, int* tag) {
  // This calls psk_leave itself, so a caller must return straight after it and not leave the
  // context a second time.
  int t = 0;
  int err = psk_geom_create(cls, type, std::move(ints), std::move(reals), std::move(refs), &t);
  *tag = err ? 0 : t;
  return psk_leave(c, err);
}

// Concatenates the parts in the order listed, which fixes the index layout that readers of the
// reals depend on. For an ellipse 3 + 3 + 1 + 3 + 1 values give 11 reals, with the major radius at
// index 6 and the minor at 10. Reordering the parts in a creation routine would break those
// readers.
std::vector<double> joined(std::initializer_list<std::pair<const double*, int>> parts) {
  std::vector<double> v;
  for (auto& [p, n] : parts) v.insert(v.end(), p, p + n);
  return v;
}

// Returns null with err set for a bad tag or for geometry of another class, so code past a null
// check may treat g as a curve.
const psk_geom* curve_or_error(int tag, int* err) {
  const psk_geom* g = psk_geom_of(tag, err);
  if (g && g->cls != PSK_CLASS_CURVE) {
    *err = PSK_ERR_WRONG_CLASS;
    return nullptr;
  }
  return g;
}

// Parameter of a point on the curve: projection within the on-curve tolerance.
int locate(const psk_geom& g, const double p[3], double* t) {
  double foot[3], dist = 0.0;
  int err = psk_geom_project(g, p, t, foot, &dist);
  if (err) return err;
  // The tolerance grows with the largest coordinate, because rounding does too. At a coordinate of
  // 1e6 the relative term is 1e-7, and the larger of that and PSK_ON_CURVE_TOL applies. Note that
  // t is filled even when the point is then refused as too far off.
  const double size = std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
  if (dist > std::max(PSK_ON_CURVE_TOL, 1e-13 * size)) return PSK_ERR_NOT_ON_CURVE;
  return 0;
}

}  // namespace

void CRCAPO(const double* x, const double* y, const double* z, int* point, int* ifail) {
  psk_call_ctx c = psk_enter("CRCAPO", "%g %g %g", *x, *y, *z);
  *point = 0;
  if (psk_fired(c, ifail)) return;
  *ifail = create_geom(c, PSK_CLASS_POINT, PSK_POINT_TYPE, {}, {*x, *y, *z}, {}, point);
}

int PK_POINT_create(const PK_POINT_sf* sf, int* point) {
  // sf may be null here, so the trace arguments fall back to 0.0; the null itself is refused only
  // after the fired check, which therefore takes precedence.
  psk_call_ctx c = psk_enter("PK_POINT_create", "%g %g %g", sf ? sf->position[0] : 0.0,
                             sf ? sf->position[1] : 0.0, sf ? sf->position[2] : 0.0);
  *point = 0;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!sf) return psk_leave(c, PSK_ERR_BAD_VALUE);
  return create_geom(c, PSK_CLASS_POINT, PSK_POINT_TYPE, {},
                     {sf->position[0], sf->position[1], sf->position[2]}, {}, point);
}

void CRLICU(const double point[3], const double direction[3], int* curve, int* ifail) {
  psk_call_ctx c = psk_enter("CRLICU", "%g %g %g dir %g %g %g", point[0], point[1], point[2],
                             direction[0], direction[1], direction[2]);
  *curve = 0;
  if (psk_fired(c, ifail)) return;
  *ifail = create_geom(c, PSK_CLASS_CURVE, PSK_CURVE_LINE, {}, joined({{point, 3}, {direction, 3}}),
                       {}, curve);
}

void CRCICU(const double centre[3], const double normal[3], const double* radius, int* curve,
            int* ifail) {
  psk_call_ctx c = psk_enter("CRCICU", "%g %g %g normal %g %g %g r %g", centre[0], centre[1],
                             centre[2], normal[0], normal[1], normal[2], *radius);
  *curve = 0;
  if (psk_fired(c, ifail)) return;
  *ifail = create_geom(c, PSK_CLASS_CURVE, PSK_CURVE_CIRCLE, {},
                       joined({{centre, 3}, {normal, 3}, {radius, 1}}), {}, curve);
}

void CRELCU(const double centre[3], const double normal[3], const double* major_radius,
            const double major_direction[3], const double* minor_radius, int* curve, int* ifail) {
  psk_call_ctx c =
      psk_enter("CRELCU", "%g %g %g normal %g %g %g a %g b %g", centre[0], centre[1], centre[2],
                normal[0], normal[1], normal[2], *major_radius, *minor_radius);
  *curve = 0;
  if (psk_fired(c, ifail)) return;
  *ifail = create_geom(
      c, PSK_CLASS_CURVE, PSK_CURVE_ELLIPSE, {},
      joined(
          {{centre, 3}, {normal, 3}, {major_radius, 1}, {major_direction, 3}, {minor_radius, 1}}),
      {}, curve);
}

void CRBSPC(const int* dim, const int* order, const int* n, const double* points,
            const double* knots, const int* zero, int* result, int* curve, int* ifail) {
  psk_call_ctx c = psk_enter("CRBSPC", "dim %d order %d n %d", *dim, *order, *n);
  *curve = 0;
  *result = 0;
  if (psk_fired(c, ifail)) return;
  // With dim 4 the fourth value of each point is its weight. These checks come before the arrays
  // are read, as dim and n decide how much is read.
  if ((*dim != 3 && *dim != 4) || *zero != 0) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  // The code is chosen in order: an order below 2 first, then n above 32767, and everything else,
  // null arrays included, as insufficient points. Order 4 with n = 3 thus answers
  // PSK_ERR_INSUFFICIENT_POINTS. Passing means 2 <= order <= n <= 32767, so n + order below is at
  // most 65534.
  if (*order < 2 || *n < *order || *n > 32767 || !points || !knots) {
    *ifail = psk_leave(c, *order < 2   ? PSK_ERR_ORDER_LT_2
                          : *n > 32767 ? PSK_ERR_TOO_MANY_POINTS
                                       : PSK_ERR_INSUFFICIENT_POINTS);
    return;
  }
  std::vector<double> reals(points, points + static_cast<size_t>(*dim) * static_cast<size_t>(*n));
  // The caller's knots array must hold n + order values, with repeated knots written out. With dim
  // 3, order 4 and n = 5, 9 knots follow 15 point values.
  reals.insert(reals.end(), knots, knots + (*n + *order));
  *ifail = create_geom(c, PSK_CLASS_CURVE, PSK_CURVE_BSPLINE, {*dim, *order, *n}, std::move(reals),
                       {}, curve);
}

void CRTRCU(const int* curve, const double* t0, const double* t1, int* trimmed, int* ifail) {
  psk_call_ctx c = psk_enter("CRTRCU", "curve %d %g %g", *curve, *t0, *t1);
  *trimmed = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_geom* g = curve_or_error(*curve, &err);
  if (!g) {
    *ifail = psk_leave(c, err);
    return;
  }
  int basis = *curve;
  // The new curve will refer to the underlying basis instead of the trimmed curve, so trimming
  // repeatedly through this routine does not build a chain. Both curves share the basis's
  // parameter, so t0 and t1 need no conversion.
  if (g->type == PSK_CURVE_TRIMMED && g->reals.size() == 2 && g->refs.size() == 1) {
    // A trimmed curve is trimmed again on its own basis, within its interval.
    const double a = g->reals[0], b = g->reals[1];
    // Allows for rounding in proportion to the interval's length and the size of its ends: for 0
    // to 1 it is 2e-12. The parameters are stored as given, not clamped to the old interval.
    const double slack = 1e-12 * (b - a + std::fabs(a) + std::fabs(b));
    // The negated form also refuses a NaN parameter.
    if (!(*t0 >= a - slack && *t1 <= b + slack)) {
      *ifail = psk_leave(c, PSK_ERR_FAILED_TO_TRIM);
      return;
    }
    basis = g->refs[0];
  }
  *ifail = create_geom(c, PSK_CLASS_CURVE, PSK_CURVE_TRIMMED, {}, {*t0, *t1}, {basis}, trimmed);
}

void CRCUPC(const int* curve, const double* points, const int* count, int* bounded, int* ifail) {
  psk_call_ctx c = psk_enter("CRCUPC", "curve %d count %d", *curve, *count);
  *bounded = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_geom* g = curve_or_error(*curve, &err);
  if (!g) {
    *ifail = psk_leave(c, err);
    return;
  }
  // points holds the two ends one after the other, six doubles in all.
  if (*count != 2 || !points) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  // Unlike CRTRCU, this routine does not reach through to the basis; an already trimmed curve is
  // refused.
  if (g->type == PSK_CURVE_TRIMMED) {
    *ifail = psk_leave(c, PSK_ERR_ALREADY_TRIMMED);
    return;
  }
  double ta = 0.0, tb = 0.0;
  // The first three doubles are the start and the next three the end. Whatever stops either from
  // being located, the caller sees PSK_ERR_BAD_END_POINTS.
  if (locate(*g, points, &ta) || locate(*g, points + 3, &tb)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_END_POINTS);
    return;
  }
  // On a wrapping curve the piece runs from the first point in the direction of rising parameter,
  // across the seam if necessary: ends at 5 and 1 give the interval 5 to 7.283. Two equal ends
  // give a full turn.
  if (psk_curve_periodic(*g) && tb <= ta) tb += PSK_TWO_PI;
  // Without wrapping there is no second way round, so ends given against the curve's direction, or
  // coinciding, are refused.
  if (!(tb > ta)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_END_POINTS);
    return;
  }
  *ifail = create_geom(c, PSK_CLASS_CURVE, PSK_CURVE_TRIMMED, {}, {ta, tb}, {*curve}, bounded);
}

void CRSPCU(const int* surface, const int* dim, const int* order, const int* n,
            const double* points, const double* knots, const int* zero, const int* one, int* curve,
            int* ifail) {
  psk_call_ctx c =
      psk_enter("CRSPCU", "surface %d dim %d order %d n %d", *surface, *dim, *order, *n);
  *curve = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  // The surface is checked before the other arguments, so a bad surface tag decides the code even
  // when dim or the count is wrong too.
  if (!psk_get_class(*surface, PSK_CLASS_SURFACE, &err)) {
    *ifail = psk_leave(c, err);
    return;
  }
  // Points here have 2 or 3 values, one fewer than the 3 or 4 of CRBSPC; the limits on order and n
  // are the same.
  if ((*dim != 2 && *dim != 3) || *zero != 0 || *one != 1) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  if (*order < 2 || *n < *order || *n > 32767 || !points || !knots) {
    *ifail = psk_leave(c, *order < 2   ? PSK_ERR_ORDER_LT_2
                          : *n > 32767 ? PSK_ERR_TOO_MANY_POINTS
                                       : PSK_ERR_INSUFFICIENT_POINTS);
    return;
  }
  std::vector<double> reals(points, points + static_cast<size_t>(*dim) * static_cast<size_t>(*n));
  // The layout matches a B-curve's: dim, order, n in the ints, points then knots in the reals. The
  // surface tag goes into refs, where OUSPCU reads it back.
  reals.insert(reals.end(), knots, knots + (*n + *order));
  *ifail = create_geom(c, PSK_CLASS_CURVE, PSK_CURVE_SP, {*dim, *order, *n}, std::move(reals),
                       {*surface}, curve);
}

void ENPAPC(const int* curve, const double point[3], double* t, int* ifail) {
  psk_call_ctx c = psk_enter("ENPAPC", "curve %d %g %g %g", *curve, point[0], point[1], point[2]);
  *t = 0.0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_geom* g = curve_or_error(*curve, &err);
  // Projection goes into a local because locate fills it even for a point it refuses; t then stays
  // 0.
  double tt = 0.0;
  if (g) err = locate(*g, point, &tt);
  if (!err) *t = tt;
  *ifail = psk_leave(c, err);
}

void ENCUPA(const int* curve, double* t0, double* t1, int* ifail) {
  psk_call_ctx c = psk_enter("ENCUPA", "curve %d", *curve);
  *t0 = *t1 = 0.0;
  if (psk_fired(c, ifail)) return;
  *ifail = psk_leave(c, psk_curve_interval(*curve, t0, t1));
}

void ENPOPC(const int* curve, const double* t, double point[3], int* ifail) {
  psk_call_ctx c = psk_enter("ENPOPC", "curve %d t %g", *curve, *t);
  for (int k = 0; k < 3; ++k) point[k] = 0.0;
  if (psk_fired(c, ifail)) return;
  // Evaluated into a local so that a failed evaluation leaves the caller's point at zero.
  double p[3];
  int err = psk_curve_eval(*curve, *t, p, nullptr);
  if (!err)
    for (int k = 0; k < 3; ++k) point[k] = p[k];
  *ifail = psk_leave(c, err);
}

namespace {

// The distance starts at HUGE_VAL so that the first item with a finite distance replaces it.
struct nearest_rec {
  double dist = HUGE_VAL;
  double p[3] = {0, 0, 0};
  double params[2] = {0, 0};
};

// Nearest point of one geometry or topology entity. 0, 9002 for other classes.
int nearest_of(int tag, const double p[3], nearest_rec* out) {
  const psk_entity* e = psk_get(tag);
  if (!e) return PSK_ERR_BAD_TAG;
  switch (e->cls) {
    case PSK_CLASS_POINT: {
      double q[3];
      int err = psk_point_coords(tag, q);
      if (err) return err;
      const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      out->dist = psk_norm(d);
      for (int k = 0; k < 3; ++k) out->p[k] = q[k];
      // A point has no parameters, so both are answered as 0.
      out->params[0] = out->params[1] = 0.0;
      return 0;
    }
    case PSK_CLASS_CURVE: {
      double t = 0.0;
      // A curve has a single parameter, placed in params[0]. The record is filled whatever the
      // code, so a caller must drop it when the code is not 0.
      int err = psk_curve_project(tag, p, &t, out->p, &out->dist);
      out->params[0] = t;
      out->params[1] = 0.0;
      return err;
    }
    case PSK_CLASS_SURFACE:
      return psk_surface_project(tag, p, out->params, out->p, &out->dist);
    default:
      // Every class other than point, curve and surface goes to the topology search, which also
      // decides the code for classes it does not take.
      return psk_occt_nearest_topology(tag, p, &out->dist, out->p, out->params);
  }
}

}  // namespace

void CLPTEN(const double point[3], const int* entity, const int* option, double* distance,
            double closest[3], double params[2], int* nearest, int* ifail) {
  psk_call_ctx c = psk_enter("CLPTEN", "%g %g %g entity %d option %d", point[0], point[1], point[2],
                             *entity, *option);
  *distance = 0.0;
  for (int k = 0; k < 3; ++k) closest[k] = 0.0;
  params[0] = params[1] = 0.0;
  *nearest = 0;
  if (psk_fired(c, ifail)) return;
  if (*option != 0) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  const psk_entity* e = psk_get(*entity);
  if (!e) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  std::vector<int> items;
  if (e->cls == PSK_CLASS_LIST) {
    // Only a list of tags can name entities, and an empty one would leave nothing to measure, so
    // both cases share one code.
    if (e->type != PSK_LIST_TAG || e->ints.empty()) {
      *ifail = psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
      return;
    }
    // From here a list and a single entity follow the same path; a single entity is a list of one
    // and answers nearest = 1.
    items = e->ints;
  } else {
    items = {*entity};
  }
  nearest_rec best;
  int best_at = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    nearest_rec r;
    int err = nearest_of(items[i], point, &r);
    // One failing item ends the whole call, even if earlier items were measured. The outputs are
    // written only after the loop, so they are still zero.
    if (err) {
      *ifail = psk_leave(c, err);
      return;
    }
    // The strict comparison keeps the earliest of equally near items. Positions count from 1:
    // distances 3, 1, 1 give nearest = 2, while 0 remains the value for no answer.
    if (r.dist < best.dist) {
      best = r;
      best_at = static_cast<int>(i) + 1;
    }
  }
  *distance = best.dist;
  for (int k = 0; k < 3; ++k) closest[k] = best.p[k];
  params[0] = best.params[0];
  params[1] = best.params[1];
  *nearest = best_at;
  *ifail = psk_leave(c, 0);
}
