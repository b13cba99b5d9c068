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

// The knots of one direction: non-decreasing over a range, none inside repeated beyond the
// order. Where an interior knot reaches the order the surface ends and starts again, so the
// points either side must be one (a position break is refused); where it reaches the degree
// the surface is only position-continuous there: the first index of each such knot goes to
// `joins`, for the surface's own normals to be compared either side.
int check_knots(const double* knots, int n, int order, int dim, const double* pts,
                int stride_along, int stride_across, int count_across, std::vector<int>* joins) {
  const int p = order - 1;
  for (int i = 1; i < n + order; ++i)
    if (knots[i] < knots[i - 1]) return PSK_ERR_SURF_KNOTS;
  if (!(knots[order - 1] < knots[n])) return PSK_ERR_SURF_KNOTS;
  for (int k = order; k < n;) {
    int m = 1;
    while (k + m < n && knots[k + m] == knots[k]) ++m;
    if (knots[k] > knots[order - 1] && knots[k] < knots[n] && m >= p) {
      if (m > order) return PSK_ERR_SURF_REPEATED_KNOTS;
      if (m == order) {
        for (int j = 0; j < count_across; ++j) {
          auto at = [&](int i) { return pts + (size_t)dim * (i * stride_along + j * stride_across); };
          double gap[3], size = 0.0;
          for (int i = 0; i < 3; ++i) {
            gap[i] = at(k)[i] - at(k - 1)[i];
            size = std::max({size, std::fabs(at(k)[i]), std::fabs(at(k - 1)[i])});
          }
          if (len3(gap) > 1e-14 * size) return PSK_ERR_DISCONTINUOUS_SURFACE;
        }
      }
      joins->push_back(k);
    }
    k += m;
  }
  return 0;
}

// Basis functions of degree p on span i of the full knot vector T (T[i] < T[i + 1]) at t,
// which may be either end of the span, and their first derivatives: N and D for points
// i - p .. i.
void span_basis(const double* T, int i, int p, double t, std::vector<double>* N, std::vector<double>* D) {
  // Triangular table of the degrees 0 .. p (as the standard recurrence builds it).
  std::vector<double> ndu((size_t)(p + 1) * (p + 1)), left((size_t)p + 1), right((size_t)p + 1);
  auto at = [&](int r, int c) -> double& { return ndu[(size_t)r * (p + 1) + c]; };
  at(0, 0) = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[(size_t)j] = t - T[i + 1 - j];
    right[(size_t)j] = T[i + j] - t;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      at(j, r) = right[(size_t)r + 1] + left[(size_t)(j - r)];
      const double temp = at(r, j - 1) / at(j, r);
      at(r, j) = saved + right[(size_t)r + 1] * temp;
      saved = left[(size_t)(j - r)] * temp;
    }
    at(j, j) = saved;
  }
  N->assign((size_t)p + 1, 0.0);
  D->assign((size_t)p + 1, 0.0);
  for (int r = 0; r <= p; ++r) (*N)[(size_t)r] = at(r, p);
  for (int r = 0; r <= p; ++r) {
    const int k = i - p + r;
    double d = 0.0;
    if (r >= 1) d += at(r - 1, p - 1) / (T[k + p] - T[k]);
    if (r <= p - 1) d -= at(r, p - 1) / (T[k + p + 1] - T[k + 1]);
    (*D)[(size_t)r] = p * d;
  }
}

// The span of t inside the range of a full knot vector of n points and order `order`.
int span_of(const double* T, int n, int order, double t) {
  int i = order - 1;
  while (i + 1 < n && T[i + 1] <= t) ++i;
  return i;
}

// The unit normal Su x Sv of a kernel B-surface at (u, v), u taken on span iu of uk and v on
// span iv of vk; false where it vanishes (a collapsed side).
bool net_normal(const double* pts, int dim, int nu, int ou, int ov, const double* uk, const double* vk,
                int iu, int iv, double u, double v, double* n) {
  std::vector<double> Nu, Du, Nv, Dv;
  span_basis(uk, iu, ou - 1, u, &Nu, &Du);
  span_basis(vk, iv, ov - 1, v, &Nv, &Dv);
  double A[3] = {0, 0, 0}, Au[3] = {0, 0, 0}, Av[3] = {0, 0, 0}, W = 0, Wu = 0, Wv = 0;
  for (int b = 0; b < ov; ++b)
    for (int a = 0; a < ou; ++a) {
      const double* P = pts + (size_t)dim * ((size_t)(iv - ov + 1 + b) * nu + (iu - ou + 1 + a));
      const double w = dim == 4 ? P[3] : 1.0;
      const double f = Nu[(size_t)a] * Nv[(size_t)b], fu = Du[(size_t)a] * Nv[(size_t)b],
                   fv = Nu[(size_t)a] * Dv[(size_t)b];
      for (int c = 0; c < 3; ++c) {
        A[c] += f * w * P[c];
        Au[c] += fu * w * P[c];
        Av[c] += fv * w * P[c];
      }
      W += f * w, Wu += fu * w, Wv += fv * w;
    }
  if (!(W > 0.0)) return false;
  double su[3], sv[3], x[3];
  for (int c = 0; c < 3; ++c) {
    const double S = A[c] / W;
    su[c] = (Au[c] - Wu * S) / W;
    sv[c] = (Av[c] - Wv * S) / W;
  }
  cross3(su, sv, x);
  if (!(len3(x) > 1e-9 * len3(su) * len3(sv))) return false;
  return unit3(x, n);
}

