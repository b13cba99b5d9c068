/*
 * Brings edges of a plane onto the target their constraint asks for: the plane itself, a straight
 * line, or an iso conic of a revolved surface. The echo functions find the neighbouring surface
 * through the constraint table, gather the edges shared with it and run the matching fix on each.
 * An edge fix resolves the edge's records, places and marks its vertices, and changes the curve to
 * suit the same target. The vertex marks are shared between edges, so what one fix records can
 * decide how a later one treats the same vertex. The last function moves a single vertex to the
 * meeting point of three surfaces.
 */
#include "brep/solvers/plane_edge_fixes.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/srev_classify.h"
#include "brep/fixer/vertex_fix_count.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/tcyl_line_solvers.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

const double kTwoPi = 8.0 * std::atan(1.0);

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Foot of X on the line (P, L).
void line_foot(const double P[3], const double L[3], const double X[3], double F[3]) {
  // L must be unit, as t is used directly as a distance. X is read completely before F is written,
  // so both may be the same array, which curve_onto_line relies on.
  const double d[3] = {X[0] - P[0], X[1] - P[1], X[2] - P[2]};
  const double t = dot3(d, L);
  for (int i = 0; i < 3; ++i) F[i] = P[i] + t * L[i];
}

// X minus its foot on the line (P, L).
void line_offset(const double P[3], const double L[3], const double X[3], double off[3]) {
  double F[3];
  line_foot(P, L, X, F);
  for (int i = 0; i < 3; ++i) off[i] = X[i] - F[i];
}

bool any_above(const double v[3], double t) {
  return std::fabs(v[0]) > t || std::fabs(v[1]) > t || std::fabs(v[2]) > t;
}

void note_vertex_set(const vertex_data& vd) {
  if (fix_debug && vd.ctype != 0) progress_debug("Vertex already set %d\n", vd.fix_id1);
}

void mark_on_curve(vertex_data* vd, int curve, int i) {
  vd->ctype = 1;
  vd->fix_id1 = curve;
  vd->fix_end1 = (double)i;
}

// Vertex i of the edge (0 start, 1 end) moved to X with the shift line and mark 1.
void move_and_mark(const char* head, solver_edge_records* r, std::vector<vertex_data>* vertices,
                   int i, const double X[3]) {
  vertex_data& vd = (*vertices)[r->ends[i]];
  // The log call needs the old position, so it comes before the copy.
  log_vertex_shift(head, vd.vertex, r->v[i]->org, X);
  for (int k = 0; k < 3; ++k) r->v[i]->org[k] = X[k];
  mark_on_curve(&vd, r->curve, i);
}

// The curve slot's conic, a copy turned into the plane (org, unit n) through the new ends
// V0, V1 (angles from them; a closed edge's conic goes once round from V0, since its one
// vertex gives both ends one angle). 0 with *out a new record; -1 (nothing made) on failure.
int conic_into_plane(const gco::conic* c, const double org[3], const double n[3],
                     const double V0[3], const double V1[3], bool closed, gco::conic** out) {
  double C[3], X[3], Y[3], Z[3];
  fixer_conic_frame(c, C, X, Y, Z);
  // The new normal is whichever of n and -n lies nearer the old one. Taking n blindly could
  // reverse the sense in which the angles run and so turn an arc into its complement.
  const double sg = dot3(Z, n) < 0.0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i) Z[i] = sg * n[i];
  // The first cross product gives Y, the second rebuilds X at right angles to it, keeping X as
  // close to its old direction as the plane allows. It fails when the old X is along n.
  if (vec_unit_cross(Z, X, Y, 1e-8) != 0 || vec_unit_cross(Y, Z, X, 1e-8) != 0) return -1;
  const double co[3] = {C[0] - org[0], C[1] - org[1], C[2] - org[2]};
  // e is the centre's signed height over the plane; taking it off along n drops the centre
  // straight down: at height 0.2 it moves by -0.2 n.
  const double e = dot3(co, n);
  for (int i = 0; i < 3; ++i) C[i] -= e * n[i];
  gco::conic* src = const_cast<gco::conic*>(c);
  gco::conic* moved = copy_conic(&src);
  if (moved == nullptr) return -1;
  double foot[3], a0 = 0.0, a1 = 0.0, dist = 0.0;
  // The angles are measured only after the frame is set, because they count from the new X axis.
  if (set_conic_frame(moved, C, X, Y) != 0 || conic_point_inversion(moved, V0, foot, &a0, &dist) != 0 ||
      conic_point_inversion(moved, V1, foot, &a1, &dist) != 0) {
    // The copy belongs to this function until it is handed out, so a failure has to free it.
    free_conic(&moved);
    return -1;
  }
  moved->start_angle = a0;
  moved->end_angle = trim_end_angle(a0, a1, closed);
  *out = moved;
  return 0;
}

