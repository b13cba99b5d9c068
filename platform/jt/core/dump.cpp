// The canonical dump of the session (dump_format.md).

#include <set>

#include "platform/jt/core/state.h"

namespace {

int is_node(const jtk_data* d) {
  return d->type == JtkASSEMBLY || d->type == JtkPART || d->type == JtkINSTANCE;
}

void dump_entity(const JtkEntity* e, int depth, std::set<int>& shown, std::string& out) {
  const jtk_data* d = jtk_access::of(e);
  const std::string indent(2 * depth, ' ');
  out += indent + jtk_class_name(d->type) + " #" + std::to_string(d->ordinal);
  if (shown.count(d->ordinal)) {
    out += " shown above\n";
    return;
  }
  shown.insert(d->ordinal);
  out += " " + d->head;
  if (is_node(d)) out += " index " + std::to_string(d->node_index);
  if (d->over_limit) out += " over degree limit";
  out += "\n";
  for (const jtk_record& r : d->records) out += indent + "  ." + r.method + "(" + r.args + ")\n";
  for (const JtkEntity* c : d->held) dump_entity(c, depth + 1, shown, out);
}

}  // namespace

std::string jtk_dump() {
  std::string out = "jtk dump\n";
  out += "file version " + std::to_string(jtk_file_version()) + "\n";
  const int xt = jtk_xt_units();
  out += "xt units " + (xt < 0 ? std::string("none") : std::to_string(xt)) + "\n";
  std::set<int> shown;
  for (const auto& kv : jtk_live()) {
    const jtk_data* d = jtk_access::of(kv.second);
    if (is_node(d) && d->holders.empty()) dump_entity(kv.second, 0, shown, out);
  }
  std::string loose;
  for (const auto& kv : jtk_live()) {
    const jtk_data* d = jtk_access::of(kv.second);
    if (!is_node(d) && d->holders.empty()) dump_entity(kv.second, 1, shown, loose);
  }
  if (!loose.empty()) out += "loose\n" + loose;
  return out;
}
