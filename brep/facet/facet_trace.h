#pragma once
// Facet tracing across the parameter grid: every grid cell is split by its diagonal into
// two triangles, and each triangle's sides are walked counter-clockwise in (u, v). While a
// side runs inside the face the catids it passes go into an outline; where it leaves the
// face the outline follows the boundary until it meets the triangle's sides again. Each
// closed outline becomes a facet polygon of the store (facet_polygons.h).
//
// Positions on a path: side index plus the fraction along that side, 0 at the first node.
// Step codes (grid_path_step): 1 to (i+1, j), 2 to (i+1, j+1), 3 to (i, j+1), negative the
// reverse; the lower-right triangle of cell (i, j) is 1, 3, -2 from (i, j), the upper-left
// one 2, -1, -3. Node numbers are (i*nv + j)*3. Records, node states, cells and boundary
// lists are those of grid_intersections.h and grid_cells.h. Results: 0; -1 after a
// "Tracing error 20x" message (the outline being built is dropped, polygons stored before
// stay); -2 when a closed outline could not be stored.

#include <vector>

#include "brep/facet/facet_polygons.h"
#include "brep/facet/grid_intersections.h"

// One side of a path: the feature walked, its sign (+1 along the feature's own direction),
// the node reached and the side's (u, v) direction.
struct path_step {
  int feature = 0;
  int sign = 1;
  int next_node = 0;
  double dir[2] = {0.0, 0.0};
};

// The side from node number node with code (1..3, -1..-3). cells: grid_cells.h layout.
// [out] *step. Returns 0; -1 for code 0 or a side outside the grid (step untouched).
int grid_path_step(int node, int code, int nuvals, int nvvals, const std::vector<double>& cells,
                   path_step* step);

// How direction d leaves an intersection with to-next vector a and from-previous vector b
// (face to the left of the boundary): 1 into the face, -1 out of it, 2 into it only past
// the from-previous side of a reflex boundary point.
int line_inout(const double* d, const double* from_prev, const double* to_next);

// Indices 0 .. n-1 of records ordered by ascending num (stable). [out] *index; *ranges,
// when given, the index's range of each num where the nums span a range not far beyond the
// records' count (else left empty).
void sort_intersection_index(const grid_intersection* records, int n, std::vector<int>* index,
                             num_ranges* ranges = nullptr);

// Next intersection on the side walking feature with sign after fraction f (in path
// direction), else one snapped onto end_node (fraction 1). [out] *t: fraction in path
// direction. Returns the record index, or -1 for none (t untouched). ranges: those of the
// index (sort_intersection_index), found by num instead of by search when not empty.
int next_path_intersection(int feature, int sign, double f, int end_node,
                           const grid_intersection* records, int n, const std::vector<int>& index,
                           int sorted, double* t, const num_ranges* ranges = nullptr);

// Next intersection along the boundary loop of hit (wrapping round the loop), or hit itself
// when its loop holds no other. flags: negative at each loop's first point (point 0 always
// starts a loop).
int next_boundary_intersection(const grid_intersection* records, int n, int hit, const int* flags,
                               int nbpts);
// The records by (seg, seg_frac), ties in index order; empty when a fraction is not a number.
void boundary_intersection_order(const grid_intersection* records, int n, std::vector<int>* order);
// next_boundary_intersection through that order, hit's loop running from boundary point
// first to last: the same record.
int next_boundary_intersection_ordered(const grid_intersection* records, int hit,
                                       const std::vector<int>& order, int first, int last);
// From this many intersections on (32 at first) the trace finds the next intersection along
// the boundary through that order instead of scanning. Returns the previous count; INT_MAX
// keeps every scan.
int set_boundary_order_min_records(int records);

// Crossings of one grid feature closer than gap in line fraction (two boundary runs a hair
// apart, the sides of a slit) spread to gap apart in their order, keeping a gap from the
// feature's other records, where the feature has room: the walk steps 1e-6 past each hit
// and would skip the second. Runs of snapped records alone (the first n_snapped) are left
// as ordered. by_num: the records' indices by num (sort_intersection_index).
constexpr double kCrossingGap = 3e-6;
void separate_close_crossings(grid_intersection* records, int n_snapped,
                              const std::vector<int>& by_num, double gap);

// Traces every triangle of the grid into store. sense: +1 or -1. records: the n_isect
// intersections (the first n_snapped snapped ones); coinciding snapped records are ordered
// first and close crossings spread (records may change, and the counts used are local
// copies). node_state: two ints
// per node (state, catid). Returns 0, -1 when a trace failed or the polygon array cannot
// be grown up front (nothing traced then), -2 when a closed outline could not be stored
// (the other paths are still traced). Polygons stored stay in every case.
int trace_grid_facets(const ogl_face_data& face, int sense, int nbpts, const int* flags,
                      const boundary_point_lists& lists, std::vector<grid_intersection>* records,
                      int n_isect, int n_snapped, const std::vector<int>& node_state,
                      const std::vector<double>& cells, facet_point_store* store);
