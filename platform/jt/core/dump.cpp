// The canonical dump of the session (dump_format.md).

#include <set>

#include "platform/jt/core/state.h"

namespace {

int is_node(const jtk_data* d) {
  return d->type == JtkASSEMBLY || d->type == JtkPART || d->type == JtkINSTANCE;
}

int is_reference(const jtk_data* d) {
  return d->type == JtkREFERENCE || d->type == JtkPMIREFERENCE;
}

// Prints an entity and what hangs under it, two spaces per depth level. The shown set holds
// ordinals and is shared by a whole dump, so an entity reached along several paths has its details
// printed at the first place and one short line at the others.
void dump_entity(const JtkEntity* e, int depth, std::set<int>& shown, std::string& out) {
  const jtk_data* d = jtk_access::of(e);
  const std::string indent(2 * depth, ' ');
  out += indent + jtk_class_name(d->type) + " #" + std::to_string(d->ordinal);
  if (shown.count(d->ordinal)) {
    out += " shown above\n";
    return;
  }
  // Marked before the children are walked, so a path that leads back here ends in the short line
  // instead of recursing without end.
  shown.insert(d->ordinal);
  out += " " + d->head;
  if (is_node(d)) out += " index " + std::to_string(d->node_index);
  if (d->over_limit) out += " over degree limit";
  if (jtk_is_pmi(d->type))
    out += " id " + std::to_string(d->pmi_id) + " name " + jtk_quote(d->name);
  if (is_reference(d)) {
    out += " id " + std::to_string(d->ref_id) + " type " + std::to_string(d->ref_type);
    const std::string path = jtk_reference_path(d);
    if (!path.empty()) out += " path " + jtk_quote(path);
  }
  out += "\n";
  for (const jtk_record& r : d->records) out += indent + "  ." + r.method + "(" + r.args + ")\n";
  const int unit = d->type == JtkASSEMBLY || d->type == JtkPART;
  for (const JtkEntity* c : d->held) {
    const jtk_data* cd = jtk_access::of(c);
    // A node's PMI and the references of its associations follow its geometry.
    if (unit && (jtk_is_pmi(cd->type) || is_reference(cd))) continue;
    dump_entity(c, depth + 1, shown, out);
  }
  // Instances and geometry end here. What follows is written for assemblies and parts, whose PMI
  // was skipped in the loop over held.
  if (!unit) return;
  if (!d->pmi.empty()) out += indent + "  pmi\n";
  for (const JtkEntity* p : d->pmi) dump_entity(p, depth + 2, shown, out);
  for (const auto& a : d->associations) {
    out += indent + "  association " + std::to_string(a.reason) + "\n";
    dump_entity(a.source, depth + 2, shown, out);
    dump_entity(a.destination, depth + 2, shown, out);
  }
  for (const auto& u : d->props)
    out += indent + "  user attribute " + jtk_quote(u.first) + " " + jtk_quote(u.second) + "\n";
  // The view goes through the same shown set, so one already listed under pmi comes out as a
  // single reference line.
  if (d->default_view) {
    out += indent + "  default view\n";
    dump_entity(d->default_view, depth + 2, shown, out);
  }
}

}  // namespace

namespace {

std::string dump_header() {
  std::string out = "jtk dump\n";
  out += "file version " + std::to_string(jtk_file_version()) + "\n";
  const int xt = jtk_xt_units();
  out += "xt units " + (xt < 0 ? std::string("none") : std::to_string(xt)) + "\n";
  return out;
}

// The top of the tree that holds node.
const JtkEntity* top_of(const JtkEntity* node) {
  // Climbs by the first holder. If the holders form a ring, the set stops the walk and the node
  // met twice is returned; a null node gives null.
  std::set<const JtkEntity*> seen;
  while (node && seen.insert(node).second) {
    const jtk_data* d = jtk_access::of(node);
    if (d->holders.empty()) return node;
    node = d->holders.front();
  }
  return node;
}

// The tops of the trees that root's tree reaches, root's own first: what instances below
// it place belongs to the product.
void reach(const JtkEntity* node, std::set<const JtkEntity*>& tops, std::set<const JtkEntity*>& walked) {
  // The walked set ends the recursion for trees that place each other and for parts placed many
  // times.
  if (!node || !walked.insert(node).second) return;
  const jtk_data* d = jtk_access::of(node);
  if (!is_node(d)) return;
  // An instance can link to a node deep inside another tree. If it links to a part held by
  // assembly B, B is the top that is added, and B's whole tree is then searched for further
  // instances.
  if (d->type == JtkINSTANCE && d->link) {
    const JtkEntity* placed = top_of(d->link);
    if (placed) tops.insert(placed);
    reach(placed, tops, walked);
  }
  for (const JtkEntity* c : d->held) reach(c, tops, walked);
}

}  // namespace

// Reach first collects the tops, then the registry is run through in key order, so the trees come
// out by ordinal and not in the order in which the instances led to them. A null root gives the
// header alone.
std::string jtk_dump_product(const JtkEntity* root) {
  std::string out = dump_header();
  if (!root) return out;
  std::set<const JtkEntity*> tops = {top_of(root)}, walked;
  reach(top_of(root), tops, walked);
  std::set<int> shown;
  for (const auto& kv : jtk_live()) {
    const jtk_data* d = jtk_access::of(kv.second);
    if (is_node(d) && d->holders.empty() && tops.count(kv.second)) dump_entity(kv.second, 0, shown, out);
  }
  return out;
}

// Node trees come first, then entities that are no nodes and have no holder. The passes share one
// shown set, so a loose entity already printed through a reference gets just the short line.
std::string jtk_dump() {
  std::string out = dump_header();
  std::set<int> shown;
  for (const auto& kv : jtk_live()) {
    const jtk_data* d = jtk_access::of(kv.second);
    if (is_node(d) && d->holders.empty()) dump_entity(kv.second, 0, shown, out);
  }
  // Collected apart so that the heading is written only when there is something to put under it.
  std::string loose;
  for (const auto& kv : jtk_live()) {
    const jtk_data* d = jtk_access::of(kv.second);
    if (!is_node(d) && d->holders.empty()) dump_entity(kv.second, 1, shown, loose);
  }
  if (!loose.empty()) out += "loose\n" + loose;
  return out;
}
