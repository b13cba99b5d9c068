#pragma once
// Services of B-rep checking and repair that the entity report calls. That subsystem lives
// in a higher layer and installs its routines here at start-up; until then analysis and
// simplification report "not available in this build" in the run log and fail.

#include "gco/block.h"

struct check_services_hooks {
  int (*analyse_gco_block)(gco_block* block, double width_tol, int gco_id) = nullptr;
  int (*simplify_gco_block)(gco_block* block, double face_tol, double edge_tol) = nullptr;
};

// Installs the routines (copied); null restores the stand-ins.
void install_check_services(const check_services_hooks* hooks);

// Surface and solid analysis of the block (gco_id -1) or of one entity, written to the run
// log; width_tol in model units. 0, or -1. The block is passed whole: checking may grow it.
int analyse_gco_block(gco_block* block, double width_tol, int gco_id);
// Simplifies the B-rep solids of the block under the face simplification level and the
// edge switch of the run options. The number of entities simplified, 0 for none, a
// negative value on error.
int simplify_gco_block(gco_block* block, double face_tol, double edge_tol);
// The highest GCO id of the B-rep or open solid and what it references (its own id, faces,
// surfaces, edges, curves, vertices, lone vertices); -1 when the slot holds no such solid
// or an id lies outside the block (reported).
int get_solid_max_id(gco_block* block, int solid_id);
