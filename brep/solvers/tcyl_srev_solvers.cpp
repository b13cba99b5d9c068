/*
 * Makes a tcylinder with a conic generator coaxial with a neighbouring surface of revolution, then
 * refits the edges the two share. Both solvers align the generator and the direction with the axis
 * on a copy, set the radius, commit, and only then look for shared edges, so a -1 after the commit
 * comes with the surface already changed. The edge fixers write the new vertex positions in place,
 * mark each vertex with the curve that now holds it, and then fit the curve to the moved vertices.
 * Type 5 takes the shared circle's generator parameter from the constraint; type 7 gets it by
 * projecting the start vertex.
 */
#include "brep/solvers/tcyl_srev_solvers.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/tcyl_conventions.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/curve_utils.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Sign that makes v follow a: -1 when v.a < 0, or when it is 0 and zero_negates.
double follow_sign(const double* v, const double* a, bool zero_negates) {
  // The zero case matters only for a vector exactly square to the axis: type 5 passes false and
  // gets +a, type 7 passes true and gets -a.
  const double s = dot3(v, a);
  return s < 0.0 || (zero_negates && s == 0.0) ? -1.0 : 1.0;
}

// The conic's normal onto the axis direction a (signed like its own), its centre onto the
// axis line (A0, a). 0; -1 (unchanged) when the frame cannot be made.
int coaxial_conic(gco::conic* c, const double A0[3], const double a[3], bool zero_negates) {
  double Z[3], x[3], y[3], z[3];
  tcyl_conic_frame(c, Z, x, y, z);
  const double s = follow_sign(z, a, zero_negates);
  for (int i = 0; i < 3; ++i) z[i] = s * a[i];
  // y = z x x and then x = y x z, so the new x is the old one with its part along the axis
  // removed. The conic's angles are counted from x, so this keeps its start and end angles near
  // where they were. It fails when the old x lies along the axis.
  if (vec_unit_cross(z, x, y, 1e-8) != 0 || vec_unit_cross(y, z, x, 1e-8) != 0) return -1;
  const double w[3] = {Z[0] - A0[0], Z[1] - A0[1], Z[2] - A0[2]};
  // The height along the axis is right only for a unit a. With A0 = (0,0,0), a = (0,0,1) and an
  // old centre (0.01, 0.02, 5), h is 5 and the centre becomes (0,0,5): it slides square to the
  // axis and keeps its height.
  const double h = dot3(w, a);
  double C[3];
  for (int i = 0; i < 3; ++i) C[i] = A0[i] + h * a[i];
  return set_conic_frame(c, C, x, y);
}

// The new radius; a circle (an arc, or an ellipse with equal half-axes) stays one.
void set_generator_radius(gco::conic* c, double r) {
  // Tested before hmajor is overwritten. With half-axes 2 and 2 and r = 3, a test made afterwards
  // would compare 2 with 3 and leave a 3 by 2 ellipse.
  const bool circle = c->type == 'a' || c->hminor == c->hmajor;
  c->hmajor = r;
  if (circle) c->hminor = r;
}

}  // namespace

