// Writing session bodies as the body text form and reading a text back into the session.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"
#include "platform/parasolid/transmit/body_text.h"

namespace {

std::string g_read_fault;

int kind_of(const psk_entity& e) {
  if (e.g) return PSK_TX_GEOMETRY;
  if (e.cls == PSK_CLASS_ATTDEF) return PSK_TX_ATTDEF;
  if (e.cls == PSK_CLASS_ATTRIBUTE) return PSK_TX_ATTRIB;
  return PSK_TX_ENTITY;
}

// The record of a live entity, references as session tags.
psk_tx_record record_of_entity(const psk_entity& e) {
  psk_tx_record r;
  r.kind = kind_of(e);
  r.cls = e.cls;
  r.ident = e.identifier;
  r.body = e.body;
  r.owner = e.owner;
  r.kids = e.kids;
  r.type = e.type;
  r.geom = e.geom;
  r.sense = e.sense;
  r.link[0] = e.link[0];
  r.link[1] = e.link[1];
  r.tol = e.tolerance;
  r.ints = e.ints;
  r.reals = e.reals;
  r.strings = e.strings;
  r.attribs = e.attribs;
  if (e.g) {
    r.gints = e.g->ints;
    r.greals = e.g->reals;
    r.grefs = e.g->refs;
  }
  return r;
}

// Fields the text has no place for: an attribute's second link, a malformed definition,
// geometry whose entity and definition disagree.
bool representable(const psk_entity& e) {
  switch (kind_of(e)) {
    case PSK_TX_ATTRIB: return e.link[1] == 0;
    case PSK_TX_ATTDEF: {
      if (e.strings.size() != 1 || e.ints.empty()) return false;
      size_t seps = 0;
      for (size_t i = 1; i < e.ints.size(); ++i) seps += e.ints[i] == -1;
      return seps == 1;
    }
    case PSK_TX_GEOMETRY: return e.cls == e.g->cls && e.type == e.g->type;
    default: return true;
  }
}

void map_refs(std::vector<int>* v, const std::unordered_map<int, int>& id_of, bool keep_zero) {
  for (int& x : *v) x = (keep_zero && x == 0) ? 0 : id_of.at(x);
}

int map_ref(int x, const std::unordered_map<int, int>& id_of) { return x ? id_of.at(x) : 0; }

std::vector<int> map_back(const std::vector<int>& v, const std::vector<int>& tag_of) {
  std::vector<int> out;
  out.reserve(v.size());
  for (int x : v) out.push_back(x ? tag_of[static_cast<size_t>(x)] : 0);
  return out;
}

// Geometry records in an order where every basis comes before what is built on it.
std::vector<int> geometry_order(const psk_tx_text& t) {
  const size_t n = t.recs.size();
  std::vector<int> order;
  std::vector<char> done(n + 1, 0);
  for (size_t start = 1; start <= n; ++start) {
    if (done[start] || t.recs[start - 1].kind != PSK_TX_GEOMETRY) continue;
    std::vector<std::pair<int, size_t>> stack{{static_cast<int>(start), 0}};
    done[start] = 1;
    while (!stack.empty()) {
      int node = stack.back().first;
      size_t& i = stack.back().second;
      const std::vector<int>& refs = t.recs[static_cast<size_t>(node) - 1].grefs;
      if (i == refs.size()) {
        order.push_back(node);
        stack.pop_back();
        continue;
      }
      int m = refs[i++];
      if (!done[static_cast<size_t>(m)]) {
        done[static_cast<size_t>(m)] = 1;
        stack.push_back({m, 0});
      }
    }
  }
  return order;
}

int read_fault(const std::string& why) {
  g_read_fault = why;
  return PSK_ERR_BAD_TRANSMIT;
}

}  // namespace

