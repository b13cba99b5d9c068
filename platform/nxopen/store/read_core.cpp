// The read core of modelling objects: the part occurrences listed as components, datum axis
// sizes and boxes, the features of a body, and the legacy questions of the readers.

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_legacy.h"
#include "platform/parasolid/tokens.h"

int nxk_next_part_occ(nxk_part* p, tag_t after, tag_t* occ) {
  *occ = 0;
  // The part occurrences of the tree in order; `after` must be one of them.
  const nxk_occ_cache& tree = nxk_occ_tree(p);
  const std::vector<size_t>& parts = tree.part_occs;
  auto next = parts.begin();
  if (after) {
    const size_t at = nxk_occ_tree_place(tree, after);
    next = std::lower_bound(parts.begin(), parts.end(), at);
    if (next == parts.end() || *next != at) return NXK_ERR_BAD_TAG;
    ++next;
  }
  if (next != parts.end()) *occ = tree.tree[*next];
  return 0;
}

bool nxk_datum_axis_box(const nxk_object& o, double box[6]) {
  if (o.geom.kind != "DAXIS" || o.geom.reals.size() != 7) return false;
  const double* r = o.geom.reals.data();
  const double len = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  for (int i = 0; i < 3; ++i) {
    const double end = r[i] + r[3 + i] / len * r[6];
    box[i] = std::min(r[i], end);
    box[3 + i] = std::max(r[i], end);
  }
  return true;
}

namespace {

// The DAXIS object of a datum axis or of a datum-axis feature: 0, or a status.
int axis_arg(tag_t tag, nxk_object** axis) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(tag, &o, &p)) return s;
  if (o->type == UF_feature_type && o->geom.kind == "FEATURE" && o->geom.ints.size() >= 2 &&
      o->geom.ints[0] == NXK_FEATURE_DATUM_AXIS && o->geom.ints[1] >= 1) {
    auto it = p->objects.find(o->geom.refs[0]);
    if (it == p->objects.end() || !it->second->alive) return NXK_ERR_NOT_ALIVE;
    o = it->second.get();
  }
  if (o->geom.kind != "DAXIS") return NXK_ERR_WRONG_TYPE;
  *axis = o;
  return 0;
}

int body_feats(const char* routine, tag_t body, nx_list_p* features) {
  *features = nullptr;
  nxk_call c(routine, body);
  c.tag(body);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* b = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(body, &b, &p)) return c.done(s);
  if (b->type != UF_solid_type || b->subtype != UF_solid_body_subtype) return c.done(NXK_ERR_WRONG_TYPE);
  auto l = std::make_unique<nx_list>();
  for (const nxk_object* f : nxk_feature_order(*p))
    if (f->geom.ints.size() >= 2 && f->geom.ints[1] >= 1 && f->geom.refs[0] == b->pid)
      l->items.push_back(f->tag);
  *features = l.get();
  nxk_state().lists[l.get()] = std::move(l);
  return c.done(0);
}

// An alive object of the part by tag (of `type` when non-zero), or null.
nxk_object* object_of(tag_t t, int type = 0) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (nxk_object_of(t, &o, &p) || (type && o->type != type)) return nullptr;
  return o;
}

}  // namespace

int UF_MODL_ask_daxis_size(tag_t datum_axis, double* size) {
  *size = 0;
  nxk_call c("UF_MODL_ask_daxis_size", datum_axis);
  c.tag(datum_axis);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* a = nullptr;
  if (int s = axis_arg(datum_axis, &a)) return c.done(s);
  *size = a->geom.reals[6];
  return c.done(0);
}

int UF_MODL_ask_body_feats(tag_t body, nx_list_p* features) {
  return body_feats("UF_MODL_ask_body_feats", body, features);
}

int UF_MODL_ask_body_features(tag_t body, nx_list_p* features) {
  return body_feats("UF_MODL_ask_body_features", body, features);
}

// ---- legacy questions ----

void uf6546(const tag_t* body, int* flag, int* count) {
  *flag = *count = 0;
  nxk_call c("uf6546", *body);
  c.tag(*body);
  if (int s = nxk_begin(c)) return void(c.done(s));
  nxk_object* b = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_body_arg(*body, &b, &p)) return void(c.done(s));
  std::vector<double> v;
  if (nxk_take_answer("uf6546", &v)) {
    *flag = static_cast<int>(v[0]);
    *count = static_cast<int>(v[1]);
    return void(c.done(0));
  }
  int err = 0;
  *count = static_cast<int>(nxk_components(b->ps_body, PSK_CLASS_FACE, &err).size());
  c.done(0);
}

namespace {
// The first answer value of a surface question, else 0.
int surface_answer(const char* routine, tag_t surface, int* status) {
  nxk_call c(routine, surface);
  c.tag(surface);
  if ((*status = nxk_begin(c)) != 0 || (*status = object_of(surface) ? 0 : NXK_ERR_BAD_TAG) != 0) {
    c.done(*status);
    return -1;
  }
  std::vector<double> v;
  const int out = nxk_take_answer(routine, &v) ? static_cast<int>(v[0]) : 0;
  c.done(0);
  return out;
}
}  // namespace

void uf5411(const tag_t* surface, int* result) {
  int s = 0;
  *result = surface_answer("uf5411", *surface, &s);
  if (s) *result = 0;
}

void uf5363(const tag_t* surface, int* items, int* flag) {
  *items = *flag = 0;
  nxk_call c("uf5363", *surface);
  c.tag(*surface);
  if (int s = nxk_begin(c)) return void(c.done(s));
  if (!object_of(*surface)) return void(c.done(NXK_ERR_BAD_TAG));
  std::vector<double> v;
  if (nxk_take_answer("uf5363", &v)) {
    *items = static_cast<int>(v[0]);
    *flag = static_cast<int>(v[1]);
  }
  c.done(0);
}

