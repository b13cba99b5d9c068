#pragma once
// Stand-ins for the C0 preparation routines of the B-rep preparation (C0 piece counts, face
// splits at C0 knot lines, edge-curve division, face and vertex range extension, the cubic
// fit through points and tangents), which this build does not have yet. Each writes
// "<name> not available in this build" through progress_error and returns -1 without
// touching its arguments, so callers take the path they take for a failed preparation.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

// [out] n_u, n_v: C0 pieces of the psurface in u and v (left untouched here). -1.
int count_psurface_c0_pieces(gco::psurface* s, int* n_u, int* n_v);
// [out] n: C0 pieces of the pcurve (left untouched here). -1.
int count_pcurve_c0_pieces(gco::pcurve* pc, int* n);
// tcylinder and srevolution faces: the surface becomes a psurface at a C0 generator knot.
// [out] n_u, n_v (left untouched here). -1.
int convert_tcyl_face_at_c0(gco_block* block, int face_id, int* n_u, int* n_v);
int convert_srev_face_at_c0(gco_block* block, int face_id, int* n_u, int* n_v);
// Widens the face's surface range to its uv box: 1 widened, 0 not, -1 failure. -1 here.
int extend_face_surface_range(gco_block* block, int face_id);
// Re-trims the vertex's edge curves to the vertex. -1 here.
int extend_vertex_edge_curves(gco_block* block, int vertex_id);
// Splits the face at the C0 knot lines of its psurface, appending slots. [in/out] changed;
// [out] n_new, new_ids (left untouched here). -1.
int split_psurface_face_at_c0(gco_block* block, int face_id, int* changed, int* n_new,
                              std::vector<int>* new_ids);
// Cuts a first or last knot span shorter than length off the pcurve. -1 here.
int trim_short_end_spans(gco::pcurve* pc, double length);
// Divides the edge at the C0 knots of its pcurve, appending slots. [in/out] changed. -1 here.
int divide_edge_curve_at_c0(gco_block* block, int edge_id, int* changed);
// Cubic pcurve through count points (3 doubles each) with the tangents at the parameters.
// [out] *out (left untouched here). -1.
int fit_cubic_through_points(const double* points, const double* tangents, const double* params,
                             int count, gco::pcurve** out);
