#pragma once
// B-rep solids of offset primitives whose base is a psurface: the solid between the base
// offset by offset1 (S1) and by offset2 (S2), as a shell of one face per Bezier patch of
// each bounding surface and one ruled side face per span of an open side.
//
// Three cases by the base's closure: closed in v (taken first when both flags are set),
// closed in u, open. nu, nv: Bezier span counts of S1 and S2 (p, q their degrees); corner
// grid C columns by R rows (a closed direction does not repeat its first corner):
//   closed in v: C = nu + 1, R = nv; closed in u: C = nu, R = nv + 1; open: nu + 1, nv + 1.
// Scratch block of F faces, E edges, V vertices: slot 0 the solid, 2k + 1 and 2k + 2 the
// surface and face k, 2F + 1 + k edge k, that slot + E its curve, 2F + 2E + 1 + k vertex k.
// Faces: S1's patches (v span outer, dirn -1), S2's (dirn +1), then the side faces (closed
// in v: u-min -1, u-max +1; closed in u: v-min +1, v-max -1; open: v-min +1, v-max -1,
// u-min -1, u-max +1). Edges: per surface its u-edges (corner row outer) then v-edges (v
// span outer), S1 then S2, then the connecting edges (two-point strings S1 -> S2).
// Vertices: S1's corners row by row, then S2's. Corners: 3 doubles each in that order,
// absolute positions. Every id in the records is a slot index; the solid is slot 0.

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

// Builders of each case, run faces, edges, vertices. The face builders return 0, or -1
// when a record cannot be made; the edge and vertex builders likewise (they have no other
// failure). Records already stored stay in the block for the caller to release.
int build_offset_faces_closed_v(gco::psurface* s1, gco::psurface* s2, int solid_id,
                                gco_block* block);
int build_offset_faces_closed_u(gco::psurface* s1, gco::psurface* s2, int solid_id,
                                gco_block* block);
int build_offset_faces_open(gco::psurface* s1, gco::psurface* s2, int solid_id,
                            gco_block* block);
int build_offset_edges_closed_v(gco::psurface* s1, gco::psurface* s2, const double* corners,
                                gco_block* block);
int build_offset_edges_closed_u(gco::psurface* s1, gco::psurface* s2, const double* corners,
                                gco_block* block);
int build_offset_edges_open(gco::psurface* s1, gco::psurface* s2, const double* corners,
                            gco_block* block);
int build_offset_vertices_closed_v(int nu, int nv, const double* corners, int solid_id,
                                   gco_block* block);
int build_offset_vertices_closed_u(int nu, int nv, const double* corners, int solid_id,
                                   gco_block* block);
int build_offset_vertices_open(int nu, int nv, const double* corners, int solid_id,
                               gco_block* block);

// The patch of u span i, v span j of surface as a psurface on [0, 1] x [0, 1] and its face:
// one loop bottom, right, top, left with directions +1, +1, -1, -1 over the unit square.
// [out] *out_surface, *out_face. Returns 0; -1 when a record cannot be made (nothing out).
int build_offset_patch_face(const gco::psurface* surface, int i, int j, int dirn, int solid_id,
                            int surface_slot, const int* edges, gco::psurface** out_surface,
                            gco::face** out_face);
// Ruled side surface (degree d by 1, row 0 from S1, row 1 from S2, origin S1's first span
// point) along one v span of a u side (control points start, start + ncols, ...) or one u
// span of a v side (start .. start + p), and its unit-square face. edges: S1's span edge,
// the connecting edge at the span's end, S2's span edge, the one at its start. Returns 0;
// -1 when a record cannot be made.
int build_offset_side_face_v(const gco::psurface* s1, const gco::psurface* s2, int start,
                             int dirn, int solid_id, int surface_slot, const int* edges,
                             gco::psurface** out_surface, gco::face** out_face);
int build_offset_side_face_u(const gco::psurface* s1, const gco::psurface* s2, int start,
                             int dirn, int solid_id, int surface_slot, const int* edges,
                             gco::psurface** out_surface, gco::face** out_face);
// The Bezier pcurve (0..1) through the degree + 1 control points start, start + stride, ...
// of surface, origin its first point's model position, weights and the rational flag as
// the surface has them (so the edge is the patch's boundary). [out] *out. 0; -1 (nothing).
int make_span_bezier_curve(const gco::psurface* surface, int start, int stride, int degree,
                           gco::pcurve** out);

// Whole build for a base psurface: the offset pair, seams of a closed direction closed
// exactly, the corners, a scratch block of slots with headers like `header` (slot 0's id
// solid_slot_id) and the three builders of the case. [out] *out the block (caller frees with
// its records). Returns 0; -1 (nothing handed back; base as it came) when the pair or a
// record cannot be made; *pair_failed (when given) is set true when the pair was the step
// that failed.
int build_offset_psurface_brep(gco::psurface* base, double offset1, double offset2,
                               const entity_header* header, int solid_slot_id, gco_block* out,
                               bool* pair_failed = nullptr);
