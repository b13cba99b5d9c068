// Sphere, torus and cone solids built directly, as the kernel builds them: a sphere and a
// torus are one face without loops; a cone has a ring edge on one vertex at each end of
// non-zero radius and no vertex at an apex. Every face runs along its surface normal.

#include <cmath>
#include <initializer_list>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/curve_math.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

bool finite3(const double v[3]) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void drop(std::initializer_list<int> tags) {
  for (int t : tags)
    if (t) psk_remove(t);
}

// A solid body of one shell; its faces are added by the caller. [out] shell.
int new_solid_shell(int* shell) {
  const int b = psk_new(PSK_CLASS_BODY);
  const int region = psk_new(PSK_CLASS_REGION);
  *shell = psk_new(PSK_CLASS_SHELL);
  psk_entity* re = psk_modify(region);
  re->body = b, re->owner = b, re->kids = {*shell};
  psk_entity* se = psk_modify(*shell);
  se->body = b, se->owner = region;
  psk_entity* be = psk_modify(b);
  be->type = PSK_BODY_SHEET, be->kids = {region};
  return b;
}

int add_face(int body, int shell, int surface) {
  const int face = psk_new(PSK_CLASS_FACE);
  psk_entity* f = psk_modify(face);
  f->body = body, f->owner = shell, f->geom = surface, f->sense = 1;
  psk_modify(shell)->kids.push_back(face);
  return face;
}

// A loop of one fin on `edge` in `face`; the fin is added to the edge's fins.
void add_ring_loop(int body, int face, int edge, int fin_sense) {
  const int loop = psk_new(PSK_CLASS_LOOP);
  const int fin = psk_new(PSK_CLASS_FIN);
  psk_entity* l = psk_modify(loop);
  l->body = body, l->owner = face, l->kids = {fin};
  psk_entity* fe = psk_modify(fin);
  fe->body = body, fe->owner = loop, fe->link[0] = edge, fe->sense = fin_sense;
  psk_modify(face)->kids.push_back(loop);
  psk_entity* e = psk_modify(edge);
  // Forward fins first.
  if (fin_sense == 1)
    e->kids.insert(e->kids.begin(), fin);
  else
    e->kids.push_back(fin);
}

// A ring edge on `circle` with one vertex on `point`.
int ring_edge(int body, int circle, int point) {
  const int v = psk_new(PSK_CLASS_VERTEX);
  psk_entity* ve = psk_modify(v);
  ve->body = body, ve->geom = point;
  const int e = psk_new(PSK_CLASS_EDGE);
  psk_entity* ee = psk_modify(e);
  ee->body = body, ee->geom = circle, ee->sense = 1, ee->link[0] = ee->link[1] = v;
  return e;
}

int finish(const psk_call_ctx& c, int b, int* body) {
  psk_set_body_type(b, PSK_BODY_SOLID);
  psk_topology_debug_check(b);
  *body = b;
  return psk_leave(c, 0);
}

// A solid of one loopless face on a new surface of `type` from `reals`.
void one_face_solid(const psk_call_ctx& c, int type, std::vector<double> reals, int* body,
                    int* ifail) {
  int surface = 0;
  int err = psk_geom_create(PSK_CLASS_SURFACE, type, {}, std::move(reals), {}, &surface);
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  int shell = 0;
  const int b = new_solid_shell(&shell);
  add_face(b, shell, surface);
  *ifail = finish(c, b, body);
}

// Circle of radius r about centre c (normal n) with a point at its parameter 0.
int circle_and_point(const double centre[3], const double n[3], double r, int* circle,
                     int* point) {
  int err = psk_geom_create(PSK_CLASS_CURVE, PSK_CURVE_CIRCLE, {},
                            {centre[0], centre[1], centre[2], n[0], n[1], n[2], r}, {}, circle);
  double q[3];
  if (!err) err = psk_curve_eval(*circle, 0.0, q, nullptr);
  if (!err) err = psk_make_point(q, point);
  return err;
}

}  // namespace

void CRSPSO(const double centre[3], const double* radius, int* body, int* ifail) {
  psk_call_ctx c =
      psk_enter("CRSPSO", "%g %g %g r %g", centre[0], centre[1], centre[2], *radius);
  *body = -1;
  if (psk_fired(c, ifail)) return;
  if (!finite3(centre)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_VALUE);
    return;
  }
  if (!(*radius > 0.0 && std::isfinite(*radius))) {
    *ifail = psk_leave(c, PSK_ERR_RADIUS_ZERO);
    return;
  }
  one_face_solid(c, PSK_SURF_SPHERE, {centre[0], centre[1], centre[2], *radius}, body, ifail);
}

