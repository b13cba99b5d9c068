// Topology enquiries: entity types, body types, components of a class, geometry of
// topology, identifiers, and the PK body, shell and region enquiries.

#include <algorithm>
#include <set>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

// Answers questions about stored topology without changing it, apart from the result list that
// IDCOEN makes. Some calls report through ifail and the PK ones return their code, but both open
// with psk_enter, clear their outputs, give way to a fired fault, check the tag and close with
// psk_leave. Component queries meet in components(), which steps through below() or above() and
// uses rank() to choose the direction and the stopping level. Regions stand outside that ranking
// and are read straight from the stored kids.
void keep_outputs_null(int* a) {
  if (a) *a = 0;
}

// Rank in the topology hierarchy (0: not topology).
int rank(int cls) {
  // Apart from 0, the numbers matter only by their order, which steers components(). A region gets
  // 0 as well, so group_of and ask_array have to treat regions on their own.
  switch (cls) {
    case PSK_CLASS_VERTEX: return 1;
    case PSK_CLASS_EDGE: return 2;
    case PSK_CLASS_FIN: return 3;
    case PSK_CLASS_LOOP: return 4;
    case PSK_CLASS_FACE: return 5;
    case PSK_CLASS_SHELL: return 6;
    case PSK_CLASS_BODY: return 8;
    case PSK_CLASS_INSTANCE: return 9;
    case PSK_CLASS_ASSEMBLY: return 10;
    default: return 0;
  }
}

bool is_geometry_class(int cls) {
  return cls == PSK_CLASS_POINT || cls == PSK_CLASS_CURVE || cls == PSK_CLASS_TRANSFORM;
}

// Direct components below an entity, in order.
std::vector<int> below(int tag) {
  const psk_entity* e = psk_get(tag);
  std::vector<int> out;
  if (!e) return out;
  switch (e->cls) {
    // A body's kids are its regions, so its shells need a lookup of their own and the region level
    // is skipped.
    case PSK_CLASS_BODY: return psk_body_shells(tag);
    case PSK_CLASS_SHELL:
    case PSK_CLASS_FACE:
    case PSK_CLASS_ASSEMBLY: return e->kids;
    case PSK_CLASS_LOOP:
      // A loop on a lone vertex keeps that vertex in link[0] and gives it as its only component;
      // other loops give their fins.
      if (e->link[0]) return {e->link[0]};
      return e->kids;
    case PSK_CLASS_FIN:
      out.push_back(e->link[0]);
      if (e->geom) out.push_back(e->geom);
      return out;
    case PSK_CLASS_EDGE:
      // A ring edge has one vertex in both links and gives it twice here; the seen set in
      // components() reduces that to one.
      for (int v : {e->link[0], e->link[1]})
        if (v) out.push_back(v);
      if (e->geom) out.push_back(e->geom);
      return out;
    case PSK_CLASS_VERTEX:
      if (e->geom) out.push_back(e->geom);
      return out;
    case PSK_CLASS_INSTANCE:
      out.push_back(e->geom);
      if (e->link[0]) out.push_back(e->link[0]);
      return out;
    default: return out;
  }
}

// Direct components above an entity, in order.
std::vector<int> above(int tag) {
  const psk_entity* e = psk_get(tag);
  std::vector<int> out;
  if (!e) return out;
  switch (e->cls) {
    case PSK_CLASS_VERTEX:
      // A vertex keeps no list of its users, so the whole body is scanned for edges that end on it
      // and loops that hold it. The cost grows with the size of the body.
      for (int t : psk_body_members(e->body)) {
        const psk_entity* x = psk_get(t);
        if ((x->cls == PSK_CLASS_EDGE && (x->link[0] == tag || x->link[1] == tag)) ||
            (x->cls == PSK_CLASS_LOOP && x->link[0] == tag))
          out.push_back(t);
      }
      if (e->owner) out.push_back(e->owner);
      return out;
    case PSK_CLASS_EDGE:
      out = e->kids;
      if (e->owner) out.push_back(e->owner);
      return out;
    case PSK_CLASS_FIN:
    case PSK_CLASS_LOOP:
    case PSK_CLASS_FACE: return {e->owner};
    case PSK_CLASS_SHELL: return {e->body};
    default: return out;
  }
}

