// Exact rational B-spline forms of surfaces over a parameter box, through geometry/'s
// converters: analytic surfaces as surfaces of revolution of a line or an arc, swept and
// spun surfaces from their derived records, planes and B-surfaces directly.

#include <cmath>
#include <vector>

#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/generator.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/psurface_trim.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/tokens.h"

namespace {

// Turns a surface over a kernel uv box into one rational B-spline in metres whose Su x Sv follows
// the kernel normal. The entry point checks the box, maps it to the derived record's uv and picks
// a builder by surface type. The builders work in millimetres and return null on failure. Their
// shared result is then scaled to metres, compared with the kernel normal and, if it runs against
// it, reversed in u; the scaling has to come before that comparison.
void cross3(const double* a, const double* b, double* o) {
  o[0] = a[1] * b[2] - a[2] * b[1];
  o[1] = a[2] * b[0] - a[0] * b[2];
  o[2] = a[0] * b[1] - a[1] * b[0];
}

// A surface of revolution about C, A (millimetres) of `gen`, from angle v0 to v1; the
// generator is handed over.
gco::psurface* revolve(const double* C, const double* A, int curve_type, void* gen, double v0,
                       double v1) {
  const double axis_pts[6] = {C[0], C[1], C[2], C[0] + A[0], C[1] + A[1], C[2] + A[2]};
  gco::string* axis = create_string({{302, 2, axis_pts}, {304, 0, nullptr}});
  gco::generator* g = create_generator(1200, curve_type, &gen);
  // The generator is freed here on every path, so a caller must not use or free it after the call,
  // even when null comes back.
  free_generator_curve(curve_type, &gen);
  gco::srevolution* s = (axis && g) ? create_srevolution(1300, v0, v1, &axis, &g) : nullptr;
  if (axis) free_string(&axis);
  if (g) free_generator(&g);
  gco::psurface* out = nullptr;
  if (s) {
    if (srev_to_psurface(s, &out) != 0) out = nullptr;
    free_srevolution(&s);
  }
  return out;
}

void* line_generator(const double* p0, const double* p1) {
  const double pts[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]};
  return create_string({{302, 2, pts}, {304, 0, nullptr}});
}

