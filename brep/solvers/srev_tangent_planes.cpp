/*
 * Moves the axis of a surface of revolution with a string generator until the surface touches one
 * neighbouring tangent plane, or two at once, and then puts the shared edges on the lines of
 * contact. Both solvers reduce a neighbour to a point and unit normal, measure how far the axis
 * ends lie from the generator, compute shifted ends, build moved copies of axis and generator,
 * commit them and shift the edges. A conic generator in the single solve, or one circular
 * tcylinder in the double solve, is handed to a separate routine. The surface is replaced after
 * the geometry has succeeded but before the edges are treated, so -1 from the edge step comes with
 * the new shape already committed.
 */
#include "brep/solvers/srev_tangent_planes.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "brep/check/sewing_debug.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/srev_type5_fixes.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Foot of X on the plane (P, unit N).
void plane_foot(const double P[3], const double N[3], const double X[3], double F[3]) {
  const double d[3] = {X[0] - P[0], X[1] - P[1], X[2] - P[2]};
  // o is the signed distance from the plane, which holds because N has unit length; subtracting o
  // * N therefore lands on the plane from either side.
  const double o = dot3(d, N);
  for (int i = 0; i < 3; ++i) F[i] = X[i] - o * N[i];
}

// Distances of the axis ends S, E to the generator line.
int generator_distances(const gco::string* gen, const double S[3], const double E[3],
                        double* rS, double* rE) {
  // These are perpendicular distances to the generator, not radii measured square to the axis. On
  // a cone the two differ: a 45 degree generator at radius 10 beside the axis start is about 7.07
  // away, and that is the distance a tangent plane has from that point.
  double foot[3], t = 0.0;
  if (project_point_to_string(gen, S, foot, &t, rS) != 0) return -1;
  return project_point_to_string(gen, E, foot, &t, rE);
}

// The srevolution's new axis (ends S, E) and its generator string moved with it, both
// copies: each point of the first section shifts by (1 - t) dS + t dE, t its parameter
// along the new axis. 0; -1 (nothing made) when a copy or a projection fails.
int moved_axis_and_generator(gco::srevolution* srev, const double S[3], const double E[3],
                             const double dS[3], const double dE[3], gco::string** axis_out,
                             gco::generator** gen_out) {
  // Work is done on copies so that a failure leaves the srevolution as it was. The generator's
  // curve is cast to a string below, so callers must have checked for GCO_STRING first.
  gco::string* axis = copy_string(&srev->axis);
  gco::generator* gen = copy_generator(&srev->curve);
  bool ok = axis != nullptr && gen != nullptr && gen->curve != nullptr && axis->nsections == 1 &&
            axis->sections[0].npoints == 2;
  if (ok) {
    // The new ends go in before the generator loop, because the loop projects onto this axis to
    // get t.
    for (int i = 0; i < 3; ++i) {
      axis->sections[0].points[i] = S[i];
      axis->sections[0].points[3 + i] = E[i];
    }
    auto* g = static_cast<gco::string*>(gen->curve);
    if (g->nsections < 1 || g->sections == nullptr) ok = false;
    // ok is tested ahead of g->sections[0], so a string without sections is not dereferenced.
    for (int j = 0; ok && j < g->sections[0].npoints; ++j) {
      double* p = g->sections[0].points + 3 * j;
      double foot[3], t = 0.0, d = 0.0;
      if (project_point_to_string(axis, p, foot, &t, &d) != 0) {
        ok = false;
        break;
      }
      // Blending the two end shifts lets the generator follow an axis that tilts as well as one
      // that slides. With shifts of 1 and 3 along z, a point at t = 0.25 moves by 0.75 * 1 + 0.25
      // * 3 = 1.5.
      for (int i = 0; i < 3; ++i) p[i] += (1.0 - t) * dS[i] + t * dE[i];
    }
  }
  // Either copy may exist without the other, so each is freed on its own; the output pointers are
  // not written on this path.
  if (!ok) {
    if (axis) free_string(&axis);
    if (gen) free_generator(&gen);
    return -1;
  }
  *axis_out = axis;
  *gen_out = gen;
  return 0;
}

