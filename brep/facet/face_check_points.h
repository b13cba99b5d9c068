#pragma once
// Check points of a face along its grid lines: at every grid node inside the face and just
// inside every place where the face boundary crosses a grid line. Only the points of the
// output record are used (positions and their (u, v)); it grows by 50 points at a time.
// Boundary points are (u, v) pairs loop after loop; loop_counts holds the points per loop.
// Failures print on the error printer.

#include <vector>

#include "brep/facet/facet_work.h"
#include "gco/block.h"
#include "gco/facet_services.h"

// Check points of face face_index of the work block, appended to *out. [in/out] *face: its
// sense is multiplied by the orientation sign of its boundary; a grid it came with is pulled
// inwards by 1 percent of its end steps (or replaced by four values when it has fewer than
// 4) and kept; a grid made here (nuvals 0 on entry, at the surface facet tolerance) is
// released again (counts 0, values cleared). Returns 0 (also with no points for fewer than 3
// boundary points, the face's u count then 0); -1 after "Failure to create facet definition for base surface\n", the
// boundary polygon's messages, "Memory allocation failure in copts process\n" or a failed
// growth of *out (points added before stay).
int face_check_points(gco_block* block, ogl_face_data* face, int face_index,
                      const std::vector<ogl_edge_data>& edges, face_facet_data* out);

// Moves every boundary point within 1e-11 of a grid u or v value to 5e-12 beside it, so that
// each grid line meets the boundary inside segments; a run of points on one line takes the
// side of the run's first point. [in/out] uv (loop_counts summed points). [in] nloops,
// loop_counts (nloops counts).
void nudge_boundary_off_grid_lines(const ogl_face_data& face, double* uv, int nloops,
                                   const int* loop_counts);

// Check points on the face's grid lines: on each u-line, per inside stretch between sorted
// crossings, the grid nodes inside and one point near each end not covered by a node; on
// each v-line the end points only. Crossings are refined onto the edge curve of the
// segment's first point (curve_ids, one gco id per point). [out] *out (appended to). Returns
// 0; -1 after "Memory allocation error in COPTS point definition\n" or when *out cannot
// grow (points added before stay).
int grid_line_check_points(gco_block* block, const ogl_face_data& face, const double* uv,
                           const int* curve_ids, int nloops, const int* loop_counts,
                           face_facet_data* out);
