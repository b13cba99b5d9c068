// Bodies through the kernel stand-in: import, partitions, the two-way maps between objects
// and kernel tags, and the body, face and edge questions.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

// ---- kernel helpers ----

std::vector<int> nxk_list_items(int list) {
  // Positions in a kernel list count from 1, hence `first`. An empty list skips the read, and an
  // error in either call gives an empty vector, so a caller cannot tell a failed read from an
  // empty list.
  int n = 0, err = 0;
  COLIST(&list, &n, &err);
  std::vector<int> out(static_cast<size_t>(std::max(n, 0)));
  const int first = 1;
  if (!err && n > 0) GTTGLI(&list, &first, &n, out.data(), &err);
  return err ? std::vector<int>() : out;
}

// Same steps as nxk_list_items, but GTRLLI reads a list of reals. The reader has to match the kind
// of list.
std::vector<double> nxk_real_items(int list) {
  int n = 0, err = 0;
  COLIST(&list, &n, &err);
  std::vector<double> out(static_cast<size_t>(std::max(n, 0)));
  const int first = 1;
  if (!err && n > 0) GTRLLI(&list, &first, &n, out.data(), &err);
  return err ? std::vector<double>() : out;
}

// For lists of plain integers: GTINLI takes the place of GTTGLI, which reads lists of entity tags.
std::vector<int> nxk_int_items(int list) {
  int n = 0, err = 0;
  COLIST(&list, &n, &err);
  std::vector<int> out(static_cast<size_t>(std::max(n, 0)));
  const int first = 1;
  if (!err && n > 0) GTINLI(&list, &first, &n, out.data(), &err);
  return err ? std::vector<int>() : out;
}

// Asks the kernel for the entities of class `cls` connected to `entity`. A refusal by IDCOEN is
// left in *err with an empty result.
std::vector<int> nxk_components(int entity, int cls, int* err) {
  int list = 0, n = 0;
  *err = 0;
  IDCOEN(&entity, &cls, &list, &n, err);
  if (*err) return {};
  std::vector<int> out = nxk_list_items(list);
  // The tags are copied out by now, so the list, itself a kernel entity, goes; the entities it
  // named stay.
  nxk_kernel_delete({list});
  return out;
}

// Returns 0 when the entity has no body or the kernel refuses the question, which callers can pass
// straight to nxk_object_of_ps.
int nxk_kernel_body_of(int entity) {
  int err = 0;
  std::vector<int> b = nxk_components(entity, PSK_CLASS_BODY, &err);
  return b.empty() ? 0 : b[0];
}

// ---- maps ----

void nxk_bind_ps(int ps, const nxk_object* o) {
  // Stores the object's tag and not its pointer, so a lookup goes through nxk_object_of again.
  // Kernel tag 0 is never entered, and binding a tag a second time replaces the first entry.
  if (ps) nxk_state().ps_objects[ps] = o->tag;
}

// The map may hold stale entries, because nxk_kill_body clears the objects but not the map. An
// entry counts only if its object still names the same kernel tag: if tag 40 leads to an object
// whose ps_body is now 55, the entry is erased and the answer is null.
nxk_object* nxk_object_of_ps(int ps, nxk_part** part) {
  auto& m = nxk_state().ps_objects;
  auto it = m.find(ps);
  if (it == m.end()) return nullptr;
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (nxk_object_of(it->second, &o, &p) || (o->ps_body != ps && o->ps_topo != ps)) {
    m.erase(it);
    return nullptr;
  }
  if (part) *part = p;
  return o;
}

// Sets both directions of the link, ps_body on the object and the map entry back to it. Faces and
// edges get no objects here; nxk_body_topology makes them on demand.
nxk_object* nxk_add_body(nxk_part* p, int ps_body) {
  nxk_object* o = nxk_add_object(p, UF_solid_type, UF_solid_body_subtype);
  o->geom = nxk_geom{"BODY", {0}, {}, {}};
  o->ps_body = ps_body;
  nxk_bind_ps(ps_body, o);
  return o;
}

