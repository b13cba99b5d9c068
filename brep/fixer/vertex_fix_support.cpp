// Shared reads of the vertex fixes.

#include "brep/fixer/vertex_fix_support.h"

#include "gco/records/psurface.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/surface_projection.h"

// Reads a vertex or a slot's edge from the tables and projects points onto surfaces, reporting a
// bad id, slot or projection by a null or non-zero result. The normal read is built on the
// projection, and the edge count on the slot read.
gco::vertex* fix_vertex_record(gco_block* block, int vertex_id) {
  return gco_record_of<gco::vertex>(block, vertex_id, GCO_VERTEX);
}

int fix_project(gco_block* block, int surf, const double p[3], double tol, int fresh,
                double result[9], double uv[2]) {
  if (fresh) {
    uv[0] = 0.0;
    uv[1] = 0.0;
  }
  // A fresh call overwrites uv with zeros, so a caller's guess counts only with fresh 0.
  return project_point_to_surface(p, block, surf, tol, fresh ? 0 : 1, fresh ? 1 : 0, result, uv);
}

int fix_foot_normal(gco_block* block, int surf, const double p[3], double tol, int fresh,
                    double foot[3], double n[3], double uv[2]) {
  double r[9];
  if (fix_project(block, surf, p, tol, fresh, r, uv) != 0) return -1;
  // The foot is copied only after the normal succeeds, so on -1 foot is untouched though uv may
  // have changed.
  if (vec_unit_cross(r + 3, r + 6, n, tol) != 0) return -1;
  foot[0] = r[0];
  foot[1] = r[1];
  foot[2] = r[2];
  return 0;
}

const edge_data* vertex_slot_edge(const vertex_data& v, int k, const std::vector<edge_data>& edges) {
  if (k < 0 || k >= v.nsurf || k >= (int)v.edges.size()) return nullptr;
  int e = v.edges[k];
  if (e < 0 || e >= (int)edges.size()) return nullptr;
  return &edges[e];
}

void count_vertex_edge_kinds(const vertex_data& v, const std::vector<edge_data>& edges,
                             int* ninter, int* nmixed) {
  *ninter = 0;
  *nmixed = 0;
  for (int k = 0; k < v.nsurf; ++k) {
    const edge_data* e = vertex_slot_edge(v, k, edges);
    // Empty slots count as neither kind.
    if (!e) continue;
    if (e->type == 2) ++*ninter;
    if (e->type == 3) ++*nmixed;
  }
}

int fix_is_psurface(gco_block* block, int surf) { return gco_slot_type(block, surf) == GCO_PSURFACE; }
