#pragma once
// The solid fixer's edge stage: once per pass every edge whose curve misses one of its
// surfaces (or whose vertices miss its curve) is repaired by a method chosen from how its
// two surfaces meet along it (edge_data type) and how it lies in each surface's parameter
// box (forms). Edges that reshape a psurface side (the key of that surface) are fixed
// before the edges that lie on that surface, recursively; every edge is handled once per
// call. After a repair the edge curve is re-trimmed to the edge's vertices.
//
// Tables as edge_tolerance.h builds them; gaps are read through read_work_gap. tol below is
// the stage's tolerance, 0.95 of fix_tol. Trace lines go through progress_debug while
// fix_debug is on.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

// Per edge (edge_data order): the psurface whose side the edge shapes (-1 none) and the
// surfaces whose shaping edges go first (-1 unused).
struct edge_fix_key {
  int key_surf = -1;
  int dep_surf[2] = {-1, -1};
};

// Returns 0; -1 when the handling of any edge gave non-zero (every edge still handled).
int fix_solid_edges(gco_block* block, double fix_tol, const std::vector<vertex_data>& vertices,
                    const std::vector<edge_data>& edges);

// Fills keys (resized to the edge table) by the edge type and which surfaces are psurfaces
// with a boundary form. Returns 0.
int set_edge_fix_keys(gco_block* block, const std::vector<edge_data>& edges,
                      std::vector<edge_fix_key>* keys);

// s1 and s2 (both psurfaces) swapped when the edge covers a larger fraction of s2's side,
// so that *s1 holds the key.
void choose_edge_key_psurf(gco_block* block, const edge_data& edge, int* s1, int* s2);

// Fraction of psurface side `form` (1 to 4) that lies between the projections (at tol) of
// the edge's two GCO vertices; 2 when the side curve, a projection or the side's range fails.
double edge_side_fraction(gco_block* block, int psurf, int form, const edge_data& edge,
                          double tol);

// Handles edge k and, first, the edges it depends on (an explicit stack; chain stops
// cycles; nothing deeper than the edge count). done marks handled edges. Returns the edge's
// status (prerequisites' failures added).
int fix_edge_by_type(gco_block* block, double tol, const std::vector<vertex_data>& vertices,
                     const std::vector<edge_data>& edges, int k, std::vector<int>* done,
                     const std::vector<edge_fix_key>& keys);

// Returns 0; -1 when a vertex lies farther than tol from the edge curve.
int check_edge_vertices_on_curve(gco_block* block, const edge_data& edge,
                                 const std::vector<vertex_data>& vertices, double tol);

// Tangent and nearly tangent edges (and inner-form edges of the partly tangent kind).
int fix_edge_type0(gco_block* block, double tol, edge_data edge,
                   const std::vector<vertex_data>& vertices);
// Edges tangent along part of their length.
int fix_edge_type3(gco_block* block, double tol, edge_data edge,
                   const std::vector<vertex_data>& vertices);
// The tcylinder (raised to cubic along its sweep when it is the first surface) or
// srevolution along whose side the edge runs becomes a psurface in its slot, its face's uv
// curves are rebuilt, and fix_edge_type0 runs again. -1 when nothing could be converted.
int fix_edge_type0_sur(gco_block* block, double tol, edge_data edge,
                       const std::vector<vertex_data>& vertices);
// The surface along whose inner iso-line (near its face's side) the edge runs is trimmed so
// that the line becomes a side; then fix_edge_type0 runs again. -1 when no side results.
int fix_edge_type0_tsur(gco_block* block, double tol, edge_data edge,
                        const std::vector<vertex_data>& vertices);

// The edge curve made to start and end at the edge's vertices. Return 0 (-1 for a pcurve
// whose trim fails).
int retrim_conic_to_vertices(gco_block* block, int curve, const edge_data& edge,
                             const std::vector<vertex_data>& vertices);
int retrim_string_to_vertices(gco_block* block, int curve, const edge_data& edge,
                              const std::vector<vertex_data>& vertices);
int retrim_pcurve_to_vertices(gco_block* block, int curve, const edge_data& edge,
                              const std::vector<vertex_data>& vertices);
