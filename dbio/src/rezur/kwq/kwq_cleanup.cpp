/*
 * Tidies a block of entities in place, working slot by slot, and holds three further passes over
 * the same kind of block: surfaces to open solids, solid edges to loose curves, and entities read
 * on demand. The tidy-up is a fixed chain in which later passes lean on earlier ones: the count of
 * drawings kept decides whether dimensions are moved, and short edges go before short lines. Slots
 * removed here are marked unused rather than closed up, so slot numbers held across passes keep
 * their meaning. One log object is handed down the chain and prints the heading only if some pass
 * has something to report.
 */
#include "dbio/src/rezur/kwq/kwq_cleanup.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "brep/check/short_edge.h"
#include "brep/shapes/sheet_from_surface.h"
#include "dbio/src/rezur/read/rezur_topology_readers.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/brep_ops.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/graphics.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "gco/records/xhatch.h"
#include "geometry/curves/curve_length.h"
#include "geometry/drafting/dimension_to_drawing.h"
#include "dbio/src/rezur/kwq/kwq_frames.h"
#include "dbio/src/rezur/kwq/kwq_hidden_lines.h"

namespace {

// The heading goes out once, before the first message of the pass.
struct cleanup_log {
  bool headed = false;
  void head() {
    if (!headed) progress_info("\nKWQ Options Data Cleanup\n");
    headed = true;
  }
};

// Both pointers are tested along with the id, because the passes below read through header and
// record without further checks.
bool live(const gco_slot& s) { return s.id >= 0 && s.header && s.record; }
bool live_of(const gco_slot& s, int type) { return live(s) && s.header->type == type; }

// The header outlives free_gco_data and is written to afterwards, so the slot must have one when
// this is called. Type 0 and the unused id then keep the slot out of the live tests.
void remove_slot(gco_block* block, int i) {
  free_gco_data(block->slots, i);
  block->slots[i].record = nullptr;
  block->slots[i].header->type = 0;
  block->slots[i].id = GCO_SLOT_UNUSED;
}

double string_length(const gco_slot& s) {
  double len = 0.0;
  get_string_length(static_cast<const gco::string*>(s.record), &len);
  return len;
}

// Only the id changes, so no other slot shifts. Running this first lets later passes that look at
// id and header alone, such as the search for a drawing's entities, skip incomplete slots.
void remove_orphans(gco_block* b) {
  for (int i = 0; i < b->count; ++i)
    if (b->slots[i].id >= 0 && (!b->slots[i].header || !b->slots[i].record)) b->slots[i].id = GCO_SLOT_UNUSED;
}

// Returns the number of drawings kept; *last the slot of the last one kept.
int remove_empty_drawings(gco_block* b, cleanup_log& log, int* last) {
  int kept = 0;
  *last = -1;
  for (int i = 0; i < b->count; ++i) {
    gco_slot& s = b->slots[i];
    if (!live_of(s, GCO_DRAWING)) continue;
    auto* d = static_cast<gco::drawing*>(s.record);
    // A drawing with views is kept without a search. Otherwise one entity in realm 'd' is enough,
    // and it is matched on the drawing's number, not on its slot.
    bool keep = d->view_count != 0;
    for (int j = 0; !keep && j < b->count; ++j) {
      const gco_slot& e = b->slots[j];
      keep = e.id >= 0 && e.header && e.header->realm == 'd' && e.header->realm_id == d->number;
    }
    if (keep) {
      ++kept;
      *last = i;
      continue;
    }
    log.head();
    // The name is read for the message before remove_slot frees the drawing's data.
    if (d->name && d->name[0])
      progress_warn("   Warning - empty drawing (%s) located and deleted - id %d\n", d->name, i);
    else
      progress_warn("   Warning - empty drawing located and deleted - id %d\n", i);
    remove_slot(b, i);
  }
  return kept;
}

void delete_null_edges(gco_block* b, double tol, cleanup_log& log) {
  for (int i = 0; i < b->count; ++i) {
    if (!live_of(b->slots[i], GCO_EDGE)) continue;
    // The edge's id, and below it the curve's, are noted before delete_short_edge runs, since the
    // messages report them after the slots may have been emptied.
    const int edge_miptr = b->slots[i].id;
    const int c = static_cast<gco::edge*>(b->slots[i].record)->curvid;
    gco_slot* cs = gco_slot_at(b, c);
    // Only edges lying on a string are candidates; an edge on another curve type is passed over
    // however short it is. A length equal to the tolerance is kept.
    if (!cs || !live_of(*cs, GCO_STRING) || string_length(*cs) >= tol) continue;
    const int curve_miptr = cs->id;
    const int r = delete_short_edge(b, i, tol);
    log.head();
    if (r == 0) {
      progress_warn("   Warning - null edge line located and deleted - edge id %d, miptr %d\n", i, edge_miptr);
      progress_warn("                                                 curve id %d, miptr %d\n", c, curve_miptr);
      continue;
    }
    if (r == -2)
      progress_warn("   Warning - null edge line located but can not be deleted\n");
    else
      progress_warn("   Warning - null edge line located - error in delete process\n");
    progress_warn("    - edge id %d, miptr %d\n", i, edge_miptr);
  }
}

void delete_null_lines(gco_block* b, double tol, cleanup_log& log) {
  // A short edge that could not be deleted keeps its curve: the edge still names it.
  std::vector<char> edge_curve(static_cast<size_t>(b->count), 0);
  // The marks are gathered in a sweep of their own, so a curve is protected even when its edge
  // sits in a later slot.
  for (int i = 0; i < b->count; ++i) {
    if (!live_of(b->slots[i], GCO_EDGE)) continue;
    const int c = static_cast<gco::edge*>(b->slots[i].record)->curvid;
    if (c >= 0 && c < b->count) edge_curve[static_cast<size_t>(c)] = 1;
  }
  for (int i = 0; i < b->count; ++i) {
    gco_slot& s = b->slots[i];
    if (!live_of(s, GCO_STRING) || edge_curve[static_cast<size_t>(i)] || string_length(s) >= tol) continue;
    log.head();
    progress_warn("   Warning - null line located and deleted - id %d, miptr %d\n", i, s.id);
    remove_slot(b, i);
  }
}

bool near(double a, double b, double tol) { return std::fabs(a - b) < tol; }

// The text blocks lie in the drawing plane: z axis up, origin at z 0.
bool texts_flat(const gco::dimension2* d) {
  // Missing text blocks are skipped, so a dimension without text counts as flat.
  for (int k = 0; k < d->ntext; ++k) {
    const gco::Gco_char_block2* t = d->text ? d->text[k] : nullptr;
    if (!t) continue;
    if (!near(t->orient[2][2], 1.0, 1e-5)) return false;
    // Absolute values are added, so tilts of opposite sign cannot cancel: 4e-6 and -7e-6 sum to
    // 1.1e-5 and the text is refused.
    if (std::fabs(t->orient[1][2]) + std::fabs(t->orient[0][2]) >= 1e-5) return false;
    if (std::fabs(t->origin[2]) >= 1e-5) return false;
  }
  return true;
}

bool plain_matrix(const gco::view* v) {
  double off = 0.0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      if (r == c) {
        // Each diagonal term is held to 1 by itself, so a view scaled by 1.00001 is off by 1e-5
        // and is refused.
        if (!near(v->model_to_draw[r][c], 1.0, 1e-6)) return false;
      } else {
        off += v->model_to_draw[r][c];
      }
    }
  return std::fabs(off) < 1e-6;
}

