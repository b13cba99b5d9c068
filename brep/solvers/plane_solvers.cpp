/*
 * Rewrites one plane record so that it meets the constraint entries of its face: lying on,
 * parallel to, square to or tangent to a neighbour surface, or passing through given vertices. A
 * solver opens a case, which copies the record and notes its starting normal, works out a new
 * normal and a shift on the copy, and then commits the copy as an orthonormal frame. Edges are
 * refitted after the commit, since the type 1 and 2 shift takes the plane by its id and needs the
 * new record in place. A failure before the commit leaves the plane as it was; one after it, such
 * as no matching edge, leaves the new plane stored.
 */
#include "brep/solvers/plane_solvers.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/vertex_fix_count.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/plane_edge_fixes.h"
#include "brep/solvers/solver_records.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/curve_record_projection.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void sub3(const double* a, const double* b, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

// The normal comes from the two axes, not from the stored coefficients a, b, c, and is of unit
// length. A nonzero result means the axes are too nearly parallel to span a plane.
int plane_normal(const gco::plane& w, double n[3]) {
  return vec_unit_cross(w.uvec, w.vvec, n, 1e-8);
}

// The axes for the new normal N, uvec kept as near the old one as N allows.
int rebuild_axes(gco::plane* w, const double N[3]) {
  double v[3], u[3];
  // v is square to N and the old uvec, and u = v x N is the old uvec with its part along N
  // removed. With N = (0,0,1) and uvec = (1,0,1), v = (0,1,0) and u = (1,0,0), so u x v gives N
  // again. It fails when the old uvec runs along N. Both results are ready before w is written, so
  // a failure leaves w whole.
  if (vec_unit_cross(N, w->uvec, v, 1e-8) != 0 || vec_unit_cross(v, N, u, 1e-8) != 0) return -1;
  for (int i = 0; i < 3; ++i) {
    w->uvec[i] = u[i];
    w->vvec[i] = v[i];
  }
  return 0;
}

// N turned to the side of n: negated when the dot product is not positive (or, not strict,
// only when it is negative).
void orient_like(double N[3], const double n[3], bool strict) {
  const double d = dot3(N, n);
  if (d < 0.0 || (strict && d == 0.0))
    for (int i = 0; i < 3; ++i) N[i] = -N[i];
}

// Slides the origin along N alone until the plane contains X, so its place within the plane is
// kept. N must be a unit vector. With org (5,0,0), N (0,0,1) and X (1,2,3), t is 3 and the origin
// becomes (5,0,3), not X itself.
void move_through(gco::plane* w, const double X[3], const double N[3]) {
  double d[3];
  sub3(X, w->org, d);
  const double t = dot3(d, N);
  for (int i = 0; i < 3; ++i) w->org[i] += t * N[i];
}

// Stores w into the record as an orthonormal frame with its coefficients. -1 (record
// untouched) when the frame is degenerate.
int commit_plane(gco::plane* pl, gco::plane w) {
  // w is a by-value copy, so the record is written in one go after every check has passed. The
  // normal is taken again after the axes are rebuilt, so that the coefficients agree with the axes
  // actually stored.
  double n[3];
  if (plane_normal(w, n) != 0 || rebuild_axes(&w, n) != 0 || plane_normal(w, n) != 0) return -1;
  w.a = n[0];
  w.b = n[1];
  w.c = n[2];
  // Makes a*x + b*y + c*z + d zero on the plane: a normal (0,0,1) with the origin at z = 3 gives d
  // = -3.
  w.d = -dot3(n, w.org);
  *pl = w;
  return 0;
}

void log_frame(const char* word, const char* stage, const gco::plane& w) {
  if (!fix_debug) return;
  progress_debug("Plane %s %s org  %-.8f %-.8f %-.8f\n", word, stage, w.org[0], w.org[1], w.org[2]);
  progress_debug("Plane %s %s vectors\n%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", word, stage,
                 w.uvec[0], w.uvec[1], w.uvec[2], w.vvec[0], w.vvec[1], w.vvec[2]);
}

// Commits and logs the modded frame.
int finish(gco::plane* pl, const gco::plane& w, const char* word) {
  // The log reads the record back after the commit, so it shows the orthonormal axes as stored
  // rather than the frame passed in.
  if (commit_plane(pl, w) != 0) return -1;
  log_frame(word, "modded", *pl);
  return 0;
}

// The entity type is checked before the cast, so an id of another kind gives null instead of a
// misread record.
gco::vertex* vertex_record(gco_block* block, int id) {
  if (solver_entity_type(block, id) != GCO_VERTEX) return nullptr;
  return static_cast<gco::vertex*>(gco_slot_at(block, id)->record);
}

