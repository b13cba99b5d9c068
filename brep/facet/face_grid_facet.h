#pragma once
// Facetting of one face of a work solid on its surface's parameter grid: the boundary laid
// over the grid as a uv polygon, the grid triangles traced against it into facet polygons,
// the polygons cleaned, triangulated and moved onto the surface, and the boundary points
// put back onto their edge curves. The caller has prepared the work block (face_prep.h)
// and processed its edges (edge_processing.h), and holds the records read back from them.
// Diagnostics go to the information printer when brep_options.soldiags is 1; failures to
// the error printer. Every work array is released on every path.

#include <vector>

#include "brep/facet/boundary_polygon.h"
#include "brep/facet/facet_work.h"
#include "brep/facet/grid_cells.h"
#include "brep/facet/grid_intersections.h"
#include "gco/block.h"
#include "gco/facet_services.h"

// The driver's work arrays of one face, all released by free_face_facet_work (a store
// taken from the thread's kept one goes back to it instead).
struct face_grid_work {
  boundary_polygon poly;
  std::vector<double> offset;           // copy of the boundary points that snapping moves
  std::vector<grid_intersection> records;
  std::vector<double> nodes;            // grid_cells.h layouts
  std::vector<double> cells;
  std::vector<int> node_state;          // two ints per node
  boundary_point_lists lists;
  facet_point_store store;
  bool store_kept = false;  // store holds the thread's kept arrays
};

// Facets face face_index (its index in the face records, as the edges' face indices give
// it) of the work block into *out. [in/out] *face: a grid it came with is used and its first
// and last u and v values are stretched over the boundary in place (kept after the call);
// without a grid (nuvals 0) one is made at the surface facet tolerance and released again,
// so the record comes back without one. Its loops and edge list are not changed. [out] *out:
// an empty record on entry; points, uv, triangles with owner, normal and corner normals, box.
// Returns 0 (also with no facets, e.g. fewer than 3 boundary points); -1 after a failure
// (see the messages of the stages; out may hold what was made before); -2 when grid tracing
// failed part-way, the facets traced being finished and stored.
// With refine 1 (the default), a face whose triangles lie farther than the facet tolerance
// from the surface (at centroids or side middles) is facetted again on its grid with lines
// added through the cells found off it, a bounded number of times; a face that meets the
// tolerance keeps its first mesh. A caller's grid comes back as the first pass left it.
int facet_face_on_grid(gco_block* block, ogl_face_data* face, int face_index,
                       const std::vector<ogl_edge_data>& edges, face_facet_data* out,
                       int refine = 1);

// The store's polygons as out's facets, in store order (normal, loop count, loop list; no
// corner normals). Each loop is cleaned: a catid equal to the one before it, or closer than
// close to the last one kept, is dropped, and so, from the end, is a last catid equal or close
// to the first (a triangle with two corners at a pole goes). With a block, a catid close by
// out's positions (those of the grid triangles) is dropped only when surface_id evaluated
// at the two catids' uv gives points closer than close too (or cannot be evaluated there):
// a grid triangle with a collapsed side puts distinct points of the surface at one position.
// An inner loop left with fewer than 3 is removed ("OGL facetting - invalid domain data for
// surface\n", "... for degenerate surface\n" when degenerate is 1); an outer one drops the
// facet ("OGL facetting - invalid outer domain data for surface\n" when the facet had more
// loops or its outer loop lost nothing). A catid dropped as close to another then goes from
// every facet, each group of such catids becoming its least one (within close of it), so
// that two polygons sharing a grid line keep one point there. [in] block, surface_id: only
// read. Returns 0; -1 when out's facets cannot grow (out untouched).
int store_polygons_to_facets(const facet_point_store& store, int degenerate, double close,
                             face_facet_data* out, gco_block* block = nullptr,
                             int surface_id = 0);

// Releases every work array in *work (a kept store goes back to the thread) and, when
// grid_made is 1, the face's grid (values cleared, counts 0). Returns status unchanged.
int free_face_facet_work(int status, int grid_made, ogl_face_data* face, face_grid_work* work);
