/*
 * Extracts the curve on a surface along which one parameter stays fixed: direction 1 fixes u, any
 * other value fixes v. get_surface_iso_curve picks the builder from the slot's type. Analytic
 * surfaces give arcs or two-point strings, swept ones a moved or turned copy of their generator,
 * and psurfaces a pcurve whose control points are combinations of the surface's own. Results leave
 * through hand_back as a new record with its type code, which the caller then owns;
 * psurface_iso_pcurve_refill differs in that it may reuse the caller's pcurve.
 */
#include "geometry/surfaces/iso_curves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/rsurface.h"
#include "gco/records/string.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr int kMaxDegree = 49;

gco::string* two_point_string(const double* a, const double* b) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}});
}

// An arc from centre, radius, x direction and second direction (copies; build_axis_system
// makes them the frame's unit x and y axes).
gco::conic* make_arc(const double* centre, double radius, const double* xdir,
                     const double* second, double a0, double a1) {
  double x[3] = {xdir[0], xdir[1], xdir[2]}, y[3] = {second[0], second[1], second[2]};
  double local[3], m[9];
  if (build_axis_system(centre, x, y, local, m) != 0) return nullptr;
  return create_conic(200, local, radius, a0, a1, m);
}

int hand_back(void* rec, int rec_type, int* type, void** curve) {
  // Builders pass the result of a create call straight in, so a null record is turned into -1
  // here, with *type and *curve left alone.
  if (!rec) return -1;
  *type = rec_type;
  *curve = rec;
  return 0;
}

// Unit copies of an analytic frame: X, Z as unit vectors and Y = unit(Z x X).
int unit_frame(const double* ref_axis, const double* axis, double* X, double* Y, double* Z) {
  for (int i = 0; i < 3; ++i) {
    X[i] = ref_axis[i];
    Z[i] = axis[i];
  }
  // The cross product is taken from the stored axes before they are normalised, and it rejects
  // axes that are nearly parallel. X is only scaled to unit length, not made square to Z.
  if (vec_unit_cross(axis, ref_axis, Y, 1e-7) != 0) return -1;
  if (vec_normalize(X) != 0 || vec_normalize(Z) != 0) return -1;
  return 0;
}

void along(const double* C, double a, const double* X, double b, const double* Y, double* out) {
  // Callers that need to move along one direction only pass 0 for the other coefficient; the
  // vector beside it then has no effect.
  for (int i = 0; i < 3; ++i) out[i] = C[i] + a * X[i] + b * Y[i];
}

void radial_dir(const double* X, const double* Y, double v, double* E) {
  // The unit direction at angle v, measured from X towards Y: v = 0 gives X and v = pi / 2 gives
  // Y.
  for (int i = 0; i < 3; ++i) E[i] = std::cos(v) * X[i] + std::sin(v) * Y[i];
}