// Across each join (a knot of multiplicity of the degree or more) the surface's own normals
// on the two spans that meet there must agree within the kernel's angular resolution,
// sampled inside every span across: the surface turns there, not merely its control net's
// rows, which may bend in the tangent plane of a smooth surface. transposed: the joins are
// v knots.
int check_join_normals(const double* pts, int dim, int nu, int nv, int ou, int ov, const double* uk,
                       const double* vk, const std::vector<int>& joins, bool transposed) {
  const double* T = transposed ? vk : uk;  // the knots of the joins
  const double* X = transposed ? uk : vk;  // the knots across
  const int n_along = transposed ? nv : nu;
  const int n_across = transposed ? nu : nv, o_across = transposed ? ou : ov;
  std::vector<double> across;
  for (int i = o_across - 1; i < n_across; ++i) {
    if (!(X[i + 1] > X[i])) continue;
    const int per = n_across > 100 ? 1 : 4;
    for (int k = 0; k < per; ++k) across.push_back(X[i] + (X[i + 1] - X[i]) * (k + 0.5) / per);
  }
  for (int k : joins) {
    int m = 1;
    while (k + m < n_along && T[k + m] == T[k]) ++m;
    const double t0 = T[k];
    for (double t : across) {
      const int is = span_of(X, n_across, o_across, t);
      double a[3], b[3], x[3];
      const bool ok_a = transposed ? net_normal(pts, dim, nu, ou, ov, uk, vk, is, k - 1, t, t0, a)
                                   : net_normal(pts, dim, nu, ou, ov, uk, vk, k - 1, is, t0, t, a);
      const bool ok_b = transposed ? net_normal(pts, dim, nu, ou, ov, uk, vk, is, k + m - 1, t, t0, b)
                                   : net_normal(pts, dim, nu, ou, ov, uk, vk, k + m - 1, is, t0, t, b);
      if (!ok_a || !ok_b) continue;
      cross3(a, b, x);
      if (dot3(a, b) <= 0.0 || len3(x) > PSK_ANGULAR_PRECISION) return PSK_ERR_DISCONTINUOUS_SURFACE;
    }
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
  std::vector<int> ujoins, vjoins;
  if (int e = check_knots(uk, nu, ou, dim, pts, 1, nu, nv, &ujoins)) return e;
  if (int e = check_knots(vk, nv, ov, dim, pts, nu, 1, nu, &vjoins)) return e;
  if (int e = check_join_normals(pts, dim, nu, nv, ou, ov, uk, vk, ujoins, false)) return e;
  if (int e = check_join_normals(pts, dim, nu, nv, ou, ov, uk, vk, vjoins, true)) return e;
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
  double f[3];
  if (int e = psk_surface_eval_of(g, k[0], k[1], f, nullptr, nullptr, nullptr)) return e;
  double best = std::hypot(p[0] - f[0], p[1] - f[1], p[2] - f[2]);
  auto descend = [&](double* at, double* foot_at, double* d_at, int steps) {
    double su[3], sv[3];
    if (psk_surface_eval_of(g, at[0], at[1], foot_at, su, sv, nullptr)) return;
    *d_at = std::hypot(p[0] - foot_at[0], p[1] - foot_at[1], p[2] - foot_at[2]);
    for (int it = 0; it < steps && *d_at > 0.0; ++it) {
      const double r[3] = {p[0] - foot_at[0], p[1] - foot_at[1], p[2] - foot_at[2]};
      const double a = dot3(su, su), b = dot3(su, sv), c = dot3(sv, sv);
      const double det = a * c - b * b;
      if (!(det > 1e-24 * a * c)) break;
      const double ru = dot3(r, su), rv = dot3(r, sv);
      double t[2] = {at[0] + (c * ru - b * rv) / det, at[1] + (a * rv - b * ru) / det};
      for (int d = 0; d < 2; ++d) t[d] = std::min(std::max(t[d], box[2 * d]), box[2 * d + 1]);
      double f2[3], su2[3], sv2[3];
      if (psk_surface_eval_of(g, t[0], t[1], f2, su2, sv2, nullptr)) break;
      const double d2 = std::hypot(p[0] - f2[0], p[1] - f2[1], p[2] - f2[2]);
      if (!(d2 < *d_at)) break;
      *d_at = d2;
      at[0] = t[0], at[1] = t[1];
      for (int i = 0; i < 3; ++i) foot_at[i] = f2[i], su[i] = su2[i], sv[i] = sv2[i];
    }
  };
  descend(k, f, &best, 4);
  // geometry/ projects onto the turn or sweep of the whole basis curve of a trimmed
  // generator; a point it places on the part left out has its foot clamped to the box's
  // edge, far off. The foot is then looked for from seeds across the surface's own box.
  if (best > 1e-9 && (g.type == PSK_SURF_SPUN || g.type == PSK_SURF_SWEPT) && !g.basis.empty() &&
      g.basis[0]->type == PSK_CURVE_TRIMMED) {
    constexpr int kSeeds = 8;
    for (int i = 0; i <= kSeeds; ++i)
      for (int j = 0; j <= kSeeds; ++j) {
        double at[2] = {box[0] + (box[1] - box[0]) * i / kSeeds, box[2] + (box[3] - box[2]) * j / kSeeds};
        double f2[3] = {0, 0, 0}, d2 = HUGE_VAL;  // set only where the descent improves on d2
        descend(at, f2, &d2, 40);
        if (d2 < best) {
          best = d2;
          k[0] = at[0], k[1] = at[1];
          for (int c = 0; c < 3; ++c) f[c] = f2[c];
        }
      }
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