// Vertex i of the edge, held by another curve K, brought along K onto the ruling (P, L).
// 0 when it was placed (marked 3); -1 when it could not reach the ruling (not moved).
int held_vertex_to_ruling(gco_block* block, solver_edge_records* r,
                          std::vector<vertex_data>* vertices, int i, const double P[3],
                          const double L[3]) {
  vertex_data& vd = (*vertices)[r->ends[i]];
  const int K = vd.fix_id1;
  double V[3] = {r->v[i]->org[0], r->v[i]->org[1], r->v[i]->org[2]}, off[3];
  // d0 is the distance from the ruling before any step. It decides later whether a vertex without
  // a crossing may still be accepted.
  line_offset(P, L, V, off);
  const double d0 = std::sqrt(dot3(off, off));
  bool taken = true;
  // Each pass replaces the holding curve by its tangent at the foot of V and cuts that with the
  // ruling, so a curved holder is approached in up to three steps. A tangent with |cosine| above
  // 0.95, within about 18 degrees of the ruling, counts as parallel and gives no crossing.
  for (int pass = 0; pass < 3; ++pass) {
    double F[3], t = 0.0, dist = 0.0, ft[6], X[3], t1 = 0.0, t2 = 0.0;
    bool crossed = false;
    if (project_point_to_curve(block, K, V, F, &t, &dist) == 0 &&
        eval_gco_curve_tangents(block, K, 1, &t, 0, ft) == 0) {
      double T[3] = {ft[3], ft[4], ft[5]};
      // The test on the unit tangent: a holding curve's speed says nothing about its angle.
      if (vec_normalize(T) == 0 && std::fabs(std::fabs(dot3(T, L)) - 1.0) > 0.05 &&
          intersect_lines_3d(F, T, P, L, &t1, &t2, X) == 1) {
        for (int k = 0; k < 3; ++k) V[k] = X[k];
        crossed = true;
      }
    }
    if (crossed) continue;
    // Without a crossing the vertex is accepted only if it began within 1e-8 of the ruling;
    // otherwise the caller gets -1 and org is untouched, since V is a working copy.
    if (d0 > 1e-8) taken = false;
    if (fix_debug) {
      progress_debug("plane type6 curve fixed vertex %d with no intersect\n", vd.vertex);
      line_offset(P, L, V, off);
      if (any_above(off, 1e-9))
        progress_debug("            err %.10f %.10f %.10f\n", off[0], off[1], off[2]);
    }
    break;
  }
  if (!taken) return -1;
  const double* O = r->v[i]->org;
  const double mv[3] = {V[0] - O[0], V[1] - O[1], V[2] - O[2]};
  if (fix_debug && any_above(mv, 1e-8))
    progress_debug("plane type6 curve fixed vertex %d shift %.8f %.8f %.8f\n", vd.vertex, mv[0],
                   mv[1], mv[2]);
  for (int k = 0; k < 3; ++k) r->v[i]->org[k] = V[k];
  // Only the second holder is filled in; fix_id1 still names K, the curve the vertex was brought
  // along.
  vd.ctype = 3;
  vd.fix_id2 = r->curve;
  vd.fix_end2 = (double)i;
  line_offset(P, L, V, off);
  if (fix_debug && any_above(off, 1e-9))
    progress_debug("plane type6 curve fixed vertex %d err %.9f %.9f %.9f\n", vd.vertex, off[0],
                   off[1], off[2]);
  return 0;
}

}  // namespace

// Callers use this as a gate before they move any vertex, so an edge whose curve cannot be laid on
// a line is refused while still unchanged. Conics are refused here.
int curve_fits_line(const gco_slot* cs) {
  if (cs == nullptr || cs->header == nullptr || cs->record == nullptr) return 0;
  if (cs->header->type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(cs->record);
    return s->nsections >= 1 && s->sections != nullptr && s->sections[0].npoints >= 2 &&
                   s->sections[0].points != nullptr
               ? 1
               : 0;
  }
  if (cs->header->type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(cs->record);
    return pc->npoints >= 1 && pc->points != nullptr ? 1 : 0;
  }
  return 0;
}

