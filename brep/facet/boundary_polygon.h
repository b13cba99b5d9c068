#pragma once
// A face's boundary as a closed polygon in its surface's parameter plane, built from the
// edge points that edge processing left on the face's edges (ogl_edge_data).
// Conventions shared by every routine here:
// - points are (u, v) pairs loop after loop; flags are -1 at a loop's first point, 1 else;
//   ids are the point ids of the edge points the polygon points came from.
// - edge_starts has one entry per face edge, in the order of the face's edge list: the
//   polygon index of the first point of that edge's run, negated for the first edge of a
//   loop (the very first is 0). Entry k always belongs to the edge at position k of the
//   face's edge list, also after the loops are reversed, so runs pair with edges by
//   position; use boundary_edge_run for a run's extent.
// - area is the sum over consecutive points of (u_k - u_(k-1))(v_k + v_(k-1)): twice the
//   clockwise area, negative for counter-clockwise loops.

#include <vector>

#include "brep/facet/facet_work.h"
#include "gco/block.h"

struct boundary_polygon {
  std::vector<double> points;   // room for twice the points of the face's edges
  std::vector<int> flags;
  std::vector<int> ids;         // room for three ints per point plus one
  std::vector<int> edge_starts;
  int npoints = 0;
  int nedges = 0;
  int nloops = 0;
  double area = 0.0;
};

// Per face edge in loop order, as order_face_edges finds them.
struct face_edge_order {
  std::vector<int> edge;    // index into the ogl_edge_data array
  std::vector<int> offset;  // of the face's uv copy: 0 for the edge's first face, 2 npts
  std::vector<int> dir;     // +1 or -1
  std::vector<int> start;   // edge point to start from: 0, or npts - 1 for -1
};

// Edge indices, uv offsets, directions and start points of face face_index's edges.
// [out] *order (refilled). Returns 0; -1 after "Sorting error - face data %d incorrectly"
// / " aligned with edges %d\n" (an edge on neither side of the face, or an index or
// point list out of range) or "  Error on boundary of surface with gco id %d " / " -
// constituent edges non-continuous\n" (a loop of three or more edges that does not join).
// Prints "it discrepancy curve %d face %d\n" where chaining turns an edge and goes on.
// A seam edge whose both faces are this face gives each of its two uses its own uv copy
// (by its place in the face's use list, else by order of appearance); a closed edge (one
// point id at both ends) keeps the direction of its end parameters. Point counts are
// npts2 when positive, else npts.
int order_face_edges(const ogl_face_data& face, int face_index,
                     const std::vector<ogl_edge_data>& edges, face_edge_order* order);

// Fills *poly from the ordered edges: join points within a tenth of the grid step (or of
// 1 without a grid; always on a plane) are merged, constant-u and constant-v edges keep
// only their end points, a loop's last point near its first is dropped. [out] *poly.
void collect_boundary_points(const ogl_face_data& face, const std::vector<ogl_edge_data>& edges,
                             const face_edge_order& order, boundary_polygon* poly);

// order_face_edges then collect_boundary_points. Returns 0; -1 when ordering fails
// (*poly untouched).
int build_boundary_polygon(const ogl_face_data& face, int face_index,
                           const std::vector<ogl_edge_data>& edges, boundary_polygon* poly);

// Lines through the 2D segments a0-a1 and b0-b1. [out] *ta, *tb: line parameters,
// cross[2]: the crossing. Returns 1 when the lines cross; 0 when either segment is
// shorter than 1e-5 or they are parallel within a sine of 0.001 (outputs untouched).
int intersect_uv_lines(const double a0[2], const double a1[2], const double b0[2],
                       const double b1[2], double* ta, double* tb, double cross[2]);

// Cuts out every small loop between two crossing segments of one loop, the crossing point
// taking its place, until no loop crosses itself. Edges left without points are dropped
// from the edge starts, from both halves of face->edge_list and from its loop's count.
// [in/out] *poly, *face. Does nothing to a loop of fewer than four points.
void remove_boundary_self_intersections(boundary_polygon* poly, ogl_face_data* face);

// Reverses every loop of the polygon (each loop's first point stays first, ids travel
// with their points) and rewrites the edge starts so that entry k starts edge k's run in
// the new order. [in/out] *poly.
void reverse_boundary_loops(boundary_polygon* poly);

// Turns a polygon that runs clockwise on the whole (area > 0) counter-clockwise.
// [in/out] *poly (area negated too). Returns -1 when reversed, +1 when left as it was.
int orient_boundary_polygon(boundary_polygon* poly);

// Run of the edge at position k: points first .. last (last < first when the run wraps is
// never produced; a run closing its loop ends at the loop's last point). [out] *first,
// *last. Returns 0; -1 when k is out of range (outputs untouched).
int boundary_edge_run(const boundary_polygon& poly, int k, int* first, int* last);

// Adds boundary points where a chord of the polygon crosses a u-line of the face's grid
// farther than tol / 4 from the surface: the point on that u-line whose v-line passes the
// 3D chord (three rounds of projection), inserted before the segment's end with a new
// store point (the surface point) as its id. The v-lines of the grid are treated the same
// way (the point on the v-line whose u-line passes the chord; near a sphere's pole a chord
// crosses longitudes only), a v-line point that falls on a u-line point (within tol / 100)
// left out; the points go in in their order along the chord. Segments along a u or v
// value and runs of a single point of iso edges are passed over; a failed projection or
// evaluation skips that line. [in/out] *poly (later edge starts move up), *store. Returns 0; -1 when an
// array cannot grow (*poly keeps the points added so far).
int refine_boundary_at_u_lines(gco_block* block, const ogl_face_data& face,
                               const std::vector<ogl_edge_data>& edges, facet_point_store* store,
                               double tol, boundary_polygon* poly);
// refine_boundary_at_u_lines with new ids past the largest id of *poly, from a store that
// only hands them out (its points are written, never read; its arrays kept per thread).
// Returns 0; -1 when the store cannot be made (its messages) or the refinement fails.
int refine_boundary_with_new_ids(gco_block* block, const ogl_face_data& face,
                                 const std::vector<ogl_edge_data>& edges, double tol,
                                 boundary_polygon* poly);

// Grid lines around box (umin, vmin, umax, vmax): the last index i >= 1 with u(i) below
// umin (0 when none), the first i >= 1 with u(i) above umax (the last index when none);
// v likewise. [out] *iu0, *iu1, *iv0, *iv1 (all 0 on a face without grid values).
void grid_index_range(const ogl_face_data& face, const double box[4], int* iu0, int* iu1,
                      int* iv0, int* iv1);

// Keeps points off a collapsed side: u raised to box[0] when uflag is 1 or 3, lowered to
// box[2] when it is 2 or 3; v likewise with vflag, box[1] and box[3]. [in/out] points.
void clamp_boundary_to_degenerate_sides(int uflag, int vflag, const double box[4],
                                        double* points, int npoints);
