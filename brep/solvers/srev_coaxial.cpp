/*
 * Makes one surface of revolution agree with a neighbouring one that shares its axis, then refixes
 * the edges between them. The solvers follow one path: look up both surfaces, build the new axis
 * and generator on copies, commit them together, and refix the shared edges against the new shape.
 * Types 1 and 2 copy the neighbour's axis and generator and differ in the angles; types 3 and 14
 * project the axis ends and adapt the generator. A failure before the commit leaves the surface
 * unchanged, while one from the edge step comes after it has changed.
 */
#include "brep/solvers/srev_coaxial.h"

#include <cmath>
#include <cstdio>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_edge_fixes.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"

namespace {

const double kFullTurn = 8.0 * std::atan(1.0);

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Callers rely on a non-null result having an axis, a generator and a generator curve, and follow
// those pointers without further tests.
gco::srevolution* srev_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->header == nullptr || s->header->type != GCO_SREVOLUTION ||
      s->record == nullptr)
    return nullptr;
  auto* r = static_cast<gco::srevolution*>(s->record);
  if (r->axis == nullptr || r->curve == nullptr || r->curve->curve == nullptr) return nullptr;
  return r;
}

// The two points of a string of one two-point section, or -1.
int two_points(const gco::string* s, double P[6]) {
  if (s == nullptr || s->nsections != 1 || s->sections == nullptr ||
      s->sections[0].npoints != 2 || s->sections[0].points == nullptr)
    return -1;
  for (int i = 0; i < 6; ++i) P[i] = s->sections[0].points[i];
  return 0;
}

void dump_pair(const double* P) {
  progress_debug("%-.8f %-.8f %-.8f, %-.8f %-.8f %-.8f\n", P[0], P[1], P[2], P[3], P[4], P[5]);
}

void debug_pair(const char* title, const double* P) {
  if (!fix_debug) return;
  progress_debug("%s", title);
  dump_pair(P);
}

// Compares component by component, so tol bounds each coordinate difference and not the distance
// between points.
bool differs(const double* a, const double* b, int n, double tol) {
  for (int i = 0; i < n; ++i)
    if (std::fabs(a[i] - b[i]) > tol) return true;
  return false;
}

// World centre and first two frame axes of a conic.
void conic_frame(const gco::conic* c, double* Z, double* x, double* y) {
  double n[3];
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], Z, x, y, n);
}

// The conic rebuilt about world centre Z with frame axes x, y. 0 or -1 (unchanged).
int rebuild_conic(gco::conic* c, const double* Z, const double* x, const double* y) {
  double xd[3] = {x[0], x[1], x[2]}, yd[3] = {y[0], y[1], y[2]}, local[3], m[9];
  if (build_axis_system(Z, xd, yd, local, m) != 0) return -1;
  for (int i = 0; i < 3; ++i) {
    c->vertex[i] = local[i];
    for (int j = 0; j < 3; ++j) c->orient[i][j] = m[3 * i + j];
  }
  return 0;
}

// The new shape of this srevolution, made on copies and stored as one record.
struct srev_change {
  gco::string* axis = nullptr;
  gco::generator* curve = nullptr;
  bool angles = false;
  double start = 0.0, end = 0.0;
  ~srev_change() {
    if (axis != nullptr) free_string(&axis);
    if (curve != nullptr) free_generator(&curve);
  }
};

// Copies made before a failure stay in ch and are freed by its destructor.
int begin_change(const gco::srevolution* s, srev_change* ch) {
  gco::string* ax = s->axis;
  gco::generator* g = s->curve;
  ch->axis = copy_string(&ax);
  ch->curve = copy_generator(&g);
  if (ch->axis == nullptr || ch->curve == nullptr || ch->curve->curve == nullptr) return -1;
  return 0;
}

// Writes six doubles into the first section, so the caller must have established that the axis is
// a string with two points.
void set_axis(srev_change* ch, const double* P) {
  for (int i = 0; i < 6; ++i) ch->axis->sections[0].points[i] = P[i];
}

