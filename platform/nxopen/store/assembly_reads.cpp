// Reading assemblies: occurrence transforms, the occurrences of an instance, parents of
// instances, the work part and reference-set membership.

#include <algorithm>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_assemblies.h"

namespace {

void identity(double t[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t[i][j] = i == j ? 1 : 0;
}

// Gives the lists handed to callers their form: an empty list becomes a null pointer rather than a
// zero-length block, so the count beside it must be read first.
tag_t* tag_array(const std::vector<tag_t>& v) {
  if (v.empty()) return nullptr;
  tag_t* out = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * v.size()));
  std::copy(v.begin(), v.end(), out);
  return out;
}

// An alive object of a part (no occurrence): 0, or a status.
int own_object(tag_t t, nxk_object** o, nxk_part** p) {
  // Only objects with a positive pid pass. Occurrences carry negative pids, so the routines built
  // on this refuse them with NXK_ERR_WRONG_TYPE.
  if (int s = nxk_object_of(t, o, p)) return s;
  return (*o)->pid > 0 ? 0 : NXK_ERR_WRONG_TYPE;
}

// The reference sets of p holding pid, in pid order.
std::vector<tag_t> sets_holding(const nxk_part& p, int pid) {
  std::vector<tag_t> out;
  // Membership is not stored on the object, so each query scans the whole part. Dead objects stay
  // in p.objects, hence the alive test.
  for (const auto& kv : p.objects) {
    const nxk_object& r = *kv.second;
    if (r.alive && r.type == UF_reference_set_type &&
        std::find(r.geom.refs.begin(), r.geom.refs.end(), pid) != r.geom.refs.end())
      out.push_back(r.tag);
  }
  return out;
}

}  // namespace

int UF_ASSEM_ask_transform_of_occ(tag_t occ, double transform[4][4]) {
  // Filled before any check, so a failed call still leaves a usable matrix. It also supplies the
  // bottom row 0 0 0 1, which the loop below never writes.
  identity(transform);
  nxk_call c("UF_ASSEM_ask_transform_of_occ", occ);
  c.tag(occ);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_ref ref;
  if (nxk_resolve(occ, &ref) || !ref.object) return c.done(NXK_ERR_BAD_TAG);
  const nxk_object& o = *ref.object;
  // An occurrence has a negative pid and is either a component or an object occurrence with
  // occ_proto set. Anything else has no path to map.
  if (o.pid >= 0 || (o.type != UF_component_type && !o.occ_proto)) return c.done(NXK_ERR_WRONG_TYPE);
  double m[12];
  // m holds three rows of four numbers: the rotation in the first three columns and the
  // translation in the fourth. For row 1 the rotation is m[4] to m[6] and the translation m[7].
  if (int s = nxk_occ_path_map(ref.part, o.occ_path, m)) return c.done(s);
  const double unit = nxk_part_metres(ref.part);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) transform[i][j] = m[4 * i + j];
    // Only the translation is a length, so only it is divided by the part's unit. With a unit of
    // 0.001, a stored 0.025 becomes 25.
    transform[i][3] = m[4 * i + 3] / unit;
  }
  std::vector<double> v;
  // When an answer is waiting, it replaces all sixteen entries, bottom row included. It is read
  // row by row: entry 7 lands in transform[1][3].
  if (nxk_take_answer("UF_ASSEM_ask_transform_of_occ", &v))
    for (int k = 0; k < 16; ++k) transform[k / 4][k % 4] = v[k];
  return c.done(0);
}

