// Intersections of a point or line with a face or plane.

#include <cmath>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_features.h"
#include "platform/parasolid/ki.h"

namespace {

// The nearest point of a face or plane to q (part units): its distance, foot and parameters.
struct target {
  // A face is measured through ps_topo by the kernel; when that is zero, geom.reals must hold at
  // least six numbers, an origin and a normal, which the caller checks beforehand.
  const nxk_object* o = nullptr;
  double f = 1;  // metres per part unit
  bool nearest(const double q[3], double* dist, double foot[3], double uv[2]) const {
    // Cleared first because the plane branch has no parameters to give and leaves them at zero.
    uv[0] = uv[1] = 0;
    if (o->ps_topo) {
      // The kernel works in metres, so the point is scaled on the way in and the foot and distance
      // on the way out; the surface parameters are passed on unscaled.
      const double qm[3] = {q[0] * f, q[1] * f, q[2] * f};
      double d = 0, closest[3];
      int option = 0, pos = 0, err = 0;
      CLPTEN(qm, &o->ps_topo, &option, &d, closest, uv, &pos, &err);
      if (err) return false;
      for (int i = 0; i < 3; ++i) foot[i] = closest[i] / f;
      *dist = d / f;
      return true;
    }
    const double* r = o->geom.reals.data();  // origin, normal
    const double nn = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
    // Signed distance along the normal, which need not be of unit length. With origin 0, normal
    // (0, 0, 2) and q (1, 1, 5), nn is 2, s is 10 / 2 = 5 and the foot is (1, 1, 0).
    const double s = ((q[0] - r[0]) * r[3] + (q[1] - r[1]) * r[4] + (q[2] - r[2]) * r[5]) / nn;
    for (int i = 0; i < 3; ++i) foot[i] = q[i] - s * r[3 + i] / nn;
    *dist = std::fabs(s);
    return true;
  }
};

}  // namespace

int UF_MODL_intersect_objects(tag_t object1, tag_t object2, double tolerance, int* n,
                              nx_intersect_info** intersections) {
  *n = 0;
  *intersections = nullptr;
  nxk_call c("UF_MODL_intersect_objects", object1);
  c.tag(object1).tag(object2).num(tolerance);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object *a = nullptr, *b = nullptr;
  nxk_part *pa = nullptr, *pb = nullptr;
  if (int s = nxk_object_of(object1, &a, &pa)) return c.done(s);
  if (int s = nxk_object_of(object2, &b, &pb)) return c.done(s);
  // Written as a negation so that a NaN tolerance is refused too. Both objects must share a part
  // because one metre factor serves both.
  if (!(tolerance > 0) || pa != pb) return c.done(NXK_ERR_INVALID_ARG);
  // The order of the arguments matters: the first must be the point or line, the second the face
  // or plane.
  const bool face = b->type == UF_solid_type && b->subtype == UF_solid_face_subtype && b->ps_topo;
  const bool plane = (b->type == UF_plane_type || b->type == UF_datum_plane_type) &&
                     b->geom.reals.size() >= 6;
  if ((a->geom.kind != "POINT" && a->geom.kind != "LINE") || (!face && !plane))
    return c.done(NXK_ERR_WRONG_TYPE);
  target t{b, nxk_part_metres(pa)};
  const double* r = a->geom.reals.data();
  double best = 0, dist = 0, foot[3], uv[2], at = 0;
  if (a->geom.kind == "POINT") {
    // A point is its own only candidate, so object_1_parm stays 0.
    if (!t.nearest(r, &dist, foot, uv)) return c.done(NXK_ERR_INVALID_ARG);
  } else {
    // The line's point nearest the target: samples, then a narrowing search about the best.
    auto along = [&](double s, double q[3]) {
      // s runs from 0 at the first end to 1 at the second, so the line is treated as a bounded
      // segment.
      for (int i = 0; i < 3; ++i) q[i] = r[i] + s * (r[3 + i] - r[i]);
    };
    double lo = 0, hi = 1, bd = INFINITY;
    // The 65 samples include both ends. They find the right valley first, because the narrowing
    // search alone could settle in a wrong one on a curved face. Among equal distances the
    // earliest sample wins.
    for (int k = 0; k <= 64; ++k) {
      double q[3], d = 0, ft[3], p2[2];
      along(k / 64.0, q);
      if (!t.nearest(q, &d, ft, p2)) return c.done(NXK_ERR_INVALID_ARG);
      if (d < bd) bd = d, best = k / 64.0;
    }
    // One sample step to either side of the best, kept on the segment: best 0 gives 0 to 1/64,
    // best 32/64 gives 31/64 to 33/64.
    lo = std::max(0.0, best - 1 / 64.0), hi = std::min(1.0, best + 1 / 64.0);
    // Each round keeps two thirds of the bracket, so 60 rounds shrink a width of 1/32 to about
    // 1e-12.
    for (int k = 0; k < 60; ++k) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      double q1[3], q2[3], d1 = 0, d2 = 0, ft[3], p2[2];
      along(m1, q1);
      along(m2, q2);
      t.nearest(q1, &d1, ft, p2);
      t.nearest(q2, &d2, ft, p2);
      // The nearer of the two inner points shows which outer third cannot hold the minimum.
      if (d1 < d2) hi = m2;
      else lo = m1;
    }
    at = (lo + hi) / 2;
    double q[3];
    along(at, q);
    if (!t.nearest(q, &dist, foot, uv)) return c.done(NXK_ERR_INVALID_ARG);
    // On the line itself, where it meets the target.
    for (int i = 0; i < 3; ++i) foot[i] = q[i];
  }
  // A miss is a success with a count of 0 and a null list, not an error.
  if (dist > tolerance) return c.done(0);
  nx_intersect_info* out = static_cast<nx_intersect_info*>(nxk_alloc(sizeof(nx_intersect_info)));
  *out = nx_intersect_info();
  for (int i = 0; i < 3; ++i) out->point[i] = foot[i];
  // For a line this is the fraction along it, 0 to 1, not a length.
  out->object_1_parm = at;
  out->object_2_parms[0] = uv[0];
  out->object_2_parms[1] = uv[1];
  *n = 1;
  *intersections = out;
  return c.done(0);
}
