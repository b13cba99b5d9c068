// Undo record of a face split.

#include "brep/faces/split_undo.h"

#include <algorithm>

#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"

namespace {

// Keeps what is needed to put a block back when a face split fails. split_undo_begin takes the
// face's record out of its slot and owns it, and the note functions store values before they are
// changed. split_place_record fills slots and notes them itself. The sequence ends with either
// split_undo_rollback, which hands the old record back, or split_undo_commit, which frees it.
template <typename T>
T* record_as(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->record == nullptr || *static_cast<const int32_t*>(s->record) != type)
    return nullptr;
  return static_cast<T*>(s->record);
}

}  // namespace

int split_undo_begin(split_undo* u, gco_block* block, int face_id, int first_new) {
  gco::face* f = record_as<gco::face>(block, face_id, GCO_FACE);
  if (u == nullptr || f == nullptr) return -1;
  const int n = face_edge_use_count(f);
  if (n < 0) return -1;
  u->block = block;
  u->face_id = face_id;
  u->old_face = f;
  u->first_new = first_new;
  u->top = first_new;
  // Links are noted while the record is still at hand; uses without a real edge (0 or negative)
  // have none.
  for (int i = 0; i < n; ++i)
    if (f->edgeptr[i] > 0) split_undo_edge(u, f->edgeptr[i]);
  block->slots[face_id].record = nullptr;
  return 0;
}

void split_undo_edge(split_undo* u, int edge_id) {
  // A second note would store values the split has already changed, so only the first one per edge
  // is kept.
  for (const auto& e : u->edges)
    if (e.id == edge_id) return;
  const gco::edge* e = record_as<gco::edge>(u->block, edge_id, GCO_EDGE);
  if (e == nullptr) return;
  u->edges.push_back({edge_id, e->nface, e->faceid[0], e->faceid[1]});
}

void split_undo_vertex(split_undo* u, int vertex_id) {
  for (const auto& v : u->vertices)
    if (v.id == vertex_id) return;
  const gco::vertex* v = record_as<gco::vertex>(u->block, vertex_id, GCO_VERTEX);
  if (v == nullptr) return;
  u->vertices.push_back({vertex_id, v->ncurves});
}

void split_undo_slot(split_undo* u, int id) {
  // With first_new 100, slot 104 raises top to 105, while slot 40 goes into reused once. The
  // face's own slot is left out because rollback restores it separately.
  if (id < u->first_new) {
    if (id != u->face_id && std::find(u->reused.begin(), u->reused.end(), id) == u->reused.end())
      u->reused.push_back(id);
  } else if (id + 1 > u->top) {
    u->top = id + 1;
  }
}

void split_undo_rollback(split_undo* u) {
  gco_block* b = u->block;
  if (b == nullptr) return;
  gco_slot& fs = b->slots[u->face_id];
  if (fs.record != nullptr && fs.record != u->old_face) free_gco_data(b->slots, u->face_id);
  fs.record = u->old_face;
  // Ownership goes back to the slot, so a later commit finds nothing to free.
  u->old_face = nullptr;
  auto empty = [&](int id) {
    // The face's slot is skipped, since clearing it would destroy the record just restored.
    if (id >= 0 && id < b->count && id != u->face_id) clear_gco_entity(b->slots, id);
  };
  for (int id : u->reused) empty(id);
  for (int id = u->first_new; id < u->top; ++id) empty(id);
  // Runs after the emptying; a noted id that no longer holds an edge is passed over.
  for (const auto& l : u->edges)
    if (auto* e = record_as<gco::edge>(b, l.id, GCO_EDGE)) {
      e->nface = l.nface;
      e->faceid[0] = l.f0;
      e->faceid[1] = l.f1;
    }
  for (const auto& c : u->vertices)
    if (auto* v = record_as<gco::vertex>(b, c.id, GCO_VERTEX))
      v->ncurves = std::min(v->ncurves, c.ncurves);
}

void split_undo_commit(split_undo* u) {
  if (u->old_face != nullptr) free_face(&u->old_face);
}

int split_slot_layer(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s != nullptr && s->header != nullptr ? s->header->layer : 0;
}

int split_place_record(split_undo* u, int id, int type, int layer, void* record, int slot_id) {
  gco_block* b = u->block;
  // The function owns the record from the call on. A temporary slot carries it together with a
  // header of its type, so that it can be freed by type.
  auto drop = [&]() {
    gco_slot tmp;
    tmp.header = create_entity_header(601, type);
    tmp.record = record;
    if (tmp.header != nullptr) {
      free_gco_data(&tmp, 0);
      free_entity_header(&tmp.header);
    }
  };
  if (record == nullptr) return -1;
  // Grows by just the shortfall: capacity 100 and id 120 ask for 21 more slots.
  if (id < 0 || (id >= b->capacity && grow_gco_block(b, id + 1 - b->capacity) != 0) ||
      id >= b->capacity) {
    drop();
    return -1;
  }
  // Made before the slot is touched, so a failure here leaves the slot's old contents in place.
  entity_header* h = create_entity_header(600, type, layer, 'm', 'y', 'y', 'g');
  if (h == nullptr) {
    drop();
    return -1;
  }
  // Taken after the growth step, which may move the slot array.
  gco_slot& s = b->slots[id];
  if (s.record != nullptr) free_gco_data(b->slots, id);
  if (s.header != nullptr) free_entity_header(&s.header);
  if (s.attrs != nullptr) free_attributes(&s.attrs);
  if (s.rels != nullptr) free_relations(&s.rels);
  s = gco_slot{};
  s.header = h;
  s.record = record;
  s.id = slot_id;
  s.second_id = -1;
  if (b->count < id + 1) b->count = id + 1;
  split_undo_slot(u, id);
  return 0;
}