// Makes the missing face and edge objects of a body and returns 0 or the kernel's error. It can be
// called again at any time, since entities that already have an object are passed over and keep
// their tags.
int nxk_body_topology(nxk_part* p, nxk_object* body) {
  const struct {
    int cls, subtype;
  } kinds[] = {{PSK_CLASS_FACE, UF_solid_face_subtype}, {PSK_CLASS_EDGE, UF_solid_edge_subtype}};
  for (const auto& k : kinds) {
    int err = 0;
    const std::vector<int> ents = nxk_components(body->ps_body, k.cls, &err);
    if (err) return err;
    for (int e : ents) {
      if (nxk_object_of_ps(e, nullptr)) continue;
      nxk_object* o = nxk_add_object(p, UF_solid_type, k.subtype);
      // Layer and colour are taken once, at creation; body_pid is what owning_body and
      // nxk_kill_body later use to get from the face or edge to its body.
      o->layer = body->layer;
      o->color = body->color;
      o->ps_topo = e;
      o->body_pid = body->pid;
      nxk_bind_ps(e, o);
    }
  }
  return 0;
}

// Retires the face and edge objects and deletes the kernel body. The body's own object keeps its
// `alive` value; only its ps_body is cleared.
void nxk_kill_body(nxk_part* p, nxk_object* body) {
  // Objects are marked dead but stay in the map, so the loop's iterators stay valid and the pids
  // remain findable.
  for (auto& kv : p->objects) {
    nxk_object& o = *kv.second;
    if (o.alive && o.ps_topo && o.body_pid == body->pid) {
      o.alive = 0;
      o.attrs.clear();
      o.ps_topo = 0;
    }
  }
  // Without a running session there is no kernel body to delete, but the link below is cleared
  // either way.
  if (body->ps_body && psk_session_running()) nxk_delete_body(body->ps_body);
  body->ps_body = 0;
}

// ---- object arguments ----

int nxk_body_arg(tag_t tag, nxk_object** o, nxk_part** p) {
  // A tag that does not resolve gives the lookup's own status. A body object whose kernel body is
  // gone counts as the wrong type, so on 0 callers may use ps_body unchecked.
  if (int s = nxk_object_of(tag, o, p)) return s;
  if ((*o)->type != UF_solid_type || (*o)->subtype != UF_solid_body_subtype || !(*o)->ps_body)
    return NXK_ERR_WRONG_TYPE;
  return 0;
}

// The counterpart for faces and edges: `subtype` picks which of the two is accepted, and on 0
// ps_topo is not 0.
int nxk_topo_arg(tag_t tag, int subtype, nxk_object** o, nxk_part** p) {
  if (int s = nxk_object_of(tag, o, p)) return s;
  if ((*o)->type != UF_solid_type || (*o)->subtype != subtype || !(*o)->ps_topo)
    return NXK_ERR_WRONG_TYPE;
  return 0;
}

// ---- PS ----

namespace {

// The handle is only compared with the keys of the registry and not dereferenced, so an unknown or
// null handle gives null.
nx_list* list_of(nx_list_p list) {
  auto& lists = nxk_state().lists;
  auto it = lists.find(list);
  return it == lists.end() ? nullptr : it->second.get();
}

// What an import makes of the roots of a part file.
struct flattening {
  // These become objects only after every root has been handled, so a failed import leaves the
  // part as it was.
  std::vector<int> made;                             // bodies for the part
  std::vector<int> bodies, instances, assemblies, transforms;  // spent kernel entities
  // The first failure is kept; it stops the recursion and makes the import skip later assembly
  // roots.
  int fail = 0;