int curve_onto_line(gco_slot* cs, const double P[3], const double L[3], int unit_weights) {
  if (curve_fits_line(cs) == 0) return -1;
  if (cs->header->type == GCO_STRING) {
    // Only the first two points of the first section are moved; each one is projected in place.
    double* q = static_cast<gco::string*>(cs->record)->sections[0].points;
    for (int j = 0; j < 2; ++j) line_foot(P, L, q + 3 * j, q + 3 * j);
    return 0;
  }
  auto* pc = static_cast<gco::pcurve*>(cs->record);
  // Pcurve points are stored relative to the curve's origin, so the line's point is shifted into
  // that frame: P (5,0,0) with origin (2,0,0) becomes (3,0,0). The direction needs no change.
  const double Pr[3] = {P[0] - pc->origin[0], P[1] - pc->origin[1], P[2] - pc->origin[2]};
  for (int j = 0; j < pc->npoints; ++j) {
    double* q = pc->points + 4 * j;
    line_foot(Pr, L, q, q);
    // Points are four numbers apart, the fourth being the weight. With all weights 1 the curve is
    // no longer rational, and the flag below is cleared to match.
    if (unit_weights) q[3] = 1.0;
  }
  if (unit_weights) pc->rational = 0;
  // The cached data was made from the old points and would disagree with the new ones.
  if (pc->cache != nullptr) free_pcurve_data(&pc->cache);
  return 0;
}

int plane_type1_shift(gco_block* block, int P, int E, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices) {
  const gco::plane* pl = solver_plane(block, P);
  solver_edge_records r;
  double n[3];
  if (pl == nullptr || solver_edge_of(block, E, edges, vertices, &r) != 0 ||
      vec_unit_cross(pl->uvec, pl->vvec, n, 1e-8) != 0)
    return -1;
  const int kind = r.curve_type;
  // A conic passes although curve_fits_line refuses it, because it is turned into the plane
  // further down instead of being straightened.
  if (kind != GCO_CONIC && curve_fits_line(r.curve_slot) == 0) return -1;
  double W[2][3];
  for (int i = 0; i < 2; ++i) {
    note_vertex_set((*vertices)[r.ends[i]]);
    const double* V = r.v[i]->org;
    const double vo[3] = {V[0] - pl->org[0], V[1] - pl->org[1], V[2] - pl->org[2]};
    // e is the signed distance from the plane along its unit normal; subtracting e n drops the
    // vertex onto the plane. On a closed edge the second pass starts from the vertex already
    // moved, so e is then about zero.
    const double e = dot3(vo, n);
    for (int k = 0; k < 3; ++k) W[i][k] = V[k] - e * n[k];
    move_and_mark("plane type1 vertex %d shift", &r, vertices, i, W[i]);
  }
  if (fix_debug) progress_debug("plane type1 curve %d fix\n", r.curve);
  if (kind == GCO_STRING) {
    // The string takes the moved vertices themselves as its first two points, so curve and
    // vertices meet exactly.
    double* q = static_cast<gco::string*>(r.curve_slot->record)->sections[0].points;
    for (int k = 0; k < 3; ++k) {
      q[k] = r.v[0]->org[k];
      q[3 + k] = r.v[1]->org[k];
    }
    return 0;
  }
  if (kind == GCO_PCURVE) {
    auto* pc = static_cast<gco::pcurve*>(r.curve_slot->record);
    for (int j = 0; j < pc->npoints; ++j) {
      double* q = pc->points + 4 * j;
      // The origin is added to get model coordinates for the distance alone. The correction is a
      // displacement, so it applies to the relative point as it is.
      const double qo[3] = {q[0] + pc->origin[0] - pl->org[0], q[1] + pc->origin[1] - pl->org[1],
                            q[2] + pc->origin[2] - pl->org[2]};
      const double e = dot3(qo, n);
      for (int k = 0; k < 3; ++k) q[k] -= e * n[k];
    }
    if (pc->cache != nullptr) free_pcurve_data(&pc->cache);
    return 0;
  }
  auto* old = static_cast<gco::conic*>(r.curve_slot->record);
  if (fix_debug) {
    progress_debug("plane type 1/2 edge original conic :-\n");
    dump_gco_conic(old);
  }
  gco::conic* moved = nullptr;
  // The old conic is freed only once its replacement exists. On failure the slot keeps it,
  // although both vertices have already moved.
  if (conic_into_plane(old, pl->org, n, W[0], W[1], r.ends[0] == r.ends[1], &moved) != 0) return -1;
  free_conic(&old);
  r.curve_slot->record = moved;
  if (fix_debug) {
    progress_debug("plane type 1/2 edge modded conic :-\n");
    dump_gco_conic(moved);
  }
  return 0;
}