// Entities of class `cls` reached from `tag` walking down (or up), each once, in walk
// order. Loops give an edge per fin, edges a loop per fin and their fins in two places.
std::vector<int> components(int tag, int cls) {
  const psk_entity* e = psk_get(tag);
  std::vector<int> out;
  if (e->cls == cls) return {tag};
  // A loop that runs along one edge twice lists it twice, where the general walk would give it
  // once. A vertex loop falls through to that walk, which finds no edge.
  if (e->cls == PSK_CLASS_LOOP && cls == PSK_CLASS_EDGE && !e->link[0]) {
    for (int f : e->kids) out.push_back(psk_get(f)->link[0]);
    return out;
  }
  // An edge's loops in the order of its fins, forward then backward (a reflected body keeps
  // its edges' fins but turns their senses round): readers take the first as the forward use.
  if (e->cls == PSK_CLASS_EDGE && cls == PSK_CLASS_LOOP) {
    std::vector<int> back;
    // A fin's owner is its loop. With fin 7 backward in loop 3 and fin 8 forward in loop 4, the
    // answer is 4, 3. If both fins lie in one loop, that loop comes out twice.
    for (int f : e->kids) (psk_get(f)->sense ? out : back).push_back(psk_get(f)->owner);
    out.insert(out.end(), back.begin(), back.end());
    return out;
  }
  // An edge's fins in two places, forward then backward, 0 where one is missing: readers
  // take the second as the reversed use.
  if (e->cls == PSK_CLASS_EDGE && cls == PSK_CLASS_FIN) {
    std::vector<int> fwd, back;
    for (int f : e->kids) (psk_get(f)->sense ? fwd : back).push_back(f);
    // Two places only suffice for at most one fin each way; otherwise the stored fins are returned
    // as they stand. A lone backward fin 9 gives {0, 9}, so the count is 2 for one fin.
    if (e->kids.empty() || fwd.size() > 1 || back.size() > 1) return e->kids;
    return {fwd.empty() ? 0 : fwd[0], back.empty() ? 0 : back[0]};
  }
  bool down = is_geometry_class(cls) || rank(cls) < rank(e->cls);
  std::set<int> seen;
  std::vector<int> stack = {tag};
  seen.insert(tag);
  // Depth first, children in order.
  while (!stack.empty()) {
    int t = stack.back();
    stack.pop_back();
    const psk_entity* x = psk_get(t);
    if (!x) continue;
    if (t != tag && x->cls == cls) out.push_back(t);
    // The walk does not go past the target level or through entities without rank. From body to
    // edge it opens shells, faces, loops and fins but no edges. For points and curves it opens
    // every ranked level, since geometry hangs even from vertices.
    if (t != tag && (rank(x->cls) == 0 || (!down && rank(x->cls) >= rank(cls)) ||
                     (down && rank(x->cls) <= rank(cls) && !is_geometry_class(cls))))
      continue;
    std::vector<int> next = down ? below(t) : above(t);
    // Pushing in reverse brings the first child off the stack first. Tags are marked when pushed,
    // not when popped, so an edge shared by two faces cannot be queued twice.
    for (auto it = next.rbegin(); it != next.rend(); ++it)
      if (seen.insert(*it).second) stack.push_back(*it);
  }
  return out;
}

bool idcoen_class_known(int cls) {
  switch (cls) {
    case PSK_CLASS_VERTEX:
    case PSK_CLASS_EDGE:
    case PSK_CLASS_LOOP:
    case PSK_CLASS_FACE:
    case PSK_CLASS_SHELL:
    case PSK_CLASS_BODY:
    case PSK_CLASS_INSTANCE:
    case PSK_CLASS_FIN:
    case PSK_CLASS_POINT:
    case PSK_CLASS_CURVE:
    case PSK_CLASS_TRANSFORM: return true;
    default: return false;
  }
}

