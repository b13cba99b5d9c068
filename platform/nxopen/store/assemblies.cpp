// Assemblies: instances in parent parts, occurrences of root parts made on demand, and
// reference sets.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_parts.h"

namespace {

// The part's alive instances in pid order, kept until the assembly inputs change.
const std::vector<nxk_object*>& instances_of(const nxk_part& p) {
  // The list is rebuilt only when the global tree generation has moved on since it was filled. The
  // reference returned points into the part's cache, and a later call after a tree change refills
  // that same vector, so don't hold it across code that changes the tree.
  nxk_occ_cache& k = p.occ_cache;
  if (k.instances_gen != nxk_tree_generation()) {
    k.instances.clear();
    for (const auto& kv : p.objects)
      if (kv.second->alive && kv.second->type == UF_instance_type) k.instances.push_back(kv.second.get());
    k.instances_gen = nxk_tree_generation();
  }
  return k.instances;
}

// Whether part file `file` holds (at any depth, among loaded parts) the part `target`.
bool holds(const std::string& file, const nxk_part* target, int depth = 0) {
  // The search follows file names through loaded parts only, so a child that is not loaded counts
  // as holding nothing. The depth limit ends the recursion if the loaded structure loops, and the
  // answer along that branch is then false.
  const nxk_part* p = nxk_loaded_part(file);
  if (!p || depth > 64) return false;
  if (p == target) return true;
  for (const nxk_object* i : instances_of(*p))
    if (holds(i->child_file, target, depth + 1)) return true;
  return false;
}

// The occurrence of `path` under root part r (of prototype object `proto`, or of the part
// when 0), made if need be.
nxk_object* occurrence(nxk_part* r, const std::vector<tag_t>& path, const nxk_object* proto = nullptr) {
  // A part occurrence is keyed with prototype tag 0 and an object occurrence with its prototype's
  // tag, so both kinds can share one path without clashing.
  const tag_t pt = proto ? proto->tag : 0;
  const auto key = std::make_pair(path, pt);
  // Asking again for the same path and prototype gives back the same object, which is why the tags
  // handed out for a place in the tree stay stable.
  if (auto it = r->occurrence_index.find(key); it != r->occurrence_index.end())
    return r->occurrences[it->second].get();
  // The index stores the position the new occurrence will take, so this must run before the
  // push_back below.
  r->occurrence_index[key] = r->occurrences.size();
  auto o = std::make_unique<nxk_object>();
  // Occurrences get negative pids, counting down: the first in a root gets -1, the second -2.
  // any_occ relies on this to tell them from the part's stored objects.
  o->pid = -static_cast<int>(r->occurrences.size()) - 1;
  o->tag = nxk_new_tag();
  o->type = UF_component_type;
  o->subtype = UF_part_occurrence_subtype;
  o->occ_path = path;
  // A part occurrence stands where its component was put: the instance's layer and option.
  nxk_object* inst = nullptr;
  nxk_part* owner = nullptr;
  // The layer and option are copied once, when the occurrence is made; a repeated request returns
  // early above and does not refresh them. The root occurrence has an empty path and so no
  // instance to copy from.
  if (!proto && !path.empty() && nxk_object_of(path.back(), &inst, &owner) == 0 && inst &&
      inst->type == UF_instance_type) {
    o->layer = inst->layer;
    o->occ_layer_option = inst->occ_layer_option;
  }
  // An object occurrence takes its type and display attributes from the prototype. Setting
  // occ_proto is what marks it as an object occurrence, and occ_arg refuses it for that reason.
  if (proto) {
    o->type = proto->type;
    o->subtype = proto->subtype;
    o->layer = proto->layer;
    o->color = proto->color;
    o->font = proto->font;
    o->width = proto->width;
    o->blank = proto->blank;
    o->name = proto->name;
    o->occ_proto = pt;
  }
  // The raw pointer is taken before the move below leaves `o` empty.
  nxk_object* out = o.get();
  nxk_bind_tag(out->tag, r, out);
  r->occurrences.push_back(std::move(o));
  return out;
}

// Any occurrence (of a part or an object): 0 with it and its root, or a status.
int any_occ(tag_t tag, nxk_object** o, nxk_part** root) {
  nxk_ref ref;
  if (nxk_resolve(tag, &ref) || !ref.object) return NXK_ERR_BAD_TAG;
  // A pid of 0 or more is an object stored in a part. A negative one must also be a component or
  // carry a prototype to be accepted.
  if (ref.object->pid >= 0 || (ref.object->type != UF_component_type && !ref.object->occ_proto))
    return NXK_ERR_WRONG_TYPE;
  *o = ref.object;
  *root = ref.part;
  return 0;
}

// A part occurrence argument: 0 with it and its root, or a status.
int occ_arg(tag_t tag, nxk_object** o, nxk_part** root) {
  // any_occ must succeed before *o is read on the next line; on its failure both outputs are left
  // untouched.
  if (int s = any_occ(tag, o, root)) return s;
  return (*o)->occ_proto ? NXK_ERR_WRONG_TYPE : 0;
}

// Whether an object is one a part occurrence holds: a live modelling object.
bool occurrence_kind(const nxk_object& o) {
  if (!o.alive) return false;
  switch (o.type) {
    case UF_point_type:
    case UF_line_type:
    case UF_circle_type:
    case UF_conic_type:
    case UF_spline_type:
    case UF_bsurface_type:
    case UF_coordinate_system_type:
    case UF_plane_type:
    case UF_faceted_model_type:
    case UF_datum_axis_type:
    case UF_datum_plane_type:
    case UF_sketch_type: return true;
    // Of the solids only whole bodies count. Faces and edges are let through separately by
    // UF_ASSEM_find_occurrence.
    case UF_solid_type: return o.subtype == UF_solid_body_subtype;
    default: return false;
  }
}

// The instance object of a tag (alive), or null.
nxk_object* instance_object(tag_t t) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (nxk_object_of(t, &o, &p) || o->type != UF_instance_type) return nullptr;
  return o;
}

