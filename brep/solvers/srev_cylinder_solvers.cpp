/*
 * Lines a surface of revolution up with a cylinder on its axis, and picks the fix where a straight
 * and a circular generator meet. The type 6 solver moves a copy of the axis first and measures the
 * generator's radius from that moved axis, so the two steps cannot be swapped. It stores the new
 * shape before refitting edges, because the edge fix is given the block and S rather than the
 * copies. The type 7 solver computes nothing itself and passes its arguments on by entity and
 * curve type.
 */
#include "brep/solvers/srev_cylinder_solvers.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/srev_classify.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/srev_iso_refit.h"
#include "brep/solvers/srev_type7_fixes.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The generator of g moved by m: a conic's world centre (its own axes kept), every point of
// a string's first section, a pcurve's origin. -1 for another kind.
int move_generator(gco::generator* g, const double m[3]) {
  if (g->curve_type == GCO_CONIC) {
    auto* c = static_cast<gco::conic*>(g->curve);
    double Z[3], x[3], y[3], n[3];
    fixer_conic_frame(c, Z, x, y, n);
    for (int i = 0; i < 3; ++i) Z[i] += m[i];
    return set_conic_frame(c, Z, x, y);
  }
  if (g->curve_type == GCO_STRING) {
    auto* s = static_cast<gco::string*>(g->curve);
    if (s->nsections < 1 || s->sections == nullptr || s->sections[0].points == nullptr) return -1;
    for (int k = 0; k < s->sections[0].npoints; ++k)
      for (int i = 0; i < 3; ++i) s->sections[0].points[3 * k + i] += m[i];
    return 0;
  }
  if (g->curve_type == GCO_PCURVE) {
    auto* p = static_cast<gco::pcurve*>(g->curve);
    for (int i = 0; i < 3; ++i) p->origin[i] += m[i];
    // The cache is dropped once the origin has moved, so that nothing kept for the old position is
    // used with the new one.
    if (p->cache != nullptr) free_pcurve_data(&p->cache);
    return 0;
  }
  return -1;
}

}  // namespace

