/*
 * Puts boundary curves into an end-to-end chain by testing neighbours for a common junction,
 * swapping in a later curve when the next one does not meet, and rotating the list when none does.
 * find_curve_pair_junction supplies the gap of a pair and the two points whose distance the final
 * closure check measures. Messages go straight to the progress file, the step-by-step ones only
 * while QVL_DEBUG is set.
 */
#include "dbio/src/UG/RD_UG/csol/profile_order.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"
#include "framework/options.h"
#include "framework/run_log.h"

namespace {

// Written to the progress file whatever the class switches say.
void file_line(const char* fmt, ...) CAD_PRINTF(1, 2);
void file_line(const char* fmt, ...) {
  if (!progress_log.file) return;
  va_list args;
  va_start(args, fmt);
  std::vfprintf(progress_log.file, fmt, args);
  va_end(args);
  std::fflush(progress_log.file);
}

bool trace() { return std::getenv("QVL_DEBUG") != nullptr; }

double gap(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

int order_profile_curves(gco_block* block, int* ids, int n) {
  if (n <= 0 || !ids) {
    file_line("<DIM_INFO> - Error - No curves in xhatch boundary\n");
    return -1;
  }
  if (const char* t = std::getenv("QVL_SIMPLIFY_TOL"))
    file_line("<DIM_INFO> - User supplied curve to string tol = %f\n", std::atof(t));
  if (n <= 2) return 0;
  const std::vector<int> orig(ids, ids + n);
  const double f = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  // 0.1 mm in model units: a factor of 25.4 gives 0.1 / 25.4, about 0.0039.
  const double tol = 0.1 / f;
  double D = 1e20, dist[4], chain_start[3] = {0, 0, 0}, chain_end[3] = {0, 0, 0};
  int code = 0;
  // D holds the last gap measured: a pass that joins its last pair ends the loop, while a rotation
  // leaves D large and the next pass starts again at j = 0.
  for (int pass = 0; pass < n - 2 && !(D < tol); ++pass) {
    for (int j = 0; j <= n - 2; ++j) {
      if (find_curve_pair_junction(block, ids, n, j, j + 1, dist, &D, &code, chain_start, chain_end) != 0) {
        if (trace()) file_line("<INFO> - Intersecting boundary curves - checking not completed\n");
        return -1;
      }
      if (D <= tol) continue;
      if (j + 1 == n - 1) {
        if (trace()) file_line("<INFO> - Boundary curves checking not completed\n");
        return -1;
      }
      if (trace()) file_line("<INFO> - Boundary curves - checking non-cyclic\n");
      bool found = false;
      for (int k = j + 1; k + 1 <= n - 1; ++k) {
        double s = 1e20;
        find_curve_pair_junction(block, ids, n, j, k + 1, dist, &s, &code, chain_start, chain_end);
        if (s <= tol) {
          D = s;
          // With A, C, B where A meets B, the swap gives A, B, C. Positions up to j are not
          // touched, so joints already made hold.
          std::swap(ids[j + 1], ids[k + 1]);
          if (trace()) file_line("<INFO> - Boundary curves %d and %d re-ordered\n", j + 1, k + 1);
          found = true;
          break;
        }
      }
      if (!found) {
        if (trace()) file_line("<INFO> - Boundary curves checking cycle loop %d\n", pass + 1);
        // A, B, C, D becomes B, C, D, A.
        std::rotate(ids, ids + 1, ids + n);
        break;
      }
    }
  }
  if (!(D < tol)) {
    std::copy(orig.begin(), orig.end(), ids);
    return 0;
  }
  // An open contour still returns 0; its gap is only logged.
  if (gap(chain_start, chain_end) > tol) {
    double s = 1e20, ends_a[3], ends_b[3];
    if (find_curve_pair_junction(block, ids, n, n - 1, 0, dist, &s, &code, ends_a, ends_b) != 0) {
      if (trace()) file_line("<INFO> - Intersecting (first/last) boundary curves - checking not completed\n");
      return -1;
    }
    if (s > tol && trace()) file_line("<FEAT> INFO -Contour not closed\n");
  }
  return 0;
}
