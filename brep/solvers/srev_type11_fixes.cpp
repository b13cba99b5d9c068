#include "brep/solvers/srev_type11_fixes.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/srev_classify.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/generator.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void copy3(const double* a, double* b) {
  for (int i = 0; i < 3; ++i) b[i] = a[i];
}

// The axis line of a tube neighbour: a tcylinder swept from a conic (its centre, the sweep
// direction) or an srevolution with a string generator (its axis). 0 or -1.
int tube_axis(gco_block* block, int id, double Q[3], double r[3]) {
  if (gco::tcylinder* tc = solver_tcyl(block, id)) {
    if (tc->curve->curve_type != GCO_CONIC) return -1;
    double lo = 0.0, hi = 0.0, X[3], Y[3], N[3];
    if (get_tcyl_axis(tc, r, &lo, &hi) != 0) return -1;
    fixer_conic_frame(static_cast<const gco::conic*>(tc->curve->curve), Q, X, Y, N);
    return 0;
  }
  gco::srevolution* s = solver_srev(block, id);
  if (s == nullptr || s->curve->curve_type != GCO_STRING) return -1;
  double A[6];
  if (get_line_direction(s->axis, A, r) != 0) return -1;
  copy3(A, Q);
  return 0;
}

// A tcylinder swept from a conic: its circle centre and sweep direction.
int tcyl_axis_line(gco_block* block, int id, double Z[3], double s[3]) {
  gco::tcylinder* tc = solver_tcyl(block, id);
  if (tc == nullptr || tc->curve->curve_type != GCO_CONIC) return -1;
  return tube_axis(block, id, Z, s);
}

// The bend: its record and copies of its axis and generator conic, stored together.
struct bend_copy {
  gco::srevolution* srev = nullptr;
  gco::string* axis = nullptr;
  gco::generator* curve = nullptr;
  bend_copy() = default;
  bend_copy(const bend_copy&) = delete;
  bend_copy& operator=(const bend_copy&) = delete;
  ~bend_copy() {
    if (axis != nullptr) free_string(&axis);
    if (curve != nullptr) free_generator(&curve);
  }
  int begin(gco_block* block, int S) {
    srev = solver_srev(block, S);
    if (srev == nullptr || srev->curve->curve_type != GCO_CONIC) return -1;
    axis = copy_string(&srev->axis);
    curve = copy_generator(&srev->curve);
    return axis != nullptr && curve != nullptr && curve->curve != nullptr ? 0 : -1;
  }
  gco::conic* conic() { return static_cast<gco::conic*>(curve->curve); }
  // The copy's axis ends and unit direction.
  int read(double A[6], double a[3]) { return get_line_direction(axis, A, a); }
  void commit() {
    commit_srev_shape(srev, axis, curve);
    axis = nullptr;
    curve = nullptr;
  }
};

// Puts the copy's axis ends onto the line (X, unit d), each shift of more than 1e-8 logged
// as "Srev type <tag> string pt %d shift ...".
void shift_axis_onto_line(bend_copy* bc, const double X[3], const double d[3], const char* tag) {
  double* P = bc->axis->sections[0].points;
  for (int e = 0; e < 2; ++e) {
    double* Pe = P + 3 * e;
    const double v[3] = {Pe[0] - X[0], Pe[1] - X[1], Pe[2] - X[2]};
    const double t = dot3(v, d);
    double s[3];
    for (int i = 0; i < 3; ++i) s[i] = X[i] + t * d[i] - Pe[i];
    if (dot3(s, s) > 1e-16)
      progress_info("Srev type %s string pt %d shift %.9f %.9f %.9f\n", tag, e, s[0], s[1], s[2]);
    for (int i = 0; i < 3; ++i) Pe[i] += s[i];
  }
}

// Foot of X on the line (O, unit d).
void line_foot(const double O[3], const double d[3], const double X[3], double F[3]) {
  const double v[3] = {X[0] - O[0], X[1] - O[1], X[2] - O[2]};
  const double t = dot3(v, d);
  for (int i = 0; i < 3; ++i) F[i] = O[i] + t * d[i];
}

}  // namespace

