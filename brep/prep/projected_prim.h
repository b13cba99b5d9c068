#pragma once
// Projected primitive to B-rep: a face of the block swept along the projection vector V of
// its pproj record until it meets the target plane (origin Q, axes X and Y, normal
// N = X x Y), built as one B-rep solid in a scratch block of its own.
//
// Order of calls (build_project_brep makes them all): tidy_projection_vectors;
// fix_reentrant_surface_ends (psurface faces) and fix_reentrant_edge_curve_ends;
// straighten_project_face_geometry; project_face_use_count and analyse_projection; a scratch block of project_scratch_slot_count slots with the solid of
// faces 2, 4, .., 2S + 4 in slot 0; build_project_faces, build_project_edges,
// build_project_vertices. The preparation repairs the face's surface, its edge curves and
// the pproj record in place, and they stay repaired whatever follows.
//
// Uses: k counts the face's edge uses over its loops in order (every use must name an
// edge); use k + 1 follows use k in its loop, the loop's first follows its last. The start
// vertex of a use is its edge's first vertex for direction +1, its second for -1. With n
// uses, S of them with a side face and W with their start vertex off the plane, the
// scratch block holds:
//   0 the solid; 1, 2 the top surface (copy of the face's) and face; 3, 4 the target plane
//   and the bottom face; 2c + 5, 2c + 6 surface and face of the c-th side face;
//   E0 + k (E0 = 2S + 5) the top edge of use k; E0 + n + c the bottom edge of the c-th
//   side-face use; E0 + n + S + w the vertical edge of the w-th off-plane corner; e + E
//   (E = n + S + W) the curve of edge e; V0 + k (V0 = E0 + 2E) the top vertex of use k;
//   V0 + n + w the projected vertex of the w-th off-plane corner.
// Every edge curve runs from the edge's first vertex to its second, whatever the use
// directions of the face, and every loop runs counter-clockwise in its surface's (u, v).

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"

// ---- preparation and projection analysis ----

// [in/out] v: components below tol in size become 0; a length within tol of 1 becomes
// exactly 1. Returns -1 (v unchanged) when all three components are below tol, else 0.
int tidy_direction(double v[3], double tol);
// tidy_direction on the projection vector and the plane's two axes (tol: 1e-4 / units).
void tidy_projection_vectors(gco::pproj* proj, double tol);

// Boundary rows (then columns) of more than two control points whose second point lies
// behind the line along V through the end point, while the third lies ahead: a fold of
// depth g below f (and below the third point's height) is mirrored across that line;
// a deeper one is reported ("Warning for project surface edge - reentrant at") and left.
void fix_reentrant_surface_ends(gco::psurface* s, const double V[3], double f);
// The same test and repair at both ends of every pcurve edge curve of the face (more than
// two control points); the warning names the edge curve.
void fix_reentrant_edge_curve_ends(gco_block* block, const gco::face* face, const double V[3],
                                   double f);

// Boundary rows and columns of the psurface snapped within snap_tol: a degenerate one onto
// its first point, a straight one onto its line, a planar one onto its plane (weights
// kept); others are left. Returns 0.
int straighten_psurface_boundaries(gco::psurface* s, double snap_tol);
// The face's psurface boundaries and its pcurve edge curves snapped (0.01 / units; axes
// tidied with 1e-4 / units); degenerate and non-planar edge curves are left. Returns 0.
int straighten_project_face_geometry(gco_block* block, int face_id);

// 1 when a point of the curve (a string's first section; a pcurve's control points plus
// its origin) lies farther than tol from the plane (Q, N), else 0. Another curve type:
// "Unsupported face edge curve for project" "- type %d\n", and 0.
int edge_curve_in_plane(gco_block* block, int curve_id, const double Q[3], const double N[3],
                        double tol);

// Number of edge uses of the face; -1 with an error line when the id names no face, the face
// has no uses, or a use names no edge (a lone vertex or a use without geometry), for
// which no side face or vertex can be placed.
int project_face_use_count(gco_block* block, int face_id);

// The analysis of the pproj's face against its plane. [out] side_flags, off_flags (n ints
// each, n = project_face_use_count), positions (6n: the start vertices, then their
// projections along V), *side (+1: the plane lies ahead along V, -1 behind). Pcurve edge
// curves with their trim flag set are trimmed to their extents on the way. Returns 0;
// -1 with "Projection vector and plane are parallel\n" (|V.N| < 0.01), with "Projection
// direction altered sides - invalid projection\n" (start vertices on both sides), without
// a message when a face lying in the plane cannot be evaluated at its centre, and with an
// error line for a broken face (as project_face_use_count, or an id that names no edge,
// vertex or curve).
int analyse_projection(const gco::pproj* proj, gco_block* block, int* side_flags,
                       int* off_flags, double* positions, int* side);

// 3n + 4S + 3W + 5.
int project_scratch_slot_count(int n, int S, int W);

// ---- faces, edges and vertices ----