// The part an occurrence stands for, or null (not loaded, or an instance gone).
nxk_part* prototype(nxk_part* root, const nxk_object& occ) {
  // Only the last instance of the path decides the part: for path {A, B} it is the loaded part
  // named by B's child_file. An empty path is the root occurrence, which stands for the root part
  // itself.
  if (occ.occ_path.empty()) return root;
  const nxk_object* i = instance_object(occ.occ_path.back());
  return i ? nxk_loaded_part(i->child_file) : nullptr;
}

// m = a * b for 4 x 4 row-major.
void mul(const double a[16], const double b[16], double m[16]) {
  // m must not overlap a or b, because it is written while they are still being read. Callers
  // multiply into a scratch matrix and copy it back.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
      m[4 * i + j] = s;
    }
}

// The instance's map from child to parent coordinates: p = origin + x X + y Y + z Z, the
// origin scaled into the root's units by `scale`.
void instance_matrix(const nxk_object& i, double m[16]) {
  // rows holds the X, Y and Z axes one after another, and they become the columns of m. With X =
  // (0, 1, 0) and origin (5, 0, 0), the child point (1, 0, 0) lands at (5, 1, 0).
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[4 * r + c] = i.rows[3 * c + r];
    // The origin goes in as stored. path_map scales this column to metres afterwards, while
    // UF_ASSEM_ask_component_data uses it as it is.
    m[4 * r + 3] = i.origin[r];
  }
  m[12] = m[13] = m[14] = 0;
  m[15] = 1;
}

// Text longer than the buffer is cut to size - 1 bytes and always terminated: with size 4,
// "abcdef" is written as "abc". The size must be at least 1, since size - 1 would wrap round for
// 0. The string returned is the uncut one.
std::string copy_text(char* out, const std::string& s, size_t size) {
  const size_t n = std::min(s.size(), size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  return s;
}

}  // namespace

// Only direct children are given, in pid order, and any that lack an occurrence get one. The
// result is empty for a tag that is not a part occurrence and for a part that is not loaded.
std::vector<tag_t> nxk_occ_children(tag_t occ) {
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  std::vector<tag_t> out;
  if (occ_arg(occ, &o, &root)) return out;
  nxk_part* proto = prototype(root, *o);
  if (!proto) return out;
  const std::vector<tag_t> path = o->occ_path;
  for (nxk_object* i : instances_of(*proto)) {
    // A child's path is its parent's path plus the instance, so instance B under path {A} becomes
    // {A, B}.
    std::vector<tag_t> sub = path;
    sub.push_back(i->tag);
    out.push_back(occurrence(root, sub)->tag);
  }
  return out;
}

// A part without instances has no root occurrence, so 0 here means a part that is not an assembly.
tag_t nxk_root_occ(nxk_part* p) { return instances_of(*p).empty() ? 0 : occurrence(p, {})->tag; }

std::string nxk_occ_name(tag_t occ) {
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  if (occ_arg(occ, &o, &root)) return "";
  // No instance places the root, so it is named after its file: "/a/top.prt" gives "top".
  if (o->occ_path.empty()) return std::filesystem::path(root->file).stem().string();
  const nxk_object* i = instance_object(o->occ_path.back());
  return i ? i->name : "";
}

// The same tag may be added twice and stale entries are not removed here; parts_named sorts that
// out when the name is next looked up.
void nxk_part_named(const nxk_part* p, const std::string& name) {
  if (p && !name.empty()) nxk_state().part_names[name].push_back(p->tag);
}

namespace {

// placed_as holds the names load_child found the part under when they differ from its own file.
bool placed_as(const nxk_part& p, const std::string& name) {
  return std::find(p.placed_as.begin(), p.placed_as.end(), name) != p.placed_as.end();
}

// The loaded parts that answer to `name` in load order, from the index (which loses the
// parts closed or renamed since). Parts are loaded with tags that grow, so tag order is
// load order.
std::vector<nxk_part*> parts_named(const std::string& name) {
  std::vector<nxk_part*> out;
  auto& index = nxk_state().part_names;
  auto it = index.find(name);
  if (it == index.end()) return out;
  std::vector<tag_t>& tags = it->second;
  // Sorting gives load order and also puts equal tags side by side, which std::unique needs: {7,
  // 3, 7} becomes {3, 7}.
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  tags.erase(std::remove_if(tags.begin(), tags.end(),
                            [&](tag_t t) {
                              const nxk_part* p = nxk_part_of_tag(t);
                              // A tag is kept only while its part still answers to the name by
                              // file, managed name or placed_as. Closed and renamed parts are thus
                              // dropped at lookup, and nothing has to be unregistered when they
                              // change.
                              return !p || (p->file != name && p->managed_name != name && !placed_as(*p, name));
                            }),
             tags.end());
  for (tag_t t : tags) out.push_back(nxk_part_of_tag(t));
  // `tags` refers into this map entry, so the erase has to come after its last use.
  if (tags.empty()) index.erase(it);
  return out;
}

#ifndef NDEBUG
// The index must answer what a pass over the loaded parts does.
template <class Match>
void check_part_index(const nxk_part* answer, Match match) {
  // The first match in the list of loaded parts is the reference answer. A difference from the
  // index stops a debug build at once instead of letting a wrong part be used.
  const nxk_part* scan = nullptr;
  for (auto& p : nxk_state().parts)
    if (match(*p)) {
      scan = p.get();
      break;
    }
  if (scan != answer) {
    std::fprintf(stderr, "nxk: part name index out of step\n");
    std::abort();
  }
}
#endif

}  // namespace

