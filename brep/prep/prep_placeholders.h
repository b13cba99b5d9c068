#pragma once
// Stand-ins for the C0 preparation routines of the B-rep preparation (C0 piece counts, face
// and vertex range extension), which this build does not have yet. Each writes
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
