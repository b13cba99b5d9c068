/*
 * Moves a tcylinder until it meets its neighbour along a straight line, or passes through a
 * vertex, and pulls the shared edges onto that line. tcyl_solver_type6 picks a variant by the
 * neighbour's type; the variant turns and shifts a tcyl_change copy, commits it and returns a
 * point P and unit direction V. Only then does edges_onto_line move the edges, so a failure there
 * comes after the surface has been stored. The echo solver runs the same edge step without
 * changing the surface. The type 8 solver uses no copy: it makes its checks first and then
 * translates the surface in place.
 */
#include "brep/solvers/tcyl_line_solvers.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/tcyl_conventions.h"
#include "brep/solvers/tcyl_line_shift.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/swept_projection.h"
#include "geometry/transforms/transform_curves_surfaces.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Non-zero when the plane's two axis vectors are too close to parallel to span a plane (tolerance
// 1e-8); n must not be used then.
int plane_normal(const gco::plane* pl, double n[3]) {
  return vec_unit_cross(pl->uvec, pl->vvec, n, 1e-8);
}

// The face's edges towards the neighbour onto the line (P, V); 0, or -1 with the location
// line when there is none.
int edges_onto_line(gco_block* block, int face, int S, int nb, const double P[3],
                    const double V[3], std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices, const char* none_line) {
  std::vector<int> found;
  // found receives indices into edges, not edge ids; the id printed for a failure is read from the
  // record.
  if (constraint_edges(faces, face, edges, S, nb, &found) == 0) {
    progress_error("%s", none_line);
    return -1;
  }
  // An edge that cannot be moved is logged and passed over, so the others still get their turn and
  // the result stays 0.
  for (const int E : found)
    if (tcyl_type6_shift(block, E, P, V, edges, vertices) != 0)
      progress_error("Error in refix of tcyl type6 edge %d\n", (*edges)[E].edge);
  return 0;
}

// S and its entry, both checked; the neighbour's gco id.
struct type6_args {
  gco::tcylinder* t = nullptr;
  constraint_entry* ce = nullptr;
  int nb = -1;
};

// nb is set only when both S and the entry exist. t and ce point at the block's and the table's
// own records, so nothing here has to be released.
int type6_args_of(gco_block* block, int face, constraint_table* table, int S, int item,
                  type6_args* a) {
  a->t = solver_tcyl(block, S);
  a->ce = solver_entry(table, face, item);
  if (a->t == nullptr || a->ce == nullptr) return -1;
  a->nb = a->ce->surf_gco_id;
  return 0;
}

// Moves the work copy's generator by F - G (a conic or a pcurve), with the conic's centre
// lines of the tcylinder case when conic_lines is set.
int shift_generator(tcyl_change* ch, const double F[3], const double G[3], bool conic_lines) {
  // F is where the point has to land, G where it is now: F = (3, 4, 0) and G = (3, 4, 0.002) move
  // the curve by (0, 0, -0.002). Apart from its debug lines, conic_lines changes nothing.
  const double s[3] = {F[0] - G[0], F[1] - G[1], F[2] - G[2]};
  gco::generator* g = ch->work->curve;
  const bool conic = g->curve_type == GCO_CONIC;
  double Z[3];
  if (conic_lines && conic && fix_debug) {
    tcyl_conic_frame(static_cast<const gco::conic*>(g->curve), Z, nullptr, nullptr, nullptr);
    progress_debug("tcyl type6 start conic org %-.8f %-.8f %-.8f\n", Z[0], Z[1], Z[2]);
  }
  if (move_tcyl_generator(g, s, 0) != 0) return -1;
  if (conic_lines && conic && fix_debug) {
    tcyl_conic_frame(static_cast<const gco::conic*>(g->curve), Z, nullptr, nullptr, nullptr);
    progress_debug("tcyl type6 modded conic org %-.8f %-.8f %-.8f\n", Z[0], Z[1], Z[2]);
  }
  return 0;
}

}  // namespace

