/*
 * Brings the two end vertices of an edge back onto a surface and records in the vertex marks which
 * curve now holds each one. Both public shift calls run one routine: it checks the ids, projects
 * both vertices onto the surface, decides for each whether it stays, slides along its holding
 * curve or follows the surface, settles the iso value, and then moves positions and updates marks.
 * That order matters because the iso value is shared and depends on both ends. The remaining
 * public functions are independent geometric helpers that keep no state of their own.
 */
#include "brep/solvers/edge_vertex_shift.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "brep/check/prepare_parasolid.h"
#include "brep/check/sewing_debug.h"
#include "brep/check/surface_normal.h"
#include "brep/faces/point_refinement.h"
#include "brep/fixer/curve_end_trim.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Slot record of a curve (conic, string, pcurve) and its type, or null.
void* curve_record(gco_block* block, int id, int* type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->header == nullptr || s->record == nullptr) return nullptr;
  *type = s->header->type;
  if (*type != GCO_CONIC && *type != GCO_STRING && *type != GCO_PCURVE) return nullptr;
  return s->record;
}

gco::vertex* vertex_record(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  // Only the header is tested; a null record is returned as null, so a caller's single null test
  // covers both cases.
  if (s == nullptr || s->header == nullptr || s->header->type != GCO_VERTEX) return nullptr;
  return static_cast<gco::vertex*>(s->record);
}

// Unit tangent test: 1 when the two directions cross (|cosine| below 0.9 with both long
// enough), else 0.
int directions_cross(const double* a, double amin, const double* b, double bmin) {
  // amin and bmin are compared with squared lengths, so 1e-8 means a length of 1e-4. The absolute
  // cosine treats opposite directions as parallel. The limit 0.9 is about 25.8 degrees: (1,0,0)
  // and (1,1,0), with cosine 0.707, cross.
  const double aa = dot3(a, a), bb = dot3(b, b);
  if (aa <= amin || bb <= bmin) return 0;
  return std::fabs(dot3(a, b)) / std::sqrt(aa * bb) < 0.9 ? 1 : 0;
}

// Tangent of curve id at the foot of point. 0 or -1.
int tangent_at(gco_block* block, int id, const double* point, double* T) {
  double foot[3], t = 0.0, d = 0.0, out[6];
  if (project_point_to_curve(block, id, point, foot, &t, &d) != 0) return -1;
  if (eval_gco_curve_tangents(block, id, 1, &t, 0, out) != 0) return -1;
  T[0] = out[3];
  T[1] = out[4];
  T[2] = out[5];
  return 0;
}

void log_shift(const char* prefix, int vertex, const double* from, const double* to) {
  if (!fix_debug) return;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s vertex %d shift  %-.8f %-.8f %-.8f \n", prefix, vertex,
                to[0] - from[0], to[1] - from[1], to[2] - from[2]);
  progress_debug("%s", buf);
}

void move_vertex(gco::vertex* vx, const double* p, const char* prefix, int id) {
  // Logged before the copy, because the shift is p minus the position still stored in org.
  log_shift(prefix, id, vx->org, p);
  for (int i = 0; i < 3; ++i) vx->org[i] = p[i];
}

