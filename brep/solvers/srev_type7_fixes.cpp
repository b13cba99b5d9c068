/*
 * Reshapes a surface of revolution so that it meets a neighbouring cylinder or surface of
 * revolution in a common circle, then re-fits the edges between the two. The three surface fixes
 * take the same path: table item to neighbour id, check of both generator kinds, new axis and
 * generator computed in local arrays, copies written and committed, edges last. That order
 * matters, because the edge routines get only the block and ids and so must find the new shape
 * already stored. A failure before the commit leaves the surface as it was; a failing edge returns
 * -1 with the new shape in place. The echo function moves no surface and only picks the circle's
 * station for one edge.
 */
#include "brep/solvers/srev_type7_fixes.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/srev_classify.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/srev_iso_refit.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/swept_projection.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// v / |v| into out; -1 (out untouched) when |v| is below tol.
int unit3(const double* v, double* out, double tol) {
  // The negated test also rejects a NaN length, which a plain len < tol would let through. The
  // vector (3, 0, 4) has len 5 and gives (0.6, 0, 0.8).
  const double len = std::sqrt(dot3(v, v));
  if (!(len >= tol)) return -1;
  for (int i = 0; i < 3; ++i) out[i] = v[i] / len;
  return 0;
}

// Foot of X on the line (O, unit D).
void line_foot(const double O[3], const double D[3], const double X[3], double F[3]) {
  // D must have length 1, because t is used directly as the distance along it. With O at the
  // origin, D = (0, 0, 1) and X = (3, 4, 5), t is 5 and F is (0, 0, 5).
  const double d[3] = {X[0] - O[0], X[1] - O[1], X[2] - O[2]};
  const double t = dot3(d, D);
  for (int i = 0; i < 3; ++i) F[i] = O[i] + t * D[i];
}

// The test is per coordinate, not on the distance, and n counts doubles: 6 for the two ends of an
// axis.
bool moved_more_than(const double* a, const double* b, int n, double tol) {
  for (int i = 0; i < n; ++i)
    if (std::fabs(a[i] - b[i]) > tol) return true;
  return false;
}

// Title and the two end points of an axis or a generator, while debugging; through
// progress_info with `info`.
void debug_ends(const char* title, const double* P, bool info = false) {
  if (!fix_debug) return;
  const char* fmt = "%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n";
  if (info) {
    progress_info("%s", title);
    progress_info(fmt, P[0], P[1], P[2], P[3], P[4], P[5]);
  } else {
    progress_debug("%s", title);
    progress_debug(fmt, P[0], P[1], P[2], P[3], P[4], P[5]);
  }
}

// The new axis and generator of S, made on copies and stored together.
struct shape_copy {
  // This object owns both copies until commit; copying it is disabled so that no two objects free
  // the same pair.
  gco::string* axis = nullptr;
  gco::generator* curve = nullptr;
  shape_copy() = default;
  shape_copy(const shape_copy&) = delete;
  shape_copy& operator=(const shape_copy&) = delete;
  ~shape_copy() {
    if (axis != nullptr) free_string(&axis);
    if (curve != nullptr) free_generator(&curve);
  }
  int begin(gco::srevolution* s) {
    // If one copy fails, the other stays in its member for the destructor to free, so callers can
    // simply return. The inner curve is checked as well because the fixes write through it right
    // after.
    axis = copy_string(&s->axis);
    curve = copy_generator(&s->curve);
    return axis != nullptr && curve != nullptr && curve->curve != nullptr ? 0 : -1;
  }
  void commit(gco::srevolution* s) {
    // Ownership passes to the surface here. The members must then be cleared, or the destructor
    // would free what the surface now holds. Code that needs the shape afterwards has to read it
    // again from s.
    commit_srev_shape(s, axis, curve);
    axis = nullptr;
    curve = nullptr;
  }
};

// The string's first section must already hold two points, as nothing is checked here; later
// points keep their values.
void set_points(gco::string* s, const double P[6]) {
  for (int i = 0; i < 6; ++i) s->sections[0].points[i] = P[i];
}

// The item's neighbour gco id, or -1 when the item is out of range.
int item_neighbour(constraint_table* table, int face, int item) {
  const constraint_entry* e = solver_entry(table, face, item);
  return e == nullptr ? -1 : e->surf_gco_id;
}