int tcyl_generator_point(gco::generator* g, double u, double Q[3]) {
  if (g == nullptr || g->curve == nullptr) return -1;
  // The centre is not a point of the curve, so a line drawn through it along the direction runs
  // down the middle of the swept surface and is not one of its rulings.
  if (g->curve_type == GCO_CONIC) {
    tcyl_conic_frame(static_cast<const gco::conic*>(g->curve), Q, nullptr, nullptr, nullptr);
    return 0;
  }
  if (g->curve_type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(g->curve);
    if (s->nsections < 1 || s->sections == nullptr || s->sections[0].npoints < 1 ||
        s->sections[0].points == nullptr)
      return -1;
    for (int i = 0; i < 3; ++i) Q[i] = s->sections[0].points[i];
    return 0;
  }
  if (g->curve_type == GCO_PCURVE)
    return eval_pcurve_points(static_cast<gco::pcurve*>(g->curve), 1, &u, 0, Q) == 0 ? 0 : -1;
  return -1;
}

// Turns first and shifts second: the shift closes whatever gap is left at value1 once the
// direction lies in the plane, and a ruling through a point of the plane then stays in it.
int tcyl_type6_plane(gco_block* block, int face, constraint_table* table, int S, int item,
                     double P[3], double V[3]) {
  type6_args a;
  if (type6_args_of(block, face, table, S, item, &a) != 0) return -1;
  const gco::plane* pl = solver_plane(block, a.nb);
  tcyl_change ch;
  if (pl == nullptr || begin_tcyl_change(a.t, &ch) != 0) return -1;
  log_tcyl_vec("tcyl type6 orig vec ", ch.d, a.t->low_bound, a.t->high_bound);
  double n[3], w[3], d[3];
  // n x (d x n) is d without its part along n, so the sense of d is kept. With n = (0, 0, 1) and d
  // = (0.6, 0, 0.8), w is (0, -1, 0) and the result (1, 0, 0). A direction along n has no such
  // part left and is refused.
  if (plane_normal(pl, n) != 0 || vec_unit_cross(ch.d, n, w, 1e-8) != 0 ||
      vec_unit_cross(n, w, d, 1e-8) != 0 || reset_tcyl_direction(&ch, d) != 0)
    return -1;
  log_tcyl_vec("tcyl type6 reset vec ", d, a.t->low_bound, a.t->high_bound);
  double G[3], res[9], uv[2];
  const double u = a.ce->value1;
  if (eval_generator_curve(ch.work->curve, 1, &u, 0, G) != 0) return -1;
  project_point_plane(G, pl, res, uv);
  if (shift_generator(&ch, res, G, false) != 0) return -1;
  // P and V are written only after the commit, so they hold nothing usable when the result is -1.
  commit_tcyl_change(&ch);
  for (int i = 0; i < 3; ++i) {
    P[i] = res[i];
    V[i] = d[i];
  }
  return 0;
}

