// Surfaces: derived records, the kernel's uv and normals, boxes, evaluation, projection and
// moved definitions. The conventions are those of geom/surface_internal.h.

#include <algorithm>
#include <cmath>
#include <vector>

#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kUnbounded = 1000.0;  // metres: the box of an unbounded direction

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double len3(const double* a) { return std::sqrt(dot3(a, a)); }
void cross3(const double* a, const double* b, double* o) {
  o[0] = a[1] * b[2] - a[2] * b[1];
  o[1] = a[2] * b[0] - a[0] * b[2];
  o[2] = a[0] * b[1] - a[1] * b[0];
}
// Unit copy of a; false when a has no length worth a direction.
bool unit3(const double* a, double* o) {
  const double l = len3(a);
  if (!(l > 1e-12) || !std::isfinite(l)) return false;
  for (int i = 0; i < 3; ++i) o[i] = a[i] / l;
  return true;
}

// The world axis least aligned with unit n (the first on a tie), made perpendicular to n.
void reference_direction(const double* n, double* x) {
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(n[i]) < std::fabs(n[k])) k = i;
  double e[3] = {0.0, 0.0, 0.0};
  e[k] = 1.0;
  const double d = dot3(e, n);
  double t[3];
  for (int i = 0; i < 3; ++i) t[i] = e[i] - d * n[i];
  unit3(t, x);
}

