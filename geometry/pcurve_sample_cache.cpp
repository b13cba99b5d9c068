/*
 * Fails every call without touching the curve, so pcurve_point_inversion_core gives up on a curve
 * that carries no cache.
 */
#include "geometry/pcurve_sample_cache.h"

#include "framework/run_log.h"

int build_pcurve_sample_cache(gco::pcurve* pc) {
  (void)pc;
  progress_error("build_pcurve_sample_cache - the pcurve sample cache is not available in this build\n");
  return -1;
}
