// Surface creation and enquiry routines: CR*SU, CRBSPS, CRSEPS, CRSIPS, CRLFPS, ENSUPA,
// ENPOPS, ENPAPS.

#include <cmath>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

std::vector<double> reals_of(std::initializer_list<const double*> arrays,
                             std::initializer_list<int> sizes) {
  std::vector<double> r;
  auto s = sizes.begin();
  for (const double* a : arrays) {
    for (int i = 0; i < *s; ++i) r.push_back(a[i]);
    ++s;
  }
  return r;
}

// Makes the surface or answers the armed fault; the pattern every creator shares.
void make_surface(psk_call_ctx& c, int type, std::vector<int> ints, std::vector<double> reals,
                  std::vector<int> refs, int* surface, int* ifail) {
  *surface = 0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  int tag = 0;
  const int err = psk_geom_create(PSK_CLASS_SURFACE, type, std::move(ints), std::move(reals),
                                  std::move(refs), &tag);
  *surface = err ? 0 : tag;
  *ifail = psk_leave(c, err);
}

bool has_nulls(std::initializer_list<const void*> ptrs) {
  for (const void* p : ptrs)
    if (!p) return true;
  return false;
}

}  // namespace

void CRPLSU(const double point[3], const double normal[3], int* surface, int* ifail) {
  psk_call_ctx c = psk_enter("CRPLSU", "point %g %g %g normal %g %g %g", point[0], point[1],
                             point[2], normal[0], normal[1], normal[2]);
  make_surface(c, PSK_SURF_PLANE, {}, reals_of({point, normal}, {3, 3}), {}, surface, ifail);
}

void CRCYSU(const double point[3], const double axis[3], const double* radius, int* surface,
            int* ifail) {
  psk_call_ctx c = psk_enter("CRCYSU", "point %g %g %g axis %g %g %g radius %g", point[0], point[1],
                             point[2], axis[0], axis[1], axis[2], *radius);
  make_surface(c, PSK_SURF_CYLINDER, {}, reals_of({point, axis, radius}, {3, 3, 1}), {}, surface,
               ifail);
}

void CRCOSU(const double point[3], const double axis[3], const double* radius, const double* angle,
            int* surface, int* ifail) {
  psk_call_ctx c = psk_enter("CRCOSU", "point %g %g %g axis %g %g %g radius %g angle %g", point[0],
                             point[1], point[2], axis[0], axis[1], axis[2], *radius, *angle);
  make_surface(c, PSK_SURF_CONE, {}, reals_of({point, axis, radius, angle}, {3, 3, 1, 1}), {},
               surface, ifail);
}

void CRSPSU(const double centre[3], const double* radius, int* surface, int* ifail) {
  psk_call_ctx c =
      psk_enter("CRSPSU", "centre %g %g %g radius %g", centre[0], centre[1], centre[2], *radius);
  make_surface(c, PSK_SURF_SPHERE, {}, reals_of({centre, radius}, {3, 1}), {}, surface, ifail);
}

void CRTOSU(const double centre[3], const double axis[3], const double* major_radius,
            const double* minor_radius, int* surface, int* ifail) {
  psk_call_ctx c =
      psk_enter("CRTOSU", "centre %g %g %g axis %g %g %g radii %g %g", centre[0], centre[1],
                centre[2], axis[0], axis[1], axis[2], *major_radius, *minor_radius);
  make_surface(c, PSK_SURF_TORUS, {},
               reals_of({centre, axis, major_radius, minor_radius}, {3, 3, 1, 1}), {}, surface,
               ifail);
}