// A part whose own file is `name` wins over one that was merely placed under that name, even if
// the latter was loaded earlier. A part that matches by managed name alone is not returned. Null
// means no loaded part answers.
nxk_part* nxk_loaded_part(const std::string& name) {
  const std::vector<nxk_part*> named = parts_named(name);
  nxk_part* found = nullptr;
  for (nxk_part* p : named)
    if (p->file == name) {
      found = p;
      break;
    }
  if (!found)
    for (nxk_part* p : named)
      if (placed_as(*p, name)) {
        found = p;
        break;
      }
#ifndef NDEBUG
  // The check repeats the same precedence: if some part has this file, only file matches count,
  // otherwise placed_as decides.
  bool by_file = false;
  for (auto& p : nxk_state().parts) by_file = by_file || p->file == name;
  check_part_index(found, [&](const nxk_part& p) { return by_file ? p.file == name : placed_as(p, name); });
#endif
  return found;
}

// Here file and managed name rank equally and load order decides between them. Names under
// placed_as do not count, unlike in nxk_loaded_part.
nxk_part* nxk_part_named_first(const std::string& name) {
  for (nxk_part* p : parts_named(name))
    if (p->file == name || p->managed_name == name) return p;
  return nullptr;
}

// Child files are resolved through nxk_loaded_part rather than compared as text, so an instance
// that names p by another spelling is found through placed_as. There is one pair per instance: a
// parent that places p twice appears twice.
std::vector<std::pair<nxk_part*, nxk_object*>> nxk_instances_placing(const nxk_part* p) {
  std::vector<std::pair<nxk_part*, nxk_object*>> found;
  for (const auto& q : nxk_state().parts)
    if (q.get() != p)
      for (nxk_object* i : instances_of(*q))
        if (nxk_loaded_part(i->child_file) == p) found.emplace_back(q.get(), i);
  return found;
}

std::string nxk_child_file(const nxk_part* parent, const std::string& child) {
  namespace fs = std::filesystem;
  const fs::path name(child);
  // An empty or absolute name is returned as it is, without a look at the disk.
  if (child.empty() || name.is_absolute()) return child;
  std::vector<fs::path> folders;
  // The search directories come before the parent's folder and are used only with load option 1.
  // The first folder that has a regular file of this name wins.
  if (nxk_state().assem.load_options == 1)
    for (const std::string& d : nxk_state().search_dirs) folders.emplace_back(d);
  if (parent) folders.push_back(fs::path(parent->file).parent_path());
  std::error_code ec;
  for (const fs::path& folder : folders) {
    // A parent file without a directory part gives an empty folder, and joining that with the name
    // would test it against the current directory.
    if (folder.empty()) continue;
    const fs::path candidate = folder / name;
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  // The unchanged name is the "not found" answer; it is up to the caller to test whether it
  // exists.
  return child;
}

namespace {
// Opens the child `name` of `parent` from where NX finds it; the loaded part answers to
// `name` too. The open's status; 0 when it is loaded already.
int load_child(const nxk_part* parent, const std::string& name, tag_t* child, nx_load_status* st) {
  *child = 0;
  // The name is tried as given before any folder is searched, so a part already loaded under it is
  // used whatever the search directories hold.
  if (nxk_part* p = nxk_loaded_part(name)) {
    *child = p->tag;
    return 0;
  }
  const std::string file = nxk_child_file(parent, name);
  // The resolved path can belong to a loaded part even when the short name did not match, for
  // example one opened by its full path.
  nxk_part* found = nxk_loaded_part(file);
  int s = 0;
  if (!found) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return NXK_ERR_NO_FILE;
    s = UF_PART_open_quiet(file.c_str(), child, st);
    if (s) return s;
    found = nxk_loaded_part(file);
  }
  if (found) {
    *child = found->tag;
    if (found->file != name) {
      // The instance keeps the name it was given, so the part must answer to that too: "bolt.prt"
      // found as "/lib/bolt.prt" is noted here. Both steps are needed, because parts_named
      // discards an index entry that the part itself does not confirm.
      found->placed_as.push_back(name);
      nxk_part_named(found, name);
    }
  }
  return s;
}
}  // namespace

void nxk_load_children(nxk_part* p) {
  std::vector<std::string> files;
  // The names are copied out so that the loop below holds no reference into the cached instance
  // list while parts are being opened.
  for (const nxk_object* i : instances_of(*p)) files.push_back(i->child_file);
  for (const std::string& f : files) {
    tag_t child = 0;
    nx_load_status st;
    // One child that fails is noted with its status and the others are still tried. A file placed
    // twice that cannot be opened is tried and noted twice.
    if (int s = load_child(p, f, &child, &st)) nxk_state().load_failures.emplace_back(f, s);
  }
}

namespace {

// Walks the loaded structure from a part: levels and part occurrences below it, memoised by
// part, so a structure that shares parts is walked once per part.
struct structure_walk {
  // The key is the part and not its place in the tree, because what lies below a part is the same
  // wherever it is placed.
  std::map<const nxk_part*, std::pair<int, long long>> done;  // levels, occurrences
  // The chain of parts from the root to the one being walked, used to detect loops and to measure
  // depth.
  std::vector<const nxk_part*> path;
  std::string fault;

