// Relatives of features: instance sets and their instances, mirror sets, set members, datum
// plane and datum csys reads, alive successors of retired faces and edges, an object
// occurrence's part occurrence, curves as one array, the mirror map and the type-name file.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

int kind_of(const nxk_object& f) {
  return f.type == UF_feature_type && f.geom.kind == "FEATURE" && f.geom.ints.size() >= 2
             ? f.geom.ints[0]
             : 0;
}

// An alive feature of one of `kinds` (any feature when empty): 0, or a status.
int feature_arg(tag_t tag, std::initializer_list<int> kinds, nxk_object** f, nxk_part** p) {
  if (int s = nxk_object_of(tag, f, p)) return s;
  const int k = kind_of(**f);
  if (!k) return NXK_ERR_WRONG_TYPE;
  if (kinds.size() == 0) return 0;
  for (int want : kinds)
    if (k == want) return 0;
  return NXK_ERR_WRONG_TYPE;
}

bool is_set_kind(int k) {
  return k == NXK_FEATURE_CIRCULAR_ISET || k == NXK_FEATURE_LINEAR_ISET ||
         k == NXK_FEATURE_MIRROR_SET || k == NXK_FEATURE_SET;
}

// The alive object of pid in p, or null.
nxk_object* alive(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it != p.objects.end() && it->second->alive ? it->second.get() : nullptr;
}

// An instance's inputs by its flags: the set's and the master's pid (0 when the file lost
// them). Settings: index, set kept (0/1), master kept (0/1).
void instance_refs(const nxk_object& f, int* set, int* master) {
  *set = *master = 0;
  const std::vector<double>& r = f.geom.reals;
  const std::vector<int>& g = f.geom.refs;
  size_t at = static_cast<size_t>(f.geom.ints[1]);
  if (r.size() == 3 && r[1] == 1 && at < g.size()) *set = g[at++];
  if (r.size() == 3 && r[2] == 1 && at < g.size()) *master = g[at];
}

// A mirror set's parts: settings plane kept (0/1), parent count; inputs the plane (when
// kept), the parents, then the members.
struct mirror_parts {
  int plane = 0;
  std::vector<int> parents, members;
};
mirror_parts mirror_of(const nxk_object& f) {
  mirror_parts m;
  const std::vector<double>& r = f.geom.reals;
  const std::vector<int>& g = f.geom.refs;
  size_t at = static_cast<size_t>(f.geom.ints[1]);
  if (r.size() != 2) return m;
  if (r[0] == 1 && at < g.size()) m.plane = g[at++];
  const size_t n = static_cast<size_t>(r[1]);
  for (size_t i = 0; at < g.size(); ++i, ++at) (i < n ? m.parents : m.members).push_back(g[at]);
  return m;
}

// The alive features among pids, as tags.
std::vector<tag_t> alive_features(const nxk_part& p, const std::vector<int>& pids) {
  std::vector<tag_t> out;
  for (int pid : pids)
    if (const nxk_object* o = alive(p, pid))
      if (kind_of(*o)) out.push_back(o->tag);
  return out;
}

// The alive instances of set `set` in pid order.
std::vector<nxk_object*> instances_of(const nxk_part& p, int set_pid) {
  std::vector<nxk_object*> out;
  for (const auto& kv : p.objects) {
    if (!kv.second->alive || kind_of(*kv.second) != NXK_FEATURE_INSTANCE) continue;
    int set = 0, master = 0;
    instance_refs(*kv.second, &set, &master);
    if (set == set_pid) out.push_back(kv.second.get());
  }
  return out;
}

// The members of a set, as tags.
std::vector<tag_t> members_of(const nxk_part& p, const nxk_object& set) {
  const int k = kind_of(set);
  if (k == NXK_FEATURE_MIRROR_SET) return alive_features(p, mirror_of(set).members);
  if (k == NXK_FEATURE_SET) {
    std::vector<int> pids(set.geom.refs.begin(), set.geom.refs.begin() + set.geom.ints[1]);
    return alive_features(p, pids);
  }
  std::vector<tag_t> out;
  for (const nxk_object* i : instances_of(p, set.pid)) out.push_back(i->tag);
  return out;
}

tag_t* tag_array(const std::vector<tag_t>& v, int* n) {
  *n = static_cast<int>(v.size());
  if (v.empty()) return nullptr;
  tag_t* out = static_cast<tag_t*>(nxk_alloc(v.size() * sizeof(tag_t)));
  std::memcpy(out, v.data(), v.size() * sizeof(tag_t));
  return out;
}