// Mean of the vertex positions of the face's edges of positive gco id, each edge adding
// both ends. -1 when there is no such edge or a record is missing.
int vertex_centroid(gco_block* block, const std::vector<face_data>* faces, int face,
                    const std::vector<edge_data>* edges, double C[3]) {
  if (faces == nullptr || edges == nullptr || face < 0 || face >= (int)faces->size()) return -1;
  const face_data& fd = (*faces)[face];
  double sum[3] = {0.0, 0.0, 0.0};
  int n = 0;
  // nreal and the list size both bound the loop. Around a closed loop each corner is met by two
  // edges and so counted twice, which leaves the mean even: a triangle adds six positions and
  // divides by six.
  for (int k = 0; k < fd.nreal && k < (int)fd.list.size(); ++k) {
    const int ei = fd.list[k];
    // Indices out of range and ids that are no edge are passed over, while a missing vertex below
    // fails the whole mean, as it would otherwise be pulled to one side.
    if (ei < 0 || ei >= (int)edges->size()) continue;
    const int eid = (*edges)[ei].edge;
    if (eid <= 0 || solver_entity_type(block, eid) != GCO_EDGE) continue;
    const auto* e = static_cast<const gco::edge*>(gco_slot_at(block, eid)->record);
    for (const int vid : e->vertid) {
      const gco::vertex* v = vertex_record(block, vid);
      if (v == nullptr) return -1;
      for (int i = 0; i < 3; ++i) sum[i] += v->org[i];
      ++n;
    }
  }
  if (n == 0) return -1;
  for (int i = 0; i < 3; ++i) C[i] = sum[i] / n;
  return 0;
}

// Working state of one solve. pl is the record to be replaced at the end, w the copy that is
// changed on the way, and n the unit normal at the start. n is not updated when w turns, because
// the new normal is compared with it to keep the plane facing the same way.
struct plane_case {
  gco::plane* pl = nullptr;
  const constraint_entry* ce = nullptr;
  gco::plane w;
  double n[3] = {0.0, 0.0, 1.0};
};

// This plane with its normal and the entry; -1 when any is missing.
int open_case(gco_block* block, constraint_table* table, int face, int P, int item, plane_case* c) {
  c->pl = solver_plane(block, P);
  c->ce = solver_entry(table, face, item);
  if (c->pl == nullptr || c->ce == nullptr) return -1;
  c->w = *c->pl;
  return plane_normal(c->w, c->n);
}

// Each shift gives 0 or -1, so the sum is minus the number of edges that failed, and 0 when no
// edge borders nb. The plane record must already be committed.
int shift_edges_onto_plane(gco_block* block, int face, int P, int nb, std::vector<face_data>* faces,
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  std::vector<int> found;
  constraint_edges(faces, face, edges, P, nb, &found);
  int sum = 0;
  for (const int ei : found) sum += plane_type1_shift(block, P, ei, edges, vertices);
  return sum;
}

// Parallel or square to a neighbour plane through the face's vertices.
int plane_through_centroid(gco_block* block, int face, constraint_table* table, int P, int item,
                           std::vector<face_data>* faces, std::vector<edge_data>* edges,
                           bool square, const char* word) {
  // Only the plane record changes here; edges and vertices are read for the centroid and stay
  // where they are.
  plane_case c;
  if (open_case(block, table, face, P, item, &c) != 0) return -1;
  const gco::plane* other = solver_plane(block, c.ce->surf_gco_id);
  if (other == nullptr) return -1;
  log_frame(word, "start", c.w);
  double m[3], N[3], W[3], C[3];
  if (plane_normal(*other, m) != 0) return -1;
  if (square) {
    // W x m is the part of the old normal square to m, so the plane turns as little as it can and
    // needs no flip afterwards. With m = (0,0,1) and the old normal along (1,0,1), W is (0,1,0)
    // and N is (1,0,0). It fails when the old normal runs along m, as no direction is then
    // preferred.
    if (vec_unit_cross(m, c.n, W, 1e-8) != 0 || vec_unit_cross(W, m, N, 1e-8) != 0) return -1;
  } else {
    for (int i = 0; i < 3; ++i) N[i] = m[i];
    orient_like(N, c.n, true);
  }
  if (rebuild_axes(&c.w, N) != 0 || vertex_centroid(block, faces, face, edges, C) != 0) return -1;
  move_through(&c.w, C, N);
  return finish(c.pl, c.w, word);
}

// Positions of the vertices named by the point entries order[from..to).
int point_entries(gco_block* block, constraint_table* table, int face,
                  const std::vector<int>& order, int from, int to, std::vector<const double*>* V,
                  std::vector<int>* ids) {
  // A point entry carries a vertex id in surf_gco_id. V receives pointers into the vertex records,
  // not copies, so they follow any later change of those vertices. On failure V and ids may be
  // partly filled.
  for (int k = from; k < to; ++k) {
    if (k >= (int)order.size()) return -1;
    const constraint_entry* ce = solver_entry(table, face, order[k]);
    if (ce == nullptr) return -1;
    const gco::vertex* v = vertex_record(block, ce->surf_gco_id);
    if (v == nullptr) return -1;
    V->push_back(v->org);
    if (ids) ids->push_back(ce->surf_gco_id);
  }
  return 0;
}

