// Detail explosion and range transforms.
#include "geometry/blocks/detail_explosion.h"

#include <algorithm>

#include "framework/run_log.h"
#include "gco/block_copy.h"
#include "gco/detail_copy.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/material.h"
#include "geometry/blocks/block_transform.h"
#include "geometry/transforms/transform_dispatch.h"

namespace {

// Replaces dittos by the geometry of the details they place, working depth first so that a detail
// is free of nested dittos before it is placed. While another ditto still uses the detail, a
// transformed copy is appended to the block; the last ditto takes the detail's own members and the
// detail is deleted. Appending can move the slot array, so slots and records are looked up again
// by id after such steps. A range transform over plain slot indices stands beside this.
constexpr int kMaxNesting = 64;

gco::ditto* ditto_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->header->type == GCO_DITTO ? static_cast<gco::ditto*>(s->record) : nullptr;
}

gco::detail* detail_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->header->type == GCO_DETAIL ? static_cast<gco::detail*>(s->record) : nullptr;
}

// True when a slot other than skip holds a ditto of the detail.
bool placed_elsewhere(gco_block* block, int detail_id, int skip) {
  // Nested dittos count as well as standalone ones, as the flag is not checked. The answer decides
  // between copying the detail and using it up.
  for (int i = 0; i < block->count; ++i) {
    if (i == skip) continue;
    const gco::ditto* d = ditto_at(block, i);
    if (d && d->detail_id == detail_id) return true;
  }
  return false;
}

// Rewrites one detail's member list without dittos. open holds the details on the current path
// from the outermost down, which is how a cycle is recognised; an id that is not a detail counts
// as done and gives 0.
int explode_nested(gco_block* block, int detail_id, std::vector<int>& open) {
  if (!detail_at(block, detail_id)) return 0;
  if ((int)open.size() >= kMaxNesting) {
    progress_error("Error - details nested too deep at detail %d\n", detail_id);
    return -1;
  }
  open.push_back(detail_id);
  // The member list is read from a copy: copies appended below may move the slot array.
  const gco::detail* det = detail_at(block, detail_id);
  const std::vector<int> members(det->ent_ids, det->ent_ids + (det->ent_ids ? det->num_ents : 0));
  std::vector<int> fresh;
  bool any = false;
  int result = 0;
  for (int m : members) {
    const gco::ditto* dt = ditto_at(block, m);
    if (!dt) {
      fresh.push_back(m);
      continue;
    }
    any = true;
    const int d = dt->detail_id;
    // With 3 and 7 open, a ditto in 7 that places 3 would never end. It is deleted and left out of
    // the new list, and the other members go on.
    if (std::find(open.begin(), open.end(), d) != open.end()) {
      progress_error("Error - detail %d instances itself through ditto %d\n", d, m);
      delete_gco_entity(block->slots, m);
      result = -1;
      continue;
    }
    // The inner detail is expanded first, so the copy or the adopted members below carry no
    // further dittos to resolve.
    if (explode_nested(block, d, open) != 0) result = -1;
    const gco_transform T = ditto_transform(ditto_at(block, m));
    if (placed_elsewhere(block, d, m)) {
      gco_block copy;
      if (copy_detail_block(block, d, &copy) != 0) {
        progress_error("Error in processing of detail - gco id %d\n", d);
      } else {
        transform_gco_block(&copy, T);
        // The slots from here to the new count are the copy just appended.
        const int first = block->count;
        if (copy_gco_block(&copy, block) != 0) {
          progress_error("Error in copying detail - gco id %d\n", d);
        } else {
          for (int k = first; k < block->count; ++k) {
            gco_slot& s = block->slots[k];
            // Entities flagged otherwise in the copy are not direct members and keep their flags.
            // The 'n' ones join this detail, so they become 'g' and take the ditto's material.
            if (!s.header || s.header->subordinate != 'n') continue;
            fresh.push_back(k);
            s.header->subordinate = 'g';
            copy_material_attributes(block, m, block, k);
          }
        }
        free_gco_block(&copy);
      }
    } else {
      if (transform_detail(block, d, T) != 0)
        progress_error("Error in detail transformation - gco id %d\n", d);
      if (const gco::detail* inner = detail_at(block, d)) {
        // The ids are copied out because the detail that owns the list is deleted below, while its
        // members live on under the same ids.
        const std::vector<int> adopted(inner->ent_ids, inner->ent_ids + (inner->ent_ids ? inner->num_ents : 0));
        for (int a : adopted) {
          fresh.push_back(a);
          copy_material_attributes(block, m, block, a);
        }
      }
      delete_gco_entity(block->slots, d);
    }
    delete_gco_entity(block->slots, m);
  }
  // Without a ditto the old list is still right and stays. Otherwise it is replaced, by a null
  // list with count 0 if nothing is left.
  if (any) {
    gco::detail* target = detail_at(block, detail_id);
    int32_t* ids = fresh.empty() ? nullptr : new int32_t[fresh.size()];
    std::copy(fresh.begin(), fresh.end(), ids);
    delete[] target->ent_ids;
    target->ent_ids = ids;
    target->num_ents = (int32_t)fresh.size();
  }
  // Leaving the path lets two sibling dittos place the same detail without being taken for a
  // cycle.
  open.pop_back();
  return result;
}

}  // namespace