int shift_srev_type11_conic(gco::conic* c, const double P[3], const double a[3],
                            const double Q[3], const double r[3], double out[3]) {
  double Z[3], x[3], y[3], n[3];
  fixer_conic_frame(c, Z, x, y, n);
  double F[3], Za[3], G[3], U[3];
  line_foot(P, a, Q, F);
  line_foot(P, a, Z, Za);
  for (int i = 0; i < 3; ++i) G[i] = F[i] + Z[i] - Za[i];
  line_foot(Q, r, F, U);
  const double UF[3] = {U[0] - F[0], U[1] - F[1], U[2] - F[2]};
  const double GF[3] = {G[0] - F[0], G[1] - F[1], G[2] - F[2]};
  const double g2 = dot3(GF, GF);
  if (!(g2 > 1e-24)) return -1;
  const double k = std::sqrt(dot3(UF, UF) / g2);
  double Zn[3], dz[3];
  for (int i = 0; i < 3; ++i) {
    Zn[i] = F[i] + GF[i] * k;
    dz[i] = Zn[i] - G[i];
  }
  // The circle's plane is the meridian plane through the new centre (it holds the axis, so
  // the surface stays a torus), its normal turned like the old one.
  double w[3], nn[3], yn[3], xn[3];
  for (int i = 0; i < 3; ++i) w[i] = Zn[i] - P[i];
  if (vec_unit_cross(a, w, nn, 1e-6) != 0) return -1;
  if (dot3(nn, n) < 0.0)
    for (double& v : nn) v = -v;
  if (vec_unit_cross(nn, x, yn, 1e-6) != 0 || vec_unit_cross(yn, nn, xn, 1e-6) != 0) return -1;
  gco::conic next = *c;
  if (set_conic_frame(&next, Zn, xn, yn) != 0) return -1;
  if (dot3(dz, dz) > 1e-16)
    progress_info("Srev type 11 conic shift %.9f %.9f %.9f\n", dz[0], dz[1], dz[2]);
  if (fix_debug) {
    progress_debug("Srev type 11 original conic \n");
    dump_gco_conic(c);
  }
  *c = next;
  if (fix_debug) {
    progress_debug("Srev type 11 modded conic \n");
    dump_gco_conic(c);
  }
  copy3(U, out);
  return 0;
}

namespace {

// Axis made square to (Q, r) through the foot of Q, then the conic shift against (Q, r) from
// the shifted axis. The copy is not stored.
int axis_square_to(bend_copy* bc, const double Q[3], const double r[3], double points[9]) {
  double A[6], a[3], n[3], an[3];
  if (bc->read(A, a) != 0) return -1;
  if (vec_unit_cross(r, a, n, 1e-6) != 0 || vec_unit_cross(n, r, an, 1e-6) != 0) return -1;
  double X[3], par = 0.0, dist = 0.0;
  if (invert_point_on_string(Q, bc->axis, X, &par, &dist) != 0) return -1;
  shift_axis_onto_line(bc, X, an, "11");
  // The shifted axis start lies on the new axis, so the generator's plane holds it.
  return shift_srev_type11_conic(bc->conic(), bc->axis->sections[0].points, an, Q, r, points);
}

}  // namespace

int shift_srev_type11_axis(gco_block* block, int S, int N, double points[9]) {
  bend_copy bc;
  double Q[3], r[3];
  if (bc.begin(block, S) != 0 || tube_axis(block, N, Q, r) != 0) return -1;
  if (axis_square_to(&bc, Q, r, points) != 0) return -1;
  bc.commit();
  return 0;
}