int group_of(int cls) {
  if (rank(cls)) return PSK_ENTY_TOPOLOGY;
  switch (cls) {
    case PSK_CLASS_REGION: return PSK_ENTY_TOPOLOGY;
    case PSK_CLASS_LIST: return PSK_ENTY_LIST;
    case PSK_CLASS_ATTDEF:
    case PSK_CLASS_ATTRIBUTE: return PSK_ENTY_ATTRIBUTE;
    default: return PSK_ENTY_GEOMETRY;
  }
}

// Outputs are cleared before anything can fail, so an error leaves a count of 0 and a null array.
// An empty result gives the same two values with a code of 0.
int ask_array(const char* routine, int tag, int cls, int want, int* n, int** out) {
  psk_call_ctx c = psk_enter(routine, "entity %d", tag);
  if (n) *n = 0;
  if (out) *out = nullptr;
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!n || !out) return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  int err = 0;
  if (!psk_get_class(tag, cls, &err)) return psk_leave(c, err);
  std::vector<int> v;
  // The walk neither finds nor passes regions, so both cases read kids directly: a body's kids are
  // its regions and a region's kids are its shells.
  if (want == PSK_CLASS_REGION)
    v = psk_get(tag)->kids;
  else if (cls == PSK_CLASS_REGION)
    v = psk_get(tag)->kids;
  else
    v = components(tag, want);
  *n = static_cast<int>(v.size());
  if (!v.empty()) {
    *out = static_cast<int*>(psk_pk_alloc(v.size(), sizeof(int), routine));
    if (!*out) {
      *n = 0;
      return psk_leave(c, PSK_ERR_OUT_OF_MEMORY);
    }
    std::copy(v.begin(), v.end(), *out);
  }
  return psk_leave(c, 0);
}

}  // namespace

void ENENTY(const int* entity, const int* max_types, int* types, int* ntypes, int* ifail) {
  psk_call_ctx c = psk_enter("ENENTY", "entity %d max %d", *entity, *max_types);
  *ntypes = 0;
  if (psk_fired(c, ifail)) return;
  const psk_entity* e = psk_get(*entity);
  if (!e) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  if (*max_types < 1 || !types) {
    *ifail = psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
    return;
  }
  // Group, class, then the kind within the class where it has one.
  std::vector<int> words = {group_of(e->cls), e->cls};
  // A region's type is the flag that PK_REGION_is_solid returns, not a kind, so it is left out.
  if (e->type && e->cls != PSK_CLASS_REGION)
    words.push_back(e->g ? psk_reported_type(*entity, e->type) : e->type);
  // The answer is cut to the caller's space, and ntypes tells what was written, not what was
  // available. With max_types 2, a body with a non-zero type gives only group and class.
  int n = std::min(*max_types, static_cast<int>(words.size()));
  for (int i = 0; i < n; ++i) types[i] = words[static_cast<size_t>(i)];
  *ntypes = n;
  *ifail = psk_leave(c, 0);
}

void ENBYTY(const int* body, int* type, int* ifail) {
  psk_call_ctx c = psk_enter("ENBYTY", "body %d", *body);
  *type = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* b = psk_get_class(*body, PSK_CLASS_BODY, &err);
  if (b) *type = b->type;
  *ifail = psk_leave(c, err);
}

