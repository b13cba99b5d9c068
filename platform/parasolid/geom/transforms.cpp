// Transforms: making them, and applying them to geometry, lists and bodies.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/curve_math.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

int make_transform(const double m[16], int* tag) {
  int t = psk_new(PSK_CLASS_TRANSFORM);
  psk_entity* e = psk_modify(t);
  e->reals.assign(m, m + 16);
  *tag = t;
  return 0;
}

void identity(double m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// The uv of an SP-curve on the moved surface: the moved surface may parametrise itself
// afresh (a plane's reference direction follows its normal), but between the two the uv map
// is affine (uv' = A uv + b); it is measured at the first control point and checked at all.
int moved_sp_def(const psk_geom& g, const double m[16], std::vector<int>* ints,
                 std::vector<double>* reals) {
  const psk_geom& S = *g.basis[0];
  if (!S.refs.empty()) return PSK_ERR_UNSUPPORTED;
  psk_geom moved;
  moved.cls = S.cls;
  moved.type = S.type;
  int err = psk_transform_surface_def(S, m, &moved.ints, &moved.reals);
  if (!err) err = psk_geom_derive(&moved);
  if (err) return err;
  psk_motion mo;
  if ((err = psk_motion_of(m, &mo))) return err;
  const int dim = g.ints[0], n = g.ints[2];
  // uv' of uv: the foot of the moved point on the moved surface.
  auto image = [&](double u, double v, double out[2], double* size) {
    double p[3], q[3], foot[3], d = 0;
    if (int e = psk_surface_eval_of(S, u, v, p, nullptr, nullptr, nullptr)) return e;
    psk_move_point(mo, p, q);
    if (int e = psk_surface_project_of(moved, q, out, foot, &d)) return e;
    *size = std::max({std::fabs(q[0]), std::fabs(q[1]), std::fabs(q[2]), 1e-3});
    return d <= 1e-12 * *size + 1e-15 ? 0 : PSK_ERR_UNSUPPORTED;
  };
  const double u0 = g.reals[0], v0 = g.reals[1], h = 1e-3;
  double a[2], bu[2], bv[2], size = 0;
  if ((err = image(u0, v0, a, &size)) || (err = image(u0 + h, v0, bu, &size)) ||
      (err = image(u0, v0 + h, bv, &size)))
    return err;
  // Differences of angles are taken the short way round.
  auto delta = [](double x, double y) {
    double d = x - y;
    if (d > PSK_TWO_PI / 2) d -= PSK_TWO_PI;
    if (d < -PSK_TWO_PI / 2) d += PSK_TWO_PI;
    return d;
  };
  const double A[4] = {delta(bu[0], a[0]) / h, delta(bv[0], a[0]) / h, delta(bu[1], a[1]) / h,
                       delta(bv[1], a[1]) / h};
  // Entries are 0, +-1 or +-s (rotations of uv are whole); round them to those.
  double Ar[4];
  for (int i = 0; i < 4; ++i) {
    Ar[i] = A[i];
    for (double c : {0.0, 1.0, -1.0, mo.s, -mo.s})
      if (std::fabs(A[i] - c) <= 1e-6 * (1 + mo.s)) Ar[i] = c;
  }
  *ints = g.ints;
  *reals = g.reals;
  for (int i = 0; i < n; ++i) {
    double* uv = reals->data() + dim * i;
    const double du = uv[0] - u0, dv = uv[1] - v0;
    uv[0] = a[0] + Ar[0] * du + Ar[1] * dv;
    uv[1] = a[1] + Ar[2] * du + Ar[3] * dv;
    // Check: the moved surface at the new uv is the moved point.
    double p[3], q[3], r[3];
    if ((err = psk_surface_eval_of(S, g.reals[static_cast<size_t>(dim * i)],
                                   g.reals[static_cast<size_t>(dim * i + 1)], p, nullptr, nullptr,
                                   nullptr)) ||
        (err = psk_surface_eval_of(moved, uv[0], uv[1], r, nullptr, nullptr, nullptr)))
      return err;
    psk_move_point(mo, p, q);
    const double d[3] = {q[0] - r[0], q[1] - r[1], q[2] - r[2]};
    if (psk_norm(d) > 1e-9 * size) return PSK_ERR_UNSUPPORTED;
  }
  return 0;
}

// Moved definitions of geometry, made in two steps so that nothing changes unless every
// piece can be moved: plan (definitions only), then make.
struct mover {
  double m[16];
  struct planned {
    int old = 0;
    int cls = 0, type = 0;
    std::vector<int> ints;
    std::vector<double> reals;
    std::vector<int> refs;  // old tags, mapped to the moved copies when made
  };
  std::vector<planned> plan;
  std::map<int, size_t> index;  // old tag -> plan position
  std::map<int, int> made;      // old tag -> moved copy

  int moved_def(const psk_geom& g, planned* p) {
    p->cls = g.cls;
    p->type = g.type;
    p->refs = g.refs;
    if (g.cls == PSK_CLASS_SURFACE) return psk_transform_surface_def(g, m, &p->ints, &p->reals);
    if (g.cls == PSK_CLASS_CURVE && g.type == PSK_CURVE_SP)
      return moved_sp_def(g, m, &p->ints, &p->reals);
    return psk_transform_curve_def(g, m, &p->ints, &p->reals);
  }
  // Plans a moved copy of geometry `tag` and of everything it is built on.
  int plan_copy(int tag) {
    if (index.count(tag)) return 0;
    int err = 0;
    const psk_geom* g = psk_geom_of(tag, &err);
    if (!g) return err;
    for (int r : g->refs)
      if ((err = plan_copy(r))) return err;
    planned p;
    p.old = tag;
    if ((err = moved_def(*g, &p))) return err;
    index[tag] = plan.size();
    plan.push_back(std::move(p));
    return 0;
  }
  std::vector<int> new_refs(const std::vector<int>& refs) {
    std::vector<int> out;
    for (int r : refs) out.push_back(made.count(r) ? made[r] : r);
    return out;
  }
  // Makes the planned copies in order; on a failure removes what it made.
  int make_all() {
    for (planned& p : plan) {
      int t = 0;
      int err = psk_geom_create(p.cls, p.type, p.ints, p.reals, new_refs(p.refs), &t);
      if (err) {
        for (auto& [old, tag] : made) psk_remove(tag);
        made.clear();
        return err;
      }
      made[p.old] = t;
    }
    return 0;
  }
};

// Derives the geometry that is built on `tag` again (after `tag` moved in place).
void rederive_dependants(int tag, int depth) {
  if (depth > 16) return;
  for (int t : psk_geom_dependants(tag)) {
    const psk_entity* e = psk_get(t);
    auto g = std::make_shared<psk_geom>();
    g->cls = e->g->cls;
    g->type = e->g->type;
    g->ints = e->g->ints;
    g->reals = e->g->reals;
    g->refs = e->g->refs;
    if (psk_geom_derive(g.get()) != 0) continue;
    psk_modify(t)->g = std::move(g);
    rederive_dependants(t, depth + 1);
  }
}

// One geometry entity moved in place: its bases become moved copies.
struct in_place {
  int tag = 0;
  mover::planned def;
};

int plan_in_place(mover* mv, int tag, in_place* out) {
  int err = 0;
  const psk_geom* g = psk_geom_of(tag, &err);
  if (!g) return err;
  for (int r : g->refs)
    if ((err = mv->plan_copy(r))) return err;
  out->tag = tag;
  out->def.old = tag;
  return mv->moved_def(*g, &out->def);
}

// The moved geometry of an in-place move, derived on the moved copies of its bases.
int derive_in_place(mover* mv, const in_place& ip, std::shared_ptr<psk_geom>* out) {
  auto g = std::make_shared<psk_geom>();
  g->cls = ip.def.cls;
  g->type = ip.def.type;
  g->ints = ip.def.ints;
  g->reals = ip.def.reals;
  g->refs = mv->new_refs(ip.def.refs);
  int err = psk_geom_derive(g.get());
  if (!err) *out = std::move(g);
  return err;
}

// The topology of a body whose geometry is replaced by moved copies.
struct body_plan {
  int body = 0;
  std::vector<int> members;  // topology entities with geometry, in tag order
  std::vector<int> toleranced;
};

int plan_body(mover* mv, int body, body_plan* out) {
  out->body = body;
  for (int t : psk_body_members(body)) {
    const psk_entity* e = psk_get(t);
    if (t == body) continue;
    if (e->tolerance != 0.0) out->toleranced.push_back(t);
    if (!e->geom) continue;
    int err = mv->plan_copy(e->geom);
    if (err) return err;
    out->members.push_back(t);
  }
  return 0;
}

// 1 when the moved surface's kernel normal points against the moved normal of the old one
// (a reflection turns Su x Sv normals round, not those of planes or of axes' distance).
int normal_turns(int old_surface, int new_surface, const psk_motion& mo) {
  double box[4], p[3], n[3], q[3], nm[3], uv[2], foot[3], d = 0, n2[3];
  if (psk_surface_box(old_surface, box)) return 0;
  const double u = 0.5 * (box[0] + box[1]) + 0.123 * (box[1] - box[0]) / 2;
  const double v = 0.5 * (box[2] + box[3]) + 0.123 * (box[3] - box[2]) / 2;
  if (psk_surface_eval(old_surface, u, v, p, nullptr, nullptr, n)) return 0;
  psk_move_point(mo, p, q);
  psk_move_direction(mo, n, nm);
  if (psk_surface_project(new_surface, q, uv, foot, &d)) return 0;
  if (psk_surface_eval(new_surface, uv[0], uv[1], foot, nullptr, nullptr, n2)) return 0;
  return psk_dot(n2, nm) < 0.0;
}

void apply_body(mover* mv, const body_plan& bp, const psk_motion& mo) {
  for (int t : bp.members) {
    const int old = psk_get(t)->geom;
    psk_entity* e = psk_modify(t);
    e->geom = mv->made[old];
    // A reflection keeps faces facing out: their sense follows the moved normal.
    if (mo.det < 0 && e->cls == PSK_CLASS_FACE && normal_turns(old, e->geom, mo))
      e->sense = e->sense ? 0 : 1;
  }
  // A reflection turns every loop round (the face stays on the same side of its fins).
  if (mo.det < 0)
    for (int t : psk_body_members(bp.body)) {
      const psk_entity* x = psk_get(t);
      if (x->cls != PSK_CLASS_LOOP || x->kids.empty()) continue;
      psk_entity* loop = psk_modify(t);
      std::vector<int> fins(loop->kids.rbegin(), loop->kids.rend());
      loop->kids = fins;
      for (int f : fins)
        if (psk_get(f) && psk_get(f)->cls == PSK_CLASS_FIN) {
          psk_entity* fin = psk_modify(f);
          fin->sense = fin->sense ? 0 : 1;
        }
    }
  for (int t : bp.toleranced) psk_modify(t)->tolerance *= mo.s;
}

}  // namespace

