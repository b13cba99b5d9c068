/*
 * Refits a tcylinder whose generator is an arc so that it touches two settled neighbours at once.
 * Each solver builds the new direction, centre and, in one case, radius on a copy, commits it, and
 * passes one touch point per neighbour to touch_edges, which lays the shared edges on the lines
 * through those points along the new direction. With plane neighbours the centre comes from two
 * linear distance equations; with tcylinder neighbours it is sought in the section square to the
 * direction, where the neighbours become circles or lines. Edges are moved after the commit, so a
 * failure there returns -1 with the surface changed.
 */
#include "brep/solvers/tcyl_two_constraint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brep/check/sewing_debug.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/tcyl_conventions.h"
#include "brep/solvers/tcyl_line_shift.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(dot3(d, d));
}

// First two points of a string's first section, or -1.
int string_first_points(const gco::string* s, double P[3], double Q[3]) {
  if (s == nullptr || s->nsections < 1 || s->sections == nullptr ||
      s->sections[0].npoints < 2 || s->sections[0].points == nullptr)
    return -1;
  for (int i = 0; i < 3; ++i) {
    P[i] = s->sections[0].points[i];
    Q[i] = s->sections[0].points[3 + i];
  }
  return 0;
}

// The plane (point, unit normal) of a 2xtype6 neighbour: a plane entity, or a tcylinder with
// a string generator (the plane of its generator line and its direction). 0; 1 for another
// kind of neighbour; -1 when a vector fails.
int neighbour_plane(gco_block* block, int id, double P[3], double n[3]) {
  if (const gco::plane* pl = solver_plane(block, id)) {
    for (int i = 0; i < 3; ++i) P[i] = pl->org[i];
    // The sign of the normal is left as it falls; tcyl_solver_2xtype6 turns it towards the arc's
    // centre afterwards.
    return vec_unit_cross(pl->uvec, pl->vvec, n, 1e-4) == 0 ? 0 : -1;
  }
  gco::tcylinder* t = solver_tcyl(block, id);
  if (t == nullptr || t->curve->curve_type != GCO_STRING) return 1;
  double Q[3], g[3], d[3], a = 0.0, b = 0.0;
  if (string_first_points(static_cast<const gco::string*>(t->curve->curve), P, Q) != 0 ||
      get_tcyl_axis(t, d, &a, &b) != 0)
    return -1;
  for (int i = 0; i < 3; ++i) g[i] = Q[i] - P[i];
  // The cross product fails when the generator line runs along the direction, since the two then
  // span no plane.
  return vec_unit_cross(g, d, n, 1e-4) == 0 ? 0 : -1;
}

// The arc of S's generator in the work copy, checked; debug lines name the solver.
gco::conic* fillet_arc(tcyl_change* ch, const char* solver) {
  gco::generator* g = ch->work->curve;
  if (g->curve_type != GCO_CONIC) {
    if (fix_debug) progress_debug("%s other than tcyl conic required\n", solver);
    return nullptr;
  }
  auto* c = static_cast<gco::conic*>(g->curve);
  // A true ellipse must not pass: place_arc writes one radius into both half-axes, and every touch
  // point is taken at that radius from the centre.
  if (c->type != 'a') {
    if (fix_debug) progress_debug("%s other than tcyl conic arc required\n", solver);
    return nullptr;
  }
  return c;
}

// The circle's normal z turned onto d' (signed like z) and its x, y axes squared to it.
int square_circle_frame(const double dp[3], double x[3], double y[3], double z[3],
                        const char* solver) {
  const double w = dot3(dp, z);
  // The limit 1e-4 on the cosine allows a tilt of about 0.8 degrees between the arc's normal and
  // the new direction. A larger one is refused instead of being turned.
  if (std::fabs(std::fabs(w) - 1.0) > 1e-4) {
    if (fix_debug) progress_debug("%s conic orient mismatch required\n", solver);
    return -1;
  }
  const double s = w > 0.0 ? 1.0 : -1.0;
  for (int i = 0; i < 3; ++i) z[i] = s * dp[i];
  // y is rebuilt from the new z and the old x, then x from y and z. x thus moves as little as
  // possible, and the arc's start and end angles, which count from it, keep their meaning.
  if (vec_unit_cross(z, x, y, 1e-4) != 0 || vec_unit_cross(y, z, x, 1e-4) != 0) {
    if (fix_debug) progress_debug("%s conic vector processing error\n", solver);
    return -1;
  }
  return 0;
}

