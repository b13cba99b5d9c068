#pragma once
// Traced facet outlines stored as facet polygons of the face's facet_point_store, with the
// normal of their grid triangle, oriented by the face sense, and with the boundary loops
// that lie wholly inside the triangle and the outline as holes. An outline is a list of
// catids in path order (counter-clockwise in (u, v)). Loop lists: per loop its count, then
// its catids.

#include <vector>

#include "brep/facet/facet_work.h"
#include "brep/facet/grid_cells.h"

// Where each num's records lie in an index of grid intersections by num: positions first[v - lo] up to
// first[v - lo + 1] for num v from lo on; empty when not made.
struct num_ranges {
  int lo = 0;
  std::vector<int> first;
};

// The path being traced in one grid triangle (see facet_trace.h).
struct trace_ctx {
  int start = 0;                // node number (i*nv + j)*3 of the path's first node
  int steps[4] = {0, 0, 0, 0};  // step code per side; 0 ends the path
  int sense = 1;                // face sense, +1 or -1
  int nuvals = 0;
  int nvvals = 0;
  int n_isect = 0;
  int n_snapped = 0;
  int nbpts = 0;
  int start_catid = -1;         // catid at which the outline being traced starts
  int sorted = 0;               // 1 when index is valid
  std::vector<int> index;       // intersection indices sorted by num
  num_ranges ranges;            // each num's part of index
};

// Appends one polygon of one loop: the catids in order for sense > 0, reversed otherwise,
// normal times sense. Fewer than three catids store nothing. Returns 0; -1 when the polygon
// array cannot grow (after grow_facet_polygons' messages; store unchanged).
int add_facet_polygon(const int* catids, int count, const double* normal, int sense,
                      facet_point_store* store);
// As add_facet_polygon for a list of nloops loops (list length len); for sense <= 0 each
// loop is reversed (counts stay first). Returns 0; -1 when the array cannot grow or the
// list is shorter than its counts (store unchanged).
int add_holed_facet_polygon(int nloops, const int* list, int len, const double* normal,
                            int sense, facet_point_store* store);

// The outline's points (x, y, z of each catid) as ((P - origin).axis1, (P - origin).axis2),
// the first repeated at the end. [out] *out (2 (count + 1) values). Returns 0; -1 for a
// catid outside the store's points (out untouched).
int project_facet_outline(const facet_point_store& store, const int* catids, int count,
                          const double* origin, const double* axis1, const double* axis2,
                          std::vector<double>* out);
// 1 when the point of catid, projected as the outline, lies inside the projected outline
// of count points (crossing counts on both sides odd; runs of vertices within 1e-4 of its
// height count as one vertex); else 0 (also for a catid outside the store).
int point_in_facet_outline(const std::vector<double>& outline, int count,
                           const facet_point_store& store, const double* origin,
                           const double* axis1, const double* axis2, int catid);

// Stores a closed outline of the path's triangle: normal of that triangle from cells
// (grid_cells.h layout), holes when lists.single_facet is 2 (later boundary loops all of
// whose points have the path's facet number and whose first point lies inside the
// outline). An outline pinched at a catid it holds twice gives each loop cut off there that
// turns as the whole outline does a polygon of its own (one turning the other way, a hole
// touching the path, stays in it). flags: loop-start flags of the ctx.nbpts boundary points
// (negative at a loop's first point). Returns 0 (also when fewer than three catids store
// nothing); -1 when the polygon cannot be stored (store unchanged).
int emit_traced_facet(const trace_ctx& ctx, const std::vector<int>& outline,
                      const std::vector<double>& cells, const boundary_point_lists& lists,
                      const int* flags, facet_point_store* store);