// Tangent plane (unit normal n, point P) of a tcylinder with a straight generator and
// directrix: n = unit(first x second) of the two directions, sweep_first choosing which.
// -1 for another form or a failed cross product; -2 when only the cross product failed.
int tcyl_tangent_plane(const gco::tcylinder* tc, bool sweep_first, double n[3], double P[3]) {
  double ends[6], g[3], s[3], a = 0.0, b = 0.0;
  if (get_line_direction(static_cast<const gco::string*>(tc->curve->curve), ends, g) != 0 ||
      get_tcyl_axis(tc, s, &a, &b) != 0)
    return -1;
  for (int i = 0; i < 3; ++i) P[i] = ends[i];
  // The order of the factors only flips the sign of n. The solvers multiply the normal by the side
  // on which the axis lies, so the flip cancels out unless an axis end lies exactly on the plane.
  const int r = sweep_first ? vec_unit_cross(s, g, n, 1e-8) : vec_unit_cross(g, s, n, 1e-8);
  return r == 0 ? 0 : -2;
}

bool is_line_string(const void* curve) {
  double P[3], Q[3];
  return line_string_points(static_cast<const gco::string*>(curve), P, Q) == 0;
}

// Puts every edge of the face towards nb onto the line (O, D) by the type-5 or 2xtype5 shift.
// Returns -1 when an edge fails or none is found, else 0.
int shift_neighbour_edges(gco_block* block, int face, int S, int nb, const double O[3],
                          const double D[3], std::vector<face_data>* faces,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                          bool twice) {
  std::vector<int> found;
  // Finding no edge counts as a failure, since the surface would then have moved without any
  // shared edge following it.
  if (constraint_edges(faces, face, edges, S, nb, &found) == 0) {
    if (twice) {
      if (fix_debug) progress_info("Error in location of srev 2xtype5 constraint edge\n");
    } else {
      progress_debug("Error in location of srev type5 constraint edge\n");
    }
    return -1;
  }
  int result = 0;
  // A failed edge does not stop the loop: the remaining edges are still shifted and the failure is
  // remembered in result. ei indexes the edges vector, while the messages print the record's own
  // edge number.
  for (const int ei : found) {
    if (twice) {
      if (shift_srev_2xtype5_vertices(block, S, ei, O, D, edges, vertices) == 0) continue;
      if (fix_debug) progress_info("Error in refix of srev 2xtype5 edge %d\n", (*edges)[ei].edge);
    } else {
      if (shift_srev_type5_vertices(block, ei, O, D, edges, vertices) == 0) continue;
      progress_error("Error in refix of srev type5 edge %d\n", (*edges)[ei].edge);
    }
    result = -1;
  }
  return result;
}

}  // namespace

int srev_solver_type5(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices) {
  const constraint_entry* it = solver_entry(table, face, item);
  gco::srevolution* srev = solver_srev(block, S);
  if (it == nullptr || srev == nullptr) return -1;
  const int nb = it->surf_gco_id;
  double n[3], P[3];
  if (const gco::plane* pl = solver_plane(block, nb)) {
    if (vec_unit_cross(pl->uvec, pl->vvec, n, 1e-8) != 0) return -1;
    for (int i = 0; i < 3; ++i) P[i] = pl->org[i];
  } else if (const gco::tcylinder* tc = solver_tcyl(block, nb)) {
    if (tc->curve->curve_type != GCO_STRING) {
      if (fix_debug)
        progress_debug("srev-tcyl type 5 fix required for curve type %d\n", tc->curve->curve_type);
      return -1;
    }
    // -1 means the directions could not be read and is logged while debugging; -2, parallel
    // directions, is refused without a message.
    const int r = tcyl_tangent_plane(tc, true, n, P);
    if (r == -1 && fix_debug) progress_debug("Error in srev-tcyl type 5 fix tcyl\n");
    if (r != 0) return -1;
  } else {
    progress_error("Error - missing srev type 5 solution required for surface type %d\n",
                   solver_entity_type(block, nb));
    return -1;
  }

  // The neighbour has been checked by now, so a conic generator also needs a plane or a tcylinder
  // with a string curve before it is passed on.
  const int kind = srev->curve->curve_type;
  if (kind == GCO_CONIC)
    return fix_srev_type5cp(block, face, table, S, item, faces, edges, vertices);
  if (kind != GCO_STRING) {
    if (fix_debug) progress_debug("srev-plane type 5 fix required for curve type %d\n", kind);
    return -1;
  }
  const auto* gen = static_cast<const gco::string*>(srev->curve->curve);
  double ends[6], a[3], rS = 0.0, rE = 0.0;
  if (get_line_direction(srev->axis, ends, a) != 0 ||
      generator_distances(gen, ends, ends + 3, &rS, &rE) != 0)
    return -1;
  const double* As = ends;
  const double* Ae = ends + 3;
  const double ds[3] = {As[0] - P[0], As[1] - P[1], As[2] - P[2]};
  const double de[3] = {Ae[0] - P[0], Ae[1] - P[1], Ae[2] - P[2]};
  const double OS = dot3(ds, n), OE = dot3(de, n);
  // The side of the axis start holds for both ends.
  const double sigma = OS > 0.0 ? 1.0 : -1.0;
  // Sf and Ef are the feet of the axis ends on the plane; Sn and En stand above them at the
  // generator distances, which makes the plane tangent. With OS = 5.2 and rS = 5 on the positive
  // side, the start moves by -0.2 along n.
  double Sn[3], En[3], dS[3], dE[3], Sf[3], Ef[3];
  for (int i = 0; i < 3; ++i) {
    Sf[i] = As[i] - OS * n[i];
    Ef[i] = Ae[i] - OE * n[i];
    Sn[i] = Sf[i] + sigma * rS * n[i];
    En[i] = Ef[i] + sigma * rE * n[i];
    dS[i] = Sn[i] - As[i];
    dE[i] = En[i] - Ae[i];
  }
  if (fix_debug) {
    progress_debug("String axis shift:-\n");
    std::string line;
    char buf[96];
    for (int i = 0; i < 3; ++i) {
      std::snprintf(buf, sizeof buf, "a %-.8f  b %-.8f : ", dS[i], dE[i]);
      line += buf;
    }
    progress_debug("%s \n", line.c_str());
  }
  // The contact line runs through the feet of the axis ends. Since the ends move along n alone,
  // the old and new axis share these feet.
  double u[3] = {Ef[0] - Sf[0], Ef[1] - Sf[1], Ef[2] - Sf[2]};
  gco::string* axis = nullptr;
  gco::generator* moved = nullptr;
  // The direction is tested before the copies are made, so an axis square to the plane, whose feet
  // coincide, returns with nothing to free.
  if (vec_normalize(u) != 0 || moved_axis_and_generator(srev, Sn, En, dS, dE, &axis, &moved) != 0)
    return -1;
  commit_srev_shape(srev, axis, moved);
  return shift_neighbour_edges(block, face, S, nb, Sf, u, faces, edges, vertices, false);
}