// Arc stored with centre C and frame x, y and the radius R (both half-axes of an arc).
int place_arc(gco::conic* c, const double C[3], const double x[3], const double y[3], double R) {
  if (set_conic_frame(c, C, x, y) != 0) return -1;
  c->hmajor = R;
  c->hminor = R;
  return 0;
}

// Each neighbour's edges onto its touch ruling; messages by solver.
int touch_edges(gco_block* block, int face, int S, const int nb[2], const double T[2][3],
                const double dp[3], std::vector<face_data>* faces, std::vector<edge_data>* edges,
                std::vector<vertex_data>* vertices, bool fillet4) {
  // Failures are collected, so the second neighbour's edges are still handled when the first has
  // none or one of its edges fails.
  int result = 0;
  for (int k = 0; k < 2; ++k) {
    std::vector<int> found;
    if (constraint_edges(faces, face, edges, S, nb[k], &found) == 0) {
      if (fillet4) {
        // This edge number serves the message alone: it is the last of the face's nreal edges, or
        // -1 when the counts or the index are out of range.
        int last = -1;
        const face_data& fd = (*faces)[face];
        if (fd.nreal > 0 && fd.nreal <= (int)fd.list.size()) {
          const int ei = fd.list[fd.nreal - 1];
          if (ei >= 0 && ei < (int)edges->size()) last = (*edges)[ei].edge;
        }
        progress_error("Error in location of tcyl 2xtype4 constraint edge %d\n", last);
      } else {
        progress_error("Error in location of srev 2xtype5 constraint edge\n");
      }
      result = -1;
      continue;
    }
    for (const int E : found) {
      if (tcyl_2x_shift(block, E, T[k], dp, edges, vertices, fillet4 ? "type4" : "type6") == 0)
        continue;
      if (fillet4)
        progress_error("Error in refix of tcyl 2xtype4 edge %d\n", (*edges)[E].edge);
      else
        progress_error("Error in refix of srev 2xtype5 edge %d\n", (*edges)[E].edge);
      result = -1;
    }
  }
  return result;
}

void log_conic_line(const char* head, const double C[3], const double z[3]) {
  if (fix_debug)
    progress_debug("%s%-.8f %-.8f %-.8f, %-.8f %-.8f %-8.f\n", head, C[0], C[1], C[2], z[0], z[1],
                   z[2]);
}

// A 2xtype4 neighbour in the section plane through C square to d'.
struct section_curve {
  bool arc = false;
  double Ck[3] = {0, 0, 0}, Rk = 0.0;             // arc: centre in the plane, radius
  double L0[3] = {0, 0, 0}, L1[3] = {0, 0, 0};    // line: its points in the plane
  double m[3] = {0, 0, 0}, dir[3] = {0, 0, 0};    // line: normal in the plane, direction
  // Positive when C lies on the side m points to, so C = T + delta * m.
  double delta = 0.0;                             // line: signed distance of C
  // For a line, s is the sign of delta. For an arc, +1 means the circles touch from outside
  // (centres R + Rk apart) and -1 that one lies inside the other (centres |R - Rk| apart).
  double s = 1.0;
  // Touch point on the neighbour; the shared edges go through it along the new direction.
  double T[3] = {0, 0, 0};
  // Set when the neighbour is already tangent within fix_tol.
  bool touched = false;
};

void into_section(const double C[3], const double dp[3], double X[3]) {
  const double w[3] = {X[0] - C[0], X[1] - C[1], X[2] - C[2]};
  // dp has to be a unit vector. With C at the origin and dp = (0,0,1), the point (3,4,7) has h = 7
  // and becomes (3,4,0).
  const double h = dot3(w, dp);
  for (int i = 0; i < 3; ++i) X[i] -= h * dp[i];
}

