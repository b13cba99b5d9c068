// The feature tree: order, names, bodies, relatives, reorder and delete.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/parasolid/tokens.h"

namespace {

int feature_arg(tag_t tag, nxk_object** f, nxk_part** p) {
  if (int s = nxk_object_of(tag, f, p)) return s;
  return (*f)->type == UF_feature_type && (*f)->geom.kind == "FEATURE" ? 0 : NXK_ERR_WRONG_TYPE;
}

int key(const nxk_object& f) { return f.seq ? f.seq : f.pid; }

}  // namespace

const char* nxk_feature_word(int kind) {
  static const char* names[] = {"",         "DATUM_AXIS", "DATUM_PLANE", "DATUM_CSYS",
                                "COMPOSITE_CURVE", "REVOLVED", "BLOCK", "CYLINDER", "CONE",
                                "SPHERE", "UNITE", "INTERSECT", "SUBTRACT", "BOSS", "SIMPLE HOLE",
                                "CSUNK_HOLE", "CBORE_HOLE", "RECT_SLOT", "BALL_END_SLOT", "U_SLOT",
                                "T_SLOT", "DOVE_TAIL_SLOT", "CYL_POCKET", "RECT_POCKET",
                                "RECT_PAD", "RECT_GROOVE", "BALL_END_GROOVE", "U_GROOVE",
                                "EXTRUDED", "REVOLVED", "BLEND", "CHAMFER", "TAPER", "HOLLOW",
                                "OFFSET"};
  if (const char* word = nxk_body_feature_word(kind)) return word;
  if (kind == NXK_FEATURE_LINKED_BODY) return "LINKED_BODY";
  if (kind == NXK_FEATURE_SET) return "FEATURE_SET";
  if (kind == NXK_FEATURE_INSTANCE) return "INSTANCE";
  if (kind == NXK_FEATURE_MIRROR_SET) return "MIRROR_SET";
  if (kind == NXK_FEATURE_EXTRACT_FACE) return "EXTRACT_FACE";
  if (kind == NXK_FEATURE_TUBE) return "CABLE";  // NX still names a tube by its old name
  if (kind == NXK_FEATURE_THICKEN) return "THICKEN_SHEET";
  if (kind == NXK_FEATURE_EXTRUDE) return "EXTRUDE";
  if (kind == NXK_FEATURE_FACE_BLEND) return "FACE_BLEND";
  if (kind == NXK_FEATURE_SUBDIVIDE_FACE) return "SUBDIVIDE_FACE";
  if (kind == NXK_FEATURE_FLANGE) return "FLANGE";
  if (kind == NXK_FEATURE_THRU_CURVE) return "THRU_CURVE";
  if (kind == NXK_FEATURE_TRIM_SHEET) return "TRIM_SHT";
  if (kind == NXK_FEATURE_SKETCH) return "SKETCH";
  if (kind == NXK_FEATURE_SPLIT_BODY) return "SPLIT_BODY";
  if (kind == NXK_FEATURE_PROMOTION) return "PROMOTION";
  if (kind == NXK_FEATURE_EXTRACT_BODY) return "EXTRACT_BODY";
  if (kind == NXK_FEATURE_MASTER_CUT) return "MASTER_CUT";
  if (kind == NXK_FEATURE_SECTION_CUT) return "CUT";
  if (kind == NXK_FEATURE_COPY_BODY_CUT) return "COPY_BODY_CUT";
  if (kind == NXK_FEATURE_HOLE_PACKAGE) return "HOLE_PACKAGE";
  return kind >= 1 && kind < static_cast<int>(std::size(names)) ? names[kind] : nullptr;
}

const char* nxk_feature_type_word(int kind) {
  // NX keeps booleans as META and the older sweeps as SWP104; their names tell them apart.
  switch (kind) {
    case NXK_FEATURE_UNITE:
    case NXK_FEATURE_INTERSECT:
    case NXK_FEATURE_SUBTRACT: return "META";
    case NXK_FEATURE_REVOLVED:
    case NXK_FEATURE_EXTRUDED:
    case NXK_FEATURE_REVOLVED_SOLID:
    case NXK_FEATURE_SWEEP:
    case NXK_FEATURE_SWEEP_ALONG_GUIDE:
    case NXK_FEATURE_TUBE: return "SWP104";
    case NXK_FEATURE_SET: return "FSET";
    default: return nxk_feature_word(kind);
  }
}

