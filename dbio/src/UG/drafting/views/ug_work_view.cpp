// The work view every written part is left with: isometric, fitted, with the display
// settings the run's variables ask for.

#include <cmath>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_views.h"

int set_default_view_ug(gco_block*) {
  const double a = std::sqrt(0.5), b = std::sqrt(1.0 / 6.0);
  const double matrix[6] = {a, a, 0.0, -b, b, 2.0 * b};
  int st = uc6434("", 4, 0, matrix);
  if (st != 0) {
    progress_error("Error in defining isometric view - %d\n", st);
    progress_error("Continuing with default view\n");
  }
  st = uc6432("", 1);
  if (st != 0) {
    progress_error("Error in defining centred view - %d\n", st);
    return st;
  }
  return apply_view_settings_env_ug("");
}