bool finite_all(const std::vector<double>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

int store(psk_geom* g, int gco_type, void* record) {
  if (!record) return PSK_ERR_BAD_TOKEN;
  g->gco_id = psk_store_record(g, gco_type, record);
  return g->gco_id < 0 ? PSK_ERR_OUT_OF_MEMORY : 0;
}

int derive_plane(psk_geom* g) {
  const double* r = g->reals.data();
  double n[3], x[3], y[3];
  if (!unit3(r + 3, n)) return PSK_ERR_BAD_TOKEN;
  reference_direction(n, x);
  cross3(n, x, y);
  const double org[3] = {r[0] * PSK_MM_PER_M, r[1] * PSK_MM_PER_M, r[2] * PSK_MM_PER_M};
  return store(g, GCO_PLANE, create_plane(2500, n[0], n[1], n[2], -dot3(n, org), org, x, y));
}

int derive_axial(psk_geom* g) {
  const double* r = g->reals.data();
  double a[3], x[3];
  if (!unit3(r + 3, a)) return PSK_ERR_BAD_TOKEN;
  reference_direction(a, x);
  const double c[3] = {r[0] * PSK_MM_PER_M, r[1] * PSK_MM_PER_M, r[2] * PSK_MM_PER_M};
  switch (g->type) {
    case PSK_SURF_CYLINDER:
      if (!(r[6] > 0.0)) return PSK_ERR_SURF_RADIUS;
      return store(g, GCO_CYLINDER, create_cylinder(3000, r[6] * PSK_MM_PER_M, c, x, a));
    case PSK_SURF_CONE:
      if (!(r[6] >= 0.0)) return PSK_ERR_SURF_RADIUS;
      if (!(std::fabs(r[7]) > 1e-9) || !(std::fabs(r[7]) < kPi / 2 - 1e-9))
        return PSK_ERR_SURF_ANGLE;
      // The kernel's angle is the GCO cone angle with its sign changed.
      return store(g, GCO_CONE, create_cone(3100, r[6] * PSK_MM_PER_M, -r[7], c, x, a));
    default:  // torus
      if (r[6] == 0.0 && r[7] == 0.0) return PSK_ERR_SURF_RADII_BOTH_0;
      // A major radius below the minor one makes a self-crossing torus: positive, its outer
      // (apple) part; negative, its inner (lemon) part, which needs |major| < minor.
      if (!(r[7] > 0.0) || r[6] == 0.0 || !(r[6] > -r[7])) return PSK_ERR_SURF_RADIUS;
      return store(g, GCO_TORUS,
                   create_torus(3300, r[6] * PSK_MM_PER_M, r[7] * PSK_MM_PER_M, c, x, a));
  }
}

int derive_sphere(psk_geom* g) {
  const double* r = g->reals.data();
  if (!(r[3] > 0.0)) return PSK_ERR_SURF_RADIUS;
  const double c[3] = {r[0] * PSK_MM_PER_M, r[1] * PSK_MM_PER_M, r[2] * PSK_MM_PER_M};
  const double x[3] = {1.0, 0.0, 0.0}, z[3] = {0.0, 0.0, 1.0};
  return store(g, GCO_SPHERE, create_sphere(3200, r[3] * PSK_MM_PER_M, c, x, z));
}

// Interior knots of multiplicity >= order - 1 in one direction: a position break is
// refused, a tangent break too (the net's lines through the interpolated point must go on
// straight in every row or column). A bend is a break only when the kernel can resolve
// it: over the shorter leg it turns the net by more than the session precision. (Swept
// surfaces that other systems approximate piecewise bend by a fraction of a microradian
// at the joins.)
int check_knot_breaks(const double* knots, int n, int order, int dim, const double* pts,
                      int stride_along, int stride_across, int count_across) {
  const int p = order - 1;
  for (int i = 1; i < n + order; ++i)
    if (knots[i] < knots[i - 1]) return PSK_ERR_SURF_KNOTS;
  if (!(knots[order - 1] < knots[n])) return PSK_ERR_SURF_KNOTS;
  for (int k = order; k < n;) {
    int m = 1;
    while (k + m < n && knots[k + m] == knots[k]) ++m;
    if (knots[k] > knots[order - 1] && knots[k] < knots[n] && m >= p) {
      if (m > order) return PSK_ERR_SURF_REPEATED_KNOTS;
      // Multiplicity p: the surface passes through point k - 1; order: it ends there and
      // starts again at point k, which must be the same point.
      const int l0 = k - 2, l1 = k - 1, r0 = m == p ? k - 1 : k, r1 = r0 + 1;
      for (int j = 0; j < count_across; ++j) {
        auto at = [&](int i) { return pts + (size_t)dim * (i * stride_along + j * stride_across); };
        double a[3], b[3], gap[3], size = 0.0;
        for (int i = 0; i < 3; ++i) {
          a[i] = at(l1)[i] - at(l0)[i];
          b[i] = at(r1)[i] - at(r0)[i];
          gap[i] = at(r0)[i] - at(l1)[i];
          size = std::max({size, std::fabs(at(l0)[i]), std::fabs(at(l1)[i]), std::fabs(at(r1)[i])});
        }
        if (len3(gap) > 1e-14 * size) return PSK_ERR_DISCONTINUOUS_SURFACE;
        const double la = len3(a), lb = len3(b);
        if (la == 0.0 || lb == 0.0) continue;  // a collapsed side has no tangent to break
        double x[3];
        cross3(a, b, x);
        const double sine = len3(x) / (la * lb);
        if (dot3(a, b) <= 0.0 || (sine > 1e-7 && sine * std::min(la, lb) > PSK_SESSION_PRECISION))
          return PSK_ERR_DISCONTINUOUS_SURFACE;
      }
    }
    k += m;
  }
  return 0;
}

int derive_bsurface(psk_geom* g) {
  if (g->ints.size() != 5 || !g->refs.empty()) return PSK_ERR_BAD_LIST_INDEX;
  const int dim = g->ints[0], ou = g->ints[1], ov = g->ints[2], nu = g->ints[3], nv = g->ints[4];
  if (dim != 3 && dim != 4) return PSK_ERR_BAD_TOKEN;
  if (ou < 2 || ov < 2) return PSK_ERR_SURF_ORDER;
  if (ou > 50 || ov > 50 || nu > 32767 || nv > 32767) return PSK_ERR_BAD_TOKEN;
  if (nu < ou || nv < ov) return PSK_ERR_SURF_POINTS;
  const size_t npts = (size_t)dim * nu * nv;
  if (g->reals.size() != npts + (size_t)(nu + ou) + (size_t)(nv + ov))
    return PSK_ERR_BAD_LIST_INDEX;
  const double* pts = g->reals.data();
  const double* uk = pts + npts;
  const double* vk = uk + nu + ou;
  if (dim == 4)
    for (size_t i = 0; i < (size_t)nu * nv; ++i)
      if (!(pts[4 * i + 3] > 0.0)) return PSK_ERR_BAD_TOKEN;
  if (int e = check_knot_breaks(uk, nu, ou, dim, pts, 1, nu, nv)) return e;
  if (int e = check_knot_breaks(vk, nv, ov, dim, pts, nu, 1, nu)) return e;
  std::vector<double> net((size_t)4 * nu * nv);
  for (size_t i = 0; i < (size_t)nu * nv; ++i) {
    for (int k = 0; k < 3; ++k) net[4 * i + k] = pts[dim * i + k] * PSK_MM_PER_M;
    net[4 * i + 3] = dim == 4 ? pts[4 * i + 3] : 1.0;
  }
  const double origin[3] = {0.0, 0.0, 0.0};
  // The record keeps the full vectors less their first and last knots.
  return store(g, GCO_PSURFACE,
               create_psurface(802, ou - 1, ov - 1, nu, nv, net.data(), 0.0, uk + 1, vk + 1, origin,
                               0, 0, dim == 4 ? 1 : 0, 0, 0, 0, 0));
}

const gco_slot* derived_slot(const psk_geom& g) {
  return gco_slot_at(const_cast<gco_block*>(&g.block), g.gco_id);
}

// Kernel unit normal from the derived record's partials at derived (U, V).
int analytic_normal(const psk_geom& g, double U, double V, const double* su, const double* sv,
                    double* n) {
  const gco_slot* s = derived_slot(g);
  double x[3];
  cross3(su, sv, x);
  switch (g.type) {
    case PSK_SURF_PLANE:
      return unit3(g.reals.data() + 3, n) ? 0 : PSK_ERR_BAD_TOKEN;
    case PSK_SURF_CYLINDER:
    case PSK_SURF_CONE:
    case PSK_SURF_SPHERE:
    case PSK_SURF_TORUS: {
      // Closed forms: defined at apexes and poles where Su x Sv vanishes.
      const double *X = nullptr, *A = nullptr;
      double ca = 1.0, sa = 0.0, radial_sign = 1.0;
      if (g.type == PSK_SURF_CYLINDER) {
        auto* c = static_cast<const gco::cylinder*>(s->record);
        X = c->ref_axis, A = c->axis;
        ca = 1.0, sa = 0.0;
        double e[3];
        double Y[3];
        cross3(A, X, Y);
        for (int i = 0; i < 3; ++i) e[i] = std::cos(V) * X[i] + std::sin(V) * Y[i];
        for (int i = 0; i < 3; ++i) n[i] = e[i];
        return 0;
      }
      if (g.type == PSK_SURF_CONE) {
        auto* c = static_cast<const gco::cone*>(s->record);
        X = c->ref_axis, A = c->axis;
        ca = std::cos(c->angle), sa = std::sin(c->angle);
        if (c->radius + U * sa < 0.0) radial_sign = -1.0;
      } else if (g.type == PSK_SURF_SPHERE) {
        auto* c = static_cast<const gco::sphere*>(s->record);
        X = c->ref_axis, A = c->axis;
        ca = std::cos(U), sa = -std::sin(U);
      } else {
        auto* c = static_cast<const gco::torus*>(s->record);
        X = c->ref_axis, A = c->axis;
        ca = std::cos(U), sa = -std::sin(U);
        if (c->major_radius + c->minor_radius * std::cos(U) < 0.0) radial_sign = -1.0;
      }
      double Y[3];
      cross3(A, X, Y);
      for (int i = 0; i < 3; ++i) {
        const double e = std::cos(V) * X[i] + std::sin(V) * Y[i];
        n[i] = radial_sign * (ca * e - sa * A[i]);
      }
      return unit3(n, n) ? 0 : PSK_ERR_BAD_GEOMETRY;
    }
    default:
      return unit3(x, n) ? 0 : PSK_ERR_BAD_GEOMETRY;
  }
}

}  // namespace