int plane_type5_shift(gco_block* block, int E, const double P[3], const double L[3],
                      std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  solver_edge_records r;
  if (solver_edge_of(block, E, edges, vertices, &r) != 0 || curve_fits_line(r.curve_slot) == 0)
    return -1;
  for (int i = 0; i < 2; ++i) {
    // An earlier mark is only logged: both vertices go to the line whatever held them, unlike in
    // plane_type6_shift.
    note_vertex_set((*vertices)[r.ends[i]]);
    double X[3];
    line_foot(P, L, r.v[i]->org, X);
    move_and_mark("plane type5 vertex %d shift", &r, vertices, i, X);
  }
  if (fix_debug) progress_debug("plane type5 curve %d fix\n", r.curve);
  return curve_onto_line(r.curve_slot, P, L, 0);
}

int plane_type6_shift(gco_block* block, int E, const double P[3], const double L[3],
                      std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  solver_edge_records r;
  if (solver_edge_of(block, E, edges, vertices, &r) != 0 || curve_fits_line(r.curve_slot) == 0)
    return -1;
  // An end that cannot reach the line sets the result to -1, but the other end and the curve are
  // still processed.
  int result = 0;
  for (int i = 0; i < 2; ++i) {
    vertex_data& vd = (*vertices)[r.ends[i]];
    note_vertex_set(vd);
    if (vd.ctype == 0) {
      double X[3];
      line_foot(P, L, r.v[i]->org, X);
      move_and_mark("plane type6 vertex %d shift ", &r, vertices, i, X);
    } else if (vd.ctype == 1) {
      // This curve already holds the vertex, for instance from the first pass over a closed edge,
      // so it is left where it is.
      if (vd.fix_id1 == r.curve) continue;
      if (held_vertex_to_ruling(block, &r, vertices, i, P, L) != 0) result = -1;
    } else if (vd.ctype >= 2) {
      // A vertex with mark 2 or higher is not moved; its distance from the line is only measured
      // for the debug output.
      double off[3];
      line_offset(P, L, r.v[i]->org, off);
      if (fix_debug && any_above(off, 1e-9))
        progress_debug("plane type6 fixed vertex %d err %.10f %.10f %.10f\n", vd.vertex, off[0],
                       off[1], off[2]);
    }
  }
  if (fix_debug) progress_debug("plane type6 curve %d fix\n", r.curve);
  if (curve_onto_line(r.curve_slot, P, L, 1) != 0) return -1;
  return result;
}