// Re-fits every edge of the face towards nb: fix_srev_type7_curve on S (cs_surface < 0) or
// fix_srev_type7cs_curve on cs_surface at x. Lines name the fix; through progress_error,
// or progress_info while debugging with `info`.
int refit_edges(gco_block* block, int face, int S, int nb, int cs_surface, double x,
                std::vector<face_data>* faces, std::vector<edge_data>* edges,
                std::vector<vertex_data>* vertices, const char* name, bool info) {
  // Finding no edge counts as a failure, although the callers have committed the surface by then.
  std::vector<int> found;
  if (constraint_edges(faces, face, edges, S, nb, &found) == 0) {
    if (!info)
      progress_error("Error in location of srev %s constraint edge\n", name);
    else if (fix_debug)
      progress_info("Error in location of srev %s constraint edge\n", name);
    return -1;
  }
  int result = 0;
  // A failed edge does not stop the loop: if the second of three fails, the first and third are
  // still re-fitted and the result is -1.
  for (const int ei : found) {
    // The type7t fix passes -1, and x is then ignored. The other two pass the surface with the
    // straight generator and the parameter on that generator where the circle lies.
    const int r = cs_surface < 0 ? fix_srev_type7_curve(block, S, ei, edges, vertices)
                                 : fix_srev_type7cs_curve(block, cs_surface, ei, x, edges,
                                                          vertices);
    if (r == 0) continue;
    result = -1;
    if (!info)
      progress_error("Error in refix of srev %s edge %d\n", name, (*edges)[ei].edge);
    else if (fix_debug)
      progress_info("Error in refix of srev %s edge %d\n", name, (*edges)[ei].edge);
  }
  return result;
}

bool tables_ok(gco_block* block, std::vector<face_data>* faces, std::vector<edge_data>* edges,
               std::vector<vertex_data>* vertices) {
  return block != nullptr && faces != nullptr && edges != nullptr && vertices != nullptr;
}

// Both generator ends G (six doubles) moved to their feet on the line (O, unit D) plus R r,
// r the first end's radial direction. -1 when that end lies on the line.
int generator_to_radius(const double O[3], const double D[3], double R, const double G[6],
                        double NG[6]) {
  // The first end's radial direction serves both ends, so the result runs parallel to the axis at
  // distance R even if G was tapered, and each end keeps its station. With the z axis, R = 5 and
  // ends (2, 0, 0) and (3, 0, 10), the new ends are (5, 0, 0) and (5, 0, 10).
  double F0[3], F1[3], r[3];
  line_foot(O, D, G, F0);
  line_foot(O, D, G + 3, F1);
  const double d[3] = {G[0] - F0[0], G[1] - F0[1], G[2] - F0[2]};
  if (unit3(d, r, 1e-12) != 0) return -1;
  for (int i = 0; i < 3; ++i) {
    NG[i] = F0[i] + R * r[i];
    NG[3 + i] = F1[i] + R * r[i];
  }
  return 0;
}

}  // namespace

