/*
 * Turns points into surface parameters, and parameters into a position with first derivatives; for
 * the analytic types these are two separate steps that must agree on one frame. Each closed-form
 * entry point runs through closed_form_steps, which picks the pair of steps by type code and,
 * except for planes, builds the frame once before looping over the points. The dispatcher for
 * block slots finds its routine in kRows and, when that routine fails, falls back to alternating
 * projections onto u and v iso-curves, which are temporary records freed after use. Callers supply
 * the output storage, and a frame lives for one call.
 */
#include "geometry/surfaces/surface_projection.h"

#include <cmath>

#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/arc_tangent.h"
#include "geometry/surfaces/cone_angle.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/nurbs_projection_start.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/swept_projection.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Frame of an analytic surface: the third axis Y = unit(Z x X), built once per surface.
bool frame_axis(const double* X, const double* Z, double* Y) {
  // vec_unit_cross signals success with 0, hence the comparison. For X = (1,0,0) and Z = (0,0,1)
  // the result is Y = (0,1,0), so angles grow from X towards Y, counter-clockwise seen from the
  // tip of Z. Callers must give up on false, since Y is then not usable.
  return vec_unit_cross(Z, X, Y, 1e-7) == 0;
}

// d = P - C and its coordinates on X, Y, Z.
void frame_coords(const double* P, const double* C, const double* X, const double* Z,
                  const double* Y, double* x, double* y, double* h) {
  // The dot products are true coordinates only when X, Y and Z are unit length and mutually
  // perpendicular; nothing is normalised here.
  const double d[3] = {P[0] - C[0], P[1] - C[1], P[2] - C[2]};
  *x = dot3(d, X);
  *y = dot3(d, Y);
  *h = dot3(d, Z);
}

// Point C + a (cos v X + sin v Y) + b Z and the radial directions used by the derivatives.
void radial(double v, const double* X, const double* Y, double* e, double* f) {
  const double c = std::cos(v), s = std::sin(v);
  for (int k = 0; k < 3; ++k) {
    e[k] = c * X[k] + s * Y[k];   // outward
    // This is the derivative of e with respect to v, so the images get dS/dv by scaling f with the
    // local radius. At v = 0, e is X and f is Y.
    f[k] = -s * X[k] + c * Y[k];  // along v
  }
}

// What a surface's closed form needs beyond its record, built once per surface: the frame's
// third axis, and a cone's half-angle sine and cosine.
struct frame {
  double Y[3];
  double sa = 0.0, ca = 0.0;
  // A torus's sign and offsets from the signs of its radii, and its centre limit.
  double sgn = 1.0, ou = 0.0, ov = 0.0, lim = 0.0;
  arc_tangent_run tu, tv;  // the u and v arc tangents along one call's point list
};

// The third axis: the caller's (Y, built as frame_axis would build it), else built here.
bool third_axis(const double* X, const double* Z, const double* Y, frame* f) {
  // A supplied Y is copied without a check, so the frame then cannot fail to build. It must come
  // from the same two axes: a Y from another surface would give wrong angles with no error
  // returned.
  if (!Y) return frame_axis(X, Z, f->Y);
  f->Y[0] = Y[0];
  f->Y[1] = Y[1];
  f->Y[2] = Y[2];
  return true;
}

template <typename R>
bool build_frame(const R* r, const double* Y, frame* f) {
  return third_axis(r->ref_axis, r->axis, Y, f);
}