// The direction of S stays as it is; only the two generator points move. Since the surface is the
// generator swept along that direction, an offset given to a generator point reaches its copy at v
// = value1 unchanged.
int tcyl_type6_srev(gco_block* block, int face, constraint_table* table, int S, int item,
                    double P[3], double V[3]) {
  type6_args a;
  if (type6_args_of(block, face, table, S, item, &a) != 0) return -1;
  const gco::srevolution* sr = solver_srev(block, a.nb);
  if (sr == nullptr || sr->curve->curve_type != GCO_STRING || a.ce->iso_type != 2 ||
      a.t->curve->curve_type != GCO_STRING)
    return -1;
  tcyl_change ch;
  double E[6], g[3];
  if (begin_tcyl_change(a.t, &ch) != 0 ||
      get_line_direction(static_cast<const gco::string*>(ch.work->curve->curve), E, g) != 0) {
    if (fix_debug) progress_debug("Error in tcyl-srev type 6 fix tcyl\n");
    return -1;
  }
  // The sweep direction and the straight generator span the plane of S, so n is its normal; the
  // two being parallel would leave no plane and is refused.
  double n[3], A[6];
  if (vec_unit_cross(ch.d, g, n, 1e-8) != 0 || line_string_points(sr->axis, A, A + 3) != 0)
    return -1;
  // Drops both axis points into the plane of S through E. With n = (0, 0, 1), E at height 2 and an
  // axis point at height 5, h is 3 and the point comes down to height 2.
  for (int j = 0; j < 2; ++j) {
    double* Aj = A + 3 * j;
    const double ae[3] = {Aj[0] - E[0], Aj[1] - E[1], Aj[2] - E[2]};
    const double h = dot3(ae, n);
    for (int i = 0; i < 3; ++i) Aj[i] -= h * n[i];
  }
  // The two generator ends, u = 0 and u = 1, both taken at v = value1.
  const double uv[4] = {0.0, a.ce->value1, 1.0, a.ce->value1};
  double Pe[6], F[6];
  if (eval_tcyl_points(ch.work, 2, uv, Pe) != 0) return -1;
  for (int j = 0; j < 2; ++j) {
    double t = 0.0, dist = 0.0;
    vec_project_point_to_line(A, A + 3, Pe + 3 * j, 3, F + 3 * j, &t, &dist);
  }
  if (fix_debug) {
    progress_debug("tcyl type6 orig gen %-.8f %-.8f %-.8f, %-.8f %-.8f  %-.8f\n", E[0], E[1],
                   E[2], E[3], E[4], E[5]);
    progress_debug("tcyl type6  gen offset %-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", F[0] - Pe[0],
                   F[1] - Pe[1], F[2] - Pe[2], F[3] - Pe[3], F[4] - Pe[4], F[5] - Pe[5]);
  }
  // The feet coincide when the generator stands square to the projected axis; the line then has no
  // direction and the solver gives up before the commit.
  double dir[3] = {F[3] - F[0], F[4] - F[1], F[5] - F[2]};
  if (vec_normalize(dir) != 0) return -1;
  // q holds six consecutive coordinates, the two points of the line, in the same order as F and
  // Pe.
  double* q = static_cast<gco::string*>(ch.work->curve->curve)->sections[0].points;
  for (int i = 0; i < 6; ++i) q[i] += F[i] - Pe[i];
  commit_tcyl_change(&ch);
  for (int i = 0; i < 3; ++i) {
    P[i] = F[i];
    V[i] = dir[i];
  }
  return 0;
}