// Old records are freed before the new ones move in, so pointers into the old axis or generator
// are dead after this call. The angles are replaced just when ch->angles is set; types 3 and 14
// leave it false and keep their sweep. The cache belongs to the old shape and is dropped.
void commit_change(gco::srevolution* s, srev_change* ch) {
  free_string(&s->axis);
  s->axis = ch->axis;
  ch->axis = nullptr;
  free_generator(&s->curve);
  s->curve = ch->curve;
  ch->curve = nullptr;
  if (ch->angles) {
    s->start_angle = ch->start;
    s->end_angle = ch->end;
  }
  if (s->cache != nullptr) free_srevolution_cache(&s->cache);
}

// The edge step: every edge of the face shared with the neighbour refixed on S.
int refix_constraint_edges(gco_block* block, int face, int S, int other,
                           std::vector<face_data>* faces, std::vector<edge_data>* edges,
                           std::vector<vertex_data>* vertices, double fix_tol, int type,
                           bool error_lines) {
  // Runs after the commit because the edges are fixed against the stored surface. One failing edge
  // does not stop the others; it makes the result -1. Finding no shared edge is an error too,
  // since the constraint came from such an edge.
  int result = 0, found = 0;
  if (face >= 0 && face < static_cast<int>(faces->size())) {
    const face_data& fd = (*faces)[face];
    for (int j = 0; j < fd.nreal && j < static_cast<int>(fd.list.size()); ++j) {
      const int ei = fd.list[j];
      if (ei < 0 || ei >= static_cast<int>(edges->size())) continue;
      const edge_data& e = (*edges)[ei];
      // An edge counts when the surface on its other side, seen from S, is the neighbour.
      if ((e.surf1 == S ? e.surf2 : e.surf1) != other) continue;
      ++found;
      if (fix_srev_type12_curve(block, S, ei, edges, vertices, fix_tol) != 0) {
        result = -1;
        if (error_lines)
          progress_error("Error in refix of srev type%d edge %d\n", type, e.edge);
        else if (fix_debug)
          progress_debug("Error in refix of srev type%d edge %d\n", type, e.edge);
      }
    }
  }
  if (found == 0) {
    if (error_lines)
      progress_error("Error in location of srev type%d constraint edge\n", type);
    else if (fix_debug)
      progress_debug("Error in location of srev type%d constraint edge\n", type);
    return -1;
  }
  return result;
}

// The neighbour of the item, when it is an srevolution.
gco::srevolution* item_neighbour(gco_block* block, constraint_table* table, int face, int item,
                                 int* other) {
  if (block == nullptr || table == nullptr || face < 0 ||
      face >= static_cast<int>(table->size()))
    return nullptr;
  const constraint_set& set = (*table)[face];
  if (item < 0 || item >= set.nconstraint || item >= static_cast<int>(set.constraints.size()))
    return nullptr;
  *other = set.constraints[item].surf_gco_id;
  // The neighbour's id is handed out even when its record turns out not to be usable; callers test
  // the returned pointer.
  return srev_at(block, *other);
}

// Types 1 and 2: axis and generator copied from o into the change (this generator's own
// counts, which the other's must hold). -1 for kinds or shapes that do not match.
int copy_axis_and_generator(const gco::srevolution* t, const gco::srevolution* o,
                            srev_change* ch) {
  double P[6], Q[6];
  // Q is not used again: reading t's axis proves that its copy has room for the six values
  // set_axis writes.
  if (two_points(t->axis, Q) != 0 || two_points(o->axis, P) != 0) return -1;
  set_axis(ch, P);
  const int kind = t->curve->curve_type;
  if (o->curve->curve_type != kind) return -1;
  if (kind == GCO_CONIC) {
    auto* c = static_cast<gco::conic*>(ch->curve->curve);
    const auto* oc = static_cast<const gco::conic*>(o->curve->curve);
    double Z[3], x[3], y[3];
    conic_frame(oc, Z, x, y);
    // The whole frame, radii and angles are taken over, so the arc becomes the neighbour's in
    // place and in extent.
    if (rebuild_conic(c, Z, x, y) != 0) return -1;
    c->hmajor = oc->hmajor;
    c->hminor = oc->hminor;
    c->start_angle = oc->start_angle;
    c->end_angle = oc->end_angle;
    return 0;
  }
  if (kind == GCO_STRING) {
    auto* s = static_cast<gco::string*>(ch->curve->curve);
    const auto* os = static_cast<const gco::string*>(o->curve->curve);
    // This string keeps its own section and point counts. With 4 points here and 6 in the
    // neighbour, the first 4 are taken; with 3 in the neighbour the copy is refused, as the loop
    // would read past its end.
    if (os->nsections < s->nsections) return -1;
    for (int k = 0; k < s->nsections; ++k)
      if (os->sections[k].npoints < s->sections[k].npoints || os->sections[k].points == nullptr)
        return -1;
    for (int k = 0; k < s->nsections; ++k)
      for (int i = 0; i < 3 * s->sections[k].npoints; ++i)
        s->sections[k].points[i] = os->sections[k].points[i];
    return 0;
  }
  if (kind == GCO_PCURVE) {
    auto* p = static_cast<gco::pcurve*>(ch->curve->curve);
    const auto* op = static_cast<const gco::pcurve*>(o->curve->curve);
    if (op->npoints < p->npoints || op->points == nullptr) return -1;
    // Points are stored relative to the origin, so the two have to be taken together. The cache
    // was made from the old points.
    for (int i = 0; i < 3; ++i) p->origin[i] = op->origin[i];
    for (int i = 0; i < 4 * p->npoints; ++i) p->points[i] = op->points[i];
    if (p->cache != nullptr) free_pcurve_data(&p->cache);
    return 0;
  }
  return -1;
}

