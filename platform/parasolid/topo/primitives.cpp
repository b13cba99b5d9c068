// Primitive solids built directly, as the kernel builds them: no seams, ring edges on one
// vertex. CRCYSO.

#include <cmath>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/curve_math.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

// Builds a solid cylinder in three stages: check the input, create all geometry, then link the
// topology on top of it. The calls that can report an error come before the first topology entity,
// so a failure only has to remove geometry. The caller gets -1 as the body until everything is
// linked. Each of the two ring edges ends up with one forward and one backward fin, which joins
// the lateral face to a disc and closes the shell.
int make_geom(int cls, int type, std::vector<double> reals, int* tag) {
  return psk_geom_create(cls, type, {}, std::move(reals), {}, tag);
}

// A face on `surface` with one loop of one fin along `edge` (`sense` 1 forward).
int ring_face(int body, int shell, int surface, int face_sense, int edge, int fin_sense) {
  const int face = psk_new(PSK_CLASS_FACE);
  const int loop = psk_new(PSK_CLASS_LOOP);
  const int fin = psk_new(PSK_CLASS_FIN);
  psk_entity* f = psk_modify(face);
  f->body = body, f->owner = shell, f->geom = surface, f->sense = face_sense, f->kids = {loop};
  psk_entity* l = psk_modify(loop);
  l->body = body, l->owner = face, l->kids = {fin};
  psk_entity* fe = psk_modify(fin);
  fe->body = body, fe->owner = loop, fe->link[0] = edge, fe->sense = fin_sense;
  psk_modify(shell)->kids.push_back(face);
  // The edge does not know this fin yet; the caller must add it to the edge's kids, where the
  // order matters.
  return fin;
}

}  // namespace

