#pragma once
// Linear sweep (psol kind 8 with a plswp) to B-rep: every contour solid of the profile, its
// loops cut into Bezier pieces, swept along the unit direction between two limits gives one
// prism-like bsolid with a bottom cap, a top cap and one side face per piece, in a fresh
// scratch slot array whose ids are indices of that array. Limits: by two distances d1, d2
// along the direction (limit_type 1; side faces tabulated cylinders) or between two
// planes (any other limit_type; side faces psurfaces ruled between the planes). A plane of
// nine doubles is origin, first vector, second vector.
//
// Layout of a solid of n pieces from its first slot: 0 bsolid; 1, 2 bottom plane and face;
// 3, 4 top plane and face; 2k + 5, 2k + 6 side surface and face of piece k; 2n + 5 + k
// bottom edge, 3n + 5 + k top edge, 4n + 5 + k side edge at the start of piece k; 5n + 5 +
// k, 6n + 5 + k, 7n + 5 + k their curves; 8n + 5 + k bottom and 9n + 5 + k top vertex.
// 10n + 5 slots; the solids follow each other.

#include <cstdint>
#include <vector>

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/tcylinder.h"

// Builds the solids of the sweep in request (a psol of kind 8) whose contour curves are
// gco_ids of block. [out] *out: the slot array and its count. Returns 0; -1 (*out untouched,
// nothing left allocated) when the contour cannot be split or projected (their messages),
// or a record cannot be made. A sweep that runs against its contour plane's normal gets its
// planes swapped and the planes mode in the request's plswp (which stays so after a
// failure); in distance mode the swapped planes are the contour plane moved by the two
// distances. Trimmed contour pcurves are trimmed in block.
int linear_sweep_to_brep(gco_slot* request, gco_block* block, gco_block* out);

// The Bezier pieces of curves ids[0..n-1] as split_pipe_centre_line cuts them, and how
// many each curve gave. [out] *npieces, *per_curve (n entries), *pieces (caller frees with
// free_pipe_pieces). Returns 0; -1 (outputs untouched) as split_pipe_centre_line fails.
int split_sweep_contour(int n, const int32_t* ids, gco_block* block, int* npieces,
                        std::vector<int>* per_curve, std::vector<gco::pcurve*>* pieces);

// [in/out] points: n bottom points then n top points. When (top 0 - bottom 0) . (u x v) < 0
// (u, v the contour plane's vectors) every bottom point is swapped with its top point, and
// frame1 and frame2 of sweep are swapped and its limit_type set to 0. Returns 1 when it
// swapped, 0 when not.
int orient_linear_sweep(double* points, int n, gco::plswp* sweep);

// The piece with every control point P (origin added) moved to P + t dir onto the plane,
// t = -((P - origin) . N) / (dir . N), N = first x second vector: weights, degree, knots,
// trim, extents and the uniform, rational, closed and iges flags kept, origin 0, planar 0.
// [out] *out: new pcurve. Returns 0; -1 (*out untouched) for a curve that is not kind 'n'
// or has no points, |dir . unit(N)| < 0.001, or no memory.
int project_pcurve_to_plane_along(const gco::pcurve* piece, const double plane[9],
                                  const double dir[3], gco::pcurve** out);

// A cap: the plane (a, b, c) = first x second vector, d = -(a, b, c) . origin, and a face of
// one loop per entry of loop_pieces, the uses edges[k] (direction 1) of the pieces in
// order with the pieces projected along dir into the plane's (u, v) as uv curves.
// [out] *plane_out, *face_out. Returns 0; -1 (nothing made) when a piece cannot be
// projected (its message) or a record cannot be made.
int build_sweep_cap_face(const std::vector<gco::pcurve*>& pieces,
                         const std::vector<int>& loop_pieces, const double dir[3], int dirn,
                         const double plane[9], int solid, int plane_id, const int* edges,
                         gco::plane** plane_out, gco::face** face_out);

// Side of a piece by distances d1 to d2 along dir: a tabulated cylinder over [d1, d2] whose
// directrix is the string d1 dir to d2 dir and whose curve is a copy of the piece, and the
// face of the uv box (piece extents) x [d1, d2] with the edges (bottom, next side, top,
// side; directions 1, 1, -1, -1). [out] *surface_out, *face_out. Returns 0; -1 (nothing
// made) when a record cannot be made.
int build_sweep_tcyl_face(const gco::pcurve* piece, const double dir[3], double d1, double d2,
                          int solid, int surface_id, int dirn, const int edges[4],
                          gco::tcylinder** surface_out, gco::face** face_out);

// Side of a piece between two planes: a NURBS psurface of the piece's degree by 1, row 0
// the piece's control points projected along dir onto plane1, row 1 onto plane2, weights
// and u knots of the piece, v knots 0, 1; the face over [first, last knot] x [0, 1].
// Returns 0; -1 (nothing made) when a projection fails (its message) or a record cannot
// be made.
int build_sweep_psurface_face(const gco::pcurve* piece, const double dir[3],
                              const double plane1[9], const double plane2[9], int solid,
                              int surface_id, int dirn, const int edges[4],
                              gco::psurface** surface_out, gco::face** face_out);
