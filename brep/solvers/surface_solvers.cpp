// Stand-ins of the surface solvers until they are built.

#include "brep/solvers/surface_solvers.h"

#include "framework/run_log.h"

namespace {

// Nothing before the face: nothing to solve.
bool nothing_needed(const constraint_table* table, int face) {
  return !table || face < 0 || face >= (int)table->size() || (*table)[face].nbefore <= 0;
}

int not_available(const char* routine) {
  progress_error("%s not available in this build\n", routine);
  return -1;
}

}  // namespace

int srev_solver(gco_block*, int face, constraint_table* table, std::vector<face_data>*,
                std::vector<edge_data>*, std::vector<vertex_data>*, double, double) {
  if (nothing_needed(table, face)) return 0;
  return not_available("srev_solver");
}

int tcyl_solver(gco_block*, int face, constraint_table* table, std::vector<face_data>*,
                std::vector<edge_data>*, std::vector<vertex_data>*, double, double) {
  if (nothing_needed(table, face)) return 0;
  return not_available("tcyl_solver");
}

int plane_solver(gco_block*, int face, constraint_table* table, std::vector<face_data>*,
                 std::vector<edge_data>*, std::vector<vertex_data>*) {
  if (nothing_needed(table, face)) return 0;
  return not_available("plane_solver");
}

int psurf_edge_fixer(gco_block*, int, constraint_table*, std::vector<face_data>*,
                     std::vector<edge_data>*, std::vector<vertex_data>*, double) {
  return not_available("psurf_edge_fixer");
}
