// Swept and spun surfaces (curves moved along a vector or turned about an axis) and the
// ruled B-surface of a loft. Derived records: a tabulated cylinder or a surface of
// revolution whose generator is a copy of the curve's own derived record.

#include <cmath>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "platform/parasolid/geom/curve_math.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const psk_geom* generator_curve(const psk_geom& g) {
  return g.basis.empty() ? nullptr : g.basis[0].get();
}

// The curve whose derived record a generator copies (a trimmed curve's basis), and the map
// from the kernel curve parameter to that record's parameter. 9003 for curves that have no
// model-space record (SP-curves).
int curve_record(const psk_geom& c, const psk_geom** owner, double* su, double* ou) {
  const psk_geom* o = &c;
  if (c.type == PSK_CURVE_TRIMMED) {
    if (c.basis.empty()) return PSK_ERR_WRONG_CLASS;
    o = c.basis[0].get();
  }
  switch (o->type) {
    case PSK_CURVE_LINE:
      // The line's record is the string from -1000 m to +1000 m, parameter 0..1 along it.
      *su = 1.0 / (2.0 * PSK_UNBOUNDED_LENGTH);
      *ou = 0.5;
      break;
    case PSK_CURVE_CIRCLE:
    case PSK_CURVE_ELLIPSE:
    case PSK_CURVE_BSPLINE:
      *su = 1.0, *ou = 0.0;
      break;
    default:
      return PSK_ERR_UNSUPPORTED;
  }
  if (o->gco_id < 0) return PSK_ERR_UNSUPPORTED;
  *owner = o;
  return 0;
}

// A deep copy of a curve's derived record: [out] its GCO type.
void* copy_record(const psk_geom& owner, int* type) {
  gco_slot* s = gco_slot_at(const_cast<gco_block*>(&owner.block), owner.gco_id);
  if (!s || !s->header || !s->record) return nullptr;
  *type = s->header->type;
  void* rec = s->record;
  return copy_generator_curve(*type, &rec);
}

gco::string* segment(const double* a, const double* b) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({{302, 2, pts}, {304, 0, nullptr}});
}

// A kind 'n' pcurve (millimetres) of an exact B-curve (metres).
gco::pcurve* bcurve_record(const psk_bcurve& b) {
  std::vector<double> pts(4 * (size_t)b.n);
  for (int i = 0; i < b.n; ++i) {
    for (int k = 0; k < 3; ++k) pts[4 * i + k] = b.points[(size_t)b.dim * i + k] * PSK_MM_PER_M;
    pts[4 * i + 3] = b.dim == 4 ? b.points[(size_t)b.dim * i + 3] : 1.0;
  }
  const double origin[3] = {0, 0, 0};
  const double ext[2] = {b.knots[b.order - 1], b.knots[b.n]};
  return create_pcurve(702, b.order - 1, b.n, pts.data(), b.knots.data() + 1, origin, 0, ext, 0,
                       b.dim == 4 ? 1 : 0, 0, 0, 0);
}

int curve_bcurve(const psk_geom& c, double t0, double t1, psk_bcurve* b) {
  return psk_geom_to_bcurve(c, t0, t1, b);
}

}  // namespace