void IDCOEN(const int* entity, const int* cls, int* list, int* count, int* ifail) {
  psk_call_ctx c = psk_enter("IDCOEN", "entity %d class %d", *entity, *cls);
  *list = 0;
  *count = 0;
  if (psk_fired(c, ifail)) return;
  const psk_entity* e = psk_get(*entity);
  if (!e) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  if (!idcoen_class_known(*cls)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  std::vector<int> v;
  if (e->cls == PSK_CLASS_LIST && e->type == PSK_LIST_TAG) {
    // A tag list (a boolean's result): the components of its items, each once, in order.
    std::set<int> seen;
    // One bad item fails the whole call, even if earlier items were good, and no partial result is
    // returned.
    for (int item : e->ints) {
      const psk_entity* ie = psk_get(item);
      if (!ie || !rank(ie->cls)) {
        *ifail = psk_leave(c, ie ? PSK_ERR_WRONG_CLASS : PSK_ERR_BAD_TAG);
        return;
      }
      for (int t : components(item, *cls))
        if (seen.insert(t).second) v.push_back(t);
    }
  } else if (!rank(e->cls)) {
    *ifail = psk_leave(c, PSK_ERR_WRONG_CLASS);
    return;
  } else {
    v = components(*entity, *cls);
  }
  // The list is made only after the checks have passed, so a call they refuse leaves no new entity
  // behind. An empty result still gets a list, with a count of 0.
  int l = psk_new(PSK_CLASS_LIST);
  psk_entity* le = psk_modify(l);
  le->type = PSK_LIST_TAG;
  le->ints = v;
  *list = l;
  *count = static_cast<int>(v.size());
  *ifail = psk_leave(c, 0);
}

void IDCOFE(const int* entity, int* curve, int* ifail) {
  psk_call_ctx c = psk_enter("IDCOFE", "entity %d", *entity);
  *curve = 0;
  if (psk_fired(c, ifail)) return;
  const psk_entity* e = psk_get(*entity);
  if (!e) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  if (e->cls != PSK_CLASS_EDGE && e->cls != PSK_CLASS_FIN) {
    *ifail = psk_leave(c, PSK_ERR_WRONG_CLASS);
    return;
  }
  // A fin's own SP-curve, else its edge's curve.
  int g = e->geom;
  // The fallback reads the edge through link[0], so a fin without its own curve must have a live
  // edge there.
  if (!g && e->cls == PSK_CLASS_FIN) g = psk_get(e->link[0])->geom;
  *curve = g;
  *ifail = psk_leave(c, g ? 0 : PSK_ERR_NO_CURVE);
}

// A vertex without a point gives 0 and PSK_ERR_NO_CURVE, the code IDSOFF also uses for a face
// without a surface.
void IDPOFV(const int* vertex, int* point, int* ifail) {
  psk_call_ctx c = psk_enter("IDPOFV", "vertex %d", *vertex);
  *point = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* v = psk_get_class(*vertex, PSK_CLASS_VERTEX, &err);
  if (!v) {
    *ifail = psk_leave(c, err);
    return;
  }
  *point = v->geom;
  *ifail = psk_leave(c, v->geom ? 0 : PSK_ERR_NO_CURVE);
}

void IDSOFF(const int* face, int* surface, int* sense, int* ifail) {
  psk_call_ctx c = psk_enter("IDSOFF", "face %d", *face);
  *surface = 0;
  *sense = 0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* f = psk_get_class(*face, PSK_CLASS_FACE, &err);
  if (!f) {
    *ifail = psk_leave(c, err);
    return;
  }
  if (!f->geom) {
    *ifail = psk_leave(c, PSK_ERR_NO_CURVE);
    return;
  }
  *surface = f->geom;
  *sense = f->sense;
  *ifail = psk_leave(c, 0);
}

void OUIDEN(const int* entity, int* identifier, int* ifail) {
  psk_call_ctx c = psk_enter("OUIDEN", "entity %d", *entity);
  *identifier = 0;
  if (psk_fired(c, ifail)) return;
  const psk_entity* e = psk_get(*entity);
  if (!e) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  *identifier = e->identifier;
  *ifail = psk_leave(c, 0);
}

int PK_BODY_ask_type(int body, int* type) {
  psk_call_ctx c = psk_enter("PK_BODY_ask_type", "body %d", body);
  // Accepts a null pointer, so a missing output is reported by the test below, after a fired fault
  // has had its turn.
  keep_outputs_null(type);
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!type) return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  int err = 0;
  const psk_entity* b = psk_get_class(body, PSK_CLASS_BODY, &err);
  if (!b) return psk_leave(c, err);
  *type = b->type;
  return psk_leave(c, 0);
}

int PK_BODY_ask_faces(int body, int* n, int** faces) {
  return ask_array("PK_BODY_ask_faces", body, PSK_CLASS_BODY, PSK_CLASS_FACE, n, faces);
}

int PK_BODY_ask_edges(int body, int* n, int** edges) {
  return ask_array("PK_BODY_ask_edges", body, PSK_CLASS_BODY, PSK_CLASS_EDGE, n, edges);
}

