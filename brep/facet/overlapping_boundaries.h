#pragma once
// Overlapping and wrongly rotated face boundaries: the boundary polygon that the overlap
// checks walk (every point of every edge use but the use's last, no merging), the rotation
// and closest-point tests, and the choice of uses to refine at a crossing. Polygon layout
// as in boundary_polygon.h, except that its edge starts are use starts: per use in loop
// order the polygon index of its first point, negated for a loop's first use.

#include <vector>

#include "brep/facet/boundary_polygon.h"
#include "brep/facet/facet_work.h"
#include "gco/block.h"

// Polygon of face face_index from the ordered uses: each use gives its uv points on this
// face from its start point in its direction, all but the last, with flag 1 and their
// point ids; a loop's first point gets flag -1; area sums over each closed loop.
// [out] *poly (points room for twice the points, ids for three ints per point plus one).
void fill_face_boundary_polygon(const ogl_face_data& face, const std::vector<ogl_edge_data>& edges,
                                const face_edge_order& order, boundary_polygon* poly);

// order_face_edges, then fill_face_boundary_polygon. Returns 0; -1 when ordering fails
// (its messages printed, *poly untouched).
int build_face_boundary_polygon(const ogl_face_data& face, int face_index,
                                const std::vector<ogl_edge_data>& edges, boundary_polygon* poly);

// Sum over the points (u, v pairs; the last precedes the first) of
// (u_i - u_(i-1))(v_i + v_(i-1)). Returns 0 when negative (counter-clockwise), else -1.
int check_loop_rotation(const double* points, int count);

// Where segment A (a0-a1) passes segment B (b0-b1) in 3D: the point of A's line nearest
// to B's line. [out] point. Returns 0; -1 with point = a0 when either segment is shorter
// than 1e-4 or the lines are parallel within a sine of 1e-4.
int segments_closest_point(const double a0[3], const double a1[3], const double b0[3],
                           const double b1[3], double point[3]);

// Uses to refine for the crossing of the segments that start at polygon points a and b:
// the uses holding a and b (the last use whose start is not above the point) each get one
// more correction; a use may be refined while its count is below 3. On the first pass
// (pass 1), when both may be and they are consecutive uses of one loop meeting at the
// crossing's vertex (a's segment ends at the second use's first point, or b is that
// point), only the use whose segment touches the vertex. [in/out] *counters (one per use;
// grown with zeros when short). [out] refine[2]: use indices, -1 for none. Returns 0; -1
// when neither use may be refined any more, or a or b lies outside the uses.
int select_crossing_uses(std::vector<int>* counters, int a, int b,
                         const std::vector<int>& use_starts, int use_count, int pass,
                         int refine[2]);

// Splits every u interval of the face's grid into four when it has more than two u
// values, every v interval likewise. [in/out] faces[face_index]. Returns 0; -1 when the
// index is out of range or the grid's value lists are shorter than its counts.
int quadruple_face_grid(std::vector<ogl_face_data>* faces, int face_index);

// Three more points in every parameter interval of edge edge_index, evaluated on its curve,
// with new store points and ids; npts and npts2 become 4 (n - 1) + 1 and the uv on both
// faces is recomputed; then the grids of its faces (other face first) that are not planes
// are quadrupled, or built at T / 16 where there is none. Returns 0; -1 after "  Failure to
// evaluate curve %s %d to correct overlapping edge\n" or a failed uv step (the edge left
// as it was; store points added stay unused).
int quadruple_edge_points(gco_block* block, std::vector<ogl_face_data>* faces, int face_index,
                          std::vector<ogl_edge_data>* edges, int edge_index,
                          facet_point_store* store);

// Absolute curve parameters (ascending) merged into edge edge_index: each goes in before
// the first old parameter above it when more than 1e-4 from both neighbours; parameters
// not below the last are dropped. New store points and ids, npts = npts2 = the new count,
// uv projected on both faces with the ends' uv kept (project_edge_uv_points), grids at
// T / 4 for faces without one (planes excepted).
// Returns 1 when points were added, 0 when none were; -1 after "  Failure to evaluate
// curve %s %d to correct overlapping edge\n", "  Failure to get curve %s %d extents\n",
// "  Degenerate curve %s %d extents\n" or a failed uv step (edge unchanged).
int insert_edge_points(gco_block* block, std::vector<ogl_face_data>* faces, int face_index,
                       std::vector<ogl_edge_data>* edges, int edge_index, int n,
                       const double* parameters, facet_point_store* store);

// Points of the face's uses that lie within T of another use's curve (a use's first point
// is not tried on the use before it) are added to that use's edge; on the face's first
// pass (pass 1) every edge that gets none has its uv recomputed (recompute_edge_uv,
// edge_points.h). Returns the number of edges that got points; -1 after "Error in fsol edge
// add\n" or a failed recomputation.
int add_shared_edge_points(gco_block* block, std::vector<ogl_face_data>* faces, int face_index,
                           std::vector<ogl_edge_data>* edges, int pass, facet_point_store* store);