void CRETRA(const double direction[3], const double* distance, int* transform, int* ifail) {
  psk_call_ctx c = psk_enter("CRETRA", "dir %g %g %g distance %g", direction[0], direction[1],
                             direction[2], *distance);
  *transform = 0;
  if (psk_fired(c, ifail)) return;
  double d[3];
  if (psk_unit_form(direction, d) || !std::isfinite(*distance)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_VALUE);
    return;
  }
  double m[16];
  identity(m);
  for (int i = 0; i < 3; ++i) m[4 * i + 3] = *distance * d[i];
  *ifail = psk_leave(c, make_transform(m, transform));
}

void CREROT(const double point[3], const double direction[3], const double* angle, int* transform,
            int* ifail) {
  psk_call_ctx c = psk_enter("CREROT", "%g %g %g dir %g %g %g angle %.17g", point[0], point[1],
                             point[2], direction[0], direction[1], direction[2], *angle);
  *transform = 0;
  if (psk_fired(c, ifail)) return;
  double u[3];
  if (!std::isfinite(*angle)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_ANGLE);
    return;
  }
  if (psk_unit_form(direction, u) || !std::isfinite(point[0]) || !std::isfinite(point[1]) ||
      !std::isfinite(point[2])) {
    *ifail = psk_leave(c, PSK_ERR_BAD_VALUE);
    return;
  }
  // A whole number of turns is no rotation: no transform is made.
  if (std::fabs(std::remainder(*angle, PSK_TWO_PI)) <= 1e-11) {
    *ifail = psk_leave(c, PSK_ERR_NULL_ROTATION);
    return;
  }
  const double co = std::cos(*angle), si = std::sin(*angle), k = 1.0 - co;
  const double r[9] = {
      co + u[0] * u[0] * k,        u[0] * u[1] * k - u[2] * si, u[0] * u[2] * k + u[1] * si,
      u[1] * u[0] * k + u[2] * si, co + u[1] * u[1] * k,        u[1] * u[2] * k - u[0] * si,
      u[2] * u[0] * k - u[1] * si, u[2] * u[1] * k + u[0] * si, co + u[2] * u[2] * k};
  double m[16];
  identity(m);
  for (int i = 0; i < 3; ++i) {
    double rp = 0.0;
    for (int j = 0; j < 3; ++j) {
      m[4 * i + j] = r[3 * i + j];
      rp += r[3 * i + j] * point[j];
    }
    m[4 * i + 3] = point[i] - rp;
  }
  *ifail = psk_leave(c, make_transform(m, transform));
}