// Both shifts; fixed: w is given (no degenerate processing, no seam step, no settling).
int shift_vertices(gco_block* block, int S, int E, int k, double* w, const char* prefix,
                   std::vector<edge_data>* edges, std::vector<vertex_data>* vertices, bool fixed) {
  if (block == nullptr || edges == nullptr || vertices == nullptr || w == nullptr) return -1;
  if (fixed && k != 1 && k != 2) return -1;
  if (E < 0 || E >= static_cast<int>(edges->size())) return -1;
  const edge_data& ed = (*edges)[E];
  gco_slot* es = gco_slot_at(block, ed.edge);
  if (es == nullptr || es->header == nullptr || es->header->type != GCO_EDGE) return -1;
  const int C = static_cast<gco::edge*>(es->record)->curvid;
  int ctype_c = 0;
  void* crec = curve_record(block, C, &ctype_c);
  if (crec == nullptr) return -1;
  gco_slot* ss = gco_slot_at(block, S);
  if (ss == nullptr || ss->header == nullptr || ss->record == nullptr) return -1;
  const int ends[2] = {ed.start, ed.end};
  // Both ends are checked before anything is changed, so the later loops use the vertex records
  // without testing them again.
  for (int c = 0; c < 2; ++c) {
    if (ends[c] < 0 || ends[c] >= static_cast<int>(vertices->size())) return -1;
    if (vertex_record(block, (*vertices)[ends[c]].vertex) == nullptr) return -1;
  }

  double box[4];
  // Runs before the box and the projections, so that these see the surface as the snap leaves it.
  // A failure is only logged and the shift goes on.
  if (!fixed && ss->header->type == GCO_SREVOLUTION) {
    if (snap_srev_generator_ends(static_cast<gco::srevolution*>(ss->record), 1e-5) != 0 &&
        fix_debug)
      progress_debug("Error in degenerate srev processing for surface %d\n", S);
  }
  get_surface_param_box(block, S, box);

  // k 1 gives iso 0 and other 1, k 2 gives iso 1 and other 0. For k 0 they would be -1 and 2, so
  // no branch taken with k 0 may index with them.
  const int iso = k - 1;     // index of the fixed parameter in (u, v)
  const int other = 2 - k;   // index of the free one
  // res holds the surface point in 0..2, the u derivative in 3..5 and the v derivative in 6..8.
  // mode tells what happens to the end: 0 follows the surface, 1 slides along its holder, 2 stays.
  double uv[2][2], res[2][9];
  int mode[2] = {0, 0}, holder[2] = {0, 0};
  for (int c = 0; c < 2; ++c) {
    gco::vertex* vx = vertex_record(block, (*vertices)[ends[c]].vertex);
    if (project_point_to_surface(vx->org, block, S, 1e-10, 0, 1, res[c], uv[c]) != 0) return -1;
    // On a closed surface one point can have two iso values. If the projection found 0 while *w is
    // 6.2832, the surface is evaluated at *w, and when that lands within 1e-4 of the same point
    // the end takes 6.2832. Otherwise the mean taken below could be 3.1416, on the far side.
    if (!fixed && k > 0 && std::fabs(uv[c][iso] - *w) > 0.01) {
      double q[2] = {uv[c][0], uv[c][1]}, r[9];
      q[iso] = *w;
      if (eval_surface_points_derivs(block, S, 1, q, r) == 0) {
        const double d[3] = {r[0] - res[c][0], r[1] - res[c][1], r[2] - res[c][2]};
        if (std::sqrt(dot3(d, d)) < 1e-4) {
          uv[c][iso] = *w;
          for (int i = 0; i < 9; ++i) res[c][i] = r[i];
        }
      }
    }
  }
  // Modes and holders of both ends are read before the last loop changes any mark, so an edge
  // whose two ends are one vertex is judged by its incoming mark both times.
  for (int c = 0; c < 2; ++c) {
    const vertex_data& vd = (*vertices)[ends[c]];
    gco::vertex* vx = vertex_record(block, vd.vertex);
    if (vd.ctype == 1) {
      holder[c] = vd.fix_id1;
      double T[3];
      if (tangent_at(block, vd.fix_id1, vx->org, T) != 0) {
        mode[c] = 2;
      } else if (k > 0) {
        // The iso line runs along the free parameter: with u fixed that is the v derivative, with
        // v fixed the u derivative. A holder running nearly along it gives no clear crossing, so
        // the vertex stays.
        const double* dir = k == 1 ? res[c] + 6 : res[c] + 3;
        mode[c] = directions_cross(dir, 1e-8, T, 1e-9) ? 1 : 2;
      } else {
        double Tc[3];
        mode[c] = tangent_at(block, C, vx->org, Tc) == 0 && directions_cross(T, 1e-6, Tc, 1e-6)
                      ? 1
                      : 2;
      }
    } else {
      mode[c] = vd.ctype == 2 ? 2 : 0;
    }
  }
  // A given w is not adjusted. Ends that stay but lie off it are gathered into one message, and
  // the work then carries on.
  if (fixed) {
    std::string ids;
    for (int c = 0; c < 2; ++c)
      if (mode[c] == 2 && std::fabs(uv[c][iso] - *w) > 1e-7)
        ids += " " + std::to_string((*vertices)[ends[c]].vertex);
    if (!ids.empty()) progress_error("Vertex error - over constrained vertices%s \n", ids.c_str());
  } else if (k > 0) {
    // Staying ends decide the value, since the others can move to it. With p0 1.0 staying and p1
    // 1.2 free, *w becomes 1.0; if both stay, or neither does, it becomes 1.1. The incoming *w has
    // served only for the seam test above.
    const double p0 = uv[0][iso], p1 = uv[1][iso];
    if (mode[0] == 2 && mode[1] == 2) {
      *w = 0.5 * (p0 + p1);
      if (std::fabs(p0 - p1) > 1e-4 && fix_debug)
        progress_debug("Vertex error - over constrained vertices\n");
    } else if (mode[0] == 2) {
      *w = p0;
    } else if (mode[1] == 2) {
      *w = p1;
    } else {
      *w = 0.5 * (p0 + p1);
    }
  }

  int result = 0;
  for (int c = 0; c < 2; ++c) {
    vertex_data& vd = (*vertices)[ends[c]];
    gco::vertex* vx = vertex_record(block, vd.vertex);
    if (k > 0) uv[c][iso] = *w;
    double sp[3];
    if (eval_surface_points(block, S, 1, uv[c], sp) != 0) {
      result = -1;
      continue;
    }
    const int m = mode[c];
    if (m == 1) {
      int htype = 0;
      void* hrec = curve_record(block, holder[c], &htype);
      double p[3] = {vx->org[0], vx->org[1], vx->org[2]}, t = 0.0;
      if (k == 0) {
        if (hrec == nullptr || closest_point_curve_curve(hrec, htype, crec, ctype_c, p, 1e-10,
                                                         &t) != 0) {
          // The failed search may have altered p, so it is reset. The vertex then keeps its place
          // but is still marked as held by both curves.
          p[0] = vx->org[0];
          p[1] = vx->org[1];
          p[2] = vx->org[2];
        }
      } else if (hrec == nullptr ||
                 refine_point_on_surface(hrec, htype, block, S, k, uv[c], p, 1e-10, &t) != 0) {
        // Unlike the other failures in this loop, this one leaves at once: a failure at the first
        // end means the second is not treated.
        return -1;
      }
      if (fix_debug)
        progress_debug("%s vertex %d constrained to %d and %d\n", prefix, vd.vertex, holder[c], C);
      move_vertex(vx, p, prefix, vd.vertex);
      // fix_id1 keeps the earlier holder, while fix_id2 and fix_end2 record this edge's curve and
      // which end of it (0 or 1) the vertex is.
      vd.ctype = 3;
      vd.fix_id2 = C;
      vd.fix_end2 = c;
      continue;
    }
    if (m == 2) {
      if (k == 0) continue;
      if (fix_debug) {
        const double d[3] = {sp[0] - vx->org[0], sp[1] - vx->org[1], sp[2] - vx->org[2]};
        if (std::fabs(d[0]) > 1e-9 || std::fabs(d[1]) > 1e-9 || std::fabs(d[2]) > 1e-9)
          progress_debug("%s fixed vertex %d error %.10f %.10f %.10f\n", prefix, vd.vertex, d[0],
                         d[1], d[2]);
        else
          progress_debug("%s fixed vertex %d on curves %d, %d\n", prefix, vd.vertex, vd.fix_id1,
                         C);
      }
      // A mark below 2 here means a vertex held by one curve that could not slide; it gains this
      // edge's curve as second holder. A vertex with mark 2 keeps its mark.
      if (vd.ctype < 2) {
        vd.ctype = 3;
        vd.fix_id2 = C;
        vd.fix_end2 = c;
      }
      continue;
    }
    double p[3];
    if (k == 0) {
      // The vertex is dropped onto the edge's curve first and that foot is projected onto S, so
      // the result lies on the surface, and only near the curve where the two disagree.
      double foot[3], t = 0.0, d = 0.0, r[9], q[2];
      if (project_point_to_curve(block, C, vx->org, foot, &t, &d) != 0 ||
          project_point_to_surface(foot, block, S, 1e-10, 0, 1, r, q) != 0) {
        result = -1;
        continue;
      }
      p[0] = r[0];
      p[1] = r[1];
      p[2] = r[2];
    } else {
      // box holds the lower u and v, then the upper u and v, hence the + 2. A free parameter
      // within 1e-5 of a limit is put exactly on it, and the point is evaluated again because sp
      // was taken before this snap.
      const double lo = box[other], hi = box[other + 2];
      if (std::fabs(uv[c][other] - lo) < 1e-5) uv[c][other] = lo;
      if (std::fabs(uv[c][other] - hi) < 1e-5) uv[c][other] = hi;
      if (eval_surface_points(block, S, 1, uv[c], p) != 0) {
        result = -1;
        continue;
      }
    }
    if (fix_debug) progress_debug("%s vertex %d constrained to %d\n", prefix, vd.vertex, C);
    move_vertex(vx, p, prefix, vd.vertex);
    // With mark 1 a later call for another edge at this vertex finds this curve as holder and
    // tries to slide the vertex along it.
    vd.ctype = 1;
    vd.fix_id1 = C;
    vd.fix_end1 = c;
  }
  return result;
}

}  // namespace