// Weighted combination of one line of control points: sum N w P / sum N w.
// [out] pts: one (x, y, z, w) per line.
int combine_lines(const gco::psurface* s, int direction, double t, const double* K, int mk,
                  bool exact_ends, const char* what, double* pts) {
  const int pu = s->degree_u, pv = s->degree_v;
  const int p = direction == 1 ? pu : pv;
  // Fixing u combines along each row and gives one point per row; fixing v does the same per
  // column.
  const int nlines = direction == 1 ? s->nrows : s->ncols;
  const int nalong = direction == 1 ? s->ncols : s->nrows;
  const bool rational = s->rational != 0;
  auto point = [&](int line, int k) -> const double* {
    return direction == 1 ? s->rows[line] + 4 * k : s->rows[k] + 4 * line;
  };
  // Every line's four values are written below: no clearing first.
  const double range = K[mk - 1] - K[0];
  int which = -1;  // 0 first line, 1 last line
  // Within 1e-7 of the knot range from an end, the first or last control point of each line is
  // copied whole, weight included, so the boundary curve carries no rounding from the basis sums.
  // Calls for uniform kinds switch this off and go through the basis.
  if (exact_ends && std::fabs(t - K[0]) < 1e-7 * range) which = 0;
  else if (exact_ends && std::fabs(t - K[mk - 1]) < 1e-7 * range) which = 1;
  double N[kMaxDegree + 1];
  int first = 0;
  if (which < 0 && eval_bspline_basis(mk, p, K, t, 0, N, &first) != 0) {
    if (direction == 1)
      progress_error("Failure to evaluate u basis values for u = %f on %s\n", t, what);
    else
      progress_error("Failure to evaluate v basis values for v = %f on %s\n", t, what);
    return -1;
  }
  for (int l = 0; l < nlines; ++l) {
    double* q = pts + (std::size_t)l * 4;
    if (which >= 0) {
      const double* P = point(l, which == 0 ? 0 : nalong - 1);
      for (int i = 0; i < 4; ++i) q[i] = P[i];
      continue;
    }
    double W = 0.0, A[3] = {0, 0, 0};
    for (int j = 0; j <= p; ++j) {
      const double* P = point(l, first + j);
      // Rational points are summed with basis times weight and divided by the summed weight
      // afterwards. With N = 0.5 and 0.5, weights 1 and 3 and x = 0 and 4, W is 2, the sum is 6
      // and x becomes 3 with weight 2.
      const double b = N[j] * (rational ? P[3] : 1.0);
      W += b;
      for (int i = 0; i < 3; ++i) A[i] += b * P[i];
    }
    if (rational) {
      // Written as a negated comparison so that a NaN weight sum fails along with a vanishing one.
      if (!(std::fabs(W) > 1e-300)) return -1;
      for (int i = 0; i < 3; ++i) q[i] = A[i] / W;
      q[3] = W;
    } else {
      for (int i = 0; i < 3; ++i) q[i] = A[i];
      q[3] = 1.0;
    }
  }
  return 0;
}

bool psurface_usable(const gco::psurface* s) {
  // The degree limit protects the fixed basis array in combine_lines, which holds kMaxDegree + 1
  // values. A direction also needs at least degree + 1 control points, or the basis would index
  // past the last one.
  if (!s || !s->rows || s->degree_u < 1 || s->degree_v < 1 || s->degree_u > kMaxDegree ||
      s->degree_v > kMaxDegree || s->ncols < s->degree_u + 1 || s->nrows < s->degree_v + 1)
    return false;
  for (int r = 0; r < s->nrows; ++r)
    if (!s->rows[r]) return false;
  return true;
}

// Rotation about the axis through F along a: row-vector matrix T = M^T Rz M.
void axis_rotation(const double* r, const double* w, const double* a, double v, double* T) {
  // The rows of M are the unit radial, tangential and axial directions. A row vector goes into
  // that frame, turns about the third axis and comes back, so v = pi / 2 carries r onto w.
  const double M[9] = {r[0], r[1], r[2], w[0], w[1], w[2], a[0], a[1], a[2]};
  const double c = std::cos(v), sn = std::sin(v);
  const double Rz[9] = {c, sn, 0, -sn, c, 0, 0, 0, 1};
  double Mt[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Mt[3 * i + j] = M[3 * j + i];
  double tmp[9];
  mat3_multiply(Mt, Rz, tmp);
  mat3_multiply(tmp, M, T);
}

// p := F + (p - F) T for a row vector p.
void turn_point(const double* F, const double* T, double* p) {
  // The rotation acts on the offset from F, so a point on the axis stays where it is.
  double d[3] = {p[0] - F[0], p[1] - F[1], p[2] - F[2]};
  vec_mult_mat3(d, T);
  for (int i = 0; i < 3; ++i) p[i] = F[i] + d[i];
}

int axis_line(const gco::srevolution* s, const double** A, double* a) {
  // Only a straight axis of one section with exactly two points is accepted. *A points into the
  // surface record and is not a copy, so it is valid only as long as the surface is.
  if (!s->axis || s->axis->nsections != 1 || !s->axis->sections ||
      s->axis->sections[0].npoints != 2 || !s->axis->sections[0].points)
    return -1;
  *A = s->axis->sections[0].points;
  vec_sub(*A + 3, *A, a);
  return vec_normalize(a);
}

}  // namespace

