/*
 * Refits edges of a surface of revolution after its axis or generator has changed, and for one
 * kind of constraint changes that axis and generator first. The path runs from edge_data to the
 * edge record, then to the curve slot; the vertices are moved before the curve is rebuilt, because
 * the new curve is trimmed to their new positions. A curve slot keeps its id while its record and
 * type are swapped, so the edge record needs no update. The axis fix prepares copies, writes them
 * to the surface after its checks, then passes the shared edge on for refitting. The conversion
 * retypes two mutual constraint entries and delegates to the type-4 solver.
 */
#include "brep/solvers/srev_edge_fixes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brep/check/sewing_debug.h"
#include "brep/check/surface_reversal.h"
#include "brep/faces/edge_uv_curves.h"
#include "brep/fixer/curve_end_trim.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/srev_iso_refit.h"
#include "brep/solvers/srev_type4.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/conic_constructions.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_pcurves.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

const double kTwoPi = 6.28318530717958647692;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A non-null result guarantees an axis and a generator with a curve, which is why callers
// dereference srev->curve->curve without testing it again.
gco::srevolution* srev_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->header == nullptr || s->header->type != GCO_SREVOLUTION ||
      s->record == nullptr)
    return nullptr;
  auto* r = static_cast<gco::srevolution*>(s->record);
  if (r->axis == nullptr || r->curve == nullptr || r->curve->curve == nullptr) return nullptr;
  return r;
}

gco::vertex* vertex_record(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->header == nullptr || s->header->type != GCO_VERTEX) return nullptr;
  return static_cast<gco::vertex*>(s->record);
}

// The two points of a string of one two-point section, or -1.
int two_point_string(const gco::string* s, double P[6]) {
  if (s == nullptr || s->nsections != 1 || s->sections == nullptr ||
      s->sections[0].npoints != 2 || s->sections[0].points == nullptr)
    return -1;
  for (int i = 0; i < 6; ++i) P[i] = s->sections[0].points[i];
  return 0;
}

// Foot of p on the line (A, unit a): axial parameter and distance.
void axis_foot(const double* A, const double* a, const double* p, double* foot, double* s,
               double* d) {
  project_point_on_line_vec(A, a, p, 3, foot, s, d);
}

void free_curve_record(void** rec, int type) {
  if (type == GCO_CONIC) free_conic(reinterpret_cast<gco::conic**>(rec));
  if (type == GCO_STRING) free_string(reinterpret_cast<gco::string**>(rec));
  if (type == GCO_PCURVE) free_pcurve(reinterpret_cast<gco::pcurve**>(rec));
}

void dump_curve_record(const void* rec, int type) {
  if (type == GCO_CONIC) dump_gco_conic(static_cast<const gco::conic*>(rec));
  if (type == GCO_STRING) dump_gco_string(static_cast<const gco::string*>(rec));
  if (type == GCO_PCURVE) dump_gco_pcurve(static_cast<const gco::pcurve*>(rec));
}

// N replaces the curve record of slot cs (the old one freed by its kind).
void store_curve(gco_slot* cs, void* N, int ntype) {
  // The old record is freed by the type still in the header, so the free must come before the type
  // is overwritten. The slot owns N from here on; callers free N themselves only on paths that
  // never reach this call.
  void* old = cs->record;
  free_curve_record(&old, cs->header->type);
  cs->record = N;
  cs->header->type = ntype;
}

