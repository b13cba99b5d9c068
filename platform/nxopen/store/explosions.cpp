// Explosions of a root part's assembly (fixtures: R6E records), components hidden in views,
// and the parent of a part occurrence.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/prt/prt_words.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_assemblies.h"

namespace {

// A part occurrence argument (63/1): 0 with it and its root part, or a status.
int part_occ_arg(tag_t tag, nxk_object** o, nxk_part** root) {
  nxk_ref ref;
  if (nxk_resolve(tag, &ref) || !ref.object) return NXK_ERR_BAD_TAG;
  if (ref.object->pid >= 0 || ref.object->type != UF_component_type || ref.object->occ_proto)
    return NXK_ERR_WRONG_TYPE;
  *o = ref.object;
  *root = ref.part;
  return 0;
}

// An armed answer replaces the computed position. 0.
int answered(double position[16]) {
  std::vector<double> v;
  if (nxk_take_answer("UF_ASSEM_ask_comp_position", &v)) std::copy(v.begin(), v.end(), position);
  return 0;
}

// An object of `type`: 0 with it and its part, or a status.
int typed(tag_t tag, int type, nxk_object** o, nxk_part** p) {
  if (int s = nxk_object_of(tag, o, p)) return s;
  return (*o)->type == type ? 0 : NXK_ERR_WRONG_TYPE;
}

// The pids of an occurrence's instances, each in the part that holds it; false when an
// instance is gone.
bool path_pids(const std::vector<tag_t>& path, std::vector<int>* pids) {
  pids->clear();
  for (tag_t t : path) {
    nxk_object* i = nullptr;
    if (nxk_object_of(t, &i, nullptr)) return false;
    pids->push_back(i->pid);
  }
  return true;
}

// The occurrence under root r whose instance path is `path` (made if need be), or 0.
tag_t occ_of_path(nxk_part* r, const std::vector<tag_t>& path) {
  tag_t occ = nxk_root_occ(r);
  for (size_t depth = 0; occ && depth < path.size(); ++depth) {
    tag_t next = 0;
    for (tag_t kid : nxk_occ_children(occ)) {
      nxk_ref ref;
      if (!nxk_resolve(kid, &ref) && ref.object && ref.object->occ_path.size() == depth + 1 &&
          std::equal(path.begin(), path.begin() + static_cast<long>(depth) + 1, ref.object->occ_path.begin()))
        next = kid;
    }
    occ = next;
  }
  return occ;
}

tag_t* alloc_tags(const std::vector<tag_t>& v) {
  if (v.empty()) return nullptr;
  tag_t* out = static_cast<tag_t*>(nxk_alloc(v.size() * sizeof(tag_t)));
  std::copy(v.begin(), v.end(), out);
  return out;
}

}  // namespace

int UF_ASSEM_ask_view_explosion(tag_t view, tag_t* explosion) {
  *explosion = 0;
  nxk_call c("UF_ASSEM_ask_view_explosion", view);
  c.tag(view);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* v = nullptr;
  nxk_part* p = nullptr;
  if (int s = typed(view, UF_view_type, &v, &p)) return c.done(s);
  for (const auto& kv : p->r6.explosions) {
    auto it = p->objects.find(kv.first);
    if (it == p->objects.end() || !it->second->alive) continue;
    const auto& views = kv.second.views;
    if (std::find(views.begin(), views.end(), v->pid) != views.end()) {
      *explosion = it->second->tag;
      break;
    }
  }
  c.tag(*explosion);
  return c.done(0);
}