template <>
bool build_frame<gco::torus>(const gco::torus* t, const double* Y, frame* f) {
  if (!third_axis(t->ref_axis, t->axis, Y, f)) return false;
  const double R = t->major_radius, r = t->minor_radius;
  // The offsets make torus_uv the inverse of torus_image for negative radii. With R = 5, r = -1
  // and a point at rho = 6, h = 0, the tube angle is 0 and ou turns it into pi; the image radius
  // is then 5 + (-1)(-1) = 6, as required.
  if (std::fabs(R) >= std::fabs(r)) {
    if (r < 0) f->ou = kPi;
    if (R < 0) {
      // A negative R puts the tube centre on the opposite side of the axis, so the distance is
      // negated and v is turned by half a turn. With R = -5, r = 1 and a point at x = 6, u becomes
      // atan2(0, -6 + 5) = pi and v becomes pi; the image radius -6 along -X lands back on x = 6.
      f->sgn = -1;
      f->ov = kPi;
    }
  } else if (r < 0) {
    // When the tube radius is the larger one and negative, R + r cos u can change sign, and the
    // image matches the point only if the sign flip and both half-turn offsets are applied
    // together.
    f->sgn = -1;
    f->ou = f->ov = kPi;
  }
  // The limit scales with the torus: R = 50 treats points within 5e-5 of the axis as lying on it.
  f->lim = 1e-6 * R;
  return true;
}

template <>
bool build_frame<gco::cone>(const gco::cone* c, const double* Y, frame* f) {
  if (!third_axis(c->ref_axis, c->axis, Y, f)) return false;
  // Both values are needed by cone_uv and cone_image for every point, so they are computed once
  // here; they stay 0 in frames of other types.
  f->sa = cone_angle_sin(c->angle);
  f->ca = cone_angle_cos(c->angle);
  return true;
}

void plane_uv(const double point[3], const gco::plane* pl, double uv[2]) {
  const double d[3] = {point[0] - pl->org[0], point[1] - pl->org[1], point[2] - pl->org[2]};
  // There is no division by the vectors' lengths, so uvec and vvec must be unit and perpendicular
  // for this to give the nearest point and for plane_image to reproduce it.
  uv[0] = dot3(d, pl->uvec);
  uv[1] = dot3(d, pl->vvec);
}

void plane_image(const gco::plane* pl, const double uv[2], double result[9]) {
  const double u = uv[0], v = uv[1];
  for (int k = 0; k < 3; ++k) {
    result[k] = pl->org[k] + u * pl->uvec[k] + v * pl->vvec[k];
    result[3 + k] = pl->uvec[k];
    result[6 + k] = pl->vvec[k];
  }
}

void cylinder_uv(const double point[3], const gco::cylinder* c, frame& fr, double uv[2]) {
  double x, y, h;
  frame_coords(point, c->point, c->ref_axis, c->axis, fr.Y, &x, &y, &h);
  double v = fr.tv(y, x);
  // A quarter turn backwards, -pi/2, becomes 3 pi/2. A rounding-sized negative such as -1e-12 is
  // snapped to 0 instead, because adding 2 pi would throw a point on the seam to the far end of
  // the range.
  if (v < 0) v = v > -1e-10 ? 0.0 : v + kTwoPi;
  uv[0] = h;
  uv[1] = v;
}

void cylinder_image(const gco::cylinder* c, const frame& fr, const double uv[2],
                    double result[9]) {
  const double h = uv[0], v = uv[1];
  double e[3], f[3];
  radial(v, c->ref_axis, fr.Y, e, f);
  const double R = c->radius;
  for (int k = 0; k < 3; ++k) {
    result[k] = c->point[k] + R * e[k] + h * c->axis[k];
    result[3 + k] = c->axis[k];
    // The height is measured along the axis, so dS/du is the axis itself, while dS/dv grows with
    // the radius.
    result[6 + k] = R * f[k];
  }
}

void cone_uv(const double point[3], const gco::cone* c, frame& fr, double uv[2]) {
  double x, y, h;
  frame_coords(point, c->point, c->ref_axis, c->axis, fr.Y, &x, &y, &h);
  const double R = c->radius, sa = fr.sa, ca = fr.ca;
  const double rho = std::sqrt(x * x + y * y);
  // In the half-plane through the axis and the point, this projects (rho - R, h) onto the
  // generator's unit direction (sa, ca). With a half-angle of 30 degrees, R = 2, rho = 3 and h =
  // 1.732, u = 1 * 0.5 + 1.732 * 0.866 = 2, and cone_image returns radius 2 + 2 * 0.5 = 3.
  uv[0] = (rho - R) * sa + h * ca;
  // The angle has no meaning on the axis, where rounding noise in x and y would pick a random v,
  // so 0 is used. This limit is an absolute length, unlike those of the sphere and torus.
  uv[1] = (std::fabs(x) < 1e-6 && std::fabs(y) < 1e-6) ? 0.0 : fr.tv(y, x);
}