int solve_type12(gco_block* block, int face, constraint_table* table, int S, int item,
                 std::vector<face_data>* faces, std::vector<edge_data>* edges,
                 std::vector<vertex_data>* vertices, double fix_tol, int type) {
  int other = -1;
  gco::srevolution* o = item_neighbour(block, table, face, item, &other);
  gco::srevolution* t = srev_at(block, S);
  if (o == nullptr || t == nullptr || faces == nullptr || edges == nullptr || vertices == nullptr)
    return -1;
  double P[6];
  if (two_points(t->axis, P) != 0) return -1;
  char title[64];
  std::snprintf(title, sizeof title, "srev type%d original axis \n", type);
  debug_pair(title, P);
  srev_change ch;
  if (begin_change(t, &ch) != 0 || copy_axis_and_generator(t, o, &ch) != 0) return -1;
  ch.angles = true;
  // Type 1 makes the surface cover the neighbour's own sweep. Type 2 makes it the continuation: it
  // keeps its side of the axis and moves its angles so that they meet the neighbour's.
  if (type == 1) {
    ch.start = o->start_angle;
    ch.end = o->end_angle;
  } else {
    double s = t->start_angle, e = t->end_angle;
    const double os = o->start_angle, oe = o->end_angle;
    // The two sweeps together make a full turn, so this one must fill exactly what the neighbour
    // leaves. With 0..2 here and 2.00001..6.28320 there, s is not above os, and the result is
    // 6.28320 - 6.28319 = 0.00001 to 2.00001. When this sweep lies after the neighbour's, it runs
    // from oe to os plus a full turn.
    if (std::fabs((e - s) + (oe - os) - kFullTurn) < 1e-4) {
      if (s > os) {
        s = oe;
        e = kFullTurn + os;
      } else {
        e = os;
        s = oe - kFullTurn;
      }
    } else if (std::fabs(e - os) < 1e-4) {
      s = os - (e - s);
      e = os;
    } else if (std::fabs(s - oe) < 1e-4) {
      e = oe + (e - s);
      s = oe;
    }
    ch.start = s;
    ch.end = e;
  }
  commit_change(t, &ch);
  // Read back from the stored surface, so the log shows what was committed.
  two_points(t->axis, P);
  std::snprintf(title, sizeof title, "srev type%d modded axis \n", type);
  debug_pair(title, P);
  return refix_constraint_edges(block, face, S, other, faces, edges, vertices, fix_tol, type,
                                true);
}

