/*
 * Estimates a slot count from the control polygon alone, without evaluating the curve.
 */
#include "brep/prep/iso_cut_estimate.h"

#include <algorithm>

#include "brep/check/topo_records.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"

int count_iso_crossings(gco_block* block, int face_id, int direction, double x) {
  if (direction != 1 && direction != 2) return -1;
  const gco::face* f = topo::face_with_uses(block, face_id, true);
  const gco::pcurve* c = f && face_edge_use_count(f) > 0 ? f->edgecurve[0] : nullptr;
  if (!c || !c->points || c->npoints < 1) return -1;
  const int k = direction - 1;
  const double o = c->origin[k];
  double lo = c->points[k] + o, hi = lo;
  int legs = 0;
  for (int i = 1; i < c->npoints; ++i) {
    const double a = c->points[4 * (i - 1) + k] + o, b = c->points[4 * i + k] + o;
    // A zero product counts too, so a polygon point exactly on x adds both legs that meet there:
    // coordinates 0, 1, 2 with x = 1 give two legs, plus one for the range, hence 15.
    if ((a - x) * (b - x) <= 0.0) ++legs;
    lo = std::min(lo, b);
    hi = std::max(hi, b);
  }
  if (x >= lo - 1e-5 && x <= hi + 1e-5) ++legs;
  return 5 * legs;
}
