// Whole topology from a class list, an identifier list and child lists: the checks in
// their fixed order (first failure wins, the first offender named), then the entities.

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <set>
#include <span>
#include <stdexcept>
#include <unordered_map>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

// The description as read from the lists.
struct desc {
  int option = 0;
  std::vector<int> cls, ids;
  // Child lists read in place from the list entities (which nothing changes during the
  // call; entities stay where they are while others are made).
  std::vector<std::span<const int>> kids;
  // Identifier -> first position: a table over the identifiers' range when they are about
  // as many as the positions (the usual numbering; bodies of many thousand faces look up
  // every child, and a table keeps those look-ups in order in memory), else hashed.
  struct index {
    static constexpr size_t none = static_cast<size_t>(-1);
    long long low = 0;
    std::vector<size_t> table;
    std::unordered_map<int, size_t> hashed;
    bool dense = false;
    void build(const std::vector<int>& ids) {
      if (ids.empty()) return;
      const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
      const long long span = static_cast<long long>(*hi) - *lo + 1;
      dense = span <= 4 * static_cast<long long>(ids.size()) + 1024;
      if (dense) {
        low = *lo;
        table.assign(static_cast<size_t>(span), none);
        for (size_t p = 0; p < ids.size(); ++p) {
          size_t& at = table[static_cast<size_t>(ids[p] - low)];
          if (at == none) at = p;
        }
      } else {
        hashed.reserve(ids.size());
        for (size_t p = 0; p < ids.size(); ++p) hashed.emplace(ids[p], p);
      }
    }
    size_t find(int id) const {
      if (dense) {
        const long long k = static_cast<long long>(id) - low;
        return k < 0 || k >= static_cast<long long>(table.size()) ? none : table[static_cast<size_t>(k)];
      }
      auto it = hashed.find(id);
      return it == hashed.end() ? none : it->second;
    }
  } pos;
};

struct verdict {
  int state = PSK_CRTOBY_OK;
  int bad = 0;
};

int cls_at(const desc& d, long long id) {
  const size_t p = d.pos.find(static_cast<int>(id));
  return p == desc::index::none ? 0 : d.cls[p];
}

size_t at(const desc& d, int id) {
  const size_t p = d.pos.find(id);
  if (p == desc::index::none) throw std::out_of_range("CRTOBY identifier");
  return p;
}

long long magnitude(int v) { return v < 0 ? -static_cast<long long>(v) : v; }

// Union-find over indices.
struct sets {
  std::vector<size_t> up;
  explicit sets(size_t n) : up(n) { std::iota(up.begin(), up.end(), size_t{0}); }
  size_t find(size_t x) {
    while (up[x] != x) x = up[x] = up[up[x]];
    return x;
  }
  void join(size_t a, size_t b) { up[find(a)] = find(b); }
};

// Start and end vertex identifiers of an edge used with sign `signed_edge` (0 when the
// edge has no vertex).
void use_ends(const desc& d, int signed_edge, int* start, int* end) {
  const std::span<const int> v = d.kids[at(d, static_cast<int>(magnitude(signed_edge)))];
  int a = v.empty() ? 0 : v[0];
  int b = v.size() > 1 ? v[1] : a;
  *start = signed_edge > 0 ? a : b;
  *end = signed_edge > 0 ? b : a;
}

bool is_vertex_loop(const desc& d, size_t p) {
  return d.cls[p] == PSK_CLASS_LOOP && !d.kids[p].empty() && d.kids[p][0] > 0 &&
         cls_at(d, d.kids[p][0]) == PSK_CLASS_VERTEX;
}

verdict fail(int state, int bad) { return {state, bad}; }