int plane_type6s_fix(gco_block* block, int S, int E, double u, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices) {
  solver_edge_records r;
  if (solver_edge_of(block, E, edges, vertices, &r) != 0) return -1;
  if (fix_debug) progress_debug("plane type6s curve %d fix\n", r.curve);
  // A pcurve that is an arc stands for that arc; it replaces the pcurve only with the new
  // circle, so a failure below leaves the slot as it was.
  gco::conic* as_arc = nullptr;
  const gco::conic* old = nullptr;
  if (r.curve_type == GCO_PCURVE &&
      pcurve_to_arc(static_cast<gco::pcurve*>(r.curve_slot->record), 0.001, &as_arc) == 0)
    old = as_arc;
  else if (r.curve_type == GCO_CONIC)
    old = static_cast<const gco::conic*>(r.curve_slot->record);
  if (old == nullptr) {
    progress_error("Error - curve %d is not conic \n", r.curve);
    return -1;
  }
  const gco::srevolution* srev = solver_srev(block, S);
  int type = 0;
  void* rec = nullptr;
  // An iso curve of another type has still been allocated, so it is released here along with the
  // arc.
  if (srev == nullptr || srev_iso_curve(srev, 1, u, 0, &type, &rec) != 0 || type != GCO_CONIC) {
    if (rec != nullptr) free_curve_by_type(&rec, type);
    if (as_arc != nullptr) free_conic(&as_arc);
    return -1;
  }
  auto* C = static_cast<gco::conic*>(rec);
  double Co[3], Xo[3], Yo[3], Zo[3], Cc[3], Xc[3], Yc[3], Zc[3];
  fixer_conic_frame(old, Co, Xo, Yo, Zo);
  fixer_conic_frame(C, Cc, Xc, Yc, Zc);
  // The iso conic may run the opposite way round from the old curve. It is reversed to match, and
  // its frame is read again because the reversal changes it.
  if (dot3(Zc, Zo) < 0.0) {
    reverse_conic(&C);
    fixer_conic_frame(C, Cc, Xc, Yc, Zc);
  }
  double Y[3], X[3];
  // Turns the iso conic's X axis toward the old one, so that angles on both count from about the
  // same direction. If the axes allow no such frame, the conic keeps its own.
  if (vec_unit_cross(Zc, Xo, Y, 1e-8) == 0 && vec_unit_cross(Y, Zc, X, 1e-8) == 0)
    set_conic_frame(C, Cc, X, Y);
  C->start_angle = old->start_angle;
  C->end_angle = old->end_angle;
  const bool closed = r.ends[0] == r.ends[1];
  double a[2] = {C->start_angle, C->end_angle};
  for (int i = 0; i < 2; ++i) {
    note_vertex_set((*vertices)[r.ends[i]]);
    double foot[3], dist = 0.0;
    // The inversion gives both the vertex's angle and its foot on the new conic. A failure at the
    // second end comes after the first vertex has moved, while the curve slot is still unchanged.
    if (conic_point_inversion(C, r.v[i]->org, foot, &a[i], &dist) != 0) {
      if (fix_debug) progress_debug("plane type6s vertex shift Error\n");
      free_conic(&C);
      if (as_arc != nullptr) free_conic(&as_arc);
      return -1;
    }
    // Both ends are one vertex, so a single pass sets both angles. A start such as 0.00005 is
    // snapped to 0, the foot is evaluated again to agree with it, and the end becomes 6.2832.
    if (closed) {
      if (std::fabs(a[0]) < 1e-4) {
        a[0] = 0.0;
        eval_conic_points(C, 1, &a[0], 0, foot);
      }
      a[1] = a[0] + kTwoPi;
    }
    move_and_mark("plane type6s vertex %d shift ", &r, vertices, i, foot);
    if (closed) break;
  }
  // Keeps the end after the start when the arc passes angle zero: 5.5 to 0.8 becomes 5.5 to
  // 7.0832.
  if (a[0] > a[1]) a[1] += kTwoPi;
  C->start_angle = a[0];
  C->end_angle = a[1];
  if (fix_debug && conics_equal_tol(old, C, 1e-8) == 0) {
    progress_debug("plane type6s original edge\n");
    dump_gco_conic(old);
    progress_debug("plane type6s modded edge\n");
    dump_gco_conic(C);
  }
  // old may point to this arc or to the slot's own record, so both are freed only after the
  // comparison and dumps above.
  if (as_arc != nullptr) free_conic(&as_arc);
  // The old record must be freed under its old type before the header changes; a former pcurve
  // slot holds a conic from here on.
  free_curve_by_type(&r.curve_slot->record, r.curve_type);
  r.curve_slot->record = C;
  r.curve_slot->header->type = GCO_CONIC;
  return 0;
}

int plane_echo_type1(gco_block* block, int face, constraint_table* table, int P, int item,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices) {
  const constraint_entry* ce = solver_entry(table, face, item);
  if (ce == nullptr || solver_plane(block, ce->surf_gco_id) == nullptr) return -1;
  std::vector<int> found;
  constraint_edges(faces, face, edges, P, ce->surf_gco_id, &found);
  int sum = 0;
  // Each failed edge adds -1, so two failures among three edges give -2. No shared edges gives 0.
  for (const int ei : found) sum += plane_type1_shift(block, P, ei, edges, vertices);
  return sum;
}

