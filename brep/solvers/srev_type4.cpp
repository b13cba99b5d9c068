#include "brep/solvers/srev_type4.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/srev_classify.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/srev_edge_fixes.h"
#include "brep/solvers/srev_iso_refit.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Position of X about the axis (Q0, unit d): axial position t, foot F, radial vector w and
// radius r.
struct axis_place {
  double t = 0.0, r = 0.0;
  double F[3] = {0, 0, 0}, w[3] = {0, 0, 0};
};

axis_place place_on_axis(const double Q0[3], const double d[3], const double X[3]) {
  axis_place p;
  const double v[3] = {X[0] - Q0[0], X[1] - Q0[1], X[2] - Q0[2]};
  p.t = dot3(v, d);
  for (int i = 0; i < 3; ++i) {
    p.F[i] = Q0[i] + p.t * d[i];
    p.w[i] = X[i] - p.F[i];
  }
  p.r = std::sqrt(dot3(p.w, p.w));
  return p;
}

// Iso-u target on a line-string generator: the shift that puts the generator through the
// neighbour's circle point C in the generator's meridian half-plane. [out] *p the line
// parameter of C afterwards, *applied whether the generator changed. 0; -1 when a radial
// direction cannot be had.
int shift_line_generator(gco::string* gen, const double Q0[3], const double d[3], double tG,
                         double rG, double* p, bool* applied) {
  *applied = false;
  double P[3], Q[3], ends[6], dir[3];
  if (line_string_points(gen, P, Q) != 0 || get_line_direction(gen, ends, dir) != 0) return 0;
  const axis_place aP = place_on_axis(Q0, d, P), aQ = place_on_axis(Q0, d, Q);
  double Pc[3] = {P[0], P[1], P[2]}, e[3];
  if (aP.r < 1e-6) {
    // An end on the axis gives no meridian: the construction takes its foot and Q's.
    for (int i = 0; i < 3; ++i) {
      Pc[i] = aP.F[i];
      e[i] = aQ.w[i];
    }
  } else {
    for (int i = 0; i < 3; ++i) e[i] = aP.w[i];
  }
  if (vec_normalize(e) != 0) return -1;
  double Qt[3], C[3], F[3], dist = 0.0;
  for (int i = 0; i < 3; ++i) {
    Qt[i] = aQ.F[i] + aQ.r * e[i];
    C[i] = Q0[i] + tG * d[i] + rG * e[i];
  }
  const double pq[3] = {Qt[0] - Pc[0], Qt[1] - Pc[1], Qt[2] - Pc[2]};
  if (dot3(pq, pq) < 1e-13) return 0;
  vec_project_point_to_line(Pc, Qt, C, 3, F, p, &dist);
  const double s[3] = {C[0] - F[0], C[1] - F[1], C[2] - F[2]};
  const bool moveP = aP.r > 1e-5, moveQ = aQ.r > 1e-5;
  // With one end held on the axis, the other end moves by s over its share of the line, so
  // that the line still passes through C at p (a plain s would leave it (1 - p) s short).
  double kP = 1.0, kQ = 1.0;
  if (moveP && !moveQ) {
    if (std::fabs(1.0 - *p) < 1e-6) return -1;
    kP = 1.0 / (1.0 - *p);
  } else if (moveQ && !moveP) {
    if (std::fabs(*p) < 1e-6) return -1;
    kQ = 1.0 / *p;
  }
  double* pts = gen->sections[0].points;
  const double before[6] = {pts[0], pts[1], pts[2], pts[3], pts[4], pts[5]};
  for (int i = 0; i < 3; ++i) {
    if (moveP) pts[i] += kP * s[i];
    if (moveQ) pts[3 + i] += kQ * s[i];
  }
  *applied = true;
  if (fix_debug && (std::fabs(s[0]) > 1e-8 || std::fabs(s[1]) > 1e-8 || std::fabs(s[2]) > 1e-8)) {
    progress_debug("srev type4 generator string mods\n");
    progress_debug("from %-.8f %-.8f %-.8f  %-.8f %-.8f %-.8f\n", before[0], before[1], before[2],
                   before[3], before[4], before[5]);
    progress_debug("to   %-.8f %-.8f %-.8f  %-.8f %-.8f %-.8f\n", pts[0], pts[1], pts[2], pts[3],
                   pts[4], pts[5]);
  }
  return 0;
}

// Iso-u target on a conic generator: the conic moved so that its point at u lies on the
// neighbour's circle (axial position tG, radius rG). 0; -1 when the point or its radial
// direction cannot be had.
int shift_conic_generator(gco::conic* c, double u, const double Q0[3], const double d[3],
                          double tG, double rG) {
  double P[3];
  if (eval_conic_points(c, 1, &u, 0, P) != 0) return -1;
  const axis_place aP = place_on_axis(Q0, d, P);
  double e[3] = {aP.w[0], aP.w[1], aP.w[2]};
  if (vec_normalize(e) != 0) return -1;
  double V[3], x[3], y[3], n[3], Vn[3];
  fixer_conic_frame(c, V, x, y, n);
  for (int i = 0; i < 3; ++i) Vn[i] = V[i] + (tG - aP.t) * d[i] + (rG - aP.r) * e[i];
  if (set_conic_frame(c, Vn, x, y) != 0) return -1;
  if (fix_debug && (std::fabs(aP.t - tG) > 1e-8 || std::fabs(aP.r - rG) > 1e-8)) {
    progress_debug("Srev type4 conic org shift\n");
    progress_debug("from %-.9f  %-.9f %-.9f\n", V[0], V[1], V[2]);
    progress_debug("to   %-.9f  %-.9f %-.9f\n", Vn[0], Vn[1], Vn[2]);
  }
  return 0;
}

