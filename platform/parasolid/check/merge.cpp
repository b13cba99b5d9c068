// Merging redundant topology (MERGEN): faces across an edge that lie on one surface with
// one sense become one face, and two edges that meet at a vertex of their own on one curve
// become one edge. The surviving entity is the lower tag; the other goes with its
// attributes.

#include <algorithm>
#include <map>
#include <set>

#include "platform/parasolid/check/check.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

void remove_with_attributes(int tag) {
  const psk_entity* e = psk_get(tag);
  if (!e) return;
  for (int a : std::vector<int>(e->attribs)) psk_remove(a);
  psk_remove(tag);
}

void erase_kid(int parent, int kid) {
  psk_entity* p = psk_modify(parent);
  if (!p) return;
  auto it = std::find(p->kids.begin(), p->kids.end(), kid);
  if (it != p->kids.end()) p->kids.erase(it);
}

// Fins of `loop` from the one after `fin` round to the one before it.
std::vector<int> after(const psk_entity& loop, int fin) {
  std::vector<int> out;
  auto it = std::find(loop.kids.begin(), loop.kids.end(), fin);
  size_t n = loop.kids.size(), at = static_cast<size_t>(it - loop.kids.begin());
  for (size_t k = 1; k < n; ++k) out.push_back(loop.kids[(at + k) % n]);
  return out;
}

// Removes a vertex no edge or loop uses any more.
void drop_unused_vertex(int body, int v) {
  if (!v || !psk_get(v)) return;
  for (int t : psk_body_members(body)) {
    const psk_entity* x = psk_get(t);
    if ((x->cls == PSK_CLASS_EDGE && (x->link[0] == v || x->link[1] == v)) ||
        (x->cls == PSK_CLASS_LOOP && x->link[0] == v))
      return;
  }
  const psk_entity* ve = psk_get(v);
  if (ve->owner) erase_kid(ve->owner, v);
  remove_with_attributes(v);
}

bool merge_faces_across(int body, int edge) {
  const psk_entity* e = psk_get(edge);
  if (e->kids.size() != 2) return false;
  int f1 = e->kids[0], f2 = e->kids[1];
  const psk_entity* fin1 = psk_get(f1);
  const psk_entity* fin2 = psk_get(f2);
  if (!fin1 || !fin2 || fin1->sense == fin2->sense) return false;
  int l1 = fin1->owner, l2 = fin2->owner;
  const psk_entity* loop1 = psk_get(l1);
  const psk_entity* loop2 = psk_get(l2);
  if (!loop1 || !loop2 || l1 == l2) return false;
  int face1 = loop1->owner, face2 = loop2->owner;
  const psk_entity* fa = psk_get(face1);
  const psk_entity* fb = psk_get(face2);
  if (!fa || !fb || face1 == face2 || !fa->geom || fa->geom != fb->geom || fa->sense != fb->sense)
    return false;
  if (face2 < face1) {
    std::swap(face1, face2);
    std::swap(l1, l2);
    std::swap(f1, f2);
    std::swap(loop1, loop2);
  }
  // The first loop runs from the edge's far end back to its near end, the second loop
  // from there on: joined they close without the edge.
  std::vector<int> fins = after(*loop1, f1);
  std::vector<int> rest = after(*loop2, f2);
  fins.insert(fins.end(), rest.begin(), rest.end());
  int v0 = e->link[0], v1 = e->link[1];
  std::vector<int> other_loops;
  for (int l : psk_get(face2)->kids)
    if (l != l2) other_loops.push_back(l);
  psk_entity* m = psk_modify(l1);
  m->kids = fins;
  for (int f : rest) psk_modify(f)->owner = l1;
  psk_entity* keep = psk_modify(face1);
  if (fins.empty()) keep->kids.erase(std::find(keep->kids.begin(), keep->kids.end(), l1));
  for (int l : other_loops) {
    psk_modify(face1)->kids.push_back(l);
    psk_modify(l)->owner = face1;
  }
  if (fins.empty()) psk_remove(l1);
  psk_remove(l2);
  const psk_entity* gone = psk_get(face2);
  if (gone->owner) erase_kid(gone->owner, face2);
  remove_with_attributes(face2);
  psk_remove(f1);
  psk_remove(f2);
  remove_with_attributes(edge);
  drop_unused_vertex(body, v0);
  if (v1 != v0) drop_unused_vertex(body, v1);
  return true;
}

// The body's edges at each vertex, and the vertices of vertex loops, as they are now.
struct vertex_uses {
  std::map<int, std::vector<int>> edges;
  std::set<int> in_loops;
};

