// Block copy and move with renumbering; copy of an entity list.
#include "gco/block_copy.h"

#include <vector>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/block_renumber.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"

namespace {

bool live(const gco_slot& s) { return s.header && s.record && s.id >= 0; }

// Selection and numbering shared by copy and move. [out] c.map and order (selected source
// ids in source order). -1 when the destination cannot grow.
int select_and_number(gco_block* src, gco_block* dst, renumber_context& c, std::vector<int>& order) {
  const int n = src->count;
  std::vector<char> marks((size_t)n, 0);
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = src->slots[i];
    if (!live(s)) continue;
    marks[(size_t)i] = 1;
    if (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID)
      mark_brep_members(src, i, 0, marks);
  }
  c.src = src;
  c.lo = 0;
  c.map.assign((size_t)n, -1);
  for (int i = 0; i < n; ++i) {
    if (!marks[(size_t)i]) continue;
    c.map[(size_t)i] = dst->count + (int)order.size();
    order.push_back(i);
  }
  const int marked = (int)order.size();
  if (dst->count + marked > dst->capacity && grow_gco_block(dst, marked) != 0) return -1;
  c.dst = dst->slots;
  c.dst_count = dst->count + marked;
  return 0;
}

// First unsupported type among the selection, or 0.
int first_unsupported(gco_block* src, const std::vector<int>& order) {
  for (int i : order) {
    const gco_slot& s = src->slots[i];
    const int type = s.header ? s.header->type : 0;
    if (!block_copy_supports(type)) return type == 0 ? -1 : type;
  }
  return 0;
}

// Edge uses of the selected faces that the destination could not name; each is reported.
int faces_losing_links(const renumber_context& c, gco_block* src, const std::vector<int>& order) {
  int bad = 0;
  for (int i : order) {
    const gco_slot& s = src->slots[i];
    if (s.header && s.header->type == GCO_FACE && s.record)
      bad += check_face_uses(c, i, static_cast<const gco::face*>(s.record));
  }
  return bad;
}

void release_slot(gco_slot& s) {
  free_entity_header(&s.header);
  free_relations(&s.rels);
  free_attributes(&s.attrs);
}

// The group's NUM_ALLOC follows its member count when it had a positive one.
void fit_num_alloc(gco_slot* slot, int members) {
  gco_block view;
  view.slots = slot;
  view.count = 1;
  view.capacity = 1;
  int32_t alloc = 0;
  if (get_num_alloc_attr(&view, 0, &alloc) == 0 && alloc > 0) set_num_alloc_attr(&view, 0, members);
}

int transfer(gco_block* src, gco_block* dst, bool move) {
  if (!src || !dst) return -1;
  renumber_context c;
  c.mode = move ? renumber_mode::move : renumber_mode::copy;
  c.routine = move ? "move block" : "copy block";
  std::vector<int> order;
  if (select_and_number(src, dst, c, order) != 0) return -1;
  // Refuse before anything is made or handed over.
  if (const int bad = first_unsupported(src, order)) {
    if (move)
      progress_error("Error in move block - unsupported type %d\n", bad < 0 ? 0 : bad);
    else
      progress_error("Error in copy block - unsupported type %d\n", bad < 0 ? 0 : bad);
    return -1;
  }
  // A use whose edge or lone vertex stays behind would name another entity (or none).
  if (faces_losing_links(c, src, order) != 0) return -1;
  for (int i : order) {
    gco_slot& s = src->slots[i];
    gco_slot& d = dst->slots[c.map[(size_t)i]];
    d.id = s.id;
    d.second_id = s.second_id;
    if (move) {
      d.header = s.header;
      d.rels = s.rels;
      d.attrs = s.attrs;
      s.header = nullptr;
      s.rels = nullptr;
      s.attrs = nullptr;
    } else {
      d.header = s.header ? copy_entity_header(&s.header) : nullptr;
      d.rels = s.rels ? copy_relations(&s.rels) : nullptr;
      d.attrs = s.attrs ? copy_attributes(&s.attrs) : nullptr;
    }
  }
  for (int i : order) {
    gco_slot& s = src->slots[i];
    gco_slot& d = dst->slots[c.map[(size_t)i]];
    // A retyped solid's record goes as the B-rep record it is (a move has handed the
    // header over already: the kind is read with the destination's header).
    gco_slot view = d;
    view.record = s.record;
    const int type = s.record ? gco_slot_record_kind(&view) : d.header->type;
    c.entity = i;
    if (move) {
      d.record = s.record;
      s.record = nullptr;
    } else {
      d.record = copy_record_for_block(c, type, s.record, true);
    }
    if (d.record) {
      renumber_record(c, type, d.record);
      if (!move && type == GCO_GROUP)
        fit_num_alloc(&d, static_cast<gco::detail*>(d.record)->num_ents);
    }
    renumber_attribute_refs(c, type, &d);
  }
  renumber_dim2_datums(c);
  dst->count = c.dst_count;
  if (move) copy_move_block_gco_block(dst);
  return 0;
}

}  // namespace

int copy_gco_block(gco_block* src, gco_block* dst) { return transfer(src, dst, false); }

int move_gco_block(gco_block* src, gco_block* dst) { return transfer(src, dst, true); }

void copy_move_block_gco_block(gco_block* block) {
  if (!block || !block->slots) return;
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->type != GCO_DETAIL || !s.record) continue;
    auto* d = static_cast<gco::detail*>(s.record);
    int kept = 0;
    for (int k = 0; d->ent_ids && k < d->num_ents; ++k)
      if (d->ent_ids[k] >= 0) d->ent_ids[kept++] = d->ent_ids[k];
    if (kept == d->num_ents) continue;
    d->num_ents = kept;
    progress_info("copy_move_block_gco_block : Removed Invalid Detail Entities for Detail %d\n", i);
  }
}

int copy_entity_list(gco_block* src, const int* ids, int n, gco_block* dst) {
  if (!src || !dst || (n > 0 && !ids)) return -1;
  if (n <= 0) return 0;
  if (dst->count + n > dst->capacity && grow_gco_block(dst, n) != 0) {
    progress_error("Error - Out of Memory for gco block processing\n");
    return -1;
  }
  renumber_context c;  // used only for the record copies; nothing is renumbered
  c.src = src;
  for (int k = 0; k < n; ++k) {
    gco_slot* s = gco_slot_at(src, ids[k]);
    if (!s || !s->header || !s->record) {
      progress_error("Error in copy entity list - gco id %d has no entity\n", ids[k]);
      continue;
    }
    const int type = gco_slot_record_kind(s);
    const bool listed = (type >= 1 && type <= 4) || (type >= 6 && type <= 10) || type == 22 ||
                        type == 28 || (type >= 31 && type <= 34) || type == 44 ||
                        (type >= 46 && type <= 48);
    if (!listed) {
      progress_error("Error in copy entity list - unsupported type %d for this option\n", type);
      continue;
    }
    gco_slot& d = dst->slots[dst->count];
    d.id = s->id;
    d.second_id = s->second_id;
    d.header = copy_entity_header(&s->header);
    d.rels = s->rels ? copy_relations(&s->rels) : nullptr;
    d.attrs = s->attrs ? copy_attributes(&s->attrs) : nullptr;
    d.record = copy_record_for_block(c, type, s->record, false);
    if (!d.record) {
      release_slot(d);
      d = gco_slot{};
      progress_error("Error in copy entity list - copy of gco id %d failed\n", ids[k]);
      continue;
    }
    ++dst->count;
  }
  return 0;
}