// An arc of radius rad about `centre` in the plane of unit x and y, from angle a0 to a1.
void* arc_generator(const double* centre, const double* x, const double* y, double rad, double a0,
                    double a1) {
  double z[3];
  cross3(x, y, z);
  // The columns of orient are x, y and z, and local is the centre in that frame. With x = (0,1,0)
  // and y = (0,0,1), z is (1,0,0) and a centre (5,6,7) becomes (6,7,5).
  const double orient[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  double local[3];
  for (int c = 0; c < 3; ++c)
    local[c] = orient[c] * centre[0] + orient[3 + c] * centre[1] + orient[6 + c] * centre[2];
  return create_conic(200, local, rad, a0, a1, orient);
}

// B is in the record's uv: B[0], B[1] bound the generator (height, slant, latitude or tube angle)
// and B[2], B[3] the turn about the axis.
gco::psurface* analytic_bspline(const psk_geom& g, const double* B) {
  gco_slot* s = gco_slot_at(const_cast<gco_block*>(&g.block), g.gco_id);
  if (!s || !s->record) return nullptr;
  double p0[3], p1[3];
  switch (g.type) {
    case PSK_SURF_CYLINDER: {
      auto* c = static_cast<const gco::cylinder*>(s->record);
      for (int i = 0; i < 3; ++i) {
        // The generator lies on the reference axis side, so that the turn angle is counted from
        // there.
        p0[i] = c->point[i] + c->radius * c->ref_axis[i] + B[0] * c->axis[i];
        p1[i] = c->point[i] + c->radius * c->ref_axis[i] + B[1] * c->axis[i];
      }
      return revolve(c->point, c->axis, GCO_STRING, line_generator(p0, p1), B[2], B[3]);
    }
    case PSK_SURF_CONE: {
      auto* c = static_cast<const gco::cone*>(s->record);
      // B[0] and B[1] are slant distances: with radius 10 and an angle of 30 degrees, a slant of 4
      // gives radius 12 at height 3.46.
      const double sa = std::sin(c->angle), ca = std::cos(c->angle);
      for (int i = 0; i < 3; ++i) {
        p0[i] = c->point[i] + (c->radius + B[0] * sa) * c->ref_axis[i] + B[0] * ca * c->axis[i];
        p1[i] = c->point[i] + (c->radius + B[1] * sa) * c->ref_axis[i] + B[1] * ca * c->axis[i];
      }
      return revolve(c->point, c->axis, GCO_STRING, line_generator(p0, p1), B[2], B[3]);
    }
    case PSK_SURF_SPHERE: {
      auto* c = static_cast<const gco::sphere*>(s->record);
      // The arc's plane holds the reference axis and the axis, so its angle is the latitude, 0 at
      // the equator.
      void* arc = arc_generator(c->point, c->ref_axis, c->axis, c->radius, B[0], B[1]);
      return arc ? revolve(c->point, c->axis, GCO_CONIC, arc, B[2], B[3]) : nullptr;
    }
    case PSK_SURF_TORUS: {
      auto* c = static_cast<const gco::torus*>(s->record);
      double centre[3];
      for (int i = 0; i < 3; ++i) centre[i] = c->point[i] + c->major_radius * c->ref_axis[i];
      void* arc = arc_generator(centre, c->ref_axis, c->axis, c->minor_radius, B[0], B[1]);
      return arc ? revolve(c->point, c->axis, GCO_CONIC, arc, B[2], B[3]) : nullptr;
    }
    default:
      return nullptr;
  }
}

gco::psurface* plane_bspline(const psk_geom& g, const double* box) {
  double net[16];
  // Corners run u fastest, the order in which the net is filled.
  const double uv[4][2] = {{box[0], box[2]}, {box[1], box[2]}, {box[0], box[3]}, {box[1], box[3]}};
  for (int k = 0; k < 4; ++k) {
    double p[3];
    if (psk_surface_eval_of(g, uv[k][0], uv[k][1], p, nullptr, nullptr, nullptr)) return nullptr;
    // The evaluation gives metres; the net goes to millimetres like the other builders' results,
    // because the caller scales them all back.
    for (int i = 0; i < 3; ++i) net[4 * k + i] = p[i] * PSK_MM_PER_M;
    net[4 * k + 3] = 1.0;
  }
  // Two stored knots per direction are enough for degree 1 with two points: the first and last of
  // the full vector are left out.
  const double uk[2] = {box[0], box[1]}, vk[2] = {box[2], box[3]}, zero[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, 2, 2, net, 0.0, uk, vk, zero, 0, 0, 0, 0, 0, 0, 0);
}

// Knots of one direction shifted by d (trimming starts them at 0).
void shift_knots(double* k, int n, double d) {
  for (int i = 0; i < n; ++i) k[i] += d;
}

gco::psurface* bsurface_part(const psk_geom& g, const double* box) {
  gco_slot* s = gco_slot_at(const_cast<gco_block*>(&g.block), g.gco_id);
  if (!s || !s->record) return nullptr;
  gco::psurface* src = static_cast<gco::psurface*>(s->record);
  // Trimming and scaling change the surface in place, so they must work on a copy and not on the
  // store's record.
  gco::psurface* ps = copy_psurface(&src);
  if (!ps) return nullptr;
  double full[4];
  psk_surface_box_of(g, full);
  // Box ends within 1e-12 of the full width count as the surface's own, and that direction is left
  // untrimmed.
  const double eps_u = 1e-12 * (full[1] - full[0]), eps_v = 1e-12 * (full[3] - full[2]);
  if (std::fabs(box[0] - full[0]) > eps_u || std::fabs(box[1] - full[1]) > eps_u) {
    if (trim_psurface_u(ps, box[0], box[1]) != 0) {
      free_psurface(&ps);
      return nullptr;
    }
    // Stored knots number ncols + degree - 1, so 6 for a cubic with 4 columns. A box of 0.25 to
    // 0.75 comes out of the trim as 0 to 0.5 and is moved back.
    shift_knots(ps->uknots, ps->ncols + ps->degree_u - 1, box[0]);
  }
  if (std::fabs(box[2] - full[2]) > eps_v || std::fabs(box[3] - full[3]) > eps_v) {
    if (trim_psurface_v(ps, box[2], box[3]) != 0) {
      free_psurface(&ps);
      return nullptr;
    }
    shift_knots(ps->vknots, ps->nrows + ps->degree_v - 1, box[2]);
  }
  return ps;
}

// The fourth value of each point is its weight and stays as it is; the origin is an offset added
// to the points, so it scales with them.
void scale_psurface(gco::psurface* ps, double f) {
  for (int j = 0; j < ps->nrows; ++j)
    for (int i = 0; i < ps->ncols; ++i)
      for (int k = 0; k < 3; ++k) ps->rows[j][4 * i + k] *= f;
  for (int k = 0; k < 3; ++k) ps->origin[k] *= f;
}

// Su x Sv of ps against the kernel normal of g at a few interior samples: +1 along, -1
// against, 0 when no sample decides.
int orientation(const psk_geom& g, const gco::psurface* ps) {
  // The parameter domain: stored knots degree - 1 .. n - 1 (the full vector's p .. n).
  const double pb[4] = {ps->uknots[ps->degree_u - 1], ps->uknots[ps->ncols - 1],
                        ps->vknots[ps->degree_v - 1], ps->vknots[ps->nrows - 1]};
  // The middle is tried first, then points off it, in case the middle is degenerate.
  const double fr[3] = {0.5, 0.3, 0.7};
  for (double fu : fr)
    for (double fv : fr) {
      double uv[2] = {pb[0] + fu * (pb[1] - pb[0]), pb[2] + fv * (pb[3] - pb[2])}, o[9];
      if (eval_psurface_points_derivs(ps, 1, uv, o) != 0) return 0;
      double x[3];
      cross3(o + 3, o + 6, x);
      const double lx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      // A vanishing cross product, as at a pole, has no direction to compare.
      if (!(lx > 1e-20)) continue;
      double k[2], n[3];
      // The parameters of ps need not be the kernel's, so the kernel uv is found by projecting the
      // sampled point, which must already be in metres.
      if (psk_surface_project_of(g, o, k, nullptr, nullptr)) continue;
      if (psk_surface_eval_of(g, k[0], k[1], nullptr, nullptr, nullptr, n)) continue;
      // d is the cosine between the two normals; anything between -0.5 and 0.5 is too unclear and
      // leaves the decision to the next sample.
      const double d = (x[0] * n[0] + x[1] * n[1] + x[2] * n[2]) / lx;
      if (d > 0.5) return 1;
      if (d < -0.5) return -1;
    }
  return 0;
}

}  // namespace