vertex_uses uses_of(const std::vector<int>& tags) {
  vertex_uses u;
  for (int t : tags) {
    const psk_entity* x = psk_get(t);
    if (x->cls == PSK_CLASS_EDGE) {
      for (int k = 0; k < 2; ++k) {
        std::vector<int>& at = u.edges[x->link[k]];
        if (x->link[k] && std::find(at.begin(), at.end(), t) == at.end()) at.push_back(t);
      }
    } else if (x->cls == PSK_CLASS_LOOP && x->link[0]) {
      u.in_loops.insert(x->link[0]);
    }
  }
  return u;
}

bool merge_edges_at(int body, int v, const vertex_uses& uses) {
  if (uses.in_loops.count(v)) return false;
  auto found = uses.edges.find(v);
  if (found == uses.edges.end() || found->second.size() != 2) return false;
  const std::vector<int>& at = found->second;
  int e1 = at[0], e2 = at[1];
  const psk_entity* a = psk_get(e1);
  const psk_entity* b = psk_get(e2);
  if (!a->geom || a->geom != b->geom || a->link[0] == a->link[1] || b->link[0] == b->link[1])
    return false;
  bool keep_first = true;  // e1 ends at v and e2 starts there, or the other way round
  if (a->link[1] == v && b->link[0] == v) keep_first = true;
  else if (b->link[1] == v && a->link[0] == v) keep_first = false;
  else return false;
  int head = keep_first ? e1 : e2, tail = keep_first ? e2 : e1;  // head runs into v
  const psk_entity* h = psk_get(head);
  const psk_entity* t = psk_get(tail);
  if (h->kids.size() != t->kids.size()) return false;
  // Every use of the head is next to a use of the tail in the same direction.
  std::vector<int> tail_fins;
  for (int fin : h->kids) {
    const psk_entity* fe = psk_get(fin);
    const psk_entity* loop = psk_get(fe->owner);
    if (!loop) return false;
    auto it = std::find(loop->kids.begin(), loop->kids.end(), fin);
    size_t n = loop->kids.size(), i = static_cast<size_t>(it - loop->kids.begin());
    int next = loop->kids[fe->sense ? (i + 1) % n : (i + n - 1) % n];
    const psk_entity* ne = psk_get(next);
    if (!ne || ne->link[0] != tail || ne->sense != fe->sense) return false;
    tail_fins.push_back(next);
  }
  int far = t->link[1];
  double tol = std::max(h->tolerance, t->tolerance);
  int survivor = std::min(head, tail);
  int gone = survivor == head ? tail : head;
  // The survivor spans both; fins of the other go.
  std::vector<int> survivor_fins = survivor == head ? h->kids : tail_fins;
  std::vector<int> gone_fins = survivor == head ? tail_fins : std::vector<int>(h->kids);
  int start = h->link[0];
  psk_entity* s = psk_modify(survivor);
  s->link[0] = start;
  s->link[1] = far;
  s->tolerance = tol;
  s->kids = survivor_fins;
  for (int fin : gone_fins) {
    erase_kid(psk_get(fin)->owner, fin);
    psk_remove(fin);
  }
  for (int fin : survivor_fins) psk_modify(fin)->link[0] = survivor;
  const psk_entity* g = psk_get(gone);
  if (g->owner) erase_kid(g->owner, gone);
  remove_with_attributes(gone);
  drop_unused_vertex(body, v);
  return true;
}

}  // namespace

void MERGEN(const int* body, int* ifail) {
  psk_call_ctx c = psk_enter("MERGEN", "body %d", *body);
  if (psk_fired(c, ifail)) return;
  int err = 0;
  psk_get_class(*body, PSK_CLASS_BODY, &err);
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  // Each pass looks at the body as it is and makes one merge; the last finds none.
  int merged = 0;
  for (bool again = true; again;) {
    again = false;
    std::vector<int> tags = psk_body_members(*body);
    for (int e : tags) {
      if (psk_get(e)->cls == PSK_CLASS_EDGE && merge_faces_across(*body, e)) {
        again = true;
        break;
      }
    }
    if (!again) {
      vertex_uses uses = uses_of(tags);
      for (int v : tags) {
        if (psk_get(v)->cls == PSK_CLASS_VERTEX && merge_edges_at(*body, v, uses)) {
          again = true;
          break;
        }
      }
    }
    merged += again ? 1 : 0;
  }
  psk_topology_debug_check(*body);
  *ifail = psk_leave(c, merged ? 0 : PSK_ERR_NOTHING_MERGED);
}