nx_list_p new_list(std::vector<tag_t> items) {
  auto l = std::make_unique<nx_list>();
  l->items = std::move(items);
  nx_list_p out = l.get();
  nxk_state().lists[out] = std::move(l);
  return out;
}

bool whole(double v, double hi) { return v >= 0 && v <= hi && std::floor(v) == v; }
bool flag(double v) { return v == 0 || v == 1; }

// The name of a feature in its order ("<KIND>(<place>)", instances their own form).
std::string feature_name(const nxk_part& p, const std::vector<nxk_object*>& order,
                         const nxk_object& f, int depth);

std::string instance_name(const nxk_part& p, const std::vector<nxk_object*>& order,
                          const nxk_object& f, int place, int depth) {
  int set = 0, master = 0;
  instance_refs(f, &set, &master);
  std::string out = "INSTANCE[" + std::to_string(static_cast<long>(f.geom.reals.empty() ? 0 : f.geom.reals[0])) +
                    "](" + std::to_string(place) + ")";
  const nxk_object* m = alive(p, master);
  if (m && kind_of(*m) && depth < 8) out += "/" + feature_name(p, order, *m, depth + 1);
  return out;
}

std::string feature_name(const nxk_part& p, const std::vector<nxk_object*>& order,
                         const nxk_object& f, int depth) {
  int place = 1;
  for (const nxk_object* g : order) {
    if (g == &f) break;
    ++place;
  }
  if (kind_of(f) == NXK_FEATURE_INSTANCE) return instance_name(p, order, f, place, depth);
  const char* word = nxk_feature_word(kind_of(f));
  return std::string(word ? word : "FEATURE") + "(" + std::to_string(place) + ")";
}

}  // namespace

// ---- hooks of the feature files ----

std::string nxk_instance_name(const nxk_part& p, const nxk_object& f) {
  if (kind_of(f) != NXK_FEATURE_INSTANCE) return "";
  return feature_name(p, nxk_feature_order(p), f, 0);
}

nxk_object* nxk_instance_parent(const nxk_part& p, const nxk_object& f) {
  if (kind_of(f) != NXK_FEATURE_INSTANCE) return nullptr;
  int set = 0, master = 0;
  instance_refs(f, &set, &master);
  return alive(p, set);
}

nxk_object* nxk_instance_master(const nxk_part& p, const nxk_object& f) {
  if (kind_of(f) != NXK_FEATURE_INSTANCE) return nullptr;
  int set = 0, master = 0;
  instance_refs(f, &set, &master);
  nxk_object* m = alive(p, master);
  return m && kind_of(*m) && kind_of(*m) != NXK_FEATURE_INSTANCE ? m : nullptr;
}

void nxk_add_instances(nxk_part* p, const nxk_object& set, const std::vector<int>& masters,
                       int count) {
  for (int m : masters)
    for (int i = 0; i < count; ++i)
      nxk_add_feature(p, NXK_FEATURE_INSTANCE, {}, {set.pid, m}, {double(i), 1, 1});
}

void nxk_add_set_dependents(const nxk_part& p, std::vector<nxk_object*>* doomed) {
  for (size_t i = 0; i < doomed->size(); ++i) {
    const int pid = (*doomed)[i]->pid;
    for (const auto& kv : p.objects) {
      nxk_object* g = kv.second.get();
      if (!g->alive || kind_of(*g) != NXK_FEATURE_INSTANCE) continue;
      int set = 0, master = 0;
      instance_refs(*g, &set, &master);
      if ((set == pid || master == pid) &&
          std::find(doomed->begin(), doomed->end(), g) == doomed->end())
        doomed->push_back(g);
    }
  }
}

int nxk_set_feature_valid(const nxk_geom& g, std::string* why) {
  const size_t inputs = g.refs.size() - static_cast<size_t>(g.ints[1]);
  const std::vector<double>& r = g.reals;
  if (g.ints[0] == NXK_FEATURE_INSTANCE) {
    if (g.ints[1] != 0 || r.size() != 3 || !whole(r[0], 1e6) || !flag(r[1]) || !flag(r[2]) ||
        inputs != static_cast<size_t>(r[1] + r[2])) {
      *why = "an INSTANCE holds its index and flags, its set and master";
      return 0;
    }
  } else if (g.ints[0] == NXK_FEATURE_EXTRACT_FACE) {
    if (g.ints[1] > 1 || inputs > 1 || r.size() != 1 || r[0] != 0) {
      *why = "an EXTRACT_FACE holds its mode (0), its sheet and face";
      return 0;
    }
  } else if (g.ints[0] == NXK_FEATURE_MIRROR_SET) {
    if (g.ints[1] != 0 || r.size() != 2 || !flag(r[0]) || !whole(r[1], 1e6) ||
        static_cast<double>(inputs) < r[0] + r[1]) {
      *why = "a MIRROR_SET holds its plane flag and parent count, its plane and features";
      return 0;
    }
  }
  return 1;
}