int psk_derive_swept_surface(psk_geom* g) {
  if (g->refs.size() != 1 || !g->ints.empty()) return PSK_ERR_BAD_LIST_INDEX;
  const psk_geom* c = generator_curve(*g);
  if (!c || c->cls != PSK_CLASS_CURVE) return PSK_ERR_WRONG_CLASS;
  const psk_geom* owner = nullptr;
  double su = 1, ou = 0;
  if (int e = curve_record(*c, &owner, &su, &ou)) return e;
  const double* r = g->reals.data();
  int gtype = 0;
  if (g->type == PSK_SURF_SWEPT) {
    if (g->reals.size() != 3) return PSK_ERR_BAD_LIST_INDEX;
    const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (!(len > 0.0) || !std::isfinite(len)) return PSK_ERR_BAD_TOKEN;
    void* rec = copy_record(*owner, &gtype);
    if (!rec) return PSK_ERR_OUT_OF_MEMORY;
    const double zero[3] = {0, 0, 0};
    const double end[3] = {r[0] * PSK_MM_PER_M, r[1] * PSK_MM_PER_M, r[2] * PSK_MM_PER_M};
    void* dir = segment(zero, end);
    // Bounds 0 .. |V| in millimetres: the record's v is the distance along V.
    gco::tcylinder* t =
        dir ? create_tcylinder(1100, 0.0, len * PSK_MM_PER_M, GCO_STRING, &dir, gtype, &rec)
            : nullptr;
    free_generator_curve(GCO_STRING, &dir);
    free_generator_curve(gtype, &rec);
    if (!t) return PSK_ERR_OUT_OF_MEMORY;
    g->gco_id = psk_store_record(g, GCO_TCYLINDER, t);
    return g->gco_id < 0 ? PSK_ERR_OUT_OF_MEMORY : 0;
  }
  if (g->reals.size() != 7) return PSK_ERR_BAD_LIST_INDEX;
  const double dl = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  if (!(dl > 0.0) || !std::isfinite(dl)) return PSK_ERR_BAD_TOKEN;
  if (!(r[6] != 0.0) || std::fabs(r[6]) > 2.0 * kPi + 1e-9) return PSK_ERR_SURF_ANGLE;
  void* rec = copy_record(*owner, &gtype);
  if (!rec) return PSK_ERR_OUT_OF_MEMORY;
  const double a0[3] = {r[0] * PSK_MM_PER_M, r[1] * PSK_MM_PER_M, r[2] * PSK_MM_PER_M};
  const double a1[3] = {(r[0] + r[3] / dl) * PSK_MM_PER_M, (r[1] + r[4] / dl) * PSK_MM_PER_M,
                        (r[2] + r[5] / dl) * PSK_MM_PER_M};
  gco::string* axis = segment(a0, a1);
  gco::generator* gen = create_generator(1200, gtype, &rec);
  free_generator_curve(gtype, &rec);
  gco::srevolution* s = (axis && gen) ? create_srevolution(1300, 0.0, r[6], &axis, &gen) : nullptr;
  if (axis) free_string(&axis);
  if (gen) free_generator(&gen);
  if (!s) return PSK_ERR_OUT_OF_MEMORY;
  g->gco_id = psk_store_record(g, GCO_SREVOLUTION, s);
  return g->gco_id < 0 ? PSK_ERR_OUT_OF_MEMORY : 0;
}

int psk_swept_uv_map(const psk_geom& g, psk_uv_map* map) {
  const psk_geom* c = generator_curve(g);
  const psk_geom* owner = nullptr;
  if (!c) return PSK_ERR_WRONG_CLASS;
  if (int e = curve_record(*c, &owner, &map->su, &map->ou)) return e;
  map->sv = g.type == PSK_SURF_SWEPT ? PSK_MM_PER_M : 1.0;
  map->ov = 0.0;
  return 0;
}

int psk_swept_box(const psk_geom& g, double box[4]) {
  const psk_geom* c = generator_curve(g);
  if (!c) return PSK_ERR_WRONG_CLASS;
  psk_geom_interval(*c, &box[0], &box[1]);
  if (g.type == PSK_SURF_SWEPT) {
    box[2] = -PSK_UNBOUNDED_LENGTH, box[3] = PSK_UNBOUNDED_LENGTH;
  } else {
    const double a = g.reals[6];
    box[2] = a < 0.0 ? a : 0.0, box[3] = a < 0.0 ? 0.0 : a;
  }
  return 0;
}