// Touch point of the arc neighbour seen from centre C with radius R.
int arc_touch(section_curve* k, const double C[3], double R) {
  double u[3] = {k->Ck[0] - C[0], k->Ck[1] - C[1], k->Ck[2] - C[2]};
  if (vec_normalize(u) != 0) return -1;
  // The touch point lies towards the neighbour's centre, except when S's circle sits inside a
  // larger neighbour, where it lies on the far side. With Ck = (0,0), Rk = 5, C = (3,0) and R = 2,
  // u is (-1,0), sg is -1 and T is (5,0), a point of both circles. With R = 5 and Rk = 2 swapped,
  // the neighbour lies inside and sg is +1.
  const double sg = k->s > 0.0 || R > k->Rk ? 1.0 : -1.0;
  for (int i = 0; i < 3; ++i) k->T[i] = C[i] + sg * R * u[i];
  return 0;
}

int section_of(gco::tcylinder* t, const double C[3], const double dp[3], double R,
               double fix_tol, section_curve* k) {
  if (t->curve->curve_type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(t->curve->curve);
    k->arc = true;
    tcyl_conic_frame(c, k->Ck, nullptr, nullptr, nullptr);
    into_section(C, dp, k->Ck);
    k->Rk = c->hmajor;
    const double D = dist3(C, k->Ck);
    // The circles count as touching from outside only when neither centre lies within the other
    // circle. With R = 2 and Rk = 5, D = 6.9 gives s = 1 and a gap of |6.9 - 7| = 0.1, while D =
    // 3.1 gives s = -1 and |3.1 - 3| = 0.1.
    k->s = D > k->Rk && D > R ? 1.0 : -1.0;
    k->touched = std::fabs(D - std::fabs(k->s * R + k->Rk)) <= fix_tol;
    return arc_touch(k, C, R);
  }
  if (string_first_points(static_cast<const gco::string*>(t->curve->curve), k->L0, k->L1) != 0)
    return -1;
  into_section(C, dp, k->L0);
  into_section(C, dp, k->L1);
  const double e[3] = {k->L1[0] - k->L0[0], k->L1[1] - k->L0[1], k->L1[2] - k->L0[2]};
  // Both vectors lie in the section plane: m square to the line, dir along it from L0 to L1. A
  // generator line running along dp shrinks to one point in the section, and the cross product
  // refuses it.
  if (vec_unit_cross(dp, e, k->m, 1e-4) != 0 || vec_unit_cross(k->m, dp, k->dir, 1e-4) != 0) {
    if (fix_debug) progress_debug("2xtype4 string vector processing error\n");
    return -1;
  }
  const double w[3] = {C[0] - k->L0[0], C[1] - k->L0[1], C[2] - k->L0[2]};
  k->delta = dot3(w, k->m);
  k->s = k->delta > 0.0 ? 1.0 : -1.0;
  // Stepping back by the signed distance gives the foot of the perpendicular from C, which is on
  // the line whichever way m points.
  for (int i = 0; i < 3; ++i) k->T[i] = C[i] - k->delta * k->m[i];
  k->touched = std::fabs(std::fabs(k->delta) - R) <= fix_tol;
  return 0;
}

// Offset curve of a neighbour at distance R towards the centre, in the frame x, y: a full
// circle about an arc's centre, or the line moved by R towards C. Null on failure.
void* offset_curve(const section_curve& k, double R, const double x[3], const double y[3],
                   int* type) {
  if (k.arc) {
    double xd[3] = {x[0], x[1], x[2]}, yd[3] = {y[0], y[1], y[2]}, local[3], m[9];
    if (build_axis_system(k.Ck, xd, yd, local, m) != 0) return nullptr;
    // This is where a circle of radius R can have its centre and still touch the neighbour. Rk = 5
    // and R = 2 give a circle of radius 7 when touching from outside and 3 from inside.
    const double r = k.s > 0.0 ? k.Rk + R : std::fabs(R - k.Rk);
    *type = GCO_CONIC;
    return create_conic(200, local, r, 0.0, 6.28318, m);
  }
  double pts[6];
  for (int i = 0; i < 3; ++i) {
    // s * m points from the line to the side C is on, so the offset line is the one on C's side.
    // Each of its points is R away from the neighbour.
    pts[i] = k.L0[i] + k.s * R * k.m[i];
    pts[3 + i] = k.L1[i] + k.s * R * k.m[i];
  }
  *type = GCO_STRING;
  return create_string({{303, 2, pts}, {304, 0, nullptr}});
}

void free_offset(void* c, int type) {
  // Either offset may have failed, leaving null and a type of 0; without this test such a type
  // would be handled as a string.
  if (c == nullptr) return;
  if (type == GCO_CONIC) {
    auto* cc = static_cast<gco::conic*>(c);
    free_conic(&cc);
  } else {
    auto* s = static_cast<gco::string*>(c);
    free_string(&s);
  }
}

