#pragma once
// Close-surface primitive, tube form: a psurface closed in one direction whose two open ends
// are planar boundaries becomes a B-rep solid of two surface halves and two planar caps in a
// scratch block of 25 slots (slot 0 the solid; its index is the gco id of every entity).
//
// Closure code: 1 closed in u (open ends rows 0 and nrows-1), 2 closed in v (open ends
// columns 0 and ncols-1); the last column (row) is an exact copy of the first. End frame: 9
// doubles, the cap plane's origin O (model coordinates), unit u axis U and unit v axis V.
// Tolerances are 0.001, absolute. Messages go through progress_error.
//
// Slots: 1/3 the halves (psurfaces) with faces 2/4; 5/7 the start/far cap planes with faces
// 6/8; 9-14 the edges (seam, split line, start cap's two, far cap's two) with their curves
// at 15-20; 21-24 the vertices at the first half's corners.

#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"

// Fits a plane to each open end (start end first) and moves its control points onto it
// (weights kept). [out] frames: 18 doubles, the start end's frame then the far end's.
// Returns 0; -1 with "Error - close surface primitive boundary is degenerate\n" or "...
// is linear\n" (each followed by "This construction is not supported\n") or "Error for
// close surface primitive - non planar boundary\n". On -1 the surface is unchanged.
int close_boundary_planes(gco::psurface* s, int closure, double frames[18]);

// Splits the surface in its closed direction at the inner knot nearest the middle of the
// knot range (the first of two equally near; the middle itself when the direction has fewer
// than twice its degree control points). [out] *first, *second: new trimmed copies, their
// split direction starting at 0; they exist even after a failed trim, for the caller to
// free. Returns 0; -1 with "Error - cannot divide surface for close primitive\n".
int split_close_surface(gco::psurface* s, int closure, gco::psurface** first,
                        gco::psurface** second);

// Slots 1-8: the two caps, then the two halves' faces. Returns 0, or -1 (records made so far
// stay in their slots).
int build_close_split_faces(gco::psurface* first, gco::psurface* second, int closure,
                            const double frames[18], int solid_id, gco_block* b);
// Slots 9-20: the six edges and their iso-line curves. Returns 0, or -1 with "Close surface
// - iso evaluation error at %f\n" (records made before stay).
int build_close_split_edges(gco::psurface* first, gco::psurface* second, int closure,
                            gco_block* b);
// Slots 21-24: the vertices at the first half's parameter corners. Returns 0, or -1 with
// "Error in evaluation of split surface vertices\n".
int build_close_split_vertices(gco::psurface* first, int closure, int solid_id, gco_block* b);

// Cap at end t (0 start, 1 far) from the frame, with the two edges e0, e1 (the first half's
// iso-line first). V is first turned so that U x V points along the surface's run at that
// end. [out] *orient: 1 when the two iso-lines then run counter-clockwise in (U, V), -1 when
// V had to be reversed once more; *plane, *face: new records (face dirn orient at t = 1,
// -orient at t = 0; the uses' uv curves are the iso-lines in plane coordinates). Returns 0;
// -1 with "Close surface - iso evaluation error at %f\n" or when a record cannot be made
// (outputs null).
int build_close_cap_face(gco::psurface* first, gco::psurface* second, int t, int closure,
                         const double frame[9], int solid_id, int plane_slot, int e0, int e1,
                         int* orient, gco::plane** plane, gco::face** face);

// A copy of s and its face of one loop of four uses (edges[0..3], directions +1, +1, -1,
// -1; 0 a use without an edge) along the sides of the surface's parameter box: v = vmin,
// u = umax, v = vmax, u = umin, each with a straight uv curve running with the loop.
// [out] *surf, *face: new records, both null when one cannot be made.
void build_four_sided_face(gco::psurface* s, const int edges[4], int surf_slot, int solid_id,
                           int dirn, gco::psurface** surf, gco::face** face);

// The whole tube: the steps above on a working copy of s, in a new scratch block of 25
// slots with headers copied from header (slot 0's id solid_slot_id). [out] *out: the block.
// Returns 0 (the surface then holds the moved boundary points); -1 with the surface exactly
// as it came and *out untouched (a failed split adds "Error - failure to split close
// primitive surface\n").
int build_close_tube_brep(gco::psurface* s, int closure, const entity_header* header,
                          int solid_slot_id, gco_block* out);

// Straight uv curve (x0, y0) to (x1, y1): degree-1 NURBS on 0..1, origin 0, flags 0 but
// iges_type. Null when it cannot be made.
gco::pcurve* close_prim_uv_line(double x0, double y0, double x1, double y1, int iges_type);
// The psurface's knots in one direction (1 u, 2 v) in the stored convention: kind 'n' its
// own, kinds 's' and 'z' their uniform ones. Empty for another kind or a missing array.
std::vector<double> close_prim_knots(const gco::psurface* s, int dir);