namespace {
int write_bodies(const int* tags, int count, std::string* text, std::vector<int>* id_tags) {
  if (!psk_session_running()) return PSK_ERR_NOT_STARTED;
  if (!text || count < 0 || (count > 0 && !tags)) return PSK_ERR_BAD_LIST_INDEX;
  std::vector<int> roots;
  std::unordered_set<int> distinct;
  for (int i = 0; i < count; ++i) {
    const psk_entity* e = psk_get(tags[i]);
    if (!e) return PSK_ERR_BAD_TAG;
    if (e->cls != PSK_CLASS_BODY && e->cls != PSK_CLASS_ASSEMBLY) return PSK_ERR_WRONG_CLASS;
    if (!distinct.insert(tags[i]).second) return PSK_ERR_BAD_LIST_INDEX;
    roots.push_back(tags[i]);
  }
  // Everything reachable, in walk order; a reference to no live entity cannot be written.
  std::unordered_map<int, psk_tx_record> by_tag;  // hashed: parts of many thousand bodies
  bool ok = true;
  int bad = 0;
  std::vector<int> order = psk_tx_walk(
      roots,
      [&](int tag) -> const psk_tx_record* {
        auto it = by_tag.find(tag);
        if (it != by_tag.end()) return &it->second;
        const psk_entity* e = psk_get(tag);
        if (!e) return nullptr;
        if (!representable(*e)) ok = false;
        return &by_tag.emplace(tag, record_of_entity(*e)).first->second;
      },
      &bad);
  if (bad || !ok) return PSK_ERR_TRANSMIT_NOT_VALID;
  std::unordered_map<int, int> id_of;
  id_of.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) id_of[order[i]] = static_cast<int>(i) + 1;
  // Identifiers are unique per partition only, and a text needs them unique: bodies of
  // several partitions written together give a repeated identifier, after its first use in
  // walk order, a new one above all of the text's.
  int top_ident = 0;
  for (int tag : order) top_ident = std::max(top_ident, by_tag.at(tag).ident);
  std::unordered_set<int> idents;
  idents.reserve(order.size());
  psk_tx_text t;
  for (int root : roots) t.roots.push_back(id_of.at(root));
  for (int tag : order) {
    psk_tx_record r = by_tag.at(tag);
    if (!idents.insert(r.ident).second) r.ident = ++top_ident;
    r.body = map_ref(r.body, id_of);
    r.owner = map_ref(r.owner, id_of);
    r.geom = map_ref(r.geom, id_of);
    r.link[0] = map_ref(r.link[0], id_of);
    r.link[1] = map_ref(r.link[1], id_of);
    map_refs(&r.kids, id_of, false);
    map_refs(&r.attribs, id_of, false);
    map_refs(&r.grefs, id_of, false);
    if (psk_tx_ints_are_refs(r)) map_refs(&r.ints, id_of, true);
    t.recs.push_back(std::move(r));
  }
  std::string out = psk_tx_format(t);
  // What is written must read: the same parse and checks as a receive.
  psk_tx_text again;
  size_t where = 0;
  std::string why;
  if (psk_tx_parse(out, &again, &where) || psk_tx_check(again, &why))
    return PSK_ERR_TRANSMIT_NOT_VALID;
  *text = std::move(out);
  if (id_tags) *id_tags = std::move(order);
  return 0;
}
}  // namespace

int psk_write_bodies(const int* tags, int count, std::string* text) {
  return write_bodies(tags, count, text, nullptr);
}

int psk_write_bodies_ids(const int* tags, int count, std::string* text,
                         std::vector<int>* id_tags) {
  if (id_tags) id_tags->clear();
  return write_bodies(tags, count, text, id_tags);
}

const std::string& psk_read_bodies_fault() { return g_read_fault; }

void psk_tx_set_read_fault(const std::string& why) { g_read_fault = why; }