int shift_edge_vertices_iso(gco_block* block, int S, int E, int k, double* w, const char* prefix,
                            std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  return shift_vertices(block, S, E, k, w, prefix, edges, vertices, false);
}

int shift_edge_vertices_iso_fixed(gco_block* block, int S, int E, int k, double w,
                                  const char* prefix, std::vector<edge_data>* edges,
                                  std::vector<vertex_data>* vertices) {
  return shift_vertices(block, S, E, k, &w, prefix, edges, vertices, true);
}

// The differences are absolute and one t serves lengths, cosines and angles alike, so it has to
// suit the scale of the model.
int conics_equal_tol(const gco::conic* a, const gco::conic* b, double t) {
  if (a == nullptr || b == nullptr || a->type != b->type) return 0;
  if (std::fabs(a->hmajor - b->hmajor) > t) return 0;
  if (a->type != 'a' && std::fabs(a->hminor - b->hminor) > t) return 0;
  for (int i = 0; i < 3; ++i) {
    // The stored centre is relative to the conic's own frame, so it is turned by orient first;
    // comparing the raw values would separate conics that share a centre but not a frame.
    double ca = 0.0, cb = 0.0;
    for (int j = 0; j < 3; ++j) {
      ca += a->orient[i][j] * a->vertex[j];
      cb += b->orient[i][j] * b->vertex[j];
    }
    if (std::fabs(ca - cb) > t) return 0;
  }
  // Column 2 of orient is the normal. Equal normals give nd 1; opposite ones give -1, so 1 - nd is
  // 2 and the conics count as unequal.
  double nd = 0.0;
  for (int i = 0; i < 3; ++i) nd += a->orient[i][2] * b->orient[i][2];
  if (1.0 - std::fabs(nd) > t || 1.0 - nd > t) return 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      if (std::fabs(a->orient[i][j] - b->orient[i][j]) > t) return 0;
  // Angles are compared as stored, without reduction by a full turn: 0 and 6.2832 are different.
  if (std::fabs(a->start_angle - b->start_angle) > t) return 0;
  if (std::fabs(a->end_angle - b->end_angle) > t) return 0;
  return 1;
}