std::string nxk_set_feature_refs(const nxk_part& p, const nxk_object& f) {
  const int k = kind_of(f);
  auto feature = [&](int pid) {
    auto it = p.objects.find(pid);
    return it != p.objects.end() && kind_of(*it->second) != 0 && pid != f.pid;
  };
  if (k == NXK_FEATURE_UNITE || k == NXK_FEATURE_INTERSECT || k == NXK_FEATURE_SUBTRACT) {
    const size_t inputs = f.geom.refs.size() - static_cast<size_t>(f.geom.ints[1]);
    if (inputs == 0) return "";
    auto it = p.objects.find(f.geom.refs.back());
    if (inputs > 1 || it == p.objects.end() || it->second->geom.kind != "BODY")
      return "a boolean's input names no tool body of the file";
    if (!f.suppressed) return "a boolean keeps its tool only while suppressed";
  } else if (k == NXK_FEATURE_EXTRACT_FACE) {
    const size_t objects = static_cast<size_t>(f.geom.ints[1]);
    if (objects < f.geom.refs.size()) {
      auto it = p.objects.find(f.geom.refs[objects]);
      if (it == p.objects.end() || it->second->type != UF_solid_type ||
          it->second->subtype != UF_solid_face_subtype)
        return "an extracted face names no face of the file";
    }
    if (objects == 1) {
      auto it = p.objects.find(f.geom.refs[0]);
      if (it == p.objects.end() || it->second->geom.kind != "BODY")
        return "an extracted face's sheet names no body of the file";
    }
  } else if (k == NXK_FEATURE_INSTANCE) {
    int set = 0, master = 0;
    instance_refs(f, &set, &master);
    if (set) {
      auto it = p.objects.find(set);
      const int sk = it == p.objects.end() ? 0 : kind_of(*it->second);
      if (sk != NXK_FEATURE_CIRCULAR_ISET && sk != NXK_FEATURE_LINEAR_ISET)
        return "an instance's set names no instance set of the file";
    }
    if (master && !feature(master)) return "an instance's master names no feature of the file";
  } else if (k == NXK_FEATURE_SKETCH) {
    auto it = p.objects.find(f.geom.refs.empty() ? 0 : f.geom.refs[0]);
    if (it == p.objects.end() || it->second->type != UF_sketch_type)
      return "a SKETCH feature's object names no sketch of the file";
  } else if (k == NXK_FEATURE_MIRROR_SET) {
    const mirror_parts m = mirror_of(f);
    if (m.plane) {
      auto it = p.objects.find(m.plane);
      if (it == p.objects.end() || (it->second->geom.kind != "DPLANE" && it->second->geom.kind != "PLANE"))
        return "a mirror set's plane names no plane of the file";
    }
    for (const std::vector<int>* v : {&m.parents, &m.members})
      for (int pid : *v)
        if (!feature(pid)) return "a mirror set's feature names no feature of the file";
  }
  return "";
}

bool nxk_set_feature_saved(const nxk_part& p, const nxk_object& f, nxk_geom* out) {
  const int k = kind_of(f);
  if (k != NXK_FEATURE_INSTANCE && k != NXK_FEATURE_MIRROR_SET) return false;
  *out = f.geom;
  out->refs.clear();
  out->ints = {k, 0};
  auto keep = [&](int pid) { return pid && alive(p, pid) != nullptr; };
  if (k == NXK_FEATURE_INSTANCE) {
    int set = 0, master = 0;
    instance_refs(f, &set, &master);
    out->reals[1] = keep(set);
    out->reals[2] = keep(master);
    if (keep(set)) out->refs.push_back(set);
    if (keep(master)) out->refs.push_back(master);
    return true;
  }
  const mirror_parts m = mirror_of(f);
  out->reals[0] = keep(m.plane);
  if (keep(m.plane)) out->refs.push_back(m.plane);
  int parents = 0;
  for (int pid : m.parents)
    if (keep(pid)) out->refs.push_back(pid), ++parents;
  out->reals[1] = parents;
  for (int pid : m.members)
    if (keep(pid)) out->refs.push_back(pid);
  return true;
}

// ---- tools of suppressed booleans ----