// The section of the cone or cylinder S through the conic C's centre moved onto the axis and
// the two vertex positions, framed like C and trimmed to the vertices. [out] *out. 0 or -1
// (nothing made).
int refit_srev_line_conic(const gco::srevolution* S, const gco::conic* C, const double* P0,
                          const double* P1, gco::conic** out) {
  double Z[3], x[3], y[3], n[3], A[6], a[3];
  mat3_mult_vec_axes(C->vertex, &C->orient[0][0], Z, x, y, n);
  if (get_line_direction(S->axis, A, a) != 0) return -1;
  // The centre of an oblique section of a cone does not lie on the axis, so the old centre is
  // dropped onto the axis at height h. That axis point and the two vertices are the three points
  // that fix the cutting plane.
  const double w[3] = {Z[0] - A[0], Z[1] - A[1], Z[2] - A[2]};
  const double h = dot3(w, a);
  double Zp[3];
  for (int i = 0; i < 3; ++i) Zp[i] = A[i] + h * a[i];
  gco::plane* pl = nullptr;
  if (plane_from_3_points(Zp, P0, P1, &pl) != 0) {
    // Collinear: the plane through the projected centre holding the start vertex and the
    // conic's own second axis.
    const double t[3] = {P0[0] - Zp[0], P0[1] - Zp[1], P0[2] - Zp[2]};
    double u[3], q[3];
    // u is the plane normal, taken from t and y, or from x and t when t runs along y. With t =
    // (10,0,0) and y = (0,1,0), u is (0,0,1) and q is (0,-1,0), so the third point lies off the
    // line of the vertices and the plane holds both t and y. This case arises when the vertices
    // face each other across the axis, as (10,0,5) and (-10,0,5) do around (0,0,5).
    if (vec_unit_cross(t, y, u, 1e-9) != 0 && vec_unit_cross(x, t, u, 1e-9) != 0) return -1;
    if (vec_unit_cross(t, u, q, 1e-9) != 0) return -1;
    const double third[3] = {Zp[0] + q[0], Zp[1] + q[1], Zp[2] + q[2]};
    if (plane_from_3_points(Zp, P0, third, &pl) != 0) return -1;
  }
  const double pn[3] = {pl->a, pl->b, pl->c};
  // The order of the three points decides which way the plane normal points, so it is turned to
  // the side of the old conic's normal before the section is made.
  if (dot3(pn, n) < 0.0) reverse_plane(pl);
  gco::conic* sec = nullptr;
  const int rc = intersect_srev_line_plane(S, pl, &sec);
  free_plane(&pl);
  if (rc != 0 || sec == nullptr) return -1;
  // Frame turned like C's; the local centre turns with the negated columns so that the
  // section stays where it is.
  const double xs[3] = {sec->orient[0][0], sec->orient[1][0], sec->orient[2][0]};
  const double ns[3] = {sec->orient[0][2], sec->orient[1][2], sec->orient[2][2]};
  const bool fx = dot3(x, xs) < 0.0, fn = dot3(n, ns) < 0.0;
  // Columns are negated in pairs, because a single negation would make the frame left-handed.
  // Flipping x and n is a half turn about y, x and y a half turn about n, and y and n a half turn
  // about x.
  int flip[2] = {-1, -1};
  if (fx && fn) {
    flip[0] = 0;
    flip[1] = 2;
  } else if (fx) {
    flip[0] = 0;
    flip[1] = 1;
  } else if (fn) {
    flip[0] = 1;
    flip[1] = 2;
  }
  for (const int col : flip) {
    if (col < 0) continue;
    for (int i = 0; i < 3; ++i) sec->orient[i][col] = -sec->orient[i][col];
    sec->vertex[col] = -sec->vertex[col];
  }
  double F[3], s = 0.0, e = 0.0, d = 0.0;
  if (project_point_to_curve_record(sec, GCO_CONIC, P0, F, &s, &d) != 0 ||
      project_point_to_curve_record(sec, GCO_CONIC, P1, F, &e, &d) != 0) {
    free_conic(&sec);
    return -1;
  }
  // The arc has to run upwards from start to end. If the start projects to 5.5 and the end to 0.8,
  // the end becomes about 7.083 and the arc passes through the zero angle.
  if (s > e) e += kTwoPi;
  sec->start_angle = s;
  sec->end_angle = e;
  *out = sec;
  return 0;
}

}  // namespace