// Both branches end with F, a point on the neighbour, and d, the new direction of S. They differ
// in how d is found: a planar neighbour only removes the part of d that leaves its plane, a
// circular one imposes its own direction.
int tcyl_type6_tcyl(gco_block* block, int face, constraint_table* table, int S, int item,
                    double P[3], double V[3]) {
  type6_args a;
  if (type6_args_of(block, face, table, S, item, &a) != 0) return -1;
  gco::tcylinder* o = solver_tcyl(block, a.nb);
  tcyl_change ch;
  double d_o[3], ao = 0.0, bo = 0.0;
  if (o == nullptr || begin_tcyl_change(a.t, &ch) != 0 || get_tcyl_axis(o, d_o, &ao, &bo) != 0)
    return -1;
  const double u = a.ce->value1;
  double d[3], G[3], F[3];
  if (o->curve->curve_type == GCO_STRING) {
    double Sl[6], go[3];
    if (get_line_direction(static_cast<const gco::string*>(o->curve->curve), Sl, go) != 0)
      return -1;
    log_tcyl_vec("tcyl type6 orig vec ", ch.d, a.t->low_bound, a.t->high_bound);
    // n is the normal of the neighbour's plane and w the in-plane unit vector square to its
    // generator. The last two products take the part along n out of the direction of S, as in the
    // plane variant.
    double n[3], w[3], t[3];
    if (vec_unit_cross(go, d_o, n, 1e-8) != 0 || vec_unit_cross(n, go, w, 1e-8) != 0 ||
        vec_unit_cross(ch.d, n, t, 1e-8) != 0 || vec_unit_cross(n, t, d, 1e-8) != 0 ||
        reset_tcyl_direction(&ch, d) != 0)
      return -1;
    log_tcyl_vec("tcyl type6 reset vec ", d, a.t->low_bound, a.t->high_bound);
    if (eval_generator_curve(ch.work->curve, 1, &u, 0, G) != 0) return -1;
    // Rebuilding the point from its go and w parts drops the part along n. With Sl at the origin,
    // go = (1, 0, 0), w = (0, 1, 0) and G = (3, 4, 0.002), sg is 3, sw is 4 and F = (3, 4, 0).
    const double gs[3] = {G[0] - Sl[0], G[1] - Sl[1], G[2] - Sl[2]};
    const double sg = dot3(gs, go), sw = dot3(gs, w);
    for (int i = 0; i < 3; ++i) F[i] = Sl[i] + sg * go[i] + sw * w[i];
    if (shift_generator(&ch, F, G, true) != 0) return -1;
  } else if (o->curve->curve_type == GCO_CONIC) {
    double zo[3];
    tcyl_conic_frame(static_cast<const gco::conic*>(o->curve->curve), nullptr, nullptr, nullptr,
                     zo);
    // The outer fabs tests closeness to 1 and the inner one accepts a conic normal pointing either
    // way.
    if (std::fabs(std::fabs(dot3(zo, ch.d)) - 1.0) > 1e-8) {
      if (fix_debug) progress_debug("Error in processing ot tcyl type6t conic\n");
      return -1;
    }
    log_tcyl_vec("tcyl type6 orig vec ", ch.d, a.t->low_bound, a.t->high_bound);
    // Keeps the sense of S when the neighbour is swept the other way: ch.d = (0, 0, 1) against d_o
    // = (0, 0, -1) gives sd = -1 and d = (0, 0, 1).
    const double sd = dot3(ch.d, d_o) < 0.0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i) d[i] = sd * d_o[i];
    if (reset_tcyl_direction(&ch, d) != 0) return -1;
    log_tcyl_vec("tcyl type6 reset vec ", d, a.t->low_bound, a.t->high_bound);
    double res[9], uv[2] = {0.0, 0.0};
    if (eval_generator_curve(ch.work->curve, 1, &u, 0, G) != 0 ||
        project_point_tcyl(G, o, 1e-8, 0, 0, res, uv) != 0)
      return -1;
    for (int i = 0; i < 3; ++i) F[i] = res[i];
    if (shift_generator(&ch, F, G, false) != 0) return -1;
  } else {
    return -1;
  }
  if (vec_normalize(d) != 0) return -1;
  commit_tcyl_change(&ch);
  for (int i = 0; i < 3; ++i) {
    P[i] = F[i];
    V[i] = d[i];
  }
  return 0;
}

int tcyl_solver_type6(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices) {
  const constraint_entry* ce = solver_entry(table, face, item);
  if (ce == nullptr) return -1;
  const int nb = ce->surf_gco_id;
  double P[3], V[3];
  int rc = -1;
  switch (solver_entity_type(block, nb)) {
    case GCO_PLANE:
      rc = tcyl_type6_plane(block, face, table, S, item, P, V);
      break;
    case GCO_SREVOLUTION:
      rc = tcyl_type6_srev(block, face, table, S, item, P, V);
      break;
    case GCO_TCYLINDER:
      rc = tcyl_type6_tcyl(block, face, table, S, item, P, V);
      break;
    default:
      return -1;
  }
  // A refused variant leaves P and V unset, so the edges must not be touched.
  if (rc != 0) return rc;
  return edges_onto_line(block, face, S, nb, P, V, faces, edges, vertices,
                         "Error in location of tcyl type6 constraint edge\n");
}