  // A part without instances gives {0, 0}. If a root places a subassembly twice and that places
  // three bolts, the subassembly gives {1, 3} and the root {2, 8}, as each placement adds itself
  // and the three below it.
  std::pair<int, long long> walk(const nxk_part* p) {
    if (auto it = done.find(p); it != done.end()) return it->second;
    path.push_back(p);
    int levels = 0;
    long long occurrences = 0;
    for (const nxk_object* i : instances_of(*p)) {
      const nxk_part* child = nxk_loaded_part(i->child_file);
      if (!child) {
        // A child that is not loaded counts as one occurrence, but nothing below it can be counted
        // and it adds no level.
        ++occurrences;
        continue;
      }
      // A child already on the path would contain itself. The test comes before the recursion;
      // otherwise a loop would run on to the depth limit and be reported as mere depth.
      if (std::find(path.begin(), path.end(), child) != path.end()) {
        fault = "instance " + std::to_string(i->pid) + " of " + std::filesystem::path(p->file).filename().string() +
                " places " + i->child_file +
                ", which holds it";
        break;
      }
      if (static_cast<int>(path.size()) >= NXK_MAX_ASSEMBLY_DEPTH) {
        fault = "the assembly is deeper than " + std::to_string(NXK_MAX_ASSEMBLY_DEPTH) + " levels";
        break;
      }
      const std::pair<int, long long> below = walk(child);
      // Once a fault is set, each caller up the chain stops too, so the message names the first
      // one found.
      if (!fault.empty()) break;
      levels = std::max(levels, below.first + 1);
      // The count is held at one past the limit. Repeated doubling through shared parts therefore
      // cannot overflow, yet the total still shows as too large.
      occurrences = std::min<long long>(occurrences + 1 + below.second, NXK_MAX_OCCURRENCES + 1LL);
    }
    path.pop_back();
    if (fault.empty() && occurrences > NXK_MAX_OCCURRENCES)
      fault = "the assembly holds more than " + std::to_string(NXK_MAX_OCCURRENCES) + " component occurrences";
    // After a fault these numbers are partial; nxk_structure_fault uses only the message.
    done[p] = {levels, occurrences};
    return done[p];
  }
};

}  // namespace

// An empty string means no fault was found among the loaded parts.
std::string nxk_structure_fault(const nxk_part* root) {
  structure_walk w;
  w.walk(root);
  return w.fault;
}

int UF_ASSEM_add_part_to_assembly(tag_t parent, const char* part_to_add, const char* refset_name,
                                  const char* instance_name, const double origin[3],
                                  const double csys_matrix[6], int layer, tag_t* instance,
                                  nx_load_status* status) {
  *instance = 0;
  // All checks come before the instance is created, so a refused call adds nothing to the parent.
  // A child part opened on the way is not closed again by a later refusal.
  if (status) *status = nx_load_status();
  nxk_call c("UF_ASSEM_add_part_to_assembly", parent);
  c.tag(parent).arg(part_to_add ? part_to_add : "(null)").arg(refset_name ? refset_name : "(null)");
  c.arg(instance_name ? instance_name : "(null)").num(layer);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_part_of_tag(parent);
  if (!p) return c.done(NXK_ERR_BAD_TAG);
  const std::string name = instance_name ? instance_name : "";
  if (!part_to_add || !*part_to_add || name.size() > NXK_MAX_TEXT || layer < -1 ||
      layer > NXK_MAX_LAYER)
    return c.done(NXK_ERR_INVALID_ARG);
  double rows[9];
  // The first three numbers of csys_matrix are one axis and the next three the other; a pair that
  // cannot be turned into orthonormal rows is refused.
  if (nxk_orthonormal_rows(csys_matrix, csys_matrix + 3, rows)) return c.done(NXK_ERR_INVALID_ARG);
  nxk_part* child = nxk_loaded_part(part_to_add);
  if (!child) {
    tag_t t = 0;
    nx_load_status st;
    if (int s = UF_PART_open_quiet(part_to_add, &t, &st)) {
      if (status) *status = nx_load_status{1, 1, s};
      return c.done(s);
    }
    child = nxk_part_of_tag(t);
  }
  // A part may not contain itself, directly or through its children. holds begins from a name,
  // while the pointer comparison catches the parent itself whatever name was used.
  if (child == p || holds(part_to_add, p)) return c.done(NXK_ERR_INVALID_ARG);
  std::string refset = refset_name && *refset_name ? refset_name : "Entire Part";
  // "Entire Part" and "Empty" are understood without an object behind them. Any other name must be
  // a live reference set of the child.
  if (refset != "Entire Part" && refset != "Empty") {
    bool found = false;
    for (const auto& kv : child->objects)
      found = found || (kv.second->alive && kv.second->type == UF_reference_set_type &&
                        kv.second->name == refset);
    if (!found) return c.done(NXK_ERR_INVALID_ARG);
  }
  nxk_object* i = nxk_add_object(p, UF_instance_type, 0);
  // -1: on the layers of its own part; 0: the work layer; else that layer.
  if (layer > 0) i->layer = layer;
  // Layer 5 gives layer 5 and option 5. For 0 and -1 the layer stays as nxk_add_object set it, and
  // the option becomes that layer or -1.
  i->occ_layer_option = layer == -1 ? -1 : i->layer;
  i->name = name;
  // The name is stored as the caller gave it, and prototype() later looks the child up by exactly
  // this text.
  i->child_file = part_to_add;
  i->refset = refset;
  std::copy(origin, origin + 3, i->origin);
  std::copy(rows, rows + 9, i->rows);
  if (status) *status = nx_load_status{0, 1, 0};
  *instance = i->tag;
  c.tag(i->tag);
  return c.done(0);
}

tag_t UF_ASSEM_cycle_inst_of_part(tag_t part, tag_t instance) {
  nxk_call c("UF_ASSEM_cycle_inst_of_part", part);
  c.tag(part).tag(instance);
  // This function returns a tag and not a status, so the comma form closes the call with its
  // status and then returns the tag.
  if (nxk_begin(c)) return c.done(0), 0;
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG), 0;
  const std::vector<nxk_object*>& all = instances_of(*p);
  // Passing 0 starts the cycle and a result of 0 ends it. With pids 2, 5 and 9, giving the
  // instance with pid 5 returns the one with pid 9, and giving that returns 0.
  if (instance == 0) return c.done(0), all.empty() ? 0 : all.front()->tag;
  // Instances are in pid order: the one given is found by its pid.
  nxk_ref ref;
  if (nxk_resolve(instance, &ref) || ref.part != p || !ref.object || ref.object->pid < 0) return c.done(0), 0;
  auto at = std::lower_bound(all.begin(), all.end(), ref.object->pid,
                             [](const nxk_object* i, int pid) { return i->pid < pid; });
  // The order of these tests matters: `at` moves on only after it is known to be the given
  // instance, and the last line then reads the moved iterator.
  if (at == all.end() || (*at)->tag != instance || ++at == all.end()) return c.done(0), 0;
  return c.done(0), (*at)->tag;
}