int psk_derive_surface(psk_geom* g) {
  if (g->cls != PSK_CLASS_SURFACE) return PSK_ERR_WRONG_CLASS;
  if (!finite_all(g->reals)) return PSK_ERR_BAD_TOKEN;
  const size_t nr = g->reals.size();
  const bool plain = g->ints.empty() && g->refs.empty();
  switch (g->type) {
    case PSK_SURF_PLANE:
      if (!plain || nr != 6) return PSK_ERR_BAD_LIST_INDEX;
      return derive_plane(g);
    case PSK_SURF_CYLINDER:
      if (!plain || nr != 7) return PSK_ERR_BAD_LIST_INDEX;
      return derive_axial(g);
    case PSK_SURF_CONE:
    case PSK_SURF_TORUS:
      if (!plain || nr != 8) return PSK_ERR_BAD_LIST_INDEX;
      return derive_axial(g);
    case PSK_SURF_SPHERE:
      if (!plain || nr != 4) return PSK_ERR_BAD_LIST_INDEX;
      return derive_sphere(g);
    case PSK_SURF_BSPLINE:
      return derive_bsurface(g);
    case PSK_SURF_SWEPT:
    case PSK_SURF_SPUN:
      return psk_derive_swept_surface(g);
    default:
      return PSK_ERR_BAD_TOKEN;
  }
}