void cone_image(const gco::cone* c, const frame& fr, const double uv[2], double result[9]) {
  const double u = uv[0], v = uv[1];
  const double R = c->radius, sa = fr.sa, ca = fr.ca;
  double e[3], f[3];
  radial(v, c->ref_axis, fr.Y, e, f);
  // The radius shrinks to 0 at the apex, u = -R / sa, and dS/dv vanishes there with it.
  const double r = R + u * sa;
  for (int k = 0; k < 3; ++k) {
    result[k] = c->point[k] + r * e[k] + u * ca * c->axis[k];
    result[3 + k] = sa * e[k] + ca * c->axis[k];
    result[6 + k] = r * f[k];
  }
}

void sphere_uv(const double point[3], const gco::sphere* s, frame& fr, double uv[2]) {
  double x, y, h;
  frame_coords(point, s->point, s->ref_axis, s->axis, fr.Y, &x, &y, &h);
  const double R = s->radius;
  const double rho = std::sqrt(x * x + y * y);
  // rho is not negative, so the latitude stays within -pi/2 to pi/2, and the distance from the
  // centre does not matter: h = 3, rho = 3 gives pi/4 for any radius.
  uv[0] = fr.tu(h, rho);
  // The pole test is relative to the sphere's size: R = 5 treats x and y within 5e-6 as on the
  // axis.
  const double lim = 1e-6 * R;
  uv[1] = (std::fabs(x) <= lim && std::fabs(y) <= lim) ? 0.0 : fr.tv(y, x);
}

void sphere_image(const gco::sphere* s, const frame& fr, const double uv[2], double result[9]) {
  const double u = uv[0], v = uv[1];
  const double R = s->radius;
  double e[3], f[3];
  radial(v, s->ref_axis, fr.Y, e, f);
  const double cu = std::cos(u), su = std::sin(u);
  for (int k = 0; k < 3; ++k) {
    result[k] = s->point[k] + R * cu * e[k] + R * su * s->axis[k];
    result[3 + k] = -R * su * e[k] + R * cu * s->axis[k];
    // At the poles cos u is 0, so dS/dv shrinks to rounding size; a caller that crosses the two
    // derivatives for a normal gets no direction there.
    result[6 + k] = R * cu * f[k];
  }
}

void torus_uv(const double point[3], const gco::torus* t, frame& fr, double uv[2]) {
  double x, y, h;
  frame_coords(point, t->point, t->ref_axis, t->axis, fr.Y, &x, &y, &h);
  const double R = t->major_radius, r = t->minor_radius;
  const double sgn = fr.sgn, ou = fr.ou, ov = fr.ov;
  const double rho = std::sqrt(x * x + y * y), lim = fr.lim;
  // At the centre the nearest tube point is not unique, and noise in h would decide the angle. The
  // branch fixes it: with R >= r the sign of h selects pi or -pi, both on the inner side of the
  // tube, and otherwise u is 0. Elsewhere u is the angle around the tube centre, which lies at
  // distance R from the axis.
  double u;
  if (std::fabs(h) <= lim && rho <= lim)
    u = R >= r ? (h >= 0 ? kPi : -kPi) : 0.0;
  else
    u = fr.tu(h, sgn * rho - R) + ou;
  uv[0] = u;
  // The offsets are added without wrapping back, so a half-turn offset can carry an angle past pi,
  // for example pi/2 to 3 pi/2. The 0 used on the axis gets no offset.
  uv[1] = (std::fabs(x) <= lim && std::fabs(y) <= lim) ? 0.0 : fr.tv(y, x) + ov;
}

