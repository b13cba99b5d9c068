// Simplifying geometry (SIMPEN): B-surfaces that are planes and B-curves that are straight
// or circular, within 1e-8 m, are replaced by analytic geometry running the same way (same
// surface normal, same curve direction). The recognisers work on the derived millimetre
// records; every replacement is confirmed by sampling before it is used.

#include <cmath>
#include <map>

#include "geometry/curves/curve_edit.h"
#include "geometry/surfaces/surface_simplify.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "platform/parasolid/check/check.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

constexpr double SIMPLIFY_TOL = 1e-8;  // metres
constexpr int CONFIRM_SAMPLES = 16;

void sub(const double a[3], const double b[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void* record_of(const psk_geom& g) {
  if (g.gco_id < 0 || g.gco_id >= g.block.count) return nullptr;
  return g.block.slots[g.gco_id].record;
}

// Every sample of `from` lies within the tolerance of `to`.
bool curve_within(int from, int to) {
  double t0 = 0, t1 = 0;
  if (psk_curve_interval(from, &t0, &t1)) return false;
  for (int i = 0; i <= CONFIRM_SAMPLES; ++i) {
    double p[3], t, foot[3], d = 0;
    if (psk_curve_eval(from, t0 + (t1 - t0) * i / CONFIRM_SAMPLES, p, nullptr) ||
        psk_curve_project(to, p, &t, foot, &d) || d > SIMPLIFY_TOL)
      return false;
  }
  return true;
}

bool surface_within(int from, int to) {
  double box[4];
  if (psk_surface_box(from, box)) return false;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      double p[3], uv[2], foot[3], d = 0;
      if (psk_surface_eval(from, box[0] + (box[1] - box[0]) * i / 4,
                           box[2] + (box[3] - box[2]) * j / 4, p, nullptr, nullptr, nullptr) ||
          psk_surface_project(to, p, uv, foot, &d) || d > SIMPLIFY_TOL)
        return false;
    }
  return true;
}

// An analytic curve for B-curve `tag`, or 0.
int simpler_curve(int tag, const psk_geom& g) {
  gco::pcurve* src = static_cast<gco::pcurve*>(record_of(g));
  if (!src) return 0;
  gco::pcurve* pc = copy_pcurve(&src);
  if (!pc) return 0;
  const double tol_mm = SIMPLIFY_TOL * PSK_MM_PER_M;
  gco::string* line = nullptr;
  gco::conic* arc = nullptr;
  int kind = 0;
  if (pcurve_to_line(pc, tol_mm, &line) == 0) kind = PSK_CURVE_LINE;
  else if (pcurve_to_arc(pc, tol_mm, &arc) == 0) kind = PSK_CURVE_CIRCLE;
  if (line) free_string(&line);
  if (arc) free_conic(&arc);
  free_pcurve(&pc);
  double t0 = 0, t1 = 0, p[3][3];
  if (!kind || psk_curve_interval(tag, &t0, &t1)) return 0;
  for (int i = 0; i < 3; ++i)
    if (psk_curve_eval(tag, t0 + (t1 - t0) * (kind == PSK_CURVE_LINE ? i / 2.0 : i / 3.0),
                       p[i], nullptr))
      return 0;
  std::vector<double> reals;
  if (kind == PSK_CURVE_LINE) {
    double d[3];
    sub(p[2], p[0], d);
    reals = {p[0][0], p[0][1], p[0][2], d[0], d[1], d[2]};
  } else {
    // The circle through three points met in the curve's direction runs that way about
    // the normal of their chords.
    double a[3], b[3], n[3], axb[3], w[3], c[3];
    sub(p[0], p[2], a);
    sub(p[1], p[2], b);
    cross(a, b, axb);
    double den = 2 * dot(axb, axb);
    if (!(den > 0)) return 0;
    double u[3];
    for (int k = 0; k < 3; ++k) u[k] = dot(a, a) * b[k] - dot(b, b) * a[k];
    cross(u, axb, w);
    for (int k = 0; k < 3; ++k) c[k] = p[2][k] + w[k] / den;
    double c1[3], c2[3];
    sub(p[1], p[0], c1);
    sub(p[2], p[1], c2);
    cross(c1, c2, n);
    double r[3];
    sub(p[0], c, r);
    reals = {c[0], c[1], c[2], n[0], n[1], n[2], std::sqrt(dot(r, r))};
  }
  int made = 0;
  if (psk_geom_create(PSK_CLASS_CURVE, kind, {}, reals, {}, &made)) return 0;
  if (!curve_within(tag, made)) {
    psk_remove(made);
    return 0;
  }
  return made;
}

// A plane for B-surface `tag`, its normal along the B-surface's, or 0.
int simpler_surface(int tag, const psk_geom& g) {
  const gco::psurface* s = static_cast<const gco::psurface*>(record_of(g));
  if (!s || !s->rows) return 0;
  double box[4], normal[3], mid[3];
  if (psk_surface_box(tag, box) ||
      psk_surface_eval(tag, (box[0] + box[1]) / 2, (box[2] + box[3]) / 2, mid, nullptr, nullptr,
                       normal))
    return 0;
  gco::plane* pl = nullptr;
  double n[3], o[3];
  if (psurface_to_plane_general(s, &pl, SIMPLIFY_TOL * PSK_MM_PER_M) == 0 && pl) {
    n[0] = pl->a, n[1] = pl->b, n[2] = pl->c;
    for (int k = 0; k < 3; ++k) o[k] = pl->org[k] / PSK_MM_PER_M;
    free_plane(&pl);
  } else {
    // Nets the fit cannot take (two by two): the tangent plane at the middle, when every
    // control point lies on it.
    for (int k = 0; k < 3; ++k) n[k] = normal[k], o[k] = mid[k];
    for (int r = 0; r < s->nrows; ++r)
      for (int c = 0; c < s->ncols; ++c) {
        double q[3], d[3];
        for (int k = 0; k < 3; ++k) q[k] = (s->origin[k] + s->rows[r][4 * c + k]) / PSK_MM_PER_M;
        sub(q, o, d);
        if (std::fabs(dot(d, n)) > SIMPLIFY_TOL) return 0;
      }
  }
  if (dot(n, normal) < 0)
    for (double& x : n) x = -x;
  int made = 0;
  if (psk_geom_create(PSK_CLASS_SURFACE, PSK_SURF_PLANE, {}, {o[0], o[1], o[2], n[0], n[1], n[2]},
                      {}, &made))
    return 0;
  if (!surface_within(tag, made)) {
    psk_remove(made);
    return 0;
  }
  return made;
}

}  // namespace

