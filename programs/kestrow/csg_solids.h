#pragma once
// A GCO CSG solid's history into kernel bodies: operands built as bodies, then the
// operations run in order on bodies or earlier results through the body-set booleans.

#include <vector>

#include "gco/block.h"
#include "programs/kestrow/details_dittos.h"

// Bodies of each operation of a history: result[k] those of operation k (0-based).
struct csg_results {
  std::vector<std::vector<int>> bodies;
  std::vector<char> done;  // 1 once operation k has a result
};

// Writes CSG solid gco_id. With csgfix its primitives are tidied first; with csg_prep its
// tools are grown by csg_prep_tol (heal_csg_solid), the records changed in place for the
// rest of the write. [out] *bodies the result of the last operation run. 0, or the failure
// code of the first failing operation (-1).
int wr_csg_solid_ps(gco_block* block, int gco_id, std::vector<int>* bodies);

// Runs operation k (0-based) with its built operands op[0] code, op[1], op[2] (kernel tags,
// negative -j the result of operation j, 0 none, -1 failed). split_surface_id: the GCO id of
// the sheet operand's surface, or -1. 0 or -1; on failure results->bodies[k] holds the
// input bodies.
int do_csg_operation_ps(int k, const int op[3], gco_block* block, int split_surface_id,
                        csg_results* results);

// Frees the result lists of every operation but the last used (last, 0-based).
void free_csg_results(csg_results* results, int last);

// Builds every operand of CSG solid gco_id that is a ditto into one kernel list (or the macro
// assembly when its bodies cannot be united), stored in the ditto slot's second id. scale and
// matrix (3 x 3 by rows) are those of the enclosing dittos. 0, or -1 when a ditto operand
// cannot be built.
int process_csg_macros_ps(gco_block* block, int gco_id, double scale, const double matrix[9],
                          ps_detail_cache* cache, ps_ditto_table* dittos);

// Unites the bodies of macro assembly `assembly` (deleted) where they meet. [out] *list a
// list of the bodies left. 0 or -1.
int unite_macro_assembly_ps(int assembly, int* list);