// Works in a fixed order: classify the edge while its old curve is intact, move the vertices, take
// the start direction from the old curve, then build and store the replacement. Each new curve is
// finished and trimmed before it is stored, so a failed build leaves the old one in the slot.
int fix_srev_type12_curve(gco_block* block, int S, int E, std::vector<edge_data>* edges,
                          std::vector<vertex_data>* vertices, double tol) {
  if (block == nullptr || edges == nullptr || vertices == nullptr) return -1;
  if (E < 0 || E >= static_cast<int>(edges->size())) return -1;
  gco::srevolution* srev = srev_at(block, S);
  if (srev == nullptr) return -1;
  const edge_data& ed = (*edges)[E];
  gco_slot* es = gco_slot_at(block, ed.edge);
  if (es == nullptr || es->header == nullptr || es->header->type != GCO_EDGE) return -1;
  const int C = static_cast<gco::edge*>(es->record)->curvid;
  gco_slot* cs = gco_slot_at(block, C);
  if (cs == nullptr || cs->header == nullptr || cs->record == nullptr) return -1;
  const int ctyp = cs->header->type;
  const int gtype = srev->curve->curve_type;
  // The edge stores one iso value for each of its two surfaces; this picks the one belonging to S.
  // It is passed by address to the vertex shift, and the value held after that call selects the
  // iso curve further down.
  double w = ed.surf1 == S ? ed.iso1 : ed.iso2;

  // 1. How the edge lies on S.
  int k = 0;
  // k is 1 for a circle about the axis, 2 for the generator turned to some angle and 0 for
  // neither. A straight edge on a surface with a straight generator counts as that generator.
  if (ctyp == GCO_STRING) {
    k = gtype == GCO_STRING ? 2 : 0;
  } else if (ctyp == GCO_CONIC) {
    double A[6], a[3];
    if (get_line_direction(srev->axis, A, a) != 0) return -1;
    const auto* cc = static_cast<const gco::conic*>(cs->record);
    double Z[3], x[3], y[3], n[3];
    mat3_mult_vec_axes(cc->vertex, &cc->orient[0][0], Z, x, y, n);
    // The absolute value accepts a conic normal pointing either way along the axis. The limit of
    // 1e-7 on the cosine corresponds to a tilt of about 0.00045 radians.
    if (std::fabs(std::fabs(dot3(n, a)) - 1.0) < 1e-7) {
      k = 1;
    } else if (gtype == GCO_CONIC) {
      // The edge is the generator turned to another angle when both circles sit alike.
      const auto* gc = static_cast<const gco::conic*>(srev->curve->curve);
      double Zg[3], xg[3], yg[3], ng[3], f[3], s1 = 0.0, d1 = 0.0, s2 = 0.0, d2 = 0.0;
      mat3_mult_vec_axes(gc->vertex, &gc->orient[0][0], Zg, xg, yg, ng);
      // Turning about the axis keeps a circle's axial position, its centre's distance from the
      // axis and its size, so these three are compared and the angle is not. A generator centred
      // at axial 5 and distance 20 with hmajor 3 matches an edge conic with 5.00005, 20 and 3, as
      // each difference is below 1e-4.
      if (project_point_to_string(srev->axis, Z, f, &s1, &d1) == 0 &&
          project_point_to_string(srev->axis, Zg, f, &s2, &d2) == 0 &&
          std::fabs(s1 - s2) < 1e-4 && std::fabs(d1 - d2) < 1e-4 &&
          std::fabs(cc->hmajor - gc->hmajor) < 1e-4)
        k = 2;
    }
  } else if (ctyp == GCO_PCURVE) {
    // The form is read from the same side of the edge as the iso value. Values outside the two
    // groups below leave k at 0.
    const int form = ed.surf1 == S ? ed.form1 : ed.form2;
    if (form == 1 || form == 2 || form == 5) k = 1;
    if (form == 3 || form == 4 || form == 6) k = 2;
  }

  // 2. The vertices along the iso line.
  if (shift_edge_vertices_iso(block, S, E, k, &w, "srev type1/2", edges, vertices) != 0)
    return -1;

  // 3. The new ends and the edge's direction at its start.
  if (fix_debug) progress_debug("srev type1/2 curve %d fix\n", C);
  // Read after the shift, so ends holds the moved positions that the new curve must meet.
  const gco::vertex* v0 = vertex_record(block, (*vertices)[ed.start].vertex);
  const gco::vertex* v1 = vertex_record(block, (*vertices)[ed.end].vertex);
  if (v0 == nullptr || v1 == nullptr) return -1;
  const double ends[6] = {v0->org[0], v0->org[1], v0->org[2], v1->org[0], v1->org[1], v1->org[2]};
  double T[3];
  {
    // The curve slot still holds the old curve here, so the direction comes from the old curve at
    // the point nearest the moved start. It has to be taken before the curve is replaced. The ends
    // alone are not enough for the trim: two points on a circle bound two arcs, and T tells which
    // way the edge leaves its start.
    double foot[3], t = 0.0, d = 0.0, out[6];
    if (project_point_to_curve(block, C, ends, foot, &t, &d) != 0 ||
        eval_gco_curve_tangents(block, C, 1, &t, 0, out) != 0) {
      if (fix_debug) progress_debug("Error processing of type1s edge  start tangent\n");
      return -1;
    }
    for (int i = 0; i < 3; ++i) T[i] = out[3 + i];
  }

  // 4. The new curve by the old one's kind.
  if (ctyp == GCO_STRING)
    return set_string_end_points(static_cast<gco::string*>(cs->record), ends, T) == 0 ? 0 : -1;
  // The iso value is taken afresh from the second surface parameter of the moved start vertex, and
  // w is not used on this branch.
  if (ctyp == GCO_PCURVE && k == 2) {
    double r[9], uv[2];
    if (project_point_to_surface(ends, block, S, 1e-10, 0, 1, r, uv) != 0) return 0;
    int ntype = 0;
    void* N = nullptr;
    if (srev_iso_curve(srev, 2, uv[1], 0, &ntype, &N) != 0 || N == nullptr) return -1;
    if (ntype != GCO_PCURVE && fix_debug)
      progress_debug("curve type change in srev type1/2 iso curve type\n");
    if (trim_iso_curve_to_points(N, ntype, ends, T) != 0) {
      free_curve_record(&N, ntype);
      return -1;
    }
    store_curve(cs, N, ntype);
    return 0;
  }
  // A pcurve with k equal to 1 comes through here as well, since the branch above takes k equal to
  // 2 alone.
  if (ctyp == GCO_PCURVE) {
    // Along no iso line: through S's parameter space.
    gco::pcurve* uvc = nullptr;
    gco::pcurve* N = nullptr;
    double uends[6];
    // The old curve is carried into the parameter space of the changed surface and back to 3D,
    // which puts it on that surface. The two stages get 0.1 and 0.25 of the fix tolerance: for a
    // tol of 0.01 that is 0.001 and 0.0025, together still below tol. The parameter curve is an
    // intermediate and is freed whether or not the second stage works.
    int rc = create_edge_curve_uv(block, S, C, 1, 0.1 * tol, uends, &uvc);
    if (rc == 0) rc = uv_curve_to_3d_pcurve(uvc, gco_slot_at(block, S), 0.25 * tol, &N);
    if (uvc != nullptr) free_pcurve(&uvc);
    if (rc == 0 && (N == nullptr || trim_iso_curve_to_points(N, GCO_PCURVE, ends, T) != 0))
      rc = -1;
    if (rc != 0) {
      if (N != nullptr) free_pcurve(&N);
      progress_debug("Error in processing for srev type1/2 curve %d non iso pcurve\n", C);
      return -1;
    }
    store_curve(cs, N, GCO_PCURVE);
    return 0;
  }
  if (ctyp != GCO_CONIC) return -1;
  const auto* cc = static_cast<const gco::conic*>(cs->record);
  // A conic along no iso line can be rebuilt only as a plane section of a straight-generator
  // surface, and only for types 'a' and 'e'. Any other combination is reported and refused, with
  // the vertices already moved.
  if (k == 0) {
    gco::conic* sec = nullptr;
    if (gtype == GCO_STRING && (cc->type == 'a' || cc->type == 'e') &&
        refit_srev_line_conic(srev, cc, ends, ends + 3, &sec) == 0) {
      store_curve(cs, sec, GCO_CONIC);
      return 0;
    }
    progress_error("Error in support for srev type1/2 non iso conic curve\n");
    return -1;
  }
  int ntype = 0;
  void* N = nullptr;
  if (srev_iso_curve(srev, k, w, 0, &ntype, &N) != 0 || N == nullptr) return -1;
  if (trim_iso_curve_to_points(N, ntype, ends, T) != 0) {
    free_curve_record(&N, ntype);
    return -1;
  }
  // The dump has to precede store_curve, which frees the record cc points to.
  if (fix_debug) {
    progress_debug("srev type 1/2 iso u edge original conic :-\n");
    dump_gco_conic(cc);
    if (ntype == GCO_CONIC || ntype == GCO_STRING || ntype == GCO_PCURVE) {
      progress_debug("srev type 1/2 iso u edge modified curve :-\n");
      dump_curve_record(N, ntype);
    } else {
      progress_debug("Error in type1s edge - type %d\n", ntype);
    }
  }
  store_curve(cs, N, ntype);
  return 0;
}