int tcyl_solver_type5(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr) return -1;
  constraint_entry* ce = solver_entry(table, face, item);
  gco::tcylinder* t = solver_tcyl(block, S);
  if (ce == nullptr || t == nullptr) return -1;
  const int other = ce->surf_gco_id;
  const gco::srevolution* sr = solver_srev(block, other);
  if (sr == nullptr) {
    if (fix_debug)
      progress_info("tcyl type 5 surface type %d solver required\n",
                    solver_entity_type(block, other));
    return -1;
  }
  if (t->curve->curve_type != GCO_CONIC) {
    if (fix_debug) progress_info("tcyl type 5 generator not conic Error\n");
    return -1;
  }
  double A[6], a[3];
  if (get_line_direction(sr->axis, A, a) != 0) return -1;
  tcyl_change ch;
  if (begin_tcyl_change(t, &ch) != 0) return -1;
  // The bounds are read for the debug lines only; nothing below computes with them.
  const double lo = t->low_bound, hi = t->high_bound;
  auto* c = static_cast<gco::conic*>(ch.work->curve->curve);
  if (fix_debug) {
    progress_info("tcyl type5 orig vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", ch.d[0], ch.d[1],
                  ch.d[2], lo, hi);
    progress_info("tcyl type5 orig conic\n");
    dump_gco_conic(c);
  }

  // Coaxial: normal and centre, then the direction.
  if (coaxial_conic(c, A, a, false) != 0) return -1;
  double nd[3];
  // The direction gets its own sign, apart from the conic normal's, because the two may point
  // opposite ways. With a = (0,0,1), a normal near (0,0,1) and a direction near (0,0,-1), the
  // normal becomes a and the direction -a, so neither sense flips.
  const double s = follow_sign(ch.d, a, false);
  for (int i = 0; i < 3; ++i) nd[i] = s * a[i];
  if (reset_tcyl_direction(&ch, nd) != 0) return -1;
  if (fix_debug) {
    progress_info("tcyl type5 reset vec %-.8f %-.8f %-.8f, %-.8f %-.8f\n", nd[0], nd[1], nd[2], lo,
                  hi);
    progress_info("tcyl type5 modded conic\n");
    dump_gco_conic(c);
  }

  // The srevolution's radius at the shared circle.
  int type = 0;
  // The iso curve arrives as a record owned here. Its kind decides how it is freed, so rec and
  // type stay together until free_tcyl_curve_record, which both branches below reach.
  void* rec = nullptr;
  if (srev_iso_curve(sr, 1, ce->value2, 0, &type, &rec) == 0 && rec != nullptr &&
      type == GCO_CONIC) {
    const double r = static_cast<gco::conic*>(rec)->hmajor;
    if (std::fabs(r - c->hmajor) > 1e-10 && fix_debug)
      progress_info("tcyl type5 generator radius change from %.10f to %.10f\n", c->hmajor, r);
    set_generator_radius(c, r);
  } else if (fix_debug) {
    progress_info("Error in setting of tcyl type5 radius\n");
  }
  free_tcyl_curve_record(&rec, type);
  // Up to here a return leaves the surface as it was. A missing radius circle does not stop the
  // commit: the coaxial direction and centre are stored with the old radius.
  commit_tcyl_change(&ch);

  std::vector<int> found;
  if (constraint_edges(faces, face, edges, S, other, &found) == 0) {
    if (fix_debug) progress_info("Error in location of tcyl type5 constraint edge\n");
    return -1;
  }
  for (const int E : found)
    if (tcyl_type5_curve_fix(block, other, ce->value2, E, edges, vertices) != 0 && fix_debug)
      progress_info("Error in refix of tcyl type5 edge %d\n", (*edges)[E].edge);
  return 0;
}