int psk_surface_exact_bspline(const psk_geom& g, const double box[4], gco::psurface** out) {
  *out = nullptr;
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(box[i])) return PSK_ERR_BAD_TOKEN;
  if (!(box[1] > box[0]) || !(box[3] > box[2])) return PSK_ERR_BAD_TOKEN;
  psk_uv_map m;
  if (int e = psk_surface_uv_map(g, &m)) return e;
  // The derived record's box.
  double B[4] = {m.su * box[0] + m.ou, m.su * box[1] + m.ou, m.sv * box[2] + m.ov,
                 m.sv * box[3] + m.ov};
  // A negative scale in the map swaps the ends: su = -1 turns 0.2 to 0.5 into -0.2 to -0.5, put
  // back here as -0.5 to -0.2.
  if (B[0] > B[1]) std::swap(B[0], B[1]);
  if (B[2] > B[3]) std::swap(B[2], B[3]);
  gco::psurface* ps = nullptr;
  // Only the analytic surfaces take the mapped box B; the other builders expect kernel uv.
  switch (g.type) {
    case PSK_SURF_PLANE:
      ps = plane_bspline(g, box);
      break;
    case PSK_SURF_BSPLINE:
      ps = bsurface_part(g, box);
      break;
    case PSK_SURF_CYLINDER:
    case PSK_SURF_CONE:
    case PSK_SURF_SPHERE:
    case PSK_SURF_TORUS:
      ps = analytic_bspline(g, B);
      break;
    case PSK_SURF_SWEPT:
    case PSK_SURF_SPUN:
      ps = psk_swept_bspline(g, box);
      break;
    default:
      break;
  }
  if (!ps) return PSK_ERR_SURF_NO_BSPLINE;
  // The steps below read both knot vectors, so a result of another kind or without knots is
  // refused.
  if (ps->kind != 'n' || !ps->uknots || !ps->vknots) {
    free_psurface(&ps);
    return PSK_ERR_SURF_NO_BSPLINE;
  }
  scale_psurface(ps, 1.0 / PSK_MM_PER_M);
  const int o = orientation(g, ps);
  // With the side unknown the result is dropped, and convert in the read-out falls back to a
  // fitted surface on this code.
  if (o == 0) {
    free_psurface(&ps);
    return PSK_ERR_SURF_NO_BSPLINE;
  }
  if (o < 0) reverse_psurface_u(ps);
  *out = ps;
  return 0;
}