namespace {

const char* kind_name(int kind) {
  const char* word = nxk_feature_word(kind);
  return word ? word : "FEATURE";
}

// The feature's first object when it is an alive body, else null.
nxk_object* body_of(const nxk_part& p, const nxk_object& f) {
  if (f.geom.ints.size() < 2 || f.geom.ints[1] < 1 || f.geom.refs.empty()) return nullptr;
  auto it = p.objects.find(f.geom.refs[0]);
  if (it == p.objects.end() || !it->second->alive || it->second->type != UF_solid_type ||
      it->second->subtype != UF_solid_body_subtype)
    return nullptr;
  return it->second.get();
}

// Whether feature f holds object pid among its objects.
bool holds(const nxk_object& f, int pid) {
  const int n = f.geom.ints.size() >= 2 ? f.geom.ints[1] : 0;
  for (int i = 0; i < n && i < static_cast<int>(f.geom.refs.size()); ++i)
    if (f.geom.refs[static_cast<size_t>(i)] == pid) return true;
  return false;
}

// The parent of f: the nearest earlier feature on the same body.
nxk_object* parent_of(const nxk_part& p, const std::vector<nxk_object*>& order, const nxk_object& f) {
  if (nxk_object* set = nxk_instance_parent(p, f)) return set;
  const nxk_object* b = body_of(p, f);
  if (!b) return nullptr;
  nxk_object* found = nullptr;
  for (nxk_object* g : order) {
    if (g == &f) break;
    if (holds(*g, b->pid)) found = g;
  }
  return found;
}

// The parent NX names for f: a boolean depends on the tool it took in (the nearest earlier
// feature on the tool body), the target being the body it changes; other features as
// parent_of.
nxk_object* named_parent(const nxk_part& p, const std::vector<nxk_object*>& order, const nxk_object& f) {
  const int kind = f.geom.ints.empty() ? 0 : f.geom.ints[0];
  if (kind == NXK_FEATURE_UNITE || kind == NXK_FEATURE_SUBTRACT || kind == NXK_FEATURE_INTERSECT) {
    const size_t from = f.geom.ints.size() >= 2 ? static_cast<size_t>(std::max(f.geom.ints[1], 0)) : 0;
    for (size_t k = from; k < f.geom.refs.size(); ++k) {
      auto it = p.objects.find(f.geom.refs[k]);
      if (it == p.objects.end() || it->second->type != UF_solid_type || it->second->subtype != UF_solid_body_subtype)
        continue;
      nxk_object* found = nullptr;
      for (nxk_object* g : order) {
        if (g == &f) break;
        if (holds(*g, it->second->pid)) found = g;
      }
      if (found) return found;
    }
  }
  return parent_of(p, order, f);
}

tag_t* tag_array(const std::vector<nxk_object*>& v, int* n) {
  *n = static_cast<int>(v.size());
  if (v.empty()) return nullptr;
  tag_t* out = static_cast<tag_t*>(nxk_alloc(v.size() * sizeof(tag_t)));
  for (size_t i = 0; i < v.size(); ++i) out[i] = v[i]->tag;
  return out;
}

int place_of(const std::vector<nxk_object*>& order, const nxk_object* f) {
  return static_cast<int>(std::find(order.begin(), order.end(), f) - order.begin()) + 1;
}

}  // namespace

std::vector<nxk_object*> nxk_feature_order(const nxk_part& p) {
  std::vector<nxk_object*> out;
  for (const auto& kv : p.objects)
    if (kv.second->alive && kv.second->type == UF_feature_type && kv.second->geom.kind == "FEATURE")
      out.push_back(kv.second.get());
  std::stable_sort(out.begin(), out.end(),
                   [](const nxk_object* a, const nxk_object* b) { return key(*a) < key(*b); });
  return out;
}

