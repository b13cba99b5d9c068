#pragma once
// GCO sketches with their dimensions and geometric constraints as NX sketches: the sketches
// of a primitive written before its feature, each dimension given its drafting preferences,
// associated with the NX objects of its datums and linked to the sketch's GCO expression,
// each geometric constraint created on its geometries. Entities a sketch names are written
// here when they have no NX object yet (and keep their 'g' usage); a GCO edge is found on
// the feature's bodies. Ids are checked against the block before use.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// Writes every sketch below count that has no NX object yet and names primitive prim_id.
// Returns 0.
int wr_primitive_sketches_ug(gco_block* block, int count, int prim_id, int n_bodies,
                             const tag_t* bodies);

// Writes sketch sketch_id: named by its TAG attribute, else "SKETCH_<gco id>"; its feature
// moved to the end of the part; dimensions, constraints, update, status report. [out]
// *sketch and the slot's second id: the NX sketch (0 after a failed initialisation). The
// status of its last sketch call. The work coordinate system is restored.
int wr_sketch_constrained_ug(gco_block* block, int count, int sketch_id, int n_bodies,
                             const tag_t* bodies, tag_t* sketch);

// The sketch's dimensions and geometric constraints in the active sketch. The status of the
// last call.
int wr_sketch_dimensions_ug(gco_block* block, int count, int sketch_id, tag_t sketch,
                            int n_bodies, const tag_t* bodies, double char_size);
int wr_sketch_constraints_ug(gco_block* block, int count, int sketch_id, tag_t sketch,
                             int n_bodies, const tag_t* bodies);

// Drafting preferences the next dimension takes (slots numbered from 1). 0 or -1 (the
// write status set).
int set_sketch_dim_prefs_ug(gco_block* block, int dim_id, double char_size);
// The sketch dimension's changes of the preference slots mpi[0..94], mpr[0..51] (slot n at
// index n - 1).
void sketch_dim_pref_changes(const gco::dimension2* dim, double char_size, int mpi[95],
                             double mpr[52]);

// Ties the expression of new dimensional constraint `constraint` to the GCO expression at
// position `position` of the sketch's dimensions: the GCO expression is deleted and the
// dimension's renamed and edited to it, or, when it cannot be deleted (in use), the
// dimension's edited to equal it. [out] *dimension: the dimension (0 none). The status of
// the last NX call.
int link_dimension_expression_ug(gco_block* block, int sketch_id, tag_t sketch, int position,
                                 tag_t constraint, tag_t* dimension);

// The NX edge of GCO edge edge_id: the one body edge the reference-edge search matches, on
// the first body that gives exactly one. owner_id is the dimension or constraint being
// written (its slot is borrowed during the search and put back). [out] *edge (0 none, with
// a warning). Returns 0.
int find_edge_tag_ug(gco_block* block, int count, int edge_id, int owner_id, int n_bodies,
                     const tag_t* bodies, tag_t* edge);

// Moves the sketch's feature after the part's last feature, unless it is last already or
// has children. The status of the last NX call.
int reorder_sketch_feature_ug(tag_t sketch);

// The dimension text preference group from the text (colour slot MPI 79, size slot MPR 33,
// tolerance type 0): change_drafting_text2_ug's result.
int sketch_drafting_text_ug(const gco::Gco_char_block2* text);
// The first 95 integer and 52 real drafting preference slots of the work part, asked and
// set (the other slots and the symbol texts kept). 0 or NX's status, reported.
int sketch_ask_drafting_prefs_ug(int mpi[95], double mpr[52]);
int sketch_set_drafting_prefs_ug(const int mpi[95], const double mpr[52]);
