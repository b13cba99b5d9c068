// Blocks built slot by slot for the block transform and explosion tests.
#include "support/block_builders.h"

#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"

namespace blocks {

// The room is made before s is bound, so the reference points into the array as it stands after
// growth. Callers get the slot index back, not the slot id: the first entity returns 0 and carries
// id 100.
int add_entity(gco_block* block, int type, char subordinate, void* record) {
  if (block->count >= block->capacity) grow_gco_block(block, 16);
  const int id = block->count++;
  gco_slot& s = block->slots[id];
  s.id = 100 + id;
  s.second_id = -1;
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', subordinate);
  s.record = record;
  return id;
}

int add_point(gco_block* block, double x, double y, double z, char subordinate) {
  return add_entity(block, GCO_POINT, subordinate, create_point(100, x, y, z));
}

// The entity goes in first because add_tag_attr needs its index. An empty member list is passed as
// count 0 with a null pointer, since data() of an empty vector may or may not be null.
int add_detail(gco_block* block, std::initializer_list<int> members, const char* tag) {
  std::vector<int32_t> ids(members.begin(), members.end());
  const int id = add_entity(block, GCO_DETAIL, 'n',
                            create_detail(2700, (int)ids.size(), ids.empty() ? nullptr : ids.data()));
  if (tag) add_tag_attr(block, id, tag);
  return id;
}

int add_group(gco_block* block, std::initializer_list<int> members, char subordinate) {
  std::vector<int32_t> ids(members.begin(), members.end());
  return add_entity(block, GCO_GROUP, subordinate,
                    create_detail(2701, (int)ids.size(), ids.empty() ? nullptr : ids.data()));
}

int add_ditto(gco_block* block, int detail, double s, double tx, double ty, double tz,
              char subordinate) {
  // Nine identity values, then the translation. The scale travels as its own argument and is not
  // multiplied into the matrix.
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, tx, ty, tz};
  return add_entity(block, GCO_DITTO, subordinate, create_ditto(2710, detail, s, t));
}

std::vector<std::vector<double>> live_points(gco_block* block) {
  std::vector<std::vector<double>> out;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    // Skipped slots leave no gap in the result, so positions in it are not slot indexes: for slots
    // point, detail, point, the second entry comes from slot 2.
    if (s.id < 0 || !s.header || s.header->type != GCO_POINT || !s.record) continue;
    const auto* p = static_cast<const gco::point*>(s.record);
    out.push_back({p->x, p->y, p->z});
  }
  return out;
}

int count_live(gco_block* block, int type) {
  int n = 0;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    n += s.id >= 0 && s.header && s.header->type == type;
  }
  return n;
}

}  // namespace blocks
