/*
 * Builds curve and surface records for tests and files the surfaces in a block that frees them at
 * the end. Curves are made first, wrapped by gen() and passed to the tabulated, revolved or ruled
 * builders, which free the generators they receive. Each add function returns the slot index that
 * the evaluators and record() take.
 */
#include "support/surface_fixtures.h"

#include <cmath>

#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/plane.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "geometry/curves/curve_eval.h"

namespace surftest {

surface_block::~surface_block() { free_gco_block(&b); }

int surface_block::add(int type, void* record) {
  if (b.count >= b.capacity) grow_gco_block(&b, 1);
  const int id = b.count++;
  // The reference is taken after any growth, so it cannot point into an array that growing
  // replaced.
  gco_slot& s = b.slots[id];
  s.id = 1000 + id;  // a source id, never the slot's index
  s.header = create_entity_header(601, type);
  s.record = record;
  return id;
}

int surface_block::put(int type, void* record, char realm, int owner, char sub) {
  const int id = add(type, record);
  entity_header* h = b.slots[id].header;
  h->realm = realm;
  h->realm_id = owner;
  h->subordinate = sub;
  return id;
}

gco::string* line(const double* a, const double* b) {
  const double p[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({gco::string_item{301, 2, p}, gco::string_item{304, 0, nullptr}});
}

// The item's count is in points, not doubles, and integer division drops an incomplete last
// triple: 7 doubles give 2 points.
gco::string* polyline(const std::vector<double>& xyz) {
  return create_string({gco::string_item{301, (int)xyz.size() / 3, xyz.data()},
                        gco::string_item{304, 0, nullptr}});
}

// The centre is stored in the arc's own frame, whose axes x, y and x cross y are the columns of m.
// Using the transpose as the inverse needs x and y to be unit and perpendicular. With x = (0.6,
// 0.8, 0), y = (0, 0, 1) and c = (1, -2, 0.5), the third axis is (0.8, -0.6, 0) and local is (-1,
// 0.5, 2).
gco::conic* arc(const double* c, double r, const double* x, const double* y, double a0,
                double a1) {
  double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
  const double m[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  // Centre in the frame: M^T c.
  const double local[3] = {x[0] * c[0] + x[1] * c[1] + x[2] * c[2],
                           y[0] * c[0] + y[1] * c[1] + y[2] * c[2],
                           z[0] * c[0] + z[1] * c[1] + z[2] * c[2]};
  return create_conic(200, local, r, a0, a1, m);
}

gco::pcurve* nurbs(int degree, const std::vector<double>& xyzw, const std::vector<double>& knots,
                   int rational, const double* origin) {
  const double zero[3] = {0, 0, 0};
  // The extent is the whole knot range, so knots must not be empty: {0, 0, 0, 2, 5, 5, 5} gives 0
  // to 5.
  const double ext[2] = {knots.front(), knots.back()};
  return create_pcurve(702, degree, (int)xyzw.size() / 4, xyzw.data(), knots.data(),
                       origin ? origin : zero, 0, ext, 0, rational, 0, 0, 0);
}

// The curve is freed once the generator has been built from it, so the caller's pointer is dead
// afterwards.
gco::generator* gen(int type, void* curve) {
  gco::generator* g = create_generator(1200, type, &curve);
  free_curve(type, &curve);
  return g;
}

// A null curve is accepted, and a type other than conic, string or pcurve is left untouched.
void free_curve(int type, void** curve) {
  if (!*curve) return;
  if (type == GCO_CONIC) free_conic(reinterpret_cast<gco::conic**>(curve));
  else if (type == GCO_STRING) free_string(reinterpret_cast<gco::string**>(curve));
  else if (type == GCO_PCURVE) free_pcurve(reinterpret_cast<gco::pcurve**>(curve));
}

int add_cylinder(surface_block& sb, double r, const double* c, const double* x, const double* z) {
  return sb.add(GCO_CYLINDER, create_cylinder(3000, r, c, x, z));
}
int add_cone(surface_block& sb, double r, double angle, const double* c, const double* x,
             const double* z) {
  return sb.add(GCO_CONE, create_cone(3100, r, angle, c, x, z));
}
int add_sphere(surface_block& sb, double r, const double* c, const double* x, const double* z) {
  return sb.add(GCO_SPHERE, create_sphere(3200, r, c, x, z));
}
int add_torus(surface_block& sb, double R, double r, const double* c, const double* x,
              const double* z) {
  return sb.add(GCO_TORUS, create_torus(3300, R, r, c, x, z));
}
analytic_family add_analytic_family(surface_block& sb) {
  analytic_family f;
  f.cyl = add_cylinder(sb, 2.0, f.C, f.X, f.Z);
  f.cone = add_cone(sb, 1.5, 0.4, f.C, f.X, f.Z);
  f.sph = add_sphere(sb, 3.0, f.C, f.X, f.Z);
  f.tor = add_torus(sb, 4.0, 1.0, f.C, f.X, f.Z);
  f.skew = add_torus(sb, 4.0, 1.0, f.C, f.X, f.Z);
  // The record is altered after creation, so create_torus still receives a square frame. The
  // reference axis becomes (0.6, 0.8, 0.001), no longer perpendicular to (0, 0, 1).
  static_cast<gco::torus*>(sb.record(f.skew))->ref_axis[2] = 1e-3;
  return f;
}
// The unit normal is u cross v, and d makes n . p + d = 0 at org. Parallel or zero u and v would
// divide by zero. With org (1, -2, 0.5), u (1, 0, 0.2) and v (0, 1, 0), n is about (-0.196, 0,
// 0.981) and d about -0.294.
int add_plane(surface_block& sb, const double* org, const double* u, const double* v) {
  double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& x : n) x /= len;
  const double d = -(n[0] * org[0] + n[1] * org[1] + n[2] * org[2]);
  return sb.add(GCO_PLANE, create_plane(2500, n[0], n[1], n[2], d, org, u, v));
}
int add_tcylinder(surface_block& sb, double low, double high, const double* d0, const double* d1,
                  gco::generator* curve) {
  void* dir = line(d0, d1);
  // This pointer is borrowed: the generator still owns the curve, so it is released through
  // free_generator alone, after the surface has been created.
  void* c = curve->curve;
  gco::tcylinder* t = create_tcylinder(1100, low, high, GCO_STRING, &dir, curve->curve_type, &c);
  free_curve(GCO_STRING, &dir);
  free_generator(&curve);
  return sb.add(GCO_TCYLINDER, t);
}
int add_srevolution(surface_block& sb, double a0, double a1, const double* A, const double* B,
                    gco::generator* curve) {
  gco::string* axis = line(A, B);
  gco::srevolution* s = create_srevolution(1300, a0, a1, &axis, &curve);
  free_string(&axis);
  free_generator(&curve);
  return sb.add(GCO_SREVOLUTION, s);
}
// Both generators are freed here, so they must be two separate objects. The corner string is a
// fixed unit square and does not follow the curves.
int add_rsurface(surface_block& sb, int jdir, gco::generator* c1, gco::generator* c2) {
  const double pts[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
  gco::string* corners = create_string(
      {gco::string_item{301, 4, pts}, gco::string_item{304, 0, nullptr}});
  gco::rsurface* r = create_rsurface(1400, jdir, 0, 0.0, 1.0, &corners, &c1, &c2);
  free_string(&corners);
  free_generator(&c1);
  free_generator(&c2);
  return sb.add(GCO_RSURFACE, r);
}
int add_psurface(surface_block& sb, gco::psurface* s) { return sb.add(GCO_PSURFACE, s); }

int curve_point(int type, void* curve, double t, int normalised, double* p) {
  gco::generator g;
  g.curve_type = (char)type;
  g.curve = curve;
  const int rc = eval_generator_curve(&g, 1, &t, normalised, p);
  // The local generator only borrowed the curve, so the pointer is cleared before g goes out of
  // scope and the caller keeps the record.
  g.curve = nullptr;
  return rc;
}

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Each quarter circle is a quadratic with end weights 1 and middle weight cos 45 degrees, its
// middle pole lying where the end tangents meet. Pole weights are the products of both directions'
// weights. For R = 4 and r = 1 the profile poles (distance from the axis, z) are (5, 0), (5, 1)
// and (4, 1), and u = 0.5 gives distance 4.707, which is 4 + cos 45 degrees.
gco::psurface* quarter_torus_patch(double R, double r) {
  const double w = std::sqrt(0.5);
  const double rho[3] = {R + r, R + r, R}, z[3] = {0, r, r}, wu[3] = {1, w, 1};
  const double ax[3][2] = {{1, 0}, {1, 1}, {0, 1}}, wv[3] = {1, w, 1};
  std::vector<double> p;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      p.insert(p.end(), {rho[i] * ax[j][0], rho[i] * ax[j][1], z[i], wu[i] * wv[j]});
  const std::vector<double> k = {0, 0, 1, 1};
  const double O[3] = {0, 0, 0};
  return create_psurface(802, 2, 2, 3, 3, p.data(), 0.0, k.data(), k.data(), O, 0, 0, 1, 0, 0,
                         0, 0);
}

}  // namespace surftest
