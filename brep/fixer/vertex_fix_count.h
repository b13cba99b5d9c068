#pragma once
// The second vertex-fix stage of the solid fixer: every vertex of vertex_data is sorted by
// how many distinct surfaces meet there and how many of its edges are crossing edges, and
// handed to the fix for that case. Also the three-surface intersection that the other
// vertex fixes and the surface solvers use.
//
// Terms: a crossing edge has type 2, a mixed edge type 3; ninter and nmixed count them
// among a vertex's first nsurf edges slots (a slot of -1 is passed over). A vertex is out
// when some gap is above fix_tol, near when none is but some is above 0.1 fix_tol, else
// clean. Gaps are read through read_work_gap.
//
// A fix places a vertex by writing its entity's org; vertex_data is not updated, so every
// fix of one stage sees the gaps measured at the last rebuild. Every fix takes the
// vertex's entry by value and starts from the entity's current org. All tolerances are
// absolute, in model units. Trace lines only while fix_debug is on.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

// The stage: every vertex once, in table order. nfaces is not used. Returns 0.
int fix_vertices_by_surface_count(gco_block* block, double fix_tol, int nverts, int nfaces,
                                  std::vector<vertex_data>* vertices,
                                  std::vector<edge_data>* edges);

// Newton's method on the tangent planes of surfaces surf[0..2] from point (at most 50
// steps). [in/out] point (written only on success); [out] dist: the distances from the
// result to the three feet of the last step. Returns 0 when converged, when the planes
// are parallel with all feet within tol, or when all feet end within tol; else -1.
int intersect_three_surfaces(gco_block* block, const int surf[3], double point[3],
                             double dist[3], double tol);
// intersect_three_surfaces at 1e-9, the distances dropped.
int intersect_three_surfaces_strict(gco_block* block, int s1, int s2, int s3, double point[3]);

// Three surfaces, three crossing edges: the vertex goes to the point of its first three
// surfaces. Returns 0.
int fix_vertex_org3(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                    double fix_tol);
// Four surfaces, three crossing edges: the three surfaces the crossing edges join. 0 when
// the vertex was placed; -1 (unmoved) when fewer than three surfaces were found or the
// iteration failed.
int fix_vertex_org3a(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                     double fix_tol);
// Many surfaces: the mean of the triple intersections the crossing edges give, then five
// averaging steps over the projections on all surfaces, kept only when they bring the
// vertex nearer its surfaces. Returns 0.
int fix_vertex_org5(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                    double fix_tol);
// No crossing edge: nothing can be done (a trace line). Returns 0.
int fix_vertex_org0(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                    double fix_tol);
// Four or more crossing edges: three of the vertex's surfaces (psurface corners never
// chosen) intersected, the move kept when it improves the gaps. 0; -1 when three could not
// be chosen (unmoved).
int fix_vertex_three_of_many(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                             double fix_tol);
// A near vertex on three surfaces of three crossing edges: their point, kept when it
// improves the gaps. Returns 0.
int refine_vertex_three_surfaces(gco_block* block, vertex_data v,
                                 const std::vector<edge_data>& edges, double fix_tol);

// Improvement of moving a vertex: over n surfaces with old gaps g and new distances d, the
// sum of g - d where d < fix_tol or g > fix_tol.
double vertex_move_improvement(const double* old_gaps, const double* new_dist, int n,
                               double fix_tol);