int psk_swept_eval(const psk_geom& g, double u, double v, double out[9]) {
  const psk_geom* c = generator_curve(g);
  if (!c) return PSK_ERR_WRONG_CLASS;
  double p[3], d1[3];
  if (int e = psk_geom_eval(*c, u, p, d1)) return e;
  const double* r = g.reals.data();
  if (g.type == PSK_SURF_SWEPT) {
    const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    for (int k = 0; k < 3; ++k) {
      out[k] = p[k] + v * r[k] / len;
      out[3 + k] = d1[k];
      out[6 + k] = r[k] / len;
    }
    return 0;
  }
  // Turned by v about the unit axis through P (Rodrigues).
  const double dl = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  const double a[3] = {r[3] / dl, r[4] / dl, r[5] / dl};
  const double x[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
  const double cs = std::cos(v), sn = std::sin(v);
  auto turn = [&](const double* w, double* o) {
    double axw[3];
    psk_cross(a, w, axw);
    const double aw = psk_dot(a, w);
    for (int k = 0; k < 3; ++k) o[k] = cs * w[k] + sn * axw[k] + (1.0 - cs) * aw * a[k];
  };
  double tx[3], td[3], sv[3];
  turn(x, tx);
  turn(d1, td);
  psk_cross(a, tx, sv);
  for (int k = 0; k < 3; ++k) {
    out[k] = r[k] + tx[k];
    out[3 + k] = td[k];
    out[6 + k] = sv[k];
  }
  return 0;
}

gco::psurface* psk_swept_bspline(const psk_geom& g, const double box[4]) {
  const psk_geom* c = generator_curve(g);
  if (!c) return nullptr;
  psk_bcurve b;
  if (curve_bcurve(*c, box[0], box[1], &b) != 0) return nullptr;
  const double* r = g.reals.data();
  if (g.type == PSK_SURF_SWEPT) {
    const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const double d[3] = {r[0] / len, r[1] / len, r[2] / len};
    std::vector<double> net(8 * (size_t)b.n);
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < b.n; ++i) {
        double* o = &net[4 * ((size_t)j * b.n + i)];
        for (int k = 0; k < 3; ++k)
          o[k] = (b.points[(size_t)b.dim * i + k] + box[2 + j] * d[k]) * PSK_MM_PER_M;
        o[3] = b.dim == 4 ? b.points[(size_t)b.dim * i + 3] : 1.0;
      }
    const double vk[2] = {box[2], box[3]}, origin[3] = {0, 0, 0};
    return create_psurface(802, b.order - 1, 1, b.n, 2, net.data(), 0.0, b.knots.data() + 1, vk,
                           origin, 0, 0, b.dim == 4 ? 1 : 0, 0, 0, 0, 0);
  }
  gco::pcurve* pc = bcurve_record(b);
  if (!pc) return nullptr;
  const double dl = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  const double a0[3] = {r[0] * PSK_MM_PER_M, r[1] * PSK_MM_PER_M, r[2] * PSK_MM_PER_M};
  const double a1[3] = {(r[0] + r[3] / dl) * PSK_MM_PER_M, (r[1] + r[4] / dl) * PSK_MM_PER_M,
                        (r[2] + r[5] / dl) * PSK_MM_PER_M};
  gco::string* axis = segment(a0, a1);
  void* rec = pc;
  gco::generator* gen = create_generator(1200, GCO_PCURVE, &rec);
  free_pcurve(&pc);
  gco::srevolution* s =
      (axis && gen) ? create_srevolution(1300, box[2], box[3], &axis, &gen) : nullptr;
  if (axis) free_string(&axis);
  if (gen) free_generator(&gen);
  gco::psurface* out = nullptr;
  if (s) {
    if (srev_to_psurface(s, &out) != 0) out = nullptr;
    free_srevolution(&s);
  }
  return out;
}

int psk_ruled_bsurface_def(int c1, int c2, std::vector<int>* ints, std::vector<double>* reals) {
  const psk_geom* g[2];
  gco::pcurve* pc[2] = {nullptr, nullptr};
  const int tags[2] = {c1, c2};
  int err = 0;
  for (int i = 0; i < 2 && !err; ++i) {
    g[i] = psk_geom_of(tags[i], &err);
    if (!err && g[i]->cls != PSK_CLASS_CURVE) err = PSK_ERR_WRONG_CLASS;
    if (err) break;
    double t0, t1;
    psk_geom_interval(*g[i], &t0, &t1);
    psk_bcurve b;
    if ((err = curve_bcurve(*g[i], t0, t1, &b)) != 0) break;
    if (!(pc[i] = bcurve_record(b))) err = PSK_ERR_OUT_OF_MEMORY;
  }
  gco::psurface* ps = nullptr;
  if (!err && ruled_psurface(pc[0], pc[1], &ps) != 0) err = PSK_ERR_SURF_NO_BSPLINE;
  for (auto& p : pc)
    if (p) free_pcurve(&p);
  if (err) return err;
  const int nu = ps->ncols, nv = ps->nrows, ou = ps->degree_u + 1, ov = ps->degree_v + 1;
  const int dim = ps->rational ? 4 : 3;
  ints->assign({dim, ou, ov, nu, nv});
  reals->clear();
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const double* q = ps->rows[j] + 4 * i;
      for (int k = 0; k < 3; ++k) reals->push_back((q[k] + ps->origin[k]) / PSK_MM_PER_M);
      if (dim == 4) reals->push_back(q[3]);
    }
  auto full = [&](const double* stored, int m) {
    reals->push_back(stored[0]);
    reals->insert(reals->end(), stored, stored + m);
    reals->push_back(stored[m - 1]);
  };
  full(ps->uknots, nu + ou - 2);
  full(ps->vknots, nv + ov - 2);
  free_psurface(&ps);
  return 0;
}