// Types 3 and 14, step 1: this axis's ends projected onto the other's axis, into the change.
// [out] the new axis ends. -1 when a projection fails.
int project_axis(const gco::srevolution* t, const gco::srevolution* o, srev_change* ch,
                 int type, double* NP) {
  double P[6], f[3], dir[3], par = 0.0, d = 0.0;
  // The call serves to fill P with the axis ends; dir is not used afterwards.
  if (get_line_direction(t->axis, P, dir) != 0) return -1;
  for (int j = 0; j < 2; ++j) {
    // Each end moves to its foot on the neighbour's axis, so the axis keeps its own extent but
    // lies on the neighbour's line.
    if (string_point_inversion(o->axis, P + 3 * j, f, &par, &d) != 0) return -1;
    for (int i = 0; i < 3; ++i) NP[3 * j + i] = f[i];
  }
  char title[64];
  // The tolerance decides just what is logged. The feet are stored in both branches, so even a
  // tiny offset from the neighbour's axis disappears.
  if (differs(P, NP, 6, 1e-8)) {
    std::snprintf(title, sizeof title, "srev type%d original axis \n", type);
    debug_pair(title, P);
    set_axis(ch, NP);
    std::snprintf(title, sizeof title, "srev type%d modded axis \n", type);
    debug_pair(title, NP);
  } else {
    if (fix_debug) progress_debug("srev type%d axis no change\n", type);
    set_axis(ch, NP);
  }
  return 0;
}

}  // namespace

int srev_solver_type1(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol) {
  return solve_type12(block, face, table, S, item, faces, edges, vertices, fix_tol, 1);
}

int srev_solver_type2(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol) {
  return solve_type12(block, face, table, S, item, faces, edges, vertices, fix_tol, 2);
}

// Expects the two generators to lie in the same position about the axis: the new generator is
// taken from the neighbour's directly, without turning it into this surface's own half-plane as
// type 14 does.
int srev_solver_type3(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol) {
  int other = -1;
  gco::srevolution* o = item_neighbour(block, table, face, item, &other);
  gco::srevolution* t = srev_at(block, S);
  if (o == nullptr || t == nullptr || faces == nullptr || edges == nullptr || vertices == nullptr)
    return -1;
  srev_change ch;
  double NP[6];
  if (begin_change(t, &ch) != 0 || project_axis(t, o, &ch, 3, NP) != 0) return -1;
  const int kind = t->curve->curve_type;
  double G[6];
  if (kind == GCO_CONIC && o->curve->curve_type == GCO_CONIC) {
    auto* c = static_cast<gco::conic*>(ch.curve->curve);
    const auto* oc = static_cast<const gco::conic*>(o->curve->curve);
    double Zo[3], Zt[3], x[3], y[3], xo[3], yo[3];
    conic_frame(oc, Zo, xo, yo);
    conic_frame(c, Zt, x, y);
    // The centre and radii come from the neighbour, the frame directions stay this conic's own.
    // Its start and end angles therefore keep their meaning and are not touched.
    if (rebuild_conic(c, Zo, x, y) != 0) return -1;
    c->hmajor = oc->hmajor;
    c->hminor = oc->hminor;
  } else if (kind == GCO_STRING &&
             two_points(static_cast<const gco::string*>(t->curve->curve), G) == 0) {
    double NG[6], par = 0.0, d = 0.0;
    const auto* os = o->curve->curve_type == GCO_STRING
                         ? static_cast<const gco::string*>(o->curve->curve)
                         : nullptr;
    // Both ends must project before either is written. When the neighbour's generator is no string
    // or a projection fails, the generator stays as copied and just the axis changes.
    if (os != nullptr && string_point_inversion(os, G, NG, &par, &d) == 0 &&
        string_point_inversion(os, G + 3, NG + 3, &par, &d) == 0) {
      if (differs(G, NG, 6, 1e-8)) {
        debug_pair("srev type3 original string\n", G);
        debug_pair("srev type3 modded string\n", NG);
      } else if (fix_debug) {
        progress_debug("srev type3 gen string no change\n");
      }
      auto* s = static_cast<gco::string*>(ch.curve->curve);
      for (int i = 0; i < 6; ++i) s->sections[0].points[i] = NG[i];
    }
  } else {
    if (fix_debug) progress_debug("Error in processing of srev type3 constraint\n");
    // Nothing has been committed yet, so the surface is as it was; the copies go with ch.
    return -1;
  }
  commit_change(t, &ch);
  return refix_constraint_edges(block, face, S, other, faces, edges, vertices, fix_tol, 3,
                                false);
}

