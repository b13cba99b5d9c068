#pragma once
// Face preparation for facetting: every face of a work solid (face_extraction.h) brought, in
// place inside the work block, to what the grid facetting handles: a uv curve on every use
// (edges, vertex loops, degenerate uses), a psurface, tabulated cylinder, surface of
// revolution or plane (cylinder, cone, sphere and torus become surfaces of revolution, a
// ruled surface its psurface), no edge used twice in one loop and no loop of one closed
// edge. Only work blocks are meant: the model is never passed here.
//
// Uv curves: control points (u, v, z, w) relative to the origin; origin[0] and origin[1]
// are the u and v offsets. Box: umin, vmin, umax, vmax. The face slot's id -9999 marks a
// face whose uv data failed (complete_face_uv_data). Messages go to the error printer,
// the simplified-curves warning to the WARN printer.

#include "gco/block.h"
#include "gco/records/face.h"

// The whole preparation of the solid's faces (shell by shell, live faces only): the block
// made at least five times its count, vertices refitted (1e-4), per face the degenerate
// splits, the uv data and the surface conversion, then the solid's face validation, then
// per face the double-edge and single-bound splits. Returns 0; -1 at once after a hard
// failure ("Error in gco_block increase for %d entities", "Error processing degenerate
// face", "Error - solid %d is not acceptably defined" with the solid's slot id set to -1);
// -1 after all faces when a face's uv data or surface conversion failed (reported; that
// face keeps its surface). Double-edge and single-bound failures are only reported.
// uv_tol_cap > 0: the uv curves made here are made within it, where their own tolerance
// (a tenth of the facet tolerance) is larger.
// kept: a face whose whole set of uv curves was made within tol (> 0) before; where that is
// within the tolerance it would be made at here and the face's uses are the same, it stays.
struct kept_uv_curves {
  int face_id = -1;
  double tol = 0.0;
};
int prepare_faces_for_facetting(gco_block* block, int solid_id, double uv_tol_cap = 0.0,
                                const kept_uv_curves& kept = {});

// The tolerance the preparation makes the face's uv curves at: max(5e-5, 0.1 x the surface
// facet tolerance), on a surface closed in u or v at most 1e-4 / units factor, and at most
// cap when cap > 0.
double prepared_uv_tolerance(gco_block* block, int face_id, double cap = 0.0);

// Builds the face's missing uv curves: vertex loops (create_vertex_loop_uv), edges by
// projection of their curve in the use's direction (project_edge_curve_uv), then the
// degenerate uses (create_degenerate_edge_uv), then the loops aligned across seams.
// A slot id of -9999 on entry becomes -9998. Returns 0; -1 after "Error in generation of
// face %d vertex loop data" / "... simple edge data" / "... degenerate edge data" (the
// slot id then -9999; curves built so far stay).
int complete_face_uv_data(gco_block* block, int face_id);

// Surface conversions of a face: the new surface of revolution (psurface for the ruled
// surface) replaces the record in slot surface_id (header type 9, resp. 7) and the face's
// uv curves are carried onto it. Cone and cylinder: the generator cut to the face's u
// range with the uv u rescaled to 0..1 (not when the range is 1e-5 or less), the angles
// narrowed to the face's v range below 6 rad; a cone with an apex vertex loop gets its
// generator end on the axis and its uv data built again. Sphere and torus: angles (and
// generator angles) narrowed when the face's loop area says it runs the inner way.
// Returns 0 (the cone's: the result of the uv rebuild after an apex snap); -1 with face
// and surface unchanged when the conversion cannot be made, the surface is not of the
// routine's type, or a cylinder or cone generator is shorter than 1e-6.
int cone_face_to_srev(gco_block* block, int face_id, int surface_id);
int cylinder_face_to_srev(gco_block* block, int face_id, int surface_id);
int sphere_face_to_srev(gco_block* block, int face_id, int surface_id);
int torus_face_to_srev(gco_block* block, int face_id, int surface_id);
// Ruled surface to psurface: uv curves mapped from the ruled surface's box onto the
// psurface's (when the face has uv curves). Returns 0; -1 (nothing changed) when it is no
// ruled surface or the conversion fails.
int rsurface_face_to_psurface(gco_block* block, int face_id, int surface_id);

// Maps every uv curve of the face linearly from box `from` onto box `to` (u scaled by the
// ratio of the u widths and moved so that from's umin goes to to's umin; v alike); a
// direction whose `from` width is not above 0 keeps its scale. Nothing for a face
// without uv curves.
void rescale_face_uv_to_box(gco::face* f, const double from[4], const double to[4]);