void centre_too_large(int S) {
  if (fix_debug) progress_debug("tcyl %d 2xtype4 centre fix too large\n", S);
}

// The centre search of 2xtype4 (neither neighbour touched yet). [in/out] C; the touch
// points of A and B follow the final centre.
void search_fillet_centre(int S, double C[3], double R, const double x[3], const double y[3],
                          double heal_tol, section_curve k[2]) {
  if (!k[0].arc && !k[1].arc) {
    // Both normals lie in the section plane, so mm near 1 or -1 means parallel lines. The limit
    // 0.001 covers angles up to about 2.6 degrees.
    const double mm = dot3(k[0].m, k[1].m);
    if (std::fabs(std::fabs(mm) - 1.0) < 0.001) {
      // s * m is the direction from a line towards C. When these directions agree for both lines,
      // C is not between them, and C and the touch points stay as they were.
      if (k[0].s * mm * k[1].s >= 0.0) return;  // both lines on one side: nothing to do
      // Between two parallel lines the centre goes to the mid-line, where it is as far
      // from both; a shift along m_A changes the distance to B by |m_A.m_B| as much.
      const double dA = std::fabs(k[0].delta), dB = std::fabs(k[1].delta);
      // With lines y = 0 and y = 1, both normals +y and C at y = 0.4, dA = 0.4 and dB = 0.6 give M
      // = -0.1, and C moves to y = 0.5. R plays no part in this.
      const double M = (dA - dB) / (1.0 + std::fabs(mm));
      if (std::fabs(M) >= heal_tol) {
        centre_too_large(S);
        return;
      }
      for (int i = 0; i < 3; ++i) C[i] -= k[0].s * M * k[0].m[i];
      // The touch points are taken again as feet on the lines, not at distance R, because half the
      // gap between the lines need not equal R.
      for (int j = 0; j < 2; ++j) {
        const double w[3] = {C[0] - k[j].L0[0], C[1] - k[j].L0[1], C[2] - k[j].L0[2]};
        const double dl = dot3(w, k[j].m);
        for (int i = 0; i < 3; ++i) k[j].T[i] = C[i] - dl * k[j].m[i];
      }
      return;
    }
    double X[3], t1 = 0.0, t2 = 0.0, Q0[3], Q1[3];
    // Q0 and Q1 are points on the two offset lines, and the centre that is R from both neighbours
    // is where those lines cross. For the x and y axes as neighbours, C = (2.1, 1.9) and R = 2,
    // the lines y = 2 and x = 2 meet at (2,2), a move of about 0.14 that must stay below heal_tol.
    for (int i = 0; i < 3; ++i) {
      Q0[i] = k[0].T[i] + k[0].s * R * k[0].m[i];
      Q1[i] = k[1].T[i] + k[1].s * R * k[1].m[i];
    }
    if (intersect_lines_3d(Q0, k[0].dir, Q1, k[1].dir, &t1, &t2, X) == 1) {
      if (dist3(C, X) < heal_tol) {
        for (int i = 0; i < 3; ++i) C[i] = X[i];
      } else {
        centre_too_large(S);
      }
    }
    // If C was moved, these points lie on the neighbour lines. If it was not, they are the points
    // of S's own circle that face the lines, so the edges still lie on S.
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) k[j].T[i] = C[i] - k[j].s * R * k[j].m[i];
    return;
  }
  int ta = 0, tb = 0;
  void* oa = offset_curve(k[0], R, x, y, &ta);
  void* ob = offset_curve(k[1], R, x, y, &tb);
  // The search enters with X at the present centre; an offset circle can cross the other curve at
  // two places. If the search fails or goes too far, C stays and the touch points below are taken
  // from it.
  double X[3] = {C[0], C[1], C[2]}, param = 0.0;
  if (oa != nullptr && ob != nullptr &&
      closest_point_curve_curve(oa, ta, ob, tb, X, 1e-4, &param) == 0) {
    if (dist3(C, X) < heal_tol) {
      for (int i = 0; i < 3; ++i) C[i] = X[i];
    } else {
      centre_too_large(S);
    }
  }
  free_offset(oa, ta);
  free_offset(ob, tb);
  for (int j = 0; j < 2; ++j) {
    if (k[j].arc) {
      arc_touch(&k[j], C, R);
    } else {
      for (int i = 0; i < 3; ++i) k[j].T[i] = C[i] - k[j].s * R * k[j].m[i];
    }
  }
}

}  // namespace