int tcyl_type5_curve_fix(gco_block* block, int srev, double t, int E,
                         std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr || E < 0 ||
      E >= (int)edges->size())
    return -1;
  // ed is a reference into edges, so that vector must not grow while this function runs.
  const edge_data& ed = (*edges)[E];
  int C = -1;
  gco_slot* cs = tcyl_edge_curve_slot(block, ed, &C);
  if (cs == nullptr) return -1;
  if (fix_debug) progress_debug("tcyl type5 curve %d fix\n", C);
  const gco::srevolution* sr = solver_srev(block, srev);
  if (sr == nullptr) return -1;
  const int ctyp = cs->header->type;
  if (ctyp != GCO_CONIC && ctyp != GCO_STRING && ctyp != GCO_PCURVE) return -1;
  int type = 0;
  void* rec = nullptr;
  // This is the same iso curve call, at the same parameter, from which type 5 took the generator
  // radius, so the edge and the surface meet on one circle.
  if (srev_iso_curve(sr, 1, t, 0, &type, &rec) != 0 || rec == nullptr) return -1;
  if (type != GCO_CONIC) {
    free_tcyl_curve_record(&rec, type);
    return -1;
  }
  // N belongs to this function until replace_edge_curve takes it, so each early return from here
  // on has to free it.
  auto* N = static_cast<gco::conic*>(rec);

  // 2. Oriented like the old curve.
  double* X0 = tcyl_vertex_org(block, vertices, ed.start);
  // These point at the coordinates stored for the vertices, so writing through them moves the
  // vertices. On a ring edge X0 and X1 are the same point.
  double* X1 = tcyl_vertex_org(block, vertices, ed.end);
  if (X0 == nullptr || X1 == nullptr) {
    free_conic(&N);
    return -1;
  }
  if (ctyp == GCO_CONIC) {
    orient_tcyl_conic_like(&N, static_cast<const gco::conic*>(cs->record));
  } else {
    // A string or pcurve has no normal to compare, so the running directions are compared at the
    // start vertex: the tangent of the old curve against that of the circle, each at its point
    // nearest X0. Tangents (1,0,0) and (-0.9,0.1,0) give -0.9, and the circle is reversed. This
    // has to happen while X0 is still the old vertex position.
    double foot[3], par = 0.0, dist = 0.0, ang = 0.0, T[6], Tn[6];
    if (project_point_to_curve(block, C, X0, foot, &par, &dist) != 0 ||
        eval_gco_curve_tangents(block, C, 1, &par, 0, T) != 0 ||
        project_point_to_conic(N, X0, foot, &ang, &dist) != 0 ||
        eval_conic_tangents(N, 1, &ang, 0, Tn) != 0) {
      progress_error("Error - srev type6 curve %d comparison \n", C);
      free_conic(&N);
      return -1;
    }
    if (dot3(T + 3, Tn + 3) < 0.0) reverse_conic(&N);
  }

  // 3. The vertices onto the circle.
  double ang[2] = {0.0, 0.0};
  // The angles are measured after any reversal, because they have to refer to N in the direction
  // it finally runs.
  for (int i = 0; i < 2; ++i) {
    const int vi = i == 0 ? ed.start : ed.end;
    double* X = i == 0 ? X0 : X1;
    vertex_data& vd = (*vertices)[vi];
    // An earlier mark is only logged. The vertex is still projected and its mark replaced, so the
    // last edge fixed decides where it lies.
    if (vd.ctype != 0 && fix_debug) progress_debug("Vertex already set %d\n", vd.fix_id1);
    double foot[3], dist = 0.0;
    if (project_point_to_conic(N, X, foot, &ang[i], &dist) != 0) {
      progress_error("tcyl type5 vertex shift Error\n");
      free_conic(&N);
      return -1;
    }
    log_vertex_shift("tcyl type5 vertex %d shift ", vd.vertex, X, foot);
    for (int k = 0; k < 3; ++k) X[k] = foot[k];
    // fix_id1 names the holding curve and fix_end1 the end, 0 for start and 1 for end. The one
    // vertex of a ring edge passes through twice and ends with 1.
    vd.ctype = 1;
    vd.fix_id1 = C;
    vd.fix_end1 = i;
  }

  // 4. From the first vertex to the second; a ring edge's one vertex gives both one angle,
  // and the circle goes once round from it.
  N->start_angle = ang[0];
  // Equal angles could mean an empty arc or a full turn; the last argument tells the two apart.
  N->end_angle = trim_end_angle(ang[0], ang[1], ed.start == ed.end);

  // 5-6. The circle takes the curve's slot.
  if (fix_debug &&
      (ctyp != GCO_CONIC || !conics_equal_tol(static_cast<const gco::conic*>(cs->record), N, 1e-8))) {
    progress_debug("tcyl type5 original edge\n");
    dump_curve_entity(block->slots, C);
    progress_debug("tcyl type5 modded edge\n");
    dump_gco_conic(N);
  }
  // The comparison and dumps above must come first, since they read the old curve through the slot
  // that is overwritten here.
  replace_edge_curve(cs, N, GCO_CONIC);
  return 0;
}