int shift_srev_type11_axis_pair(gco_block* block, int S, int N1, int N2, double points[9]) {
  bend_copy bc;
  double Q1[3], r1[3], Q2[3], r2[3];
  if (bc.begin(block, S) != 0 || tube_axis(block, N1, Q1, r1) != 0 ||
      tube_axis(block, N2, Q2, r2) != 0)
    return -1;
  if (std::fabs(std::fabs(dot3(r1, r2)) - 1.0) < 1e-5) {
    if (axis_square_to(&bc, Q1, r1, points) != 0) return -1;
    // The second tube's station: its axis point nearest the new axis, as for crossing axes.
    double A[6], a[3], F1[3], F2[3];
    if (bc.read(A, a) != 0) return -1;
    line_pair_feet(Q2, r2, A, a, F1, F2);
    copy3(F1, points + 3);
    bc.commit();
    return 0;
  }
  double X[3], t1 = 0.0, t2 = 0.0;
  if (intersect_lines_3d(Q1, r1, Q2, r2, &t1, &t2, X) != 1) return -1;
  const double b[3] = {r2[0] + r1[0], r2[1] + r1[1], r2[2] + r1[2]};
  double n[3], w[3];
  if (vec_unit_cross(r1, r2, n, 1e-6) != 0 || vec_unit_cross(n, b, w, 1e-6) != 0) return -1;
  double A[6], a[3];
  if (bc.read(A, a) != 0) return -1;
  double an[3];
  const double sg = dot3(n, a) < 0.0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i) an[i] = sg * n[i];
  double B[3], Y[3], par = 0.0, dist = 0.0;
  if (invert_point_on_string(Q1, bc.axis, B, &par, &dist) != 0) return -1;
  line_foot(X, w, B, Y);
  shift_axis_onto_line(&bc, Y, an, "11");
  const double* P = bc.axis->sections[0].points;
  if (shift_srev_type11_conic(bc.conic(), P, an, Q1, r1, points) != 0) return -1;
  double F1[3], F2[3];
  line_pair_feet(Q2, r2, P, an, F1, F2);
  copy3(F1, points + 3);
  bc.commit();
  return 0;
}

int shift_srev_type11c_axis(gco_block* block, int S, int N, int T, double points[9]) {
  bend_copy bc;
  double Q[3], r[3], ZT[3], sT[3];
  if (bc.begin(block, S) != 0 || tube_axis(block, N, Q, r) != 0 ||
      tcyl_axis_line(block, T, ZT, sT) != 0)
    return -1;
  if (fix_debug && std::fabs(dot3(r, sT)) > 1e-8)
    progress_debug("Error in type 11c vector relationship - dot %.9f\n", dot3(r, sT));
  double A[6], a[3];
  if (bc.read(A, a) != 0) return -1;
  shift_axis_onto_line(&bc, ZT, sT, "11c");
  if (bc.read(A, a) != 0) return -1;
  if (shift_srev_type11_conic(bc.conic(), A, a, Q, r, points) != 0) return -1;
  copy3(points, points + 3);
  bc.commit();
  return 0;
}

int shift_srev_type11d_axis(gco_block* block, int S, const int N[2], int T, double points[9]) {
  bend_copy bc;
  double Q[2][3], q[2][3], ZT[3], sT[3];
  if (N == nullptr || bc.begin(block, S) != 0 || tcyl_axis_line(block, T, ZT, sT) != 0 ||
      tube_axis(block, N[0], Q[0], q[0]) != 0 || tube_axis(block, N[1], Q[1], q[1]) != 0)
    return -1;
  double A[6], d[3];
  if (bc.read(A, d) != 0) return -1;
  shift_axis_onto_line(&bc, ZT, sT, "11d");
  if (bc.read(A, d) != 0) return -1;
  double o[2];
  for (int j = 0; j < 2; ++j) {
    if (fix_debug && std::fabs(dot3(q[j], sT)) > 1e-8)
      progress_debug("Error in type 11d vector relationship - dot %.9f\n", dot3(q[j], sT));
    double F[3], v[3];
    line_foot(A, d, Q[j], F);
    for (int i = 0; i < 3; ++i) v[i] = F[i] - Q[j][i];
    const double vq = dot3(q[j], v);
    double u[3];
    for (int i = 0; i < 3; ++i) u[i] = v[i] - vq * q[j][i];
    o[j] = dot3(u, u);
  }
  if (fix_debug && std::fabs(o[0] - o[1]) > 1e-10)
    progress_debug("srev type 11d centre offsets %.9f %.9f\n", o[0], o[1]);
  if (shift_srev_type11_conic(bc.conic(), A, d, Q[1], q[1], points + 3) != 0) return -1;
  double F1[3], F2[3];
  line_pair_feet(Q[0], q[0], A, d, F1, F2);
  copy3(F2, points + 6);
  copy3(F1, points);
  bc.commit();
  return 0;
}
