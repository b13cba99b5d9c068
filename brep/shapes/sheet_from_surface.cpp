// One-face sheets of open surfaces.

#include "brep/shapes/sheet_from_surface.h"

#include <cstdint>

#include "brep/faces/closed_surface_sheets.h"
#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_length.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// A side curve shorter than this gets no edge (absolute, like the pole test of the
// closed sheets).
constexpr double kShortSide = 0.001;

// Room for slot id, and that slot empty.
bool slot_ready(gco_block* block, int id) {
  // Growing may move the slot array, so slot pointers held by a caller are stale afterwards. With
  // capacity 8, id 10 asks for 3 more slots.
  if (id < 0) return false;
  if (id >= block->capacity && grow_gco_block(block, id + 1 - block->capacity) != 0) return false;
  if (id >= block->capacity) return false;
  const gco_slot& s = block->slots[id];
  return !s.header && !s.record && !s.rels && !s.attrs;
}

// Frees a record of a type that has no slot yet.
void free_loose_record(int type, void* record) {
  // Freeing goes by the type in a header, so the record is lent a temporary slot with one.
  gco_slot tmp;
  tmp.header = create_entity_header(601, type);
  tmp.record = record;
  free_gco_data(&tmp, 0);
  free_entity_header(&tmp.header);
}

// Puts record with its header into the empty slot id, or frees the record.
int place(gco_block* block, int id, int type, int layer, char last, void* record, int slot_id) {
  // Takes ownership of record whether it succeeds or not. A null record counts as failure, which
  // lets callers pass the result of a create call directly.
  if (!record) return -1;
  if (!slot_ready(block, id)) {
    free_loose_record(type, record);
    return -1;
  }
  entity_header* h = create_entity_header(600, type, layer, 'm', 'y', 'y', last);
  if (!h) {
    free_loose_record(type, record);
    return -1;
  }
  gco_slot& s = block->slots[id];
  s.header = h;
  s.record = record;
  s.id = slot_id;
  s.second_id = -1;
  // The count is only raised here, since id may lie below slots already in use.
  if (block->count < id + 1) block->count = id + 1;
  return 0;
}

// Resetting the slot after the delete makes slot_ready accept it again.
void empty_slot(gco_block* block, int id) {
  delete_gco_entity(block->slots, id);
  block->slots[id] = gco_slot{};
}

// Frees the slots entry .. end - 1 (all made here) and puts the counters back.
int roll_back(gco_block* block, int entry, int end, int count_before, int* next_id) {
  // Stops at capacity because the step that failed may have been the growth itself. The result is
  // -1 throughout, so callers can return this call directly.
  for (int id = entry; id < end && id < block->capacity; ++id) empty_slot(block, id);
  block->count = count_before;
  *next_id = entry;
  return -1;
}

}  // namespace