void torus_image(const gco::torus* t, const frame& fr, const double uv[2], double result[9]) {
  const double u = uv[0], v = uv[1];
  const double R = t->major_radius, r = t->minor_radius;
  double e[3], f[3];
  radial(v, t->ref_axis, fr.Y, e, f);
  const double cu = std::cos(u), su = std::sin(u);
  for (int k = 0; k < 3; ++k) {
    result[k] = t->point[k] + (R + r * cu) * e[k] + r * su * t->axis[k];
    result[3 + k] = -r * su * e[k] + r * cu * t->axis[k];
    // R + r cos u is the signed distance from the axis, so it scales dS/dv and goes to 0 where the
    // tube meets the axis.
    result[6 + k] = (R + r * cu) * f[k];
  }
}

// The frame built once, then per point its (u, v) (when UV) and its image (when IMAGE, from
// the (u, v) in uv).
template <typename R, void (*F)(const double*, const R*, frame&, double*),
          void (*G)(const R*, const frame&, const double*, double*)>
int each_point(const double* points, int count, const void* record, const double* Y,
               double* result, double* uv, bool with_uv, bool with_image) {
  const auto* r = static_cast<const R*>(record);
  frame fr;
  // The frame is built before the loop, so a failure leaves result and uv as they were.
  if (!build_frame(r, Y, &fr)) return -1;
  for (int i = 0; i < count; ++i) {
    // The cast to size_t comes before the multiplication because 9 * i would overflow a 32-bit int
    // from about 239 million points on. The image step reads the uv pair this step has just
    // written, so the order matters when both are asked for. The pointer of a step that is
    // switched off may be null.
    if (with_uv) F(points + 3 * (size_t)i, r, fr, uv + 2 * (size_t)i);
    if (with_image) G(r, fr, uv + 2 * (size_t)i, result + 9 * (size_t)i);
  }
  return 0;
}

// Y (may be null): the frame's third axis, when the caller has it.
int closed_form_steps(const double* points, int count, int type, const void* record,
                      double* result, double* uv, bool with_uv, bool with_image,
                      const double* Y = nullptr) {
  switch (type) {
    // A plane needs no frame, so Y is ignored and this case cannot fail.
    case GCO_PLANE: {
      const auto* pl = static_cast<const gco::plane*>(record);
      for (int i = 0; i < count; ++i) {
        if (with_uv) plane_uv(points + 3 * (size_t)i, pl, uv + 2 * (size_t)i);
        if (with_image) plane_image(pl, uv + 2 * (size_t)i, result + 9 * (size_t)i);
      }
      return 0;
    }
    case GCO_CYLINDER:
      return each_point<gco::cylinder, cylinder_uv, cylinder_image>(points, count, record, Y,
                                                                     result, uv, with_uv,
                                                                     with_image);
    case GCO_CONE:
      return each_point<gco::cone, cone_uv, cone_image>(points, count, record, Y, result, uv,
                                                         with_uv, with_image);
    case GCO_SPHERE:
      return each_point<gco::sphere, sphere_uv, sphere_image>(points, count, record, Y, result, uv,
                                                               with_uv, with_image);
    case GCO_TORUS:
      return each_point<gco::torus, torus_uv, torus_image>(points, count, record, Y, result, uv,
                                                            with_uv, with_image);
    default:
      // Nothing has been written when a type without a closed form gets here.
      return -1;
  }
}
}  // namespace

int project_point_plane(const double point[3], const gco::plane* pl, double result[9],
                        double uv[2]) {
  // The single-point routines are the batch code with a count of 1, which keeps both bit for bit
  // alike. They do not check their pointers, unlike the batch entry points.
  return closed_form_steps(point, 1, GCO_PLANE, pl, result, uv, true, true);
}

int project_point_cylinder(const double point[3], const gco::cylinder* c, double result[9],
                           double uv[2]) {
  return closed_form_steps(point, 1, GCO_CYLINDER, c, result, uv, true, true);
}

int project_point_cone(const double point[3], const gco::cone* c, double result[9],
                       double uv[2]) {
  return closed_form_steps(point, 1, GCO_CONE, c, result, uv, true, true);
}

int project_point_sphere(const double point[3], const gco::sphere* s, double result[9],
                         double uv[2]) {
  return closed_form_steps(point, 1, GCO_SPHERE, s, result, uv, true, true);
}

