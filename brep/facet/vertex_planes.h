#pragma once
// Vertex fixing before the edge points are computed: every vertex of the solid is moved onto
// the planes of the plane faces around it, so that the point all its edges share lies on each
// of them. Curved faces are not considered. Distances are signed, along the unit plane
// normal unit(uvec x vvec). Every distinct plane at a vertex is kept, however many meet there.

#include "brep/facet/facet_work.h"
#include "gco/block.h"

// For every vertex with edges: gathers the distinct planes of its edges' faces; when one lies
// farther than 1.25e-4 / unit factor, fix_vertex_to_planes moves vertices[i].position.
// [in] edges (nedges records, face[] gco ids), [in/out] vertices (nvertices).
// Returns 0; -1 after "Failure to evaluate plane data for vertex ..." when a plane's axes
// give no normal, or (error printed) when a vertex lists an edge index outside 0..nedges-1;
// vertices handled before the failing one keep their moves.
int fix_vertices_to_planes(gco_block* block, const ogl_edge_data* edges, int nedges,
                           int nvertices, ogl_vertex_data* vertices);

// Moves pos onto k planes (unit normals[3 k], signed distances dists[k] of pos): parallel
// planes merged first (their distance the mean of the extremes; a WARN pair when these differ
// by more than 5e-4 / unit factor), then one plane along its normal, two planes and their
// common normal, or the first three by solve_plane_system. [in/out] pos; normals and dists
// are compacted in place by the merge. A singular system leaves pos as it was.
void fix_vertex_to_planes(double* pos, int k, double* dists, double* normals);

// Solves Ni . x = Di (i = 1..3) by elimination with the normal of the largest |x| component
// as first row. [out] x. Returns 0; -1 (x untouched) when a pivot is below 1e-6 in size.
int solve_plane_system(const double* n1, const double* n2, const double* n3, double d1,
                       double d2, double d3, double* x);