  // One part or transform can be reached through several instances. Recording it once means it is
  // deleted once; 0 means there is nothing to delete.
  void spend(std::vector<int>* v, int t) {
    if (t && std::find(v->begin(), v->end(), t) == v->end()) v->push_back(t);
  }
  // Walks an assembly depth first. `moves` holds the transforms of the enclosing instances,
  // nearest first. With a body placed by A in a subassembly that is itself placed by B, the chain
  // grows from {B} to {A, B}, so A is applied first and then B.
  void flatten(int assembly, const std::vector<int>& moves) {
    spend(&assemblies, assembly);
    int err = 0;
    for (int inst : nxk_components(assembly, PSK_CLASS_INSTANCE, &err)) {
      int part = 0, move = 0;
      // `fail` is tested here too because a nested flatten reports only through it; without the
      // test the loop would go on to the next instance.
      if (fail || psk_instance_of(inst, &part, &move)) {
        fail = fail ? fail : NXK_ERR_BAD_PART_FILE;
        return;
      }
      spend(&instances, inst);
      spend(&transforms, move);
      std::vector<int> chain = {move};
      chain.insert(chain.end(), moves.begin(), moves.end());
      int type = 0;
      // ENBYTY answers for bodies only, so an error here means that the part is an assembly, and
      // the walk goes one level down.
      ENBYTY(&part, &type, &err);
      if (err) {
        flatten(part, chain);
        continue;
      }
      spend(&bodies, part);
      // Each instance gets its own copy, because the same body may be placed several times with
      // different moves.
      int copy = 0;
      COPYEN(&part, &copy, &err);
      for (int m : chain)
        if (!err && m) APPTRA(&copy, &m, &err);
      if (err) {
        // The unfinished copy is not in `made` yet, so it has to be deleted here.
        if (copy) nxk_delete_body(copy);
        fail = NXK_ERR_BAD_PART_FILE;
        return;
      }
      made.push_back(copy);
    }
  }
  // Instances go first, since they refer to the parts and transforms deleted after them.
  void drop_spent() {
    nxk_kernel_delete(instances);
    nxk_kernel_delete(assemblies);
    nxk_kernel_delete(transforms);
    for (int b : bodies) nxk_delete_body(b);
  }
};

}  // namespace

// Appends the tags of the new bodies to the caller's list, which must be one from the registry;
// items already in it stay.
int UF_PS_import_data(const char* file, nx_list_p bodies) {
  nxk_call c("UF_PS_import_data");
  c.arg(file ? file : "(null)");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  nx_list* l = list_of(bodies);
  if (!file || !l) return c.done(NXK_ERR_INVALID_ARG);
  std::error_code ec;
  // The error_code overload keeps a file system error from throwing; such an error reads as a
  // missing file.
  if (!std::filesystem::exists(file, ec)) return c.done(NXK_ERR_NO_FILE);
  std::vector<int> roots;
  if (psk_receive_file(file, &roots) != 0) return c.done(NXK_ERR_BAD_PART_FILE);
  // Bodies as they are; an assembly's instances, at every depth, as copies of their bodies
  // moved by the instances' transforms from the innermost out.
  flattening fl;
  for (int root : roots) {
    int type = 0, err = 0;
    ENBYTY(&root, &type, &err);
    if (!err) {
      fl.made.push_back(root);
    } else if (!fl.fail) {
      fl.flatten(root, {});
    }
  }
  // All or nothing: received bodies and finished copies are deleted before any object exists, so
  // neither the part nor the list has changed.
  if (fl.fail) {
    for (int b : fl.made) nxk_delete_body(b);
    fl.drop_spent();
    return c.done(fl.fail);
  }
  fl.drop_spent();
  std::vector<int>& made = fl.made;
  for (int b : made) l->items.push_back(nxk_add_body(p, b)->tag);
  return c.done(0);
}

int UF_PS_create_partition(tag_t* partition) {
  *partition = 0;
  nxk_call c("UF_PS_create_partition");
  if (int s = nxk_begin(c)) return c.done(s);
  int ps = 0;
  if (psk_create_partition(&ps)) return c.done(NXK_ERR_NOT_AVAILABLE);
  *partition = nxk_new_tag();
  // Callers see a tag made here; the kernel's own partition number stays behind this map.
  nxk_state().partitions[*partition] = ps;
  c.tag(*partition);
  return c.done(0);
}