// Makes S coaxial with the tcylinder and gives it the cylinder's radius. Only S changes shape; the
// cylinder supplies the axis line and R.
int fix_srev_type7t(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices) {
  const int nb = item_neighbour(table, face, item);
  gco::srevolution* srev = solver_srev(block, S);
  if (srev == nullptr || !tables_ok(block, faces, edges, vertices)) return -1;
  if (solver_entity_type(block, nb) != GCO_TCYLINDER) return -1;
  gco::tcylinder* tc = solver_tcyl(block, nb);
  if (tc == nullptr) return -1;
  if (srev->curve->curve_type != GCO_STRING || tc->curve->curve_type != GCO_CONIC) {
    progress_error("Error in srev type7t generator curves\n");
    return -1;
  }
  double G[6];
  if (line_string_points(static_cast<const gco::string*>(srev->curve->curve), G, G + 3) != 0) {
    progress_error("Error in srev type7t generator curve\n");
    return -1;
  }
  // The cylinder's axis line (Z, s) and radius R.
  double s[3], lo = 0.0, hi = 0.0, Z[3], x[3], y[3], n[3];
  if (get_tcyl_axis(tc, s, &lo, &hi) != 0) return -1;
  const auto* gc = static_cast<const gco::conic*>(tc->curve->curve);
  fixer_conic_frame(gc, Z, x, y, n);
  const double R = gc->hmajor;
  double A[6], a[3], gdir[3];
  if (get_line_direction(srev->axis, A, a) != 0 ||
      get_line_direction(static_cast<const gco::string*>(srev->curve->curve), G, gdir) != 0)
    return -1;
  debug_ends("srev type7t original axis \n", A);
  debug_ends("srev type7t original generator \n", G);
  double NA[6], NG[6], na[3];
  // Dropping both axis ends onto the cylinder's line keeps their stations along it and the sense
  // of the old axis.
  line_foot(Z, s, A, NA);
  line_foot(Z, s, A + 3, NA + 3);
  const double d[3] = {NA[3] - NA[0], NA[4] - NA[1], NA[5] - NA[2]};
  // An axis square to the cylinder's has both feet at one point, so it has no direction and fails
  // here. na has to be filled before generator_to_radius reads it, which the order of the two
  // tests ensures.
  if (unit3(d, na, 1e-12) != 0 || generator_to_radius(NA, na, R, G, NG) != 0) return -1;
  shape_copy ch;
  if (ch.begin(srev) != 0) return -1;
  set_points(ch.axis, NA);
  set_points(static_cast<gco::string*>(ch.curve->curve), NG);
  ch.commit(srev);
  debug_ends("srev type7t modded axis \n", NA);
  debug_ends("srev type7t modded generator \n", NG);
  return refit_edges(block, face, S, nb, -1, 0.0, faces, edges, vertices, "type7t", false);
}

