/*
 * Holds three file-level function pointers, null until install_face_service_hooks sets them
 * together. Each call_ wrapper forwards its arguments to its pointer and returns that routine's
 * result, or logs the service name and returns -1 while the pointer is null.
 */
#include "geometry/face_service_hooks.h"

#include "framework/run_log.h"

namespace {
reverse_face_fn g_reverse = nullptr;
generate_face_edge_data_unit_fn g_edges = nullptr;
uv_pcurve_to_3d_fit_fn g_fit = nullptr;

int not_available(const char* name) {
  progress_error("%s: not available in this build\n", name);
  return -1;
}
}  // namespace

void install_face_service_hooks(reverse_face_fn reverse, generate_face_edge_data_unit_fn edges,
                                uv_pcurve_to_3d_fit_fn fit) {
  g_reverse = reverse;
  g_edges = edges;
  g_fit = fit;
}

int call_reverse_face(gco::face** f) {
  // The pointer is tested on every call, so installing or removing a routine takes effect from the
  // next call on.
  return g_reverse ? g_reverse(f) : not_available("reverse_face");
}

int call_generate_face_edge_data_unit(gco_block* block, int face_id) {
  return g_edges ? g_edges(block, face_id) : not_available("generate_face_edge_data_unit");
}

int call_uv_pcurve_to_3d_fit(gco::pcurve* uv, gco_slot* surface, double tol, gco::pcurve** out) {
  return g_fit ? g_fit(uv, surface, tol, out) : not_available("uv_pcurve_to_3d_fit");
}