int UF_ASSEM_ask_comp_position(tag_t explosion, tag_t part_occ, double position[16]) {
  std::fill(position, position + 16, 0.0);
  nxk_call c("UF_ASSEM_ask_comp_position", explosion);
  c.tag(explosion).tag(part_occ);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object *e = nullptr, *occ = nullptr;
  nxk_part *p = nullptr, *root = nullptr;
  if (int s = typed(explosion, UF_explosion_type, &e, &p)) return c.done(s);
  if (int s = part_occ_arg(part_occ, &occ, &root)) return c.done(s);
  if (root != p) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<int> pids;
  const bool known = path_pids(occ->occ_path, &pids);
  auto it = p->r6.explosions.find(e->pid);
  if (known && it != p->r6.explosions.end())
    for (const nxk_explosion_comp& k : it->second.comps)
      if (k.path == pids) {
        std::copy(k.position, k.position + 16, position);
        return c.done(answered(position));
      }
  // Not moved by the explosion: where the assembly places it.
  double m[12];
  if (int s = nxk_part_occ_map(part_occ, &root, m)) return c.done(s);
  const double to_part = 1.0 / nxk_part_metres(p);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) position[4 * i + j] = m[4 * i + j];
    position[4 * i + 3] = m[4 * i + 3] * to_part;
  }
  position[15] = 1.0;
  return c.done(answered(position));
}