namespace {

// The iso-curve of a psurface as a kind 'n' record: stored knots ('n') or uniform ones
// (uniform_kind). With reuse, a record in *out of the same degree and point count gets
// the new fields in its own arrays (cache dropped); any other record there is freed.
int nurbs_iso_pcurve(const gco::psurface* s, int direction, double value, int normalised,
                     bool uniform_kind, bool reuse, gco::pcurve** out) {
  // The caller's record is taken over and *out cleared before anything can fail, so a failed call
  // never leaves a pointer to a half-written curve.
  gco::pcurve* old = reuse ? *out : nullptr;
  *out = nullptr;
  auto fail = [&]() {
    if (old) free_pcurve(&old);
    return -1;
  };
  if (!psurface_usable(s) || (!uniform_kind && s->kind == 'n' && (!s->uknots || !s->vknots)))
    return fail();
  const int pu = s->degree_u, pv = s->degree_v;
  // Knot vectors here have points + degree - 1 entries: 4 points of degree 3 have 6 knots.
  const int mu = s->ncols + pu - 1, mv = s->nrows + pv - 1;
  std::vector<double> gu, gv;
  const double* U = s->uknots;
  const double* V = s->vknots;
  if (uniform_kind || s->kind != 'n') {
    gu.resize((std::size_t)mu);
    gv.resize((std::size_t)mv);
    util_uniform_knots(pu, mu, gu.data());
    util_uniform_knots(pv, mv, gv.data());
    U = gu.data();
    V = gv.data();
  }
  const double* K = direction == 1 ? U : V;
  const int mk = direction == 1 ? mu : mv;
  double t = value;
  // A normalised value runs from 0 to 1 over the knot range. On stored knots from 2 to 6, 0.25
  // becomes 3; the uniform kind just scales by the last knot.
  if (normalised == 1) t = uniform_kind ? value * K[mk - 1] : K[0] + value * (K[mk - 1] - K[0]);
  // The result runs along the direction that is not fixed, so it takes its point count, degree and
  // knots from there.
  const int n = direction == 1 ? s->nrows : s->ncols;
  const int cp = direction == 1 ? pv : pu;
  const double* CK = direction == 1 ? V : U;
  const int cm = direction == 1 ? mv : mu;
  // Equal degree and point count mean that the old point and knot arrays have exactly the size
  // needed, so they can be written in place.
  const bool refill = old && old->kind == 'n' && old->degree == cp && old->npoints == n &&
                      old->points && old->knots;
  std::vector<double> buffer;
  // On a refill the control points are computed directly into the old record, which is why a
  // failure after this has to discard that record.
  double* pts = refill ? old->points : nullptr;
  if (!refill) {
    if (old) free_pcurve(&old);
    buffer.resize((std::size_t)n * 4);
    pts = buffer.data();
  }
  if (combine_lines(s, direction, t, K, mk, !uniform_kind, uniform_kind ? "bsurface" : "nsurface",
                    pts) != 0)
    return fail();
  double origin[3];
  if (uniform_kind) {
    for (int i = 0; i < 3; ++i) origin[i] = s->origin[i];
  } else {
    // The first control point moves into the origin and the rest become relative to it. With a
    // surface origin of (10, 0, 0) and a first point of (1, 2, 0), the origin becomes (11, 2, 0)
    // and the first point zero.
    for (int i = 0; i < 3; ++i) origin[i] = s->origin[i] + pts[i];
    // Kept as a copy because the first pass of the loop zeroes the values it would otherwise be
    // reading.
    const double base[3] = {pts[0], pts[1], pts[2]};
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < 3; ++i) pts[(std::size_t)k * 4 + i] -= base[i];
  }
  // Like the knots, the uniform and closed flags come from the direction in which the curve runs.
  const int uniform = direction == 1 ? s->uniform_v : s->uniform_u;
  const int closed = direction == 1 ? s->vclosed : s->uclosed;
  const double extents[2] = {CK[0], CK[cm - 1]};
  if (!refill) {
    *out = create_pcurve(702, cp, n, pts, CK, origin, 0, extents, uniform, s->rational, closed,
                         0, 0);
    return *out ? 0 : -1;
  }
  // The fields create_pcurve would give, in the record's own arrays.
  refill_pcurve_fields(old, CK, origin, 0, extents, uniform, s->rational, closed, 0, 0);
  *out = old;
  return 0;
}

}  // namespace

int psurface_iso_pcurve(const gco::psurface* s, int direction, double value, int normalised,
                        gco::pcurve** out) {
  return nurbs_iso_pcurve(s, direction, value, normalised, false, false, out);
}