// Fits S, whose generator is a circle, to a neighbour with a straight generator. S gets an axis
// square to the neighbour's, and its circle is centred at the distance between the two axes and
// takes the neighbour's radius at that place. The neighbour is only read.
int fix_srev_type7c(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices) {
  const int nb = item_neighbour(table, face, item);
  gco::srevolution* srev = solver_srev(block, S);
  gco::srevolution* pipe = solver_srev(block, nb);
  if (srev == nullptr || pipe == nullptr || nb == S || !tables_ok(block, faces, edges, vertices))
    return -1;
  if (pipe->curve->curve_type != GCO_STRING || srev->curve->curve_type != GCO_CONIC) {
    if (fix_debug) progress_info("Error in srev type7c generator curves\n");
    return -1;
  }
  const auto* pgen = static_cast<const gco::string*>(pipe->curve->curve);
  double PG[6];
  if (line_string_points(pgen, PG, PG + 3) != 0) {
    if (fix_debug) progress_info("Error in srev type7c generator curve\n");
    return -1;
  }
  const auto* conic = static_cast<const gco::conic*>(srev->curve->curve);
  double Z[3], x[3], y[3], n[3];
  fixer_conic_frame(conic, Z, x, y, n);
  const double R = conic->hmajor;
  double A[6], e[3], Q[6], f[3];
  if (get_line_direction(srev->axis, A, e) != 0 || get_line_direction(pipe->axis, Q, f) != 0)
    return -1;
  // The bend's axis made square to the pipe's through the point where they are closest.
  double p[3], F2[3], g[3], ne[3];
  line_pair_feet(A, e, Q, f, p, F2);
  // f x (e x f) is e without its part along f, so ne is square to f and keeps the sense of e. With
  // f = (1, 0, 0) and e = (0.6, 0, 0.8), ne is (0, 0, 1). Parallel axes have no cross product and
  // end the fix here.
  if (vec_unit_cross(e, f, g, 1e-5) != 0 || vec_unit_cross(f, g, ne, 1e-5) != 0) return -1;
  double NA[6];
  line_foot(p, ne, A, NA);
  line_foot(p, ne, A + 3, NA + 3);
  // Both feet are taken again on the new axis, because the centre, the offset and the radius below
  // are all measured from them.
  line_pair_feet(NA, ne, Q, f, p, F2);
  // The circle's centre at the pipe's axis, at the bend axis' station p.
  double E[3], L = 0.0, t = 0.0;
  line_foot(NA, ne, Z, E);
  const double ZE[3] = {Z[0] - E[0], Z[1] - E[1], Z[2] - E[2]};
  // L is the circle centre's present distance from the new axis, K below the distance between the
  // axes. The centre has to lie at K for its path around the axis to touch the neighbour's axis.
  L = std::sqrt(dot3(ZE, ZE));
  const double pF[3] = {p[0] - F2[0], p[1] - F2[1], p[2] - F2[2]};
  const double K = std::sqrt(dot3(pF, pF));
  // A centre on the axis gives no radial direction to scale, and the division by L needs this test
  // first.
  if (!(L > 1e-12)) return -1;
  if (fix_debug && std::fabs(L - K) > 0.01)
    progress_info("type7c surface fix - offset change from %.8f to %.8f\n", L, K);
  double NZ[3];
  // The centre keeps its radial direction but moves to station p and distance K. With p = (0, 0,
  // 10), ZE = (0, 48, 0), L = 48 and K = 50 it becomes (0, 50, 10). Axes that meet give K = 0 and
  // NZ = p; w is then zero and the frame below fails.
  for (int i = 0; i < 3; ++i) NZ[i] = p[i] + ZE[i] * K / L;
  // The pipe's radius at that station.
  double foot[3], Qr = 0.0;
  // F2 lies on the neighbour's axis, so its distance to the straight generator is the radius
  // there. The parameter t is kept for the edge re-fit at the end.
  if (project_point_to_string(pgen, F2, foot, &t, &Qr) != 0) return -1;
  if (fix_debug && std::fabs(Qr - R) > 0.001)
    progress_info("type7c surface fix - radius change from %.8f to %.8f\n", R, Qr);
  // The circle's frame in the plane through the new centre and the axis.
  const double w[3] = {p[0] - NZ[0], p[1] - NZ[1], p[2] - NZ[2]};
  double gw[3], nn[3], ny[3], nx[3];
  // nn is the old normal without its part along w, and nx is the old x without its part along nn.
  // The frame thus turns only as far as needed, and the circle's start direction stays close to
  // the old one.
  if (vec_unit_cross(n, w, gw, 1e-5) != 0 || vec_unit_cross(w, gw, nn, 1e-5) != 0 ||
      vec_unit_cross(nn, x, ny, 1e-5) != 0 || vec_unit_cross(ny, nn, nx, 1e-5) != 0)
    return -1;
  shape_copy ch;
  if (ch.begin(srev) != 0) return -1;
  set_points(ch.axis, NA);
  auto* moved = static_cast<gco::conic*>(ch.curve->curve);
  if (set_conic_frame(moved, NZ, nx, ny) != 0) return -1;
  // This comparison must come before hmajor is overwritten. For a circle of radius 10 and Qr = 12,
  // both radii become 12; tested afterwards, hminor would stay 10 and the circle would turn into
  // an ellipse. Unequal radii keep their hminor.
  if (moved->hminor == moved->hmajor) moved->hminor = Qr;
  moved->hmajor = Qr;
  debug_ends("srev type7c original axis \n", A, true);
  if (fix_debug) {
    progress_info("srev type7c original conic \n");
    dump_gco_conic(conic);
  }
  ch.commit(srev);
  debug_ends("srev type7c modded axis \n", NA, true);
  if (fix_debug) {
    progress_info("srev type7c modded conic \n");
    dump_gco_conic(static_cast<const gco::conic*>(srev->curve->curve));
  }
  // The edges are placed from the neighbour's side, as its circle at t, since the neighbour has
  // not moved.
  return refit_edges(block, face, S, nb, nb, t, faces, edges, vertices, "type7c", true);
}

