// Topology helpers: body walks, regions by body type, and the invariant check.

#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

// Reads and rebuilds the upper layers of a body's topology and checks the whole structure.
// Entities are looked up by tag, and a fin's ends come from its edge's two links, swapped by
// sense, which lets the loop check compare neighbouring fins. The check has two passes: a walk
// down from the body gathers the reached tags in a set, then a pass over the body's entities uses
// that set to find strays. Problems pile up as text lines instead of ending the check, and the
// debug check turns a non-empty text into an abort.
void psk_fin_ends(int fin, int* start, int* end) {
  *start = *end = 0;
  const psk_entity* f = psk_get(fin);
  if (!f) return;
  const psk_entity* e = psk_get(f->link[0]);
  if (!e) return;
  *start = f->sense ? e->link[0] : e->link[1];
  *end = f->sense ? e->link[1] : e->link[0];
}

std::vector<int> psk_body_shells(int body) {
  std::vector<int> out;
  const psk_entity* b = psk_get(body);
  // A dead tag or a non-body gives an empty list, the same answer as a body without shells.
  if (!b || b->cls != PSK_CLASS_BODY) return out;
  for (int r : b->kids) {
    const psk_entity* re = psk_get(r);
    if (re) out.insert(out.end(), re->kids.begin(), re->kids.end());
  }
  return out;
}

void psk_set_body_type(int body, int type) {
  // The shells are copied out first, because the steps below remove regions and clear their kids,
  // and the list could not be gathered afterwards.
  std::vector<int> shells = psk_body_shells(body);
  std::vector<int> regions = psk_get(body)->kids;
  size_t want = type == PSK_BODY_SOLID ? 2 : 1;
  // Regions go from the back, so the first keeps its tag: a solid's [r1, r2] becomes [r1], which
  // changes from exterior region to holder of the shells.
  while (regions.size() > want) {
    psk_remove(regions.back());
    regions.pop_back();
  }
  while (regions.size() < want) {
    int r = psk_new(PSK_CLASS_REGION);
    psk_modify(r)->body = body;
    psk_modify(r)->owner = body;
    regions.push_back(r);
  }
  for (size_t i = 0; i < regions.size(); ++i) {
    psk_entity* r = psk_modify(regions[i]);
    // Type 1 marks the solid region. Only index 1 of a solid gets it, and psk_topology_problems_in
    // demands the same.
    r->type = (type == PSK_BODY_SOLID && i == 1) ? 1 : 0;
    r->kids.clear();
  }
  // The last region holds the shells in both layouts: index 1 in a solid, index 0 otherwise. Kids
  // and owners change together, since the check wants the links to agree both ways.
  int holder = regions.back();
  psk_modify(holder)->kids = shells;
  for (int s : shells) psk_modify(s)->owner = holder;
  psk_entity* b = psk_modify(body);
  b->type = type;
  b->kids = regions;
}

int psk_make_point(const double p[3], int* tag) {
  return psk_geom_create(PSK_CLASS_POINT, PSK_POINT_TYPE, {}, {p[0], p[1], p[2]}, {}, tag);
}

namespace {

// Gathers lines of the shape "tag: what". read_bodies in body_io.cpp splits the first line at the
// colon and blank to get the tag back, so the shape must stay.
struct problems {
  std::string text;
  void add(int tag, const char* what) { text += std::to_string(tag) + ": " + what + "\n"; }
};

bool contains(const std::vector<int>& v, int x) {
  for (int y : v)
    if (y == x) return true;
  return false;
}

// The child `kid` must be live, of class cls, in this body and owned by `owner`.
void check_kid(problems* p, int body, int owner, int kid, int cls) {
  const psk_entity* k = psk_get(kid);
  // A dead child is reported against its owner, and a wrong class ends the check, but a wrong body
  // and a wrong owner can both be reported for one child.
  if (!k) return p->add(owner, "child not live");
  if (k->cls != cls) return p->add(kid, "child of the wrong class");
  if (k->body != body) p->add(kid, "child of another body");
  if (k->owner != owner) p->add(kid, "owner does not list it back");
}

}  // namespace

std::string psk_topology_problems(int body) {
  return psk_topology_problems_in(body, psk_body_members(body));
}