void line_pair_feet(const double P[3], const double e[3], const double Q[3], const double f[3],
                    double F1[3], double F2[3]) {
  // The dot products are used directly as distances along the lines, which is why e and f must be
  // unit: an f of length 2 would put F2 four times too far from Q.
  const double PQ[3] = {P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]};
  const double s = dot3(PQ, f);
  for (int i = 0; i < 3; ++i) F2[i] = Q[i] + s * f[i];
  const double FP[3] = {F2[0] - P[0], F2[1] - P[1], F2[2] - P[2]};
  const double r = dot3(FP, e);
  for (int i = 0; i < 3; ++i) F1[i] = P[i] + r * e[i];
}

int intersect_lines_2d(const double p1[2], const double d1[2], const double p2[2],
                       const double d2[2], double* t1, double* t2, double point[2]) {
  const double l1 = std::hypot(d1[0], d1[1]), l2 = std::hypot(d2[0], d2[1]);
  if (l1 < 1e-6 || l2 < 1e-6) return 0;
  const double s = d1[0] * d2[1] - d1[1] * d2[0];
  if (std::fabs(s) / (l1 * l2) < 1e-4) return 0;
  // Crossing the line equation with d2 removes t2, and crossing it with d1 removes t1. For p1
  // (0,0), d1 (1,0), p2 (2,-1), d2 (0,1), s is 1, t1 is 2, t2 is 1 and the point is (2,0).
  const double wx = p2[0] - p1[0], wy = p2[1] - p1[1];
  *t1 = (wx * d2[1] - wy * d2[0]) / s;
  *t2 = (wx * d1[1] - wy * d1[0]) / s;
  point[0] = p1[0] + *t1 * d1[0];
  point[1] = p1[1] + *t1 * d1[1];
  return 1;
}

