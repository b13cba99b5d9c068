// Feature reads: frames, expressions, edges and the features of a face, from the records
// the create routines kept.

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/parasolid/tokens.h"

namespace {

// Resolves a tag to a feature record. The two ints checked for are the kind and the number of
// objects held; the helpers below read both without checking again.
int feature_arg(tag_t tag, nxk_object** f, nxk_part** p) {
  if (int s = nxk_object_of(tag, f, p)) return s;
  return (*f)->type == UF_feature_type && (*f)->geom.kind == "FEATURE" &&
                 (*f)->geom.ints.size() >= 2
             ? 0
             : NXK_ERR_WRONG_TYPE;
}

// Where a kind keeps its frame among its settings: the location's first value, the
// direction's, the Y direction's (-1 none). A block's directions are its matrix's rows.
struct frame_at {
  int location = -1;
  int dir_x = -1;
  int dir_y = -1;
};

// Exact kinds and narrow ranges are tested before the broad range from BOSS to U_GROOVE, because
// the first match wins. An unlisted kind gets -1 throughout, which the callers report as having no
// location or direction.
frame_at frame_of(int kind) {
  if (kind == NXK_FEATURE_BLOCK) return {0, 3, 6};
  if (kind == NXK_FEATURE_CYLINDER || kind == NXK_FEATURE_CONE) return {0, 3, -1};
  if (kind == NXK_FEATURE_SPHERE) return {0, -1, -1};
  if (kind >= NXK_FEATURE_RECT_SLOT && kind <= NXK_FEATURE_DOVE_TAIL_SLOT) return {0, 3, 6};
  if (kind == NXK_FEATURE_RECT_POCKET || kind == NXK_FEATURE_RECT_PAD) return {0, 3, 6};
  if (kind >= NXK_FEATURE_BOSS && kind <= NXK_FEATURE_U_GROOVE) return {0, 3, -1};
  if (kind == NXK_FEATURE_FACE_TAPER) return {0, 3, -1};
  if (kind == NXK_FEATURE_REVOLVED) return {2, 5, -1};
  if (kind == NXK_FEATURE_EXTRUDED) return {-1, 0, -1};
  if (kind == NXK_FEATURE_REVOLVED_SOLID) return {0, 3, -1};
  if (kind == NXK_FEATURE_CIRCULAR_ISET) return {1, 4, -1};
  return {};
}

// Copies three settings from `at` when the feature keeps them.
bool settings3(const nxk_object& f, int at, double out[3]) {
  // A start of -1 or a record that is too short fails: a start of 3 needs at least 6 settings.
  if (at < 0 || f.geom.reals.size() < static_cast<size_t>(at) + 3) return false;
  for (int i = 0; i < 3; ++i) out[i] = f.geom.reals[static_cast<size_t>(at + i)];
  return true;
}

// Tells which kinds are matched to faces and edges through their own inputs rather than through
// the body they hold. BLEND and later kinds count unless they make a shape.
bool is_recorded_on_items(int kind) {
  return (kind >= NXK_FEATURE_BOSS && kind <= NXK_FEATURE_U_GROOVE) ||
         (kind >= NXK_FEATURE_BLEND && !nxk_feature_makes_shape(kind));
}

// The feature's body (its first object, an alive solid), else null.
nxk_object* body_of(const nxk_part& p, const nxk_object& f) {
  // At least one held object is required; otherwise refs[0] would be an input.
  if (f.geom.ints[1] < 1 || f.geom.refs.empty()) return nullptr;
  auto it = p.objects.find(f.geom.refs[0]);
  if (it == p.objects.end() || !it->second->alive || it->second->type != UF_solid_type ||
      it->second->subtype != UF_solid_body_subtype)
    return nullptr;
  return it->second.get();
}

// The alive inputs of f that are faces or edges (subtype) of a body.
std::vector<const nxk_object*> topo_inputs(const nxk_part& p, const nxk_object& f, int subtype) {
  std::vector<const nxk_object*> out;
  // Starts past the objects the feature holds, so only its inputs are looked at.
  for (size_t i = static_cast<size_t>(f.geom.ints[1]); i < f.geom.refs.size(); ++i) {
    auto it = p.objects.find(f.geom.refs[i]);
    if (it != p.objects.end() && it->second->alive && it->second->ps_topo &&
        it->second->subtype == subtype)
      out.push_back(it->second.get());
  }
  return out;
}

// Hands out a list whose owner is the state: the raw pointer is both the caller's handle and the
// key feature_items looks it up by.
nx_list_p new_list(std::vector<tag_t> items) {
  auto l = std::make_unique<nx_list>();
  l->items = std::move(items);
  // Taken before the move, which empties l; the list itself stays at the same address.
  nx_list_p out = l.get();
  nxk_state().lists[out] = std::move(l);
  return out;
}

}  // namespace