void CRETFM(const double matrix[16], int* transform, int* ifail) {
  psk_call_ctx c = psk_enter("CRETFM", "%g %g %g %g / %g %g %g %g / %g %g %g %g", matrix[0],
                             matrix[1], matrix[2], matrix[3], matrix[4], matrix[5], matrix[6],
                             matrix[7], matrix[8], matrix[9], matrix[10], matrix[11]);
  *transform = 0;
  if (psk_fired(c, ifail)) return;
  psk_motion mo;
  int err = psk_motion_of(matrix, &mo);
  if (!err) err = make_transform(matrix, transform);
  *ifail = psk_leave(c, err);
}

void CREQSC(const double centre[3], const double* scale, int* transform, int* ifail) {
  psk_call_ctx c =
      psk_enter("CREQSC", "%g %g %g scale %.17g", centre[0], centre[1], centre[2], *scale);
  *transform = 0;
  if (psk_fired(c, ifail)) return;
  if (!(*scale > 0.0) || !std::isfinite(*scale) || !std::isfinite(centre[0]) ||
      !std::isfinite(centre[1]) || !std::isfinite(centre[2])) {
    *ifail = psk_leave(c, PSK_ERR_BAD_VALUE);
    return;
  }
  double m[16];
  identity(m);
  for (int i = 0; i < 3; ++i) {
    m[5 * i] = *scale;
    m[4 * i + 3] = centre[i] - *scale * centre[i];
  }
  *ifail = psk_leave(c, make_transform(m, transform));
}