int tcyl_solver_type7(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr) return -1;
  constraint_entry* ce = solver_entry(table, face, item);
  gco::tcylinder* t = solver_tcyl(block, S);
  if (ce == nullptr || t == nullptr) return -1;
  const int other = ce->surf_gco_id;
  const gco::srevolution* sr = solver_srev(block, other);
  if (sr == nullptr) return -1;
  if (sr->curve->curve_type != GCO_STRING || t->curve->curve_type != GCO_CONIC) {
    progress_error("Error in tcyl type7 generator curves\n");
    return -1;
  }
  double A[6], a[3], L[6], l[3];
  const auto* gs = static_cast<const gco::string*>(sr->curve->curve);
  double P[3], Q[3];
  // P and Q are not used later; the call serves as a check that the generator has two usable
  // points before the copy is made.
  if (line_string_points(gs, P, Q) != 0) {
    progress_error("Error in tcyl type7 generator curve\n");
    return -1;
  }
  tcyl_change ch;
  if (begin_tcyl_change(t, &ch) != 0 || get_line_direction(sr->axis, A, a) != 0 ||
      get_line_direction(gs, L, l) != 0)
    return -1;
  if (fix_debug)
    progress_debug("tcyl type7 original vec %-.8f %-.8f %-.8f\n", ch.d[0], ch.d[1], ch.d[2]);

  // Coaxial: the direction, then normal and centre.
  double nd[3];
  const double s = follow_sign(ch.d, a, true);
  for (int i = 0; i < 3; ++i) nd[i] = s * a[i];
  if (reset_tcyl_direction(&ch, nd) != 0) return -1;
  if (fix_debug) progress_debug("tcyl type7 reset vec %-.8f %-.8f %-.8f\n", nd[0], nd[1], nd[2]);
  auto* c = static_cast<gco::conic*>(ch.work->curve->curve);
  if (coaxial_conic(c, A, a, true) != 0) return -1;

  // The radius: the generator line's start from the axis.
  double foot[3], par = 0.0, r = 0.0;
  // L begins with the generator line's start point, and its distance from the axis becomes the
  // radius. A start at (5,0,3) beside the z axis gives r = 5. One point can stand for the whole
  // line only because the generator runs parallel to the axis.
  if (project_point_to_string(sr->axis, L, foot, &par, &r) != 0) return -1;
  set_generator_radius(c, r);
  commit_tcyl_change(&ch);

  std::vector<int> found;
  if (constraint_edges(faces, face, edges, S, other, &found) == 0) {
    progress_error("Error in location of tcyl type7 constraint edge\n");
    return -1;
  }
  // A failed edge does not stop the loop: the remaining edges are still fitted, and the failure
  // shows only in the final result. Type 5 differs here, returning 0 even then.
  int result = 0;
  for (const int E : found)
    if (tcyl_type7_shift(block, other, E, edges, vertices) != 0) {
      progress_error("Error in refix of tcyl type7 edge %d\n", (*edges)[E].edge);
      result = -1;
    }
  return result;
}