// Positive when X lies on the side n points to. n must be a unit vector, and it need not be w's
// own normal: callers also pass a new one before the axes are rebuilt.
double signed_distance(const gco::plane& w, const double n[3], const double* X) {
  double d[3];
  sub3(X, w.org, d);
  return dot3(d, n);
}

void translate(gco::plane* w, const double n[3], double t) {
  for (int i = 0; i < 3; ++i) w->org[i] += t * n[i];
}

// Distance of X from the line through A and B.
double line_distance(const double* A, const double* B, const double* X) {
  double foot[3], t = 0.0, dist = 0.0;
  vec_project_point_to_line(A, B, X, 3, foot, &t, &dist);
  return dist;
}

}  // namespace

// The plane takes over the neighbour's whole frame, origin, axes and facing included, so the old
// normal has no say in the result. The commit still makes the copied axes orthonormal.
int plane_solver_type1(gco_block* block, int face, constraint_table* table, int P, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices) {
  plane_case c;
  if (open_case(block, table, face, P, item, &c) != 0) return -1;
  const gco::plane* other = solver_plane(block, c.ce->surf_gco_id);
  if (other == nullptr) return -1;
  log_frame("type1", "start", c.w);
  if (finish(c.pl, *other, "type1") != 0) return -1;
  return shift_edges_onto_plane(block, face, P, c.ce->surf_gco_id, faces, edges, vertices);
}

// Makes the plane coplanar with the neighbour but keeps its own character: the normal stays on its
// old side, uvec stays near its old direction, and the origin only slides along the new normal.
int plane_solver_type2(gco_block* block, int face, constraint_table* table, int P, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices) {
  plane_case c;
  if (open_case(block, table, face, P, item, &c) != 0) return -1;
  const gco::plane* other = solver_plane(block, c.ce->surf_gco_id);
  if (other == nullptr) return -1;
  log_frame("type2", "start", c.w);
  double N[3];
  if (plane_normal(*other, N) != 0) return -1;
  orient_like(N, c.n, true);
  if (rebuild_axes(&c.w, N) != 0) return -1;
  move_through(&c.w, other->org, N);
  if (finish(c.pl, c.w, "type2") != 0) return -1;
  return shift_edges_onto_plane(block, face, P, c.ce->surf_gco_id, faces, edges, vertices);
}

// Makes the plane tangent to a surface of revolution while its normal stays in the plane spanned
// by the axis and the old normal. The edges shared with that surface then go onto the tangent line
// through the contact point.
int plane_solver_type5(gco_block* block, int face, constraint_table* table, int P, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices) {
  plane_case c;
  if (open_case(block, table, face, P, item, &c) != 0) return -1;
  const int nb = c.ce->surf_gco_id;
  const gco::srevolution* s = solver_srev(block, nb);
  if (s == nullptr) return -1;
  double A[3], B[3], D[3];
  if (line_string_points(s->axis, A, B) != 0) return -1;
  sub3(B, A, D);
  if (vec_normalize(D) != 0) return -1;
  const double* n = c.n;
  if (fix_debug) progress_debug("Plane type5 start normal %-.8f %-.8f %-.8f\n", n[0], n[1], n[2]);
  double W1[3], W2[3];
  // W1 is square to both the axis and the old normal; W2 is the old normal with its part along the
  // axis removed, that is, the radial direction facing the plane. Both fail when the plane is
  // square to the axis, where no radial direction stands out.
  if (vec_unit_cross(D, n, W1, 1e-8) != 0 || vec_unit_cross(W1, D, W2, 1e-8) != 0) return -1;
  double F[3], param = 0.0, dist = 0.0;
  if (project_point_to_generator(s->curve, A, F, &param, &dist) != 0) return -1;
  // An axis point lying on the generator gives a foot with no direction from A to F, and so no
  // normal. One unit further along the axis is tried, and a second hit gives up.
  if (dist < 1e-5) {
    for (int i = 0; i < 3; ++i) A[i] += D[i];
    if (project_point_to_generator(s->curve, A, F, &param, &dist) != 0 || dist < 1e-5) return -1;
  }
  double G[3], t = 0.0, r = 0.0;
  // G is the height of the foot on the axis and r its radius. Only these two are used from here
  // on, so it does not matter at which angle about the axis the generator was drawn.
  project_point_on_line_vec(A, D, F, 3, G, &t, &r);
  const double sgn = signed_distance(c.w, n, A) < 0.0 ? 1.0 : -1.0;  // A' - A = -dist n
  double T[3], N[3];
  for (int i = 0; i < 3; ++i) {
    // The foot is swung round the axis to the side where the plane lies. A to F is square to the
    // generator at its foot, so A to T is the surface normal at T. With the axis along z, A at the
    // origin, a generator at radius 3 and a plane x = 2 facing +x, sgn is 1, T is (3,0,0), N is
    // (1,0,0) and the plane moves to x = 3.
    T[i] = G[i] + sgn * r * W2[i];
    // sgn cancels the side chosen for T, so N has a positive part along W2 and keeps facing the
    // old way even when the axis lies in front of the plane.
    N[i] = sgn * (T[i] - A[i]);
  }
  if (vec_normalize(N) != 0) return -1;
  if (rebuild_axes(&c.w, N) != 0) return -1;
  double e[3];
  sub3(c.w.org, T, e);
  const double ecorr = dot3(e, N);
  for (int i = 0; i < 3; ++i) c.w.org[i] -= ecorr * N[i];
  double L[3];
  // W1 is still square to the new N, so L lies in the new plane and in the section through the
  // axis: the direction of the generator at T.
  if (vec_unit_cross(W1, N, L, 1e-8) != 0) return -1;
  if (commit_plane(c.pl, c.w) != 0) return -1;
  if (fix_debug) {
    progress_debug("Plane type5 origin correction %-.8f\n", ecorr);
    progress_debug("Plane type5 modded normal %-.8f %-.8f %-.8f\n", c.pl->a, c.pl->b, c.pl->c);
  }
  std::vector<int> found;
  if (constraint_edges(faces, face, edges, P, nb, &found) == 0) {
    progress_debug("Error in location of tcyl type4 constraint edge\n");
    return -1;
  }
  // An edge that cannot be refitted is logged and the others go on; the result is still 0.
  for (const int ei : found)
    if (plane_type5_shift(block, ei, T, L, edges, vertices) != 0)
      progress_debug("Error in refix of tcyl type4 edge %d\n", (*edges)[ei].edge);
  return 0;
}

