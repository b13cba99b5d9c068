/*
 * Stands in as a weak fallback for the surface projection: it logs an error and returns -1,
 * leaving result and uv untouched.
 */
#include "geometry/uv_fit_projection_pending.h"

#include "framework/run_log.h"

__attribute__((weak)) int project_point_to_surface(const double* /*point*/, gco_block* /*block*/,
                                                   int /*gco_id*/, double /*tol*/,
                                                   int /*start_given*/, int /*closure*/,
                                                   double* /*result*/, double* /*uv*/) {
  progress_error("project_point_to_surface: not available in this build");
  return -1;
}