std::string psk_topology_problems_in(int body, const std::vector<int>& entities) {
  problems p;
  const psk_entity* b = psk_get(body);
  if (!b || b->cls != PSK_CLASS_BODY) return "not a body\n";
  // Regions by body type.
  if (b->type == PSK_BODY_SOLID) {
    if (b->kids.size() != 2) p.add(body, "a solid body needs two regions");
  } else if (b->kids.size() != 1) {
    p.add(body, "a body other than a solid needs one region");
  }
  std::set<int> owned;  // every entity reached downwards from the body
  for (size_t ri = 0; ri < b->kids.size(); ++ri) {
    int r = b->kids[ri];
    check_kid(&p, body, body, r, PSK_CLASS_REGION);
    const psk_entity* re = psk_get(r);
    if (!re) continue;
    owned.insert(r);
    int want_solid = (b->type == PSK_BODY_SOLID && ri == 1) ? 1 : 0;
    if (re->type != want_solid) p.add(r, "region solidity does not match the body type");
    if (want_solid == 0 && b->type == PSK_BODY_SOLID && !re->kids.empty())
      p.add(r, "the exterior region holds shells");
    for (int s : re->kids) {
      check_kid(&p, body, r, s, PSK_CLASS_SHELL);
      const psk_entity* se = psk_get(s);
      if (!se) continue;
      owned.insert(s);
      if (se->kids.empty()) p.add(s, "empty shell");
      for (int k : se->kids) {
        const psk_entity* ke = psk_get(k);
        if (!ke) {
          p.add(s, "shell child not live");
          continue;
        }
        // The child's own class is passed, so this call tests only body and owner; the three
        // classes a shell may hold are tested next.
        check_kid(&p, body, s, k, ke->cls);
        if (ke->cls != PSK_CLASS_FACE && ke->cls != PSK_CLASS_EDGE && ke->cls != PSK_CLASS_VERTEX)
          p.add(k, "shell child of the wrong class");
        owned.insert(k);
        if (ke->cls == PSK_CLASS_EDGE && !ke->kids.empty()) p.add(k, "wire edge with fins");
        if (ke->cls != PSK_CLASS_FACE) continue;
        for (int l : ke->kids) {
          check_kid(&p, body, k, l, PSK_CLASS_LOOP);
          const psk_entity* le = psk_get(l);
          if (!le) continue;
          owned.insert(l);
          // link[0] marks a vertex loop. It has no fins to chain, so the walk leaves it here.
          if (le->link[0]) {
            if (!le->kids.empty()) p.add(l, "vertex loop with fins");
            const psk_entity* v = psk_get(le->link[0]);
            if (!v || v->cls != PSK_CLASS_VERTEX || v->body != body)
              p.add(l, "vertex loop without a vertex of the body");
            continue;
          }
          if (le->kids.empty()) p.add(l, "empty loop");
          for (size_t i = 0; i < le->kids.size(); ++i) {
            int f = le->kids[i];
            check_kid(&p, body, l, f, PSK_CLASS_FIN);
            const psk_entity* fe = psk_get(f);
            if (!fe) continue;
            owned.insert(f);
            const psk_entity* ed = psk_get(fe->link[0]);
            if (!ed || ed->cls != PSK_CLASS_EDGE || ed->body != body) {
              p.add(f, "fin without an edge of the body");
              continue;
            }
            if (!contains(ed->kids, f)) p.add(f, "its edge does not list the fin");
            int s0, e0, s1, e1;
            psk_fin_ends(f, &s0, &e0);
            // The modulo closes the loop: of three fins, fin 2 is compared with fin 0. A single
            // fin is compared with itself, which holds for a ring edge, whose ends are equal.
            psk_fin_ends(le->kids[(i + 1) % le->kids.size()], &s1, &e1);
            if (e0 != s1) p.add(l, "loop does not chain");
          }
        }
      }
    }
  }
  // Edges and vertices: fin counts, back links, vertices of the body.
  for (int t : entities) {
    const psk_entity* e = psk_get(t);
    if (e->cls == PSK_CLASS_EDGE) {
      // A wire edge is owned by its shell, while a face edge has owner 0 and hangs on its fins, so
      // the owner tells them apart.
      bool wire = e->owner != 0;
      if (!wire && (e->kids.empty() || e->kids.size() > 2))
        p.add(t, "face edge needs one or two fins");
      if (!wire && b->type == PSK_BODY_SOLID && e->kids.size() != 2)
        p.add(t, "edge of a solid needs two fins");
      for (int f : e->kids) {
        const psk_entity* fe = psk_get(f);
        if (!fe || fe->cls != PSK_CLASS_FIN || fe->link[0] != t)
          p.add(t, "fin does not name its edge");
        else if (!owned.count(f))
          p.add(f, "fin not in a loop of the body");
      }
      if (!wire && !owned.empty() && e->kids.empty()) p.add(t, "edge not used");
      // A zero vertex is skipped, as a bare ring has none; the test after this loop refuses an
      // edge with just one end set.
      for (int v : {e->link[0], e->link[1]}) {
        if (!v) continue;
        const psk_entity* ve = psk_get(v);
        if (!ve || ve->cls != PSK_CLASS_VERTEX || ve->body != body)
          p.add(t, "edge vertex not a vertex of the body");
      }
      if ((e->link[0] == 0) != (e->link[1] == 0)) p.add(t, "edge with one end vertex only");
    } else if (e->cls == PSK_CLASS_FIN || e->cls == PSK_CLASS_LOOP || e->cls == PSK_CLASS_FACE ||
               e->cls == PSK_CLASS_SHELL || e->cls == PSK_CLASS_REGION) {
      // The entity names this body but the walk down never met it, so some parent has dropped it
      // from its kids.
      if (!owned.count(t)) p.add(t, "not reached from its body");
    }
  }
  return p.text;
}

void psk_topology_debug_check(int body) {
#ifndef NDEBUG
  // Compiled only without NDEBUG. The full list of problems is printed before the abort.
  std::string text = psk_topology_problems(body);
  if (!text.empty()) {
    std::fprintf(stderr, "topology of body %d broken:\n%s", body, text.c_str());
    std::abort();
  }
#else
  (void)body;
#endif
}