verdict check(const desc& d) {
  const size_t n = d.cls.size();
  // 15102: one body, at the first position.
  if (n == 0) return fail(15102, 0);
  for (size_t p = 0; p < n; ++p)
    if ((p == 0) != (d.cls[p] == PSK_CLASS_BODY)) return fail(15102, d.ids[p]);
  // 15103: identifiers unique (pos holds each identifier's first position).
  for (size_t p = 0; p < n; ++p)
    if (at(d, d.ids[p]) != p) return fail(15103, d.ids[p]);
  // 15104: every child names an identifier; a negative one an edge.
  for (size_t p = 0; p < n; ++p)
    for (int c : d.kids[p]) {
      long long m = magnitude(c);
      int k = m > 0x7fffffff ? 0 : cls_at(d, m);
      if (!k || (c < 0 && k != PSK_CLASS_EDGE)) return fail(15104, c);
    }
  // 15105: no signed child twice in one list.
  // (Children are identifiers by now: each signed child is stamped with its list's number.)
  {
    std::vector<size_t> fwd_stamp(n, 0), back_stamp(n, 0);
    for (size_t p = 0; p < n; ++p)
      for (int c : d.kids[p]) {
        size_t& s = (c > 0 ? fwd_stamp : back_stamp)[at(d, static_cast<int>(magnitude(c)))];
        if (s == p + 1) return fail(15105, c);
        s = p + 1;
      }
  }
  // 15106: children of the right class.
  for (size_t p = 0; p < n; ++p) {
    for (int c : d.kids[p]) {
      int k = cls_at(d, magnitude(c));
      bool ok = false;
      switch (d.cls[p]) {
        case PSK_CLASS_BODY: ok = k == PSK_CLASS_SHELL && c > 0; break;
        case PSK_CLASS_SHELL: ok = k == PSK_CLASS_FACE && c > 0; break;
        case PSK_CLASS_FACE: ok = k == PSK_CLASS_LOOP && c > 0; break;
        case PSK_CLASS_LOOP: ok = k == PSK_CLASS_EDGE || (k == PSK_CLASS_VERTEX && c > 0); break;
        case PSK_CLASS_EDGE: ok = k == PSK_CLASS_VERTEX && c > 0; break;
        default: ok = false;
      }
      if (!ok) return fail(15106, d.ids[p]);
    }
  }
  // 15108: an edge has at most two vertices, a vertex loop one child.
  for (size_t p = 0; p < n; ++p) {
    if (d.cls[p] == PSK_CLASS_EDGE && d.kids[p].size() > 2) return fail(15108, d.ids[p]);
    if (d.cls[p] == PSK_CLASS_LOOP && d.kids[p].size() > 1) {
      for (int c : d.kids[p])
        if (cls_at(d, magnitude(c)) == PSK_CLASS_VERTEX) return fail(15108, d.ids[p]);
    }
  }
  // 15107: no empty body, shell or loop.
  for (size_t p = 0; p < n; ++p) {
    int k = d.cls[p];
    if ((k == PSK_CLASS_BODY || k == PSK_CLASS_SHELL || k == PSK_CLASS_LOOP) && d.kids[p].empty())
      return fail(15107, d.ids[p]);
  }
  // Parents of every entity: list parents, edge uses, vertex uses by loops and edges.
  std::vector<int> parents(n, 0), uses(n, 0), loop_uses(n, 0), edge_uses(n, 0);
  for (size_t p = 0; p < n; ++p)
    for (int c : d.kids[p]) {
      size_t q = at(d, static_cast<int>(magnitude(c)));
      ++parents[q];
      if (d.cls[p] == PSK_CLASS_LOOP && d.cls[q] == PSK_CLASS_EDGE) ++uses[q];
      if (d.cls[q] == PSK_CLASS_VERTEX)
        ++(d.cls[p] == PSK_CLASS_LOOP ? loop_uses[q] : edge_uses[q]);
    }
  // 15109: a vertex is a vertex loop's or edges', not both.
  for (size_t p = 0; p < n; ++p)
    if (d.cls[p] == PSK_CLASS_VERTEX && loop_uses[p] && edge_uses[p]) return fail(15109, d.ids[p]);
  // 15111: too many parents.
  for (size_t p = 0; p < n; ++p) {
    int k = d.cls[p];
    if (k == PSK_CLASS_EDGE
            ? uses[p] > 2
            : (k == PSK_CLASS_VERTEX ? loop_uses[p] > 1 : k != PSK_CLASS_BODY && parents[p] > 1))
      return fail(15111, d.ids[p]);
  }
  // 15110: too few parents (a solid's edges are used twice).
  for (size_t p = 0; p < n; ++p) {
    int k = d.cls[p];
    if (k == PSK_CLASS_BODY) continue;
    if (!parents[p] || (k == PSK_CLASS_EDGE && d.option == PSK_CRTOBY_SOLID && uses[p] < 2))
      return fail(15110, d.ids[p]);
  }
  // 15113: each loop chains, senses taken into account.
  for (size_t p = 0; p < n; ++p) {
    if (d.cls[p] != PSK_CLASS_LOOP || is_vertex_loop(d, p)) continue;
    const std::span<const int> f = d.kids[p];
    for (size_t i = 0; i < f.size(); ++i) {
      int s0, e0, s1, e1;
      use_ends(d, f[i], &s0, &e0);
      use_ends(d, f[(i + 1) % f.size()], &s1, &e1);
      if (e0 == 0 ? f.size() != 1 : e0 != s1) return fail(15113, d.ids[p]);
    }
  }
  // 15112: a wire's loops run each edge once forwards and once backwards; two loops of a
  // face hold the same edges.
  if (d.option == PSK_CRTOBY_WIRE) {
    for (size_t p = 0; p < n; ++p) {
      if (d.cls[p] != PSK_CLASS_FACE) continue;
      const std::span<const int> loops = d.kids[p];
      if (loops.size() > 2) return fail(15112, d.ids[p]);
      std::map<int, int> fwd, back;
      std::vector<std::set<int>> edges(loops.size());
      for (size_t li = 0; li < loops.size(); ++li)
        for (int c : d.kids[at(d, loops[li])]) {
          if (cls_at(d, magnitude(c)) != PSK_CLASS_EDGE) continue;
          ++(c > 0 ? fwd : back)[static_cast<int>(magnitude(c))];
          edges[li].insert(static_cast<int>(magnitude(c)));
        }
      bool ok = fwd.size() == back.size();
      for (auto& [e, k] : fwd) ok = ok && k == 1 && back.count(e) && back[e] == 1;
      if (loops.size() == 2 && edges[0] != edges[1]) ok = false;
      if (!ok) return fail(15112, d.ids[p]);
    }
  }
  // Face of each edge use, shell of each face.
  std::vector<std::vector<size_t>> edge_faces(n);
  std::vector<size_t> shell_of(n, n);
  for (size_t p = 0; p < n; ++p) {
    if (d.cls[p] == PSK_CLASS_SHELL)
      for (int f : d.kids[p]) shell_of[at(d, f)] = p;
  }
  for (size_t p = 0; p < n; ++p) {
    if (d.cls[p] != PSK_CLASS_FACE) continue;
    for (int l : d.kids[p])
      for (int c : d.kids[at(d, l)])
        if (cls_at(d, magnitude(c)) == PSK_CLASS_EDGE)
          edge_faces[at(d, static_cast<int>(magnitude(c)))].push_back(p);
  }
  // 15114: faces sharing an edge lie in one shell.
  for (size_t p = 0; p < n; ++p) {
    if (d.cls[p] != PSK_CLASS_EDGE) continue;
    for (size_t f : edge_faces[p])
      if (shell_of[f] != shell_of[edge_faces[p][0]]) return fail(15114, d.ids[p]);
  }
  // 15115: the faces of a shell are connected through edges.
  {
    sets faces(n);
    for (size_t p = 0; p < n; ++p)
      for (size_t f : edge_faces[p]) faces.join(f, edge_faces[p][0]);
    for (size_t p = 0; p < n; ++p) {
      if (d.cls[p] != PSK_CLASS_SHELL) continue;
      size_t root = faces.find(at(d, d.kids[p][0]));
      for (int f : d.kids[p])
        if (faces.find(at(d, f)) != root) return fail(15115, d.ids[p]);
    }
  }
  // 15116: at each vertex, the edges are joined into one fan by consecutive loop uses.
  {
    // Index of each (vertex position, edge position) end, by the edge's vertex slot (an edge
    // has at most two; a closed edge's two are one end), and the ends at each vertex.
    const size_t no_end = static_cast<size_t>(-1);
    std::vector<std::array<size_t, 2>> end_of(n, {no_end, no_end});
    std::vector<std::vector<size_t>> ends_at(n);
    size_t ends = 0;
    for (size_t p = 0; p < n; ++p) {
      if (d.cls[p] != PSK_CLASS_EDGE) continue;
      for (size_t j = 0; j < d.kids[p].size(); ++j) {
        const size_t vp = at(d, d.kids[p][j]);
        if (j == 1 && vp == at(d, d.kids[p][0])) {
          end_of[p][1] = end_of[p][0];
          continue;
        }
        end_of[p][j] = ends;
        ends_at[vp].push_back(ends++);
      }
    }
    auto end_at = [&](size_t v, size_t e) {
      for (size_t j = 0; j < d.kids[e].size(); ++j)
        if (at(d, d.kids[e][j]) == v) return end_of[e][j];
      throw std::out_of_range("CRTOBY edge end");
    };
    sets fan(ends);
    for (size_t p = 0; p < n; ++p) {
      if (d.cls[p] != PSK_CLASS_LOOP || is_vertex_loop(d, p)) continue;
      const std::span<const int> f = d.kids[p];
      for (size_t i = 0; i < f.size(); ++i) {
        int s0, e0;
        use_ends(d, f[i], &s0, &e0);
        if (!e0) continue;
        int next = f[(i + 1) % f.size()];
        size_t v = at(d, e0);
        fan.join(end_at(v, at(d, static_cast<int>(magnitude(f[i])))),
                 end_at(v, at(d, static_cast<int>(magnitude(next)))));
      }
    }
    for (size_t p = 0; p < n; ++p) {
      if (d.cls[p] != PSK_CLASS_VERTEX) continue;
      size_t root = ends;
      for (size_t end : ends_at[p]) {
        size_t r = fan.find(end);
        if (root == ends)
          root = r;
        else if (r != root)
          return fail(15116, d.ids[p]);
      }
    }
  }
  return {};
}