// Slots 1-4: the top surface and face (dirn t: -1 when the surface normal at the middle of
// its knot ranges, or the plane's (a, b, c), times V times side is positive, else +1), the target plane
// (its X and normal reversed when needed so that its normal faces along V as the top
// surface's does) and the bottom face (dirn -t) with the projected uv curves, and the
// curves of the bottom edges. [out] *side_dirn: -t. Returns 0; -1 with its message for a
// face surface that is neither a psurface nor a plane, or an edge curve that is neither a
// string nor a pcurve; -1 when a record cannot be made.
int build_project_top_bottom_faces(const gco::pproj* proj, gco_block* block, int side,
                                   const int* side_flags, int S, const int* off_flags,
                                   int solid_id, gco_block* scratch, int* side_dirn);
// The top and bottom faces, then one side face per flagged use (pcurve edge: planar when
// the top and bottom curves share a plane, else ruled; string edge: ruled of degree 1
// through all its points). Returns 0; -1 with its message as above ("Unsupported project
// face edge curve %d" " type %d\n" for a side face).
int build_project_faces(const gco::pproj* proj, gco_block* block, int side,
                        const int* side_flags, int S, const int* off_flags, int solid_id,
                        gco_block* scratch);
// Top edges with copies of the face's edge curves (a pcurve re-based on its first control
// point), bottom edges, vertical edges with their straight strings. Returns 0; -1 with
// "Unsupported face edge curve for project " "type %d curve %d\n" or when a record cannot
// be made.
int build_project_edges(const gco::pproj* proj, int n, gco_block* block, const int* side_flags,
                        int S, const int* off_flags, int W, const double* positions,
                        gco_block* scratch);
// Top vertices (one per use) and projected vertices (one per off-plane corner). Returns 0;
// -1 when a record cannot be made.
int build_project_vertices(const gco::face* face, const double* positions, int solid_id,
                           const int* side_flags, int S, const int* off_flags, int W,
                           gco_block* scratch);

// The whole build: the preparation (its repairs stay in block and proj whatever follows),
// the analysis, and the solid in a new scratch block (headers from header, slot 0's id
// solid_slot_id). [out] *out. Returns 0; -1 with the failing step's message and *out
// untouched (nothing left allocated).
int build_project_brep(gco_block* block, gco::pproj* proj, const entity_header* header,
                       int solid_slot_id, gco_block* out);

// ---- curve projection and side faces ----

// The curve's points taken in direction a (+1 first to last, -1 last to first), each P moved
// along V onto the plane (Q, N): R = P + s V, s = -((P - Q).N) / (V.N), with the plane
// coordinates x = (R - Q).X, y = (R - Q).Y. [out] *uv: degree-1 curve (string) or a curve
// of the pcurve's degree, weights and knots (k(0) + k(i) for a = +1, k(last) - k(last - i)
// for -1, extents mapped alike), points (x, y, 0), origin 0, planar 1; with want_3d,
// *curve3d: the points R in the same order (a string of one section, or a pcurve with the
// same knots). Returns 0; -1 (nothing made) for an empty curve, V in the plane, or no
// memory.
int project_string_along_vector(const gco::string* s, int a, const double Q[3],
                                const double X[3], const double Y[3], const double N[3],
                                const double V[3], int want_3d, gco::pcurve** uv,
                                gco::string** curve3d);
int project_pcurve_along_vector_uv(const gco::pcurve* pc, int a, const double Q[3],
                                   const double X[3], const double Y[3], const double N[3],
                                   const double V[3], int want_3d, gco::pcurve** uv,
                                   gco::pcurve** curve3d);

// Side faces of one use of direction a. top: the use's edge curve (its own direction);
// bottom: its projection, running in the use's direction. edges: in loop order the top
// edge, the vertical edge at the use's end (0 when that corner lies on the plane), the bottom
// edge, the vertical edge at its start (0 likewise); their directions are a, +1, -1, -1.
// The loop runs top start, top end, bottom end, bottom start.
//
// Plane through the top curve's start O (in the use's direction), its chord U and the
// bottom curve's middle control point; zero vertical ids are left out of the loop. Returns
// 0; -1 (nothing made, no message) when a vector cannot be formed or a control point lies
// farther than 0.01 / units from that plane.
int build_project_planar_side_face(const gco::pcurve* top, const gco::pcurve* bottom, int a,
                                   int solid_id, int surf_slot, int dirn, const int edges[4],
                                   gco::plane** plane, gco::face** face);
// Psurface of the top curve's degree by 1 ruled from the top curve (row 0, use direction)
// to the bottom curve (row 1), u knots from 0 in the use's direction, v 0 to 1; four uses
// (a zero vertical id a use without an edge) on the sides of [0, umax] x [0, 1]. Returns 0;
// -1 when the curves do not match (point counts, knots) or a record cannot be made.
int build_project_ruled_side_face(const gco::pcurve* top, const gco::pcurve* bottom, int a,
                                  int solid_id, int surf_slot, int dirn, const int edges[4],
                                  gco::psurface** surface, gco::face** face);
// As the ruled face for a string edge: degree 1 by 1 through every point of the first
// sections (u knots 0, 1, .., m - 1); with two points the bilinear patch of the edge's ends
// and their projections. Returns 0; -1 as above.
int build_project_bilinear_side_face(const gco::string* top, const gco::string* bottom, int a,
                                     int solid_id, int surf_slot, int dirn, const int edges[4],
                                     gco::psurface** surface, gco::face** face);
