#pragma once
// B-rep solids of offset primitives whose base is a face on a psurface or a plane: two caps
// (the face's loops on S1 at offset1 and on S2 at offset2, which keep the base surface's
// parameters) and one ruled side face per Bezier piece of the face's boundary.
//
// Pieces: after split_face_curves_at_joints every use of the face holds one Bezier piece of
// a uv curve with its use's edge id; the n pieces with a positive id are numbered in loop
// order, next(k) the following piece of its loop (its first after its last), prev(k) back.
// Scratch block of 10 n + 5 slots: 0 the solid; 1, 2 S1 and the base-side cap (dirn -1);
// 3, 4 S2 and the offset-side cap (dirn +1); 5 + 2k, 6 + 2k the ruled surface and side
// face of piece k; 2n + 5 + k, 3n + 5 + k, 4n + 5 + k the base-side, offset-side and
// connecting edge (at vertex k) of piece k, each edge's curve 3n slots on; 8n + 5 + k and
// 9n + 5 + k the base-side and offset-side vertex at the start of piece k. Corners: 3
// doubles each, the n base-side vertices then the n offset-side ones. `surfaces` is a block
// of two slots (S1, S2) whose headers say psurface (7) or plane (22).

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"

// Replaces the face's loop arrays by loops of Bezier pieces (the old arrays are not freed:
// the caller keeps them and puts them back). First snaps every use curve's end points
// within 1e-4 of the surface's parameter range onto the box sides, in place. A segment
// between two degree-multiple knots whose ends map to surface points closer than 0.003
// is dropped first (never the last one). Returns 0; -1 (face arrays unchanged, snaps kept)
// when a use with a positive id has no uv curve or a piece cannot be made.
int split_face_curves_at_joints(gco::face* face, gco_block* block);
// P1, P2: copies of plane moved along (a, b, c) by offset1, offset2 (below 0.001 in size a
// plain copy). Returns 0; -1 (nothing handed back) when a copy cannot be made.
int offset_plane_pair(gco::plane* plane, double offset1, double offset2, gco::plane** p1,
                      gco::plane** p2);
// Edges and their curves: each piece's uv curve mapped onto S1 and S2 (within tol), the
// curves of a loop closed up exactly, and the connecting edges. Returns 0; -1 when a curve
// cannot be mapped (a missing edge curve) or a record cannot be made.
int build_offset_face_edges(gco_block* surfaces, const gco::face* face, int n,
                            const double* corners, double tol, gco_block* block);
// The caps (copies of S1, S2 and of the pieces' uv curves) and the side faces. Returns 0;
// -1 when a ruled surface or a record cannot be made.
int build_offset_face_faces(gco_block* surfaces, const gco::face* face, int n, int solid_id,
                            gco_block* block);
// Vertices, each with its piece's edge, prev's edge and its connecting edge. Returns 0; -1
// when a record cannot be made.
int build_offset_face_vertices(const gco::face* face, int n, const double* corners,
                               int solid_id, gco_block* block);
// Ruled surface between the piece's base-side and offset-side edge curves and its face
// (loop over (0, 0), (umax, 0), (umax, 1), (0, 1), dirn +1). [in/out] curve1, curve2: their
// degrees matched in place. Returns 0; -1 with the ruled surface's error line.
int build_offset_face_side_face(gco::pcurve* curve1, gco::pcurve* curve2, const int* edges,
                                int solid_id, int surface_slot, gco::psurface** out_surface,
                                gco::face** out_face);

// Whole build for the face face_id of block: pieces, the offset pair (psurface) or planes,
// corners, a scratch block with headers like `header` (slot 0's id solid_slot_id) and the
// builders; the face's own loop arrays are back in place on every path. [out] *out.
// Returns 0; -1 (nothing handed back; surface as it came) for an id that is no face, a face
// on another surface type, a failed pair or a failed builder; *pair_failed (when given) is
// set true when the offset surfaces or planes were the step that failed.
int build_offset_face_brep(gco_block* block, int face_id, double offset1, double offset2,
                           double tol, const entity_header* header, int solid_slot_id,
                           gco_block* out, bool* pair_failed = nullptr);
