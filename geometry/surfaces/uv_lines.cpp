#include "geometry/surfaces/uv_lines.h"



void create_uv_line(double su, double sv, double eu, double ev, gco::pcurve** line) {
  const double points[8] = {su, sv, 0.0, 1.0, eu, ev, 0.0, 1.0};
  const double knots[2] = {0.0, 1.0};
  const double origin[3] = {0.0, 0.0, 0.0};
  const double extents[2] = {0.0, 1.0};
  *line = create_pcurve(702, 1, 2, points, knots, origin, 0, extents, 0, 0, 0, 1, 0);
}