void CRCYSO(const double base[3], const double axis[3], const double* radius,
            const double* height, int* body, int* ifail) {
  psk_call_ctx c = psk_enter("CRCYSO", "%g %g %g axis %g %g %g r %g h %g", base[0], base[1],
                             base[2], axis[0], axis[1], axis[2], *radius, *height);
  *body = -1;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  double a[3], x[3];
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(base[k]) || !std::isfinite(axis[k])) err = PSK_ERR_BAD_VALUE;
  // The order of the two calls matters: the second reads a, which is filled by the first.
  if (!err && (psk_unit_form(axis, a) || psk_reference_direction(a, x))) err = PSK_ERR_BAD_VALUE;
  // Written as a negated test so that a NaN, which fails every comparison, is refused together
  // with zero, negative and infinite values.
  if (!err && !(*radius > 0.0 && std::isfinite(*radius))) err = PSK_ERR_RADIUS_ZERO;
  if (!err && !(*height > 0.0 && std::isfinite(*height))) err = PSK_ERR_BAD_VALUE;
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  const double r = *radius, h = *height;
  // Height is measured along the unit axis a. Base (0, 0, 0), a (0, 0, 1) and height 5 give top
  // (0, 0, 5) and na (0, 0, -1).
  const double top[3] = {base[0] + h * a[0], base[1] + h * a[1], base[2] + h * a[2]};
  const double na[3] = {-a[0], -a[1], -a[2]};
  // Geometry: the lateral cylinder, the two disc planes, the end circles and vertex points.
  int cyl = 0, low_plane = 0, high_plane = 0, low = 0, high = 0, p0 = 0, p1 = 0;
  err = make_geom(PSK_CLASS_SURFACE, PSK_SURF_CYLINDER,
                  {base[0], base[1], base[2], a[0], a[1], a[2], r}, &cyl);
  // The bottom plane takes the reversed axis so that its normal points out of the solid, as the
  // top plane's does; both disc faces can then have sense 1.
  if (!err)
    err = make_geom(PSK_CLASS_SURFACE, PSK_SURF_PLANE,
                    {base[0], base[1], base[2], na[0], na[1], na[2]}, &low_plane);
  if (!err)
    err = make_geom(PSK_CLASS_SURFACE, PSK_SURF_PLANE, {top[0], top[1], top[2], a[0], a[1], a[2]},
                    &high_plane);
  // Both circles turn about the same axis direction a, so the difference between bottom and top
  // lies in the fin senses alone.
  if (!err)
    err = make_geom(PSK_CLASS_CURVE, PSK_CURVE_CIRCLE,
                    {base[0], base[1], base[2], a[0], a[1], a[2], r}, &low);
  if (!err)
    err = make_geom(PSK_CLASS_CURVE, PSK_CURVE_CIRCLE, {top[0], top[1], top[2], a[0], a[1], a[2], r},
                    &high);
  double q0[3], q1[3];
  if (!err) err = psk_curve_eval(low, 0.0, q0, nullptr);
  if (!err) err = psk_curve_eval(high, 0.0, q1, nullptr);
  if (!err) err = psk_make_point(q0, &p0);
  if (!err) err = psk_make_point(q1, &p1);
  if (err) {
    // Tags start at 0, so only what was created before the failure is removed.
    for (int t : {cyl, low_plane, high_plane, low, high, p0, p1})
      if (t) psk_remove(t);
    *ifail = psk_leave(c, err);
    return;
  }
  // Topology: body, regions, one shell; lateral face (loops: low forward, high backward),
  // bottom disc (low backward), top disc (high forward); faces along their surface normals.
  const int b = psk_new(PSK_CLASS_BODY);
  const int region = psk_new(PSK_CLASS_REGION);
  const int shell = psk_new(PSK_CLASS_SHELL);
  psk_entity* re = psk_modify(region);
  re->body = b, re->owner = b, re->kids = {shell};
  psk_entity* se = psk_modify(shell);
  se->body = b, se->owner = region;
  psk_entity* be = psk_modify(b);
  // The body is held as a sheet while it is being put together; psk_set_body_type makes it solid
  // once faces, loops, fins and edges are linked.
  be->type = PSK_BODY_SHEET, be->kids = {region};
  int v[2], e[2];
  const int pts[2] = {p0, p1}, curves[2] = {low, high};
  for (int i = 0; i < 2; ++i) {
    v[i] = psk_new(PSK_CLASS_VERTEX);
    psk_entity* ve = psk_modify(v[i]);
    ve->body = b, ve->geom = pts[i];
    e[i] = psk_new(PSK_CLASS_EDGE);
    psk_entity* ee = psk_modify(e[i]);
    // Both ends are the same vertex, which makes the edge a closed ring. The vertex lies at the
    // circle's parameter 0.
    ee->body = b, ee->geom = curves[i], ee->sense = 1, ee->link[0] = ee->link[1] = v[i];
  }
  const int lateral = psk_new(PSK_CLASS_FACE);
  psk_entity* lf = psk_modify(lateral);
  lf->body = b, lf->owner = shell, lf->geom = cyl, lf->sense = 1;
  psk_modify(shell)->kids.push_back(lateral);
  int lateral_fins[2];
  for (int i = 0; i < 2; ++i) {
    const int loop = psk_new(PSK_CLASS_LOOP);
    const int fin = psk_new(PSK_CLASS_FIN);
    psk_entity* l = psk_modify(loop);
    l->body = b, l->owner = lateral, l->kids = {fin};
    psk_entity* fe = psk_modify(fin);
    fe->body = b, fe->owner = loop, fe->link[0] = e[i], fe->sense = i == 0 ? 1 : 0;
    psk_modify(lateral)->kids.push_back(loop);
    lateral_fins[i] = fin;
  }
  const int bottom_fin = ring_face(b, shell, low_plane, 1, e[0], 0);
  const int top_fin = ring_face(b, shell, high_plane, 1, e[1], 1);
  // Forward fins go first. The lateral face uses the low edge forward and the high edge backward,
  // so its fin comes first on e[0] and second on e[1].
  psk_modify(e[0])->kids = {lateral_fins[0], bottom_fin};
  psk_modify(e[1])->kids = {top_fin, lateral_fins[1]};
  psk_set_body_type(b, PSK_BODY_SOLID);
  psk_topology_debug_check(b);
  *body = b;
  *ifail = psk_leave(c, 0);
}