int tcyl_solver_echo_type6(gco_block* block, int face, constraint_table* table, int S, int item,
                           std::vector<face_data>* faces, std::vector<edge_data>* edges,
                           std::vector<vertex_data>* vertices) {
  type6_args a;
  if (type6_args_of(block, face, table, S, item, &a) != 0) return -1;
  const gco::plane* pl = solver_plane(block, a.nb);
  if (pl == nullptr) {
    if (fix_debug)
      progress_debug("echo tcyl type 6 surface %d required\n", solver_entity_type(block, a.nb));
    return 0;
  }
  double d[3], lo = 0.0, hi = 0.0, n[3], G[3], res[9], uv[2];
  // The plane's normal is computed only to reject a plane whose axis vectors do not span one; the
  // foot below is taken from the plane record itself.
  if (get_tcyl_axis(a.t, d, &lo, &hi) != 0 || plane_normal(pl, n) != 0 ||
      tcyl_generator_point(a.t->curve, a.ce->value2, G) != 0)
    return -1;
  project_point_plane(G, pl, res, uv);
  // The line runs along the direction of S as it stands, so it lies in the plane only if that
  // direction already does.
  return edges_onto_line(block, face, S, a.nb, res, d, faces, edges, vertices,
                         "Error in location of tcyl echo type6 constraint edge\n");
}

int translate_tcyl(const double offset[3], gco::tcylinder* t) {
  if (t == nullptr || t->curve == nullptr || t->curve->curve == nullptr) return -1;
  gco::generator* g = t->curve;
  const int kind = g->curve_type;
  // Tested before the cache is dropped, so a refused kind leaves t complete.
  if (kind != GCO_CONIC && kind != GCO_STRING && kind != GCO_PCURVE) return -1;
  // The samples belong to the old position of the generator and would be stale after the move.
  if (t->cache != nullptr) free_tcylinder_cache(&t->cache);
  if (kind == GCO_CONIC) return translate_conic(offset, reinterpret_cast<gco::conic**>(&g->curve));
  if (kind == GCO_STRING)
    return translate_string(offset, reinterpret_cast<gco::string**>(&g->curve));
  return translate_pcurve(offset, reinterpret_cast<gco::pcurve**>(&g->curve));
}

int tcyl_solver_type8(gco_block* block, int face, constraint_table* table, int S, int item) {
  gco::tcylinder* t = solver_tcyl(block, S);
  const constraint_entry* ce = solver_entry(table, face, item);
  if (t == nullptr || ce == nullptr || solver_entity_type(block, ce->surf_gco_id) != GCO_VERTEX)
    return -1;
  const double* X = static_cast<const gco::vertex*>(gco_slot_at(block, ce->surf_gco_id)->record)->org;
  double res[9], uv[2] = {0.0, 0.0};
  if (project_point_to_surface(X, block, S, 1e-8, 0, 0, res, uv) != 0) {
    if (fix_debug) progress_debug("Tcyl type 8 normal error\n");
    return -1;
  }
  // From the foot on S to the vertex, so adding it to the generator carries the foot onto the
  // vertex; the vertex stays put.
  const double off[3] = {X[0] - res[0], X[1] - res[1], X[2] - res[2]};
  const double len = std::sqrt(dot3(off, off));
  // An offset of (0, 0, 0.004) is applied, one of (0, 0, 0.02) is refused.
  if (len > 0.01) {
    if (fix_debug) progress_debug("Tcyl type 8 shift error %.5f\n", len);
    return -1;
  }
  if (fix_debug) progress_debug("Tcyl type 8 offset %-.8f %-.8f %-.8f\n", off[0], off[1], off[2]);
  if (translate_tcyl(off, t) != 0) {
    if (fix_debug) progress_debug("Tcyl type 8 tycl shift error\n");
    return -1;
  }
  return 0;
}
