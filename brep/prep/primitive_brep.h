#pragma once
// Closed-surface (kind 11), offset (12) and projection (13) primitive solids as GCO B-rep
// solids in scratch blocks, for the kernel writer: the entries pick the construction from
// the primitive's base entity and run the whole builds of close_surface_prim.h,
// close_patch_prim.h, offset_prim.h, offset_face_prim.h and projected_prim.h. Also the
// repair of collapsed spans in a closed surface's boundary rows, the removal of two-edge
// sliver faces and the link and distance check of a new solid.
//
// psol_slot: the primitive's slot (copied or the caller's); its record is a psol of the
// kind, whose sub-record names the base entity by gco id in block. [out] *out: the
// scratch block (slot 0 the B-rep solid, every id in it a slot index; headers copied from
// the psol's header), handed over only on success; the caller releases it
// (scratch::release). Tolerances named "/unit" are millimetres over units_factor.

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"

// Seams of a closed surface snapped in place: when every point of the first row lies within
// tol (each coordinate, difference not above tol) of the point in the same column of the
// last row, the last row becomes an exact copy of the first and the result is 2 (closed in
// v); otherwise when every row's first point lies within tol of its last, each last point
// takes its first and the result is 1 (closed in u); else 0 and nothing changes.
int match_close_surface_ends(gco::psurface* s, double tol);

// Kind 11 with a psurface base: seams matched at 0.1/unit (in place on the caller's
// surface), then the tube (closed) or the open patch. On failure the surface's slot gets
// subordinate 'n' and "Close surface gco id %d reset to normal\n" (its gco id) goes through
// progress_info. Returns 0; -1 (nothing handed back) for another kind or base, or a
// failed build.
int close_prim_to_brep(const gco_slot* psol_slot, gco_block* block, gco_block* out);

// Collapsed Bezier spans in the boundary rows and columns of a kind 'n' psurface: at every
// interior u knot of multiplicity degree_u, in the first and the last row, a span whose
// degree_u + 1 points coincide within tol is fanned out (spread_collapsed_points); then the
// same in v over the first and the last column. All spreads run on a copy of the net, which
// replaces the surface's only when every one worked. Returns 1 repaired, 0 nothing to do
// (or not kind 'n'), -1 a spread found no distinct neighbour (surface unchanged).
int fix_close_surface_degenerate_rows(gco::psurface* s, double tol);

// Fans out the coinciding points c .. c + h (h the degree in dir, m = h / 2) of row r
// (dir 1, points along u) or column r (dir 2): point c + m - 1 stays, the i points before
// it (those within tol of it, plus m - 1) step back towards the first point farther than
// tol, the points after it likewise forward, by j steps of min(2 tol, L / (i + 1)) for the
// j-th (L the distance to that far point). Returns 0; -1 when either way finds no point
// farther than tol, or the indices do not fit the net (nothing moved then only when the
// backward way failed).
int spread_collapsed_points(gco::psurface* s, double tol, int dir, int r, int c);

// Kind 12. A psurface base: its closed flags asked (psurface_closed, which stores them on
// it), then the Bezier patch solid (14bc + 14c + 1, 14b + 14bc + 1 or 14b + 14bc + 14c + 3
// slots, by closure); a failed offset pair writes "Surface gco id %d\n"
// (progress_error) and gives the base subordinate 'n'. A face base: its uv curves rebuilt
// simply for the call (simplify_face_pcurves), then the cap and side solid at tol
// (10e + 5 slots when each use's uv curve is one Bezier piece), slots 1 and 3 taking the
// surface's slot id and 2 and 4 the face's; a failed pair writes "Surface gco id %d\n" or
// "Plane gco id %d\n" (the surface's gco id, progress_info) and gives the face subordinate
// 'n'; the face's own loops are back on every path. Another base: "Error - cannot create
// offset solid from type %d\n". Returns 0; -1 (nothing handed back).
int offset_prim_to_brep(const gco_slot* psol_slot, gco_block* block, double tol,
                        gco_block* out);

// New loop arrays on face face_id: the same uses, directions and loop counts, each uv
// curve a copy, or for a use with an edge but no uv curve the projection of its edge curve
// as make_simple_face_edges makes it; the face's old arrays are not freed (the caller
// keeps them and puts them back, then frees these with free_face_loop_arrays). Returns 0;
// -1 with the face unchanged (its slot id too) when it is no face or a curve cannot be
// made.
int simplify_face_pcurves(gco_block* block, int face_id);
// Frees the loop arrays of f (uv curves too) and leaves it without uses.
void free_face_loop_arrays(gco::face* f);

// Every face of the solid, in shell order, whose one loop has exactly two edge uses goes
// through remove_thin_two_edge_face (tol); a face removed from the list has its place
// looked at again. Returns the sum of the results (0).
int remove_two_edge_faces(gco_block* block, int solid_id, double tol);

// check_brep_solid_links at sqrt(1e-7) (absolute). Reports only; never changes the solid.
int check_brep_solid(gco_block* block, int solid_id);
// Every face, loop and real edge use of the solid: face and edge ids, edge-to-face links,
// the edge's use (check_edge_usage), its two vertex ids, and each vertex's links and
// distances (check_vertex_on_edge_use), each fault through progress_error ("Error - solid
// %d face %d (id %d) edge %d (id %d) ..."); the largest distance over tol ends the check
// with "Maximum distance error found was %f\n". Returns 0; -1 after any fault, or with
// "Error - entity %d is not a brep solid\n".
int check_brep_solid_links(gco_block* block, int solid_id, double tol);

// Kind 13 with a face: the projected solid (3e + 4a + 3s + 5 slots), slot 0 keeping the
// psol slot's id. A psurface: "Project primitive - surface not yet supported\n"; another
// type "Project primitive - unsupported projection entity type %d\n". Returns 0; -1.
int project_prim_to_brep(const gco_slot* psol_slot, gco_block* block, gco_block* out);
