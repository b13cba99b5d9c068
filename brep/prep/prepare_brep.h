#pragma once
// Face preparation of one B-rep solid (type 26) or open solid (27) before the Parasolid body
// builders: faces cut along the C0 knot lines of their NURBS surfaces and at the seams of the
// closed surfaces they wrap, edge curves divided at their C0 knots (and closed ones in two).
// The work is done in a compact renumbered copy of the solid (the prepared block: slot 0 the
// solid, then its faces, surfaces, edges, curves and vertices in increasing old-id order, then
// spare slots for the splits), allocated once from an estimate of what the splits can need;
// a split that would need more ends the call as a failure.
//
// The scan before the copy changes the caller's block in place, whatever the outcome:
// tabulated cylinders and surfaces of revolution with C0 generator knots become psurfaces,
// faces on analytic surfaces go through fit_closed_face_surface.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

// [out] changed: 1 when the prepared block is handed back in *prepared (the caller owns it
// then: each slot's data and header, then the array with delete[]), else 0 and *prepared
// untouched. [in/out] count: the caller's count in use at entry; the prepared block's on
// return when changed is 1, else as at entry. [out] capacity: the prepared block's length.
// Returns 0; -1 after "Error: brep face[%d] (%d) is invalid\n", "Error in prepare brep -
// insufficient memory to perform split\n", "Error in prepare brep - unsupported type %d\n",
// "Memory allocation error in surface split process for face %d\n", a failed face split, a
// split that needed more slots than the block holds ("Error in prepare brep - split needs
// more than %d slots\n"), or a failed edge-curve division (the block is then still handed
// back when a division before it added slots). On every -1 but the last nothing is handed
// back and no memory stays allocated.
int prepare_brep(gco_block* block, int solid_id, int* changed, gco_slot** prepared, int* count,
                 int* capacity);

// The face split prepare_brep calls (split_psurface_face_at_c0 unless a test puts another in
// its place).
using prepare_face_split_fn = int (*)(gco_block* block, int face_id, int* changed, int* n,
                                      std::vector<int>* ids);
extern prepare_face_split_fn prepare_brep_face_split;

// [in/out] lo, hi: widened to hold id.
void track_id_range(int* lo, int* hi, int id);
// [out] n_u, n_v: 1 + the C0 knots of a NURBS ('n') surface in u and v (1 for other kinds);
// when either is 1 the closed flags of psurface_closed are added. Returns 0.
int count_psurface_c0_pieces(gco::psurface* s, int* n_u, int* n_v);
// [out] n: 1 + the C0 knots of the curve, plus 1 when check_pcurve_closed finds it closed.
// Returns 0.
int count_pcurve_c0_pieces(gco::pcurve* pc, int* n);
// A tabulated cylinder whose generator pcurve has a C0 knot becomes its psurface (the slot's
// record and header type change); [out] n_u, n_v its C0 pieces. Without such a knot the
// result is fit_closed_face_surface's. -1 when the face's surface is not a tcylinder.
int convert_tcyl_face_at_c0(gco_block* block, int face_id, int* n_u, int* n_v);
// The same for a surface of revolution (no closed-face fit); n_u, n_v stay 0. -1 when the
// face's surface is not an srevolution.
int convert_srev_face_at_c0(gco_block* block, int face_id, int* n_u, int* n_v);
// Widens the open directions of the face's surface to the face's uv box where the face
// reaches an end that does not collapse: 5e-5 of the face's width past it. 1 when widened, 0
// when not, -1 when the box or closure cannot be had or the trim fails.
int extend_face_surface_range(gco_block* block, int face_id);
// Extends each edge curve of the vertex whose range stops short of the vertex by as much
// again past it (or moves the end control point of a cubic pcurve whose extension would
// bend back onto the vertex). The result of the last re-trim, else 0.
int extend_vertex_edge_curves(gco_block* block, int vertex_id);
// 0 when extending the pcurve to parameter x is safe, -1 when the end span's curvature would
// turn it back.
int check_pcurve_extension(gco::pcurve* pc, double x);