int psk_surface_uv_map(const psk_geom& g, psk_uv_map* map) {
  *map = psk_uv_map{};
  switch (g.type) {
    case PSK_SURF_PLANE:
      map->su = map->sv = PSK_MM_PER_M;
      return 0;
    case PSK_SURF_CYLINDER:
    case PSK_SURF_CONE:
      map->su = PSK_MM_PER_M;
      return 0;
    case PSK_SURF_SPHERE:
    case PSK_SURF_TORUS:
    case PSK_SURF_BSPLINE:
      return 0;
    case PSK_SURF_SWEPT:
    case PSK_SURF_SPUN:
      return psk_swept_uv_map(g, map);
    default:
      return PSK_ERR_WRONG_CLASS;
  }
}

int psk_surface_normal_reversed(const psk_geom& g) {
  return g.type == PSK_SURF_CYLINDER || g.type == PSK_SURF_CONE || g.type == PSK_SURF_SPHERE ||
         g.type == PSK_SURF_TORUS;
}

int psk_surface_box_of(const psk_geom& g, double box[4]) {
  const double* r = g.reals.data();
  switch (g.type) {
    case PSK_SURF_PLANE:
      box[0] = box[2] = -kUnbounded;
      box[1] = box[3] = kUnbounded;
      return 0;
    case PSK_SURF_CYLINDER:
      box[0] = -kUnbounded, box[1] = kUnbounded, box[2] = 0.0, box[3] = kTwoPi;
      return 0;
    case PSK_SURF_CONE: {
      // One nappe: from the apex (slant -r / sin(gco angle)) away from it.
      const double sa = std::sin(-r[7]);
      const double apex = -r[6] / sa;
      if (sa > 0.0)
        box[0] = apex, box[1] = kUnbounded;
      else
        box[0] = -kUnbounded, box[1] = apex;
      box[2] = 0.0, box[3] = kTwoPi;
      return 0;
    }
    case PSK_SURF_SPHERE:
      box[0] = -kPi / 2, box[1] = kPi / 2, box[2] = 0.0, box[3] = kTwoPi;
      return 0;
    case PSK_SURF_TORUS: {
      const gco_slot* s = derived_slot(g);
      double b[4];
      torus_param_box(static_cast<const gco::torus*>(s->record), b);
      box[0] = b[0], box[1] = b[2], box[2] = b[1], box[3] = b[3];
      return 0;
    }
    case PSK_SURF_BSPLINE: {
      const int ou = g.ints[1], ov = g.ints[2], nu = g.ints[3], nv = g.ints[4];
      const double* uk = r + (size_t)g.ints[0] * nu * nv;
      const double* vk = uk + nu + ou;
      box[0] = uk[ou - 1], box[1] = uk[nu], box[2] = vk[ov - 1], box[3] = vk[nv];
      return 0;
    }
    case PSK_SURF_SWEPT:
    case PSK_SURF_SPUN:
      return psk_swept_box(g, box);
    default:
      return PSK_ERR_WRONG_CLASS;
  }
}