void SIMPEN(const int* entity, const int* nopts, const int* opts, int* count, int* ifail) {
  psk_call_ctx c = psk_enter("SIMPEN", "entity %d options %d", *entity, *nopts);
  *count = 0;
  if (psk_fired(c, ifail)) return;
  if (*nopts != 1 || !opts || opts[0] != PSK_SIMPLIFY_GEOMETRY) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  const psk_entity* e = psk_get(*entity);
  std::vector<int> users;
  if (!e) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  if (e->cls == PSK_CLASS_BODY) users = psk_body_members(*entity);
  else if (e->cls == PSK_CLASS_FACE || e->cls == PSK_CLASS_EDGE) users = {*entity};
  else {
    *ifail = psk_leave(c, PSK_ERR_WRONG_CLASS);
    return;
  }
  // Each piece of geometry once, however many faces or edges use it.
  std::map<int, int> replaced;
  for (int u : users) {
    const psk_entity* x = psk_get(u);
    if (!x || (x->cls != PSK_CLASS_FACE && x->cls != PSK_CLASS_EDGE) || !x->geom) continue;
    int old = x->geom;
    if (!replaced.count(old)) {
      const psk_geom* g = psk_geom_of(old, nullptr);
      int made = 0;
      if (g && x->cls == PSK_CLASS_FACE && g->type == PSK_SURF_BSPLINE)
        made = simpler_surface(old, *g);
      else if (g && x->cls == PSK_CLASS_EDGE && g->type == PSK_CURVE_BSPLINE)
        made = simpler_curve(old, *g);
      replaced[old] = made;
      if (made) ++*count;
    }
    if (replaced[old]) psk_modify(u)->geom = replaced[old];
  }
  *ifail = psk_leave(c, 0, *count);
}
