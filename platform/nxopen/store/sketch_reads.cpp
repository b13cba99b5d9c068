// Sketch reads: a sketch's plane, objects, constraints, dimensions and the features made
// of its curves, from its record (SKETCH: X, Y, origin; refs its objects) and its
// constraints' (SKCON).

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_sketch.h"

namespace {

bool dimensional(int type) { return (type >= 17 && type <= 23) || type == 36; }

int sketch_arg(nxk_call& c, tag_t sketch, nxk_object** s, nxk_part** p) {
  c.tag(sketch);
  if (int st = nxk_begin(c)) return st;
  if (int st = nxk_object_of(sketch, s, p)) return st;
  return (*s)->type == UF_sketch_type && (*s)->geom.kind == "SKETCH" ? 0 : NXK_ERR_WRONG_TYPE;
}

nxk_object* alive(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second.get() : nullptr;
}

// The sketch's constraints (302) in pid order, dimensional or geometric.
std::vector<nxk_object*> constraints(const nxk_part& p, const nxk_object& s, bool dims) {
  std::vector<nxk_object*> out;
  for (const auto& kv : p.objects) {
    nxk_object& k = *kv.second;
    if (!k.alive || k.type != UF_sketch_constraint_type || k.geom.kind != "SKCON" ||
        k.geom.ints.size() < 2 || k.geom.refs.empty() || k.geom.refs[0] != s.pid ||
        dimensional(k.geom.ints[0]) != dims)
      continue;
    out.push_back(&k);
  }
  return out;
}

void give(const std::vector<tag_t>& tags, int* n, tag_t** out) {
  *n = 0;
  *out = nullptr;
  if (tags.empty()) return;
  *out = static_cast<tag_t*>(nxk_alloc(tags.size() * sizeof(tag_t)));
  std::memcpy(*out, tags.data(), tags.size() * sizeof(tag_t));
  *n = static_cast<int>(tags.size());
}

}  // namespace

int UF_SKET_ask_sketch_info(tag_t sketch, nx_sket_info* info) {
  *info = nx_sket_info();
  nxk_call c("UF_SKET_ask_sketch_info", sketch);
  nxk_object* s = nullptr;
  nxk_part* p = nullptr;
  if (int st = sketch_arg(c, sketch, &s, &p)) return c.done(st);
  const std::vector<double>& r = s->geom.reals;
  double rows[9];
  if (r.size() < 9 || nxk_orthonormal_rows(r.data(), r.data() + 3, rows))
    return c.done(NXK_ERR_BAD_PART_FILE);
  const size_t len = std::min(s->name.size(), static_cast<size_t>(NXK_MAX_TEXT));
  std::memcpy(info->name, s->name.data(), len);
  info->name[len] = 0;
  info->subtype = s->subtype;
  std::memcpy(info->csys, rows, sizeof rows);
  for (int i = 0; i < 3; ++i) info->csys[9 + i] = r[static_cast<size_t>(6 + i)];
  return c.done(0);
}

int UF_SKET_ask_sketch_features(tag_t sketch, nx_list_p* features) {
  *features = nullptr;
  nxk_call c("UF_SKET_ask_sketch_features", sketch);
  nxk_object* s = nullptr;
  nxk_part* p = nullptr;
  if (int st = sketch_arg(c, sketch, &s, &p)) return c.done(st);
  std::vector<tag_t> items;
  for (nxk_object* f : nxk_feature_order(*p)) {
    if (f->geom.ints.size() < 2) continue;
    bool made_of = false;
    for (size_t i = static_cast<size_t>(f->geom.ints[1]); i < f->geom.refs.size() && !made_of; ++i)
      for (int pid : s->geom.refs) made_of |= f->geom.refs[i] == pid;
    if (made_of) items.push_back(f->tag);
  }
  auto l = std::make_unique<nx_list>();
  l->items = std::move(items);
  *features = l.get();
  nxk_state().lists[l.get()] = std::move(l);
  return c.done(0);
}

