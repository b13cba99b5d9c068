#pragma once
// Facet grids of surfaces built from curves, and meshes of stand-alone surfaces.
//
// A grid is a row of ogl_face_data (facet_work.h): nuvals u values and nvvals v values,
// u along the generator or rail curves, v across them (the rulings of a ruled surface, the
// angles of a surface of revolution, the bounds of a tabulated cylinder). Grid points are
// stored row by row: u index j, v index i is point i·nu + j. Ruled and psurface grids read
// the run's surface facet tolerance (brep_options.surface_facet_tol) at the moment they run.
// Where the cells bend both ways (psurfaces, surfaces of revolution of a curved generator)
// each direction is sampled at half the tolerance, so that a cell's middle, which departs by
// the sum of both directions' chord heights, keeps within the tolerance. Failure
// messages go to the run log's error printer and name the surface by the run's source id
// label and the id kept in its slot.

#include "brep/facet/facet_work.h"
#include "gco/block.h"
#include "gco/facet_services.h"

// Grid of a ruled surface from its two rails' sample counts (second rail walked backwards
// when jdir is 1); v values {vstart, vend}. Samples at the surface facet tolerance; tol is
// not read. [out] rows[k]'s grid. Returns 0; -1 (grid untouched) after "Failure to calculate
// segment distribution for rsurf %s %d" when a rail cannot be sampled or the row's surface
// is no ruled surface.
int rsurface_grid(gco_block* block, int k, ogl_face_data* rows, double tol);
// Grid of a NURBS psurface: v values from its kind-1 iso-curves (v running) at 0.05, 0.5 and
// 0.95 of u, u values from its kind-2 iso-curves; sampled at half the surface facet tolerance
// (tol not read). Returns 0; -1 (grid untouched) when an iso-curve cannot be made or sampled.
int psurface_grid(gco_block* block, int k, ogl_face_data* rows, double tol);
// psurface_grid keeps the last grids it made in a facetting run (until the run's curve
// sampling memo is reset) with the record's values, tolerance and force flag, and hands a
// kept grid back for the same inputs. Returns the previous setting; false makes every grid.
bool set_psurface_grid_memo(bool on);
// Grids of a surface of revolution (u: the generator's even division at tol; v: angle steps
// of at most 30 degrees and chords within tol at the largest radius; tol is halved for a
// generator that is not a string, so that cell diagonals keep within tol too) and of a tabulated
// cylinder (u likewise; v {low bound, high bound}). Returns 0; -1 (grid untouched) after
// "Failure to evaluate nsegs for generator curve of srev %s %d" / "... tcyl ..." or
// "Failure to evaluate points for generator curve of srev %s %d" / "... tcyl ...".
int srevolution_grid(gco_block* block, int k, ogl_face_data* rows, double tol);
int tcylinder_grid(gco_block* block, int k, ogl_face_data* rows, double tol);

// The grid of face row k: its face is the first face of the row's first edge that lies on
// the row's surface; before the face's first grid (no BREP_FACE_OGL_NEDGES_LIST attribute
// yet) its surface is fitted to it (extend_closed_psurface, trim_face_surface,
// fit_face_surface_range); then the grid builder of the surface type with tol. Planes and
// other types get no grid (0). Returns 0; -1 when a step fails (grid untouched).
int build_face_grid(gco_block* block, int k, ogl_face_data* rows, double tol);
// As build_face_grid, except that a plane row (type 22) gets the 2 x 2 grid of its face's
// uv box widened by 0.01 of its size each side. -1 when the face or its uv box is not found.
int make_face_grid(gco_block* block, int k, ogl_face_data* rows, double tol);

// Normal of facet k of d (loop {3, p0, p1, p2}): unit (X[p2] - X[p1]) x (X[p0] - X[p1]);
// (0, 0, 1) when an index is outside the points or the product is too short (1e-13).
void set_facet_normal(face_facet_data* d, int k);

// Mesh of a stand-alone surface entity of type 7 to 10 at the surface facet tolerance: its
// grid (thinned by a common stride when it would pass 30000 triangles), the grid points with
// their (u, v), two triangles a cell ({3, a, b, a + 1} and {3, a + 1, b, b + 1} with
// a = (i - 1)·nu + j, b = i·nu + j), corner normals the unit cross product of the surface
// derivatives (the facet normal where that fails). [out] *d (released first). Returns 0 with
// an empty record for another type; -1 with an empty record when the grid cannot be made,
// a row of points cannot be evaluated or memory runs out.
int facet_standalone_surface(gco_block* block, int gco_id, face_facet_data* d);