int uniform_psurface_iso_pcurve(const gco::psurface* s, int direction, double value,
                                int normalised, gco::pcurve** out) {
  return nurbs_iso_pcurve(s, direction, value, normalised, true, false, out);
}

int psurface_iso_pcurve_by_kind(const gco::psurface* s, int direction, double value,
                                int normalised, gco::pcurve** out) {
  *out = nullptr;
  if (!s) return -1;
  // The kind decides where the knots come from: 'n' uses the stored ones, 's' and 'z' use
  // generated uniform ones.
  if (s->kind == 'n') return psurface_iso_pcurve(s, direction, value, normalised, out);
  if (s->kind == 's' || s->kind == 'z')
    return uniform_psurface_iso_pcurve(s, direction, value, normalised, out);
  return -1;
}

int psurface_iso_pcurve_refill(const gco::psurface* s, int direction, double value,
                               int normalised, gco::pcurve** pc) {
  if (!s || (s->kind != 'n' && s->kind != 's' && s->kind != 'z')) {
    // An unusable surface costs the caller the old curve as well, so *pc is null after any
    // failure. On entry it must be null or point to a valid pcurve, as it is read before it is
    // written.
    if (*pc) free_pcurve(pc);
    *pc = nullptr;
    return -1;
  }
  return nurbs_iso_pcurve(s, direction, value, normalised, s->kind != 'n', true, pc);
}

int cylinder_iso_curve(const gco::cylinder* c, int direction, double value, int normalised,
                       int* type, void** curve) {
  double X[3], Y[3], Z[3];
  if (!c || unit_frame(c->ref_axis, c->axis, X, Y, Z) != 0) return -1;
  if (direction == 1) {
    double centre[3];
    // Here the value is a plain distance along the axis from the cylinder's point; normalised has
    // no effect, since no length range is applied to it.
    along(c->point, value, Z, 0.0, Z, centre);
    return hand_back(make_arc(centre, c->radius, X, Y, 0.0, kTwoPi), GCO_CONIC, type, curve);
  }
  const double v = normalised == 1 ? kTwoPi * value : value;
  double E[3], a[3], b[3];
  radial_dir(X, Y, v, E);
  along(c->point, c->radius, E, 0.0, Z, a);
  // The line is one unit long, so distance along it from the first point equals the surface's u.
  along(a, 1.0, Z, 0.0, Z, b);
  return hand_back(two_point_string(a, b), GCO_STRING, type, curve);
}

int cone_iso_curve(const gco::cone* c, int direction, double value, int normalised, int* type,
                   void** curve) {
  double X[3], Y[3], Z[3];
  if (!c || unit_frame(c->ref_axis, c->axis, X, Y, Z) != 0) return -1;
  const double sa = std::sin(c->angle), ca = std::cos(c->angle);
  if (direction == 1) {
    double centre[3];
    // u is measured along the slanted generator, so it advances u cos(angle) along the axis while
    // the radius grows by u sin(angle).
    along(c->point, value * ca, Z, 0.0, Z, centre);
    // Past the apex the radius is negative: the same circle turned half round, so that
    // its angle stays the surface's v.
    const double rad = c->radius + value * sa;
    // With radius 2, a half-angle of 30 degrees and u = -6, rad is 2 - 3 = -1: the circle gets
    // radius 1 and both axes are reversed.
    if (rad < 0.0)
      for (int i = 0; i < 3; ++i) X[i] = -X[i], Y[i] = -Y[i];
    return hand_back(make_arc(centre, std::fabs(rad), X, Y, 0.0, kTwoPi), GCO_CONIC, type,
                     curve);
  }
  const double v = normalised == 1 ? kTwoPi * value : value;
  double E[3], a[3], b[3];
  radial_dir(X, Y, v, E);
  along(c->point, c->radius, E, 0.0, Z, a);
  // The second point is one unit along the slant, because (sa, ca) has length 1.
  along(c->point, c->radius + sa, E, ca, Z, b);
  return hand_back(two_point_string(a, b), GCO_STRING, type, curve);
}

