/*
 * Turns groups into details placed by identity dittos, or dissolves a group of nothing but axis
 * systems when the option is on. The pass goes over the slots and hands details and top-level
 * groups to a depth-first walk, which deals with inner groups before it makes the ditto of the
 * group that holds them. The walk keeps the groups it is inside on the shared stack g_walk, which
 * the pass empties before it starts. Member lists and the slot array can be replaced on the way,
 * so records are looked up again by id after such a step.
 */
#include "parasolid/builder/group_dittos.h"

#include <algorithm>
#include <string>
#include <vector>

#include "brep/check/topology_edit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "parasolid/builder/prep_state.h"

namespace {

constexpr int32_t kParentDittoCode = 40000;

// Groups being converted, outermost first: a group met again among them is a cycle.
std::vector<int> g_walk;

gco::detail* members_of(gco_block* b, int id) {
  const int t = gco_slot_type(b, id);
  return t == GCO_DETAIL || t == GCO_GROUP ? static_cast<gco::detail*>(b->slots[id].record)
                                           : nullptr;
}

// The type is stored in the slot's header and again in the record, so the two change together;
// code reading either one then sees a detail.
void become_detail(gco_block* b, int id) {
  b->slots[id].header->type = GCO_DETAIL;
  static_cast<gco::detail*>(b->slots[id].record)->rec_type = GCO_DETAIL;
}

}  // namespace

int group_has_only_axis_systems(gco_block* block, int group) {
  const gco::detail* g = members_of(block, group);
  if (!g) return 0;
  for (int i = 0; g->ent_ids && i < g->num_ents; ++i) {
    const gco_slot* m = gco_slot_at(block, g->ent_ids[i]);
    if (m && m->header && m->header->type != GCO_ESPACE) return 0;
  }
  return 1;
}

int dissolve_axis_group(gco_block* block, int group, int parent, int position) {
  if (!tess_options.remove_axis_system_groups || gco_slot_type(block, group) != GCO_GROUP ||
      !group_has_only_axis_systems(block, group))
    return 0;
  const gco::detail* g = members_of(block, group);
  const std::vector<int> own(g->ent_ids, g->ent_ids + (g->ent_ids ? g->num_ents : 0));
  const gco_slot* ps = gco_slot_at(block, parent);
  gco::detail* p = members_of(block, parent);
  const bool top = parent < 0 || (ps && ps->header && ps->header->subordinate == 'n');
  if (!top && (!p || position < 0 || position >= p->num_ents)) return 0;
  if (top) {
    // A top-level parent lets go of the group, so its list names no cleared slot.
    if (p && position >= 0 && position < p->num_ents && p->ent_ids[position] == group) {
      std::vector<int> ids(p->ent_ids, p->ent_ids + p->num_ents);
      ids.erase(ids.begin() + position);
      // The shortened list goes in before anything else changes, so running out of memory here
      // leaves the group, its slot and its members as they were.
      if (set_detail_members(p, ids.data(), (int)ids.size()) != 0) return 0;
    }
    for (int m : own)
      if (gco_slot* s = gco_slot_at(block, m); s && s->header) s->header->subordinate = 'n';
    clear_gco_entity(block->slots, group);
    return 1;
  }
  std::vector<int> ids(p->ent_ids, p->ent_ids + p->num_ents);
  if (own.empty()) {
    ids.erase(ids.begin() + position);  // nothing takes the empty group's place
  } else {
    // The first member takes the group's own position, so later entries do not shift under the
    // caller's index. A parent list 5, 8, 9 with group 8 at position 1 and own members 20, 21
    // becomes 5, 20, 9, 21.
    ids[(size_t)position] = own[0];
    ids.insert(ids.end(), own.begin() + 1, own.end());
  }
  if (set_detail_members(p, ids.data(), (int)ids.size()) != 0) return 0;
  clear_gco_entity(block->slots, group);
  return 1;
}

int make_group_ditto(gco_block* block, int group, char mark) {
  const char visible = block->slots[group].header->visible;
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  gco::ditto* d = create_ditto(2710, group, 1.0, identity);
  entity_header* h = create_entity_header(600, GCO_DITTO, 0, 'm', 'y', visible, mark);
  int start = block->count, slot = -1;
  if (!d || !h || find_free_slot(block, &start, &slot) != 0) {
    free_ditto(&d);
    free_entity_header(&h);
    progress_error("Memory allocation error\n");
    become_detail(block, group);
    return -1;
  }
  block->slots[slot].record = d;
  block->slots[slot].header = h;
  block->slots[slot].id = group;
  std::string tag;
  add_tag_attr(block, slot, get_tag_attr(block, group, tag) == 0 ? tag.c_str() : "UNKNOWN");
  add_int_attribute_u(block, group, kParentDittoCode, "PARENT DITTO", slot);
  become_detail(block, group);
  return slot;
}

int convert_member_groups(gco_block* block, int detail) {
  if (!members_of(block, detail)) return 1;
  if (std::find(g_walk.begin(), g_walk.end(), detail) != g_walk.end()) {
    progress_error("Error - group %d is a member of itself\n", detail);
    return 0;
  }
  g_walk.push_back(detail);
  int result = 1;
  for (int i = 0;; ++i) {
    // Fetched afresh on each turn: dissolving a member group frees the old ent_ids array and may
    // lengthen the list, so neither the pointer nor the count may be kept across turns.
    const gco::detail* d = members_of(block, detail);
    if (!d || !d->ent_ids || i >= d->num_ents) break;
    const int m = d->ent_ids[i];
    if (gco_slot_type(block, m) != GCO_GROUP) continue;
    result = 0;
    if (tess_options.remove_axis_system_groups && dissolve_axis_group(block, m, detail, i)) continue;
    result = convert_member_groups(block, m);
    if (result == 0) continue;
    const int ditto = make_group_ditto(block, m, 'g');
    // Without a ditto the list goes on naming m itself, which make_group_ditto has turned into a
    // detail by then.
    if (ditto >= 0) members_of(block, detail)->ent_ids[i] = ditto;
  }
  g_walk.pop_back();
  return result;
}

void convert_groups_to_dittos(gco_block* block) {
  if (!block) return;
  g_walk.clear();
  // The count is taken once, so dittos appended past it during the pass are not visited
  // themselves.
  const int n = block->count;
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0) continue;
    const int t = gco_slot_type(block, i);
    if (t == GCO_DETAIL) {
      convert_member_groups(block, i);
    } else if (t == GCO_GROUP && s.header->subordinate == 'n') {
      if (tess_options.remove_axis_system_groups && dissolve_axis_group(block, i, -1, -1)) continue;
      if (convert_member_groups(block, i) != 1) continue;
      make_group_ditto(block, i, 'n');
      // The slot is reached through block again, not through s, because making the ditto can grow
      // the slot array and leave s pointing at old memory.
      block->slots[i].header->subordinate = 'g';
    }
  }
}