int tcyl_2x_shift(gco_block* block, int E, const double P[3], const double V[3],
                  std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                  const char* label) {
  solver_edge_records r;
  if (solver_edge_of(block, E, edges, vertices, &r) != 0) return -1;
  char head[64];
  // The doubled percent sign keeps a %d in the text: the label is filled in now and the vertex
  // number when the line is logged.
  std::snprintf(head, sizeof head, "tcyl 2x%s vertex %%d shift ", label);
  for (int i = 0; i < 2; ++i) {
    vertex_data& vd = (*vertices)[r.ends[i]];
    double* X = r.v[i]->org;
    const double old[3] = {X[0], X[1], X[2]};
    const double w[3] = {X[0] - P[0], X[1] - P[1], X[2] - P[2]};
    // V must be a unit vector, or the foot would be scaled along the line.
    const double s = dot3(w, V);
    double foot[3], off[3];
    for (int k = 0; k < 3; ++k) {
      foot[k] = P[k] + s * V[k];
      off[k] = X[k] - foot[k];
    }
    // What a vertex may do depends on its mark. With 0 it is free and drops square onto the line;
    // with 1 it is already held by one curve and may only go where that curve meets the line; with
    // 2 or more it is not moved, only measured for the debug output.
    if (vd.ctype == 0) {
      for (int k = 0; k < 3; ++k) X[k] = foot[k];
      log_vertex_shift(head, vd.vertex, old, X);
      vd.ctype = 1;
      vd.fix_id1 = r.curve;
      vd.fix_end1 = (double)i;
    } else if (vd.ctype == 1) {
      // The holding curve is replaced by its tangent at the point nearest the vertex, and the
      // vertex goes to the crossing of that tangent with the line. That is exact for a straight
      // curve and close for a bent one when the vertex is near.
      double F[3], t = 0.0, dist = 0.0, ft[6];
      if (project_point_to_curve(block, vd.fix_id1, X, F, &t, &dist) != 0 ||
          eval_gco_curve_tangents(block, vd.fix_id1, 1, &t, 0, ft) != 0) {
        if (fix_debug) progress_debug("tcyl 2x%s vertex %d calc Error\n", label, vd.vertex);
        continue;
      }
      double T[3] = {ft[3], ft[4], ft[5]}, Xc[3], t1 = 0.0, t2 = 0.0;
      // The crossing is used only when the directions differ by more than about 18 degrees (cosine
      // below 0.95). Nearer to parallel, a tiny sideways gap would send the vertex far along the
      // line.
      if (vec_normalize(T) == 0 && std::fabs(1.0 - std::fabs(dot3(T, V))) > 0.05 &&
          intersect_lines_3d(P, V, F, T, &t1, &t2, Xc) == 1) {
        for (int k = 0; k < 3; ++k) X[k] = Xc[k];
        log_vertex_shift(head, vd.vertex, old, X);
      } else if (fix_debug) {
        if (dist < 1e-9)
          progress_debug("tcyl 2x%s vertex %d ok\n", label, vd.vertex);
        else
          progress_debug("tcyl 2x%s vertex %d error %.8f\n", label, vd.vertex, dist);
      }
      // The vertex now counts as held by two curves, even when no crossing was used and it stayed
      // in place, so later calls will not move it.
      vd.ctype = 3;
      vd.fix_id2 = r.curve;
      vd.fix_end2 = (double)i;
    } else if (vd.ctype >= 2 && fix_debug) {
      // off is compared squared, so 1e-17 stands for a distance of about 3e-9.
      if (dot3(off, off) > 1e-17)
        progress_debug("tcyl 2x%s vertex %d error  %-.8f %-.8f %-.8f \n", label, vd.vertex,
                       off[0], off[1], off[2]);
      else
        progress_debug("tcyl 2x%s vertex %d ok\n", label, vd.vertex);
    }
  }
  if (fix_debug) progress_debug("tcyl 2x%s curve %d fix\n", label, r.curve);
  return put_edge_curve_on_line(r.curve_slot, P, V);
}