namespace {

// Frame (c, a, b) of a generator from a reference point P off the axis (A, unit a): c the
// radial direction, b = c x a's opposite. -1 when P lies within 1e-4 of the axis or a cross
// product fails.
int meridian_frame(const double* A, const double* a, const double* P, double* c, double* b) {
  double F[3], s = 0.0, d = 0.0;
  project_point_on_line_vec(A, a, P, 3, F, &s, &d);
  if (d <= 1e-4) return -1;
  const double w[3] = {P[0] - F[0], P[1] - F[1], P[2] - F[2]};
  if (vec_unit_cross(w, a, b, 1e-6) != 0) return -1;
  if (vec_unit_cross(a, b, c, 1e-6) != 0) return -1;
  return 0;
}

// X's components along (co, a, bo) from the axis point A, put together along (c, a, b).
void carry_over(const double* A, const double* a, const double* co, const double* bo,
                const double* c, const double* b, const double* X, double* Y) {
  const double d[3] = {X[0] - A[0], X[1] - A[1], X[2] - A[2]};
  const double xc = dot3(d, co), xa = dot3(d, a), xb = dot3(d, bo);
  for (int i = 0; i < 3; ++i) Y[i] = A[i] + xc * c[i] + xa * a[i] + xb * b[i];
}

// The pcurve p (this generator's copy) turned about the axis into its own meridian plane from
// the other pcurve op. Stays when no pair of reference points gives both frames.
void match_pcurve(gco::pcurve* p, const gco::pcurve* op, const double* A, const double* a) {
  double c[3], b[3], co[3], bo[3];
  // The origins are tried first. If either lies on the axis, the points are tried pair by pair
  // until one index gives a frame for both curves; a frame from one index is not combined with one
  // from another.
  bool ok = meridian_frame(A, a, p->origin, c, b) == 0 &&
            meridian_frame(A, a, op->origin, co, bo) == 0;
  for (int j = 0; !ok && j < p->npoints; ++j) {
    double Pt[3], Po[3];
    for (int i = 0; i < 3; ++i) {
      Pt[i] = p->points[4 * j + i] + p->origin[i];
      Po[i] = op->points[4 * j + i] + op->origin[i];
    }
    ok = meridian_frame(A, a, Pt, c, b) == 0 && meridian_frame(A, a, Po, co, bo) == 0;
  }
  if (!ok) return;
  double org[3];
  // The origin is turned like a point, and the turned points are then stored relative to it.
  carry_over(A, a, co, bo, c, b, op->origin, org);
  for (int j = 0; j < p->npoints; ++j) {
    double X[3], Y[3];
    for (int i = 0; i < 3; ++i) X[i] = op->origin[i] + op->points[4 * j + i];
    carry_over(A, a, co, bo, c, b, X, Y);
    for (int i = 0; i < 3; ++i) p->points[4 * j + i] = Y[i] - org[i];
    // A turn does not change the weights, so they are copied as they are.
    p->points[4 * j + 3] = op->points[4 * j + 3];
  }
  for (int i = 0; i < 3; ++i) p->origin[i] = org[i];
  if (p->cache != nullptr) free_pcurve_data(&p->cache);
}

}  // namespace

