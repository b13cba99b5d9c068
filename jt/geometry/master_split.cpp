/*
 * Collects standalone solids into groups and appends a detail and a placing ditto for each group.
 * A first pass finds the last solid that qualifies; a second fills the groups and closes one when
 * it is full or that last solid is reached. Marks decide membership: a gathered solid turns from
 * 'n' to 'g', while the new ditto gets 'n' and so stands at top level in its place.
 */
#include "jt/geometry/master_split.h"

#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"

namespace {

bool gathered_type(int t) { return t == GCO_BSOLID || t == GCO_OSOLID || t == GCO_FSOL || t == GCO_PSOL; }

// The slot takes over the record. The caller must have made room and must raise the block's count
// itself.
void put(gco_slot& s, int type, char subordinate, void* record) {
  s.id = 0;
  s.second_id = -1;
  s.header = create_entity_header(600, type, 0, 'm', 'n', 'y', subordinate);
  s.record = record;
}

// The detail of the group and its ditto in the next two slots. false when one cannot be made.
bool close_group(gco_block* block, const std::string& name, const std::vector<int32_t>& ids) {
  // Room for both slots is made first, so the index d and the slots filled below are not disturbed
  // by growth in between.
  if (block->capacity - block->count < 2 && grow_gco_block(block, 2) != 0) return false;
  const int d = block->count;
  gco::detail* detail = create_detail(2700, static_cast<int>(ids.size()), ids.data());
  if (!detail) return false;
  put(block->slots[d], GCO_DETAIL, 'g', detail);
  // Counted before the tag is added, since add_tag_attr addresses the detail by its slot index.
  block->count = d + 1;
  if (!block->slots[d].header || add_tag_attr(block, d, name.c_str()) != 0) return false;
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  gco::ditto* ditto = create_ditto(2710, d, run_options.scale_factor, identity);
  if (!ditto) return false;
  put(block->slots[d + 1], GCO_DITTO, 'n', ditto);
  block->count = d + 2;
  return block->slots[d + 1].header != nullptr;
}

}  // namespace

int split_master_geom(gco_block* block, const char* root_name, int group_size) {
  if (!block || !root_name || group_size < 1) {
    progress_error("split_master_geom, PRE CONDITION (1) failire\n");
    return 0;
  }
  // Taken before anything is appended, so the new details and dittos are not walked.
  const int n = block->count;
  // The last slot that would join a group closes the last group.
  int last = -1;
  // Without this pass a short last group would never be closed: 5 solids with group size 2 give
  // groups of 2, 2 and 1. With no solid, last stays -1 and the result is 1.
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.header && s.id >= 0 && s.header->subordinate == 'n' && gathered_type(s.header->type)) last = i;
  }
  std::vector<int32_t> group;
  int number = 0;
  for (int i = 0; i <= last; ++i) {
    gco_slot& s = block->slots[i];
    if (!s.header || s.id < 0 || s.header->subordinate != 'n' || !gathered_type(s.header->type)) continue;
    s.header->subordinate = 'g';
    group.push_back(i);
    if (static_cast<int>(group.size()) < group_size && i != last) continue;
    const std::string name = std::string(root_name) + "_geom" + std::to_string(++number);
    if (!close_group(block, name, group)) return 0;
    group.clear();
  }
  return 1;
}
