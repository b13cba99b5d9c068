#pragma once
// What a face split changes outside its new slots, kept so that a failed split can put the
// block back: the face's own record (held aside until the split is committed), the face
// links of the edges it touches, and the lengths of the vertex edge lists it appends to.
// New entities go into slots from `first_new` on (they are emptied again on a failure, and
// the caller's top still covers them).

#include <vector>

#include "gco/block.h"
#include "gco/records/face.h"

struct split_undo {
  gco_block* block = nullptr;
  int face_id = 0;
  gco::face* old_face = nullptr;  // the face's record as it was, owned until commit/rollback
  int first_new = 0;              // first slot id that the split may fill
  int top = 0;                    // highest slot id written + 1 (kept by the split)
  std::vector<int> reused;        // slots below first_new that the split filled
  struct edge_links {
    int id, nface, f0, f1;
  };
  std::vector<edge_links> edges;
  struct vertex_count {
    int id, ncurves;
  };
  std::vector<vertex_count> vertices;
};

// Starts a split of the face: takes its record out of the slot into u->old_face (the slot
// keeps a null record until a new face goes in) and notes the face links of every edge of its
// uses. Returns 0; -1 (nothing changed) when face_id holds no face.
int split_undo_begin(split_undo* u, gco_block* block, int face_id, int first_new);
// Notes an edge's face links before the split changes them (first call per edge counts).
void split_undo_edge(split_undo* u, int edge_id);
// Notes a vertex's edge count before an edge is appended to it (first call counts).
void split_undo_vertex(split_undo* u, int vertex_id);
// Notes a slot the split writes (raises u->top; a slot below first_new is remembered).
void split_undo_slot(split_undo* u, int id);
// Failure: the face's slot gets its old record back (a record put there is freed), the new
// slots are emptied (id -1, header type 0), edge links and vertex edge counts are restored.
void split_undo_rollback(split_undo* u);
// Success: the old record is released.
void split_undo_commit(split_undo* u);

// Puts a new record of the type into slot id (the block grows when it must; what an emptied
// slot still held is released) with a new header (mode 600, the layer given, 'm', 'y', 'y',
// 'g') and slot id slot_id, raises the block's count to cover it and notes the slot.
// Returns 0; -1 when there is no room or no header (the record is then freed by its type).
int split_place_record(split_undo* u, int id, int type, int layer, void* record, int slot_id);
// Layer (the header's integer field) of a slot; 0 without a header.
int split_slot_layer(gco_block* block, int id);