int psk_surface_eval_of(const psk_geom& g, double u, double v, double p[3], double du[3],
                        double dv[3], double normal[3]) {
  if (!std::isfinite(u) || !std::isfinite(v)) return PSK_ERR_BAD_TOKEN;
  psk_uv_map m;
  if (int e = psk_surface_uv_map(g, &m)) return e;
  const double U = m.su * u + m.ou, V = m.sv * v + m.ov;
  double uv[2] = {U, V}, out[9];
  if (g.type == PSK_SURF_SWEPT || g.type == PSK_SURF_SPUN) {
    // From the curve's own evaluation: a line's record reaches 1000 m, too coarse here.
    if (int e = psk_swept_eval(g, u, v, out)) return e;
    for (int i = 0; i < 3; ++i) {
      if (p) p[i] = out[i];
      if (du) du[i] = out[3 + i];
      if (dv) dv[i] = out[6 + i];
    }
    if (!normal) return 0;
    double x[3];
    cross3(out + 3, out + 6, x);
    if (unit3(x, normal)) return 0;
  } else {
    if (eval_surface_points_derivs(const_cast<gco_block*>(&g.block), g.gco_id, 1, uv, out) != 0)
      return PSK_ERR_BAD_GEOMETRY;
    for (int i = 0; i < 3; ++i) {
      if (p) p[i] = out[i] / PSK_MM_PER_M;
      if (du) du[i] = out[3 + i] * m.su / PSK_MM_PER_M;
      if (dv) dv[i] = out[6 + i] * m.sv / PSK_MM_PER_M;
    }
    if (!normal) return 0;
    if (analytic_normal(g, U, V, out + 3, out + 6, normal) == 0) {
      if (g.type != PSK_SURF_PLANE && !psk_surface_normal_reversed(g) && (m.su < 0) != (m.sv < 0))
        for (int i = 0; i < 3; ++i) normal[i] = -normal[i];
      return 0;
    }
  }
  // A collapsed point of a free-form surface: the normal of a point just inside.
  double box[4];
  if (psk_surface_box_of(g, box)) return PSK_ERR_BAD_GEOMETRY;
  const double eu = 1e-7 * (box[1] - box[0]), ev = 1e-7 * (box[3] - box[2]);
  const double uu = u + (u - box[0] < box[1] - u ? eu : -eu);
  const double vv = v + (v - box[2] < box[3] - v ? ev : -ev);
  double su2[3], sv2[3], x[3];
  if (psk_surface_eval_of(g, uu, vv, nullptr, su2, sv2, nullptr)) return PSK_ERR_BAD_GEOMETRY;
  cross3(su2, sv2, x);
  return unit3(x, normal) ? 0 : PSK_ERR_BAD_GEOMETRY;
}