int UF_ASSEM_ask_exploded_object(tag_t object, tag_t* exploded) {
  *exploded = 0;
  nxk_call c("UF_ASSEM_ask_exploded_object", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_ref ref;
  if (nxk_resolve(object, &ref) || !ref.object) return c.done(NXK_ERR_BAD_TAG);
  if (!ref.object->alive) return c.done(NXK_ERR_NOT_ALIVE);
  return c.done(0);
}

int UF_ASSEM_ask_hidden_comps(tag_t view, int* n_comps, tag_t** comps) {
  *n_comps = 0;
  *comps = nullptr;
  nxk_call c("UF_ASSEM_ask_hidden_comps", view);
  c.tag(view);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* v = nullptr;
  nxk_part* p = nullptr;
  if (int s = typed(view, UF_view_type, &v, &p)) return c.done(s);
  std::vector<tag_t> hidden;
  for (tag_t t : nxk_tree_occurrences(p)) {
    nxk_ref ref;
    if (!nxk_resolve(t, &ref) && ref.object && !ref.object->occ_proto &&
        ref.object->occ_hidden_in.count(v->pid))
      hidden.push_back(t);
  }
  *n_comps = static_cast<int>(hidden.size());
  *comps = alloc_tags(hidden);
  return c.done(0);
}

int UF_ASSEM_ask_parent_component(tag_t part_occ, tag_t* parent) {
  *parent = 0;
  nxk_call c("UF_ASSEM_ask_parent_component", part_occ);
  c.tag(part_occ);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* occ = nullptr;
  nxk_part* root = nullptr;
  if (int s = part_occ_arg(part_occ, &occ, &root)) return c.done(s);
  if (!occ->occ_path.empty()) {
    std::vector<tag_t> up = occ->occ_path;
    up.pop_back();
    *parent = occ_of_path(root, up);
  }
  c.tag(*parent);
  return c.done(0);
}

// ---- R6E records ----

std::string nxk_write_explosion(const nxk_part& p, const nxk_object& o) {
  auto it = p.r6.explosions.find(o.pid);
  if (it == p.r6.explosions.end()) return "";
  std::vector<int> views;
  for (int v : it->second.views) {
    auto vi = p.objects.find(v);
    if (vi != p.objects.end() && vi->second->alive) views.push_back(v);
  }
  std::string out = "R6E " + std::to_string(o.pid) + " " + std::to_string(views.size());
  for (int v : views) out += " " + std::to_string(v);
  out += " " + std::to_string(it->second.comps.size());
  for (const nxk_explosion_comp& k : it->second.comps) {
    out += " " + std::to_string(k.path.size());
    for (int q : k.path) out += " " + std::to_string(q);
    for (double v : k.position) out += " " + nxk_real_text(v);
  }
  return out + "\n";
}

bool nxk_read_explosion(nxk_prt_words* w, int pid, nxk_part* p, std::string* why) {
  auto fail = [&](const std::string& e) {
    *why = e;
    return false;
  };
  if (p->r6.explosions.count(pid)) return fail("a second explosion record");
  nxk_explosion e;
  int n = 0;
  if (!w->integer(&n, 0, 1000, "the view count")) return fail(w->error);
  for (int i = 0; i < n; ++i) {
    int v = 0;
    if (!w->integer(&v, 1, 1 << 30, "a view")) return fail(w->error);
    e.views.push_back(v);
  }
  if (!w->integer(&n, 0, 100000, "the component count")) return fail(w->error);
  for (int i = 0; i < n; ++i) {
    nxk_explosion_comp k;
    int depth = 0;
    if (!w->integer(&depth, 1, 64, "a component's depth")) return fail(w->error);
    for (int j = 0; j < depth; ++j) {
      int q = 0;
      if (!w->integer(&q, 1, 1 << 30, "an instance")) return fail(w->error);
      k.path.push_back(q);
    }
    for (double& v : k.position)
      if (!w->real(&v, "a position value")) return fail(w->error);
    if (k.position[12] != 0 || k.position[13] != 0 || k.position[14] != 0 || !(k.position[15] > 0))
      return fail("a component position's last row is not 0 0 0 and a positive value");
    for (const nxk_explosion_comp& other : e.comps)
      if (other.path == k.path) return fail("a component repeated in an explosion");
    e.comps.push_back(std::move(k));
  }
  p->r6.explosions[pid] = std::move(e);
  return true;
}

std::string nxk_finish_explosions(const nxk_part& p) {
  for (const auto& kv : p.r6.explosions) {
    if (p.objects.at(kv.first)->type != UF_explosion_type)
      return "an explosion record on object " + std::to_string(kv.first) + " that is no explosion";
    for (int v : kv.second.views) {
      auto it = p.objects.find(v);
      if (it == p.objects.end() || it->second->type != UF_view_type)
        return "explosion " + std::to_string(kv.first) + " names view " + std::to_string(v) +
               " that is no view of the file";
    }
    // The first instance of a path is one of this part; the others are in the parts below.
    for (const nxk_explosion_comp& k : kv.second.comps) {
      auto it = p.objects.find(k.path[0]);
      if (it == p.objects.end() || it->second->type != UF_instance_type)
        return "explosion " + std::to_string(kv.first) + " names instance " +
               std::to_string(k.path[0]) + " that is no instance of the file";
    }
  }
  return "";
}

int nxk_make_explosion(tag_t part, const std::vector<tag_t>& views,
                       const std::vector<nxk_explosion_fixture_comp>& comps, tag_t* explosion) {
  *explosion = 0;
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return NXK_ERR_BAD_TAG;
  nxk_explosion e;
  for (tag_t v : views) {
    nxk_object* o = nullptr;
    nxk_part* vp = nullptr;
    if (int s = typed(v, UF_view_type, &o, &vp)) return s;
    if (vp != p) return NXK_ERR_INVALID_ARG;
    e.views.push_back(o->pid);
  }
  for (const nxk_explosion_fixture_comp& c : comps) {
    if (c.path.empty() || c.path.size() > 64) return NXK_ERR_INVALID_ARG;
    nxk_explosion_comp k;
    for (size_t i = 0; i < c.path.size(); ++i) {
      nxk_object* o = nullptr;
      nxk_part* ip = nullptr;
      if (int s = nxk_object_of(c.path[i], &o, &ip)) return s;
      if (i == 0 && ip != p) return NXK_ERR_INVALID_ARG;
      k.path.push_back(o->pid);
    }
    std::copy(c.position, c.position + 16, k.position);
    if (k.position[12] != 0 || k.position[13] != 0 || k.position[14] != 0 || !(k.position[15] > 0))
      return NXK_ERR_INVALID_ARG;
    for (const nxk_explosion_comp& other : e.comps)
      if (other.path == k.path) return NXK_ERR_INVALID_ARG;
    e.comps.push_back(std::move(k));
  }
  nxk_object* o = nxk_add_object(p, UF_explosion_type, 0);
  p->r6.explosions[o->pid] = std::move(e);
  *explosion = o->tag;
  return 0;
}
