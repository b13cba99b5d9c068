#pragma once
// Check points of read faces, taken while the kernel body is still loaded (face and edge
// slot ids hold kernel tags): facet points of the GCO face moved onto the kernel face and
// stored on the face as "FACET_POINT" attributes (flag 'k', code 241103, x y z u v), and
// points along each edge's GCO curve moved onto the kernel edge, stored as one
// "FACET_POINT" attribute of the edge (flag 'u', x y z per point). QVL_MAX_FACETS caps the
// points taken of a face.

#include <vector>

#include "gco/block.h"

constexpr int FACET_POINT_CODE = 241103;

// The facet tolerance (brep_options.surface_facet_tol) is set at the first check when
// unset. Every edge of the face without check points gets them. Returns
// move_face_points_to_ps's result (0 when the face had no facet points); -1 for a slot
// that is no face.
int check_face_points_ps(gco_slot* slots, int top, int face_id);
// count points (x y z) and uvs (u v). 0, the code of the last failing kernel call, or -1
// when the attributes cannot be allocated.
int move_face_points_to_ps(gco_slot* slots, int top, int face_id, int count,
                           const double* points, const double* uvs);
// -1 when the curve cannot be sampled, else the code of its last kernel call.
int move_edge_points_to_ps(gco_slot* slots, int top, int edge_id);
// [out] distance, closest point (model units) and, after a failed search, the point's
// surface parameters. 0 or -1.
int min_distance_to_ps_face(int face, const double point[3], double* distance, double closest[3],
                            double uv[2]);
// Points along a GCO curve: chords within tol of the curve, turning at most `angle`
// radians and no longer than max_step. [out] xyz (three doubles per point). 0 or -1.
int facet_curve_points(gco_block* block, int curve_id, double tol, double angle, double max_step,
                       std::vector<double>* xyz);