void psk_surface_wraps(const psk_geom& g, const double box[4], bool* pu, bool* pv) {
  const double full = kTwoPi - 1e-9;
  *pv = g.type == PSK_SURF_CYLINDER || g.type == PSK_SURF_CONE || g.type == PSK_SURF_SPHERE ||
        g.type == PSK_SURF_TORUS || g.type == PSK_SURF_SPUN;
  *pu = g.type == PSK_SURF_TORUS && box[1] - box[0] > full;
  if ((g.type == PSK_SURF_SWEPT || g.type == PSK_SURF_SPUN) && !g.basis.empty()) {
    const psk_geom& c = *g.basis[0];
    const psk_geom& b = c.type == PSK_CURVE_TRIMMED && !c.basis.empty() ? *c.basis[0] : c;
    *pu = (b.type == PSK_CURVE_CIRCLE || b.type == PSK_CURVE_ELLIPSE);
  }
}

int psk_surface_periodic(const psk_geom& g, const double box[4], bool* pu, bool* pv) {
  psk_surface_wraps(g, box, pu, pv);
  const double full = kTwoPi - 1e-9;
  *pu = *pu && box[1] - box[0] > full;
  *pv = *pv && box[3] - box[2] > full;
  return 0;
}

int psk_surface_project_of(const psk_geom& g, const double p[3], double uv[2], double foot[3],
                           double* dist) {
  psk_uv_map m;
  if (int e = psk_surface_uv_map(g, &m)) return e;
  const double q[3] = {p[0] * PSK_MM_PER_M, p[1] * PSK_MM_PER_M, p[2] * PSK_MM_PER_M};
  double res[9], d_uv[2] = {0.0, 0.0};
  if (project_point_to_surface(q, const_cast<gco_block*>(&g.block), g.gco_id, 1e-6, 0, 1, res,
                               d_uv) != 0)
    return PSK_ERR_BAD_GEOMETRY;
  double k[2] = {(d_uv[0] - m.ou) / m.su, (d_uv[1] - m.ov) / m.sv};
  double box[4];
  if (psk_surface_box_of(g, box)) return PSK_ERR_BAD_GEOMETRY;
  // Angles come back in any turn: bring them into the box, then clamp what is left.
  bool wraps[2];
  psk_surface_wraps(g, box, &wraps[0], &wraps[1]);
  for (int d = 0; d < 2; ++d) {
    const double lo = box[2 * d], hi = box[2 * d + 1];
    if (wraps[d]) {
      k[d] = std::fmod(k[d] - lo, kTwoPi);
      if (k[d] < 0.0) k[d] += kTwoPi;
      k[d] += lo;
      // Past the end of a part turn: the nearer end.
      if (k[d] > hi && k[d] - hi > lo + kTwoPi - k[d]) k[d] -= kTwoPi;
    }
    if (k[d] < lo) k[d] = lo;
    if (k[d] > hi) k[d] = hi;
  }
  // geometry/'s iterations stop at 1e-6 mm; a few Gauss-Newton steps in kernel units take
  // the foot to the rounding of the evaluation, kept only while they bring it nearer.
  double f[3], su[3], sv[3];
  if (int e = psk_surface_eval_of(g, k[0], k[1], f, su, sv, nullptr)) return e;
  double best = std::hypot(p[0] - f[0], p[1] - f[1], p[2] - f[2]);
  for (int it = 0; it < 4 && best > 0.0; ++it) {
    const double r[3] = {p[0] - f[0], p[1] - f[1], p[2] - f[2]};
    const double a = dot3(su, su), b = dot3(su, sv), c = dot3(sv, sv);
    const double det = a * c - b * b;
    if (!(det > 1e-24 * a * c)) break;
    const double ru = dot3(r, su), rv = dot3(r, sv);
    double t[2] = {k[0] + (c * ru - b * rv) / det, k[1] + (a * rv - b * ru) / det};
    for (int d = 0; d < 2; ++d) t[d] = std::min(std::max(t[d], box[2 * d]), box[2 * d + 1]);
    double f2[3], su2[3], sv2[3];
    if (psk_surface_eval_of(g, t[0], t[1], f2, su2, sv2, nullptr)) break;
    const double d2 = std::hypot(p[0] - f2[0], p[1] - f2[1], p[2] - f2[2]);
    if (!(d2 < best)) break;
    best = d2;
    k[0] = t[0], k[1] = t[1];
    for (int i = 0; i < 3; ++i) f[i] = f2[i], su[i] = su2[i], sv[i] = sv2[i];
  }
  if (uv) uv[0] = k[0], uv[1] = k[1];
  if (foot)
    for (int i = 0; i < 3; ++i) foot[i] = f[i];
  if (dist) {
    double d[3] = {p[0] - f[0], p[1] - f[1], p[2] - f[2]};
    *dist = len3(d);
  }
  return 0;
}

