/*
 * Each routine only passes its own name to one helper, which logs it and supplies the -1. No
 * output pointer is written, so a caller that reads a count afterwards sees whatever it stored
 * there before the call.
 */
#include "brep/prep/prep_placeholders.h"

#include "framework/run_log.h"

namespace {
int not_built(const char* routine) {
  progress_error("%s not available in this build\n", routine);
  return -1;
}
}  // namespace

int count_psurface_c0_pieces(gco::psurface*, int*, int*) { return not_built("count_psurface_c0_pieces"); }
int count_pcurve_c0_pieces(gco::pcurve*, int*) { return not_built("count_pcurve_c0_pieces"); }
int convert_tcyl_face_at_c0(gco_block*, int, int*, int*) { return not_built("convert_tcyl_face_at_c0"); }
int convert_srev_face_at_c0(gco_block*, int, int*, int*) { return not_built("convert_srev_face_at_c0"); }
int extend_face_surface_range(gco_block*, int) { return not_built("extend_face_surface_range"); }
int extend_vertex_edge_curves(gco_block*, int) { return not_built("extend_vertex_edge_curves"); }
