#pragma once
// Close-surface primitive, open form: the region between a psurface open in both directions
// and a flat base. Each side of the surface (0 row 0, 1 column L, 2 row M, 3 column 0; L =
// ncols - 1, M = nrows - 1; its points taken in increasing index order) is curved and
// planar (kind 0), straight (1) or of zero length (2). Every curved side is closed by a
// planar side face down to its chord; the chords and straight sides bound the base, two
// triangles split along c00-c11 when no side has zero length, one face otherwise. Corners:
// c00 = P[0][0], c10 = P[0][L], c11 = P[M][L], c01 = P[M][0].
//
// With C curved and J zero-length sides (J at most 1) the scratch block has 4C - 7J + 21
// slots: 1/2 the surface and its face, 3/4 the base (first triangle), 5/6 the second
// triangle (J = 0), then plane and face of each curved side's side face; from E0 = 2F + 1
// (F = C - J + 3 faces) the E = C - 2J + 5 edges: one per side of non-zero length, one chord
// per curved side, the diagonal (J = 0); each edge's curve E slots on; then one vertex per
// side of non-zero length at the corner where the side starts in the loop.
//
// Side frame: 9 doubles per side (meaningful for kind 0): origin O (model coordinates),
// unit chord direction D (first point to last), unit in-plane direction Y towards the point
// farthest from the chord. Tolerances 0.001, absolute. Messages through progress_error.

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"

// Classifies the sides in the order 0, 2, 3, 1 and moves their control points onto the
// point, line or plane found (weights kept). [out] kinds[4], frames[36]. Returns 0; -1 with
// "Error for close surface primitive - non planar boundary\n" when a curved side lies more
// than 0.001 off its plane or has none; on -1 the surface is unchanged.
int classify_close_patch_sides(gco::psurface* s, int kinds[4], double frames[36]);

// Sense of the surface face: -1 when the first curved side bends towards the surface's
// normal at its corner (the solid then lies on the normal's side), else 1. With no curved
// side: -1 when the base's middle (the diagonal's, or the corners' mean with a zero-length
// side) lies on the normal's side of the surface's middle.
int close_patch_face_sense(const gco::psurface* s, const int kinds[4]);

// Base triangle 1 (c00, c10, c11) or 2 (c00, c11, c01). base_edges: the base edge id of
// each side, then the diagonal's. A dirn below 1 reverses the loop so the face keeps dirn 1.
// [out] *plane, *face. Returns 0; -1 with "Error in generation of close base plane\n" and
// "Degenerate edge or included angle of base is < .05 degrees\n" (collinear corners, an edge
// below 0.001) or only the first line (no axes), outputs null.
int build_close_base_triangle(const gco::psurface* s, const int base_edges[5], int triangle,
                              int plane_slot, int solid_id, int dirn, gco::plane** plane,
                              gco::face** face);
// The one base face when a side has zero length: a use per side of non-zero length. Returns
// 0; -1 with "Error in generation of close base plane\n" (outputs null).
int build_close_base_face(const gco::psurface* s, const int base_edges[5], const int kinds[4],
                          int plane_slot, int solid_id, int dirn, gco::plane** plane,
                          gco::face** face);
// Side face of curved side k in the plane of its frame (u axis D, v axis -Y): the side edge
// (+1) with the side's control points, weights and knots in plane coordinates, and the chord
// (-1). Returns 0; -1 when a record cannot be made (outputs null).
int build_close_side_face(const gco::psurface* s, int k, const double frames[36], int side_edge,
                          int chord_edge, int plane_slot, int solid_id, int dirn,
                          gco::plane** plane, gco::face** face);

// The surface, base and side faces with their surfaces. Returns 0, or -1 (records made so
// far stay in their slots).
int build_close_patch_faces(gco::psurface* s, const int kinds[4], const double frames[36],
                            int C, int J, int solid_id, gco_block* b);
// The edges with their curves (iso-lines, chord and diagonal strings). [out] corners: the
// model position where each side of non-zero length starts in the loop (3 doubles per side,
// by side number). Returns 0; -1 with "Close surface - iso evaluation error at %f\n" or when
// a record cannot be made.
int build_close_patch_edges(gco::psurface* s, const int kinds[4], int C, int J,
                            double corners[12], gco_block* b);
// The vertices at the recorded corners. Returns 0, -1 when a record cannot be made.
int build_close_patch_vertices(const int kinds[4], int C, int J, int solid_id,
                               const double corners[12], gco_block* b);

// The whole patch on a working copy of s, in a new scratch block (headers from header, slot
// 0's id solid_slot_id). Two or more zero-length sides: "Close primitive surface has %d zero
// length edges\n" and "This construction is not supported\n", -1. [out] *out. Returns 0 (the
// surface then holds the moved side points); -1 with the surface exactly as it came and
// *out untouched.
int build_close_patch_brep(gco::psurface* s, const entity_header* header, int solid_slot_id,
                           gco_block* out);