namespace {
bool is_boolean(int k) {
  return k == NXK_FEATURE_UNITE || k == NXK_FEATURE_INTERSECT || k == NXK_FEATURE_SUBTRACT;
}
// A copy of kernel body b, or 0.
int kernel_copy(int b) {
  int copy = 0, err = 0;
  COPYEN(&b, &copy, &err);
  return err ? 0 : copy;
}
}  // namespace

void nxk_follow_suppression(nxk_part* p) {
  for (nxk_object* f : nxk_feature_order(*p)) {
    if (!is_boolean(kind_of(*f)) || f->geom.refs.size() <= static_cast<size_t>(f->geom.ints[1])) continue;
    auto it = p->objects.find(f->geom.refs[static_cast<size_t>(f->geom.ints[1])]);
    if (it == p->objects.end() || it->second->type != UF_solid_type) continue;
    nxk_object* tool = it->second.get();
    if (f->suppressed && tool->alive) {
      f->tool_out = 1;  // given back, or read back so
    } else if (f->suppressed && f->tool_out) {
      // Deleted while given back: it stays gone.
      nxk_drop_kept_tool(f);
      f->tool_out = 0;
    } else if (f->suppressed && f->kept_tool) {
      const int body = kernel_copy(f->kept_tool);
      if (!body) continue;
      tool->alive = 1;
      nxk_tree_changed();
      tool->ps_body = body;
      nxk_bind_ps(body, tool);
      f->tool_out = 1;
      p->modified = 1;
    } else if (!f->suppressed && tool->alive && tool->ps_body) {
      // A tool read back alive (its boolean saved suppressed) is kept from here on.
      if (!f->kept_tool) f->kept_tool = kernel_copy(tool->ps_body);
      nxk_kill_body(p, tool);
      tool->alive = 0;
      nxk_tree_changed();
      tool->attrs.clear();
      f->tool_out = 0;
      p->modified = 1;
    } else if (!f->suppressed) {
      f->tool_out = 0;
    }
  }
}

void nxk_drop_kept_tool(nxk_object* f) {
  if (!f->kept_tool) return;
  nxk_delete_body(f->kept_tool);
  f->kept_tool = 0;
}

// ---- instances and sets ----

int UF_MODL_ask_instance(tag_t instance_set, nx_list_p* instances) {
  *instances = nullptr;
  nxk_call c("UF_MODL_ask_instance", instance_set);
  c.tag(instance_set);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(instance_set, {NXK_FEATURE_CIRCULAR_ISET, NXK_FEATURE_LINEAR_ISET}, &f, &p))
    return c.done(s);
  *instances = new_list(members_of(*p, *f));
  return c.done(0);
}

namespace {
int instance_ref(const char* routine, tag_t instance, bool want_set, tag_t* out) {
  *out = 0;
  nxk_call c(routine, instance);
  c.tag(instance);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(instance, {NXK_FEATURE_INSTANCE}, &f, &p)) return c.done(s);
  int set = 0, master = 0;
  instance_refs(*f, &set, &master);
  const nxk_object* o = alive(*p, want_set ? set : master);
  if (!o) return c.done(NXK_ERR_NOT_ALIVE);
  *out = o->tag;
  return c.done(0);
}
}  // namespace

int UF_MODL_ask_instance_iset(tag_t instance, tag_t* instance_set) {
  return instance_ref("UF_MODL_ask_instance_iset", instance, true, instance_set);
}

int UF_MODL_ask_master(tag_t instance, tag_t* master) {
  return instance_ref("UF_MODL_ask_master", instance, false, master);
}

int UF_MODL_ask_features_of_mirror_set(tag_t mirror_set, tag_t** features, int* n_features) {
  *features = nullptr;
  *n_features = 0;
  nxk_call c("UF_MODL_ask_features_of_mirror_set", mirror_set);
  c.tag(mirror_set);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(mirror_set, {NXK_FEATURE_MIRROR_SET}, &f, &p)) return c.done(s);
  *features = tag_array(alive_features(*p, mirror_of(*f).parents), n_features);
  return c.done(0);
}

int UF_MODL_ask_plane_of_mirror_set(tag_t mirror_set, tag_t* plane) {
  *plane = 0;
  nxk_call c("UF_MODL_ask_plane_of_mirror_set", mirror_set);
  c.tag(mirror_set);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(mirror_set, {NXK_FEATURE_MIRROR_SET}, &f, &p)) return c.done(s);
  const nxk_object* o = alive(*p, mirror_of(*f).plane);
  if (!o) return c.done(NXK_ERR_NOT_ALIVE);
  *plane = o->tag;
  return c.done(0);
}