// Other iso types, line strings: this generator's ends take the neighbour generator's
// radii along the neighbour's axis string (linear in the axis parameter).
void match_line_radii(gco::string* gen, const gco::srevolution* other) {
  double Cp[3], Dp[3], foot[3], sC = 0.0, rC = 0.0, sD = 0.0, rD = 0.0;
  if (line_string_points(static_cast<const gco::string*>(other->curve->curve), Cp, Dp) != 0)
    return;
  if (invert_point_on_string(Cp, other->axis, foot, &sC, &rC) != 0 ||
      invert_point_on_string(Dp, other->axis, foot, &sD, &rD) != 0)
    return;
  if (std::fabs(sD - sC) < 1e-4) return;
  const double k = (rD - rC) / (sD - sC);
  double* pts = gen->sections[0].points;
  for (int j = 0; j < 2; ++j) {
    double* X = pts + 3 * (j == 0 ? 0 : gen->sections[0].npoints - 1);
    double FX[3], sX = 0.0, rX = 0.0;
    if (invert_point_on_string(X, other->axis, FX, &sX, &rX) != 0 || rX < 1e-12) continue;
    const double R = rC + k * (sX - sC);
    if (fix_debug) progress_debug("srev type4 iso v orig string pt %.9f %.9f %.9f\n", X[0], X[1], X[2]);
    for (int i = 0; i < 3; ++i) X[i] = FX[i] + (X[i] - FX[i]) * R / rX;
    if (fix_debug) progress_debug("srev type4 iso v new  string pt %.9f %.9f %.9f\n", X[0], X[1], X[2]);
  }
}

}  // namespace

int srev_solver_type4(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices) {
  const constraint_entry* it = solver_entry(table, face, item);
  if (it == nullptr) return -1;
  if (it->iso_type == 2)
    return fix_srev_type4v_axis(block, face, table, S, item, faces, edges, vertices);
  const int nb = it->surf_gco_id;
  gco::srevolution* srev = solver_srev(block, S);
  gco::srevolution* other = solver_srev(block, nb);
  if (srev == nullptr || other == nullptr) return -1;

  double ends[6], a[3], qe[6], d[3];
  if (get_line_direction(srev->axis, ends, a) != 0 || get_line_direction(other->axis, qe, d) != 0)
    return -1;
  const double* Q0 = qe;
  double axis_new[6];
  for (int k = 0; k < 2; ++k) {
    const axis_place ap = place_on_axis(Q0, d, ends + 3 * k);
    for (int i = 0; i < 3; ++i) axis_new[3 * k + i] = ap.F[i];
  }

  gco::generator* gen = copy_generator(&srev->curve);
  if (gen == nullptr || gen->curve == nullptr) {
    if (gen) free_generator(&gen);
    return -1;
  }
  double p = 0.0;
  bool line_shifted = false;
  int status = 0;
  if (it->iso_type == 1) {
    double G[3], u = it->value2;
    if (eval_generator_curve(other->curve, 1, &u, 0, G) != 0) {
      status = -1;
    } else {
      const axis_place aG = place_on_axis(Q0, d, G);
      if (gen->curve_type == GCO_STRING)
        status = shift_line_generator(static_cast<gco::string*>(gen->curve), Q0, d, aG.t, aG.r, &p,
                                      &line_shifted);
      else if (gen->curve_type == GCO_CONIC)
        status = shift_conic_generator(static_cast<gco::conic*>(gen->curve), it->value1, Q0, d,
                                       aG.t, aG.r);
    }
  } else if (gen->curve_type == other->curve->curve_type) {
    double P[3], Q[3];
    if (gen->curve_type == GCO_STRING &&
        line_string_points(static_cast<const gco::string*>(gen->curve), P, Q) == 0)
      match_line_radii(static_cast<gco::string*>(gen->curve), other);
    else if (gen->curve_type == GCO_CONIC && fix_debug)
      progress_debug("Srev type4 conic iso v required\n");
    else if (gen->curve_type == GCO_PCURVE && fix_debug)
      progress_debug("Srev type4 pcurve iso v required\n");
  }
  gco::string* axis = status == 0 ? copy_string(&srev->axis) : nullptr;
  if (axis == nullptr || line_string_points(axis, ends, ends + 3) != 0) {
    if (axis) free_string(&axis);
    free_generator(&gen);
    return -1;
  }

  bool moved = false;
  for (int i = 0; i < 6; ++i) moved = moved || std::fabs(axis_new[i] - ends[i]) > 1e-8;
  if (fix_debug && moved) {
    progress_debug("srev type4 modded axis \n");
    progress_debug("from %-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", ends[0], ends[1], ends[2],
                   ends[3], ends[4], ends[5]);
    progress_debug("to   %-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", axis_new[0], axis_new[1],
                   axis_new[2], axis_new[3], axis_new[4], axis_new[5]);
  }
  for (int i = 0; i < 6; ++i) axis->sections[0].points[i] = axis_new[i];
  commit_srev_shape(srev, axis, gen);

  std::vector<int> found;
  if (constraint_edges(faces, face, edges, S, nb, &found) == 0) {
    progress_error("Error in location of srev type4 constraint edge\n");
    return -1;
  }
  int result = 0;
  if (it->iso_type != 1) return result;
  for (const int ei : found) {
    const double x = line_shifted ? p : edge_iso_value((*edges)[ei], S);
    if (fix_srev_type4_curve(block, S, ei, x, edges, vertices) == 0) continue;
    if (fix_debug) progress_debug("Error in refix of srev type4 edge %d\n", (*edges)[ei].edge);
    result = -1;
  }
  return result;
}