int set_tcyl_line_directrix(gco::tcylinder* t, const double d[3], double a, double b) {
  if (t == nullptr || d == nullptr || t->directrix == nullptr) return -1;
  if (t->directrix->curve_type != GCO_STRING || t->directrix->curve == nullptr) return -1;
  auto* s = static_cast<gco::string*>(t->directrix->curve);
  if (s->nsections != 1 || s->sections[0].npoints != 2 || s->sections[0].points == nullptr)
    return -1;
  const double len = std::sqrt(dot3(d, d));
  // The negated comparison also rejects a NaN length. This is the last check before the points are
  // written.
  if (!(len > 1e-12) || std::fabs(a - b) < 1e-5) return -1;
  double* p = s->sections[0].points;
  // Both points are multiples of the unit direction, so the line passes through the origin: d
  // (0,0,2) with a 1 and b 5 gives (0,0,1) and (0,0,5).
  for (int i = 0; i < 3; ++i) {
    p[i] = a * d[i] / len;
    p[3 + i] = b * d[i] / len;
  }
  return 0;
}

int param_near_curve_end(void* record, int type, double x) {
  if (record == nullptr) return -1;
  double lo = 0.0, hi = 0.0;
  if (type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(record);
    lo = c->start_angle;
    hi = c->end_angle;
  } else if (type == GCO_STRING) {
    return std::fabs(x) < 0.001 || std::fabs(x - 1.0) < 0.001 ? 0 : -1;
  } else if (type == GCO_PCURVE) {
    get_pcurve_extents(static_cast<const gco::pcurve*>(record), &lo, &hi);
  } else {
    return -1;
  }
  // For a conic from 0 to 2, near is 0.2: x 0.15 gives 0, x 1 gives -1, and x 2.1, just outside,
  // gives 0. An empty or reversed range makes near zero or negative, so the answer is -1.
  const double near = 0.1 * (hi - lo);
  return std::fabs(x - lo) < near || std::fabs(x - hi) < near ? 0 : -1;
}

