#include "geometry/surface_conversion.h"

#include "framework/run_log.h"

int trim_tcylinder(gco::tcylinder*, double, double) {
  progress_error("trim_tcylinder: not available in this build\n");
  return -1;
}

int rsurface_to_psurface(const gco::rsurface*, gco::psurface** out) {
  if (out) *out = nullptr;
  progress_error("rsurface_to_psurface: not available in this build\n");
  return -1;
}
