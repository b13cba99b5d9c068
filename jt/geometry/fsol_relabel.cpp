/*
 * Swaps the type in a slot's header between solid and facetted solid and back; the one file-wide
 * map from slot index to former type is all that links phase 0 to phase 1 and answers the queries
 * between them.
 */
#include "jt/geometry/fsol_relabel.h"

#include <map>

#include "gco/entity_header.h"
#include "gco/slot_access.h"

namespace {
std::map<int, int> relabelled;  // GCO id -> type before phase 0
}  // namespace

int relabel_solids_for_tess(gco_block* block, int phase) {
  if (phase == 0) {
    relabelled.clear();
    for (int i = 0; block && i < block->count; ++i) {
      gco_slot& s = block->slots[i];
      if (s.id < 0 || !s.header) continue;
      const int t = s.header->type;
      if ((t != GCO_BSOLID && t != GCO_OSOLID) || gco_record_rec_type(block, i) != GCO_BSOLID) continue;
      relabelled[i] = t;
      s.header->type = GCO_FSOL;
    }
    return 0;
  }
  if (phase != 1) return -1;
  for (const auto& [id, type] : relabelled) {
    gco_slot* s = gco_slot_at(block, id);
    // A slot whose header or record changed type since phase 0 is passed over, so a newer type is
    // not overwritten; its entry still goes with the clear below.
    if (!s || !s->header || s->header->type != GCO_FSOL || gco_record_rec_type(block, id) != GCO_BSOLID) continue;
    s->header->type = static_cast<int8_t>(type);
  }
  relabelled.clear();
  return 0;
}

int jt_slot_relabelled(int gco_id) { return relabelled.count(gco_id) ? 1 : 0; }

int jt_relabelled_type(int gco_id) {
  auto it = relabelled.find(gco_id);
  return it == relabelled.end() ? -1 : it->second;
}

std::vector<int> jt_relabelled_slots() {
  std::vector<int> ids;
  for (const auto& entry : relabelled) ids.push_back(entry.first);
  return ids;
}

void reset_jt_relabelled_slots() { relabelled.clear(); }
