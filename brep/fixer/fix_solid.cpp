/*
 * Repairs one solid through a chain of stages that share the face, edge and vertex lists collected
 * once at the start. The tables measured from those lists go stale as stages change the geometry,
 * so the vertex table is cleared and refilled before the first vertex fixes and at the start of
 * each pass. One status links the stages: after a failure the remaining fix stages are skipped,
 * and the pass loop finds zero vertices to check and ends after its first round. The pass loop is
 * the only place where edges and vertices are deleted, so their counts change there along with the
 * lists.
 */
#include "brep/fixer/fix_solid.h"

#include <algorithm>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/fixer/edge_fix.h"
#include "brep/fixer/fix_checks.h"
#include "brep/fixer/group_solve.h"
#include "brep/fixer/surface_prep.h"
#include "brep/fixer/vertex_fix_count.h"
#include "brep/fixer/vertex_fix_multi.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/slot_access.h"

namespace {

// The vertex table rebuilt from the geometry for the first nverts vertices.
int rebuild_vertex_table(gco_block* block, const std::vector<int>& vertex_ids, int nverts,
                         std::vector<vertex_data>* vertices) {
  // nverts can be smaller than the id list, since a failure sets it to 0 while the ids stay; the
  // copy is then empty.
  const std::vector<int> ids(vertex_ids.begin(), vertex_ids.begin() + nverts);
  return calc_vertex_tolerances(block, ids, vertices);
}

}  // namespace

int fix_solid(gco_block* block, int solid, double heal_tol, double fix_tol) {
  const int type = gco_slot_type(block, solid);
  if (type != GCO_BSOLID && type != GCO_OSOLID) return -1;
  set_fix_debug_from_environment();
  const double uf = run_options.units_factor;
  // With a units_factor of 10 the cap is 0.0001, so a heal_tol of 0.0005 is cut to 0.0001 and one
  // of 0.00002 stays. A factor of zero or less takes 0.001 instead of dividing.
  const double prep_tol = std::min(heal_tol, uf > 0.0 ? 0.001 / uf : 0.001);
  if (prepare_fix_surfaces(block, solid, prep_tol) != 0)
    progress_error("Error in fix processing for solid surfaces\n");

  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  collect_solid_topology(block, solid, &faces, &edge_ids, &vertex_ids);
  const int nfaces = (int)faces.size();
  int nedges = (int)edge_ids.size();
  int nverts = (int)vertex_ids.size();
  std::vector<edge_data> edges((size_t)nedges);
  std::vector<vertex_data> vertices;
  int status = 0;

  // The constraint stage sees the tables of the geometry as it came.
  if (calc_edge_tolerances(block, edge_ids, &edges) != 0) {
    nverts = 0;
  } else {
    status = rebuild_vertex_table(block, vertex_ids, nverts, &vertices);
    if (status == 0) status = build_vertex_edge_table(block, &vertices, &edges);
    if (status == 0)
      status = solve_face_groups(block, solid, heal_tol, fix_tol, &edges, &vertices, &faces, nfaces);
  }

  // The first vertex fixes: vertices rebuilt, edges as before the constraint stage.
  vertices.clear();
  if (status != 0) {
    nverts = 0;
  } else {
    status = rebuild_vertex_table(block, vertex_ids, nverts, &vertices);
    if (status == 0) status = build_vertex_edge_table(block, &vertices, &edges);
    if (status == 0)
      status = fix_multi_surface_vertices(block, fix_tol, heal_tol, nverts, nfaces, &vertices,
                                          &edges, &faces);
  }

  for (int pass = 1; pass <= 5; ++pass) {
    vertices.clear();
    if (status != 0) {
      nverts = 0;
    } else if (calc_edge_tolerances(block, edge_ids, &edges) != 0) {
      nverts = 0;
    } else {
      status = rebuild_vertex_table(block, vertex_ids, nverts, &vertices);
      if (status == 0) status = build_vertex_edge_table(block, &vertices, &edges);
      if (status == 0)
        status = fix_vertices_by_surface_count(block, fix_tol, nverts, nfaces, &vertices, &edges);
      if (status == 0) status = fix_solid_edges(block, fix_tol, vertices, edges);
    }
    if (fix_debug) progress_debug("Vertex and edge check - pass %d\n", pass);
    const int edge_check =
        status == 0 ? check_fix_edges(block, nedges, fix_tol, edge_ids, &edges) : 0;
    const int vertex_check = check_fix_vertices(block, fix_tol, nverts, &vertices, edges);
    // An edge check of -1 (an edge that could not be evaluated) does not ask for another pass; a
    // measured gap does. The verdict is taken before the deletion below, so the last pass still
    // deletes.
    const bool last = vertex_check == 0 && edge_check != 1;
    if (status == 0)
      delete_zero_length_edges(block, fix_tol, &nedges, &nverts, nfaces, &vertices, &edges, &faces,
                               &edge_ids, &vertex_ids);
    if (last) break;
  }
  // Gaps left open after the fifth pass do not show in the result.
  return status;
}