int project_point_torus(const double point[3], const gco::torus* t, double result[9],
                        double uv[2]) {
  return closed_form_steps(point, 1, GCO_TORUS, t, result, uv, true, true);
}

int project_points_closed_form(const double* points, int count, int type, const void* record,
                               double* result, double* uv) {
  if (!points || count < 1 || !record || !result || !uv) return -1;
  return closed_form_steps(points, count, type, record, result, uv, true, true);
}

int project_points_closed_form_uv(const double* points, int count, int type, const void* record,
                                  double* uv) {
  if (!points || count < 1 || !record || !uv) return -1;
  return closed_form_steps(points, count, type, record, nullptr, uv, true, false);
}

int closed_form_images(int count, int type, const void* record, const double* uv,
                       double* result) {
  if (count < 1 || !record || !result || !uv) return -1;
  // The cast drops const only to fit the shared signature; with the (u, v) step switched off, uv
  // is just read.
  return closed_form_steps(nullptr, count, type, record, result, const_cast<double*>(uv), false,
                           true);
}

int project_points_closed_form_uv_in_frame(const double* points, int count, int type,
                                           const void* record, const double* Y, double* uv) {
  if (!points || count < 1 || !record || !uv) return -1;
  // A null Y is accepted and makes the frame get built here, as in the routine without Y.
  return closed_form_steps(points, count, type, record, nullptr, uv, true, false, Y);
}

int closed_form_images_in_frame(int count, int type, const void* record, const double* Y,
                                const double* uv, double* result) {
  if (count < 1 || !record || !result || !uv) return -1;
  return closed_form_steps(nullptr, count, type, record, result, const_cast<double*>(uv), false,
                           true, Y);
}

namespace {
// One row per surface type: its projection and, for the fallback, its start routine.
using project_fn = int (*)(const double*, void*, double, int, int, double*, double*);
using start_fn = int (*)(const double*, void*, double*, double*);
// A null start means the type has no start routine, and the fallback then searches its grid.
struct projection_row {
  int type;
  project_fn project;
  start_fn start;
};

// Adapts a closed form to the common signature; tolerance, start flag and closure flag are dropped
// because no iteration takes place.
template <typename R, int (*F)(const double*, const R*, double*, double*)>
int closed_form(const double* P, void* rec, double, int, int, double* res, double* uv) {
  return F(P, static_cast<const R*>(rec), res, uv);
}
// Adapts an iterative routine. F is a template argument, so each table entry is an ordinary
// function pointer with the record type fixed at compile time; a row whose R did not match its
// type code would misread the record.
template <typename R, int (*F)(const double*, R*, double, int, int, double*, double*)>
int iterative(const double* P, void* rec, double tol, int sg, int cl, double* res, double* uv) {
  return F(P, static_cast<R*>(rec), tol, sg, cl, res, uv);
}
// The distance that the start routine also reports is not needed by the fallback and is discarded.
int psurface_start(const double* P, void* rec, double* u, double* v) {
  double d;
  return psurface_projection_start(P, static_cast<gco::psurface*>(rec), u, v, &d);
}
int srev_start(const double* P, void* rec, double* u, double* v) {
  return srev_projection_start(P, static_cast<gco::srevolution*>(rec), u, v);
}
int tcyl_start(const double* P, void* rec, double* u, double* v) {
  return tcyl_projection_start(P, static_cast<gco::tcylinder*>(rec), u, v);
}
int rsurface_start(const double* P, void* rec, double* u, double* v) {
  double d;
  return rsurface_projection_start(P, static_cast<gco::rsurface*>(rec), u, v, &d);
}

// The dispatcher rejects a type with no row here, while the iso-curve fallback can still run for
// it from its grid.
const projection_row kRows[] = {
    {GCO_PSURFACE, iterative<gco::psurface, project_point_psurface>, psurface_start},
    {GCO_TCYLINDER, iterative<gco::tcylinder, project_point_tcyl>, tcyl_start},
    {GCO_SREVOLUTION, iterative<gco::srevolution, project_point_srev>, srev_start},
    {GCO_RSURFACE, iterative<gco::rsurface, project_point_rsurface>, rsurface_start},
    {GCO_PLANE, closed_form<gco::plane, project_point_plane>, nullptr},
    {GCO_CYLINDER, closed_form<gco::cylinder, project_point_cylinder>, nullptr},
    {GCO_CONE, closed_form<gco::cone, project_point_cone>, nullptr},
    {GCO_SPHERE, closed_form<gco::sphere, project_point_sphere>, nullptr},
    {GCO_TORUS, closed_form<gco::torus, project_point_torus>, nullptr},
};

// The slot's record and type, or false for an id outside the block or an empty slot.
bool slot_record(gco_block* block, int id, void** rec, int* type) {
  // Each record must begin with its 32-bit type code, which is read below without knowing the
  // record's type. On false, the outputs keep the caller's values.
  if (!block || id < 0 || id >= block->count || !block->slots[id].record) return false;
  *rec = block->slots[id].record;
  *type = *static_cast<const int32_t*>(*rec);
  return true;
}

const projection_row* find_row(int type) {
  for (const projection_row& r : kRows)
    if (r.type == type) return &r;
  return nullptr;
}

// Projects onto the iso-curve (direction, value); frees it. [out] foot, *t, *d.
// Returns 0, -1 when the projection fails, -2 when the iso-curve cannot be made.
int iso_project(gco_block* block, int id, int dir, double value, const double* P, double tol,
                double* foot, double* t, double* d) {
  int type = 0;
  void* curve = nullptr;
  // Direction 1 holds u at value and the curve runs along v; direction 2 holds v and runs along u.
  // So t is the other parameter of the foot point.
  if (get_surface_iso_curve(block, id, dir, value, 0, &type, &curve) != 0 || !curve) return -2;
  const int st = project_point_curve_data(curve, type, P, tol, foot, t, d);
  // The curve belongs to this function and is freed before the status is examined, so a failed
  // projection does not leak it.
  free_curve_by_type(&curve, type);
  return st == 0 ? 0 : -1;
}

int eval_final(gco_block* block, int id, const double* uv, double* result) {
  return eval_surface_points_derivs(block, id, 1, uv, result) == 0 ? 0 : -1;
}
}  // namespace