int sphere_iso_curve(const gco::sphere* s, int direction, double value, int normalised,
                     int* type, void** curve) {
  double X[3], Y[3], Z[3];
  if (!s || unit_frame(s->ref_axis, s->axis, X, Y, Z) != 0) return -1;
  const double R = s->radius;
  if (direction == 1) {
    // Normalised 0 and 1 are the two poles at -pi / 2 and pi / 2, and 0.5 is the equator.
    const double u = normalised == 1 ? (2.0 * value - 1.0) * kPi / 2.0 : value;
    double centre[3];
    along(s->point, R * std::sin(u), Z, 0.0, Z, centre);
    return hand_back(make_arc(centre, R * std::cos(u), X, Y, 0.0, kTwoPi), GCO_CONIC, type,
                     curve);
  }
  const double v = normalised == 1 ? kTwoPi * value : value;
  double E[3];
  radial_dir(X, Y, v, E);
  // A meridian is a half circle in the plane of E and Z, so its angle is the surface's u.
  return hand_back(make_arc(s->point, R, E, Z, -kPi / 2.0, kPi / 2.0), GCO_CONIC, type, curve);
}

int torus_iso_curve(const gco::torus* t, int direction, double value, int normalised, int* type,
                    void** curve) {
  double X[3], Y[3], Z[3];
  if (!t || unit_frame(t->ref_axis, t->axis, X, Y, Z) != 0) return -1;
  const double R = t->major_radius, r = t->minor_radius;
  double box[4];
  torus_param_box(t, box);
  if (direction == 1) {
    // The box holds the low u and v first and then the high ones, so indices 0 and 2 bound u, and
    // 1 and 3 bound v.
    const double u = normalised == 1 ? box[0] + value * (box[2] - box[0]) : value;
    double centre[3];
    along(t->point, r * std::sin(u), Z, 0.0, Z, centre);
    return hand_back(make_arc(centre, R + r * std::cos(u), X, Y, 0.0, kTwoPi), GCO_CONIC, type,
                     curve);
  }
  const double v = normalised == 1 ? kTwoPi * value : value;
  double E[3], centre[3];
  radial_dir(X, Y, v, E);
  along(t->point, R, E, 0.0, Z, centre);
  // The tube circle for this v is centred on the major circle and covers just the u range of the
  // torus, which the box supplies.
  return hand_back(make_arc(centre, r, E, Z, box[0], box[2]), GCO_CONIC, type, curve);
}

int tcyl_iso_curve(const gco::tcylinder* t, int direction, double value, int normalised,
                   int* type, void** curve) {
  if (!t || !t->curve || !t->curve->curve) return -1;
  double box[4];
  tcyl_param_box(t, box);
  if (direction == 1) {
    const double u = normalised == 1 ? box[0] + value * (box[2] - box[0]) : value;
    // The curve at fixed u is straight, so its points at the low and high v describe it fully.
    const double uv[4] = {u, box[1], u, box[3]};
    double p[6];
    if (eval_tcyl_points(t, 2, uv, p) != 0) return -1;
    return hand_back(two_point_string(p, p + 3), GCO_STRING, type, curve);
  }
  const gco::string* dir = (t->directrix && t->directrix->curve_type == GCO_STRING)
                               ? static_cast<const gco::string*>(t->directrix->curve)
                               : nullptr;
  // The v branch needs a directrix of exactly two points, and bounds that differ because their
  // difference is a divisor below.
  if (!dir || dir->nsections != 1 || !dir->sections || dir->sections[0].npoints != 2 ||
      !dir->sections[0].points || t->high_bound == t->low_bound)
    return -1;
  const double v = normalised == 1 ? box[1] + value * (box[3] - box[1]) : value;
  // The fraction is measured between the surface's bounds, whatever box the normalised value came
  // from. With bounds 0 and 10, v = 2.5 gives f = 0.25, a quarter of the way along the directrix.
  const double f = (v - t->low_bound) / (t->high_bound - t->low_bound);
  const double* D = dir->sections[0].points;
  double T[3];
  for (int i = 0; i < 3; ++i) T[i] = D[i] + f * (D[3 + i] - D[i]);
  void* src = t->curve->curve;
  switch (t->curve->curve_type) {
    case GCO_CONIC: {
      // Each case changes a copy of the generator, since the original still belongs to the
      // surface.
      gco::conic* c = copy_conic(reinterpret_cast<gco::conic**>(&src));
      if (!c) return -1;
      // The centre lives in the conic's frame: move it by the frame image of T.
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) c->vertex[j] += c->orient[i][j] * T[i];
      return hand_back(c, GCO_CONIC, type, curve);
    }
    case GCO_STRING: {
      gco::string* s = copy_string(reinterpret_cast<gco::string**>(&src));
      if (!s) return -1;
      for (int k = 0; k < s->nsections; ++k)
        for (int j = 0; j < s->sections[k].npoints; ++j)
          for (int i = 0; i < 3; ++i) s->sections[k].points[3 * j + i] += T[i];
      return hand_back(s, GCO_STRING, type, curve);
    }
    case GCO_PCURVE: {
      gco::pcurve* pc = copy_pcurve(reinterpret_cast<gco::pcurve**>(&src));
      if (!pc) return -1;
      // Control points are relative to the origin, so shifting the origin moves the whole curve.
      for (int i = 0; i < 3; ++i) pc->origin[i] += T[i];
      return hand_back(pc, GCO_PCURVE, type, curve);
    }
    default:
      return -1;
  }
}