int UF_MODL_ask_all_members_of_set(tag_t set, tag_t** members, int* n_members) {
  *members = nullptr;
  *n_members = 0;
  nxk_call c("UF_MODL_ask_all_members_of_set", set);
  c.tag(set);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(set, {NXK_FEATURE_CIRCULAR_ISET, NXK_FEATURE_LINEAR_ISET,
                                NXK_FEATURE_MIRROR_SET, NXK_FEATURE_SET},
                          &f, &p))
    return c.done(s);
  *members = tag_array(members_of(*p, *f), n_members);
  return c.done(0);
}

int UF_MODL_ask_sets_of_member(tag_t feature, tag_t** sets, int* n_sets) {
  *sets = nullptr;
  *n_sets = 0;
  nxk_call c("UF_MODL_ask_sets_of_member", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, {}, &f, &p)) return c.done(s);
  std::vector<tag_t> found;
  for (const nxk_object* g : nxk_feature_order(*p)) {
    if (!is_set_kind(kind_of(*g))) continue;
    const std::vector<tag_t> m = members_of(*p, *g);
    if (std::find(m.begin(), m.end(), f->tag) != m.end()) found.push_back(g->tag);
  }
  *sets = tag_array(found, n_sets);
  return c.done(0);
}

int nxk_make_mirror_set(tag_t part, tag_t plane, const tag_t* parents, int n_parents,
                        const tag_t* members, int n_members, tag_t* set) {
  *set = 0;
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return NXK_ERR_BAD_TAG;
  if (n_parents < 0 || n_members < 0 || (n_parents && !parents) || (n_members && !members))
    return NXK_ERR_INVALID_ARG;
  nxk_object* pl = nullptr;
  nxk_part* pp = nullptr;
  if (nxk_object_of(plane, &pl, &pp) || pp != p ||
      (pl->geom.kind != "DPLANE" && pl->geom.kind != "PLANE"))
    return NXK_ERR_INVALID_ARG;
  std::vector<int> inputs = {pl->pid};
  for (int k = 0; k < 2; ++k) {
    const tag_t* v = k == 0 ? parents : members;
    for (int i = 0; i < (k == 0 ? n_parents : n_members); ++i) {
      nxk_object* f = nullptr;
      nxk_part* fp = nullptr;
      if (nxk_object_of(v[i], &f, &fp) || fp != p || !kind_of(*f) ||
          std::find(inputs.begin() + 1, inputs.end(), f->pid) != inputs.end())
        return NXK_ERR_INVALID_ARG;
      inputs.push_back(f->pid);
    }
  }
  *set = nxk_add_feature(p, NXK_FEATURE_MIRROR_SET, {}, inputs, {1, double(n_parents)})->tag;
  p->modified = 1;
  return 0;
}

int nxk_make_body_feature(tag_t part, int kind, tag_t body, const std::vector<tag_t>& inputs,
                          const std::vector<double>& reals, tag_t* feature) {
  *feature = 0;
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return NXK_ERR_BAD_TAG;
  if (kind != NXK_FEATURE_FACE_BLEND && kind != NXK_FEATURE_SUBDIVIDE_FACE && kind != NXK_FEATURE_FLANGE &&
      kind != NXK_FEATURE_THRU_CURVE && kind != NXK_FEATURE_TRIM_SHEET)
    return NXK_ERR_INVALID_ARG;
  std::vector<int> objects, pids;
  if (body) {
    nxk_object* b = nullptr;
    nxk_part* bp = nullptr;
    if (nxk_object_of(body, &b, &bp) || bp != p || b->type != UF_solid_type || b->subtype != UF_solid_body_subtype)
      return NXK_ERR_INVALID_ARG;
    objects.push_back(b->pid);
  }
  for (tag_t t : inputs) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (nxk_object_of(t, &o, &op) || op != p) return NXK_ERR_INVALID_ARG;
    pids.push_back(o->pid);
  }
  // Checked as the part file checks it.
  nxk_object trial;
  trial.type = UF_feature_type;
  trial.geom.kind = "FEATURE";
  trial.geom.ints = {kind, static_cast<int>(objects.size())};
  trial.geom.refs = objects;
  trial.geom.refs.insert(trial.geom.refs.end(), pids.begin(), pids.end());
  trial.geom.reals = reals;
  std::string why;
  if (!nxk_geom_valid(trial, &why)) return NXK_ERR_INVALID_ARG;
  *feature = nxk_add_feature(p, kind, objects, pids, reals)->tag;
  p->modified = 1;
  return 0;
}

// ---- alive successors ----