// Like type 3, but for generators that lie at different angles about the common axis. What is
// matched is height along the axis and distance from it; each generator stays in its own
// half-plane.
int srev_solver_type14(gco_block* block, int face, constraint_table* table, int S, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices, double fix_tol) {
  int other = -1;
  gco::srevolution* o = item_neighbour(block, table, face, item, &other);
  gco::srevolution* t = srev_at(block, S);
  if (o == nullptr || t == nullptr || faces == nullptr || edges == nullptr || vertices == nullptr)
    return -1;
  srev_change ch;
  double NP[6];
  if (begin_change(t, &ch) != 0 || project_axis(t, o, &ch, 14, NP) != 0) return -1;
  // The direction comes from the projected ends, so heights and radii below are measured on the
  // new axis. Ends that have fallen together give no direction, and the solver stops before the
  // commit.
  double a[3] = {NP[3] - NP[0], NP[4] - NP[1], NP[5] - NP[2]};
  if (vec_normalize(a) != 0) return -1;
  const int kind = t->curve->curve_type, okind = o->curve->curve_type;
  double G[6];
  if (kind == GCO_CONIC) {
    if (okind == GCO_CONIC) {
      auto* c = static_cast<gco::conic*>(ch.curve->curve);
      const auto* oc = static_cast<const gco::conic*>(o->curve->curve);
      double Co[3], Ct[3], x[3], y[3], xo[3], yo[3], Fo[3], Ft[3], so = 0, st = 0, ro = 0, rt = 0;
      conic_frame(oc, Co, xo, yo);
      conic_frame(c, Ct, x, y);
      // so and st are the heights of the two centres along the axis, ro and rt their distances
      // from it.
      project_point_on_line_vec(NP, a, Co, 3, Fo, &so, &ro);
      project_point_on_line_vec(NP, a, Ct, 3, Ft, &st, &rt);
      if (std::fabs(ro - rt) > 1e-7 || std::fabs(so - st) > 1e-7) {
        progress_debug("srev type14 original conic \n");
        dump_gco_conic(c);
      }
      double N[3];
      // The new centre has the neighbour's height and radius in this conic's own radial direction.
      // With z as axis, a centre (0, 2, 1) here and (3, 0, 1.5) there, Fo is (0, 0, 1.5) and N is
      // (0, 0, 1.5) + (0, 2, 0) * 3 / 2 = (0, 3, 1.5). A centre on the axis has no radial
      // direction to scale and is just shifted along the axis.
      for (int i = 0; i < 3; ++i)
        N[i] = rt > 1e-4 ? Fo[i] + (Ct[i] - Ft[i]) * ro / rt : Ct[i] + (Fo[i] - Ft[i]);
      if (rebuild_conic(c, N, x, y) != 0) return -1;
      c->hmajor = oc->hmajor;
      c->hminor = oc->hminor;
    }
  } else if (kind == GCO_STRING &&
             two_points(static_cast<const gco::string*>(t->curve->curve), G) == 0) {
    double D[6];
    if (okind == GCO_STRING && two_points(static_cast<const gco::string*>(o->curve->curve), D) == 0) {
      double F[4][3], s[4], r[4];
      // Entries 0 and 1 are this generator's ends, 2 and 3 the neighbour's; F, s and r hold their
      // feet, heights and radii.
      const double* pts[4] = {G, G + 3, D, D + 3};
      for (int j = 0; j < 4; ++j) project_point_on_line_vec(NP, a, pts[j], 3, F[j], &s[j], &r[j]);
      double NG[6];
      for (int i = 0; i < 6; ++i) NG[i] = G[i];
      // A neighbour line whose ends have the same height gives no radius per height, and the
      // division below would have a zero divisor. The ends then stay where they are.
      if (std::fabs(s[3] - s[2]) > 1e-5) {
        for (int j = 0; j < 2; ++j) {
          // An end on the axis has no direction in which to move out, so it stays.
          if (r[j] <= 1e-5) continue;
          // The neighbour's radius at this end's height, carried on in a straight line beyond its
          // ends. With radius 1 at height 0 and 3 at height 4, an end at height 1 gets R = 1 + 1 *
          // 2 / 4 = 1.5. The next line scales the end's offset from its foot to that radius; the
          // height does not change.
          const double R = r[2] + (s[j] - s[2]) * (r[3] - r[2]) / (s[3] - s[2]);
          for (int i = 0; i < 3; ++i) NG[3 * j + i] = F[j][i] + (G[3 * j + i] - F[j][i]) * R / r[j];
        }
      }
      if (differs(G, NG, 6, 1e-8)) {
        debug_pair("srev type14 original string\n", G);
        debug_pair("srev type14 modded string\n", NG);
      } else if (fix_debug) {
        progress_debug("srev type14 gen string no change\n");
      }
      auto* st = static_cast<gco::string*>(ch.curve->curve);
      for (int i = 0; i < 6; ++i) st->sections[0].points[i] = NG[i];
    }
  } else if (kind == GCO_PCURVE) {
    auto* p = static_cast<gco::pcurve*>(ch.curve->curve);
    if (okind == GCO_PCURVE) {
      const auto* op = static_cast<const gco::pcurve*>(o->curve->curve);
      // This count test is what match_pcurve depends on. When it fails, or the neighbour's
      // generator is of another kind, the generator stays as copied and the new axis is still
      // committed.
      if (op->npoints >= p->npoints && op->points != nullptr && p->points != nullptr)
        match_pcurve(p, op, NP, a);
    }
  } else {
    if (fix_debug) progress_debug("Error in processing of srev type14 constraint\n");
    return -1;
  }
  // From here the surface has its new shape, and a -1 reports trouble with the shared edges alone.
  commit_change(t, &ch);
  return refix_constraint_edges(block, face, S, other, faces, edges, vertices, fix_tol, 14,
                                false);
}