int UF_MODL_ask_feat_direction(tag_t feature, double dir_x[3], double dir_y[3]) {
  for (int i = 0; i < 3; ++i) dir_x[i] = dir_y[i] = 0.0;
  nxk_call c("UF_MODL_ask_feat_direction", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  const frame_at at = frame_of(f->geom.ints[0]);
  // Read into locals first, so a record with an X but no Y direction leaves both outputs zero.
  double x[3], y[3] = {0, 0, 0};
  if (!settings3(*f, at.dir_x, x)) return c.done(NXK_ERR_FEAT_NO_DIRECTION);
  // A kind without a Y direction succeeds with dir_y at zero; a kind that has one but whose record
  // is too short is an error.
  if (at.dir_y >= 0 && !settings3(*f, at.dir_y, y)) return c.done(NXK_ERR_FEAT_NO_DIRECTION);
  std::memcpy(dir_x, x, sizeof x);
  std::memcpy(dir_y, y, sizeof y);
  return c.done(0);
}

int UF_MODL_ask_feat_location(tag_t feature, double location[3]) {
  for (int i = 0; i < 3; ++i) location[i] = 0.0;
  nxk_call c("UF_MODL_ask_feat_location", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  double at[3];
  // The status covers both a kind without a location, such as EXTRUDED, and a record too short to
  // hold it.
  if (!settings3(*f, frame_of(f->geom.ints[0]).location, at))
    return c.done(NXK_ERR_FEAT_NO_LOCATION);
  std::memcpy(location, at, sizeof at);
  return c.done(0);
}

int UF_MODL_ask_exps_of_feature(tag_t feature, int* n_exps, tag_t** exps) {
  *n_exps = 0;
  *exps = nullptr;
  nxk_call c("UF_MODL_ask_exps_of_feature", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  std::vector<tag_t> found;
  for (size_t i = static_cast<size_t>(f->geom.ints[1]); i < f->geom.refs.size(); ++i) {
    auto it = p->objects.find(f->geom.refs[i]);
    if (it != p->objects.end() && it->second->alive && it->second->type == UF_expression_type)
      found.push_back(it->second->tag);
  }
  // A negative fx_exps means no limit. With 5 expressions and fx_exps at 3, the first 3 are
  // returned.
  if (f->fx_exps >= 0 && found.size() > static_cast<size_t>(f->fx_exps)) found.resize(static_cast<size_t>(f->fx_exps));
  if (!found.empty()) {
    *exps = static_cast<tag_t*>(nxk_alloc(found.size() * sizeof(tag_t)));
    std::memcpy(*exps, found.data(), found.size() * sizeof(tag_t));
    *n_exps = static_cast<int>(found.size());
  }
  return c.done(0);
}

// On success the caller gets a list, empty if nothing was found; null marks a failure.
int UF_MODL_ask_feat_edges(tag_t feature, nx_list_p* edges) {
  *edges = nullptr;
  nxk_call c("UF_MODL_ask_feat_edges", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  std::vector<tag_t> items;
  // These kinds give the edges among their inputs; the others give the edges of the body they
  // hold, as far as those have objects.
  if (is_recorded_on_items(f->geom.ints[0])) {
    for (const nxk_object* e : topo_inputs(*p, *f, UF_solid_edge_subtype)) items.push_back(e->tag);
  } else if (nxk_object* b = body_of(*p, *f)) {
    // A nonzero status here is an error for the caller, not an empty list.
    if (b->ps_body && nxk_body_topology(p, b)) return c.done(NXK_ERR_INVALID_ARG);
    int err = 0;
    if (b->ps_body)
      for (int e : nxk_components(b->ps_body, PSK_CLASS_EDGE, &err))
        if (const nxk_object* t = nxk_object_of_ps(e, nullptr)) items.push_back(t->tag);
  }
  *edges = new_list(std::move(items));
  return c.done(0);
}

// Checks each feature of the part against the face. A feature that is matched by its body counts
// for every face of that body, not just for those it created, as only the body is compared.
int UF_MODL_ask_face_feats(tag_t face, nx_list_p* features) {
  *features = nullptr;
  nxk_call c("UF_MODL_ask_face_feats", face);
  c.tag(face);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_topo_arg(face, UF_solid_face_subtype, &o, &p)) return c.done(s);
  std::vector<tag_t> items;
  // Walking in feature order gives the result that order.
  for (nxk_object* f : nxk_feature_order(*p)) {
    if (f->geom.ints.size() < 2) continue;
    // An instance holds the faces its master holds (its copy's, see nxk_instance_master).
    const nxk_object* src = f->geom.ints[0] == NXK_FEATURE_INSTANCE ? nxk_instance_master(*p, *f) : f;
    if (!src) continue;
    bool holds = false;
    if (is_recorded_on_items(src->geom.ints[0])) {
      for (const nxk_object* t : topo_inputs(*p, *src, UF_solid_face_subtype)) holds |= t == o;
    } else if (const nxk_object* b = body_of(*p, *src)) {
      holds = b->pid == o->body_pid;
    }
    // src may be the master, but the tag given back is the instance's own.
    if (holds) items.push_back(f->tag);
  }
  *features = new_list(std::move(items));
  return c.done(0);
}

int UF_MODL_ask_feature_boolean(tag_t feature, int* boolean) {
  *boolean = UF_NO_BOOLEAN;
  nxk_call c("UF_MODL_ask_feature_boolean", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  const int kind = f->geom.ints[0];
  // The kind or the sign decides, and the first match wins; a feature with neither keeps
  // UF_NO_BOOLEAN.
  if (kind == NXK_FEATURE_UNITE || f->feat_sign == UF_POSITIVE) *boolean = UF_UNITE;
  else if (kind == NXK_FEATURE_SUBTRACT || f->feat_sign == UF_NEGATIVE) *boolean = UF_SUBTRACT;
  else if (kind == NXK_FEATURE_INTERSECT || f->feat_sign == UF_UNSIGNED) *boolean = UF_INTERSECT;
  return c.done(0);
}

namespace {

// The role text of input `o` (the k-th non-expression input) of a feature of `kind`, ""
// for an input that is no reference. Texts are those the readers classify by prefix.
std::string role_of(const nxk_object& f, const nxk_object& o, int k, int n_inputs) {
  const int kind = f.geom.ints[0];
  // Points are classed with the curves, so they get a string role too.
  const bool curve = o.type == UF_line_type || o.type == UF_circle_type ||
                     o.type == UF_conic_type || o.type == UF_spline_type || o.type == UF_point_type;
  const bool plane = o.type == UF_plane_type || o.type == UF_datum_plane_type ||
                     o.type == UF_feature_type;
  const bool face = o.type == UF_solid_type && o.subtype == UF_solid_face_subtype;
  const bool edge = o.type == UF_solid_type && o.subtype == UF_solid_edge_subtype;
  const bool body = o.type == UF_solid_type && o.subtype == UF_solid_body_subtype;
  // From here the order of the tests matters: rules for one kind come before the general ones for
  // faces, edges and bodies, which would otherwise catch the same objects.
  if (kind == NXK_FEATURE_TRIM_BODY) return " Trim Face  f";
  if (kind == NXK_FEATURE_TRIM_SHEET && !face) return " Trim Face  f";
  if (kind == NXK_FEATURE_MIRROR_BODY) return body ? "Target Body" : "Mirror Plane f";
  if (kind == NXK_FEATURE_PATCH_BODY && body) return "Tool Body";
  if (kind == NXK_FEATURE_EXTRACT_BODY && body) return "Tool Body";
  // A boolean's tool is an input only while the boolean is suppressed and gives it back.
  if ((kind == NXK_FEATURE_UNITE || kind == NXK_FEATURE_INTERSECT || kind == NXK_FEATURE_SUBTRACT) && body)
    return "Tool Body";
  if (kind == NXK_FEATURE_THICKEN && body) return " target sheet body";
  // Only the first input is the placement; a face or plane after it gets the trim role.
  if (kind >= NXK_FEATURE_BOSS && kind <= NXK_FEATURE_RECT_PAD && (face || plane))
    return k == 0 ? "Planar Placement Face" : " Face  from TRIM";
  if (kind >= NXK_FEATURE_RECT_GROOVE && kind <= NXK_FEATURE_U_GROOVE && face)
    return "Placement Face";
  // FACE_TAPER and CHAMFER have their own edge texts; an edge of another kind is read as a
  // blend's.
  if (edge && kind == NXK_FEATURE_FACE_TAPER) return " Edge  from TAPER";
  if (edge) return kind == NXK_FEATURE_CHAMFER ? " edge_refs" : "blend_def edge";
  if (face && kind == NXK_FEATURE_HOLLOW) return " pierced_face  f";
  // A face container stands for its faces.
  if (o.type == UF_smart_container_type && o.subtype == 1) return " Face  f";
  // A wireframe container on a blend stands for its edges.
  if (o.type == UF_smart_container_type && o.subtype == NXK_SC_WIREFRAME_SUBTYPE &&
      (kind == NXK_FEATURE_BLEND || kind == NXK_FEATURE_EDGE_BLEND))
    return "blend_def edge";
  // Only the last input of a flange is the attachment face; its earlier faces fall to the general
  // rule below.
  if (face && kind == NXK_FEATURE_FLANGE && k == n_inputs - 1) return "Attachment Face f ";
  if (face) return " Face  f";
  if (curve) {
    const bool sweep = kind == NXK_FEATURE_SWEEP || kind == NXK_FEATURE_SWEEP_ALONG_GUIDE;
    // The first setting of a sweep is the number of guides, and the guides are the last inputs.
    // With 5 inputs and 2 guides, k of 3 and 4 are guides and 0 to 2 the profile.
    const int guides = sweep && !f.geom.reals.empty() ? static_cast<int>(f.geom.reals[0]) : 0;
    return sweep && k >= n_inputs - guides ? "guide String Object " : "profile String Object ";
  }
  if (body) return "Target Body";
  return "";
}

}  // namespace

int UF_MODL_ask_references_of_features(tag_t* features, int n_features, tag_t** parents,
                                       char*** parent_names, int* n_parents) {
  *parents = nullptr;
  *parent_names = nullptr;
  *n_parents = 0;
  nxk_call c("UF_MODL_ask_references_of_features", n_features > 0 && features ? features[0] : 0);
  c.num(n_features);
  if (int s = nxk_begin(c)) return c.done(s);
  // Zero features is allowed and returns empty outputs; a null array is then accepted as well.
  if (n_features < 0 || (n_features > 0 && !features)) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<std::pair<tag_t, std::string>> refs;
  // Keeps one entry per tag, with the first role it was given, over all the features asked about.
  // So the order of the add calls below decides the role; an empty role is dropped.
  auto add = [&refs](tag_t t, const std::string& role) {
    if (role.empty()) return;
    for (const auto& r : refs)
      if (r.first == t) return;
    refs.emplace_back(t, role);
  };
  for (int i = 0; i < n_features; ++i) {
    nxk_object* f = nullptr;
    nxk_part* p = nullptr;
    // One bad tag fails the whole call; nothing has been allocated for the caller yet, so the
    // outputs are still null and 0.
    if (int s = feature_arg(features[i], &f, &p)) return c.done(s);
    const int kind = f->geom.ints[0];
    // A boolean's or signed primitive's target is the body it holds.
    if (kind == NXK_FEATURE_UNITE || kind == NXK_FEATURE_INTERSECT ||
        kind == NXK_FEATURE_SUBTRACT || f->feat_sign)
      if (const nxk_object* b = body_of(*p, *f)) add(b->tag, "Target Body");
    // A boolean in force has consumed its tool, yet NX still names the tool among its
    // references.
    const bool boolean = kind == NXK_FEATURE_UNITE || kind == NXK_FEATURE_INTERSECT || kind == NXK_FEATURE_SUBTRACT;
    // Collected in full first, because role_of needs the number of inputs to tell the last ones
    // apart.
    std::vector<const nxk_object*> inputs;
    for (size_t k = static_cast<size_t>(f->geom.ints[1]); k < f->geom.refs.size(); ++k) {
      auto it = p->objects.find(f->geom.refs[k]);
      if (it == p->objects.end() || it->second->type == UF_expression_type) continue;
      const bool consumed_tool = boolean && it->second->type == UF_solid_type &&
                                 it->second->subtype == UF_solid_body_subtype;
      // A consumed tool may no longer be alive but still has its entry in objects, so its tag can
      // be given.
      if (it->second->alive || consumed_tool) inputs.push_back(it->second.get());
    }
    for (size_t k = 0; k < inputs.size(); ++k)
      add(inputs[k]->tag, role_of(*f, *inputs[k], static_cast<int>(k), static_cast<int>(inputs.size())));
    // A linked body names the body it copies, in the part it is linked from.
    if (kind == NXK_FEATURE_LINKED_BODY)
      if (const tag_t source = nxk_loaded_link_source(*f)) add(source, "Tool Body");
    // A fixture's further references (nxk_set_feature_refs_fixture) follow its own.
    for (const auto& r : f->fx_refs)
      if (auto it = p->objects.find(r.first); it != p->objects.end() && it->second->alive) add(it->second->tag, r.second);
  }
  // Three kinds of block go to the caller: the tags, the array of names and each name.
  if (!refs.empty()) {
    *parents = static_cast<tag_t*>(nxk_alloc(refs.size() * sizeof(tag_t)));
    *parent_names = static_cast<char**>(nxk_alloc(refs.size() * sizeof(char*)));
    for (size_t i = 0; i < refs.size(); ++i) {
      (*parents)[i] = refs[i].first;
      (*parent_names)[i] = nxk_strdup(refs[i].second);
    }
    *n_parents = static_cast<int>(refs.size());
  }
  return c.done(0);
}

namespace {

// Looks only at the held part of refs, bounded by ints[1] and by the size of refs.
bool holds_object(const nxk_object& f, int pid) {
  for (int i = 0; i < f.geom.ints[1] && i < static_cast<int>(f.geom.refs.size()); ++i)
    if (f.geom.refs[static_cast<size_t>(i)] == pid) return true;
  return false;
}

// The parent of f (as UF_MODL_ask_feat_relatives): the nearest earlier feature on its body.
nxk_object* parent_in(const nxk_part& p, const std::vector<nxk_object*>& order, const nxk_object& f) {
  // A parent from nxk_instance_parent comes first; the search by body is for features that have
  // none there.
  if (nxk_object* set = nxk_instance_parent(p, f)) return set;
  const nxk_object* b = body_of(p, f);
  if (!b) return nullptr;
  nxk_object* found = nullptr;
  // Keeps overwriting found until f is reached, so the last match is the nearest one. If A, B and
  // C hold the same body in that order, C's parent is B, not A.
  for (nxk_object* g : order) {
    if (g == &f) break;
    if (holds_object(*g, b->pid)) found = g;
  }
  return found;
}

// The list's items as features of one part: 0, or the first item's status.
int feature_items(nx_list_p list, std::vector<nxk_object*>* out, nxk_part** part) {
  auto it = nxk_state().lists.find(list);
  if (!list || it == nxk_state().lists.end()) return NXK_ERR_INVALID_ARG;
  for (tag_t t : it->second->items) {
    nxk_object* f = nullptr;
    nxk_part* p = nullptr;
    if (int s = feature_arg(t, &f, &p)) return s;
    // part must be null on entry: the first item sets it and each later one must match. An empty
    // list leaves it null.
    if (*part && p != *part) return NXK_ERR_INVALID_ARG;
    *part = p;
    out->push_back(f);
  }
  return 0;
}

}  // namespace

int UF_MODL_suppress_feature(nx_list_p features) {
  nxk_call c("UF_MODL_suppress_feature");
  if (int s = nxk_begin(c)) return c.done(s);
  std::vector<nxk_object*> items;
  nxk_part* p = nullptr;
  if (int s = feature_items(features, &items, &p)) return c.done(s);
  for (nxk_object* f : items) c.tag(f->tag);
  // An empty list gives no part, and then there is nothing to do.
  if (!p) return c.done(0);
  const std::vector<nxk_object*> order = nxk_feature_order(*p);
  // The listed features are marked before the pass, which then carries the mark down: with A, B, C
  // and D on one body, suppressing B also suppresses C and D.
  for (nxk_object* f : items) f->suppressed = 1;
  // In feature order a parent comes first: one pass reaches every descendant.
  for (nxk_object* g : order)
    if (nxk_object* parent = parent_in(*p, order, *g); parent && parent->suppressed) g->suppressed = 1;
  nxk_follow_suppression(p);
  return c.done(0);
}

int UF_MODL_unsuppress_feature(nx_list_p features) {
  nxk_call c("UF_MODL_unsuppress_feature");
  if (int s = nxk_begin(c)) return c.done(s);
  std::vector<nxk_object*> items;
  nxk_part* p = nullptr;
  if (int s = feature_items(features, &items, &p)) return c.done(s);
  for (nxk_object* f : items) c.tag(f->tag);
  if (!p) return c.done(0);
  const std::vector<nxk_object*> order = nxk_feature_order(*p);
  // Each item is checked before a flag is changed, so a refusal leaves the part as it was. A
  // suppressed parent is accepted if it is in the same list, since it is brought back too.
  for (nxk_object* f : items) {
    const nxk_object* parent = parent_in(*p, order, *f);
    bool listed = false;
    for (const nxk_object* g : items) listed |= g == parent;
    if (parent && parent->suppressed && !listed) return c.done(NXK_ERR_PARENT_SUPPRESSED);
  }
  // Only the listed features come back: descendants that were suppressed along with them stay so
  // until they are listed themselves.
  for (nxk_object* f : items) f->suppressed = 0;
  nxk_follow_suppression(p);
  return c.done(0);
}

int UF_MODL_ask_suppress_feature(tag_t feature, int* suppressed) {
  *suppressed = 0;
  nxk_call c("UF_MODL_ask_suppress_feature", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = feature_arg(feature, &f, &p)) return c.done(s);
  *suppressed = f->suppressed;
  return c.done(0);
}