int plane_echo_type6(gco_block* block, int face, constraint_table* table, int P, int item,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices) {
  const constraint_entry* ce = solver_entry(table, face, item);
  const gco::plane* pl = solver_plane(block, P);
  if (ce == nullptr || pl == nullptr) return -1;
  const int nb = ce->surf_gco_id;
  const int nb_type = solver_entity_type(block, nb);
  double Lp[3], Ld[3], u = 0.0;
  if (nb_type == GCO_TCYLINDER) {
    gco::tcylinder* tc = solver_tcyl(block, nb);
    double n[3], a = 0.0, b = 0.0, Q[3], res[9], uv[2];
    // The ruling is the generator's point at the entry's parameter, as the front solver
    // takes it (a conic's centre lies off the surface, and off the ruling's plane foot
    // unless the conic is a circle touching the plane).
    double g = ce->value2;
    // The cross product is needed only to confirm that the plane has a proper normal; n is not
    // used afterwards. The ruling's direction is the cylinder's axis, and its point is the
    // generator point projected onto the plane.
    if (tc == nullptr || get_tcyl_axis(tc, Ld, &a, &b) != 0 ||
        vec_unit_cross(pl->uvec, pl->vvec, n, 1e-8) != 0 ||
        eval_generator_curve(tc->curve, 1, &g, 0, Q) != 0)
      return -1;
    project_point_plane(Q, pl, res, uv);
    for (int i = 0; i < 3; ++i) Lp[i] = res[i];
  } else if (nb_type == GCO_SREVOLUTION) {
    double res[9], uv[2] = {0.0, 0.0};
    // The entry's point is projected onto the revolved surface to find the u of the iso conic on
    // which the edges belong.
    if (project_point_to_surface(ce->org, block, nb, 1e-8, 0, 0, res, uv) != 0) {
      progress_error("Error in plane srev type6 iso definition\n");
      return -1;
    }
    u = uv[0];
  } else {
    return -1;
  }
  std::vector<int> found;
  if (constraint_edges(faces, face, edges, P, nb, &found) == 0) {
    progress_error("Error in identification of echo type6 constraint edge\n");
    return -1;
  }
  // A failed edge is reported and the rest are still treated. The return value stays 0, unlike the
  // sum returned by plane_echo_type1.
  for (const int ei : found) {
    if (nb_type == GCO_TCYLINDER) {
      if (plane_type6_shift(block, ei, Lp, Ld, edges, vertices) != 0)
        progress_error("Error in refix of plane tcyl type6 edge %d\n", (*edges)[ei].edge);
    } else if (plane_type6s_fix(block, nb, ei, u, edges, vertices) != 0) {
      progress_error("Error in refix of plane srev type6 edge %d\n", (*edges)[ei].edge);
    }
  }
  return 0;
}

int plane_vertex_type4(gco_block* block, constraint_table* table,
                       std::vector<vertex_data>* vertices, int vi) {
  if (table == nullptr || vertices == nullptr || vi < 0 || vi >= (int)vertices->size())
    return -1;
  vertex_data& vd = (*vertices)[vi];
  // Here the three fix ids are indices into the constraint table, not curve ids as in the edge
  // fixes above, so each is checked against the table's size.
  const int fx[3] = {vd.fix_id1, vd.fix_id2, vd.fix_id3};
  int s[3];
  for (int k = 0; k < 3; ++k) {
    if (fx[k] < 0 || fx[k] >= (int)table->size()) return -1;
    s[k] = (*table)[fx[k]].surf_gco_id;
  }
  if (solver_entity_type(block, vd.vertex) != GCO_VERTEX) return -1;
  auto* v = static_cast<gco::vertex*>(gco_slot_at(block, vd.vertex)->record);
  if (fix_debug) {
    progress_debug("vertex %d constraint type 4 surfaces %d %d %d\n", vd.vertex, s[0], s[1], s[2]);
    progress_debug("orig   %-.8f %-.8f %-.8f\n", v->org[0], v->org[1], v->org[2]);
  }
  // The solve starts from the vertex's present position in a copy, so a failure leaves both the
  // vertex and its mark unchanged.
  double X[3] = {v->org[0], v->org[1], v->org[2]};
  if (intersect_three_surfaces_strict(block, s[0], s[1], s[2], X) != 0) return -1;
  if (fix_debug) progress_debug("modded %-.8f %-.8f %-.8f\n", X[0], X[1], X[2]);
  for (int k = 0; k < 3; ++k) v->org[k] = X[k];
  vd.ctype = 4;
  return 0;
}