gco_transform ditto_transform(const void* ditto_record) {
  const auto* d = static_cast<const gco::ditto*>(ditto_record);
  // The first nine values are the matrix and the three from index 9 the translation; a null record
  // gives a default transform.
  return d ? make_gco_transform(d->transform, d->scale, d->transform + 9) : gco_transform{};
}

int explode_detail(gco_block* block, int detail_id) {
  if (!block) return -1;
  std::vector<int> open;
  return explode_nested(block, detail_id, open);
}

int explode_details(gco_block* block) {
  if (!block || block->count == 0) return 0;
  // Fixed before the loop, so copies appended by the explosion are not visited.
  const int n = block->count;
  int exploded = 0;
  bool failed = false;
  for (int i = 0; i < n; ++i) {
    gco_slot* s = &block->slots[i];
    if (!s->header || s->header->type != GCO_DITTO || s->header->subordinate != 'n' || !s->record)
      continue;
    const int d = static_cast<gco::ditto*>(s->record)->detail_id;
    ++exploded;
    if (explode_detail(block, d) != 0) {
      progress_error("Error in explosion of detail id %d\n", d);
      failed = true;
    }
    // Read through the block again, since the explosion above may have moved the slots that s
    // points into.
    const gco_transform T = ditto_transform(block->slots[i].record);
    // With two dittos of one detail, the first gets a copy and is deleted, so the second finds no
    // other and takes the original.
    if (placed_elsewhere(block, d, i)) {
      gco_block copy;
      if (copy_detail_block(block, d, &copy) != 0) {
        progress_error("Error in processing copy of detail - gco id %d\n", d);
        failed = true;
        delete_gco_entity(block->slots, i);
        continue;
      }
      transform_gco_block(&copy, T);
      // The material goes onto the copy while its entities are still apart from the block, so no
      // range of new slots has to be tracked.
      for (int k = 0; k < copy.count; ++k)
        if (copy.slots[k].header && copy.slots[k].header->subordinate == 'n')
          copy_material_attributes(block, i, &copy, k);
      if (copy_gco_block(&copy, block) != 0) {
        progress_error("Error in return copy detail - gco id %d\n", d);
        failed = true;
      }
      free_gco_block(&copy);
    } else {
      if (transform_detail(block, d, T) != 0) {
        progress_error("Error in detail transformation - gco id %d\n", d);
        failed = true;
      }
      if (const gco::detail* det = detail_at(block, d)) {
        const std::vector<int> members(det->ent_ids, det->ent_ids + (det->ent_ids ? det->num_ents : 0));
        for (int m : members) {
          gco_slot* ms = gco_slot_at(block, m);
          if (!ms || !ms->header) continue;
          // The members outlive their detail and become standalone.
          ms->header->subordinate = 'n';
          copy_material_attributes(block, i, block, m);
        }
        delete_gco_entity(block->slots, d);
      }
    }
    delete_gco_entity(block->slots, i);
  }
  if (exploded > 0) {
    gco_block rebuilt;
    // aux is handed over separately before the move. The old block is freed and replaced after a
    // successful move; an earlier explosion failure still yields a rebuilt block along with the
    // -1.
    rebuilt.aux = block->aux;
    if (move_gco_block(block, &rebuilt) != 0) {
      free_gco_block(&rebuilt);
      return -1;
    }
    free_gco_block(block);
    *block = rebuilt;
  }
  return failed ? -1 : 0;
}

int transform_gco_range(gco_block* block, int first, int end, const gco_transform& M) {
  gco_transform R;
  double s = 0, d = 0;
  if (!block || derive_transform_values(M, &R, &s, &d) != 0) return -1;
  int sum = 0;
  // The range is half open and clipped to the block: first -2 and end 5 on a block of 3 visits
  // slots 0, 1 and 2. Subordinate flags are not consulted, unlike in transform_gco_block.
  for (int i = first < 0 ? 0 : first; i < end && i < block->count; ++i) {
    gco_slot& e = block->slots[i];
    if (!e.header || !e.record) continue;
    const int type = e.header->type;
    if (type < 1 || type > 47) continue;
    switch (type) {
      // The continue inside the switch moves on to the next slot of the loop.
      case 4: case 11: case 37: case 38: case 40: case 41: case 42: continue;
      default: break;
    }
    // Types the dispatcher has no transform for add nothing here.
    switch (type) {
      case 5: case 12: case 14: case 15: case 17: case 18: case 19: case 20: case 21:
      case 35: case 43: case 45:
        continue;
      default: break;
    }
    // The dispatcher carries the point attributes along itself when surf_check is on.
    sum += transform_gco_entity_full(block, i, M, R, s, d);
  }
  return sum;
}