tag_t UF_ASSEM_ask_root_part_occ(tag_t part) {
  nxk_call c("UF_ASSEM_ask_root_part_occ", part);
  c.tag(part);
  if (nxk_begin(c)) return c.done(0), 0;
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return c.done(NXK_ERR_BAD_TAG), 0;
  return c.done(0), nxk_root_occ(p);
}

int UF_ASSEM_ask_part_occ_children(tag_t part_occ, tag_t** children) {
  *children = nullptr;
  nxk_call c("UF_ASSEM_ask_part_occ_children", part_occ);
  c.tag(part_occ);
  // The return value is the number of children, with -1 for a failure. A part that is not loaded
  // is no failure and gives 0.
  if (nxk_begin(c)) return c.done(-1), -1;
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  if (occ_arg(part_occ, &o, &root)) return c.done(-1), -1;
  nxk_part* proto = prototype(root, *o);
  if (!proto) return c.done(0), 0;
  const std::vector<tag_t> path = o->occ_path;  // `o` may move as occurrences grow
  std::vector<tag_t> out;
  for (nxk_object* i : instances_of(*proto)) {
    std::vector<tag_t> sub = path;
    sub.push_back(i->tag);
    out.push_back(occurrence(root, sub)->tag);
  }
  // *children stays null when there are no children; otherwise the array comes from nxk_alloc.
  if (!out.empty()) {
    *children = static_cast<tag_t*>(nxk_alloc(out.size() * sizeof(tag_t)));
    std::copy(out.begin(), out.end(), *children);
  }
  return c.done(static_cast<int>(out.size())), static_cast<int>(out.size());
}

tag_t UF_ASSEM_ask_part_occ_of_inst(tag_t parent_occ, tag_t instance) {
  nxk_call c("UF_ASSEM_ask_part_occ_of_inst", parent_occ);
  c.tag(parent_occ).tag(instance);
  if (nxk_begin(c)) return c.done(0), 0;
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  if (occ_arg(parent_occ, &o, &root)) return c.done(NXK_ERR_BAD_TAG), 0;
  nxk_part* proto = prototype(root, *o);
  nxk_ref ref;
  // The instance has to live in the part this occurrence stands for. Otherwise the path built
  // below would name a place that is not in the tree.
  if (!proto || nxk_resolve(instance, &ref) || ref.part != proto || !instance_object(instance))
    return c.done(0), 0;
  std::vector<tag_t> sub = o->occ_path;
  sub.push_back(instance);
  return c.done(0), occurrence(root, sub)->tag;
}

tag_t UF_ASSEM_ask_inst_of_part_occ(tag_t part_occ) {
  nxk_call c("UF_ASSEM_ask_inst_of_part_occ", part_occ);
  c.tag(part_occ);
  if (nxk_begin(c)) return c.done(0), 0;
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  // The root occurrence has no instance, and object occurrences are refused by occ_arg; both give
  // 0.
  if (occ_arg(part_occ, &o, &root) || o->occ_path.empty()) return c.done(0), 0;
  return c.done(0), o->occ_path.back();
}

tag_t UF_ASSEM_ask_prototype_of_occ(tag_t occ) {
  nxk_call c("UF_ASSEM_ask_prototype_of_occ", occ);
  c.tag(occ);
  if (nxk_begin(c)) return c.done(0), 0;
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  if (any_occ(occ, &o, &root)) return c.done(0), 0;
  // An object occurrence answers with its prototype object, or 0 if that no longer resolves. A
  // part occurrence answers with the tag of its loaded part.
  if (o->occ_proto) {
    nxk_object* po = nullptr;
    nxk_part* pp = nullptr;
    return c.done(0), nxk_object_of(o->occ_proto, &po, &pp) ? 0 : o->occ_proto;
  }
  nxk_part* proto = prototype(root, *o);
  return c.done(0), proto ? proto->tag : 0;
}

int UF_ASSEM_is_occurrence(tag_t tag) {
  nxk_call c("UF_ASSEM_is_occurrence", tag);
  c.tag(tag);
  if (nxk_begin(c)) return c.done(0);
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  // Part occurrences and object occurrences both count, hence any_occ and not occ_arg.
  return c.done(any_occ(tag, &o, &root) ? 0 : 1);
}

int UF_ASSEM_ensure_child_loaded(tag_t part_occ, nx_load_status* status) {
  if (status) *status = nx_load_status();
  nxk_call c("UF_ASSEM_ensure_child_loaded", part_occ);
  c.tag(part_occ);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  if (int s = occ_arg(part_occ, &o, &root)) return c.done(s);
  // A root occurrence ends here as well, since its prototype is the root part itself.
  if (prototype(root, *o)) return c.done(0);
  const nxk_object* i = o->occ_path.empty() ? nullptr : instance_object(o->occ_path.back());
  if (!i) return c.done(NXK_ERR_NOT_ALIVE);
  tag_t t = 0;
  nx_load_status st;
  nxk_ref owner;
  // The parent is the part that owns the instance, not the root of the tree, because a relative
  // child name is looked up beside the file that places it.
  const nxk_part* parent = nxk_resolve(i->tag, &owner) == 0 ? owner.part : nullptr;
  const int s = load_child(parent, i->child_file, &t, &st);
  // A load that works reports {0, 1, 0}, and one that fails with status s reports {1, 1, s}.
  if (status) *status = nx_load_status{s ? 1 : 0, 1, s};
  return c.done(s);
}

