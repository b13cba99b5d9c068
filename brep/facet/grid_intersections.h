#pragma once
// Where a face's uv boundary polygon meets its parameter grid, and which grid nodes lie
// inside the face.
//
// Conventions shared by every routine here:
// - The grid is the face's nuvals x nvvals lines (ogl_face_data u_values, v_values,
//   ascending, at least 2 of each). Node (i, j) sits at (u_values[i], v_values[j]); cell
//   (i, j) has node (i, j) as its lower left corner and its diagonal runs to node (i+1, j+1).
// - Grid features are numbered with nv = nvvals:
//     u-line i inside cell row j (lntype 0)     (i*nv + j)*3
//     v-line j inside cell column i (lntype 1)  (i*nv + j)*3 + 1
//     diagonal of cell (i, j) (lntype 2)        (i*nv + j)*3 + 2
//     node (i, j)                               -(i*nv + j)*3
//     node (i, j), met along u-line i           -(i*nv + j)*3 - 1
//   Node (0, 0) and the u-line part of cell (0, 0) share 0; a node's line fraction is 0.
// - Boundary points are (u, v) pairs; flags hold one int per point, negative (-1) at the
//   first point of each loop, positive (1) elsewhere. Each loop is closed by the segment
//   from its last point to its first; a segment is named by its start point.
// - Records come as: the snapped ones (at most one per boundary point, in point order),
//   then the crossings, segment after segment, each segment's in order along it.
// Failures print on the run log's error printer.

#include <cstdint>
#include <vector>

#include "brep/facet/facet_work.h"

struct grid_intersection {
  int32_t num = 0;         // grid feature number
  int32_t seg = 0;         // start point of the record's segment; a snapped point itself
  int32_t catid = -1;      // facet point id, -1 until one is given
  double seg_frac = 0.0;   // position along the segment, 0 at its start (0 when snapped)
  double line_frac = 0.0;  // position along the feature inside its cell, 0 at its first node
  double u = 0.0;
  double v = 0.0;
  double to_next[2] = {0.0, 0.0};    // to the next meeting along the segment, or its end
  double from_prev[2] = {0.0, 0.0};  // from the previous meeting, or the segment's start
  int32_t side = 0;  // u-line: +1 towards larger u, else -1; v-line: -1 towards larger v,
                     // else +1; diagonal: +1 when segment x diagonal > 0, else -1; snapped 0
};

// Per boundary point (as a segment start): its segment's crossings.
struct boundary_crossings {
  std::vector<int> count;     // crossings on the segment, per point
  std::vector<int> first;     // index into uv / record of the segment's first crossing
  std::vector<double> uv;     // u, v per crossing, in record order
  std::vector<int> record;    // record index per crossing
};

// Splits a feature number of 0 or more. [out] *i = num / (3 nv), *j = num / 3 - nv i,
// *lntype = num - 3 (j + nv i) (integer division). nv must be positive.
void decode_grid_num(int num, int nv, int* i, int* j, int* lntype);

// Moves boundary points onto grid lines, nodes and diagonals that lie within the snap
// distances and appends one record per snapped point. [in/out] uv (count points), *su, *sv
// (shrunk so that no two distinct points snap together), records (appended to).
// Returns 0; -1 for a grid with fewer than 2 lines in u or v or a negative count
// (nothing changed).
int snap_boundary_to_grid(const ogl_face_data& face, double* uv, int count, const int* flags,
                          double* su, double* sv, std::vector<grid_intersection>* records);

// Snaps the boundary (above) and appends every crossing of its segments with u-lines,
// v-lines and cell diagonals; arrays grow to hold every meeting found. A crossing within the
// snap distances of a node is that node, unless a record (of another pass) lies on the node
// already: then it stays where it crosses its line, so that a node holds one record. [in/out] uv (moved
// by snapping). [out] *crossings (sized to count; null: not made), *records (replaced),
// *n_snapped.
// Returns 0; -1 for a bad grid or count (outputs untouched).
int intersect_boundary_with_grid(const ogl_face_data& face, double* uv, int count,
                                 const int* flags, double su, double sv,
                                 boundary_crossings* crossings,
                                 std::vector<grid_intersection>* records, int* n_snapped);
// On grids of this many lines or more in a direction (32 at first) whose values rise
// strictly, the two routines above find the lines and diagonals near a point or segment by
// bisection instead of scanning from the first line; the results come out the same.
// Returns the previous count; INT_MAX keeps every scan.
int set_grid_line_bisect_min_lines(int lines);

// Orders records first .. end-1 of one segment by segment fraction and relinks their
// to-next and from-previous steps to each other.
void sort_segment_crossings(grid_intersection* records, int first, int end);

// State of the node numbered node_num = (i*nv + j)*3. [out] *state: -1 inside, -2 outside,
// or (on the boundary) the index of the record on the node, also in *record_index (-1
// otherwise). Records whose seg names no boundary point are passed over. Returns 0; -1
// after one of the "Inconsistency in tracing facets" messages, or for nv < 1 (outputs
// untouched).
int classify_grid_node(const grid_intersection* records, int nrecords, int node_num, int nv,
                       const double* uv, const int* flags, int count, int* state,
                       int* record_index);

// [out] *node_state: two ints per node at 2 (i*nv + j): the state of classify_grid_node and
// the catid -1. Returns 0; -1 at the first inconsistent node (*node_state untouched).
int classify_grid_nodes(const ogl_face_data& face, const double* uv, const int* flags,
                        int count, const std::vector<grid_intersection>& records,
                        std::vector<int>* node_state);
// From this many records on (32 at first) classify_grid_nodes reads the records once into
// tables by node and by u line instead of scanning them for every node; the states come out
// the same. Returns the previous count; INT_MAX keeps every node's scan.
int set_node_table_min_records(int records);

// Orders each pair of the first *n_snapped records that meet one feature at one line
// fraction (within 1.1e-6): the leader moves 1.5e-6 before the follower along the feature
// and takes its catid, or one of the two is removed (later records move down, *n_snapped
// and *n_isect drop by one). A node met along its u-line (-(i*nv + j)*3 - 1) is ordered
// along that u-line, like the other node records. cells: the grid_cell array of
// grid_cells.h (25 doubles per cell, (nv - 1) per column); nv = nvvals.
// [in/out] records (at least *n_isect), *n_snapped, *n_isect.
void order_snapped_intersections(grid_intersection* records, int* n_snapped, int* n_isect,
                                 const double* cells, int nv);
