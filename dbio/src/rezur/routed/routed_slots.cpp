/*
 * Appends entities at the end of a model block: routed_room_for secures free slots, then
 * append_routed_entity fills the slot at count, and the detail and ditto helpers go through it
 * with fixed header values. The append does not check capacity itself, so the room call has to
 * come first.
 */
#include "dbio/src/rezur/routed/routed_slots.h"

#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"

bool routed_room_for(gco_block* b, int need, int grow) {
  if (b->capacity - b->count >= need) return true;
  // Room is measured again after growing, so a growth request smaller than need ends in refusal
  // and not in a write past the slots.
  if (grow_gco_block(b, grow) != 0 || b->capacity - b->count < need) {
    progress_error("Memory allocation error\n");
    return false;
  }
  return true;
}

int append_routed_entity(gco_block* b, int type, int slot_id, entity_header* h, void* record, attributes* attrs) {
  const int at = b->count;
  gco_slot& s = b->slots[at];
  s = gco_slot();
  s.id = slot_id;
  s.header = h;
  s.record = record;
  s.attrs = attrs;
  if (h && record) {
    b->count = at + 1;
    return at;
  }
  // The record is freed by its type, so a stand-in header carries the type when none was made.
  entity_header stand_in;
  stand_in.type = (int8_t)type;
  if (!h) s.header = &stand_in;
  free_gco_data(b->slots, at);
  if (!h) s.header = nullptr;
  s.record = nullptr;
  delete_gco_entity(b->slots, at);
  s = gco_slot();
  progress_error("Memory allocation error\n");
  return -1;
}

int append_routed_detail(gco_block* b, int layer, const std::vector<int32_t>& members) {
  return append_routed_entity(b, GCO_DETAIL, 0, create_entity_header(600, GCO_DETAIL, layer, 'm', 'n', 'y', 'g'),
                              create_detail(2700, (int)members.size(), members.data()), nullptr);
}

int append_routed_ditto(gco_block* b, int layer, char mark, int detail) {
  static const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  return append_routed_entity(b, GCO_DITTO, 0, create_entity_header(600, GCO_DITTO, layer, 'm', 'n', 'y', mark),
                              create_ditto(2710, detail, 1.0, identity), nullptr);
}
