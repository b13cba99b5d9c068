#pragma once
// Solver of a surface of revolution whose neighbour is another surface of revolution on
// the same axis with a different generator, the two meeting along an iso line.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Face `face` on srevolution S (gco id), constraint entry `item` (the neighbour an
// srevolution). The axis goes onto the neighbour's axis line keeping its sense; with
// iso_type 1 the generator moves so that its circle at the entry's value1 is the
// neighbour's circle at value2, with another iso type a straight generator takes the
// neighbour's radii along the axis; then the constraint edges become the circles
// (iso_type 1). iso_type 2 is the meridian axis fix (fix_srev_type4v_axis). The new axis
// and generator are made on copies and stored together. 0; -1 when the neighbour is not an
// srevolution or a step before the store fails (surface untouched), or when an edge re-fit
// fails or no constraint edge exists (surface changed, edges done before stay).
int srev_solver_type4(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices);