void CRTOSO(const double centre[3], const double axis[3], const double* major_radius,
            const double* minor_radius, int* body, int* ifail) {
  psk_call_ctx c = psk_enter("CRTOSO", "%g %g %g axis %g %g %g R %g r %g", centre[0], centre[1],
                             centre[2], axis[0], axis[1], axis[2], *major_radius, *minor_radius);
  *body = -1;
  if (psk_fired(c, ifail)) return;
  const double big = *major_radius, small = *minor_radius;
  double a[3];
  int err = 0;
  if (!finite3(centre) || !finite3(axis) || psk_unit_form(axis, a)) err = PSK_ERR_BAD_VALUE;
  if (!err && !(big > 0.0 && small > 0.0 && std::isfinite(big) && std::isfinite(small)))
    err = PSK_ERR_RADIUS_ZERO;
  // A tube as wide as the ring or wider meets itself at the axis: no manifold solid.
  if (!err && !(small < big)) err = PSK_ERR_BAD_VALUE;
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  one_face_solid(c, PSK_SURF_TORUS, {centre[0], centre[1], centre[2], a[0], a[1], a[2], big, small},
                 body, ifail);
}

void CRCOSO(const double base[3], const double axis[3], const double* base_radius,
            const double* top_radius, const double* height, int* body, int* ifail) {
  psk_call_ctx c = psk_enter("CRCOSO", "%g %g %g axis %g %g %g r %g %g h %g", base[0], base[1],
                             base[2], axis[0], axis[1], axis[2], *base_radius, *top_radius,
                             *height);
  *body = -1;
  if (psk_fired(c, ifail)) return;
  const double r0 = *base_radius, r1 = *top_radius, h = *height;
  double a[3];
  int err = 0;
  if (!finite3(base) || !finite3(axis) || psk_unit_form(axis, a)) err = PSK_ERR_BAD_VALUE;
  if (!err && !(h > 0.0 && std::isfinite(h))) err = PSK_ERR_BAD_VALUE;
  if (!err && !(r0 >= 0.0 && r1 >= 0.0 && std::isfinite(r0) && std::isfinite(r1)))
    err = PSK_ERR_BAD_VALUE;
  if (!err && r0 == 0.0 && r1 == 0.0) err = PSK_ERR_RADIUS_ZERO;
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  const double top[3] = {base[0] + h * a[0], base[1] + h * a[1], base[2] + h * a[2]};
  const double na[3] = {-a[0], -a[1], -a[2]};
  // Lateral surface: a cylinder for equal radii, else the cone through both end circles
  // (its radius shrinks along the axis for a positive angle).
  int lateral_surface = 0, low_plane = 0, high_plane = 0, low = 0, high = 0, p0 = 0, p1 = 0;
  if (r0 == r1)
    err = psk_geom_create(PSK_CLASS_SURFACE, PSK_SURF_CYLINDER, {},
                          {base[0], base[1], base[2], a[0], a[1], a[2], r0}, {}, &lateral_surface);
  else
    err = psk_geom_create(PSK_CLASS_SURFACE, PSK_SURF_CONE, {},
                          {base[0], base[1], base[2], a[0], a[1], a[2], r0, std::atan2(r0 - r1, h)},
                          {}, &lateral_surface);
  if (!err && r0 > 0.0) {
    err = psk_geom_create(PSK_CLASS_SURFACE, PSK_SURF_PLANE, {},
                          {base[0], base[1], base[2], na[0], na[1], na[2]}, {}, &low_plane);
    if (!err) err = circle_and_point(base, a, r0, &low, &p0);
  }
  if (!err && r1 > 0.0) {
    err = psk_geom_create(PSK_CLASS_SURFACE, PSK_SURF_PLANE, {},
                          {top[0], top[1], top[2], a[0], a[1], a[2]}, {}, &high_plane);
    if (!err) err = circle_and_point(top, a, r1, &high, &p1);
  }
  if (err) {
    drop({lateral_surface, low_plane, high_plane, low, high, p0, p1});
    *ifail = psk_leave(c, err);
    return;
  }
  // Lateral face: the base ring forward, the top ring backward; the discs the other way.
  int shell = 0;
  const int b = new_solid_shell(&shell);
  const int lateral = add_face(b, shell, lateral_surface);
  if (r0 > 0.0) {
    const int e = ring_edge(b, low, p0);
    add_ring_loop(b, lateral, e, 1);
    add_ring_loop(b, add_face(b, shell, low_plane), e, 0);
  }
  if (r1 > 0.0) {
    const int e = ring_edge(b, high, p1);
    add_ring_loop(b, lateral, e, 0);
    add_ring_loop(b, add_face(b, shell, high_plane), e, 1);
  }
  *ifail = finish(c, b, body);
}