int srev_solver_type6(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices) {
  const constraint_entry* entry = solver_entry(table, face, item);
  gco::srevolution* srev = solver_srev(block, S);
  if (entry == nullptr || srev == nullptr || faces == nullptr || edges == nullptr ||
      vertices == nullptr)
    return -1;
  const int nb = entry->surf_gco_id;
  const double value1 = entry->value1;
  gco::tcylinder* tc = solver_tcyl(block, nb);
  if (tc == nullptr) {
    progress_error("Error - srev type6 surface type %d\n", solver_entity_type(block, nb));
    return -1;
  }
  if (tc->curve->curve_type != GCO_CONIC) {
    progress_error("Error - srev-tcyl type 6 curve type %d\n", tc->curve->curve_type);
    return -1;
  }
  // The cylinder's axis (C, w) and radius R.
  double w[3], lo = 0.0, hi = 0.0, C[3], x[3], y[3], n[3];
  if (get_tcyl_axis(tc, w, &lo, &hi) != 0) return -1;
  const auto* gc = static_cast<const gco::conic*>(tc->curve->curve);
  fixer_conic_frame(gc, C, x, y, n);
  // The half major axis serves as the radius, which holds for a circular section.
  const double R = gc->hmajor;
  double A[6], a[3];
  if (get_line_direction(srev->axis, A, a) != 0) return -1;
  // The new shape on copies: the axis ends on the cylinder's axis, then the generator.
  gco::string* axis = copy_string(&srev->axis);
  gco::generator* gen = copy_generator(&srev->curve);
  // Frees whichever copies exist and gives -1, so every refusal before the commit is a single
  // return. It must not be called after commit_srev_shape, which takes over both pointers.
  auto drop = [&axis, &gen]() {
    if (axis != nullptr) free_string(&axis);
    if (gen != nullptr) free_generator(&gen);
    return -1;
  };
  if (axis == nullptr || gen == nullptr || gen->curve == nullptr) return drop();
  double NA[6];
  // Each end goes to its foot on the cylinder's axis, C + ((X - C)·w) w, which needs w to be of
  // unit length. With C = (0,0,0), w = (0,0,1) and X = (0.1,0,5), t is 5 and the new end is
  // (0,0,5).
  for (int j = 0; j < 2; ++j) {
    const double* X = A + 3 * j;
    const double d[3] = {X[0] - C[0], X[1] - C[1], X[2] - C[2]};
    const double t = dot3(d, w);
    for (int i = 0; i < 3; ++i) NA[3 * j + i] = C[i] + t * w[i];
  }
  if (fix_debug)
    progress_debug("srev type6 axis shift\n%-.8f %-.8f %-.8f %-.8f %-.8f %-.8f\n", NA[0] - A[0],
                   NA[1] - A[1], NA[2] - A[2], NA[3] - A[3], NA[4] - A[4], NA[5] - A[5]);
  for (int i = 0; i < 6; ++i) axis->sections[0].points[i] = NA[i];
  double P[3], F[3], par = 0.0, r = 0.0;
  // P is read from the stored generator, which has not moved yet, but its foot F and radius r are
  // taken on the copied axis. The correction therefore includes the change of radius caused by the
  // axis shift.
  if (eval_generator_curve(srev->curve, 1, &value1, 0, P) != 0 ||
      project_point_to_string(axis, P, F, &par, &r) != 0)
    return drop();
  if (std::fabs(r - R) > 1e-9) {
    const double d[3] = {P[0] - F[0], P[1] - F[1], P[2] - F[2]};
    const double len = std::sqrt(dot3(d, d));
    // A point on the axis has no radial direction to move along, so the solve is refused before
    // the division by len.
    if (!(len > 1e-12)) return drop();
    double m[3];
    // The move is R - r along the unit radial direction: outward when the circle is too small,
    // inward when it is too large. With R = 10, r = 9.8 and d = (9.8,0,0), m is (0.2,0,0).
    for (int i = 0; i < 3; ++i) m[i] = (R - r) * d[i] / len;
    if (move_generator(gen, m) != 0) return drop();
  }
  // From here on the surface keeps its new shape, even if no edge is found or an edge fails below.
  commit_srev_shape(srev, axis, gen);
  std::vector<int> found;
  if (constraint_edges(faces, face, edges, S, nb, &found) == 0) {
    progress_error("Error in location of srev type6 constraint edge\n");
    return -1;
  }
  int result = 0;
  for (const int ei : found) {
    if (fix_srev_type6_curve(block, S, ei, value1, edges, vertices) == 0) continue;
    progress_error("Error in refix of srev type6 edge %d\n", (*edges)[ei].edge);
    result = -1;
  }
  return result;
}

int srev_solver_type7(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices) {
  const constraint_entry* entry = solver_entry(table, face, item);
  const int nb = entry == nullptr ? -1 : entry->surf_gco_id;
  // The cylinder case is settled by entity type alone, before any generator is looked at.
  if (entry != nullptr && solver_entity_type(block, nb) == GCO_TCYLINDER)
    return fix_srev_type7t(block, face, table, S, item, faces, edges, vertices);
  const gco::srevolution* srev = solver_srev(block, S);
  const gco::srevolution* other = entry == nullptr ? nullptr : solver_srev(block, nb);
  if (srev != nullptr && other != nullptr) {
    const int mine = srev->curve->curve_type, theirs = other->curve->curve_type;
    if (mine == GCO_CONIC && theirs == GCO_STRING)
      return fix_srev_type7c(block, face, table, S, item, faces, edges, vertices);
    if (mine == GCO_STRING && theirs == GCO_CONIC)
      return fix_srev_type7s(block, face, table, S, item, faces, edges, vertices);
  }
  // Reached with no entry, with a neighbour of another kind, and with two generators of the same
  // kind, such as two strings.
  progress_error("Error in srev type7 surfaces or generator curves\n");
  return -1;
}