// Against a tcylinder the plane is made parallel to the axis and set through one ruling; against
// an srevolution it is made square to the axis and set through one circle. Each branch also leaves
// what its edge fix needs: G and t for the ruling, u for the circle.
int plane_solver_type6(gco_block* block, int face, constraint_table* table, int P, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices) {
  plane_case c;
  if (open_case(block, table, face, P, item, &c) != 0) return -1;
  const int nb = c.ce->surf_gco_id;
  const int nb_type = solver_entity_type(block, nb);
  double G[3], t[3], u = 0.0;
  const char* word = nullptr;
  if (nb_type == GCO_TCYLINDER) {
    word = "tcyl type6";
    gco::tcylinder* tc = solver_tcyl(block, nb);
    double lo = 0.0, hi = 0.0, W[3], N[3];
    if (tc == nullptr || get_tcyl_axis(tc, t, &lo, &hi) != 0) return -1;
    log_frame(word, "start", c.w);
    // N is the old normal with its part along the axis t removed, the least turn that makes the
    // plane parallel to the axis. It fails when the old normal runs along t.
    if (vec_unit_cross(t, c.n, W, 1e-8) != 0 || vec_unit_cross(W, t, N, 1e-8) != 0 ||
        rebuild_axes(&c.w, N) != 0)
      return -1;
    const double v2 = c.ce->value2;
    // value2 is a parameter on the generator curve, and the point there fixes the ruling. As the
    // plane is parallel to t and passes through G, it contains the whole line through G along t.
    if (eval_generator_curve(tc->curve, 1, &v2, 0, G) != 0) return -1;
    move_through(&c.w, G, N);
  } else if (nb_type == GCO_SREVOLUTION) {
    word = "srev type6";
    const gco::srevolution* s = solver_srev(block, nb);
    double ends[6], N[3], res[9], uv[2] = {0.0, 0.0};
    if (s == nullptr || get_line_direction(s->axis, ends, N) != 0) return -1;
    log_frame(word, "start", c.w);
    // Not strict, so when the old plane was parallel to the axis and neither side is nearer, the
    // axis direction is taken as it comes.
    orient_like(N, c.n, false);
    if (project_point_to_surface(c.ce->org, block, nb, 1e-8, 0, 0, res, uv) != 0) {
      progress_error("Error in plane srev type6 iso definition\n");
      return -1;
    }
    // The parameter of the foot along the generator is kept, since it names the circle that the
    // edges are given below.
    u = uv[0];
    move_through(&c.w, res, N);
    if (rebuild_axes(&c.w, N) != 0) return -1;
  } else {
    return -1;
  }
  if (finish(c.pl, c.w, word) != 0) return -1;
  if (faces == nullptr || face < 0 || face >= (int)faces->size() || (*faces)[face].nreal <= 0) {
    progress_error("Error in identification of constraint edge\n");
    return -1;
  }
  std::vector<int> found;
  if (constraint_edges(faces, face, edges, P, nb, &found) == 0) {
    progress_error("Error in identification of constraint edge\n");
    return -1;
  }
  for (const int ei : found) {
    if (nb_type == GCO_TCYLINDER) {
      if (plane_type6_shift(block, ei, G, t, edges, vertices) != 0)
        progress_error("Error in refix of plane tcyl type6 edge %d\n", (*edges)[ei].edge);
    } else if (plane_type6s_fix(block, nb, ei, u, edges, vertices) != 0) {
      progress_error("Error in refix of plane srev type6 edge %d\n", (*edges)[ei].edge);
    }
  }
  return 0;
}

