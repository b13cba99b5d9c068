#pragma once
// The face's grid evaluated on its surface, its cells split into two flat triangles, and
// the facet points (catids) of grid facetting.
//
// Conventions:
// - nodes: 5 doubles per node (u, v, x, y, z) at 5 (i*nv + j).
// - cells: 25 doubles per cell (i, j), i < nu-1, j < nv-1, at 25 (i*(nv-1) + j):
//     0-1 u of the first u-line, step to the next; 2-3 v of the first v-line, step;
//     4-6 P00; 7-9 P10-P00; 10-12 P11-P10; 13-15 unit normal of (P00, P10, P11);
//     16-18 P11-P01; 19-21 P01-P00; 22-24 unit normal of (P00, P11, P01).
// - A point with cell fractions r (u) and s (v) lies in the lower-right triangle 0 when
//   s <= r, else in the upper-left triangle 1; the facet number of triangle t of cell
//   (i, j) is 2 (i*nv + j) + t (nv, not nv-1).
// - catid: index of a facet point, the same in the facet_point_store's points and in the
//   face_facet_data's points and uv pairs. Both counts move together.
// - Diagnostics go to the information printer when brep_options.soldiags is on.

#include <vector>

#include "brep/facet/facet_data.h"
#include "brep/facet/facet_work.h"
#include "brep/facet/grid_intersections.h"
#include "gco/block.h"

// Per boundary point: its catid, its facet number (or -|num| - 1 when it lies on a grid
// feature), and the single-facet answer: 0 none, 1 the outer loop lies in one triangle,
// 2 a later loop does.
struct boundary_point_lists {
  std::vector<int> catid;
  std::vector<int> facet;
  int single_facet = 0;
};

// Evaluates the face's surface (face.surface in block) at every node and fills the cell
// records. [out] *nodes (5 nu nv), *cells (25 (nu-1)(nv-1)). Returns 0; -1 after "  Failure
// to evaluate surface %s %d for facet points\n" or for a grid below 2 x 2 (outputs
// untouched). A triangle without a normal takes the surface normal at P00, else (1, 0, 0)
// with one warning per call.
int evaluate_grid_cells(gco_block* block, const ogl_face_data& face, std::vector<double>* nodes,
                        std::vector<double>* cells);

// Empty output with room for capacity points: counts 0, step capacity / 4, no facets.
// Returns 0; -1 after "Memory allocation error - cannot allocate initial memory" / " for ogl
// facetted surface points creation\n" (record left empty).
int init_face_facet_data(face_facet_data* out, int capacity);

// Room for extra more points in the store and the output, both at one capacity:
// max(count, capacity) + step (+ extra when extra >= step). Returns 0; -1 after "Memory
// allocation error - cannot allocate additional memory" / " for ogl facetted surface
// points creation\n" (both untouched).
int grow_facet_points(facet_point_store* store, face_facet_data* out, int extra);

// A catid for every node inside (-1) or on the boundary (a record index): written into the
// node state's second int and the node's record. [in/out] records, node_state, store, out.
// Returns 0; -1 when the points cannot grow or a state names no record.
int add_grid_node_points(const ogl_face_data& face, std::vector<grid_intersection>* records,
                         std::vector<int>* node_state, facet_point_store* store,
                         face_facet_data* out, const std::vector<double>& nodes);

// A catid for every line and diagonal record, its position interpolated on the chord
// between its feature's nodes. Returns 0; -1 after "Error in generating intersection facet
// points\n" for a node record without a catid, or when the points cannot grow.
int add_crossing_points(const ogl_face_data& face, const std::vector<double>& nodes,
                        std::vector<grid_intersection>* records, facet_point_store* store,
                        face_facet_data* out);

// A catid per boundary point: a snapped point takes its record's catid and the facet entry
// -|num| - 1; any other gets a new point in its cell's triangle and that facet number.
// [out] *lists (sized to count). Returns 0; -1 when the points cannot grow.
int add_boundary_offset_points(const ogl_face_data& face,
                               const std::vector<grid_intersection>& records, int n_snapped,
                               const double* uv, int count, const std::vector<double>& cells,
                               boundary_point_lists* lists, facet_point_store* store,
                               face_facet_data* out);

// Whether each point first .. end-1 that lies on a grid feature lies on a side of the
// triangle with that facet number. [in/out] *answer set to 0 when one does not.
void check_points_on_facet_sides(const boundary_point_lists& lists, int first, int end,
                                 int facet, int nv, int* answer);

// Sets lists->single_facet: 1 when the outer loop lies in one triangle, 2 when a later
// loop does (the first such loop decides), else 0.
void find_single_facet_face(boundary_point_lists* lists, const int* flags, int count, int nv);

// Grows the store's polygons by one; when the answer is 1 stores the whole boundary as one
// polygon with its triangle's normal (negated, and each loop after its first point run
// backwards, when orientation_sign < 0). Returns 0; -1 when the polygons cannot grow.
int add_single_facet_polygon(const boundary_point_lists& lists, const int* flags, int count,
                             const ogl_face_data& face, int orientation_sign,
                             const std::vector<double>& cells, facet_point_store* store);
