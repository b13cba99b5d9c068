/*
 * Both entry points ignore their arguments, log a message and return -1, so the output arrays keep
 * whatever the caller had in them.
 */
#include "framework/run_log.h"
#include "geometry/swept_projection.h"

int project_point_srev(const double*, gco::srevolution*, double, int, int, double*, double*) {
  progress_error("  Srevolution projection not available in this build\n");
  return -1;
}
int srev_projection_start(const double*, gco::srevolution*, double*, double*) {
  progress_error("  Srevolution projection start not available in this build\n");
  return -1;
}