// Closed surfaces go to the closed-sheet routine; others are built here in consecutive slots: side
// curves, edges, vertices, solid, face. The ids are worked out ahead because the records refer to
// one another. After each record *next_id moves on, so it also marks how far a roll-back must
// reach.
int create_sheet_from_surface(gco_block* block, int surface_id, int* solid_id, int* next_id) {
  if (!block || !solid_id || !next_id || *next_id < 0) return -1;
  gco_slot* surf = gco_slot_at(block, surface_id);
  if (!surf || !surf->header || !surf->record) return -1;
  const int entry = *next_id;
  const int count_before = block->count;
  // Slots from the counter on must be free: the roll-back frees what lies there.
  if (entry < block->count && !slot_ready(block, entry)) return -1;

  int uclosed = 0, vclosed = 0;
  double box[4] = {0, 0, 1, 1};
  if (check_surface_closed(block, surface_id, &uclosed, &vclosed, box) == 0) {
    // Nonzero flags count as one whatever their value; a sum of 0 falls through to the open case.
    const int closed = (uclosed != 0) + (vclosed != 0);
    if (closed == 1 || closed == 2) {
      if (create_sheet_from_closed_surface(block, surface_id, uclosed, vclosed, box, solid_id,
                                           next_id) != 0)
        return roll_back(block, entry, *next_id, count_before, next_id);
      return 0;
    }
  }

  // Read now, because placing slots can move the array and leave surf dangling.
  const int layer = surf->header->layer;
  const int surf_slot_id = surf->id;
  const double uf = run_options.units_factor;
  // A units factor near zero would blow the tolerance up, so the plain 0.001 is used instead.
  const double tol = uf > 1e-6 ? 0.001 / uf : 0.001;
  int ucode = 0, vcode = 0;
  double range_box[4] = {0, 0, 1, 1};
  get_surface_range_tol(block, surface_id, tol, &ucode, &vcode, range_box);

  // In the range codes, 1 marks the low side of a direction as collapsed, 2 the high side and 3
  // both.
  struct side_rule {
    int direction;
    double value;
    bool collapsed;
    bool reversed;
  };
  // The order goes once round the parameter box. The last two sides are reversed so that the four
  // curves run head to tail.
  const side_rule sides[4] = {
      {2, 0.0, vcode == 1 || vcode == 3, false},
      {1, 1.0, ucode == 2 || ucode == 3, false},
      {2, 1.0, vcode == 2 || vcode == 3, true},
      {1, 0.0, ucode == 1 || ucode == 3, true},
  };
  int curve_of[4] = {-1, -1, -1, -1};
  double start[4][3] = {};
  int g = 0;
  for (int k = 0; k < 4; ++k) {
    if (sides[k].collapsed) continue;
    int type = 0;
    void* curve = nullptr;
    if (get_surface_iso_curve(block, surface_id, sides[k].direction, sides[k].value, 1, &type,
                              &curve) != 0)
      return roll_back(block, entry, *next_id, count_before, next_id);
    // *next_id advances only once the curve is kept. Until then a failure passes id when the slot
    // is still empty and id + 1 when it is filled.
    const int id = *next_id;
    if (place(block, id, type, layer, 'g', curve, surf_slot_id) != 0)
      return roll_back(block, entry, id, count_before, next_id);
    double length = 0.0;
    if (get_curve_length(block, id, &length) != 0)
      return roll_back(block, entry, id + 1, count_before, next_id);
    if (length < kShortSide) {
      // The slot is taken again by the next side.
      empty_slot(block, id);
      // Takes back what place added, but never goes below the count on entry. With 10 slots at the
      // start and a short curve in slot 11, the count returns from 12 to 11.
      block->count = id > count_before ? id : count_before;
      continue;
    }
    // Must come before the evaluation, so that parameter 0 is the start in loop direction and
    // gives the vertex position.
    if (sides[k].reversed) reverse_curve(&block->slots[id]);
    const double t0 = 0.0;
    if (eval_gco_curve(block, id, 1, &t0, 1, start[k]) != 0)
      return roll_back(block, entry, id + 1, count_before, next_id);
    curve_of[k] = id;
    ++g;
    *next_id = id + 1;
  }

  // g is the number of sides kept. With g = 3 and the next slot 103, edges take 103 to 105,
  // vertices 106 to 108, the solid 109 and the face 110.
  const int first_edge = *next_id;
  const int first_vertex = first_edge + g;
  const int solid = first_vertex + g;
  const int face = solid + 1;
  int edge_of[4] = {0, 0, 0, 0};
  int rank = 0;
  for (int k = 0; k < 4; ++k)
    if (curve_of[k] >= 0) edge_of[k] = first_edge + rank++;

  rank = 0;
  for (int k = 0; k < 4; ++k) {
    if (curve_of[k] < 0) continue;
    const int32_t faces[2] = {face, -1};
    // Ranks count kept sides only, so a collapsed side is bridged: the edge before it ends at the
    // vertex where the next kept edge starts. The modulus joins the last edge to the first vertex;
    // with g = 1 both ends are the same vertex.
    const int32_t verts[2] = {first_vertex + rank, first_vertex + (rank + 1) % g};
    if (place(block, edge_of[k], GCO_EDGE, layer, 'g',
              create_edge(2200, curve_of[k], 1, faces, verts), surf_slot_id) != 0)
      return roll_back(block, entry, *next_id, count_before, next_id);
    *next_id = edge_of[k] + 1;
    ++rank;
  }
  rank = 0;
  for (int k = 0; k < 4; ++k) {
    if (curve_of[k] < 0) continue;
    // The edge leaving the vertex, then the one arriving. Adding g - 1 instead of subtracting 1
    // keeps the index non-negative: for g = 3, rank 0 pairs with edge 2.
    const int32_t list[2] = {first_edge + rank, first_edge + (rank + g - 1) % g};
    const int v = first_vertex + rank;
    if (place(block, v, GCO_VERTEX, layer, 'g', create_vertex(2300, start[k], solid, 2, list),
              surf_slot_id) != 0)
      return roll_back(block, entry, *next_id, count_before, next_id);
    *next_id = v + 1;
    ++rank;
  }

  const int32_t nfaces[1] = {1};
  const int32_t faceids[1] = {face};
  if (place(block, solid, GCO_OSOLID, layer, 'n', create_bsolid(2400, 1, 1, nfaces, faceids),
            surf_slot_id) != 0)
    return roll_back(block, entry, *next_id, count_before, next_id);
  *next_id = solid + 1;

  double pbox[4] = {0, 0, 1, 1};
  get_surface_param_box(block, surface_id, pbox);
  // All forward, as the reversed sides already had their curves turned round.
  const int dirs[4] = {1, 1, 1, 1};
  // The edges already name solid + 1 as their face, and *next_id stands at that slot now, so
  // nothing may be placed in between. With the default box the four bounds arrive as 0, 1, 0, 1.
  if (create_box_face(block, solid, surface_id, edge_of, dirs, pbox[0], pbox[2], pbox[1], pbox[3],
                      next_id) != 0)
    return roll_back(block, entry, *next_id, count_before, next_id);

  // Attribute and relation copies last, so a failure above has nothing of them to undo.
  surf = &block->slots[surface_id];  // the slot array may have moved
  gco_slot& sol_slot = block->slots[solid];
  if (surf->attrs && !(sol_slot.attrs = copy_attributes(&surf->attrs)))
    return roll_back(block, entry, *next_id, count_before, next_id);
  if (surf->rels && !(sol_slot.rels = copy_relations(&surf->rels)))
    return roll_back(block, entry, *next_id, count_before, next_id);
  // The surface is marked only after the last step that can fail, so roll_back has no change to it
  // to undo.
  surf->header->subordinate = 'g';
  *solid_id = solid;
  return 0;
}