// On faces of at least this many uses (default 2), add_shared_edge_points first tests each
// point against a box around every other use's curve and projects it only when the box
// lies within T of it (padded); a box farther away holds no foot the projection could keep,
// so the same points are found. Returns the previous count; INT_MAX turns the test off.
int set_shared_point_box_min_uses(int uses);

// The boxes that test uses for a curve (six doubles each: low x, y, z, high x, y, z): its
// whole box, then for a B-spline one per half span (the hull of its Bezier points), a
// B-spline's grown by the 1e-3 its Newton feet may lie off the curve. Returns their count;
// 0 (none) for a curve that is always projected.
int shared_point_curve_boxes(gco_block* block, int gco_id, std::vector<double>* boxes);
// A B-spline's span halves split into their deepest pieces (boxes as above, in parameter
// order), which the test splits down to near a point; 0 for any other curve.
int shared_point_piece_boxes(gco_block* block, int gco_id, std::vector<double>* boxes);

// Projections add_shared_edge_points made, skipped by the box test, and kept (a foot within
// T inside the use's extents), since the last reset.
struct shared_point_box_counts {
  long projected = 0, skipped = 0, kept = 0;
};
shared_point_box_counts shared_point_box_stats();
void reset_shared_point_box_stats();

// find_loop_self_crossing and find_uv_polyline_crossings (facet_work.h) with the same
// results, messages and order: from this many points on (default 48) only segments whose
// boxes, grown by 1e-6 of the polyline's box diagonal, meet are compared, found through a
// uniform grid; below it every pair in order, those whose grown boxes stay apart passed over
// (the loop searches), or every pair (a polyline, or a coordinate that is not finite).
// Returns the previous count; INT_MAX keeps every search a scan of the pairs.
int set_crossing_grid_min_points(int points);
int find_loop_self_crossing_indexed(const double* uv, int n, int* seg1, int* seg2);
void find_uv_polyline_crossings_indexed(const double* uv, int n, int* seg1, int* seg2,
                                        int* ncross, double* point);
// find_loops_crossing (facet_work.h) alike, from that many points in the two loops together
// on; the boxes grow by 1e-6 of the diagonal of the box of both loops.
// box1 and box2, when given, are the loops' uv boxes from loop_uv_box: loops whose boxes
// stay apart by more than the grown segment boxes could reach are passed without a grid.
int find_loops_crossing_indexed(const double* uv1, int n1, const double* uv2, int n2, int* seg1,
                                int* seg2, const double* box1 = nullptr,
                                const double* box2 = nullptr);
// The uv box of a loop (low u, low v, high u, high v); -1 when a coordinate is not finite.
int loop_uv_box(const double* uv, int n, double box[4]);

// h more points, equally spaced, in every parameter interval of edge edge_index; new store
// points and ids, npts = npts2 = (n - 1)(h + 1) + 1, uv recomputed. Returns 0; -1 after
// "  Failure to evaluate curve %s %d to increase edge definition\n" or a failed uv step
// (edge unchanged).
int densify_edge_points(gco_block* block, int h, std::vector<ogl_edge_data>* edges, int edge_index,
                        facet_point_store* store);

// Chord test of a face on a surface of revolution: when the surface at the middle uv of an
// edge interval lies farther than sqrt 2 T from the mean of its two points and 1.5 T from
// their line, every non-string edge of the face with fewer than 25 points is densified (9,
// 5, 3, 2 or 1 more points per interval by its count) and its other face gets a grid;
// then this face gets its grid (at T) when it has none. Returns 0; -1 after "Error in
// evaluation of srev check point\n" or a failed step.
int check_srev_face_edges(gco_block* block, std::vector<ogl_face_data>* faces, int face_index,
                          std::vector<ogl_edge_data>* edges, facet_point_store* store);

// select_crossing_uses, then quadruple_edge_points on the edge of each use chosen.
// Returns 0; -1 when no use may be refined any more or a refinement fails.
int correct_crossing_edges(gco_block* block, std::vector<ogl_face_data>* faces, int face_index,
                           std::vector<int>* counters, int a, int b,
                           const std::vector<int>& use_starts, int use_count,
                           std::vector<ogl_edge_data>* edges, int pass, facet_point_store* store);

// Every face in record order (a surface of revolution first gets check_srev_face_edges),
// up to 20 passes: at the first of the use polygon's
// self-crossings and crossings between loops (segments sharing a point id excepted) in a
// pass, points shared with nearby edges are added; when there are none the edges holding
// the crossing are refined; the next pass checks again; a clockwise face of single-segment uses gets the rotation warning.
// A face still crossing after its last pass gets "  Error in creating non-overlapping
// boundary for face" / " on surface with %s %d\n", the 3D point and "Solid not
// processed\n". Returns 0; -1 when any face failed (the others still processed).
// Edge processing runs it after the edge points (edge_processing.h).
int correct_overlapping_boundaries(gco_block* block, std::vector<ogl_face_data>& faces,
                                   std::vector<ogl_edge_data>& edges, facet_point_store* store);
