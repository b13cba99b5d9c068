/*
 * Makes, copies, prints and frees plane records, and sees to it that a plane made from
 * coefficients has two unit in-plane axes. Mode 2500 stores the caller's values, then
 * complete_axes normalises the record's own axes in place and rebuilds a degenerate one. Copying
 * runs through the same path, so a copied plane has its axes checked again.
 */
#include "gco/records/plane.h"

#include <new>

#include "framework/run_log.h"
#include "gco/vector_algebra.h"

namespace {
constexpr double kCrossTol = 1e-6;

gco::plane* new_plane() {
  gco::plane* p = new (std::nothrow) gco::plane();
  if (!p) print_gco_error(GCO_ERR_ALLOC, "create_plane");
  return p;
}

// Completes the in-plane axes. 0, or -1 when they cannot be made.
int complete_axes(const double* normal, double* u, double* v) {
  // Both calls must run, since each also normalises its axis in place; joining them with && could
  // skip the second.
  const bool u_ok = vec_normalize(u) == 0;
  const bool v_ok = vec_normalize(v) == 0;
  // Two good axes are kept as given, perpendicular to each other or not.
  if (u_ok && v_ok) return 0;
  // A local copy is normalised, so the stored coefficients keep their length. A zero normal fails
  // only here, when an axis really has to be rebuilt.
  double n[3] = {normal[0], normal[1], normal[2]};
  if (vec_normalize(n) != 0) return -1;
  // The operand order keeps u, v, n right-handed: with n = z and u = x, v is z cross x = y; with v
  // = y, u is y cross z = x.
  if (u_ok) return vec_unit_cross(n, u, v, kCrossTol);
  if (v_ok) return vec_unit_cross(v, n, u, kCrossTol);
  u[0] = 1.0;
  // The x axis fails as a start when it runs along the normal, and the y axis then takes its
  // place: for n = x this gives v = x cross y = z.
  if (vec_unit_cross(n, u, v, kCrossTol) != 0) {
    u[0] = 0.0;
    u[1] = 1.0;
    if (vec_unit_cross(n, u, v, kCrossTol) != 0) return -1;
  }
  // The starting axis need not lie in the plane, so u is made again from v and n. For a normal
  // along (1,0,1), v is y and u turns from (1,0,0) to the direction (1,0,-1).
  return vec_unit_cross(v, n, u, kCrossTol);
}
}  // namespace

gco::plane* create_plane(int mode) {
  if (mode != 0 && mode != -1) print_gco_error(GCO_ERR_CREATE, "create_plane");
  return new_plane();
}

gco::plane* create_plane(int mode, double a, double b, double c, double d, const double* org,
                         const double* uvec, const double* vvec) {
  if (mode != 2500) return create_plane(mode);
  if (!org || !uvec || !vvec) {
    print_gco_error(GCO_ERR_NULL, "create_plane");
    return nullptr;
  }
  gco::plane* p = new_plane();
  if (!p) return nullptr;
  p->a = a;
  p->b = b;
  p->c = c;
  p->d = d;
  for (int i = 0; i < 3; ++i) {
    p->org[i] = org[i];
    p->uvec[i] = uvec[i];
    p->vvec[i] = vvec[i];
  }
  const double normal[3] = {a, b, c};
  if (complete_axes(normal, p->uvec, p->vvec) != 0) {
    delete p;
    print_gco_error(GCO_ERR_CREATE, "create_plane");
    return nullptr;
  }
  return p;
}

gco::plane* copy_plane(gco::plane** src) {
  if (!src || !*src) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_plane");
    return nullptr;
  }
  const gco::plane* s = *src;
  return create_plane(2500, s->a, s->b, s->c, s->d, s->org, s->uvec, s->vvec);
}

void free_plane(gco::plane** p) {
  if (!p) return;
  delete *p;
  *p = nullptr;
}

void dump_gco_plane(const gco::plane* p) {
  if (!p) return;
  progress_info("----------- GCO PLANE OBJECT STRUCTURE -----------\n");
  progress_info("<double>\tplane->a\t\t= %f\n", p->a);
  progress_info("<double>\tplane->b\t\t= %f\n", p->b);
  progress_info("<double>\tplane->c\t\t= %f\n", p->c);
  progress_info("<double>\tplane->d\t\t= %f\n", p->d);
  for (int i = 0; i < 3; ++i) progress_info("<double>\tplane->org[%d]\t= %f\n", i, p->org[i]);
  for (int i = 0; i < 3; ++i) progress_info("<double>\tplane->uvec[%d]\t= %f\n", i, p->uvec[i]);
  for (int i = 0; i < 3; ++i) progress_info("<double>\tplane->vvec[%d]\t= %f\n", i, p->vvec[i]);
  progress_info("---------------------------------------------------\n");
}