// Everything up to the creation of the new axis string works on local copies, so each earlier
// return of -1 leaves the surface record as it was. Past that point the surface is changed, and a
// failing edge refit does not undo it.
int fix_srev_type4v_axis(gco_block* block, int face, constraint_table* table, int S, int item,
                         std::vector<face_data>* faces, std::vector<edge_data>* edges,
                         std::vector<vertex_data>* vertices) {
  if (block == nullptr || table == nullptr || faces == nullptr || edges == nullptr ||
      vertices == nullptr)
    return -1;
  if (face < 0 || face >= static_cast<int>(table->size())) return -1;
  const constraint_set& set = (*table)[face];
  if (item < 0 || item >= set.nconstraint || item >= static_cast<int>(set.constraints.size()))
    return -1;
  const constraint_entry& ce = set.constraints[item];
  gco::srevolution* srev = srev_at(block, S);
  gco::srevolution* other = srev_at(block, ce.surf_gco_id);
  if (ce.iso_type != 2 || srev == nullptr || other == nullptr) return -1;

  // 1. This axis turned about its midpoint to be parallel to the neighbour's (on a copy).
  double P[6], a[3], Q[6], b[3];
  if (get_line_direction(srev->axis, P, a) != 0 || get_line_direction(other->axis, Q, b) != 0)
    return -1;
  // An axis has no preferred sense, so b is flipped to the side of a. The turn then stays within
  // 90 degrees and the ends of the axis keep their order.
  if (dot3(a, b) < 0.0)
    for (int i = 0; i < 3; ++i) b[i] = -b[i];
  double M[3], NP[6];
  for (int i = 0; i < 3; ++i) M[i] = 0.5 * (P[i] + P[3 + i]);
  bool moved = false;
  for (int j = 0; j < 2; ++j) {
    // Each end goes to its foot on the line through the midpoint M along b. For an axis from
    // (0,0,0) to (0,0,10) and b = (0,0.6,0.8), s is -4 and 4, giving (0,-2.4,1.8) and (0,2.4,8.2);
    // the length becomes 8, the old length times the cosine of the turn.
    const double w[3] = {P[3 * j] - M[0], P[3 * j + 1] - M[1], P[3 * j + 2] - M[2]};
    const double s = dot3(w, b);
    for (int i = 0; i < 3; ++i) {
      NP[3 * j + i] = M[i] + s * b[i];
      if (std::fabs(NP[3 * j + i] - P[3 * j + i]) > 1e-9) moved = true;
    }
  }
  if (moved && fix_debug) {
    progress_debug("srev type4v original axis \n");
    progress_debug("%-.9f %-.9f %-.9f, %-.9f %-.9f %-.9f\n", P[0], P[1], P[2], P[3], P[4], P[5]);
    progress_debug("srev type4 modded axis \n");
    progress_debug("%-.9f %-.9f %-.9f, %-.9f %-.9f %-.9f\n", NP[0], NP[1], NP[2], NP[3], NP[4],
                   NP[5]);
  }

  // 2. The one edge shared with the neighbour.
  if (face >= static_cast<int>(faces->size())) return -1;
  const face_data& fd = (*faces)[face];
  int found = -1, nfound = 0;
  for (int j = 0; j < fd.nreal && j < static_cast<int>(fd.list.size()); ++j) {
    const int ei = fd.list[j];
    if (ei < 0 || ei >= static_cast<int>(edges->size())) continue;
    const edge_data& e = (*edges)[ei];
    // Selects the edges whose other surface is the neighbour. Just one is allowed, because the
    // configuration below is judged from the start vertex of a single edge.
    if ((e.surf1 == S ? e.surf2 : e.surf1) != ce.surf_gco_id) continue;
    if (nfound++ == 0) found = ei;
  }
  if (nfound != 1) {
    if (fix_debug)
      progress_debug(nfound == 0 ? "Error in srev4v edge identification\n"
                                 : "Error in srev4v multiple edge identification\n");
    return -1;
  }
  const edge_data& ed = (*edges)[found];
  const double x = ed.surf1 == S ? ed.iso1 : ed.iso2;

  // 3. Where the start vertex lies against the two axes.
  if (ed.start < 0 || ed.start >= static_cast<int>(vertices->size())) return -1;
  const gco::vertex* V = vertex_record(block, (*vertices)[ed.start].vertex);
  if (V == nullptr) return -1;
  double foot[3], G[3], s = 0.0, J = 0.0, K = 0.0, I = 0.0;
  axis_foot(NP, b, V->org, foot, &s, &J);
  axis_foot(Q, b, V->org, G, &s, &K);
  axis_foot(NP, b, G, foot, &s, &I);
  int L = -1;
  if (I > J && I > K)
    L = 0;
  else if (J < K && I < K)
    L = 1;
  else if (J > K && I < J)
    L = 2;
  if (L < 0) {
    if (fix_debug) progress_debug("Error in srev4v mutuality check\n");
    return -1;
  }

  // 4. A straight generator moved radially to the neighbour's radii (on a copy).
  if (srev->curve->curve_type != other->curve->curve_type) return -1;
  // Stays null when the generator needs no replacement, as for conic and pcurve generators; the
  // surface then receives the new axis alone.
  gco::generator* ngen = nullptr;
  if (srev->curve->curve_type == GCO_CONIC) {
    if (fix_debug) progress_debug("Srev type4v conic iso v required\n");
  } else if (srev->curve->curve_type == GCO_PCURVE) {
    if (fix_debug) progress_debug("Srev type4v pcurve iso v required\n");
  } else if (srev->curve->curve_type == GCO_STRING) {
    double X[6], Y[6];
    if (two_point_string(static_cast<const gco::string*>(srev->curve->curve), X) != 0 ||
        two_point_string(static_cast<const gco::string*>(other->curve->curve), Y) != 0)
      return -1;
    // For each end of the neighbour's generator, r is its radius about the neighbour's axis, sj
    // the position of its foot along the new axis and o the distance between the axes there.
    double r[2], sj[2], o[2];
    for (int j = 0; j < 2; ++j) {
      double Gj[3], t = 0.0;
      axis_foot(Q, b, Y + 3 * j, Gj, &t, &r[j]);
      axis_foot(NP, b, Gj, foot, &sj[j], &o[j]);
    }
    // The interpolation below divides by this axial span. When it is under 1e-4 the generator is
    // kept as it is.
    if (std::fabs(sj[1] - sj[0]) >= 1e-4) {
      // Parallel axes are equally far apart at both ends, so a difference here means the turned
      // axis did not come out parallel.
      if (std::fabs(o[0] - o[1]) > 1e-11) {
        if (fix_debug) progress_debug("Error in srev4v axis fix\n");
        return -1;
      }
      double q[2];
      // Converts the neighbour's radius into the radius this surface needs to touch it. With axes
      // 30 apart and r = 10, case 0 gives 20 and case 2 gives 40; with axes 10 apart and r = 30,
      // case 1 gives 20.
      for (int j = 0; j < 2; ++j) q[j] = L == 0 ? o[j] - r[j] : L == 1 ? r[j] - o[j] : o[j] + r[j];
      double NX[6];
      for (int j = 0; j < 2; ++j) {
        double F[3], sx = 0.0, d = 0.0;
        axis_foot(NP, b, X + 3 * j, F, &sx, &d);
        // R is read off the straight line through the two required radii, extended past its ends
        // where this generator is longer. With sj 0 and 10 and q 20 and 25, a point at sx = 4 gets
        // 22 and one at sx = 12 gets 26.
        const double R = q[0] + (sx - sj[0]) * (q[1] - q[0]) / (sj[1] - sj[0]);
        // The point slides along its own radius, so its axial position and its angle about the
        // axis are kept. A point on the axis has no radial direction and stays where it is.
        for (int i = 0; i < 3; ++i)
          NX[3 * j + i] = d > 1e-12 ? F[i] + (X[3 * j + i] - F[i]) * R / d : X[3 * j + i];
        if (std::fabs(R - d) > 1e-9 && fix_debug) {
          progress_debug("srev type4v iso v orig string pt %d %.9f %.9f %.9f\n", j, X[3 * j],
                         X[3 * j + 1], X[3 * j + 2]);
          progress_debug("srev type4v iso v new  string pt %.9f %.9f %.9f\n", NX[3 * j],
                         NX[3 * j + 1], NX[3 * j + 2]);
        }
      }
      gco::string* ns = create_string({{302, 2, NX}});
      if (ns == nullptr) return -1;
      void* nsv = ns;
      ngen = create_generator(1200, GCO_STRING, &nsv);
      free_string(&ns);
      if (ngen == nullptr || ngen->curve == nullptr) {
        if (ngen != nullptr) free_generator(&ngen);
        return -1;
      }
    }
  } else {
    return -1;
  }

  // The surface changes as one record: axis and generator together.
  gco::string* naxis = create_string({{302, 2, NP}});
  if (naxis == nullptr) {
    if (ngen != nullptr) free_generator(&ngen);
    return -1;
  }
  // First write to the surface. All allocations have succeeded by now, so the axis and the
  // generator cannot end up replaced one without the other.
  free_string(&srev->axis);
  srev->axis = naxis;
  if (ngen != nullptr) {
    free_generator(&srev->curve);
    srev->curve = ngen;
  }
  // Cached data made for the old axis and generator must be gone before the edge refit reads the
  // surface.
  if (srev->cache != nullptr) free_srevolution_cache(&srev->cache);

  // 5. The shared edge re-fitted.
  if (fix_srev_type4v_curve(block, S, found, x, edges, vertices) != 0) {
    if (fix_debug) progress_debug("Error in refix of srev type4v edge %d\n", ed.edge);
    return -1;
  }
  return 0;
}