// Needs a drawing with exactly one view. That view's list entry is an id, so its slot is searched
// for by id before its matrix can be tested.
void model_to_draw(gco_block* b, int drawing_slot, cleanup_log& log) {
  auto* d = static_cast<gco::drawing*>(b->slots[drawing_slot].record);
  if (d->view_count != 1 || !d->view_ids) return;
  int vs = -1;
  for (int i = 0; i < b->count && vs < 0; ++i)
    if (b->slots[i].id == d->view_ids[0] && live_of(b->slots[i], GCO_VIEW)) vs = i;
  if (vs < 0 || !plain_matrix(static_cast<gco::view*>(b->slots[vs].record))) return;
  for (int i = 0; i < b->count; ++i) {
    gco_slot& s = b->slots[i];
    if (!live_of(s, GCO_DIMENSION2) || s.header->realm != 'm') continue;
    auto* dim = static_cast<gco::dimension2*>(s.record);
    if (!texts_flat(dim)) continue;
    s.header->realm = 'd';
    s.header->realm_id = d->number;
    move_dimension_to_drawing(b, drawing_slot, vs, i);
    log.head();
    progress_read("   %s entity id %d converted from model mode to draw mode\n",
                  dim->dim_type == 9 ? "Text" : "Dimension", i);
  }
}

