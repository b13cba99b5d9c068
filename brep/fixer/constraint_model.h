#pragma once
// The solid fixer's constraint model: one constraint_set per face of the solid (indexed by
// face index, the face's position in face_data), holding the face's constraints and the
// before/after relations that order the solving of a group of tangent faces.
//
// A constraint_set holds face constraints first (entries 0 to fconstraint - 1, one per
// neighbouring face met across a tangent edge) and point constraints after them
// (pconstraint = nconstraint - fconstraint). Relations are recorded on both sides at once:
// "B is after A" appends A to B's before_list and B to A's after_list.
//
// Entry kinds (type): face constraints 0 (no usable relation), 1-7, 10-14 by the surface
// relation the pair matcher finds, 12 and 13 also made by the flat-pair ordering rules;
// point constraints 9 (vertex not yet resolved) and 8 (resolved: the face's surface must
// pass through the vertex). A point constraint's surf_gco_id is the vertex's gco id and
// its face_id the vertex's index in vertex_data.
//
// Arrays are vectors sized to the room the matcher asks for; the routines below grow them
// (new entries zeroed) when a rule needs more, so no write ever runs past them.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

struct constraint_entry {
  int type = 0;         // kind code (above)
  int surf_gco_id = 0;  // neighbour's surface; the vertex gco id for kinds 8 and 9
  int face_id = 0;      // neighbour's face index; the vertex index for kinds 8 and 9
  int iso_type = 0;     // how the shared edge lies on this face; for 8/9 the state 0, 1, 3
  double value1 = 0.0;  // kind 8: gco id of the edge curve carrying the vertex
  double value2 = 0.0;  // kind 8: surface gco id of the third defining face
  double value3 = 0.0;  // psurface faces: the edge's iso form on the neighbour
  double org[3] = {0.0, 0.0, 0.0};
  double vec[3] = {0.0, 0.0, 0.0};
};

struct constraint_set {
  int surf_gco_id = 0;
  int nconstraint = 0;
  int fconstraint = 0;
  int pconstraint = 0;
  std::vector<constraint_entry> constraints;  // room; the first nconstraint are in use
  int nbefore = 0;
  int nafter = 0;
  std::vector<int> before_list;  // face indices solved before this face
  std::vector<int> after_list;   // face indices solved after this face
};

// One set per face, indexed by face index; lives for one constraint stage.
using constraint_table = std::vector<constraint_set>;

// Kind of a face's surface (entity type of its slot), -1 for a missing one.
int fixer_surface_type(gco_block* block, int surf_gco_id);

// [out] table: one set per face; surf_gco_id the surface of each face's record (-1 when the
// face record is missing), everything else zero and empty. Returns 0.
int create_constraint_table(gco_block* block, const std::vector<face_data>& faces,
                            constraint_table* table);
// Frees every set's arrays and empties the table.
void free_constraint_table(constraint_table* table);

// Gives the set room for `room` entries in each of its three arrays (zeroed; existing
// entries kept; never shrinks). Returns 0; -1 for a negative room.
int alloc_constraint_set(constraint_set* set, int room);

// A new zeroed face constraint placed after the last face constraint; the point
// constraints move up one place; nconstraint and fconstraint grow by one (room grows when
// needed). Returns its position.
int add_face_constraint(constraint_set* set);
// A new zeroed point constraint after all entries; nconstraint and pconstraint grow by
// one. Returns its position.
int add_point_constraint(constraint_set* set);
// Removes face constraint pos (0 <= pos < fconstraint): every following entry, point
// constraints included, moves down one place. Returns 0; -1 for a position out of range.
int delete_face_constraint(constraint_set* set, int pos);

// Position of the set's first face constraint whose face_id is face, or -1.
int find_constraint_to(const constraint_set& set, int face);
// 1 when face stands among the first nbefore / nafter entries of the lists, else 0.
int in_before_list(const constraint_set& set, int face);
int in_after_list(const constraint_set& set, int face);

// Records that `second` is after `first`, with no test (lists grow when needed). Returns
// 0; -1 for a face index outside the table.
int record_after(constraint_table* table, int first, int second);
// [out] *result: 1 when a is b or a can be reached from b through before_list chains
// (depth first, each face visited once, so a cycle in the lists ends the search), else 0.
// Returns 0; -1 (result 0) for a face index outside the table.
int precedes(const constraint_table& table, int a, int b, int* result);
// Records that `second` is after `first` and returns 0; returns -1 and records nothing
// when `second` precedes `first` or `first` is already in second's before_list.
int add_after(constraint_table* table, int first, int second);

// The pair matcher's entry, built with the surface-pair classifiers: fills the
// constraint_set of the face (gco id face_gco_id, record `face`) and appends the faces it
// meets to face_group (room for nfaces entries), raising *group_count. Returns 0.
int match_face_neighbours(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                          std::vector<face_data>* faces, int nfaces, const face_data& face,
                          int* face_group, int* group_count);