int plane_solver_type12(gco_block* block, int face, constraint_table* table, int P, int item,
                        std::vector<face_data>* faces, std::vector<edge_data>* edges) {
  return plane_through_centroid(block, face, table, P, item, faces, edges, false, "type12");
}

int plane_solver_type13(gco_block* block, int face, constraint_table* table, int P, int item,
                        std::vector<face_data>* faces, std::vector<edge_data>* edges) {
  return plane_through_centroid(block, face, table, P, item, faces, edges, true, "type13");
}

// The first two entries of order are used, and any more are ignored.
int plane_solver_2xtype13(gco_block* block, int face, constraint_table* table, int P,
                          const std::vector<int>& order, std::vector<face_data>* faces,
                          std::vector<edge_data>* edges) {
  if (order.size() < 2) return -1;
  plane_case c;
  if (open_case(block, table, face, P, order[0], &c) != 0) return -1;
  const constraint_entry* ce2 = solver_entry(table, face, order[1]);
  if (ce2 == nullptr) return -1;
  const gco::plane* p1 = solver_plane(block, c.ce->surf_gco_id);
  const gco::plane* p2 = solver_plane(block, ce2->surf_gco_id);
  if (p1 == nullptr || p2 == nullptr) return -1;
  log_frame("2xtype13", "start", c.w);
  double m1[3], m2[3], N[3], W[3], C[3];
  if (plane_normal(*p1, m1) != 0 || plane_normal(*p2, m2) != 0) return -1;
  // The normal square to both planes is m1 x m2: (1,0,0) and (0,1,0) give (0,0,1). When the two
  // are parallel, that product fails and the old normal less its part along m1 is used, which is
  // then square to m2 as well.
  if (vec_unit_cross(m1, m2, N, 1e-8) != 0 &&
      (vec_unit_cross(m1, c.n, W, 1e-8) != 0 || vec_unit_cross(W, m1, N, 1e-8) != 0))
    return -1;
  orient_like(N, c.n, true);
  if (rebuild_axes(&c.w, N) != 0 || vertex_centroid(block, faces, face, edges, C) != 0) return -1;
  move_through(&c.w, C, N);
  return finish(c.pl, c.w, "2xtype13");
}

// The plane slides along its own normal until it contains the vertex; its direction and the vertex
// itself do not change.
int plane_solver_1point(gco_block* block, int face, constraint_table* table, int P, int item) {
  plane_case c;
  if (open_case(block, table, face, P, item, &c) != 0) return -1;
  const gco::vertex* v = vertex_record(block, c.ce->surf_gco_id);
  if (v == nullptr) return -1;
  log_frame("type2", "start", c.w);
  move_through(&c.w, v->org, c.n);
  return finish(c.pl, c.w, "type2");
}

int plane_solver_2points(gco_block* block, int face, constraint_table* table, int P,
                         const std::vector<int>& order) {
  if (order.size() < 2) return -1;
  plane_case c;
  if (open_case(block, table, face, P, order[0], &c) != 0) return -1;
  std::vector<const double*> V;
  if (point_entries(block, table, face, order, 0, 2, &V, nullptr) != 0) return -1;
  log_frame("type2", "start", c.w);
  const double d1 = signed_distance(c.w, c.n, V[0]), d2 = signed_distance(c.w, c.n, V[1]);
  // Points at equal distance need a slide and no turn. Coincident points end up here too, so the
  // direction E below is not taken from a zero vector by way of equal points.
  if (std::fabs(d1 - d2) < 1e-10) {
    translate(&c.w, c.n, d1);
  } else {
    double E[3], W[3], N[3];
    sub3(V[1], V[0], E);
    // N is the old normal with its part along E removed, the smallest tilt that puts the line of
    // both points in the plane. With the old normal (0,0,1) and E along (1,0,1), W is (0,1,0) and
    // N points along (-1,0,1). Passing through V[0] is then enough, as E lies in the plane. It
    // fails when E runs along the old normal.
    if (vec_normalize(E) != 0 || vec_unit_cross(c.n, E, W, 1e-8) != 0 ||
        vec_unit_cross(E, W, N, 1e-8) != 0 || rebuild_axes(&c.w, N) != 0)
      return -1;
    move_through(&c.w, V[0], N);
  }
  return finish(c.pl, c.w, "type2");
}

