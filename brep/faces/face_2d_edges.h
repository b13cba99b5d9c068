#pragma once
// Bringing one face of a B-rep solid into the form the writers need: uv curves on every
// use, the outer domain first, lone-vertex domains at poles that an edge already reaches
// dropped, vertex loops at the poles of collapsed sides, single-edge domains split in two,
// and on a surface with seam processing the seam crossings split. While it works the face
// runs counter-clockwise in (u, v); it is turned back at the end on every way out.
//
// Box: umin, vmin, umax, vmax of the surface (Pu = umax - umin, Pv = vmax - vmin). Closed
// flags cu, cv: 0 open, 1 closed with seam processing, other non-zero closed without.
// Degenerate-end codes du, dv: 0 none, 1 low, 2 high, 3 both. A uv curve's start (end) is
// its first (last) control point plus its origin.
// New entities are appended at *top (the block grows as needed, *top and the block's count
// cover every slot written); slot pointers taken before a call may be stale after it.

#include <vector>

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"

// [out] *sum: twice the signed area between uv curve pc and the u axis, the sum over
// consecutive points of (u_i - u_(i-1)) (v_(i-1) + v_i): of five points evaluated from t0 to
// t1 (the extents when trimmed, else the first and last stored knot) for a trimmed or
// rational curve, else of the control polygon. Returns 0; -1 (*sum untouched) when the
// curve is missing or cannot be evaluated.
int curve_2d_signed_area(gco::pcurve* pc, double* sum);

// With two domains or more: the domain chosen first (a lone-vertex domain or one crossing
// a seam, in order), else the one with the lowest negative loop sum, is moved to the front
// with its uses; nothing changes when none has a negative sum. Uses without a uv curve add
// nothing to a sum. Returns 0.
int order_face_domains(gco::face* f, int cu, int cv, const double box[4]);

// The same choice on a closed surface (first lone-vertex, seam-crossing or negative-sum
// domain), with the running uv extent of the uses examined; an empty domain is put in front
// when nothing was chosen and cu, cv are both above 0 and no domain is empty. [out] *seam: 0
// when the first domain was chosen for its negative sum and no extent test asks for the
// seam processing, else 1. Returns 0; -1 when memory runs out (face unchanged).
int order_closed_face_domains(gco::face* f, int cu, int cv, int du, int dv, const double box[4],
                              int* seam);

// Removes each one-use lone-vertex domain whose uv curve starts within 0.001 of a collapsed
// side (du / dv) that an edge curve of another domain starts or ends at (within 0.001).
// Returns 0.
int remove_pole_vertex_loops(gco::face* f, const double box[4], int du, int dv);

// When every use has a uv curve: add_pole_vertex_loops_u (du not 0) plus
// add_pole_vertex_loops_v (dv not 0); 0 at once when a use has none. [in/out] *top grows to
// the block's count.
int add_face_pole_vertex_loops(gco::face* f, int du, int dv, gco_block* block, int* top);

// split_single_edge_domain, then, when it added uses, every uv curve brought into the period
// (cu 1: umin..umax, tolerance 5e-6 Pu; cv 1 likewise in v). Returns 0; -1 when the split
// fails.
int split_single_edge_domains_on_seam(gco_block* block, int face_id, int* top, int cu, int cv,
                                      const double box[4]);

// Shifts curves of each loop that start one period (within 0.001) from the end before,
// then a shifted loop whose mean u (v) lies outside the box by one period. Returns 0; -1
// after "Error - disconnected face edges" when a loop stays one period open (curves already
// shifted stay), or for a use without a uv curve.
int join_face_loops_across_seam(gco::face* f, int cu, int cv, const double box[4]);

// The whole preparation of face face_id. [in/out] *lowest_id (passed on to the split face
// assembly), *top. [out] *new_count (0 first) and new_faces (cleared first): the faces
// split off. Returns 0; -1 (or a step's non-zero status) with the face's sense restored:
// "Error in creating 2D edges for face %d" when the uv curves of a face on a closed surface
// cannot be built; -1 when the face or its surface's closure cannot be had.
int create_face_uv_edges(gco_block* block, int face_id, int* lowest_id, int* top,
                         int* new_count, std::vector<int>* new_faces);