// The reverse of type7c: here S has the straight generator and is moved, while the neighbour with
// the circular generator stays. S gets an axis tangent to the path of the circle's centre around
// the neighbour's axis, and the circle's radius.
int fix_srev_type7s(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices) {
  const int nb = item_neighbour(table, face, item);
  if (fix_debug) progress_debug("srev type7s constraint - %d fixed to %d\n", S, nb);
  gco::srevolution* srev = solver_srev(block, S);
  gco::srevolution* bend = solver_srev(block, nb);
  if (srev == nullptr || bend == nullptr || nb == S || !tables_ok(block, faces, edges, vertices))
    return -1;
  if (srev->curve->curve_type != GCO_STRING || bend->curve->curve_type != GCO_CONIC) {
    if (fix_debug) progress_debug("Error in srev type7ss generator curves\n");
    return -1;
  }
  double G[6];
  if (line_string_points(static_cast<const gco::string*>(srev->curve->curve), G, G + 3) != 0) {
    progress_error("Error in srev type7s generator curve\n");
    return -1;
  }
  const auto* conic = static_cast<const gco::conic*>(bend->curve->curve);
  double Z[3], cx[3], cy[3], cn[3];
  fixer_conic_frame(conic, Z, cx, cy, cn);
  const double R = conic->hmajor;
  double A[6], a[3], gdir[3], B[6], e[3];
  if (get_line_direction(srev->axis, A, a) != 0 ||
      get_line_direction(static_cast<const gco::string*>(srev->curve->curve), G, gdir) != 0 ||
      get_line_direction(bend->axis, B, e) != 0)
    return -1;
  // The generator must run parallel to the axis.
  if (std::fabs(fixer_point_line_distance(A, G, G + 3) -
                fixer_point_line_distance(A + 3, G, G + 3)) > 0.01) {
    if (fix_debug) progress_debug("Error in srev type7ss srev definition\n");
    return -1;
  }
  double F[3], X[3], d[3];
  line_foot(B, e, Z, F);
  const double ZF[3] = {Z[0] - F[0], Z[1] - F[1], Z[2] - F[2]};
  const double delta = std::sqrt(dot3(ZF, ZF));
  // Without an offset there is no path of the centre to be tangent to, and ZF is too short to give
  // a radial direction, so this case is solved separately.
  if (delta < 1e-5) {
    // The circle's centre on the bend's axis: through it, square to that axis.
    double ea[3];
    // (e x a) x e is a without its part along e, so d keeps the sense of the old axis. An axis
    // parallel to the neighbour's fails.
    if (vec_unit_cross(e, a, ea, 1e-5) != 0 || vec_unit_cross(ea, e, d, 1e-5) != 0) return -1;
    for (int i = 0; i < 3; ++i) X[i] = Z[i];
  } else {
    double r[3], Fs[3], Fb[3], u[3];
    if (unit3(ZF, r, 1e-12) != 0) return -1;
    // The tangent point is sought on the side where S already lies: Fs is the point of its axis
    // nearest to F, and u points to it from the neighbour's axis. If Fs lies on that axis, u has
    // no direction and the fix fails.
    line_foot(A, a, F, Fs);
    line_foot(B, e, Fs, Fb);
    const double du[3] = {Fs[0] - Fb[0], Fs[1] - Fb[1], Fs[2] - Fb[2]};
    if (unit3(du, u, 1e-12) != 0 || vec_unit_cross(e, u, d, 1e-12) != 0) return -1;
    if (dot3(d, a) < 0.0)
      for (double& c : d) c = -c;
    // X lies on the centre's path, at the station of F, and d is the path's tangent there. With F
    // at the origin, e = (0, 0, 1), delta = 50 and an old axis through (48, 0, 3) along y, u is
    // (1, 0, 0), d is (0, 1, 0) and X is (50, 0, 0).
    for (int i = 0; i < 3; ++i) X[i] = F[i] + delta * u[i];
  }
  double NA[6], NG[6], na[3];
  line_foot(X, d, A, NA);
  line_foot(X, d, A + 3, NA + 3);
  const double nd[3] = {NA[3] - NA[0], NA[4] - NA[1], NA[5] - NA[2]};
  if (unit3(nd, na, 1e-12) != 0 || generator_to_radius(NA, na, R, G, NG) != 0) return -1;
  shape_copy ch;
  if (ch.begin(srev) != 0) return -1;
  set_points(ch.axis, NA);
  auto* ngen = static_cast<gco::string*>(ch.curve->curve);
  set_points(ngen, NG);
  // The shared circle is the bend's at the tangent point X; X is the circle's centre only
  // where the bend's generator circle is the one at this pipe.
  double foot[3], t = 0.0, dist = 0.0;
  // The parameter must come from the new generator, as the edge circle is taken on the changed S.
  // Projecting before the commit lets a failure still leave S untouched.
  if (project_point_to_string(ngen, X, foot, &t, &dist) != 0) return -1;
  if (moved_more_than(A, NA, 6, 1e-8)) {
    debug_ends("srev type7s original axis \n", A);
    debug_ends("srev type7s modified axis \n", NA);
  }
  if (moved_more_than(G, NG, 6, 1e-8)) {
    debug_ends("srev type7s original generator \n", G);
    debug_ends("srev type7s modded generator \n", NG);
  }
  ch.commit(srev);
  return refit_edges(block, face, S, nb, S, t, faces, edges, vertices, "type7s", false);
}

