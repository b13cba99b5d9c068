/*
 * Fills, gives up and looks up entries of slot arrays. Lookups share one file-wide index, g_index:
 * find_read_slot brings it up to top before it searches, and free_read_slot drops it when a slot
 * in the indexed range is given up. A hit in the index is not taken on trust: the slot itself is
 * compared, and a hit that no longer fits leads to a rebuild and a second try.
 */
#include "parasolid/reader/reader_slots.h"

#include <cstdint>
#include <unordered_map>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "platform/parasolid/ki.h"

void log_ps_entity(int gco_id, const char* kind, int tag) {
  if (!ps_reader_options.read_trace) return;
  int identifier = 0, ifail = 0;
  OUIDEN(&tag, &identifier, &ifail);
  if (ifail == 0)
    progress_read("Parasolid id %d  %s entity  gco id %d\n", identifier, kind, gco_id);
  else
    progress_read("Parasolid tag %d  %s entity  gco id %d\n", tag, kind, gco_id);
}

int report_slot_overflow(int capacity, int needed) {
  progress_error("Error in entity input - %d allocated, %d input\n", capacity, needed);
  run_status.read_status = 1;
  return -1;
}

namespace {

// Index of the slots start..indexed - 1 of one array: (type, id) and (0, id) to the first
// slot holding them. One array is indexed at a time; another array, another start, a top
// below what was indexed or a slot given up starts it again.
struct slot_index {
  const gco_slot* slots = nullptr;
  int start = -1;
  int indexed = 0;
  const entity_header* last_header = nullptr;  // header of slot indexed - 1 when indexed
  std::unordered_map<uint64_t, int> first;
};
slot_index g_index;

// Both halves go through uint32_t, so an id of -1 fills just the low 32 bits and does not
// sign-extend over the type.
uint64_t index_key(int type, int id) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) |
         static_cast<uint32_t>(id);
}

void restart_index(const gco_slot* slots, int start) {
  g_index.slots = slots;
  g_index.start = start;
  g_index.indexed = start;
  g_index.last_header = nullptr;
  g_index.first.clear();
}

void extend_index(const gco_slot* slots, int top) {
  for (int i = g_index.indexed; i < top; ++i) {
    const gco_slot& s = slots[i];
    if (!s.header) continue;
    // emplace leaves a key that exists alone, so with the same type and id at slots 5 and 9 the
    // index keeps 5. The second key, with type 0, serves searches that accept any type.
    g_index.first.emplace(index_key(s.header->type, s.id), i);
    g_index.first.emplace(index_key(0, s.id), i);
  }
  if (top > g_index.indexed) {
    g_index.indexed = top;
    g_index.last_header = slots[top - 1].header;
  }
}

bool slot_matches(const gco_slot& s, int id, int type) {
  return s.header && s.id == id && (type <= 0 || s.header->type == type);
}

}  // namespace

int put_read_slot(gco_slot* slots, int top, int type, char last_flag, int id, void* record) {
  entity_header* h = create_entity_header(600, type, 1, 'm', 'y', 'y', last_flag);
  if (!h) return -1;
  gco_slot& s = slots[top];
  s.id = id;
  s.second_id = -1;
  s.header = h;
  s.rels = nullptr;
  s.attrs = nullptr;
  s.record = record;
  return 0;
}

void free_read_slot(gco_slot* slots, int gco_id) {
  if (!slots || gco_id < 0) return;
  delete_gco_entity(slots, gco_id);
  slots[gco_id].id = GCO_SLOT_UNUSED;
  slots[gco_id].second_id = -1;
  // Slots at or above indexed have no keys yet, so giving them up leaves the index usable.
  if (slots == g_index.slots && gco_id < g_index.indexed) restart_index(nullptr, -1);
}

void free_read_slots(gco_slot* slots, int from, int* top) {
  if (!top || from < 0) return;
  for (int i = *top - 1; i >= from; --i) free_read_slot(slots, i);
  if (from < *top) *top = from;
}

int find_read_slot(const gco_slot* slots, int start, int top, int id, int type) {
  if (!slots || start < 0 || top <= start) return -1;
  // The header comparison catches an array that was refilled to at least the indexed length: the
  // other three tests would still pass, but the last indexed slot then holds another header.
  if (slots != g_index.slots || start != g_index.start || top < g_index.indexed ||
      (g_index.indexed > start && slots[g_index.indexed - 1].header != g_index.last_header))
    restart_index(slots, start);
  extend_index(slots, top);
  for (int pass = 0; pass < 2; ++pass) {
    // A type of 0 or less is looked up under key type 0, matching how slot_matches treats it.
    auto it = g_index.first.find(index_key(type > 0 ? type : 0, id));
    if (it == g_index.first.end()) return -1;
    if (it->second < top && slot_matches(slots[it->second], id, type)) return it->second;
    // A slot changed behind the index: index the array again.
    restart_index(slots, start);
    extend_index(slots, top);
  }
  return -1;
}

bool ps_read_tracing() { return ps_reader_options.read_trace != 0; }

int ps_read_identifier(int tag) {
  int id = 0, e = 0;
  OUIDEN(&tag, &id, &e);
  return e ? 0 : id;
}

void ps_read_delete_list(int list) {
  if (list <= 0) return;
  int e = 0;
  DELENT(&list, &e);
}