int intersect_curve_surface_newton(gco_block* block, int curve, int surface, double point[3],
                                   double tol) {
  if (block == nullptr || point == nullptr) return -1;
  double foot[3], t = 0.0, d = 0.0;
  if (project_point_to_curve(block, curve, point, foot, &t, &d) != 0) return -1;
  double X[3] = {point[0], point[1], point[2]}, uv[2] = {0.0, 0.0};
  for (int round = 0; round < 50; ++round) {
    double res[9], n[3], ct[6], Xn[3];
    if (project_point_to_surface(X, block, surface, 1e-8, round > 0 ? 1 : 0, 1, res, uv) != 0)
      return -1;
    // Parallel or vanishing derivatives leave no tangent plane to cut with, so the solve gives up.
    if (vec_unit_cross(res + 3, res + 6, n, 1e-8) != 0) return -1;
    if (eval_gco_curve_tangents(block, curve, 1, &t, 0, ct) != 0) return -1;
    if (intersect_line_plane(ct, ct + 3, res, n, Xn) != 0) return -1;
    const double m[3] = {Xn[0] - X[0], Xn[1] - X[1], Xn[2] - X[2]};
    for (int i = 0; i < 3; ++i) X[i] = Xn[i];
    // The length tested is this round's move, not the distance to the curve or the surface. In the
    // first round it is measured from the caller's point.
    if (std::sqrt(dot3(m, m)) < tol) {
      for (int i = 0; i < 3; ++i) point[i] = X[i];
      return 0;
    }
    const double tt = dot3(ct + 3, ct + 3);
    if (!(tt > 0.0)) return -1;
    // Carries the step along the tangent line back to the curve parameter, to first order: with a
    // tangent of length 2 and an offset of 0.5 along it, t grows by 0.25. t is not held inside the
    // curve's range.
    const double off[3] = {X[0] - ct[0], X[1] - ct[1], X[2] - ct[2]};
    t += dot3(off, ct + 3) / tt;
  }
  return -1;
}

int point_to_surface_pair(gco_block* block, int A, int B, double t, double point[3]) {
  if (block == nullptr || point == nullptr) return -1;
  double ra[9], rb[9], uva[2] = {0.0, 0.0}, uvb[2] = {0.0, 0.0}, na[3], nb[3];
  if (project_point_to_surface(point, block, A, 0.01 * t, 0, 1, ra, uva) != 0) return -1;
  if (project_point_to_surface(ra, block, B, 0.01 * t, 0, 1, rb, uvb) != 0) return -1;
  // Where the derivatives give no usable cross product, the normal comes from the surface
  // evaluator at the projected parameters instead.
  if (vec_unit_cross(ra + 3, ra + 6, na, t) != 0 && eval_surface_normal(block, A, uva, na) != 0)
    return -1;
  if (vec_unit_cross(rb + 3, rb + 6, nb, t) != 0 && eval_surface_normal(block, B, uvb, nb) != 0)
    return -1;
  // For unit normals this length is the sine of the angle between them, so it is small for
  // opposite normals as well as for equal ones.
  const double x[3] = {na[1] * nb[2] - na[2] * nb[1], na[2] * nb[0] - na[0] * nb[2],
                       na[0] * nb[1] - na[1] * nb[0]};
  if (std::sqrt(dot3(x, x)) < 0.17) return -1;
  // The solve works on a copy, with uva and uvb from the projections, so point keeps its value
  // whenever r is not 0.
  double p[3] = {point[0], point[1], point[2]}, n1[3], n2[3];
  const int r = point_on_two_surfaces(block, A, B, t, p, n1, n2, uva, uvb, 1);
  if (r == 0)
    for (int i = 0; i < 3; ++i) point[i] = p[i];
  return r;
}

int trim_iso_curve_to_points(void* record, int type, const double ends[6],
                             const double tangent[3]) {
  if (record == nullptr || ends == nullptr || tangent == nullptr) return -1;
  // The pointer is cast on type alone, so type must be the record's real type.
  switch (type) {
    case GCO_STRING: return set_string_end_points(static_cast<gco::string*>(record), ends, tangent);
    case GCO_CONIC: return trim_conic_to_points(static_cast<gco::conic*>(record), ends, tangent);
    case GCO_PCURVE: return trim_pcurve_to_points(static_cast<gco::pcurve*>(record), ends, tangent);
    default: return -1;
  }
}