// Tag 0 is allowed and selects kernel partition 0; any other tag must come from
// UF_PS_create_partition.
int UF_PS_set_current_partition(tag_t partition) {
  nxk_call c("UF_PS_set_current_partition");
  c.tag(partition);
  if (int s = nxk_begin(c)) return c.done(s);
  int ps = 0;
  if (partition) {
    auto it = nxk_state().partitions.find(partition);
    if (it == nxk_state().partitions.end()) return c.done(NXK_ERR_BAD_TAG);
    ps = it->second;
  }
  if (psk_set_current_partition(ps)) return c.done(NXK_ERR_BAD_TAG);
  return c.done(0);
}

int UF_PS_create_obj_from_ps_tag(int ps_body, tag_t* object) {
  *object = 0;
  nxk_call c("UF_PS_create_obj_from_ps_tag");
  c.num(ps_body);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (nxk_object* o = nxk_object_of_ps(ps_body, nullptr)) {
    // The lookup also matches faces and edges through ps_topo, so a hit may be an object that is
    // not a body.
    if (o->ps_body != ps_body) return c.done(NXK_ERR_WRONG_TYPE);
    *object = o->tag;
    return c.done(0);
  }
  int type = 0, err = 0;
  ENBYTY(&ps_body, &type, &err);
  if (err) return c.done(NXK_ERR_BAD_TAG);
  // Reached only for kernel tags without an object; body types other than solid and sheet are
  // refused before anything is added to the part.
  if (type != PSK_BODY_SOLID && type != PSK_BODY_SHEET) return c.done(NXK_ERR_WRONG_TYPE);
  *object = nxk_add_body(p, ps_body)->tag;
  return c.done(0);
}

int UF_PS_ask_ps_tag_of_object(tag_t object, int* ps_tag) {
  *ps_tag = 0;
  nxk_call c("UF_PS_ask_ps_tag_of_object", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  if (int s = nxk_object_of(object, &o, nullptr)) return c.done(s);
  // An object occurrence answers with its prototype's kernel tag.
  if (o->occ_proto)
    if (int s = nxk_object_of(o->occ_proto, &o, nullptr)) return c.done(s);
  // Only one object type carries kernel tags. A body answers with ps_body, a face or edge with
  // ps_topo, and 0 ends as a wrong type.
  const int ps = o->type == UF_solid_type ? (o->ps_body ? o->ps_body : o->ps_topo) : 0;
  if (!ps) return c.done(NXK_ERR_WRONG_TYPE);
  *ps_tag = ps;
  return c.done(0);
}

int UF_PS_ask_object_of_ps_tag(int ps_tag, tag_t* object) {
  *object = 0;
  nxk_call c("UF_PS_ask_object_of_ps_tag");
  c.num(ps_tag);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nxk_object_of_ps(ps_tag, nullptr);
  if (!o) {
    // A face or edge of a body that has an object: its objects are made now.
    nxk_part* p = nullptr;
    // If the tag has no body, the inner call gives 0, which is never in the map, so `body` is
    // null.
    nxk_object* body = nxk_object_of_ps(nxk_kernel_body_of(ps_tag), &p);
    // The first lookup failed, so it is repeated once the topology objects are bound.
    if (body && body->ps_body && !nxk_body_topology(p, body)) o = nxk_object_of_ps(ps_tag, nullptr);
  }
  if (!o) return c.done(NXK_ERR_BAD_TAG);
  *object = o->tag;
  c.tag(o->tag);
  return c.done(0);
}

// ---- bodies, faces, edges ----

int UF_MODL_ask_body_type(tag_t body, int* type) {
  *type = 0;
  nxk_call c("UF_MODL_ask_body_type", body);
  c.tag(body);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  // nxk_body_or_occ also fills in a placement, but a body's type does not depend on it.
  double place[12];
  if (int s = nxk_body_or_occ(body, &o, place)) return c.done(s);
  int err = 0;
  // The kernel writes straight into the caller's variable, which is why the error branch sets it
  // back to 0.
  ENBYTY(&o->ps_body, type, &err);
  if (err) {
    *type = 0;
    return c.done(NXK_ERR_INVALID_ARG);
  }
  return c.done(0);
}

namespace {

// Serves both faces and edges. The returned handle points into the registry of lists, which owns
// the list.
int topology_list(const char* routine, tag_t body, int subtype, nx_list_p* out) {
  *out = nullptr;
  nxk_call c(routine, body);
  c.tag(body);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_body_arg(body, &o, &p)) return c.done(s);
  // Must come before the loop below, which can list only entities that already have an object.
  if (nxk_body_topology(p, o)) return c.done(NXK_ERR_INVALID_ARG);
  int err = 0;
  const int cls = subtype == UF_solid_face_subtype ? PSK_CLASS_FACE : PSK_CLASS_EDGE;
  auto l = std::make_unique<nx_list>();
  for (int e : nxk_components(o->ps_body, cls, &err))
    if (const nxk_object* t = nxk_object_of_ps(e, nullptr)) l->items.push_back(t->tag);
  *out = l.get();
  // std::move is only a cast here: `l` gives up its pointer inside the assignment, after l.get()
  // has supplied the key.
  nxk_state().lists[l.get()] = std::move(l);
  return c.done(0);
}

int owning_body(const char* routine, tag_t topo, int subtype, tag_t* body) {
  *body = 0;
  nxk_call c(routine, topo);
  c.tag(topo);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_topo_arg(topo, subtype, &o, &p)) return c.done(s);
  // Follows the pid stored when the face or edge object was made, so no kernel call is needed.
  auto it = p->objects.find(o->body_pid);
  if (it == p->objects.end() || !it->second->alive) return c.done(NXK_ERR_NOT_ALIVE);
  *body = it->second->tag;
  return c.done(0);
}

}  // namespace