// The return value is the number of occurrences, or -1 on failure, not a status. A valid instance
// without occurrences gives 0 and a null list.
int UF_ASSEM_ask_part_occs_of_inst(tag_t instance, tag_t** part_occs) {
  *part_occs = nullptr;
  nxk_call c("UF_ASSEM_ask_part_occs_of_inst", instance);
  c.tag(instance);
  if (nxk_begin(c)) return c.done(-1);
  nxk_object* i = nullptr;
  nxk_part* p = nullptr;
  if (own_object(instance, &i, &p) || i->type != UF_instance_type) return c.done(-1);
  std::vector<tag_t> out;
  // Occurrences are looked for only in the tree of the display part. With no display part, or one
  // without a root occurrence, the answer is 0.
  nxk_part* root = nxk_part_of_tag(nxk_state().display_part);
  if (root && nxk_root_occ(root)) {
    // This must stay a reference: the map and its generation stamp are written back into the root
    // part and serve later calls for any instance.
    nxk_occ_cache& k = root->occ_cache;
    // The cache holds as long as the tree generation is unchanged. A change to the tree that does
    // not move the generation would leave old occurrences in the answers.
    if (k.part_tree_gen != nxk_tree_generation()) {
      // Depth first from the root, each part occurrence under the instance its path ends at.
      k.part_occs_of_inst.clear();
      std::vector<tag_t> stack = nxk_occ_children(nxk_root_occ(root));
      // The stack pops from its end, so children go on in reverse to come off in order. If the
      // root has A and B, and A has A1, the visits run A, A1, B.
      std::reverse(stack.begin(), stack.end());
      // Bounds the walk, so a tree that never ends cannot hang the call.
      size_t guard = 0;
      while (!stack.empty() && ++guard < 1000000) {
        const tag_t occ = stack.back();
        stack.pop_back();
        nxk_ref ref;
        // An occurrence that no longer resolves is left out together with everything below it,
        // since its children are never pushed.
        if (nxk_resolve(occ, &ref) || !ref.object || ref.object->occ_path.empty()) continue;
        // The last path entry is the instance that placed this occurrence. One instance collects
        // several occurrences when its parent part is itself used more than once.
        k.part_occs_of_inst[ref.object->occ_path.back()].push_back(occ);
        const std::vector<tag_t> kids = nxk_occ_children(occ);
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
      }
      // Stamped only after the walk, so the generation always goes with a map that has been
      // rebuilt for it.
      k.part_tree_gen = nxk_tree_generation();
    }
    auto it = k.part_occs_of_inst.find(instance);
    if (it != k.part_occs_of_inst.end()) out = it->second;
  }
  *part_occs = tag_array(out);
  return c.done(static_cast<int>(out.size()));
}

// Returns 0 instead of a status when the tag is not a live instance. The parent is the part that
// owns the instance object, so no occurrence tree is needed.
tag_t UF_ASSEM_ask_parent_of_instance(tag_t instance) {
  nxk_call c("UF_ASSEM_ask_parent_of_instance", instance);
  c.tag(instance);
  if (nxk_begin(c)) return c.done(0), 0;
  nxk_object* i = nullptr;
  nxk_part* p = nullptr;
  if (own_object(instance, &i, &p) || i->type != UF_instance_type) return c.done(NXK_ERR_WRONG_TYPE), 0;
  // The comma closes the call record first and then yields the tag as the return value.
  return c.done(0), p->tag;
}

tag_t UF_ASSEM_ask_work_part() {
  nxk_call c("UF_ASSEM_ask_work_part");
  if (nxk_begin(c)) return c.done(0), 0;
  return c.done(0), nxk_state().work_part;
}

