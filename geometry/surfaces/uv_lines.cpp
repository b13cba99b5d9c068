#include "geometry/surfaces/uv_lines.h"

#include <new>

#include "gco/block.h"

// The record create_pcurve(702, ...) makes from these fields, built in place: a line is made
// for most edges of an analytic face, and the general routine's checks and copy loops cost
// more than the line itself. The arrays are the ones free_pcurve releases.
void create_uv_line(double su, double sv, double eu, double ev, gco::pcurve** line) {
  *line = nullptr;
  gco::pcurve* pc = new (std::nothrow) gco::pcurve();
  if (!pc) {
    print_gco_error(GCO_ERR_ALLOC, "create_pcurve");
    return;
  }
  pc->kind = 'n';
  pc->degree = 1;
  pc->npoints = 2;
  pc->points = new (std::nothrow) double[2 * 4 + 1];
  pc->knots = new (std::nothrow) double[2];
  if (!pc->points || !pc->knots) {
    print_gco_error(GCO_ERR_ALLOC, "create_pcurve");
    delete[] pc->points;
    delete[] pc->knots;
    delete pc;
    return;
  }
  double* p = pc->points;
  p[0] = su, p[1] = sv, p[2] = 0.0, p[3] = 1.0;
  p[4] = eu, p[5] = ev, p[6] = 0.0, p[7] = 1.0;
  pc->knots[0] = 0.0;
  pc->knots[1] = 1.0;
  pc->extents[0] = 0.0;
  pc->extents[1] = 1.0;
  pc->iges_type = 1;
  *line = pc;
}

void reverse_uv_line(gco::pcurve* line) {
  double* p = line->points;
  for (int k = 0; k < 4; ++k) {
    const double t = p[k];
    p[k] = p[4 + k];
    p[4 + k] = t;
  }
}