int nxk_retire(tag_t object, tag_t successor) {
  nxk_object* o = nullptr;
  nxk_object* n = nullptr;
  nxk_part* op = nullptr;
  nxk_part* np = nullptr;
  if (int s = nxk_object_of(object, &o, &op)) return s;
  if (int s = nxk_object_of(successor, &n, &np)) return s;
  if (!o->ps_topo || !n->ps_topo || o->subtype != n->subtype) return NXK_ERR_WRONG_TYPE;
  if (o == n || op != np) return NXK_ERR_INVALID_ARG;
  o->alive = 0;
  o->attrs.clear();
  o->ps_topo = 0;
  op->modified = 1;
  nxk_state().successors[object] = successor;
  return 0;
}

namespace {
int alive_topo(const char* routine, tag_t tag, int subtype, tag_t* out) {
  *out = 0;
  nxk_call c(routine, tag);
  c.tag(tag);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_ref ref;
  if (nxk_resolve(tag, &ref) || !ref.object) return c.done(NXK_ERR_BAD_TAG);
  if (ref.object->type != UF_solid_type || ref.object->subtype != subtype)
    return c.done(NXK_ERR_WRONG_TYPE);
  const auto& next = nxk_state().successors;
  tag_t at = tag;
  // Each retire names an alive object, so a chain never turns back on itself; bounded all the same.
  for (size_t step = 0; step <= next.size(); ++step) {
    nxk_ref r;
    if (nxk_resolve(at, &r) || !r.object) break;
    if (r.object->alive) {
      *out = at;
      break;
    }
    auto it = next.find(at);
    if (it == next.end()) break;
    at = it->second;
  }
  return c.done(0);
}
}  // namespace

int UF_MODL_ask_alive_face(tag_t face, tag_t* alive_face) {
  return alive_topo("UF_MODL_ask_alive_face", face, UF_solid_face_subtype, alive_face);
}

int UF_MODL_ask_alive_edge(tag_t edge, tag_t* alive_edge) {
  return alive_topo("UF_MODL_ask_alive_edge", edge, UF_solid_edge_subtype, alive_edge);
}

// ---- datums ----

namespace {
// The plane payload (PLANE or DPLANE) of an object, or of a datum plane feature's plane.
int plane_payload(const nxk_part& p, nxk_object* o, bool datum_only, const nxk_object** plane) {
  if (kind_of(*o) == NXK_FEATURE_DATUM_PLANE) {
    if (o->geom.ints[1] < 1 || o->geom.refs.empty()) return NXK_ERR_NOT_ALIVE;
    o = alive(p, o->geom.refs[0]);
    if (!o) return NXK_ERR_NOT_ALIVE;
  } else if (o->type == UF_feature_type) {
    return NXK_ERR_WRONG_TYPE;
  }
  if (o->geom.kind != "DPLANE" && (datum_only || o->geom.kind != "PLANE")) return NXK_ERR_WRONG_TYPE;
  if (o->geom.reals.size() < 6) return NXK_ERR_WRONG_TYPE;
  *plane = o;
  return 0;
}

void unit_normal(const double* n, double out[3]) {
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int i = 0; i < 3; ++i) out[i] = len > 0 ? n[i] / len : 0.0;
}
}  // namespace

int UF_MODL_ask_datum_plane_parms(tag_t datum_plane, double origin[3], double normal[3],
                                  char** offset, char** angle) {
  std::fill(origin, origin + 3, 0.0);
  std::fill(normal, normal + 3, 0.0);
  *offset = *angle = nullptr;
  nxk_call c("UF_MODL_ask_datum_plane_parms", datum_plane);
  c.tag(datum_plane);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(datum_plane, &o, &p)) return c.done(s);
  const nxk_object* pl = nullptr;
  if (int s = plane_payload(*p, o, true, &pl)) return c.done(s);
  std::copy(pl->geom.reals.begin(), pl->geom.reals.begin() + 3, origin);
  unit_normal(pl->geom.reals.data() + 3, normal);
  *offset = nxk_strdup("0");
  *angle = nxk_strdup("0");
  return c.done(0);
}

int UF_MODL_ask_plane(tag_t plane, double origin[3], double normal[3]) {
  std::fill(origin, origin + 3, 0.0);
  std::fill(normal, normal + 3, 0.0);
  nxk_call c("UF_MODL_ask_plane", plane);
  c.tag(plane);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(plane, &o, &p)) return c.done(s);
  if (o->type == UF_feature_type) return c.done(NXK_ERR_WRONG_TYPE);
  const nxk_object* pl = nullptr;
  if (int s = plane_payload(*p, o, false, &pl)) return c.done(s);
  std::copy(pl->geom.reals.begin(), pl->geom.reals.begin() + 3, origin);
  unit_normal(pl->geom.reals.data() + 3, normal);
  return c.done(0);
}