int UF_ASSEM_set_work_part(tag_t part) {
  nxk_call c("UF_ASSEM_set_work_part", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_ref ref;
  // A resolved object also brings its part along, so ref.object has to be tested as well.
  // Otherwise an object's tag could be stored as the work part.
  if (nxk_resolve(part, &ref) || ref.object || !ref.part) return c.done(NXK_ERR_BAD_TAG);
  nxk_state().work_part = part;
  return c.done(0);
}

int UF_ASSEM_is_ref_set_member(tag_t object, int* is_member) {
  *is_member = 0;
  nxk_call c("UF_ASSEM_is_ref_set_member", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  // The object's own part is the only one searched, because reference sets list pids, which have
  // meaning only within one part.
  if (int s = own_object(object, &o, &p)) return c.done(s);
  *is_member = sets_holding(*p, o->pid).empty() ? 0 : 1;
  return c.done(0);
}

int UF_ASSEM_ask_ref_sets(tag_t object, int* n_ref_sets, tag_t** ref_sets) {
  *n_ref_sets = 0;
  *ref_sets = nullptr;
  nxk_call c("UF_ASSEM_ask_ref_sets", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = own_object(object, &o, &p)) return c.done(s);
  const std::vector<tag_t> sets = sets_holding(*p, o->pid);
  *ref_sets = tag_array(sets);
  *n_ref_sets = static_cast<int>(sets.size());
  return c.done(0);
}

int UF_ASSEM_ask_ref_set_members(tag_t ref_set, int* n_members, tag_t** members) {
  *n_members = 0;
  *members = nullptr;
  nxk_call c("UF_ASSEM_ask_ref_set_members", ref_set);
  c.tag(ref_set);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* r = nullptr;
  nxk_part* p = nullptr;
  if (int s = own_object(ref_set, &r, &p)) return c.done(s);
  // own_object accepts any live object of a part, so the type needs its own check before geom.refs
  // is read as a member list.
  if (r->type != UF_reference_set_type) return c.done(NXK_ERR_WRONG_TYPE);
  std::vector<tag_t> out;
  for (int pid : r->geom.refs) {
    auto it = p->objects.find(pid);
    // The set may still list pids of objects that are gone or dead. They are skipped, so the count
    // can be smaller than geom.refs; the order of the set is kept.
    if (it != p->objects.end() && it->second->alive) out.push_back(it->second->tag);
  }
  *members = tag_array(out);
  *n_members = static_cast<int>(out.size());
  return c.done(0);
}

// ---- arrangements, orientation, explosions ----

namespace {

// The order matters to callers: the first entry serves as the default arrangement and as the
// fallback of active_of.
std::vector<tag_t> arrangements_of(const nxk_part& p) {
  std::vector<tag_t> out;
  for (const auto& kv : p.objects)
    if (kv.second->alive && kv.second->type == UF_arrangement_type) out.push_back(kv.second->tag);
  return out;
}

// A part tag: 0 with the part, or a status.
int part_arg(tag_t part, nxk_part** p) {
  nxk_ref ref;
  if (nxk_resolve(part, &ref) || !ref.part) return NXK_ERR_BAD_TAG;
  // Unlike UF_ASSEM_set_work_part, this tells an object's tag (wrong type) apart from a tag that
  // does not resolve (bad tag).
  if (ref.object) return NXK_ERR_WRONG_TYPE;
  *p = ref.part;
  return 0;
}

// The active arrangement of p: the one set while alive, else the first.
tag_t active_of(const nxk_part& p) {
  const std::vector<tag_t> all = arrangements_of(p);
  auto it = nxk_state().active_arrangements.find(p.tag);
  // The stored tag is checked against the live list, so an entry whose arrangement has since died
  // is ignored without having to be removed.
  if (it != nxk_state().active_arrangements.end() &&
      std::find(all.begin(), all.end(), it->second) != all.end())
    return it->second;
  return all.empty() ? 0 : all.front();
}

// A part occurrence (not an object occurrence): 0 with the part it stands for, or a status.
int component_part(tag_t component, nxk_part** p) {
  nxk_ref ref;
  if (nxk_resolve(component, &ref) || !ref.object) return NXK_ERR_BAD_TAG;
  const nxk_object& o = *ref.object;
  if (o.pid >= 0 || o.type != UF_component_type || o.occ_proto) return NXK_ERR_WRONG_TYPE;
  // An empty path means the root occurrence, which no instance placed, so it stands for the part
  // that holds the tree.
  if (o.occ_path.empty()) return *p = ref.part, 0;
  nxk_object* inst = nullptr;
  nxk_part* parent = nullptr;
  // The last instance on the path names the child by its file. That file must be loaded, otherwise
  // the result is NXK_ERR_NO_PART.
  if (nxk_object_of(o.occ_path.back(), &inst, &parent)) return NXK_ERR_NOT_ALIVE;
  *p = nxk_loaded_part(inst->child_file);
  return *p ? 0 : NXK_ERR_NO_PART;
}

int arrangement_arg(tag_t t, nxk_object** a, nxk_part** p) {
  if (int s = own_object(t, a, p)) return s;
  return (*a)->type == UF_arrangement_type ? 0 : NXK_ERR_WRONG_TYPE;
}

}  // namespace

int UF_ASSEM_ask_arrangements_in_part(tag_t part, int* n_arrangements, tag_t** arrangements) {
  *n_arrangements = 0;
  *arrangements = nullptr;
  nxk_call c("UF_ASSEM_ask_arrangements_in_part", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  if (int s = part_arg(part, &p)) return c.done(s);
  const std::vector<tag_t> all = arrangements_of(*p);
  *arrangements = tag_array(all);
  *n_arrangements = static_cast<int>(all.size());
  return c.done(0);
}

int UF_ASSEM_ask_default_arrangement(tag_t part, tag_t* arrangement) {
  *arrangement = 0;
  nxk_call c("UF_ASSEM_ask_default_arrangement", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  if (int s = part_arg(part, &p)) return c.done(s);
  const std::vector<tag_t> all = arrangements_of(*p);
  // A part without arrangements leaves 0 with a success status, so callers must test the tag and
  // not only the status.
  if (!all.empty()) *arrangement = all.front();
  return c.done(0);
}

int UF_ASSEM_ask_active_arrangement(tag_t part, tag_t* arrangement) {
  *arrangement = 0;
  nxk_call c("UF_ASSEM_ask_active_arrangement", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  if (int s = part_arg(part, &p)) return c.done(s);
  *arrangement = active_of(*p);
  return c.done(0);
}

int UF_ASSEM_set_active_arrangement(tag_t arrangement) {
  nxk_call c("UF_ASSEM_set_active_arrangement", arrangement);
  c.tag(arrangement);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* a = nullptr;
  nxk_part* p = nullptr;
  if (int s = arrangement_arg(arrangement, &a, &p)) return c.done(s);
  // Keyed by the owning part, so each part has at most one active arrangement and a new choice
  // replaces the former one.
  nxk_state().active_arrangements[p->tag] = arrangement;
  return c.done(0);
}

int UF_ASSEM_ask_used_arrangement(tag_t component, tag_t* arrangement) {
  *arrangement = 0;
  nxk_call c("UF_ASSEM_ask_used_arrangement", component);
  c.tag(component);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  if (int s = component_part(component, &p)) return c.done(s);
  const std::vector<tag_t> all = arrangements_of(*p);
  auto it = nxk_state().used_arrangements.find(component);
  // A component's own choice wins while that arrangement is alive in its part. Otherwise the
  // component follows whatever is active there, so a later change of the active one shows through.
  if (it != nxk_state().used_arrangements.end() && std::find(all.begin(), all.end(), it->second) != all.end())
    *arrangement = it->second;
  else
    *arrangement = active_of(*p);
  return c.done(0);
}

int UF_ASSEM_set_used_arrangement(tag_t component, tag_t arrangement) {
  nxk_call c("UF_ASSEM_set_used_arrangement", component);
  c.tag(component).tag(arrangement);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  if (int s = component_part(component, &p)) return c.done(s);
  nxk_object* a = nullptr;
  nxk_part* ap = nullptr;
  if (int s = arrangement_arg(arrangement, &a, &ap)) return c.done(s);
  // A component can use only arrangements of the part it stands for, not those of the assembly
  // that contains it.
  if (ap != p) return c.done(NXK_ERR_INVALID_ARG);
  // Keyed by the occurrence and not by its part, so two occurrences of one part can use different
  // arrangements.
  nxk_state().used_arrangements[component] = arrangement;
  return c.done(0);
}

int UF_ASSEM_ask_name_of_arrangement(tag_t arrangement, char** name) {
  *name = nullptr;
  nxk_call c("UF_ASSEM_ask_name_of_arrangement", arrangement);
  c.tag(arrangement);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* a = nullptr;
  nxk_part* p = nullptr;
  if (int s = arrangement_arg(arrangement, &a, &p)) return c.done(s);
  *name = nxk_strdup(a->name);
  return c.done(0);
}

int UF_ASSEM_ask_orientation(tag_t instance, double origin[3], double csys_matrix[9]) {
  std::fill(origin, origin + 3, 0.0);
  std::fill(csys_matrix, csys_matrix + 9, 0.0);
  nxk_call c("UF_ASSEM_ask_orientation", instance);
  c.tag(instance);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* i = nullptr;
  nxk_part* p = nullptr;
  if (int s = own_object(instance, &i, &p)) return c.done(s);
  // Twelve reals are three for the origin followed by nine for the matrix. A reference set with
  // any other count falls through to the type check and is refused.
  if (i->type == UF_reference_set_type && i->geom.reals.size() == 12) {
    // A reference set answers its own frame, in its part's units.
    std::copy(i->geom.reals.begin(), i->geom.reals.begin() + 3, origin);
    std::copy(i->geom.reals.begin() + 3, i->geom.reals.end(), csys_matrix);
    return c.done(0);
  }
  if (i->type != UF_instance_type) return c.done(NXK_ERR_WRONG_TYPE);
  // These are the values stored on the instance, relative to its parent part.
  // UF_ASSEM_ask_transform_of_occ instead combines the whole occurrence path.
  std::copy(i->origin, i->origin + 3, origin);
  std::copy(i->rows, i->rows + 9, csys_matrix);
  return c.done(0);
}

int UF_ASSEM_ask_explosions(tag_t part, int* n_explosions, tag_t** explosions) {
  *n_explosions = 0;
  *explosions = nullptr;
  nxk_call c("UF_ASSEM_ask_explosions", part);
  c.tag(part);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nullptr;
  return c.done(part_arg(part, &p));
}