int UF_SKET_ask_geoms_of_sketch(tag_t sketch, int* n_geoms, tag_t** geoms) {
  *n_geoms = 0;
  *geoms = nullptr;
  nxk_call c("UF_SKET_ask_geoms_of_sketch", sketch);
  nxk_object* s = nullptr;
  nxk_part* p = nullptr;
  if (int st = sketch_arg(c, sketch, &s, &p)) return c.done(st);
  std::vector<tag_t> tags;
  for (int pid : s->geom.refs)
    if (const nxk_object* o = alive(*p, pid)) tags.push_back(o->tag);
  give(tags, n_geoms, geoms);
  return c.done(0);
}

int UF_SKET_ask_dimensions_of_sketch(tag_t sketch, int* n_dims, tag_t** dims) {
  *n_dims = 0;
  *dims = nullptr;
  nxk_call c("UF_SKET_ask_dimensions_of_sketch", sketch);
  nxk_object* s = nullptr;
  nxk_part* p = nullptr;
  if (int st = sketch_arg(c, sketch, &s, &p)) return c.done(st);
  std::vector<tag_t> tags;
  for (const nxk_object* k : constraints(*p, *s, true))
    if (k->geom.refs.size() >= 2)
      if (const nxk_object* d = alive(*p, k->geom.refs[1])) tags.push_back(d->tag);
  give(tags, n_dims, dims);
  return c.done(0);
}

int UF_SKET_ask_geo_cons_of_sketch(tag_t sketch, int* n_cons, tag_t** cons) {
  *n_cons = 0;
  *cons = nullptr;
  nxk_call c("UF_SKET_ask_geo_cons_of_sketch", sketch);
  nxk_object* s = nullptr;
  nxk_part* p = nullptr;
  if (int st = sketch_arg(c, sketch, &s, &p)) return c.done(st);
  std::vector<tag_t> tags;
  for (const nxk_object* k : constraints(*p, *s, false)) tags.push_back(k->tag);
  give(tags, n_cons, cons);
  return c.done(0);
}

int UF_SKET_read_dimension(tag_t sketch, tag_t dimension, int* type,
                           nx_sket_dim_object objects[2], double origin[3], tag_t* expression) {
  *type = 0;
  objects[0] = objects[1] = nx_sket_dim_object{0, 0, 0};
  for (int i = 0; i < 3; ++i) origin[i] = 0;
  *expression = 0;
  nxk_call c("UF_SKET_read_dimension", sketch);
  c.tag(dimension);
  nxk_object* s = nullptr;
  nxk_part* p = nullptr;
  if (int st = sketch_arg(c, sketch, &s, &p)) return c.done(st);
  nxk_object* d = nullptr;
  nxk_part* dp = nullptr;
  if (int st = nxk_object_of(dimension, &d, &dp)) return c.done(st);
  const nxk_object* k = nullptr;
  if (dp == p)
    for (const nxk_object* x : constraints(*p, *s, true))
      if (x->geom.refs.size() >= 3 && x->geom.refs[1] == d->pid) k = x;
  if (!k) return c.done(NXK_ERR_WRONG_TYPE);
  // SKCON: type, n, then (assoc, modifier) per object; refs sketch, dimension, expression,
  // the objects; reals the origin.
  const int n = std::min(k->geom.ints[1], 2);
  if (k->geom.ints.size() < static_cast<size_t>(2 + 2 * n) ||
      k->geom.refs.size() < static_cast<size_t>(3 + n) || k->geom.reals.size() < 3)
    return c.done(NXK_ERR_BAD_PART_FILE);
  for (int i = 0; i < n; ++i) {
    const nxk_object* o = alive(*p, k->geom.refs[static_cast<size_t>(3 + i)]);
    objects[i].object = o ? o->tag : 0;
    objects[i].assoc_type = k->geom.ints[static_cast<size_t>(2 + 2 * i)];
    objects[i].assoc_modifier = k->geom.ints[static_cast<size_t>(3 + 2 * i)];
  }
  if (n < 2) objects[1].assoc_type = UF_SKET_assoc_type_none;
  for (int i = 0; i < 3; ++i) origin[i] = k->geom.reals[static_cast<size_t>(i)];
  const nxk_object* e = alive(*p, k->geom.refs[2]);
  *expression = e ? e->tag : 0;
  *type = k->geom.ints[0];
  return c.done(0);
}