// Makes the entities of a description that passed every check. [out] tag per position.
int build(const desc& d, std::vector<int>* tags) {
  const size_t n = d.cls.size();
  tags->assign(n, 0);
  for (size_t p = 0; p < n; ++p) (*tags)[p] = psk_new(d.cls[p]);
  int body = (*tags)[0];
  auto tag_of = [&](int id) { return (*tags)[at(d, id)]; };
  bool closed = true;
  for (size_t p = 0; p < n; ++p) {
    psk_entity* e = psk_modify((*tags)[p]);
    if (p) e->body = body;
    const std::span<const int> k = d.kids[p];
    switch (d.cls[p]) {
      case PSK_CLASS_SHELL:
      case PSK_CLASS_FACE:
        for (int c : k) {
          e->kids.push_back(tag_of(c));
          psk_modify(tag_of(c))->owner = (*tags)[p];
        }
        break;
      case PSK_CLASS_EDGE:
        if (!k.empty()) {
          e->link[0] = tag_of(k[0]);
          e->link[1] = tag_of(k.size() > 1 ? k[1] : k[0]);
        }
        break;
      default: break;
    }
  }
  // Fins, loop by loop; each edge (by position) lists its forward fins first.
  std::vector<std::vector<int>> fwd(n), back(n);
  for (size_t p = 0; p < n; ++p) {
    if (d.cls[p] != PSK_CLASS_LOOP) continue;
    int loop = (*tags)[p];
    if (is_vertex_loop(d, p)) {
      psk_modify(loop)->link[0] = tag_of(d.kids[p][0]);
      continue;
    }
    std::vector<int> fins;
    for (int c : d.kids[p]) {
      const size_t ep = at(d, static_cast<int>(magnitude(c)));
      int edge = (*tags)[ep];
      int fin = psk_new(PSK_CLASS_FIN);
      psk_entity* f = psk_modify(fin);
      f->body = body;
      f->owner = loop;
      f->link[0] = edge;
      f->sense = c > 0 ? 1 : 0;
      (c > 0 ? fwd : back)[ep].push_back(fin);
      fins.push_back(fin);
    }
    psk_modify(loop)->kids = fins;
  }
  for (size_t p = 0; p < n; ++p) {
    if (d.cls[p] != PSK_CLASS_EDGE) continue;
    int edge = (*tags)[p];
    std::vector<int> f = fwd[p];
    f.insert(f.end(), back[p].begin(), back[p].end());
    if (f.size() != 2) closed = false;
    psk_modify(edge)->kids = f;
  }
  int type = d.option == PSK_CRTOBY_WIRE ? PSK_BODY_WIRE : closed ? PSK_BODY_SOLID : PSK_BODY_SHEET;
  // Shells go to the regions the body type wants.
  std::vector<int> shells;
  for (int c : d.kids[0]) shells.push_back(tag_of(c));
  psk_modify(body)->kids.clear();
  int r = psk_new(PSK_CLASS_REGION);
  psk_modify(r)->body = body;
  psk_modify(r)->owner = body;
  psk_modify(r)->kids = shells;
  for (int s : shells) psk_modify(s)->owner = r;
  psk_modify(body)->kids = {r};
  psk_set_body_type(body, type);
  psk_topology_debug_check(body);
  return body;
}