int srev_iso_curve(const gco::srevolution* s, int direction, double value, int normalised,
                   int* type, void** curve) {
  if (!s || !s->curve || !s->curve->curve) return -1;
  const double* A;
  double a[3];
  if (axis_line(s, &A, a) != 0) return -1;
  double box[4];
  srev_param_box(s, box);
  if (direction == 1) {
    const double u = normalised == 1 ? box[0] + value * (box[2] - box[0]) : value;
    // The generator point is taken at angle 0, so that r, and with it the arc's zero direction,
    // matches v = 0. The arc can then use the surface's start and end angles unchanged.
    const double uv[2] = {u, 0.0};
    double G[3], F[3], rho, t;
    if (eval_srev_points(s, 1, uv, G) != 0) return -1;
    if (project_point_to_string(s->axis, G, F, &t, &rho) != 0) return -1;
    double r[3], w[3];
    for (int i = 0; i < 3; ++i) r[i] = 1000.0 * (G[i] - F[i]);
    if (vec_normalize(r) != 0 || vec_unit_cross(a, r, w, 1e-8) != 0) return -1;
    // The columns of m are the arc's x, y and z axes in world coordinates. The centre F is stored
    // in that same frame, hence the three dot products.
    const double m[9] = {r[0], w[0], a[0], r[1], w[1], a[1], r[2], w[2], a[2]};
    const double local[3] = {vec_dot(F, r), vec_dot(F, w), vec_dot(F, a)};
    return hand_back(create_conic(200, local, rho, s->start_angle, s->end_angle, m), GCO_CONIC,
                     type, curve);
  }
  const double v = normalised == 1 ? box[1] + value * (box[3] - box[1]) : value;
  const double half = 0.5;
  double G[3], F[3], rho, t;
  // This point only serves to set up a frame round the axis. The rotation by v comes out the same
  // for any generator point off the axis.
  if (eval_generator_curve(s->curve, 1, &half, 1, G) != 0) return -1;
  if (project_point_to_string(s->axis, G, F, &t, &rho) != 0) return -1;
  double r[3], w[3];
  vec_sub(G, F, r);
  if (vec_normalize(r) != 0 || vec_unit_cross(a, r, w, 1e-8) != 0) return -1;
  double T[9];
  axis_rotation(r, w, a, v, T);
  void* src = s->curve->curve;
  switch (s->curve->curve_type) {
    case GCO_STRING: {
      gco::string* st = copy_string(reinterpret_cast<gco::string**>(&src));
      if (!st) return -1;
      for (int k = 0; k < st->nsections; ++k)
        for (int j = 0; j < st->sections[k].npoints; ++j)
          turn_point(F, T, st->sections[k].points + 3 * j);
      return hand_back(st, GCO_STRING, type, curve);
    }
    case GCO_PCURVE: {
      gco::pcurve* pc = copy_pcurve(reinterpret_cast<gco::pcurve**>(&src));
      if (!pc) return -1;
      turn_point(F, T, pc->origin);
      // The origin turns about the axis as a point, but the control points are offsets from it and
      // get the rotation alone. Weights are not affected by a turn.
      for (int j = 0; j < pc->npoints; ++j) vec_mult_mat3(pc->points + 4 * j, T);
      // Samples in a cache would describe the curve before the turn, so they cannot be kept.
      if (pc->cache) free_pcurve_data(&pc->cache);
      return hand_back(pc, GCO_PCURVE, type, curve);
    }
    case GCO_CONIC: {
      gco::conic* c = copy_conic(reinterpret_cast<gco::conic**>(&src));
      if (!c) return -1;
      double M[9], centre[3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) M[3 * i + j] = c->orient[i][j];
      // The conic stores its centre in its own frame; it has to be in world coordinates before it
      // can be turned about the axis.
      mat3_mult_vec(M, c->vertex, centre);
      double Tt[9], NM[9];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) Tt[3 * i + j] = T[3 * j + i];
      // T acts on row vectors while the conic's axes are the columns of M, so the transpose of T
      // is applied from the left.
      mat3_multiply(Tt, M, NM);
      double Fc[3], d;
      if (project_point_to_string(s->axis, centre, Fc, &t, &d) != 0) {
        // The copy has not been handed over yet, so it must be freed here.
        free_conic(&c);
        return -1;
      }
      turn_point(Fc, T, centre);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c->orient[i][j] = NM[3 * i + j];
      // The turned centre goes back into the new frame by the transpose of NM, which is its
      // inverse because the axes are orthonormal.
      for (int j = 0; j < 3; ++j)
        c->vertex[j] = NM[j] * centre[0] + NM[3 + j] * centre[1] + NM[6 + j] * centre[2];
      return hand_back(c, GCO_CONIC, type, curve);
    }
    default:
      return -1;
  }
}