int UF_ASSEM_ask_component_data(tag_t part_occ, char part_name[], char refset_name[],
                                char instance_name[], double origin[3], double csys_matrix[9],
                                double transform[4][4]) {
  // The outputs are set first, so every error return leaves empty names, zeros and an identity
  // transform.
  part_name[0] = refset_name[0] = instance_name[0] = 0;
  std::fill(origin, origin + 3, 0.0);
  std::fill(csys_matrix, csys_matrix + 9, 0.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) transform[i][j] = i == j ? 1 : 0;
  nxk_call c("UF_ASSEM_ask_component_data", part_occ);
  c.tag(part_occ);
  if (int s = nxk_begin(c)) return c.done(s);
  if (const nxk_object* inst = instance_object(part_occ)) {
    // An instance answers its own placement in the part that holds it.
    double m[16];
    instance_matrix(*inst, m);
    copy_text(part_name, inst->child_file, NXK_PART_NAME_BUFSIZE);
    copy_text(refset_name, inst->refset, NXK_TEXT_BUFSIZE);
    copy_text(instance_name, inst->name, NXK_TEXT_BUFSIZE);
    std::copy(inst->origin, inst->origin + 3, origin);
    std::copy(inst->rows, inst->rows + 9, csys_matrix);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) transform[i][j] = m[4 * i + j];
    return c.done(0);
  }
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  if (int s = occ_arg(part_occ, &o, &root)) return c.done(s);
  // No instance places the root, so it has no placement to report.
  if (o->occ_path.empty()) return c.done(NXK_ERR_INVALID_ARG);
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const nxk_object* last = nullptr;
  // Matrices are multiplied from the root downwards, so the result takes the component's
  // coordinates to the root's. Two plain shifts of (10, 0, 0) and (0, 5, 0) add up to (10, 5, 0).
  for (tag_t t : o->occ_path) {
    last = instance_object(t);
    if (!last) return c.done(NXK_ERR_NOT_ALIVE);
    double im[16], r[16];
    instance_matrix(*last, im);
    mul(m, im, r);
    std::copy(r, r + 16, m);
  }
  copy_text(part_name, last->child_file, NXK_PART_NAME_BUFSIZE);
  copy_text(refset_name, last->refset, NXK_TEXT_BUFSIZE);
  copy_text(instance_name, last->name, NXK_TEXT_BUFSIZE);
  // origin and csys_matrix describe the last instance within its direct parent, while transform
  // covers the whole path to the root.
  std::copy(last->origin, last->origin + 3, origin);
  std::copy(last->rows, last->rows + 9, csys_matrix);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) transform[i][j] = m[4 * i + j];
  return c.done(0);
}

int UF_ASSEM_create_ref_set(const char* name, const double origin[3], const double matrix[9],
                            const tag_t* members, int n_members, tag_t* ref_set) {
  *ref_set = 0;
  nxk_call c("UF_ASSEM_create_ref_set");
  c.arg(name ? name : "(null)").num(n_members);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!name || !nxk_exp_name_valid(name) || !nxk_matrix_valid(matrix) || n_members < 0 ||
      (n_members && !members))
    return c.done(NXK_ERR_INVALID_ARG);
  // Names need to be unique only among the live reference sets of this part.
  for (const auto& kv : p->objects)
    if (kv.second->alive && kv.second->type == UF_reference_set_type && kv.second->name == name)
      return c.done(NXK_ERR_NAME_IN_USE);
  std::vector<int> pids;
  for (int k = 0; k < n_members; ++k) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (nxk_object_of(members[k], &o, &op) || op != p || o->pid < 0 ||
        o->type == UF_reference_set_type)
      return c.done(NXK_ERR_INVALID_ARG);
    // Members are kept as pids, each once and in the order first given: {4, 7, 4} is stored as {4,
    // 7}. The set itself is created only after all members have passed.
    if (std::find(pids.begin(), pids.end(), o->pid) == pids.end()) pids.push_back(o->pid);
  }
  nxk_object* r = nxk_add_object(p, UF_reference_set_type, 0);
  r->name = name;
  r->geom.kind = "REFSET";
  r->geom.refs = pids;
  // The twelve numbers are the origin in 0 to 2 and the matrix in 3 to 11;
  // UF_ASSEM_ask_ref_set_data depends on this layout and size.
  r->geom.reals.assign(origin, origin + 3);
  r->geom.reals.insert(r->geom.reals.end(), matrix, matrix + 9);
  *ref_set = r->tag;
  c.tag(r->tag);
  return c.done(0);
}

int UF_ASSEM_add_ref_set_members(tag_t ref_set, int n_members, const tag_t* members) {
  nxk_call c("UF_ASSEM_add_ref_set_members", ref_set);
  c.tag(ref_set).num(n_members);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* r = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(ref_set, &r, &p)) return c.done(s);
  if (r->type != UF_reference_set_type) return c.done(NXK_ERR_WRONG_TYPE);
  if (n_members < 0 || (n_members && !members)) return c.done(NXK_ERR_INVALID_ARG);
  // The additions are gathered in a copy, so one bad member leaves the set as it was.
  std::vector<int> pids = r->geom.refs;
  for (int k = 0; k < n_members; ++k) {
    nxk_object* o = nullptr;
    nxk_part* op = nullptr;
    if (nxk_object_of(members[k], &o, &op) || op != p || o->pid < 0 ||
        o->type == UF_reference_set_type)
      return c.done(NXK_ERR_INVALID_ARG);
    if (std::find(pids.begin(), pids.end(), o->pid) == pids.end()) pids.push_back(o->pid);
  }
  r->geom.refs = pids;
  // Entity lists are cached by tree generation. Without this call UF_ASSEM_cycle_ents_in_part_occ
  // would go on serving the list from before the change.
  nxk_tree_changed();
  p->modified = 1;
  return c.done(0);
}

