/*
 * Passes each written entity on to two callbacks that higher layers connect, and keeps the records
 * a conversion replaced until they are all freed together. A callback that is still null is
 * skipped, so the writers can run before anything is connected.
 */
#include "jt/geometry/jt_recorders.h"

#include <vector>

#include "framework/options.h"
#include "gco/block.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"

jt_recorders_rec jt_recorders;

void record_written_entity(const attributes* attrs, int he_id, int kind, int node_id) {
  if (jt_recorders.add_to_selection_sets) jt_recorders.add_to_selection_sets(attrs, he_id, kind, node_id);
  if (!jt_options.disable_part_mapping_table && jt_recorders.add_mapping_pair)
    jt_recorders.add_mapping_pair(he_id, node_id);
}

namespace {
struct kept_record {
  int type;
  void* record;
};
std::vector<kept_record>& kept() {
  static std::vector<kept_record> list;
  return list;
}
}  // namespace

void keep_replaced_record(int type, void* record) {
  if (record) kept().push_back({type, record});
}

int kept_gco_record_count() { return static_cast<int>(kept().size()); }

void* kept_gco_record(int index) {
  return index >= 0 && index < kept_gco_record_count() ? kept()[index].record : nullptr;
}

void free_kept_gco_records() {
  for (const kept_record& k : kept()) {
    // The type's own free routine, through a slot of one.
    entity_header h;
    h.type = static_cast<int8_t>(k.type);
    gco_slot slot;
    // The free routine works on a slot, so a temporary one is built on the stack for each record.
    slot.id = 0;
    slot.header = &h;
    slot.record = k.record;
    free_gco_data(&slot, 0);
  }
  // The pointers are dead after the loop; clearing keeps a second call from freeing them again.
  kept().clear();
}