int get_surface_iso_curve(gco_block* block, int gco_id, int direction, double value,
                          int normalised, int* type, void** curve) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  // An empty slot, or one without a header or record, fails before its type is read.
  if (!slot || !slot->header || !slot->record) return -1;
  void* rec = slot->record;
  switch (slot->header->type) {
    case GCO_PSURFACE: {
      gco::pcurve* pc = nullptr;
      const int rc = psurface_iso_pcurve_by_kind(static_cast<gco::psurface*>(rec), direction,
                                                 value, normalised, &pc);
      if (rc != 0) return rc;
      return hand_back(pc, GCO_PCURVE, type, curve);
    }
    case GCO_TCYLINDER:
      return tcyl_iso_curve(static_cast<gco::tcylinder*>(rec), direction, value, normalised,
                            type, curve);
    case GCO_SREVOLUTION:
      return srev_iso_curve(static_cast<gco::srevolution*>(rec), direction, value, normalised,
                            type, curve);
    case GCO_RSURFACE: {
      gco::psurface* ps = nullptr;
      if (rsurface_to_psurface(static_cast<gco::rsurface*>(rec), &ps) != 0 || !ps) return -1;
      gco::pcurve* pc = nullptr;
      const int rc = psurface_iso_pcurve_by_kind(ps, direction, value, normalised, &pc);
      // The temporary psurface is freed before the result is checked, so neither outcome leaks it.
      free_psurface(&ps);
      if (rc != 0 || !pc) return -1;
      gco::string* line = nullptr;
      // At fixed u a ruled surface is straight between its two rails, so the pcurve is replaced by
      // a string when it is a line within 1e-5. If that conversion fails, the pcurve itself is
      // returned.
      if (direction == 1 && pcurve_to_line(pc, 1e-5, &line) == 0 && line) {
        free_pcurve(&pc);
        return hand_back(line, GCO_STRING, type, curve);
      }
      return hand_back(pc, GCO_PCURVE, type, curve);
    }
    case GCO_CYLINDER:
      return cylinder_iso_curve(static_cast<gco::cylinder*>(rec), direction, value, normalised,
                                type, curve);
    case GCO_CONE:
      return cone_iso_curve(static_cast<gco::cone*>(rec), direction, value, normalised, type,
                            curve);
    case GCO_SPHERE:
      return sphere_iso_curve(static_cast<gco::sphere*>(rec), direction, value, normalised, type,
                              curve);
    case GCO_TORUS:
      return torus_iso_curve(static_cast<gco::torus*>(rec), direction, value, normalised, type,
                             curve);
    default:
      return -1;
  }
}
