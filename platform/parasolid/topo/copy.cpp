// COPYEN (bodies, geometry, lists) and DLORPH (orphan geometry, lists).

#include <map>
#include <set>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

bool is_geometry(const psk_entity& e) { return e.g != nullptr; }

// Everything an entity refers to that a copy of it must copy too: its topology, geometry
// and attributes, not attribute definitions (shared by every copy).
void refs_of(const psk_entity& e, std::vector<int>* out) {
  for (int k : e.kids) out->push_back(k);
  if (e.cls != PSK_CLASS_ATTRIBUTE) {
    out->push_back(e.geom);
    out->push_back(e.link[0]);
    out->push_back(e.link[1]);
  }
  if (e.g)
    for (int r : e.g->refs) out->push_back(r);
  for (int a : e.attribs) out->push_back(a);
}

// The closure of `root` under refs_of, in the order met.
std::vector<int> closure(int root) {
  std::vector<int> order, stack{root};
  std::set<int> seen;
  while (!stack.empty()) {
    const int t = stack.back();
    stack.pop_back();
    if (!t || seen.count(t)) continue;
    const psk_entity* e = psk_get(t);
    if (!e || e->cls == PSK_CLASS_ATTDEF) continue;
    seen.insert(t);
    order.push_back(t);
    std::vector<int> refs;
    refs_of(*e, &refs);
    for (size_t i = refs.size(); i-- > 0;) stack.push_back(refs[i]);
  }
  return order;
}

int mapped(const std::map<int, int>& m, int t) {
  auto it = m.find(t);
  return it == m.end() ? t : it->second;
}

// New geometry for `tag` (after the geometry it is built on). 0 or a code.
int copy_geometry(int tag, std::map<int, int>* made) {
  if (made->count(tag)) return 0;
  const psk_entity* e = psk_get(tag);
  std::vector<int> refs;
  for (int r : e->g->refs) {
    if (int err = copy_geometry(r, made)) return err;
    refs.push_back(mapped(*made, r));
  }
  e = psk_get(tag);
  int t = 0;
  if (int err = psk_geom_create(e->g->cls, e->g->type, e->g->ints, e->g->reals, refs, &t))
    return err;
  (*made)[tag] = t;
  return 0;
}

// Copies the closure of `root`; [out] the copy of root. 0 or a code (nothing left made).
int deep_copy(int root, int* copy) {
  const std::vector<int> order = closure(root);
  std::map<int, int> made;
  int err = 0;
  for (int t : order)
    if (!err && is_geometry(*psk_get(t))) err = copy_geometry(t, &made);
  for (int t : order)
    if (!err && !is_geometry(*psk_get(t))) made[t] = psk_new(psk_get(t)->cls);
  if (err) {
    for (auto& [old, t] : made) psk_remove(t);
    return err;
  }
  for (int t : order) {
    const psk_entity src = *psk_get(t);
    psk_entity* dst = psk_modify(made[t]);
    dst->attribs.clear();
    for (int a : src.attribs) dst->attribs.push_back(mapped(made, a));
    if (is_geometry(src)) continue;
    dst->body = mapped(made, src.body);
    dst->owner = mapped(made, src.owner);
    dst->kids.clear();
    for (int k : src.kids) dst->kids.push_back(mapped(made, k));
    dst->type = src.type;
    dst->geom = mapped(made, src.geom);
    dst->sense = src.sense;
    // An attribute's link is its definition, kept.
    const bool keep_links = src.cls == PSK_CLASS_ATTRIBUTE;
    for (int i = 0; i < 2; ++i) dst->link[i] = keep_links ? src.link[i] : mapped(made, src.link[i]);
    dst->tolerance = src.tolerance;
    dst->ints = src.ints;
    dst->reals = src.reals;
    dst->strings = src.strings;
  }
  *copy = made[root];
  return 0;
}

}  // namespace

void COPYEN(const int* entity, int* copy, int* ifail) {
  psk_call_ctx c = psk_enter("COPYEN", "entity %d", *entity);
  *copy = 0;
  if (psk_fired(c, ifail)) return;
  const psk_entity* e = psk_get(*entity);
  int err = 0;
  if (!e) {
    err = PSK_ERR_BAD_TAG;
  } else if (e->cls == PSK_CLASS_LIST) {
    // The same items in a new list.
    const psk_entity src = *e;
    const int t = psk_new(PSK_CLASS_LIST);
    psk_entity* l = psk_modify(t);
    l->type = src.type, l->ints = src.ints, l->reals = src.reals, l->strings = src.strings;
    *copy = t;
  } else if (e->cls == PSK_CLASS_BODY || is_geometry(*e)) {
    err = deep_copy(*entity, copy);
  } else {
    err = PSK_ERR_UNSUPPORTED;
  }
  if (err && e && e->cls == PSK_CLASS_BODY) *copy = -1;
  *ifail = psk_leave(c, err);
}

void DLORPH(const int* cls, int* ifail) {
  psk_call_ctx c = psk_enter("DLORPH", "class %d", *cls);
  if (psk_fired(c, ifail)) return;
  if (*cls == PSK_ORPHAN_LISTS) {
    for (int t : psk_live_lists()) psk_delete_entity(t);
    *ifail = psk_leave(c, 0);
    return;
  }
  if (*cls != PSK_ORPHAN_GEOMETRY) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  // Geometry in use is what topology and instances name, and what that is built on; the
  // orphan index keeps track of it, so a pass costs what changed since the last one.
  for (int t : psk_orphan_geometry()) psk_delete_entity(t);
  *ifail = psk_leave(c, 0);
}