int UF_MODL_ask_datum_csys_components(tag_t datum_csys, tag_t* csys, tag_t* origin,
                                      tag_t daxes[3], tag_t dplanes[3]) {
  *csys = *origin = 0;
  std::fill(daxes, daxes + 3, tag_t(0));
  std::fill(dplanes, dplanes + 3, tag_t(0));
  nxk_call c("UF_MODL_ask_datum_csys_components", datum_csys);
  c.tag(datum_csys);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(datum_csys, {NXK_FEATURE_DATUM_CSYS}, &f, &p)) return c.done(s);
  // Objects in the order the builder made them: origin point, csys, three axes, three planes;
  // each taken by its type so that one gone leaves the others in place.
  std::vector<const nxk_object*> axes, planes;
  for (int i = 0; i < f->geom.ints[1] && i < static_cast<int>(f->geom.refs.size()); ++i) {
    const nxk_object* o = alive(*p, f->geom.refs[static_cast<size_t>(i)]);
    if (!o) continue;
    if (o->type == UF_point_type && !*origin) *origin = o->tag;
    if (o->type == UF_coordinate_system_type && !*csys) *csys = o->tag;
    if (o->type == UF_datum_axis_type && i >= 2 && i < 5) daxes[i - 2] = o->tag;
    if (o->type == UF_datum_plane_type && i >= 5 && i < 8) dplanes[i - 5] = o->tag;
  }
  return c.done(0);
}

int UF_MODL_ask_prom_feat_of_solid(tag_t solid, tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_MODL_ask_prom_feat_of_solid", solid);
  c.tag(solid);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(solid, &o, &p)) return c.done(s);
  return c.done(NXK_ERR_WRONG_TYPE);
}

// ---- extracted faces ----

int UF_MODL_extract_face(tag_t face, int mode, tag_t* sheet_body) {
  *sheet_body = 0;
  nxk_call c("UF_MODL_extract_face", face);
  c.tag(face).num(mode);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_topo_arg(face, UF_solid_face_subtype, &o, &p)) return c.done(s);
  if (mode != 0) return c.done(NXK_ERR_INVALID_ARG);
  const nxk_object* body = alive(*p, o->body_pid);
  if (!body || !body->ps_body) return c.done(NXK_ERR_NOT_ALIVE);
  int err = 0;
  const std::vector<int> faces = nxk_components(body->ps_body, PSK_CLASS_FACE, &err);
  const auto at = std::find(faces.begin(), faces.end(), o->ps_topo);
  if (err || at == faces.end()) return c.done(NXK_ERR_INVALID_ARG);
  // A copy keeps the faces in their order: every face of it but the one asked for goes.
  const int copy = kernel_copy(body->ps_body);
  if (!copy) return c.done(NXK_ERR_INVALID_ARG);
  const std::vector<int> copied = nxk_components(copy, PSK_CLASS_FACE, &err);
  if (err || copied.size() != faces.size()) {
    nxk_delete_body(copy);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  const size_t keep = static_cast<size_t>(at - faces.begin());
  for (size_t i = 0; i < copied.size() && !err; ++i)
    if (i != keep) PIERCE(&copied[i], &err);
  if (err || nxk_components(copy, PSK_CLASS_FACE, &err).size() != 1 || err) {
    nxk_delete_body(copy);
    return c.done(NXK_ERR_INVALID_ARG);
  }
  nxk_object* sheet = nxk_add_body(p, copy);
  nxk_add_feature(p, NXK_FEATURE_EXTRACT_FACE, {sheet->pid}, {o->pid}, {double(mode)});
  p->modified = 1;
  *sheet_body = sheet->tag;
  return c.done(0);
}

// ---- occurrences ----

namespace {
// The part occurrence holding an occurrence, or 0.
tag_t holding_occurrence(tag_t occurrence) {
  nxk_ref ref;
  if (nxk_resolve(occurrence, &ref) || !ref.object || ref.object->pid >= 0) return 0;
  const nxk_object& o = *ref.object;
  std::vector<tag_t> path = o.occ_path;
  if (!o.occ_proto) {
    if (path.empty()) return 0;
    path.pop_back();
  }
  auto it = ref.part->occurrence_index.find({path, 0});
  return it == ref.part->occurrence_index.end() ? 0 : ref.part->occurrences[it->second]->tag;
}
}  // namespace

tag_t UF_ASSEM_ask_part_occurrence(tag_t occurrence) {
  nxk_call c("UF_ASSEM_ask_part_occurrence", occurrence);
  c.tag(occurrence);
  const int s = nxk_begin(c);
  const tag_t out = s ? 0 : holding_occurrence(occurrence);
  c.done(s);
  return out;
}