namespace {

// One neighbour of the double solve: 1 tangent plane (n, P), 2 circular tcylinder, 0
// unsupported, -1 a plane whose normal fails, -2 a tcylinder whose normal fails.
int classify_2xtype5_neighbour(gco_block* block, int nb, double n[3], double P[3]) {
  if (const gco::plane* pl = solver_plane(block, nb)) {
    if (vec_unit_cross(pl->uvec, pl->vvec, n, 1e-8) != 0) return -1;
    for (int i = 0; i < 3; ++i) P[i] = pl->org[i];
    return 1;
  }
  if (const gco::tcylinder* tc = solver_tcyl(block, nb)) {
    // A string curve must be a single straight line here, as one tangent plane cannot stand for a
    // bent one; other strings end up as unsupported.
    if (tc->curve->curve_type == GCO_STRING && is_line_string(tc->curve->curve))
      return tcyl_tangent_plane(tc, false, n, P) == 0 ? 1 : -2;
    if (tc->curve->curve_type == GCO_CONIC &&
        static_cast<const gco::conic*>(tc->curve->curve)->type == 'a')
      return 2;
  }
  return 0;
}

}  // namespace

int srev_solver_2xtype5(gco_block* block, int face, constraint_table* table, int S,
                        const int* order, std::vector<face_data>* faces,
                        std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  gco::srevolution* srev = solver_srev(block, S);
  if (srev == nullptr || order == nullptr) return -1;
  const constraint_entry* it[2] = {solver_entry(table, face, order[0]),
                                   solver_entry(table, face, order[1])};
  if (it[0] == nullptr || it[1] == nullptr) return -1;
  double N[2][3], P[2][3];
  int kinds[2];
  bool refused = false;
  for (int j = 0; j < 2; ++j) {
    kinds[j] = classify_2xtype5_neighbour(block, it[j]->surf_gco_id, N[j], P[j]);
    if (kinds[j] == 0 && fix_debug) progress_info("2xtype5 for unsupported surface types required\n");
    // A plane without a normal, or an unsupported second neighbour, ends the solve at once.
    if (kinds[j] == -1 || (kinds[j] == 0 && j == 1)) return -1;
    // An unsupported first neighbour or a tcylinder without a normal is noted rather than returned
    // at once, so the second neighbour is still classified and can report its own message.
    if (kinds[j] <= 0) refused = true;
  }
  if (refused) return -1;
  // With exactly one circular tcylinder the other neighbour is a tangent plane, and the pair is
  // delegated whatever the generator type. Beyond these two branches both kinds are 1, so N and P
  // are filled for both neighbours.
  const int circular = (kinds[0] == 2) + (kinds[1] == 2);
  if (circular == 1)
    return fix_srev_2xtype5_axis(block, face, table, S, order, faces, edges, vertices);
  if (circular == 2) {
    if (fix_debug) progress_info("2xtype5 for unsupported tcyl types required\n");
    return -1;
  }

  if (srev->curve->curve_type != GCO_STRING) {
    if (fix_debug)
      progress_info("srev-plane 2xtype 5 fix required for curve type %d\n", srev->curve->curve_type);
    return -1;
  }
  const auto* gen = static_cast<const gco::string*>(srev->curve->curve);
  double ends[6], a[3], r[2];
  if (get_line_direction(srev->axis, ends, a) != 0 ||
      generator_distances(gen, ends, ends + 3, &r[0], &r[1]) != 0)
    return -1;
  double X[2][3], dX[2][3];
  for (int k = 0; k < 2; ++k) {
    const double* Xo = ends + 3 * k;
    const double d1[3] = {Xo[0] - P[0][0], Xo[1] - P[0][1], Xo[2] - P[0][2]};
    const double d2[3] = {Xo[0] - P[1][0], Xo[1] - P[1][1], Xo[2] - P[1][2]};
    const double O1 = dot3(d1, N[0]), O2 = dot3(d2, N[1]);
    // Sides are chosen afresh for this axis end, unlike the single solve, where the start decides
    // for both.
    const double s1 = O1 > 0.0 ? 1.0 : -1.0, s2 = O2 > 0.0 ? 1.0 : -1.0;
    // c is the cosine between the normals once both are turned towards the axis end, so it does
    // not depend on how either normal was oriented.
    double c = s1 * s2 * dot3(N[0], N[1]);
    if (c > 1.0) c = 1.0;
    const double D = 1.0 - c * c;
    // D is the squared sine of the angle between the planes and divides the shifts below. The
    // limit refuses planes within about 0.001 radian of parallel, facing the same way or opposite
    // ways.
    if (D < 1e-6) {
      if (fix_debug) progress_info("srev 2xtype5 parallel planes required\n");
      return -1;
    }
    // Puts the end at distance r from both planes, each on its own side.
    const double beta = (r[k] - s1 * O1 - c * (r[k] - s2 * O2)) * s1 / D;
    // Moving along one normal also changes the distance to the other plane by the factor c, so
    // beta and alpha solve two linked equations. For square planes c = 0: with r = 5, O1 = 5.2 and
    // O2 = -4.9, beta = -0.2 and alpha = -0.1, giving signed distances 5 and -5.
    const double alpha = (r[k] - s2 * O2 - c * (r[k] - s1 * O1)) * s2 / D;
    for (int i = 0; i < 3; ++i) {
      dX[k][i] = beta * N[0][i] + alpha * N[1][i];
      X[k][i] = Xo[i] + dX[k][i];
    }
    if (fix_debug)
      progress_info("srev 2xtype5 string axis shift:-  %-.8f %-.8f %-.8f \n", dX[k][0], dX[k][1],
                    dX[k][2]);
  }
  // Contact lines: from the new start's foot towards the new end's foot on each plane.
  double O[2][3], U[2][3];
  for (int j = 0; j < 2; ++j) {
    double Fe[3];
    // The feet must be taken from the new ends: the shift has a part along the other plane's
    // normal, so the old feet generally no longer lie under the axis.
    plane_foot(P[j], N[j], X[0], O[j]);
    plane_foot(P[j], N[j], X[1], Fe);
    for (int i = 0; i < 3; ++i) U[j][i] = Fe[i] - O[j][i];
    if (vec_normalize(U[j]) != 0) return -1;
  }
  gco::string* axis = nullptr;
  gco::generator* moved = nullptr;
  // Both contact directions are known to be good by now, so a refusal up to this point leaves the
  // srevolution unchanged.
  if (moved_axis_and_generator(srev, X[0], X[1], dX[0], dX[1], &axis, &moved) != 0) return -1;
  commit_srev_shape(srev, axis, moved);
  int result = 0;
  // Both neighbours are treated even if the first fails, because the new surface is already in
  // place for both.
  for (int j = 0; j < 2; ++j)
    if (shift_neighbour_edges(block, face, S, it[j]->surf_gco_id, O[j], U[j], faces, edges,
                              vertices, true) != 0)
      result = -1;
  return result;
}