// The nine matrix terms must agree within 1e-6 but the three position terms only within 1e-4. Two
// instances 5e-5 apart are therefore the same, while a matrix term differing by 5e-5 keeps them
// apart. Both slots must be live dittos.
bool same_instance(const gco_slot& a, const gco_slot& b) {
  const auto* p = static_cast<const gco::ditto*>(a.record);
  const auto* q = static_cast<const gco::ditto*>(b.record);
  if (p->detail_id != q->detail_id || a.header->realm_id != b.header->realm_id) return false;
  if (!near(p->scale, q->scale, 1e-6)) return false;
  for (int k = 0; k < 9; ++k)
    if (!near(p->transform[k], q->transform[k], 1e-6)) return false;
  for (int k = 9; k < 12; ++k)
    if (!near(p->transform[k], q->transform[k], 1e-4)) return false;
  return true;
}

// The instance in the lowest slot survives and later ones are compared with it. A removed instance
// leaves -1 in the chain so that it is not looked at again: with slots 4, 9 and 12, where 12
// repeats 4, the chain ends as 4, 9, -1.
void remove_duplicate_instances(gco_block* b, cleanup_log& log) {
  std::vector<int> chain;
  for (int i = 0; i < b->count; ++i)
    if (live_of(b->slots[i], GCO_DITTO)) chain.push_back(i);
  for (size_t k = 0; k < chain.size(); ++k) {
    if (chain[k] < 0) continue;
    const gco_slot& kept = b->slots[chain[k]];
    for (size_t j = k + 1; j < chain.size(); ++j) {
      if (chain[j] < 0 || !same_instance(kept, b->slots[chain[j]])) continue;
      gco_slot& dup = b->slots[chain[j]];
      log.head();
      progress_warn("   Warning - Duplicate figure instance located and deleted\n");
      progress_warn("      Instance with id %d, miptr %d is duplicate of id %d, miptr %d\n", chain[j], dup.id,
                    chain[k], kept.id);
      auto* rec = static_cast<gco::ditto*>(dup.record);
      free_ditto(&rec);
      dup.record = nullptr;
      dup.header->type = 0;
      dup.id = GCO_SLOT_UNUSED;
      chain[j] = -1;
    }
  }
  for (int i : chain)
    if (i >= 0) b->slots[i].second_id = -1;
}

void clear_hlr_graphics(gco_block* b, cleanup_log& log) {
  std::vector<int> views;
  bool listed = false;
  for (int i = 0; i < b->count; ++i) {
    gco_slot& s = b->slots[i];
    if (!live(s) || (s.header->type != GCO_BSOLID && s.header->type != GCO_OSOLID)) continue;
    // The view list is built at the first solid, so a block without solids skips that scan. A flag
    // records this rather than an empty list, which would cause a rescan for every solid in a
    // block without views.
    if (!listed) {
      listed = true;
      for (int j = 0; j < b->count; ++j)
        if (live_of(b->slots[j], GCO_VIEW)) views.push_back(j);
    }
    if (solid_hlr_in_views(b, i, static_cast<int>(views.size()), views.data()) == 1) {
      log.head();
      progress_warn("   Warning - entity with id %d, miptr %d, has had HLR graphics cleared\n", i, b->slots[i].id);
    }
  }
  for (int i = 0; i < b->count; ++i) b->slots[i].second_id = -1;
}

}  // namespace

int kwq_options_cleanup(gco_block* block) {
  if (!block) return -1;
  cleanup_log log;
  const double f = run_options.units_factor;
  // The tolerance shrinks as the factor grows: 25.4 gives about 3.9e-6, and 0.001 gives 0.1. A
  // zero, negative or tiny factor falls back to 1e-4, which also avoids a division by zero.
  const double tol = f > 1e-4 ? 1e-4 / f : 1e-4;
  remove_orphans(block);
  int last = -1;
  const int kept = remove_empty_drawings(block, log, &last);
  // Edges go first: a deleted edge no longer protects its curve, so the next pass can remove a
  // short string that was left behind.
  delete_null_edges(block, tol, log);
  delete_null_lines(block, tol, log);
  int frame_view = -1;
  // The frame view is named only when a single drawing with a single view leaves no doubt which
  // one is meant; otherwise -1 is passed on.
  if (kept == 1) {
    auto* d = static_cast<gco::drawing*>(block->slots[last].record);
    if (d->view_count == 1 && d->view_ids) frame_view = d->view_ids[0];
  }
  recognise_kwq_frames(block, frame_view);
  // Frame recognition may have grown the block: the drawing is found again by slot.
  if (kept == 1 && !read_options.single_draw && live_of(block->slots[last], GCO_DRAWING))
    model_to_draw(block, last, log);
  // Views named with '&' are cleared here, ahead of the view list that the hidden-line pass builds
  // next.
  draw_scale_entities(block);
  clear_hlr_graphics(block, log);
  remove_duplicate_instances(block, log);
  mark_dims_through_circle_centres(block);
  // A failed split is reported through read_status alone; the function still returns 0.
  if (split_drawings_at_frames(block) != 0) run_status.read_status = 1;
  if (log.headed) progress_info("End of KWQ Options Data Cleanup\n");
  return 0;
}

