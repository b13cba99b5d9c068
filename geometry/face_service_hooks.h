#pragma once
// Face boundary services that the geometry library calls but that live in the layer above
// it (brep): the face simplification reverses faces and rebuilds their edge curves, and the
// uv-curve mapping falls back to a sampled fit. That layer installs its routines here at
// start-up; until it does, each call reports "not available in this build" and fails.

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"

using reverse_face_fn = int (*)(gco::face** f);
using generate_face_edge_data_unit_fn = int (*)(gco_block* block, int face_id);
using uv_pcurve_to_3d_fit_fn = int (*)(gco::pcurve* uv, gco_slot* surface, double tol,
                                       gco::pcurve** out);

// Installs (or, with null, removes) the routines. Nothing else is changed.
void install_face_service_hooks(reverse_face_fn reverse, generate_face_edge_data_unit_fn edges,
                                uv_pcurve_to_3d_fit_fn fit);

// Calls through the hooks. 0 on success; -1 with the error message when not installed,
// else the routine's own result.
int call_reverse_face(gco::face** f);
int call_generate_face_edge_data_unit(gco_block* block, int face_id);
int call_uv_pcurve_to_3d_fit(gco::pcurve* uv, gco_slot* surface, double tol, gco::pcurve** out);