int plane_solver_ptype3(gco_block* block, int face, constraint_table* table, int P,
                        const std::vector<int>& order) {
  if (order.size() < 3) return -1;
  plane_case c;
  if (open_case(block, table, face, P, order[0], &c) != 0) return -1;
  std::vector<const double*> V;
  if (point_entries(block, table, face, order, 0, 3, &V, nullptr) != 0) return -1;
  if (fix_debug) {
    progress_debug("Plane ptype3 start org  %-.8f %-.8f %-.8f\n", c.w.org[0], c.w.org[1],
                   c.w.org[2]);
    progress_debug("Plane ptype3 start vectors\n%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n",
                   c.w.uvec[0], c.w.uvec[1], c.w.uvec[2], c.w.vvec[0], c.w.vvec[1], c.w.vvec[2]);
  }
  const double d1 = signed_distance(c.w, c.n, V[0]);
  // Equal distances mean the three points already lie in a parallel plane, so a slide by d1
  // reaches them all with the normal kept.
  if (std::fabs(d1 - signed_distance(c.w, c.n, V[1])) < 1e-10 &&
      std::fabs(d1 - signed_distance(c.w, c.n, V[2])) < 1e-10) {
    translate(&c.w, c.n, d1);
    if (commit_plane(c.pl, c.w) != 0) return -1;
    if (fix_debug) {
      const gco::plane& w = *c.pl;
      progress_debug("Plane type2 req modded org  %-.8f %-.8f %-.8f\n", w.org[0], w.org[1],
                     w.org[2]);
      progress_debug("Plane type2 required modded vectors\n%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n",
                     w.uvec[0], w.uvec[1], w.uvec[2], w.vvec[0], w.vvec[1], w.vvec[2]);
    }
    return 0;
  }
  for (int k = 1; k < 3; ++k) {
    double d[3];
    sub3(V[k], V[0], d);
    if (vec_normalize(d) != 0) return -1;
  }
  return 0;
}

