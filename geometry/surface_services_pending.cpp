/*
 * Both routines just log a message and return -1; the axis arrays stay as passed in.
 */
#include "geometry/surface_services_pending.h"

#include "framework/run_log.h"

int align_srev_axis_to_poles(gco::psurface*, double, int, int, double*, double*, const double*) {
  progress_error("align_srev_axis_to_poles: not available in this build\n");
  return -1;
}

int psurface_to_plane_general(const gco::psurface*, gco::plane** out, double) {
  // Cleared before failing, so the caller never reads a stale plane pointer.
  if (out) *out = nullptr;
  progress_error("psurface_to_plane_general: not available in this build\n");
  return -1;
}
