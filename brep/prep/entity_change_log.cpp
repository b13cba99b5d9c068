/*
 * Keeps the repair change list in a function-local static that the functions here reach through
 * state(), so it is built on first use and shared by all callers.
 */
#include "brep/prep/entity_change_log.h"

#include "gco/block.h"

namespace {

struct change_log_state {
  int active = 0;
  std::vector<entity_change> list;
  entity_change_counts counts;
};

change_log_state& state() {
  static change_log_state s;
  return s;
}

}  // namespace

void set_entity_change_log(int on) {
  change_log_state& s = state();
  if (on) {
    s.list.clear();
    s.counts = entity_change_counts{};
  }
  s.active = on ? 1 : 0;
}

int entity_change_log_active() { return state().active; }

void log_entity_change(int id, int second_id, int kind, int type) {
  change_log_state& s = state();
  if (!s.active) return;
  s.list.push_back(entity_change{id, second_id, kind, type});
  switch (type) {
    case GCO_VERTEX:
      ++s.counts.vertices;
      break;
    case GCO_EDGE:
      ++s.counts.edges;
      break;
    case GCO_FACE:
      ++s.counts.faces;
      break;
    case GCO_BSOLID:
    case GCO_OSOLID:
      ++s.counts.solids;
      break;
    // A type outside the cases above is still listed but not counted, so the totals can add up to
    // less than the list's size.
    default:
      break;
  }
}

// This is the live list, not a snapshot: a later log, switch-on or reset call changes it and can
// invalidate iterators into it.
const std::vector<entity_change>& entity_changes() { return state().list; }

const entity_change_counts& entity_change_totals() { return state().counts; }

void reset_entity_change_log() {
  change_log_state& s = state();
  s.active = 0;
  s.list.clear();
  s.counts = entity_change_counts{};
}