int UF_ASSEM_ask_ref_set_data(tag_t ref_set, char name[], double origin[3], double matrix[9],
                              int* n_members, tag_t** members) {
  name[0] = 0;
  *n_members = 0;
  *members = nullptr;
  nxk_call c("UF_ASSEM_ask_ref_set_data", ref_set);
  c.tag(ref_set);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* r = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(ref_set, &r, &p)) return c.done(s);
  if (r->type != UF_reference_set_type || r->geom.reals.size() != 12) return c.done(NXK_ERR_WRONG_TYPE);
  copy_text(name, r->name, NXK_TEXT_BUFSIZE);
  std::copy(r->geom.reals.begin(), r->geom.reals.begin() + 3, origin);
  std::copy(r->geom.reals.begin() + 3, r->geom.reals.end(), matrix);
  std::vector<tag_t> out;
  for (int pid : r->geom.refs) {
    auto it = p->objects.find(pid);
    // Members deleted since stay in refs and are skipped here, so the count can be lower than the
    // number stored.
    if (it != p->objects.end() && it->second->alive) out.push_back(it->second->tag);
  }
  if (!out.empty()) {
    *members = static_cast<tag_t*>(nxk_alloc(out.size() * sizeof(tag_t)));
    std::copy(out.begin(), out.end(), *members);
    *n_members = static_cast<int>(out.size());
  }
  return c.done(0);
}

namespace {
// The objects a part occurrence holds (path under root r): occurrences of the modelling
// objects its instance's reference set holds; for the root occurrence the root's objects.
std::vector<tag_t> occ_entities(nxk_part* root, const std::vector<tag_t>& path) {
  std::vector<tag_t> out;
  nxk_part* proto = path.empty() ? root : nullptr;
  const nxk_object* inst = path.empty() ? nullptr : instance_object(path.back());
  if (inst) proto = nxk_loaded_part(inst->child_file);
  if (!proto) return out;
  const std::string refset = inst ? inst->refset : "Entire Part";
  const bool all = refset == "Entire Part";
  std::vector<int> held;
  // A set named "Empty", or one that no longer exists in the part, leaves `held` empty, and then
  // no object passes the test below.
  if (!all && refset != "Empty")
    for (const auto& kv : proto->objects)
      if (kv.second->alive && kv.second->type == UF_reference_set_type && kv.second->name == refset)
        held = kv.second->geom.refs;
  for (const auto& kv : proto->objects) {
    const nxk_object& obj = *kv.second;
    if (!occurrence_kind(obj)) continue;
    if (!all && std::find(held.begin(), held.end(), obj.pid) == held.end()) continue;
    // The root's objects are given by their own tags; only objects placed through an instance get
    // occurrences.
    out.push_back(path.empty() ? obj.tag : occurrence(root, path, &obj)->tag);
  }
  return out;
}
}  // namespace

tag_t UF_ASSEM_cycle_ents_in_part_occ(tag_t part_occ, tag_t entity) {
  nxk_call c("UF_ASSEM_cycle_ents_in_part_occ", part_occ);
  c.tag(part_occ).tag(entity);
  if (nxk_begin(c)) return c.done(0), 0;
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  if (occ_arg(part_occ, &o, &root)) return c.done(NXK_ERR_BAD_TAG), 0;
  nxk_occ_cache& k = root->occ_cache;
  // When the generation has moved on, the lists of all occurrences under this root are dropped
  // together and refilled one by one as they are asked for.
  if (k.entities_gen != nxk_tree_generation()) {
    k.entities_of.clear();
    k.entities_gen = nxk_tree_generation();
  }
  auto held = k.entities_of.find(part_occ);
  if (held == k.entities_of.end()) {
    const std::vector<tag_t> path = o->occ_path;  // `o` may move as occurrences grow
    nxk_occ_cache::entities e;
    e.list = occ_entities(root, path);
    // The position of each tag is kept beside the list, so a step of the cycle is a lookup and not
    // a search from the start.
    for (size_t i = 0; i < e.list.size(); ++i) e.at.emplace(e.list[i], i);
    held = k.entities_of.emplace(part_occ, std::move(e)).first;
  }
  const nxk_occ_cache::entities& e = held->second;
  if (entity == 0) return c.done(0), e.list.empty() ? 0 : e.list.front();
  auto at = e.at.find(entity);
  // An unknown entity and the last one both end the cycle: in a list of three, position 2 has no
  // successor and gives 0.
  if (at == e.at.end() || at->second + 1 >= e.list.size()) return c.done(0), 0;
  return c.done(0), e.list[at->second + 1];
}

namespace {
// The tree depth first from the root occurrence: each part occurrence, then the object
// occurrences it holds, then its children's. Makes what is missing, in that order.
std::vector<tag_t> walk_tree(nxk_part* root) {
  std::vector<tag_t> out;
  const tag_t top = nxk_root_occ(root);
  if (!top) return out;
  // The walk starts with the children, so the root occurrence is not in the result. No record of
  // visited parts is kept, so it ends only if the structure has no loop.
  std::vector<tag_t> stack = nxk_occ_children(top);
  // The next occurrence is taken from the back, so children go in reversed. A and B are pushed as
  // B, A, and the whole of A's subtree comes out before B.
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    const tag_t occ = stack.back();
    stack.pop_back();
    out.push_back(occ);
    nxk_ref ref;
    if (nxk_resolve(occ, &ref) || !ref.object) continue;
    const std::vector<tag_t> path = ref.object->occ_path;
    for (tag_t e : occ_entities(root, path)) out.push_back(e);
    std::vector<tag_t> kids = nxk_occ_children(occ);
    stack.insert(stack.end(), kids.rbegin(), kids.rend());
  }
  return out;
}
}  // namespace