int PK_BODY_ask_shells(int body, int* n, int** shells) {
  return ask_array("PK_BODY_ask_shells", body, PSK_CLASS_BODY, PSK_CLASS_SHELL, n, shells);
}

int PK_BODY_ask_regions(int body, int* n, int** regions) {
  return ask_array("PK_BODY_ask_regions", body, PSK_CLASS_BODY, PSK_CLASS_REGION, n, regions);
}

int PK_REGION_ask_shells(int region, int* n, int** shells) {
  return ask_array("PK_REGION_ask_shells", region, PSK_CLASS_REGION, PSK_CLASS_SHELL, n, shells);
}

int PK_REGION_is_solid(int region, int* is_solid) {
  psk_call_ctx c = psk_enter("PK_REGION_is_solid", "region %d", region);
  keep_outputs_null(is_solid);
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!is_solid) return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  int err = 0;
  const psk_entity* r = psk_get_class(region, PSK_CLASS_REGION, &err);
  if (!r) return psk_leave(c, err);
  *is_solid = r->type;
  return psk_leave(c, 0);
}

int PK_SHELL_ask_oriented_faces(int shell, int* n, int** faces, int** orients) {
  if (orients) *orients = nullptr;
  int code =
      ask_array("PK_SHELL_ask_oriented_faces", shell, PSK_CLASS_SHELL, PSK_CLASS_FACE, n, faces);
  // Reading n is allowed only once ask_array has succeeded, because it refuses a null n. Without
  // faces, orients stays null.
  if (code || !orients || *n == 0) return code;
  // Every face of a shell made here faces out of the shell's region.
  *orients = static_cast<int*>(
      psk_pk_alloc(static_cast<size_t>(*n), sizeof(int), "PK_SHELL_ask_oriented_faces"));
  if (!*orients) return PSK_ERR_OUT_OF_MEMORY;
  for (int i = 0; i < *n; ++i) (*orients)[i] = 1;
  return 0;
}

int PK_SHELL_find_sign(int shell, int* sign) {
  psk_call_ctx c = psk_enter("PK_SHELL_find_sign", "shell %d", shell);
  keep_outputs_null(sign);
  if (c.fired) return psk_leave(c, c.fault_error);
  if (!sign) return psk_leave(c, PSK_ERR_BAD_LIST_INDEX);
  int err = 0;
  const psk_entity* s = psk_get_class(shell, PSK_CLASS_SHELL, &err);
  if (!s) return psk_leave(c, err);
  // Open: a face edge with one fin, no face at all, or a wire's or minimum body's shell
  // (a wire's face runs each edge both ways).
  bool open = true;
  for (int f : s->kids)
    if (psk_get(f)->cls == PSK_CLASS_FACE) open = false;
  int type = psk_get(s->body)->type;
  if (type == PSK_BODY_WIRE || type == PSK_BODY_MINIMUM) open = true;
  // One fin means that a face ends at this edge. The ring edges of a solid cylinder have two fins
  // each and leave the shell closed; a sphere's single face has no edges, so this loop finds
  // nothing to open it.
  for (int e : components(shell, PSK_CLASS_EDGE))
    if (psk_get(e)->kids.size() == 1) open = true;
  if (open) {
    *sign = PSK_SHELL_OPEN;
  } else {
    // Closed: by the signed volume of its faces; where that cannot be had, the first shell
    // of its region bounds it from outside and the others are voids.
    const psk_entity* r = psk_get(s->owner);
    double volume = 0.0;
    // A volume of exactly 0 does not tell the side and is treated like a failed computation. In
    // the fallback, region kids {5, 9} make shell 5 outer and shell 9 a void; a shell without a
    // region counts as outer.
    if (psk_occt_shell_volume(shell, &volume) == 0 && volume != 0.0)
      *sign = volume < 0.0 ? PSK_SHELL_VOID : PSK_SHELL_OUTER;
    else
      *sign = (r && !r->kids.empty() && r->kids[0] != shell) ? PSK_SHELL_VOID : PSK_SHELL_OUTER;
  }
  return psk_leave(c, 0, *sign);
}