int UF_MODL_ask_feat_body(tag_t feature, tag_t* body) {
  *body = 0;
  nxk_call c("UF_MODL_ask_feat_body", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  if (const nxk_object* b = body_of(*p, *f)) *body = b->tag;
  return c.done(0);
}

int UF_MODL_ask_feat_faces(tag_t feature, nx_list_p* faces) {
  *faces = nullptr;
  nxk_call c("UF_MODL_ask_feat_faces", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  auto l = std::make_unique<nx_list>();
  // An instance's copy has its master's faces; one whose master is gone has none.
  if (f->geom.ints[0] == NXK_FEATURE_INSTANCE) {
    nxk_object* m = nxk_instance_master(*p, *f);
    if (!m) {
      *faces = l.get();
      nxk_state().lists[l.get()] = std::move(l);
      return c.done(0);
    }
    f = m;
  }
  if (f->geom.ints[0] == NXK_FEATURE_FLANGE || f->geom.ints[0] == NXK_FEATURE_TRIM_SHEET) {
    // A flange's own faces are its inputs before the attachment face; a trimmed sheet's
    // before its trimming objects.
    const size_t from = static_cast<size_t>(f->geom.ints[1]);
    const size_t own = f->geom.reals.empty() ? 0 : static_cast<size_t>(f->geom.reals[0]);
    for (size_t i = from; i < from + own && i < f->geom.refs.size(); ++i) {
      auto it = p->objects.find(f->geom.refs[i]);
      if (it != p->objects.end() && it->second->alive && it->second->ps_topo) l->items.push_back(it->second->tag);
    }
  } else if ((f->geom.ints[0] >= NXK_FEATURE_BOSS && f->geom.ints[0] <= NXK_FEATURE_U_GROOVE) ||
      (f->geom.ints[0] >= NXK_FEATURE_BLEND && !nxk_feature_makes_shape(f->geom.ints[0]))) {
    // A recorded feature made no faces: its faces are the faces it was placed on.
    for (size_t i = static_cast<size_t>(f->geom.ints[1]); i < f->geom.refs.size(); ++i) {
      auto it = p->objects.find(f->geom.refs[i]);
      if (it != p->objects.end() && it->second->alive && it->second->ps_topo &&
          it->second->subtype == UF_solid_face_subtype)
        l->items.push_back(it->second->tag);
    }
  } else if (nxk_object* b = body_of(*p, *f)) {
    if (b->ps_body && nxk_body_topology(p, b)) return c.done(NXK_ERR_INVALID_ARG);
    int err = 0;
    if (b->ps_body)
      for (int e : nxk_components(b->ps_body, PSK_CLASS_FACE, &err))
        if (const nxk_object* t = nxk_object_of_ps(e, nullptr)) l->items.push_back(t->tag);
  }
  *faces = l.get();
  nxk_state().lists[l.get()] = std::move(l);
  return c.done(0);
}

namespace {
int feat_text(const char* routine, tag_t feature, char** out, bool with_place) {
  *out = nullptr;
  nxk_call c(routine, feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  const int kind = f->geom.ints.empty() ? 0 : f->geom.ints[0];
  const char* type = nxk_feature_type_word(kind);
  *out = nxk_strdup(with_place ? nxk_feature_name(*p, *f) : std::string(type ? type : "FEATURE"));
  return c.done(0);
}
}  // namespace

bool nxk_section_cut_number_ok(double number) {
  return number >= 1 && number <= 999999999 && number == static_cast<double>(static_cast<long>(number));
}

std::string nxk_feature_name(const nxk_part& p, const nxk_object& f) {
  const int kind = f.geom.ints.empty() ? 0 : f.geom.ints[0];
  if (kind == NXK_FEATURE_INSTANCE) return nxk_instance_name(p, f);
  const bool numbered = (kind == NXK_FEATURE_SECTION_CUT || kind == NXK_FEATURE_COPY_BODY_CUT ||
                         kind == NXK_FEATURE_MASTER_CUT) &&
                        f.geom.reals.size() == 1;
  const std::string at = numbered ? std::to_string(static_cast<long>(f.geom.reals[0]))
                                  : std::to_string(place_of(nxk_feature_order(p), &f));
  std::string word = kind_name(kind);
  if (kind == NXK_FEATURE_SECTION_CUT && f.geom.refs.size() == 1) {
    // The view it sections names it (a view that is gone leaves the plain word).
    auto it = p.objects.find(f.geom.refs[0]);
    if (it != p.objects.end() && it->second->alive) word += "_" + it->second->name;
  }
  return word + "(" + at + ")";
}

int UF_MODL_ask_feat_name(tag_t feature, char** name) {
  return feat_text("UF_MODL_ask_feat_name", feature, name, true);
}

int UF_MODL_ask_feat_type(tag_t feature, char** type) {
  return feat_text("UF_MODL_ask_feat_type", feature, type, false);
}

int UF_MODL_ask_feat_relatives(tag_t feature, int* n_parents, tag_t** parents,
                               int* n_children, tag_t** children) {
  *n_parents = *n_children = 0;
  *parents = *children = nullptr;
  nxk_call c("UF_MODL_ask_feat_relatives", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  const std::vector<nxk_object*> order = nxk_feature_order(*p);
  std::vector<nxk_object*> up, down;
  if (!f->geom.ints.empty() && f->geom.ints[0] == NXK_FEATURE_SET) {
    // A set's parents are the sets holding it, its children the features it holds.
    for (nxk_object* g : order)
      if (g != f && !g->geom.ints.empty() && g->geom.ints[0] == NXK_FEATURE_SET && holds(*g, f->pid))
        up.push_back(g);
    for (nxk_object* g : order)
      if (g != f && holds(*f, g->pid)) down.push_back(g);
  } else {
    if (nxk_object* parent = named_parent(*p, order, *f)) up.push_back(parent);
    for (nxk_object* g : order)
      if (g != f && named_parent(*p, order, *g) == f) down.push_back(g);
  }
  *parents = tag_array(up, n_parents);
  *children = tag_array(down, n_children);
  return c.done(0);
}

int UF_MODL_ask_next_feature(tag_t feature, tag_t* next) {
  *next = 0;
  nxk_call c("UF_MODL_ask_next_feature", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  const std::vector<nxk_object*> order = nxk_feature_order(*p);
  const size_t at = static_cast<size_t>(place_of(order, f));
  if (at < order.size()) *next = order[at]->tag;
  return c.done(0);
}

int UF_MODL_ask_object_feat(tag_t object, tag_t* feature) {
  *feature = 0;
  nxk_call c("UF_MODL_ask_object_feat", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(object, &o, &p)) return c.done(s);
  const int pid = o->ps_topo ? o->body_pid : o->pid;
  for (nxk_object* g : nxk_feature_order(*p))
    if (holds(*g, pid)) *feature = g->tag;
  return c.done(0);
}

int UF_MODL_reorder_feature(tag_t reference, nx_list_p features, int method) {
  nxk_call c("UF_MODL_reorder_feature", reference);
  c.tag(reference).num(method);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* ref = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(reference, &ref, &p)) return c.done(s);
  auto& lists = nxk_state().lists;
  if (!features || !lists.count(features) || (method != 1 && method != 2))
    return c.done(NXK_ERR_INVALID_ARG);
  std::vector<nxk_object*> moved;
  for (tag_t t : features->items) {
    nxk_object* f = nullptr;
    nxk_part* fp = nullptr;
    if (int s = feature_arg(t, &f, &fp)) return c.done(s);
    if (fp != p || f == ref || std::find(moved.begin(), moved.end(), f) != moved.end())
      return c.done(NXK_ERR_INVALID_ARG);
    moved.push_back(f);
  }
  std::vector<nxk_object*> order = nxk_feature_order(*p);
  std::vector<nxk_object*> rest;
  for (nxk_object* f : order)
    if (std::find(moved.begin(), moved.end(), f) == moved.end()) rest.push_back(f);
  auto at = std::find(rest.begin(), rest.end(), ref);
  if (method == 2) ++at;
  rest.insert(at, moved.begin(), moved.end());
  // Places renumbered from 1: they stay below every later pid.
  for (size_t i = 0; i < rest.size(); ++i) rest[i]->seq = static_cast<int>(i) + 1;
  p->modified = 1;
  return c.done(0);
}

int UF_MODL_delete_feature(nx_list_p features) {
  nxk_call c("UF_MODL_delete_feature");
  if (int s = nxk_begin(c)) return c.done(s);
  auto& lists = nxk_state().lists;
  if (!features || !lists.count(features)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_part* p = nullptr;
  std::vector<nxk_object*> doomed;
  for (tag_t t : features->items) {
    nxk_object* f = nullptr;
    nxk_part* fp = nullptr;
    c.tag(t);
    if (int s = feature_arg(t, &f, &fp)) return c.done(s);
    if (p && fp != p) return c.done(NXK_ERR_INVALID_ARG);
    p = fp;
    doomed.push_back(f);
  }
  if (!p) return c.done(0);
  const std::vector<nxk_object*> order = nxk_feature_order(*p);
  // Children follow their parents.
  for (size_t i = 0; i < doomed.size(); ++i)
    for (nxk_object* g : order)
      if (parent_of(*p, order, *g) == doomed[i] &&
          std::find(doomed.begin(), doomed.end(), g) == doomed.end())
        doomed.push_back(g);
  nxk_add_set_dependents(*p, &doomed);
  std::set<int> bodies, exps;
  for (nxk_object* f : doomed) {
    nxk_drop_kept_tool(f);
    f->alive = 0;
    f->attrs.clear();
    for (size_t i = 0; i < f->geom.refs.size(); ++i) {
      auto it = p->objects.find(f->geom.refs[i]);
      if (it == p->objects.end() || !it->second->alive) continue;
      if (it->second->type == UF_expression_type) exps.insert(it->first);
      if (static_cast<int>(i) < f->geom.ints[1] && it->second->ps_body) bodies.insert(it->first);
    }
  }
  for (int b : bodies) {
    bool held = false;
    for (nxk_object* g : nxk_feature_order(*p)) held = held || holds(*g, b);
    if (held) continue;
    nxk_object* o = p->objects.at(b).get();
    nxk_kill_body(p, o);
    o->alive = 0;
    nxk_tree_changed();
    o->attrs.clear();
  }
  // Expressions go while nothing uses them (users first: later ones may use earlier ones).
  for (auto it = exps.rbegin(); it != exps.rend(); ++it) {
    nxk_object* e = p->objects.at(*it).get();
    const bool used = nxk_exp_in_use(*p, *e);
    if (!used) {
      e->alive = 0;
      e->attrs.clear();
    }
  }
  p->modified = 1;
  return c.done(0);
}

int UF_MODL_active_part(tag_t body, int flag) {
  nxk_call c("UF_MODL_active_part", body);
  c.tag(body).num(flag);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_body_arg(body, &o, &p)) return c.done(s);
  if (flag != 0 && flag != 1) return c.done(NXK_ERR_INVALID_ARG);
  p->active_body = o->pid;
  return c.done(0);
}

int UF_MODL_ask_datum_axis_parms(tag_t axis, double origin[3], double direction[3]) {
  std::fill(origin, origin + 3, 0.0);
  std::fill(direction, direction + 3, 0.0);
  nxk_call c("UF_MODL_ask_datum_axis_parms", axis);
  c.tag(axis);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(axis, &o, &p)) return c.done(s);
  if (o->type == UF_feature_type && o->geom.kind == "FEATURE" &&
      o->geom.ints[0] == NXK_FEATURE_DATUM_AXIS && o->geom.ints[1] >= 1) {
    auto it = p->objects.find(o->geom.refs[0]);
    o = it != p->objects.end() && it->second->alive ? it->second.get() : nullptr;
    if (!o) return c.done(NXK_ERR_NOT_ALIVE);
  }
  if (o->geom.kind != "DAXIS") return c.done(NXK_ERR_WRONG_TYPE);
  std::copy(o->geom.reals.begin(), o->geom.reals.begin() + 3, origin);
  std::copy(o->geom.reals.begin() + 3, o->geom.reals.begin() + 6, direction);
  return c.done(0);
}