int surfaces_to_open_solids(gco_block* block) {
  if (!block) return 0;
  // The count is fixed at the start, so entities added by the conversion are not visited
  // themselves.
  const int n = block->count;
  for (int i = 0; i < n; ++i) {
    const gco_slot& s = block->slots[i];
    if (!live(s) || s.header->subordinate != 'n') continue;
    if (s.header->type != GCO_PSURFACE && s.header->type != GCO_RSURFACE) continue;
    progress_debug("DEBUG : Processing surf (he_id = %d, gco id = %d (of %d))\n", s.id, i, block->count);
    // With capacity 1000 and 600 slots in use, 400 are free and the block is grown. Growth may
    // move the slots, so `s` is not used below this line. If it fails, the surface is skipped.
    if (block->capacity - block->count < 500 && grow_gco_block(block, 500) != 0) continue;
    int solid = -1;
    int next = block->count;
    if (create_sheet_from_surface(block, i, &solid, &next) != 0) continue;
    progress_debug("INFO : Surface (he_id = %d, gco id = %d) converted to opensol (gco id %d)\n", block->slots[i].id,
                   i, solid);
    // The count takes over the new end only after success; a failed conversion leaves it where it
    // was.
    block->count = next;
  }
  return 0;
}

int brep_wireframe_edges(gco_block* block) {
  if (!block) return 0;
  const char* env = std::getenv("QV_WIREFRAME_LAYER");
  // Whether the variable is present is kept apart from its value, because 0 is itself a layer
  // number.
  const bool set = env != nullptr;
  const int layer = set ? std::atoi(env) : 0;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!live(s) || (s.header->type != GCO_BSOLID && s.header->type != GCO_OSOLID)) continue;
    progress_debug("DEBUG : Processing brep (he_id = %d, gco id = %d)\n", s.id, i);
    // These starting values describe an empty range, and the range is inclusive at both ends.
    int low = 0, high = -1;
    if (get_brep_id_range(block, i, &low, &high) != 0) continue;
    for (int j = low; j <= high && j < block->count; ++j) {
      gco_slot& c = block->slots[j];
      if (!live(c)) continue;
      const int t = c.header->type;
      if (t != GCO_CONIC && t != GCO_STRING && t != GCO_PCURVE) continue;
      c.header->subordinate = 'n';
      if (set) c.header->layer = layer;
    }
  }
  return 0;
}

int kwq_read_referenced_entities(gco_block* block, int slot, int* map, int map_size) {
  gco_slot* s = gco_slot_at(block, slot);
  if (!s || !live(*s) || !map || map_size <= 0) return 0;
  // The numbers are copied out before anything is read, because reading may grow the block and
  // leave `s` and its record pointers stale.
  std::vector<int> numbers;
  if (s->header->type == GCO_DIMENSION2) {
    const auto* d = static_cast<const gco::dimension2*>(s->record);
    if (d->associative == 'y' && d->datum)
      for (int k = 0; k < d->ndatum; ++k)
        if (d->datum[k]) numbers.push_back(d->datum[k]->he_id);
  } else if (s->header->type == GCO_XHATCH) {
    const auto* h = static_cast<const gco::xhatch*>(s->record);
    for (int k = 0; h->ent_list && k < h->nents; ++k) numbers.push_back(h->ent_list[k]);
  }
  if (numbers.empty()) return 0;
  // The reader works on a vector, so the caller's plain array is copied in here and copied back at
  // the end.
  std::vector<int> work(map, map + map_size);
  int result = 0;
  for (int n : numbers) {
    // Numbers outside the map are ignored. A number listed twice is read once, since its entry is
    // no longer 0 the second time.
    if (n < 0 || n >= map_size || work[static_cast<size_t>(n)] != 0) continue;
    if (rd_referenced_entity_4x(block, n, work, nullptr) != 0) result = -1;
  }
  // The copy back also happens after a failure, so entities that were read stay known to the
  // caller.
  for (int k = 0; k < map_size && k < static_cast<int>(work.size()); ++k) map[k] = work[static_cast<size_t>(k)];
  return result;
}