// Fits the plane through up to three points gathered in order of weight: the ends of the edge
// shared with the first entry's surface, then the plane's own origin, then the listed vertices.
// Fewer usable points leave more of the old direction in force.
int plane_solver_type3(gco_block* block, int face, constraint_table* table, int P,
                       const std::vector<int>& order, int count, std::vector<face_data>* faces,
                       std::vector<edge_data>* edges) {
  // The first entry is the type 3 one and the rest are point entries, so at most five vertices are
  // considered.
  if (count > 6) count = 6;
  if (count < 1 || (int)order.size() < count) return -1;
  plane_case c;
  if (open_case(block, table, face, P, order[0], &c) != 0 || c.ce->type != 3) return -1;
  std::vector<const double*> listed;
  std::vector<int> ids;
  if (point_entries(block, table, face, order, 1, count, &listed, &ids) != 0) return -1;
  std::vector<int> found;
  if (constraint_edges(faces, face, edges, P, c.ce->surf_gco_id, &found) == 0) return -1;
  const int eid = (*edges)[found[0]].edge;
  if (solver_entity_type(block, eid) != GCO_EDGE) return -1;
  const auto* e = static_cast<const gco::edge*>(gco_slot_at(block, eid)->record);
  const gco::vertex* ev[2] = {vertex_record(block, e->vertid[0]),
                              vertex_record(block, e->vertid[1])};
  if (ev[0] == nullptr || ev[1] == nullptr) return -1;
  std::vector<bool> used(listed.size(), false);
  // Listed vertices that are ends of the edge already count through it, and are marked so they are
  // not chosen a second time.
  for (size_t k = 0; k < ids.size(); ++k)
    if (ids[k] == e->vertid[0] || ids[k] == e->vertid[1]) used[k] = true;

  const double uf = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  // The least useful spacing between points, scaled by the units: a factor of 1 gives 0.1, a
  // factor of 1000 gives 0.0001. A factor of zero or less counts as 1, which keeps the division
  // valid.
  const double h = 0.1 / uf;
  double Pt[3][3];
  int np = 0;
  const double* V1 = ev[0]->org;
  const double* V2 = ev[1]->org;
  double dv[3];
  sub3(V1, V2, dv);
  // Ends closer than h would give a line of unreliable direction, so the edge counts as one point,
  // its midpoint.
  if (std::sqrt(dot3(dv, dv)) < h) {
    for (int i = 0; i < 3; ++i) Pt[0][i] = 0.5 * (V1[i] + V2[i]);
    np = 1;
    double o[3];
    sub3(Pt[0], c.w.org, o);
    if (std::sqrt(dot3(o, o)) > h) {
      for (int i = 0; i < 3; ++i) Pt[1][i] = c.w.org[i];
      np = 2;
    }
  } else {
    for (int i = 0; i < 3; ++i) {
      Pt[0][i] = V1[i];
      Pt[1][i] = V2[i];
    }
    np = 2;
    // The old origin serves as third point only when it is clearly off the edge's line; nearer to
    // it, the three would hardly define a normal.
    if (line_distance(Pt[0], Pt[1], c.w.org) > h) {
      for (int i = 0; i < 3; ++i) Pt[2][i] = c.w.org[i];
      np = 3;
    }
  }
  // The first unused vertex far enough away is taken here, and likewise for the third point below;
  // only the last pass looks for the best one.
  if (np == 1) {
    for (size_t k = 0; k < listed.size() && np == 1; ++k) {
      if (used[k]) continue;
      double d[3];
      sub3(listed[k], Pt[0], d);
      if (std::sqrt(dot3(d, d)) > h) {
        for (int i = 0; i < 3; ++i) Pt[1][i] = listed[k][i];
        used[k] = true;
        np = 2;
      }
    }
  }
  if (np == 2) {
    for (size_t k = 0; k < listed.size() && np == 2; ++k) {
      if (used[k] || line_distance(Pt[0], Pt[1], listed[k]) <= h) continue;
      for (int i = 0; i < 3; ++i) Pt[2][i] = listed[k][i];
      used[k] = true;
      np = 3;
    }
  }
  // The third point, the old origin included, gives way to the unused vertex farthest from the
  // line of the first two, since a wider triangle makes the normal less sensitive to small errors.
  // With distances 0.5 for the present point and 2 and 3 for two vertices, the one at 3 is kept.
  if (np == 3) {
    double best = line_distance(Pt[0], Pt[1], Pt[2]);
    for (size_t k = 0; k < listed.size(); ++k) {
      if (used[k]) continue;
      const double dk = line_distance(Pt[0], Pt[1], listed[k]);
      if (dk > best) {
        best = dk;
        for (int i = 0; i < 3; ++i) Pt[2][i] = listed[k][i];
      }
    }
  }

  const gco::plane start = c.w;
  auto log_org = [](const char* fmt, const gco::plane& w) {
    if (fix_debug) progress_debug(fmt, w.org[0], w.org[1], w.org[2]);
  };
  auto log_axes = [](const char* head, const gco::plane& w) {
    if (fix_debug)
      progress_debug("%s\n%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", head, w.uvec[0], w.uvec[1],
                     w.uvec[2], w.vvec[0], w.vvec[1], w.vvec[2]);
  };
  const double* n = c.n;
  // N stays the old normal unless a branch below turns it, so the shift and the later comparison
  // work for all three cases.
  double N[3] = {n[0], n[1], n[2]};
  double shift = 0.0;
  const char* modded = nullptr;
  if (np == 3) {
    double E1[3], E2[3];
    sub3(Pt[0], Pt[1], E1);
    sub3(Pt[0], Pt[2], E2);
    if (vec_normalize(E1) != 0 || vec_normalize(E2) != 0 || vec_unit_cross(E1, E2, N, 1e-8) != 0)
      return -1;
    orient_like(N, n, false);
    // Measured along the new normal from the old origin. Rebuilding the axes leaves the origin
    // alone, so the distance still holds when the shift is applied.
    shift = signed_distance(c.w, N, Pt[0]);
    if (rebuild_axes(&c.w, N) != 0) return -1;
    modded = "Plane type3 modded c3 org  %-.8f %-.8f %-.8f\n";
  } else if (np == 2) {
    const double t1 = signed_distance(c.w, n, Pt[0]), t2 = signed_distance(c.w, n, Pt[1]);
    if (std::fabs(t1 - t2) < 1e-8) {
      shift = t1;
    } else {
      double E[3], W[3];
      sub3(Pt[0], Pt[1], E);
      if (vec_normalize(E) != 0 || vec_unit_cross(n, E, W, 1e-8) != 0 ||
          vec_unit_cross(E, W, N, 1e-8) != 0)
        return -1;
      shift = signed_distance(c.w, N, Pt[0]);
      if (rebuild_axes(&c.w, N) != 0) return -1;
    }
    modded = "Plane type3 c2 modded org  %-.8f %-.8f %-.8f\n";
  } else {
    // A single point remains only when the origin lies within h of the edge's midpoint, so the
    // slide is small. One that reaches h leaves the plane as it was, with result 0.
    shift = signed_distance(c.w, n, Pt[0]);
    if (std::fabs(shift) >= h) return 0;
    modded = "Plane type3 c1 modded org  %-.8f %-.8f %-.8f\n";
  }
  translate(&c.w, N, shift);
  if (commit_plane(c.pl, c.w) != 0) return -1;
  bool turned = false;
  for (int i = 0; i < 3; ++i) turned = turned || std::fabs(N[i] - n[i]) > 1e-8;
  if (std::fabs(shift) > 1e-8) {
    log_org("Plane type3 orig org  %-.8f %-.8f %-.8f\n", start);
    log_org(modded, *c.pl);
  }
  if (turned) {
    log_axes("Plane type2 orig vectors", start);
    log_axes("Plane type2 required modded vectors", *c.pl);
  }
  return 0;
}