int tcyl_2xtype6_shift(gco_block* block, int E, const double P[3], const double V[3],
                       std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  return tcyl_2x_shift(block, E, P, V, edges, vertices, "type6");
}

// On entry v is the present unit direction, on success the refined one. The search looks for a
// face to which both neighbour faces have a type 13 constraint and whose plane normal nearly
// equals v; that normal is then the direction.
int find_2xtype6_direction(gco_block* block, constraint_table* table, const int nb_faces[2],
                           double v[3]) {
  if (table == nullptr) return -1;
  for (int k = 0; k < 2; ++k)
    if (nb_faces[k] < 0 || nb_faces[k] >= (int)table->size()) return -1;
  const constraint_set& A = (*table)[nb_faces[0]];
  const constraint_set& B = (*table)[nb_faces[1]];
  bool found = false;
  double first[3] = {0, 0, 0};
  for (int i = 0; i < A.nconstraint && i < (int)A.constraints.size(); ++i) {
    const constraint_entry& a = A.constraints[i];
    if (a.type != 13) continue;
    for (int j = 0; j < B.nconstraint && j < (int)B.constraints.size(); ++j) {
      const constraint_entry& b = B.constraints[j];
      if (b.type != 13 || b.face_id != a.face_id) continue;
      if (a.face_id < 0 || a.face_id >= (int)table->size()) continue;
      const gco::plane* pl = solver_plane(block, (*table)[a.face_id].surf_gco_id);
      double n[3];
      if (pl == nullptr || vec_unit_cross(pl->uvec, pl->vvec, n, 1e-6) != 0) continue;
      if (dot3(n, v) < 0.0)
        for (double& c : n) c = -c;
      // Only a normal already within about 0.0014 radians of v is accepted, so this can sharpen
      // the direction but never turn it to another one.
      if (std::fabs(dot3(n, v) - 1.0) >= 1e-6) continue;
      if (!found) {
        found = true;
        for (int c = 0; c < 3; ++c) first[c] = n[c];
      } else if (std::fabs(dot3(n, first) - 1.0) > 1e-9) {
        // Two candidates that disagree cancel each other: v keeps its entry value, and the 0 tells
        // the caller to go on with it.
        return 0;
      }
    }
  }
  if (!found) return -1;
  for (int c = 0; c < 3; ++c) v[c] = first[c];
  return 0;
}

