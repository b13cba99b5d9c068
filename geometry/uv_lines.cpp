/*
 * Makes a two-point pcurve and estimates a pcurve's length from sampled points and tangents. The
 * length routine settles a knot vector, stored or generated, reduces it to distinct breaks and
 * evaluates once for the whole parameter list.
 */
#include "geometry/uv_lines.h"

#include <cstddef>
#include <vector>

#include "geometry/bspline_eval.h"
#include "geometry/knots.h"
#include "geometry/surface_eval.h"

void create_uv_line(double su, double sv, double eu, double ev, gco::pcurve** line) {
  const double points[8] = {su, sv, 0.0, 1.0, eu, ev, 0.0, 1.0};
  const double knots[2] = {0.0, 1.0};
  const double origin[3] = {0.0, 0.0, 0.0};
  const double extents[2] = {0.0, 1.0};
  *line = create_pcurve(702, 1, 2, points, knots, origin, 0, extents, 0, 0, 0, 1, 0);
}

int pcurve_length(gco::pcurve* pc, double* length) {
  if (!pc || pc->degree < 1 || pc->npoints < 2) return -1;
  std::vector<double> generated;
  const double* knots = pc->knots;
  const int m = pcurve_knot_count(pc->degree, pc->npoints);
  if (pc->kind != 'n' || !knots) {
    // Kinds without stored knots run over their uniform knots (Bezier 0..1).
    const int n = pc->kind == 'z' ? pc->degree + 1 : pc->npoints;
    // The knot count leaves out the two outermost knots: degree 3 with 4 points gives 6.
    generated.resize((std::size_t)(n + pc->degree - 1));
    util_uniform_knots(pc->degree, (int)generated.size(), generated.data());
    knots = generated.data();
  }
  const int mk = pc->kind != 'n' || !pc->knots ? (int)generated.size() : m;
  int nbreaks = 0;
  double* breaks = nullptr;
  get_distinct_knots(knots, mk, pc->degree, &nbreaks, &breaks);
  if (nbreaks < 2 || !breaks) {
    delete[] breaks;
    return -1;
  }
  // Stepping span by span keeps a piece from straddling a knot. Degree 3 with breaks 0, 1, 2 gives
  // 0, 0.25, ... 2: nine parameters, the shared break stored once.
  const int steps = pc->degree + 1;
  std::vector<double> params;
  params.push_back(breaks[0]);
  for (int s = 0; s + 1 < nbreaks; ++s)
    for (int k = 1; k <= steps; ++k)
      params.push_back(breaks[s] + (breaks[s + 1] - breaks[s]) * k / steps);
  delete[] breaks;
  // Six doubles per parameter: the point with its tangent.
  std::vector<double> pts(params.size() * 6);
  if (eval_pcurve_tangents(pc, (int)params.size(), params.data(), 0, pts.data()) != 0) return -1;
  double total = 0.0;
  for (std::size_t k = 1; k < params.size(); ++k) {
    double piece;
    arc_length_estimate(&pts[6 * (k - 1)], &pts[6 * k], &piece);
    total += piece;
  }
  *length = total;
  return 0;
}