int plane_solver_v5(gco_block* block, int face, constraint_table* table, int P, int item,
                    std::vector<face_data>*, std::vector<edge_data>*,
                    std::vector<vertex_data>* vertices) {
  plane_case c;
  if (open_case(block, table, face, P, item, &c) != 0 || vertices == nullptr) return -1;
  gco::vertex* v = vertex_record(block, c.ce->surf_gco_id);
  // For this entry face_id is an index into vertices, not a face; the three fix ids of that vertex
  // are the indices into the table.
  const int vi = c.ce->face_id;
  if (v == nullptr || vi < 0 || vi >= (int)vertices->size()) return -1;
  vertex_data& vd = (*vertices)[vi];
  const int fx[3] = {vd.fix_id1, vd.fix_id2, vd.fix_id3};
  int S[3];
  for (int k = 0; k < 3; ++k) {
    if (fx[k] < 0 || fx[k] >= (int)table->size()) return -1;
    S[k] = (*table)[fx[k]].surf_gco_id;
  }
  if (S[2] != P) return -1;
  if (fix_debug)
    progress_debug("Plane type v-5 start vectors\n%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n",
                   c.w.uvec[0], c.w.uvec[1], c.w.uvec[2], c.w.vvec[0], c.w.vvec[1], c.w.vvec[2]);
  double Nk[2][3], cosk[2];
  for (int k = 0; k < 2; ++k) {
    double res[9], uv[2] = {0.0, 0.0};
    // res holds the foot followed by the two first derivatives, whose cross product is the surface
    // normal there. The absolute cosine is near 1 when the surface is almost tangent to the plane,
    // whichever way either normal points.
    if (project_point_to_surface(v->org, block, S[k], 1e-9, 0, 0, res, uv) != 0 ||
        vec_unit_cross(res + 3, res + 6, Nk[k], 1e-9) != 0)
      return -1;
    cosk[k] = std::fabs(dot3(c.n, Nk[k]));
  }
  int cand = -1;
  // Picks the more nearly tangent surface among those within about 26 degrees of the plane (cosine
  // 0.9). Cosines of 0.95 and 0.97 choose the second. With neither close enough nothing is changed
  // and the result is -1.
  for (int k = 0; k < 2; ++k)
    if (cosk[k] >= 0.9 && (cand < 0 || cosk[k] > cosk[cand])) cand = k;
  if (cand < 0) {
    if (fix_debug) progress_debug("require ptype v-5 escape to -4 option\n");
    return -1;
  }
  gco_slot* slot = gco_slot_at(block, P);
  double X[3] = {v->org[0], v->org[1], v->org[2]};
  bool solved = false;
  // The vertex on S1, S2 and a stand-in for this plane; the plane record always put back.
  auto attempt = [&](const double* p0, const double* p1, const double* p2) {
    gco::plane* temp = nullptr;
    if (plane_from_3_points(p0, p1, p2, &temp) != 0) return;
    void* own = slot->record;
    slot->record = temp;
    double Y[3] = {X[0], X[1], X[2]};
    const int rc = intersect_three_surfaces_strict(block, S[0], S[1], S[2], Y);
    slot->record = own;
    free_plane(&temp);
    if (rc == 0) {
      for (int i = 0; i < 3; ++i) X[i] = Y[i];
      solved = true;
    }
  };
  const gco::srevolution* s = solver_srev(block, S[cand]);
  if (cosk[cand] >= 1.0 - 1e-4 && s != nullptr) {
    double F[3], param = 0.0, dist = 0.0, ends[6], dir[3], res[9], uv[2];
    if (string_point_inversion(s->axis, v->org, F, &param, &dist) == 0 &&
        get_line_direction(s->axis, ends, dir) == 0) {
      project_point_plane(F, c.pl, res, uv);
      attempt(res, ends, ends + 3);
    }
  }
  if (!solved) {
    double p1[3], p2[3];
    for (int i = 0; i < 3; ++i) {
      p1[i] = v->org[i] + Nk[0][i];
      p2[i] = v->org[i] + Nk[1][i];
    }
    attempt(v->org, p1, p2);
  }
  if (!solved) return 0;
  // The normal is kept, so the plane follows the vertex by a slide alone. The vertex and its mark
  // are written after the commit has succeeded, so a failure leaves plane and vertex in step.
  move_through(&c.w, X, c.n);
  if (commit_plane(c.pl, c.w) != 0) return -1;
  for (int i = 0; i < 3; ++i) v->org[i] = X[i];
  vd.ctype = 4;
  return 0;
}