int tcyl_solver_2xtype6(gco_block* block, int face, constraint_table* table, int S,
                        const int order[2], std::vector<face_data>* faces,
                        std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  gco::tcylinder* t = solver_tcyl(block, S);
  if (t == nullptr || order == nullptr) return -1;
  const constraint_entry* ce[2] = {solver_entry(table, face, order[0]),
                                   solver_entry(table, face, order[1])};
  if (ce[0] == nullptr || ce[1] == nullptr) return -1;
  tcyl_change ch;
  if (begin_tcyl_change(t, &ch) != 0) return -1;
  log_tcyl_vec("tcyl 2xtype6 original vec ", ch.d, t->low_bound, t->high_bound);
  double Pk[2][3], n[2][3];
  // The failure is only noted here, so that both neighbours and the arc get their debug lines
  // before the solver gives up.
  bool failed = false;
  for (int k = 0; k < 2; ++k) {
    const int rc = neighbour_plane(block, ce[k]->surf_gco_id, Pk[k], n[k]);
    if (rc == 1 && fix_debug) progress_debug("2xtype6 other than plane required\n");
    if (rc != 0) failed = true;
  }
  gco::conic* arc = fillet_arc(&ch, "2xtype6");
  if (arc == nullptr || failed) return -1;
  double C[3], x[3], y[3], z[3];
  tcyl_conic_frame(arc, C, x, y, z);
  log_conic_line("tcyl 2xtype6 orig conic ", C, z);
  double v[3];
  // The direction is the line where the two planes meet. Parallel planes have none, so it comes
  // from a face common to both neighbours or, failing that, from the old direction with its part
  // along n[0] removed: n[0] = (1,0,0) and an old direction near (0.01,0,1) give (0,0,1).
  if (vec_unit_cross(n[0], n[1], v, 1e-4) != 0) {
    for (int i = 0; i < 3; ++i) v[i] = ch.d[i];
    const int nb_faces[2] = {ce[0]->face_id, ce[1]->face_id};
    if (find_2xtype6_direction(block, table, nb_faces, v) != 0) {
      double w[3];
      if (vec_unit_cross(n[0], ch.d, w, 1e-4) != 0 || vec_unit_cross(w, n[0], v, 1e-4) != 0)
        return -1;
    }
  }
  const double w = dot3(ch.d, v);
  if (std::fabs(std::fabs(w) - 1.0) > 1e-4) {
    if (fix_debug) progress_debug("2xtype6 tcyl vector mismatch required\n");
    return -1;
  }
  double dp[3];
  // The direction keeps its old sense, because the surface's bounds are measured along it.
  for (int i = 0; i < 3; ++i) dp[i] = w > 0.0 ? v[i] : -v[i];
  if (square_circle_frame(dp, x, y, z, "2xtype6") != 0) return -1;
  double dO[2];
  for (int k = 0; k < 2; ++k) {
    const double cw[3] = {C[0] - Pk[k][0], C[1] - Pk[k][1], C[2] - Pk[k][2]};
    dO[k] = dot3(cw, n[k]);
    // From here each normal points from its plane towards C and each distance is not negative. The
    // shift equations, the test on U and the touch points all rely on this.
    if (dO[k] < 0.0) {
      dO[k] = -dO[k];
      for (double& c : n[k]) c = -c;
    }
  }
  double R = arc->hmajor;
  const double Sd = R - dO[0];
  const double U = std::clamp(dot3(n[0], n[1]), -1.0, 1.0);
  const double Vv = 1.0 - U * U;
  // Vv is the squared sine of the angle between the planes, and the general solution divides by
  // it. Below 1e-7 the planes are treated as parallel; from there to 1e-5, up to about 0.18
  // degrees, the solver refuses, since the centre would run far off for a tiny error.
  if (Vv < 1e-5) {
    if (Vv > 1e-7) {
      if (fix_debug) progress_debug("tcyl 2xtype6 almost parallel planes required\n");
      return -1;
    }
    // After the flips, U > 0 means both planes lie on the same side of C. One arc can touch both
    // only if they coincide, so their distances have to agree.
    if (U > 0.0 && std::fabs(dO[0] - dO[1]) > 1e-10) {
      if (fix_debug) progress_debug("tcyl 2xtype6 almost equal planes required\n");
      return -1;
    }
    // Between parallel planes the radius gives way instead of the contact. Distances 4.9 and 5.3
    // give W = 5.1: C moves 0.2 along n[0] and is then 5.1 from both planes, which becomes R.
    const double W = 0.5 * (dO[0] + dO[1]);
    for (int i = 0; i < 3; ++i) C[i] += n[0][i] * (W - dO[0]);
    R = W;
  } else {
    // The shift a * n[1] + b * n[0] must change the two distances by R - dO[1] and Sd. With U =
    // 0.5, R = 2 and distances 1.9 and 2, Sd is 0.1 and Vv 0.75, so a = -0.067 and b = 0.133;
    // along n[0] that adds 0.1, along n[1] nothing.
    const double a = (R - dO[1] - U * Sd) / Vv, b = (Sd - U * (R - dO[1])) / Vv;
    for (int i = 0; i < 3; ++i) C[i] += n[1][i] * a + n[0][i] * b;
  }
  if (place_arc(arc, C, x, y, R) != 0 || reset_tcyl_direction(&ch, dp) != 0) return -1;
  commit_tcyl_change(&ch);
  log_tcyl_vec("tcyl 2xtype6 reset vec ", dp, t->low_bound, t->high_bound);
  log_conic_line("tcyl 2xtype6 reset conic ", C, z);
  // C is now R from each plane, so going back by R along the normal lands on the plane itself.
  double T[2][3];
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) T[k][i] = C[i] - n[k][i] * R;
  const int nb[2] = {ce[0]->surf_gco_id, ce[1]->surf_gco_id};
  return touch_edges(block, face, S, nb, T, dp, faces, edges, vertices, false);
}

