#include "parasolid/bridge/contour_ps.h"

#include <cmath>

#include "brep/check/topo_records.h"
#include "framework/options.h"
#include "gco/records/pcurve.h"

namespace {

double unit_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

bool coincident(const double* a, const double* b, double d) {
  return std::fabs(a[0] - b[0]) < d && std::fabs(a[1] - b[1]) < d && std::fabs(a[2] - b[2]) < d;
}

// Moves the point `inner` (next to `end`) towards `next`. 0, or -1 when too short.
int spread_end(const double* end, double* inner, const double* next, int npoints, double d) {
  if (!coincident(end, inner, d)) return 0;
  if (npoints < 3) return -1;
  const double l = std::sqrt((next[0] - end[0]) * (next[0] - end[0]) +
                             (next[1] - end[1]) * (next[1] - end[1]) +
                             (next[2] - end[2]) * (next[2] - end[2]));
  if (l < 10.0 * d) return -1;
  const double m = l > 1000.0 * d ? 100.0 * d / l : 0.1;
  for (int k = 0; k < 3; ++k) inner[k] = (1.0 - m) * end[k] + m * next[k];
  return 0;
}

}  // namespace

int fix_pcurve_coincident_ends(int count, const int* ids, gco_block* block) {
  if (count <= 0) return 0;
  if (!ids || !block) return -1;
  const double d = 1e-5 / unit_factor();
  for (int i = 0; i < count; ++i) {
    gco_slot* s = gco_slot_at(block, ids[i]);
    if (!s || topo::slot_type(s) != GCO_PCURVE || !s->record) continue;
    gco::pcurve* pc = static_cast<gco::pcurve*>(s->record);
    const int n = pc->npoints;
    if (n < 1 || !pc->points) continue;
    double* p = pc->points;
    // A lone point has no legs; two coincident points cannot be mended.
    if (n < 2) continue;
    if (spread_end(p, p + 4, n >= 3 ? p + 8 : p, n, d) != 0) return -1;
    if (spread_end(p + 4 * (n - 1), p + 4 * (n - 2), n >= 3 ? p + 4 * (n - 3) : p, n, d) != 0)
      return -1;
    free_pcurve_data(&pc->cache);
  }
  return 0;
}
