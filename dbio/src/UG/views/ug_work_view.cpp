// The work view every written part is left with: isometric, fitted, with the display
// settings the run's variables ask for.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/ug_later.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_views.h"

namespace {

// The accepted range of each of the six work-view settings, in uc6444's order.
constexpr int kHigh[6] = {6, 2, 2, 2, 2, 3};

}  // namespace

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
  int settings[6] = {0, 0, 0, 0, 0, 0};
  st = uc6444("", settings);
  if (st != 0) {
    progress_error("Error in reading work view settings- %d\n", st);
    return st;
  }
  bool changed = false;
  if (const char* digits = std::getenv("QVC_UG_VIEW_SETTINGS")) {
    const size_t n = std::strlen(digits);
    for (int k = 0; k < 6 && k < static_cast<int>(n); ++k) {
      const int d = digits[k] - '0';
      if (d < 1 || d > kHigh[k] || d == settings[k]) continue;
      settings[k] = d;
      changed = true;
    }
  }
  if (std::getenv("QVC_UG_SILHOUETTE_OFF")) {
    settings[4] = 2;
    changed = true;
  }
  if (!changed) return 0;
  st = uc6445("", settings);
  if (st != 0) {
    progress_error("Error in setting work view settings- %d\n", st);
    return st;
  }
  st = uc6444("", settings);
  if (st != 0) {
    progress_error("Error in reading new work view settings- %d\n", st);
    return st;
  }
  return 0;
}