int tcyl_solver_2xtype4(gco_block* block, int face, constraint_table* table, int S,
                        const int order[2], std::vector<face_data>* faces,
                        std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                        double fix_tol, double heal_tol) {
  gco::tcylinder* t = solver_tcyl(block, S);
  if (t == nullptr || order == nullptr) return -1;
  const constraint_entry* ce[2] = {solver_entry(table, face, order[0]),
                                   solver_entry(table, face, order[1])};
  if (ce[0] == nullptr || ce[1] == nullptr) return -1;
  tcyl_change ch;
  if (begin_tcyl_change(t, &ch) != 0) return -1;
  gco::conic* arc = fillet_arc(&ch, "2xtype4");
  if (arc == nullptr) return -1;
  gco::tcylinder* nt[2] = {solver_tcyl(block, ce[0]->surf_gco_id),
                           solver_tcyl(block, ce[1]->surf_gco_id)};
  if (nt[0] == nullptr || nt[1] == nullptr) return -1;
  log_tcyl_vec("tcyl 2xtype4 original vec ", ch.d, t->low_bound, t->high_bound);
  // Only arcs and strings are let through, because section_of handles a neighbour as either a
  // circle or a straight line.
  for (int k = 0; k < 2; ++k) {
    const gco::generator* g = nt[k]->curve;
    if (g->curve_type == GCO_CONIC && static_cast<const gco::conic*>(g->curve)->type == 'a')
      continue;
    if (g->curve_type == GCO_STRING) continue;
    if (fix_debug) {
      if (g->curve_type == GCO_CONIC)
        progress_debug("2xtype4 adjacent tcyl %d generator conic not supported\n",
                       ce[k]->surf_gco_id);
      else
        progress_debug("2xtype4 adjacent tcyl %d generator not supported\n", ce[k]->surf_gco_id);
    }
    return -1;
  }
  double dk[2][3], lo = 0.0, hi = 0.0;
  for (int k = 0; k < 2; ++k)
    if (get_tcyl_axis(nt[k], dk[k], &lo, &hi) != 0) return -1;
  // Neighbours that are not parallel to each other are reported but not refused; the new direction
  // follows the first one.
  if (std::fabs(std::fabs(dot3(dk[0], dk[1])) - 1.0) > 1e-6 && fix_debug) {
    progress_debug("2xtype4 adjacent tcyl %d %d vectors don't match\n", ce[0]->surf_gco_id,
                   ce[1]->surf_gco_id);
    progress_debug("%.8f %.8f %.8f  vs %.8f %.8f %.8f\n", dk[0][0], dk[0][1], dk[0][2], dk[1][0],
                   dk[1][1], dk[1][2]);
  }
  double C[3], x[3], y[3], z[3];
  tcyl_conic_frame(arc, C, x, y, z);
  log_conic_line("tcyl 2xtype4 orig conic ", C, z);
  const double w = dot3(ch.d, dk[0]);
  double dp[3];
  for (int i = 0; i < 3; ++i) dp[i] = w > 0.0 ? dk[0][i] : -dk[0][i];
  if (std::fabs(std::fabs(w) - 1.0) > 1e-4) {
    if (fix_debug) progress_debug("2xtype4 tcyl vector mismatch required\n");
    return -1;
  }
  if (square_circle_frame(dp, x, y, z, "2xtype4") != 0) return -1;
  const double R = arc->hmajor;
  section_curve k[2];
  for (int j = 0; j < 2; ++j)
    if (section_of(nt[j], C, dp, R, fix_tol, &k[j]) != 0) return -1;
  // When both neighbours are already tangent, the surface is not stored again, and the edges alone
  // are put on the touch points found by section_of.
  if (!(k[0].touched && k[1].touched)) {
    search_fillet_centre(S, C, R, x, y, heal_tol, k);
    // The commit follows even if the search left C in place, because the direction and the arc's
    // frame have been aligned with the first neighbour.
    if (place_arc(arc, C, x, y, R) != 0 || reset_tcyl_direction(&ch, dp) != 0) return -1;
    commit_tcyl_change(&ch);
    log_tcyl_vec("tcyl 2xtype4 reset vec ", dp, t->low_bound, t->high_bound);
    log_conic_line("tcyl 2xtype4 reset conic ", C, z);
  }
  const double T[2][3] = {{k[0].T[0], k[0].T[1], k[0].T[2]}, {k[1].T[0], k[1].T[1], k[1].T[2]}};
  const int nb[2] = {ce[0]->surf_gco_id, ce[1]->surf_gco_id};
  return touch_edges(block, face, S, nb, T, dp, faces, edges, vertices, true);
}