namespace {
int read_bodies(const std::string& text, std::vector<int>* roots, std::vector<int>* id_tags) {
  g_read_fault.clear();
  if (!roots) return PSK_ERR_BAD_LIST_INDEX;
  roots->clear();
  if (!psk_session_running()) return PSK_ERR_NOT_STARTED;
  if (psk_tags_left() < PSK_TAG_RESERVE) return PSK_ERR_OUT_OF_MEMORY;
  std::string why;
  if (psk_tx_check_bytes(text, 0, &why)) return read_fault(why);
  psk_tx_text t;
  size_t where = 0;
  if (psk_tx_parse(text, &t, &where)) {
    // Line and column of the fault, both from 1.
    size_t line = 1, col = 1;
    for (size_t i = 0; i < where && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    return read_fault("malformed at line " + std::to_string(line) + " column " +
                      std::to_string(col));
  }
  if (psk_tx_check(t, &why)) return read_fault(why);
  const size_t n = t.recs.size();

  // Geometry on no other geometry is derived aside first, so a bad definition adds nothing.
  for (size_t i = 0; i < n; ++i) {
    const psk_tx_record& r = t.recs[i];
    if (r.kind != PSK_TX_GEOMETRY || !r.grefs.empty()) continue;
    psk_geom g;
    g.cls = r.cls;
    g.type = r.type;
    g.ints = r.gints;
    g.reals = r.greals;
    if (psk_geom_derive(&g))
      return read_fault("entity " + std::to_string(i + 1) + ": geometry definition refused");
  }

  // Attribute definitions of the same name already in the session are used as they are.
  psk_session_state& st = psk_state();
  const int partition = st.current_partition;
#ifndef NDEBUG
  // The indexes must answer what a pass over the session does (on sessions tests make).
  if (st.ents.size() <= 50000) {
    std::map<std::string, int> defs;
    std::set<int> used;
    for (int tag : psk_live_tags()) {
      const psk_entity* e = psk_get(tag);
      if (e->cls == PSK_CLASS_ATTDEF && !e->strings.empty()) defs.emplace(e->strings[0], tag);
      if (e->partition == partition) used.insert(e->identifier);
    }
    for (const psk_tx_record& r : t.recs) {
      const bool def_ok = r.kind != PSK_TX_ATTDEF || [&] {
        auto it = defs.find(r.strings[0]);
        return psk_attdef_named(r.strings[0]) == (it == defs.end() ? 0 : it->second);
      }();
      if (!def_ok || psk_identifier_used(partition, r.ident) != (used.count(r.ident) != 0)) {
        std::fprintf(stderr, "psk: name index out of step\n");
        std::abort();
      }
    }
  }
#endif
  std::vector<int> tag_of(n + 1, 0);
  std::vector<char> reused(n + 1, 0);
  for (size_t id = 1; id <= n; ++id) {
    const psk_tx_record& r = t.recs[id - 1];
    if (r.kind != PSK_TX_ATTDEF) continue;
    const int def = psk_attdef_named(r.strings[0]);
    if (!def) continue;
    if (psk_get(def)->ints != r.ints)
      return read_fault("entity " + std::to_string(id) +
                        ": differs from the session's attribute definition of that name");
    tag_of[id] = def;
    reused[id] = 1;
  }

  // Identifiers are kept unless the receiving partition has them; those get new ones.
  auto counter_it = st.identifier_counter.find(partition);
  const bool had_counter = counter_it != st.identifier_counter.end();
  const int counter_before = had_counter ? counter_it->second : 0;
  std::vector<int> ident(n + 1, 0);
  int top = counter_before;
  std::vector<size_t> fresh;
  for (size_t id = 1; id <= n; ++id) {
    if (reused[id]) continue;
    int want = t.recs[id - 1].ident;
    if (psk_identifier_used(partition, want)) {
      fresh.push_back(id);
    } else {
      ident[id] = want;
      if (want > top) top = want;
    }
  }
  for (size_t id : fresh) ident[id] = ++top;

  // Make the entities: geometry in basis order through the store, then the rest in id order.
  std::vector<int> made;
  auto undo = [&](const std::string& why_text) {
    for (size_t i = made.size(); i-- > 0;) psk_remove(made[i]);
    if (had_counter) st.identifier_counter[partition] = counter_before;
    else st.identifier_counter.erase(partition);
    return read_fault(why_text);
  };
  for (int id : geometry_order(t)) {
    const psk_tx_record& r = t.recs[static_cast<size_t>(id) - 1];
    int tag = 0;
    if (psk_geom_create(r.cls, r.type, r.gints, r.greals, map_back(r.grefs, tag_of), &tag))
      return undo("entity " + std::to_string(id) + ": geometry definition refused");
    made.push_back(tag);
    tag_of[static_cast<size_t>(id)] = tag;
  }
  for (size_t id = 1; id <= n; ++id) {
    if (tag_of[id]) continue;
    int tag = psk_new(t.recs[id - 1].cls);
    made.push_back(tag);
    tag_of[id] = tag;
  }
  for (size_t id = 1; id <= n; ++id) {
    if (reused[id]) continue;
    const psk_tx_record& r = t.recs[id - 1];
    psk_entity* e = psk_modify(tag_of[id]);
    e->identifier = ident[id];
    e->body = r.body ? tag_of[static_cast<size_t>(r.body)] : 0;
    e->owner = r.owner ? tag_of[static_cast<size_t>(r.owner)] : 0;
    e->kids = map_back(r.kids, tag_of);
    if (r.kind != PSK_TX_GEOMETRY) e->type = r.type;
    e->geom = r.geom ? tag_of[static_cast<size_t>(r.geom)] : 0;
    e->sense = r.sense;
    e->link[0] = r.link[0] ? tag_of[static_cast<size_t>(r.link[0])] : 0;
    e->link[1] = r.link[1] ? tag_of[static_cast<size_t>(r.link[1])] : 0;
    e->tolerance = r.tol;
    e->ints = psk_tx_ints_are_refs(r) ? map_back(r.ints, tag_of) : r.ints;
    e->reals = r.reals;
    e->strings = r.strings;
    e->attribs = map_back(r.attribs, tag_of);
  }
  // Each body's topology as the topology routines keep it; the entities of each body are
  // gathered in one pass, so that many bodies read in linear time.
  std::map<int, std::vector<int>> of_body;
  for (size_t id = 1; id <= n; ++id)
    if (!reused[id] && t.recs[id - 1].body)
      of_body[tag_of[static_cast<size_t>(t.recs[id - 1].body)]].push_back(tag_of[id]);
  for (size_t id = 1; id <= n; ++id) {
    if (t.recs[id - 1].cls != PSK_CLASS_BODY) continue;
    std::vector<int>& mine = of_body[tag_of[id]];
    std::sort(mine.begin(), mine.end());
    std::string problems = psk_topology_problems_in(tag_of[id], mine);
    if (!problems.empty()) {
      // The first problem, "<tag>: <what>", named by the text's id of that entity.
      problems.erase(problems.find('\n'));
      size_t colon = problems.find(": ");
      int tag = colon == std::string::npos ? 0 : std::atoi(problems.substr(0, colon).c_str());
      size_t at = id;
      for (size_t k = 1; k <= n; ++k)
        if (tag && tag_of[k] == tag && !reused[k]) at = k;
      return undo("entity " + std::to_string(at) + ": topology: " +
                  (colon == std::string::npos ? problems : problems.substr(colon + 2)));
    }
  }
  if (!made.empty()) st.identifier_counter[partition] = top;
  for (int root : t.roots) roots->push_back(tag_of[static_cast<size_t>(root)]);
  if (id_tags) id_tags->assign(tag_of.begin() + 1, tag_of.end());
  return 0;
}
}  // namespace

int psk_read_bodies(const std::string& text, std::vector<int>* roots) {
  return read_bodies(text, roots, nullptr);
}

int psk_read_bodies_ids(const std::string& text, std::vector<int>* roots,
                        std::vector<int>* id_tags) {
  if (id_tags) id_tags->clear();
  return read_bodies(text, roots, id_tags);
}