int tcyl_type7_shift(gco_block* block, int srev, int E, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr || E < 0 ||
      E >= (int)edges->size())
    return -1;
  const gco::srevolution* sr = solver_srev(block, srev);
  if (sr == nullptr) return -1;
  const edge_data& ed = (*edges)[E];
  int C = -1;
  gco_slot* cs = tcyl_edge_curve_slot(block, ed, &C);
  if (cs == nullptr) return -1;
  const int ctyp = cs->header->type;

  // 1. The edge's iso direction on the srevolution.
  double A[6], a[3];
  if (get_line_direction(sr->axis, A, a) != 0) return -1;
  // k says which surface parameter both vertices must share: 1 the generator parameter uv[0] (a
  // circle about the axis), 2 the angle uv[1] (a generator line), 0 neither.
  int k = 0;
  if (ctyp == GCO_STRING) {
    if (sr->curve->curve_type != GCO_STRING) return -1;
    k = 2;
  } else if (ctyp == GCO_CONIC) {
    double z[3];
    tcyl_conic_frame(static_cast<const gco::conic*>(cs->record), nullptr, nullptr, nullptr, z);
    // Either sense of the normal counts as square to the axis. The limit 1e-7 on the cosine allows
    // a tilt of about 0.00045 radians. A tilted conic is refused at once on a srevolution with a
    // conic generator; with other generators it goes on with k = 0 and is refused only after its
    // vertices have been projected.
    if (std::fabs(std::fabs(dot3(z, a)) - 1.0) < 1e-7)
      k = 1;
    else if (sr->curve->curve_type == GCO_CONIC)
      return -1;
  }

  // 2. The vertices onto the srevolution, on one iso curve.
  int result = 0;
  double uv0[2] = {0.0, 0.0};
  bool first_ok = false;
  for (int i = 0; i < 2; ++i) {
    const int vi = i == 0 ? ed.start : ed.end;
    double* X = tcyl_vertex_org(block, vertices, vi);
    if (X == nullptr) return -1;
    vertex_data& vd = (*vertices)[vi];
    if (vd.ctype != 0 && fix_debug) progress_debug("Vertex already set %d\n", vd.fix_id1);
    double r[9], uv[2] = {0.0, 0.0}, Y[3];
    // When one vertex fails the loop still tries the other, but the curve is then left alone. If
    // the start is the one that failed, the end keeps its own parameters.
    if (project_point_to_surface(X, block, srev, 1e-8, 0, 1, r, uv) != 0) {
      result = -1;
      continue;
    }
    if (i == 0) {
      uv0[0] = uv[0];
      uv0[1] = uv[1];
      first_ok = true;
    } else if (first_ok && k == 1) {
      // Two separate projections rarely agree exactly. With a start at 2.000 and an end at 2.003,
      // the end is given 2.000, so one circle passes through both vertices.
      uv[0] = uv0[0];
    } else if (first_ok && k == 2) {
      uv[1] = uv0[1];
    }
    // The position is evaluated afresh from uv, because the projected point no longer fits once a
    // parameter has been replaced.
    if (eval_surface_points(block, srev, 1, uv, Y) != 0) {
      result = -1;
      continue;
    }
    log_vertex_shift("tcyl type7 vertex %d shift ", vd.vertex, X, Y);
    for (int j = 0; j < 3; ++j) X[j] = Y[j];
    vd.ctype = 1;
    vd.fix_id1 = C;
    vd.fix_end1 = i;
  }
  if (result != 0) return -1;
  if (fix_debug) progress_debug("tcyl type7 curve %d fix\n", C);
  const double* X0 = tcyl_vertex_org(block, vertices, ed.start);
  const double* X1 = tcyl_vertex_org(block, vertices, ed.end);

  // 4. The curve.
  if (ctyp == GCO_STRING) {
    auto* s = static_cast<gco::string*>(cs->record);
    if (s->nsections < 1 || s->sections == nullptr || s->sections[0].npoints < 2 ||
        s->sections[0].points == nullptr)
      return -1;
    // The string is rewritten in place: its record and slot stay, and its first two points become
    // the vertex positions.
    for (int i = 0; i < 3; ++i) {
      s->sections[0].points[i] = X0[i];
      s->sections[0].points[3 + i] = X1[i];
    }
    return 0;
  }
  if (ctyp == GCO_PCURVE) {
    progress_error("Error in support for tcyl type7 curve \n");
    return -1;
  }
  if (ctyp != GCO_CONIC) return -1;
  if (k != 1) {
    progress_error("Error in support for tcyl type7 non iso conic curve\n");
    return -1;
  }
  int type = 0;
  void* rec = nullptr;
  // The start vertex's generator parameter picks the circle; the end vertex was given the same one
  // above, so it lies on that circle too.
  if (srev_iso_curve(sr, 1, uv0[0], 0, &type, &rec) != 0 || rec == nullptr || type != GCO_CONIC) {
    free_tcyl_curve_record(&rec, type);
    progress_error("Error in support for tcyl type7 iso u curve type\n");
    return -1;
  }
  auto* N = static_cast<gco::conic*>(rec);
  // The old conic is still in the slot here and must be read for its orientation before the new
  // one is stored.
  orient_tcyl_conic_like(&N, static_cast<const gco::conic*>(cs->record));
  return store_tcyl_edge_conic(cs, N, X0, X1, "tcyl type 7 iso u edge original conic :-\n",
                               "tcyl type 7 iso u edge modified conic :-\n");
}