// Reads an integer or tag list. 0 or the KI code.
int read_list(int tag, int type, std::vector<int>* out) {
  int err = 0;
  const psk_entity* e = psk_get_class(tag, PSK_CLASS_LIST, &err);
  if (!e) return err;
  if (e->type != type) return PSK_ERR_BAD_LIST_INDEX;
  *out = e->ints;
  return 0;
}

int read_desc(int option, int classes, int ids, int childs, desc* d) {
  if (option != PSK_CRTOBY_SOLID && option != PSK_CRTOBY_CLOSED_BY_EXTRA_FACES &&
      option != PSK_CRTOBY_WIRE)
    return PSK_ERR_BAD_TOKEN;
  d->option = option;
  std::vector<int> child_lists;
  if (int err = read_list(classes, PSK_LIST_INT, &d->cls)) return err;
  if (int err = read_list(ids, PSK_LIST_INT, &d->ids)) return err;
  if (int err = read_list(childs, PSK_LIST_TAG, &child_lists)) return err;
  if (d->ids.size() != d->cls.size() || child_lists.size() != d->cls.size())
    return PSK_ERR_BAD_LIST_INDEX;
  for (int k : d->cls)
    if (k < PSK_CLASS_VERTEX || k > PSK_CLASS_BODY) return PSK_ERR_BAD_TOKEN;
  d->kids.resize(d->cls.size());
  for (size_t p = 0; p < child_lists.size(); ++p) {
    if (!child_lists[p]) continue;
    int err = 0;
    const psk_entity* e = psk_get_class(child_lists[p], PSK_CLASS_LIST, &err);
    if (!e) return err;
    if (e->type != PSK_LIST_INT) return PSK_ERR_BAD_LIST_INDEX;
    d->kids[p] = std::span<const int>(e->ints);
  }
  d->pos.build(d->ids);
  return 0;
}

}  // namespace

void CRTOBY(const int* option, const int* classes, const int* ids, const int* childs, int* result,
            int* state, int* bad_id, int* ifail) {
  psk_call_ctx c = psk_enter("CRTOBY", "option %d classes %d ids %d childs %d", *option, *classes,
                             *ids, *childs);
  *result = 0;
  *bad_id = 0;
  *state = 0;
  if (c.fired) {
    *state = c.fault_state;
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  desc d;
  if (int err = read_desc(*option, *classes, *ids, *childs, &d)) {
    *ifail = psk_leave(c, err);
    return;
  }
  verdict v = check(d);
  *state = v.state;
  *bad_id = v.bad;
  if (v.state != PSK_CRTOBY_OK) {
    *ifail = psk_leave(c, 0, v.state);
    return;
  }
  std::vector<int> tags;
  build(d, &tags);
  int list = psk_new(PSK_CLASS_LIST);
  psk_entity* l = psk_modify(list);
  l->type = PSK_LIST_TAG;
  l->ints = tags;
  *result = list;
  *ifail = psk_leave(c, 0, v.state);
}