// Re-fits edge E as a circle of whichever of A and B has a straight generator, A being tried
// first. The circle's station comes from the edge's two vertices, weighed by how firmly each is
// held; neither surface is changed.
int fix_srev_echo_type7s_edge(gco_block* block, int A, int B, int E,
                              std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr || E < 0 ||
      E >= (int)edges->size())
    return -1;
  int S = -1;
  for (const int id : {A, B}) {
    gco::srevolution* s = solver_srev(block, id);
    if (s != nullptr && s->curve->curve_type == GCO_STRING) {
      S = id;
      break;
    }
  }
  if (S < 0) return -1;
  gco::srevolution* srev = solver_srev(block, S);
  const edge_data& ed = (*edges)[E];
  double u[2] = {0.0, 0.0};
  // Modes: 0 for a free vertex, 1 for one that can slide along the circle, 2 for one whose station
  // is fixed.
  int mode[2] = {0, 0};
  const int ends[2] = {ed.start, ed.end};
  for (int c = 0; c < 2; ++c) {
    if (ends[c] < 0 || ends[c] >= (int)vertices->size()) return -1;
    const vertex_data& vd = (*vertices)[ends[c]];
    gco_slot* vs = gco_slot_at(block, vd.vertex);
    if (vs == nullptr || vs->header == nullptr || vs->header->type != GCO_VERTEX ||
        vs->record == nullptr)
      return -1;
    const double* P = static_cast<const gco::vertex*>(vs->record)->org;
    double res[9], uv[2] = {0.0, 0.0};
    if (project_point_srev(P, srev, 1e-9, 0, 1, res, uv) != 0) return -1;
    u[c] = uv[0];
    if (vd.ctype == 1) {
      // Held across the circle, the holding curve gives the station; along it, it does not.
      double foot[3], par = 0.0, dist = 0.0, tn[6];
      // Mode 2 is set first, so it stays when the holding curve cannot be projected to or has no
      // usable tangent.
      mode[c] = 2;
      if (project_point_to_curve(block, vd.fix_id1, P, foot, &par, &dist) == 0 &&
          eval_gco_curve_tangents(block, vd.fix_id1, 1, &par, 0, tn) == 0) {
        const double* T = tn + 3;
        const double* Sv = res + 6;
        const double tt = dot3(T, T), ss = dot3(Sv, Sv);
        if (tt > 1e-7 && ss > 1e-8 && dot3(T, Sv) / std::sqrt(tt * ss) > 0.1) mode[c] = 1;
      }
    } else {
      mode[c] = vd.ctype != 0 ? 2 : 0;
    }
  }
  // The mean is the starting value and stays when both vertices have the same mode. With stations
  // 3.0 and 3.2, modes 2 and 2, 1 and 1, or 0 and 0 all give 3.1. Otherwise the vertex with the
  // higher mode decides: modes 2 and 1 give 3.0, modes 0 and 1 give 3.2.
  double h = 0.5 * (u[0] + u[1]);
  // Two fixed stations that differ by more than 1e-4 are only reported while debugging; the edge
  // still goes to their mean.
  if (mode[0] == 2 && mode[1] == 2) {
    if (fix_debug && std::fabs(u[0] - u[1]) > 1e-4)
      progress_error("Edge ype 7s vertex Error - over constrained vertices\n");
  } else if (mode[0] == 2) {
    h = u[0];
  } else if (mode[1] == 2) {
    h = u[1];
  } else if (mode[0] + mode[1] == 2) {
    // both held along the circle: the mean
  } else if (mode[0] == 1) {
    h = u[0];
  } else if (mode[1] == 1) {
    h = u[1];
  }
  return fix_srev_type7cs_curve(block, S, E, h, edges, vertices);
}