static const psk_geom* surface_of(int tag, int* err) {
  const psk_geom* g = psk_geom_of(tag, err);
  if (!g) return nullptr;
  if (g->cls != PSK_CLASS_SURFACE) {
    *err = PSK_ERR_WRONG_CLASS;
    return nullptr;
  }
  return g;
}

int psk_surface_box(int tag, double box[4]) {
  int err = 0;
  const psk_geom* g = surface_of(tag, &err);
  return g ? psk_surface_box_of(*g, box) : err;
}

int psk_surface_eval(int tag, double u, double v, double p[3], double du[3], double dv[3],
                     double normal[3]) {
  int err = 0;
  const psk_geom* g = surface_of(tag, &err);
  return g ? psk_surface_eval_of(*g, u, v, p, du, dv, normal) : err;
}

int psk_surface_project(int tag, const double p[3], double uv[2], double foot[3], double* dist) {
  int err = 0;
  const psk_geom* g = surface_of(tag, &err);
  return g ? psk_surface_project_of(*g, p, uv, foot, dist) : err;
}

int psk_transform_surface_def(const psk_geom& g, const double m[16], std::vector<int>* ints,
                              std::vector<double>* reals) {
  *ints = g.ints;
  *reals = g.reals;
  const double L[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
  const double col0[3] = {L[0], L[3], L[6]};
  const double s = len3(col0);
  if (!(s > 0.0) || !std::isfinite(s)) return PSK_ERR_BAD_TOKEN;
  auto point = [&](double* q) {
    double o[3];
    for (int i = 0; i < 3; ++i)
      o[i] = L[3 * i] * q[0] + L[3 * i + 1] * q[1] + L[3 * i + 2] * q[2] + m[4 * i + 3];
    for (int i = 0; i < 3; ++i) q[i] = o[i];
  };
  auto direction = [&](double* q) {
    double o[3];
    for (int i = 0; i < 3; ++i) o[i] = L[3 * i] * q[0] + L[3 * i + 1] * q[1] + L[3 * i + 2] * q[2];
    for (int i = 0; i < 3; ++i) q[i] = o[i] / s;
  };
  double* r = reals->data();
  switch (g.type) {
    case PSK_SURF_PLANE:
      point(r);
      direction(r + 3);
      return 0;
    case PSK_SURF_CYLINDER:
      point(r);
      direction(r + 3);
      r[6] *= s;
      return 0;
    case PSK_SURF_CONE:
      point(r);
      direction(r + 3);
      r[6] *= s;
      return 0;
    case PSK_SURF_SPHERE:
      point(r);
      r[3] *= s;
      return 0;
    case PSK_SURF_TORUS:
      point(r);
      direction(r + 3);
      r[6] *= s;
      r[7] *= s;
      return 0;
    case PSK_SURF_BSPLINE: {
      const int dim = g.ints[0];
      const size_t n = (size_t)g.ints[3] * g.ints[4];
      for (size_t i = 0; i < n; ++i) point(r + dim * i);
      return 0;
    }
    case PSK_SURF_SWEPT:
      direction(r);
      for (int i = 0; i < 3; ++i) r[i] *= s;
      return 0;
    case PSK_SURF_SPUN:
      point(r);
      direction(r + 3);
      return 0;
    default:
      return PSK_ERR_WRONG_CLASS;
  }
}
