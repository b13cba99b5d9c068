// Scaling a block to millimetres.
#include "geometry/blocks/block_scale_mm.h"

#include <vector>

#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "geometry/transforms/gco_transform.h"
#include "geometry/blocks/mass_properties.h"
#include "geometry/transforms/transform_dispatch.h"

namespace {

// Scales a block by one factor in several passes over the same slots. The standalone pass moves
// entities flagged 'n' after group members have been flagged so too, then the flags are restored
// and the members of details follow. The done array links those two passes, so an entity reached
// by both is scaled once. Dittos, detail mass properties and placement attributes come last, with
// powers of the factor that suit them.
bool live(const gco_slot& s) { return s.id >= 0 && s.header && s.record; }

}  // namespace

int scale_gco_block_to_mm(gco_block* block, double x) {
  if (!block || !block->slots) return -1;
  gco_transform S, R;
  // Just the diagonal of S is set, and R keeps its default, because a uniform scale adds no
  // rotation.
  for (int r = 0; r < 3; ++r) S.m[r][r] = x;
  const int n = block->count;
  int sum = 0;
  // Taken before marking, which overwrites subordinate flags; a slot without a header keeps 0 and
  // is passed over on restore.
  std::vector<char> flags((size_t)n, 0);
  for (int i = 0; i < n; ++i)
    if (block->slots[i].header) flags[(size_t)i] = block->slots[i].header->subordinate;
  // Marks make the members of groups standalone for the one transform pass.
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    if (live(s) && s.header->type == GCO_GROUP && s.header->subordinate == 'n')
      mark_group_members(block, i, 'n');
  }
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    if (!live(s) || s.header->type != GCO_DETAIL) continue;
    auto* d = static_cast<gco::detail*>(s.record);
    for (int k = 0; d->ent_ids && k < d->num_ents; ++k) {
      gco_slot* m = gco_slot_at(block, d->ent_ids[k]);
      if (m && live(*m) && m->header->type == GCO_GROUP) mark_group_members(block, d->ent_ids[k], 'n');
    }
  }
  std::vector<char> done((size_t)n, 0);
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    // The -1 stands for a slot that is not live and is tested first below, so a null header is not
    // read.
    const int type = live(s) ? s.header->type : -1;
    if (type < 0 || s.header->subordinate != 'n' || type == GCO_GROUP || type == GCO_DITTO ||
        type == GCO_DETAIL)
      continue;
    sum += transform_gco_entity_full(block, i, S, R, x, 1.0);
    done[(size_t)i] = 1;
  }
  for (int i = 0; i < n; ++i)
    if (block->slots[i].header) block->slots[i].header->subordinate = flags[(size_t)i];
  // Detail members not reached above (a member moved through a group is not moved again).
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    if (!live(s) || s.header->type != GCO_DETAIL) continue;
    auto* d = static_cast<gco::detail*>(s.record);
    for (int k = 0; d->ent_ids && k < d->num_ents; ++k) {
      const int m = d->ent_ids[k];
      gco_slot* ms = gco_slot_at(block, m);
      // done is read last, after the null test on the slot, so an id without a slot does not index
      // the array.
      if (!ms || !live(*ms) || ms->header->type == GCO_GROUP || ms->header->type == GCO_DITTO ||
          done[(size_t)m])
        continue;
      sum += transform_gco_entity_full(block, m, S, R, x, 1.0);
      done[(size_t)m] = 1;
    }
  }
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    if (!live(s) || s.header->type != GCO_DITTO) continue;
    auto* d = static_cast<gco::ditto*>(s.record);
    // The detail's own geometry is scaled already, so the ditto's first nine values stay and its
    // offset alone grows: with x = 10 an offset of 2 becomes 20.
    for (int k = 9; k < 12; ++k) d->transform[k] *= x;
  }
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    if (!live(s) || s.header->type != GCO_DETAIL) continue;
    double mp[5];
    if (get_assembly_mprops(block, i, mp) != 0) continue;
    // With x = 10, a volume of 2 becomes 2000, an area of 3 becomes 300 and a centre coordinate of
    // 4 becomes 40.
    mp[0] *= x * x * x;
    mp[1] *= x * x;
    for (int k = 2; k < 5; ++k) mp[k] *= x;
    sum += store_mprops_attr(block, i, mp, 5);
  }
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    if (!live(s) || !s.attrs || (s.header->type != GCO_DITTO && s.header->type != GCO_DESIGN))
      continue;
    for (int k = 0; s.attrs->items && k < s.attrs->count; ++k) {
      attribute& a = s.attrs->items[k];
      if (a.code != 44445 || a.kind != 'd' || a.count != 13 || !a.values) continue;
      // Values 10 to 12 are the translation; the matrix in 1 to 9 stays, as it does for dittos.
      for (int v = 10; v <= 12; ++v) a.values[v].d *= x;
    }
  }
  return sum;
}