void CRBSPS(const int* dim, const int* uorder, const int* vorder, const int* ncols,
            const int* nrows, const double* points, const double* uknots, const double* vknots,
            const int* zero, int* result, int* surface, int* ifail) {
  psk_call_ctx c = psk_enter("CRBSPS", "dim %d orders %d %d points %d x %d", *dim, *uorder, *vorder,
                             *ncols, *nrows);
  if (result) *result = 0;
  if (!c.fired && *zero != 0) {
    *surface = 0;
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  std::vector<double> reals;
  const int d = *dim, ou = *uorder, ov = *vorder, nu = *ncols, nv = *nrows;
  // Sizes are checked before anything is read from the arrays.
  const bool sizes_ok = (d == 3 || d == 4) && ou >= 2 && ov >= 2 && nu >= 1 && nv >= 1 &&
                        nu <= 32767 && nv <= 32767 && ou <= 50 && ov <= 50;
  if (!c.fired && sizes_ok && !has_nulls({points, uknots, vknots})) {
    reals.assign(points, points + (size_t)d * nu * nv);
    reals.insert(reals.end(), uknots, uknots + nu + ou);
    reals.insert(reals.end(), vknots, vknots + nv + ov);
  } else if (!c.fired) {
    *surface = 0;
    *ifail = psk_leave(
        c, (ou < 2 || ov < 2) && (d == 3 || d == 4) ? PSK_ERR_SURF_ORDER : PSK_ERR_BAD_TOKEN);
    return;
  }
  make_surface(c, PSK_SURF_BSPLINE, {d, ou, ov, nu, nv}, std::move(reals), {}, surface, ifail);
}

void CRSEPS(const int* curve, const double vector[3], int* surface, int* ifail) {
  psk_call_ctx c =
      psk_enter("CRSEPS", "curve %d vector %g %g %g", *curve, vector[0], vector[1], vector[2]);
  make_surface(c, PSK_SURF_SWEPT, {}, reals_of({vector}, {3}), {*curve}, surface, ifail);
}

void CRSIPS(const int* curve, const double point[3], const double direction[3], const double* angle,
            int* surface, int* ifail) {
  psk_call_ctx c =
      psk_enter("CRSIPS", "curve %d point %g %g %g direction %g %g %g angle %g", *curve, point[0],
                point[1], point[2], direction[0], direction[1], direction[2], *angle);
  make_surface(c, PSK_SURF_SPUN, {}, reals_of({point, direction, angle}, {3, 3, 1}), {*curve},
               surface, ifail);
}

void CRLFPS(const int* count, const int* curves, const int* one, const int* token, const int* zero,
            int* surface, int* ifail) {
  psk_call_ctx c =
      psk_enter("CRLFPS", "count %d curves %d %d values %d %d %d", *count,
                *count >= 1 ? curves[0] : 0, *count >= 2 ? curves[1] : 0, *one, *token, *zero);
  *surface = 0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  if (*count != 2 || *one != 1 || *token != PSK_LOFT_RULED || *zero != 0) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  std::vector<int> ints;
  std::vector<double> reals;
  int err = psk_ruled_bsurface_def(curves[0], curves[1], &ints, &reals);
  int tag = 0;
  if (!err)
    err = psk_geom_create(PSK_CLASS_SURFACE, PSK_SURF_BSPLINE, std::move(ints), std::move(reals),
                          {}, &tag);
  *surface = err ? 0 : tag;
  *ifail = psk_leave(c, err);
}

void ENSUPA(const int* surface, double range[4], int* ifail) {
  psk_call_ctx c = psk_enter("ENSUPA", "surface %d", *surface);
  for (int i = 0; i < 4; ++i) range[i] = 0.0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  double box[4];
  const int err = psk_surface_box(*surface, box);
  if (!err)
    for (int i = 0; i < 4; ++i) range[i] = box[i];
  *ifail = psk_leave(c, err);
}

void ENPOPS(const int* surface, const double uv[2], double point[3], double normal[3], int* ifail) {
  psk_call_ctx c = psk_enter("ENPOPS", "surface %d uv %g %g", *surface, uv[0], uv[1]);
  for (int i = 0; i < 3; ++i) point[i] = normal[i] = 0.0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  double p[3], n[3];
  const int err = psk_surface_eval(*surface, uv[0], uv[1], p, nullptr, nullptr, n);
  if (!err)
    for (int i = 0; i < 3; ++i) point[i] = p[i], normal[i] = n[i];
  *ifail = psk_leave(c, err);
}

void ENPAPS(const int* surface, const double point[3], double uv[2], int* ifail) {
  psk_call_ctx c =
      psk_enter("ENPAPS", "surface %d point %g %g %g", *surface, point[0], point[1], point[2]);
  uv[0] = uv[1] = 0.0;
  if (c.fired) {
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  double k[2], foot[3], dist = 0.0;
  int err = psk_surface_project(*surface, point, k, foot, &dist);
  if (!err && !(dist <= PSK_SURF_ON_TOLERANCE)) err = PSK_ERR_NOT_ON_SURFACE;
  if (!err) uv[0] = k[0], uv[1] = k[1];
  *ifail = psk_leave(c, err);
}