const nxk_occ_cache& nxk_occ_tree(nxk_part* root) {
  // The reference returned is to the root's own cache, whose contents are replaced by the first
  // call after a tree change.
  nxk_occ_cache& k = root->occ_cache;
  if (k.tree_gen == nxk_tree_generation()) return k;
  k.tree = walk_tree(root);
  k.tree_at.clear();
  k.by_type.clear();
  k.objects_by_kind.clear();
  k.part_occs.clear();
  for (size_t i = 0; i < k.tree.size(); ++i) {
    // The lookup tables hold positions in the tree list and not tags, so they are valid only
    // together with this list and each stays in tree order.
    k.tree_at.emplace(k.tree[i], i);
    nxk_ref ref;
    if (nxk_resolve(k.tree[i], &ref) || !ref.object) continue;
    k.by_type[ref.object->type].push_back(i);
    if (ref.object->occ_proto)
      k.objects_by_kind[{ref.object->type, ref.object->subtype}].push_back(i);
    else
      k.part_occs.push_back(i);
  }
  // The generation is recorded last, once the list and all its tables belong together.
  k.tree_gen = nxk_tree_generation();
  return k;
}

std::vector<tag_t> nxk_tree_occurrences(nxk_part* root) { return nxk_occ_tree(root).tree; }

// An occurrence that is not in the tree gives the size of the list, so callers must test for that
// before using the result as an index.
size_t nxk_occ_tree_place(const nxk_occ_cache& tree, tag_t occ) {
  auto it = tree.tree_at.find(occ);
  return it == tree.tree_at.end() ? tree.tree.size() : it->second;
}

namespace {
// The map from the part of occurrence path `path` to root r in metres (3 x 4).
int path_map(const nxk_part* root, const std::vector<tag_t>& path, double metres_map[12]) {
  // Each instance places its child in its parent, origin in the parent's units.
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const nxk_part* parent = root;
  for (tag_t t : path) {
    const nxk_object* i = instance_object(t);
    if (!i || !parent) return NXK_ERR_NOT_ALIVE;
    double im[16], r[16];
    instance_matrix(*i, im);
    // Only the origin carries a length and needs scaling; the axes are pure directions. With 0.001
    // metres to the unit, an origin of 25 becomes 0.025.
    for (int k = 0; k < 3; ++k) im[4 * k + 3] *= nxk_part_metres(parent);
    mul(m, im, r);
    std::copy(r, r + 16, m);
    // The child is the parent for the next step, which supplies its units. If it is not loaded,
    // the failure comes only when another step follows.
    parent = nxk_loaded_part(i->child_file);
  }
  // The bottom row stays 0, 0, 0, 1 throughout, so the first twelve numbers hold the whole map.
  std::copy(m, m + 12, metres_map);
  return 0;
}
}  // namespace

int nxk_body_or_occ(tag_t tag, nxk_object** body, double metres_map[12]) {
  // Positions 0, 5 and 10 are the diagonal of a 3 x 4 matrix, so this is the identity.
  for (int i = 0; i < 12; ++i) metres_map[i] = i % 5 == 0 ? 1.0 : 0.0;
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  // Anything that is not an object occurrence is handled as a body in its own right, and its map
  // stays the identity.
  if (any_occ(tag, &o, &root) || !o->occ_proto) return nxk_body_arg(tag, body, nullptr);
  const tag_t proto_tag = o->occ_proto;
  const std::vector<tag_t> path = o->occ_path;
  if (int s = nxk_body_arg(proto_tag, body, nullptr)) return s;
  return path_map(root, path, metres_map);
}

int nxk_part_occ_map(tag_t part_occ, nxk_part** root, double metres_map[12]) {
  nxk_object* o = nullptr;
  // The root occurrence has an empty path and therefore gets the identity.
  if (int s = occ_arg(part_occ, &o, root)) return s;
  const std::vector<tag_t> path = o->occ_path;
  return path_map(*root, path, metres_map);
}

int nxk_occ_path_map(const nxk_part* root, const std::vector<tag_t>& path, double metres_map[12]) {
  return path_map(root, path, metres_map);
}

// ---- object occurrences by prototype ----

tag_t UF_ASSEM_find_occurrence(tag_t part_occ, tag_t object) {
  nxk_call c("UF_ASSEM_find_occurrence", part_occ);
  c.tag(part_occ).tag(object);
  if (nxk_begin(c)) return c.done(0), 0;
  nxk_object* o = nullptr;
  nxk_part* root = nullptr;
  if (occ_arg(part_occ, &o, &root)) return c.done(NXK_ERR_BAD_TAG), 0;
  const std::vector<tag_t> path = o->occ_path;  // `o` may move as occurrences grow
  nxk_part* proto = prototype(root, *o);
  nxk_object* obj = nullptr;
  nxk_part* op = nullptr;
  // The root occurrence is refused, as objects directly in the root are used by their own tags.
  // The object must also belong to the very part the occurrence stands for.
  if (path.empty() || !proto || nxk_object_of(object, &obj, &op) || op != proto)
    return c.done(NXK_ERR_INVALID_ARG), 0;
  // Faces and edges are not listed when the entities are cycled, but an occurrence of one can be
  // made on request here.
  const bool topology = obj->type == UF_solid_type &&
                        (obj->subtype == UF_solid_face_subtype || obj->subtype == UF_solid_edge_subtype);
  if (!occurrence_kind(*obj) && !topology) return c.done(NXK_ERR_WRONG_TYPE), 0;
  return c.done(0), occurrence(root, path, obj)->tag;
}