int UF_MODL_ask_body_faces(tag_t body, nx_list_p* faces) {
  return topology_list("UF_MODL_ask_body_faces", body, UF_solid_face_subtype, faces);
}
int UF_MODL_ask_body_edges(tag_t body, nx_list_p* edges) {
  return topology_list("UF_MODL_ask_body_edges", body, UF_solid_edge_subtype, edges);
}
int UF_MODL_ask_face_body(tag_t face, tag_t* body) {
  return owning_body("UF_MODL_ask_face_body", face, UF_solid_face_subtype, body);
}
int UF_MODL_ask_edge_body(tag_t edge, tag_t* body) {
  return owning_body("UF_MODL_ask_edge_body", edge, UF_solid_edge_subtype, body);
}

// The box is in part units, minimum corner first, and stays all zero on failure. Datum axes answer
// for themselves; bodies, faces, edges and curves go through the kernel.
int UF_MODL_ask_bounding_box(tag_t object, double box[6]) {
  std::fill(box, box + 6, 0.0);
  nxk_call c("UF_MODL_ask_bounding_box", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(object, &o, &p)) return c.done(s);
  if (nxk_datum_axis_box(*o, box)) return c.done(0);
  int entity = o->type == UF_solid_type ? (o->ps_body ? o->ps_body : o->ps_topo) : 0;
  // A curve has no kernel entity of its own, so a temporary wire body is built just to be
  // measured.
  int wire = 0;
  if (!entity && nxk_is_curve(*o)) {
    if (nxk_kernel_wire(*p, *o, &wire)) return c.done(NXK_ERR_INVALID_ARG);
    entity = wire;
  }
  if (!entity) return c.done(NXK_ERR_WRONG_TYPE);
  double b[6];
  int err = 0;
  ENBXEN(&entity, b, &err);
  // Done before the error test so that the wire goes on both paths.
  if (wire) nxk_delete_body(wire);
  if (err) return c.done(NXK_ERR_INVALID_ARG);
  const double f = nxk_part_metres(p);
  // The kernel measures in metres and f is the metres in one part unit: with f = 0.001, a kernel
  // value of 0.05 becomes 50.
  for (int i = 0; i < 6; ++i) box[i] = b[i] / f;
  return c.done(0);
}