void uf5364(const tag_t* surface, const int* item, int* value) {
  *value = 0;
  nxk_call c("uf5364", *surface);
  c.tag(*surface).num(*item);
  if (int s = nxk_begin(c)) return void(c.done(s));
  if (!object_of(*surface)) return void(c.done(NXK_ERR_BAD_TAG));
  std::vector<double> v;
  if (nxk_take_answer("uf5364", &v)) *value = static_cast<int>(v[0]);
  c.done(0);
}

void uf6542(const tag_t* object, const int* mode, int* kind, int* error) {
  *kind = 0;
  nxk_call c("uf6542", *object);
  c.tag(*object).num(*mode);
  if ((*error = nxk_begin(c)) != 0) return void(c.done(*error));
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if ((*error = nxk_object_of(*object, &o, &p)) != 0) return void(c.done(*error));
  if (*mode != 1) return void(c.done(*error = NXK_ERR_INVALID_ARG));
  if (o->type == UF_solid_type && o->subtype == UF_solid_body_subtype && o->ps_body)
    *kind = nxk_is_solid(*o) ? 1 : 2;
  c.done(0);
}

void uf5375(const tag_t* plane, double origin[3], double normal[3]) {
  std::fill(origin, origin + 3, 0.0);
  std::fill(normal, normal + 3, 0.0);
  nxk_call c("uf5375", *plane);
  c.tag(*plane);
  if (int s = nxk_begin(c)) return void(c.done(s));
  const nxk_object* o = object_of(*plane);
  if (!o) return void(c.done(NXK_ERR_BAD_TAG));
  if (o->geom.kind != "PLANE" && o->geom.kind != "DPLANE") return void(c.done(NXK_ERR_WRONG_TYPE));
  const double* r = o->geom.reals.data();
  const double len = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  for (int i = 0; i < 3; ++i) {
    origin[i] = r[i];
    normal[i] = r[3 + i] / len;
  }
  c.done(0);
}

void uf5464(const tag_t* surface, int* nu, int* nv, int* ku, int* kv) {
  *nu = *nv = *ku = *kv = 0;
  nxk_call c("uf5464", *surface);
  c.tag(*surface);
  if (int s = nxk_begin(c)) return void(c.done(s));
  const nxk_object* o = object_of(*surface);
  if (!o) return void(c.done(NXK_ERR_BAD_TAG));
  if (o->geom.kind != "BSURF") return void(c.done(NXK_ERR_WRONG_TYPE));
  *nu = o->geom.ints[0];
  *nv = o->geom.ints[1];
  *ku = o->geom.ints[2];
  *kv = o->geom.ints[3];
  c.done(0);
}

void uf5441(const tag_t* surface, const int* nu, const int* nv, const int* ku, const int* kv,
            int* closed_u, int* closed_v, double others[4], double* knots_u, double* knots_v,
            double* poles) {
  *closed_u = -1;
  *closed_v = 0;
  std::fill(others, others + 4, 0.0);
  nxk_call c("uf5441", *surface);
  c.tag(*surface).num(*nu).num(*nv).num(*ku).num(*kv);
  if (int s = nxk_begin(c)) return void(c.done(s));
  const nxk_object* o = object_of(*surface);
  if (!o) return void(c.done(NXK_ERR_BAD_TAG));
  if (o->geom.kind != "BSURF") return void(c.done(NXK_ERR_WRONG_TYPE));
  const std::vector<int>& g = o->geom.ints;
  if (g[0] != *nu || g[1] != *nv || g[2] != *ku || g[3] != *kv || !knots_u || !knots_v || !poles)
    return void(c.done(NXK_ERR_INVALID_ARG));
  const double* r = o->geom.reals.data();
  const size_t nku = static_cast<size_t>(*nu + *ku), nkv = static_cast<size_t>(*nv + *kv);
  const size_t np = 4 * static_cast<size_t>(*nu) * static_cast<size_t>(*nv);
  std::copy(r, r + nku, knots_u);
  std::copy(r + nku, r + nku + nkv, knots_v);
  std::copy(r + nku + nkv, r + nku + nkv + np, poles);
  // Closed: the first and last pole of every row (u) or column (v) agree.
  auto pole = [&](int i, int j) { return poles + 4 * (static_cast<size_t>(j) * static_cast<size_t>(*nu) + static_cast<size_t>(i)); };
  auto same = [](const double* a, const double* b) { return std::equal(a, a + 4, b); };
  *closed_u = *closed_v = 1;
  for (int j = 0; j < *nv; ++j)
    if (!same(pole(0, j), pole(*nu - 1, j))) *closed_u = 0;
  for (int i = 0; i < *nu; ++i)
    if (!same(pole(i, 0), pole(i, *nv - 1))) *closed_v = 0;
  c.done(0);
}

int nxk_make_feature_set(tag_t part, const tag_t* features, int n, tag_t* set) {
  *set = 0;
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return NXK_ERR_BAD_TAG;
  if (n < 0 || (n && !features)) return NXK_ERR_INVALID_ARG;
  std::vector<int> pids;
  for (int i = 0; i < n; ++i) {
    nxk_object* f = nullptr;
    nxk_part* fp = nullptr;
    if (nxk_object_of(features[i], &f, &fp) || fp != p || f->type != UF_feature_type || f->geom.kind != "FEATURE")
      return NXK_ERR_INVALID_ARG;
    pids.push_back(f->pid);
  }
  *set = nxk_add_feature(p, NXK_FEATURE_SET, pids, {}, {})->tag;
  return 0;
}