// Applies in one direction only: S must have the straight generator and the neighbour the conic
// one. All checks, including the search for the entry pointing back, come before the first write
// to the table.
int convert_srev_type10_to_type4(gco_block* block, int face, constraint_table* table, int S,
                                 int count, const int* items, std::vector<face_data>* faces,
                                 std::vector<edge_data>* edges,
                                 std::vector<vertex_data>* vertices) {
  if (block == nullptr || table == nullptr || items == nullptr || count != 1) return -1;
  if (face < 0 || face >= static_cast<int>(table->size())) return -1;
  constraint_set& set = (*table)[face];
  const int item = items[0];
  if (item < 0 || item >= set.nconstraint || item >= static_cast<int>(set.constraints.size()))
    return -1;
  constraint_entry& ce = set.constraints[item];
  const gco::srevolution* srev = srev_at(block, S);
  const gco::srevolution* other = srev_at(block, ce.surf_gco_id);
  if (ce.type != 10 || srev == nullptr || other == nullptr ||
      srev->curve->curve_type != GCO_STRING || other->curve->curve_type != GCO_CONIC)
    return -1;
  if (ce.face_id < 0 || ce.face_id >= static_cast<int>(table->size())) return -1;
  constraint_set& oset = (*table)[ce.face_id];
  const int n = std::min(oset.nconstraint, static_cast<int>(oset.constraints.size()));
  for (int j = 0; j < n; ++j) {
    constraint_entry& back = oset.constraints[j];
    // The first type-10 entry that names this face is taken as the counterpart; later ones are not
    // looked at.
    if (back.type != 10 || back.face_id != face) continue;
    // Both sides are retyped before the solver runs, because it is handed the table and the item
    // index and so meets the entry as type 4. The types stay 4 whatever the solver returns.
    back.type = 4;
    ce.type = 4;
    return srev_solver_type4(block, face, table, S, item, faces, edges, vertices);
  }
  return -1;
}