void APPTRA(const int* entity, const int* transform, int* ifail) {
  psk_call_ctx c = psk_enter("APPTRA", "entity %d transform %d", *entity, *transform);
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* tr = psk_get_class(*transform, PSK_CLASS_TRANSFORM, &err);
  const psk_entity* e = tr ? psk_get(*entity) : nullptr;
  if (tr && !e) err = PSK_ERR_BAD_TAG;
  mover mv;
  psk_motion mo;
  if (!err) {
    for (int i = 0; i < 16; ++i) mv.m[i] = tr->reals[static_cast<size_t>(i)];
    err = psk_motion_of(mv.m, &mo);
  }
  // What is moved: geometry in place, bodies by moved copies; a list's items each.
  std::vector<int> items;
  if (!err) {
    if (e->cls == PSK_CLASS_LIST) {
      if (e->type != PSK_LIST_TAG) err = PSK_ERR_BAD_LIST_INDEX;
      items = e->ints;
    } else {
      items = {*entity};
    }
  }
  std::vector<in_place> moved;
  std::vector<body_plan> bodies;
  std::map<int, int> seen;
  for (size_t i = 0; !err && i < items.size(); ++i) {
    if (seen[items[i]]++) continue;
    const psk_entity* x = psk_get(items[i]);
    if (!x) {
      err = PSK_ERR_BAD_TAG;
    } else if (x->g) {
      in_place ip;
      err = plan_in_place(&mv, items[i], &ip);
      moved.push_back(std::move(ip));
    } else if (x->cls == PSK_CLASS_BODY) {
      body_plan bp;
      err = plan_body(&mv, items[i], &bp);
      bodies.push_back(std::move(bp));
    } else {
      err = PSK_ERR_UNSUPPORTED;
    }
  }
  if (!err) err = mv.make_all();
  std::vector<std::shared_ptr<psk_geom>> derived(moved.size());
  for (size_t i = 0; !err && i < moved.size(); ++i)
    err = derive_in_place(&mv, moved[i], &derived[i]);
  if (err) {
    for (auto& [old, tag] : mv.made) psk_remove(tag);
  } else {
    for (size_t i = 0; i < moved.size(); ++i) {
      psk_modify(moved[i].tag)->g = std::move(derived[i]);
      rederive_dependants(moved[i].tag, 0);
    }
    for (const body_plan& bp : bodies) apply_body(&mv, bp, mo);
  }
  *ifail = psk_leave(c, err);
}