int project_point_by_iso_curves(const double point[3], gco_block* block, int gco_id, double tol,
                                int start_given, double result[9], double uv[2]) {
  void* rec = nullptr;
  int type = 0;
  if (!slot_record(block, gco_id, &rec, &type)) return -1;
  // The alternating steps project more tightly than the caller's tolerance, so that projection
  // error does not hide whether the foot is still moving by tol.
  const double ctol = 0.01 * tol;
  double foot[3], t, d;
  if (start_given != 1) {
    const projection_row* row = find_row(type);
    // A start routine that fails leads to the same grid search as a missing one, and the grid
    // overwrites whatever it left in uv.
    if (!row || !row->start || row->start(point, rec, &uv[0], &uv[1]) != 0) {
      double box[4];
      get_surface_param_box(block, gco_id, box);
      // The box holds u min, v min, u max, v max. Its middle remains the start if no grid curve
      // gives a distance below the initial best.
      uv[0] = 0.5 * (box[0] + box[2]);
      uv[1] = 0.5 * (box[1] + box[3]);
      double best = 100000;
      for (int dir = 1; dir <= 2; ++dir)
        for (int i = 0; i < 5; ++i) {
          const double lo = dir == 1 ? box[0] : box[1], len = dir == 1 ? box[2] - box[0] : box[3] - box[1];
          // Five values spread over the range, both ends included: a u range of 0 to 8 gives 0, 2,
          // 4, 6 and 8.
          const double value = lo + i * 0.25 * len;
          const int st = iso_project(block, gco_id, dir, value, point, tol, foot, &t, &d);
          // A curve that cannot be made ends the search, whereas a projection that fails (-1)
          // merely skips that curve.
          if (st == -2) return -1;
          if (st == 0 && d < best) {
            best = d;
            // The indices swap with the direction: direction 1 stores value in uv[0] and t in
            // uv[1], direction 2 the reverse.
            uv[dir - 1] = value;
            uv[2 - dir] = t;
          }
        }
    }
  }
  double t1, d1, t2, d2, f1[3], f2[3];
  // Both curves through the start are tried, so one failed projection does not end the search. The
  // closer foot wins, a tie going to the constant-u curve, and the next pass uses the other
  // direction: holding u updated v, so v is held next.
  const bool ok1 = iso_project(block, gco_id, 1, uv[0], point, ctol, f1, &t1, &d1) == 0;
  const bool ok2 = iso_project(block, gco_id, 2, uv[1], point, ctol, f2, &t2, &d2) == 0;
  int dir;
  double best;
  if (ok1 && (!ok2 || d1 <= d2)) {
    uv[1] = t1;
    dir = 2;
    best = d1;
  } else if (ok2) {
    uv[0] = t2;
    dir = 1;
    best = d2;
  } else {
    return -1;
  }
  double prev[3] = {0, 0, 0}, move = 0;
  for (int pass = 0; pass < 20; ++pass) {
    // Holds the parameter found by the previous pass and moves the other one, which is how the
    // point descends towards the nearest position one parameter at a time.
    const double fixed = dir == 1 ? uv[0] : uv[1];
    const int along = dir == 1 ? 1 : 0;  // the parameter this curve runs along
    const int st = iso_project(block, gco_id, dir, fixed, point, ctol, foot, &t, &d);
    if (st != 0) {
      if (pass == 0) return -1;
      // A late failure is accepted when the last measured step was short, under about 3.2 tol
      // since move is a squared length. Requiring pass 2 matters because the move set in pass 0 is
      // a placeholder that would satisfy this test.
      if (move < 10 * tol * tol && pass >= 2) return eval_final(block, gco_id, uv, result);
      return -1;
    }
    if (pass == 0) {
      // There is no previous foot yet, so a value above the tol squared limit keeps the first pass
      // from counting as converged.
      move = 2 * tol * tol;
    } else {
      move = (foot[0] - prev[0]) * (foot[0] - prev[0]) + (foot[1] - prev[1]) * (foot[1] - prev[1]) +
             (foot[2] - prev[2]) * (foot[2] - prev[2]);
    }
    // Flipped before the stop tests, which is harmless because along was taken from the old
    // direction and still names the parameter this pass found.
    dir = 3 - dir;
    // Stops when the distance grows or the foot moves by less than tol. With tol = 0.001, move
    // must fall below 1e-6, as both sides are squared.
    if (d > best || move < tol * tol) {
      // A step that did not get closer is dropped, so the evaluation uses the better earlier
      // parameters.
      if (d < best) uv[along] = t;
      return eval_final(block, gco_id, uv, result);
    }
    best = d;
    uv[along] = t;
    for (int k = 0; k < 3; ++k) prev[k] = foot[k];
  }
  // After 20 passes without convergence the last parameters are accepted, and success then depends
  // on the evaluation alone.
  return eval_final(block, gco_id, uv, result);
}

int project_point_to_surface(const double point[3], gco_block* block, int gco_id, double tol,
                             int start_given, int closure, double result[9], double uv[2]) {
  void* rec = nullptr;
  int type = -1;
  // A bad id or an empty slot leaves type at -1 and ends in the same message as an unknown type.
  const bool have = slot_record(block, gco_id, &rec, &type);
  const projection_row* row = have ? find_row(type) : nullptr;
  if (!row) {
    progress_error("Unsupported surface for normal evaluation type %d\n", type);
    return -1;
  }
  // The type's routine may overwrite uv before it fails, so the caller's start is kept to be put
  // back for the fallback. Without a given start there is nothing to restore, and the fallback
  // finds its own.
  const double saved[2] = {uv[0], uv[1]};
  if (row->project(point, rec, tol, start_given, closure, result, uv) == 0) return 0;
  if (start_given == 1) {
    uv[0] = saved[0];
    uv[1] = saved[1];
  }
  // The closure flag is not passed on; the fallback works from the iso-curves alone.
  return project_point_by_iso_curves(point, block, gco_id, tol, start_given, result, uv);
}