// ---- curves as one array ----

namespace {
void absolute(const double rows[9], const double local[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = local[0] * rows[i] + local[1] * rows[3 + i] + local[2] * rows[6 + i];
}
}  // namespace

int UF_CURVE_ask_curve_struct_data(tag_t curve, int* type, double** data) {
  *type = 0;
  *data = nullptr;
  nxk_call c("UF_CURVE_ask_curve_struct_data", curve);
  c.tag(curve);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(curve, &o, &p)) return c.done(s);
  const nxk_geom& g = o->geom;
  const double* r = g.reals.data();
  std::vector<double> v;
  const double* rows = nullptr;
  if ((g.kind == "ARC" || g.kind == "CONIC") && !g.refs.empty()) {
    rows = nxk_matrix_of(*p, g.refs[0]);
    if (!rows) return c.done(NXK_ERR_NOT_ALIVE);
  }
  if (g.kind == "POINT") {
    v.assign(r, r + 3);
  } else if (g.kind == "LINE") {
    v = {0, 0, 0};
    v.insert(v.end(), r, r + 6);
  } else if (g.kind == "ARC" && rows) {
    double centre[3];
    absolute(rows, r + 2, centre);
    v = {0, 0, 0, r[0], r[1], r[5]};
    v.insert(v.end(), centre, centre + 3);
    v.insert(v.end(), rows, rows + 6);
  } else if (g.kind == "CONIC" && rows) {
    double centre[3];
    absolute(rows, r + 3, centre);
    const double ca = std::cos(r[0]), sa = std::sin(r[0]);
    double a1[3], a2[3];
    for (int i = 0; i < 3; ++i) {
      a1[i] = ca * rows[i] + sa * rows[3 + i];
      a2[i] = -sa * rows[i] + ca * rows[3 + i];
    }
    v = {0,         0,         0,         double(o->subtype), r[1],  r[2],  r[6],  r[7],  centre[0],
         centre[1], centre[2], a1[0],     a1[1],              a1[2], a2[0], a2[1], a2[2]};
  } else if (g.kind == "SPLINE") {
    v = {0, 0, 0, double(g.ints[0]), double(g.ints[1])};
    v.insert(v.end(), g.reals.begin(), g.reals.end());
  } else {
    return c.done(NXK_ERR_WRONG_TYPE);
  }
  *type = g.kind == "SPLINE" ? UF_spline_type : o->type;
  *data = static_cast<double*>(nxk_alloc(v.size() * sizeof(double)));
  std::memcpy(*data, v.data(), v.size() * sizeof(double));
  return c.done(0);
}

// ---- the mirror map ----

int UF_MTX4_mirror(const double origin[3], const double normal[3], double mtx[16]) {
  std::fill(mtx, mtx + 16, 0.0);
  nxk_call c("UF_MTX4_mirror");
  for (int i = 0; i < 3; ++i) c.num(origin[i]);
  for (int i = 0; i < 3; ++i) c.num(normal[i]);
  if (int s = nxk_begin(c)) return c.done(s);
  const double len = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  bool finite = std::isfinite(len);
  for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(origin[i]);
  if (!(len > 0) || !finite) return c.done(NXK_ERR_INVALID_ARG);
  const double n[3] = {normal[0] / len, normal[1] / len, normal[2] / len};
  const double d = origin[0] * n[0] + origin[1] * n[1] + origin[2] * n[2];
  // x' = x - 2 (n.x - d) n
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) mtx[4 * i + j] = (i == j ? 1.0 : 0.0) - 2 * n[i] * n[j];
    mtx[4 * i + 3] = 2 * d * n[i];
  }
  mtx[15] = 1.0;
  return c.done(0);
}

// ---- the type-name file ----

int nxk_write_type_file(const char* base_dir) {
  if (!base_dir || !*base_dir) return NXK_ERR_INVALID_ARG;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::path(base_dir) / "ugopen";
  fs::create_directories(dir, ec);
  const fs::path file = dir / "uf_object_types.h", temp = dir / "uf_object_types.h.new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return NXK_ERR_NO_FILE;
    out << "/* Object types and subtypes of the NX stand-in. */\n";
    for (const nx_type_name& t : nx_object_type_names)
      out << "#define UF_" << t.name << " " << t.value << "\n";
    if (!out.flush()) {
      fs::remove(temp, ec);
      return NXK_ERR_NO_FILE;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return NXK_ERR_NO_FILE;
  }
  return 0;
}
