/*
 * Replaces the curve of an edge by an iso curve of a neighbouring surface and brings the edge's
 * vertices into line with it. Most refits share one path: refit_records_of looks up the records,
 * an iso curve is built, turned like the old curve, the vertices are projected on it for the trim
 * values, and the result is swapped into the curve's slot under the same id. The refits share
 * state through ctype in the vertex table: 0 is free, 1 is held by one curve, 2 and 3 are treated
 * as fixed by most of them. The order in which edges are refitted therefore decides which vertices
 * may still move.
 */
#include "brep/solvers/srev_iso_refit.h"

#include <cmath>
#include <cstdio>

#include "brep/check/sewing_debug.h"
#include "brep/faces/point_refinement.h"
#include "brep/fixer/curve_end_trim.h"
#include "brep/fixer/srev_classify.h"
#include "brep/prep/tcyl_axis.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/swept_projection.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Gives null for an absent slot as well as for an id of another type. After refit_records_of has
// succeeded, the refits use the result for the edge's ends without testing it again.
gco::vertex* vertex_record(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->header == nullptr || s->header->type != GCO_VERTEX) return nullptr;
  return static_cast<gco::vertex*>(s->record);
}

// The curve is evaluated at the parameter of the point's foot, so the point itself need not lie on
// the curve. The tangent is not normalised, and callers divide by its length where they need an
// angle.
int tangent_at(gco_block* block, int id, const double* point, double* T) {
  double foot[3], t = 0.0, d = 0.0, out[6];
  if (project_point_to_curve(block, id, point, foot, &t, &d) != 0) return -1;
  if (eval_gco_curve_tangents(block, id, 1, &t, 0, out) != 0) return -1;
  // The evaluation writes the point into out[0..2] and the tangent into out[3..5].
  for (int i = 0; i < 3; ++i) T[i] = out[3 + i];
  return 0;
}

// Both formats are supplied by the caller: fmt_head must take exactly one int and num exactly one
// double. The line is collected first and written with a single call. Call it before the vertex is
// overwritten, or the shift reads as zero.
void log_shift(const char* fmt_head, int vertex, const char* num, const double* from,
               const double* to) {
  if (!fix_debug) return;
  char head[128], part[64];
  std::snprintf(head, sizeof head, fmt_head, vertex);
  std::string line = head;
  for (int i = 0; i < 3; ++i) {
    std::snprintf(part, sizeof part, num, to[i] - from[i]);
    line += part;
  }
  progress_debug("%s \n", line.c_str());
}

// A pcurve edge curve that is an arc within tol becomes that conic in its slot.
void take_arc(gco_slot* cs, double tol) {
  // A curve of another kind, or a pcurve that is no arc within tol, stays as it is. Callers
  // therefore test the slot's type again afterwards.
  if (cs->header->type != GCO_PCURVE) return;
  gco::conic* arc = nullptr;
  if (pcurve_to_arc(static_cast<gco::pcurve*>(cs->record), tol, &arc) != 0 || arc == nullptr)
    return;
  auto* pc = static_cast<gco::pcurve*>(cs->record);
  // The pcurve is freed only after the arc exists, and record and type change together, because
  // the type decides how the record is cast.
  free_pcurve(&pc);
  cs->record = arc;
  cs->header->type = GCO_CONIC;
}

// The circle of srev at generator parameter u turned like the conic old, or null.
gco::conic* iso_circle(const gco::srevolution* srev, double u, const gco::conic* old) {
  // The caller owns the circle returned. A result of another kind is freed here, so null leaves
  // the caller nothing to release.
  int ntype = 0;
  void* ncurve = nullptr;
  if (srev_iso_curve(srev, 1, u, 0, &ntype, &ncurve) != 0 || ncurve == nullptr) return nullptr;
  if (ntype != GCO_CONIC) {
    if (ntype == GCO_STRING) {
      auto* st = static_cast<gco::string*>(ncurve);
      free_string(&st);
    } else if (ntype == GCO_PCURVE) {
      auto* pc = static_cast<gco::pcurve*>(ncurve);
      free_pcurve(&pc);
    }
    return nullptr;
  }
  auto* N = static_cast<gco::conic*>(ncurve);
  double nd = 0.0;
  // Column 2 of orient is the conic's normal. A negative product means the two circles run in
  // opposite senses, and trimming from start to end would then cover the wrong arc.
  for (int i = 0; i < 3; ++i) nd += old->orient[i][2] * N->orient[i][2];
  if (nd < 0.0) reverse_conic(&N);
  return N;
}

// N trimmed to t0..t1 (see trim_end_angle) replaces the conic of cs.
void store_conic(gco_slot* cs, gco::conic* N, double t0, double t1, bool closed,
                 const char* before, const char* after) {
  // Takes ownership of N. The record being replaced must be a conic, since it is cast without a
  // test; store_circle is the variant for other kinds.
  N->start_angle = t0;
  N->end_angle = trim_end_angle(t0, t1, closed);
  auto* old = static_cast<gco::conic*>(cs->record);
  if (fix_debug && !conics_equal_tol(old, N, 1e-8)) {
    progress_debug("%s", before);
    dump_gco_conic(old);
    progress_debug("%s", after);
    dump_gco_conic(N);
  }
  // Freed only after the comparison and the dumps have read it.
  free_conic(&old);
  cs->record = N;
  cs->header->type = GCO_CONIC;
}

// Writes six values, the point and then the tangent, so callers read the direction from out + 3. A
// type other than the three curve kinds gives -1.
int curve_tangent(void* rec, int type, double t, double* out) {
  if (type == GCO_CONIC) return eval_conic_tangents(static_cast<gco::conic*>(rec), 1, &t, 0, out);
  if (type == GCO_STRING)
    return eval_string_tangents(static_cast<gco::string*>(rec), 1, &t, 0, out);
  if (type == GCO_PCURVE)
    return eval_pcurve_tangents(static_cast<gco::pcurve*>(rec), 1, &t, 0, out);
  return -1;
}

// Passes the address of the pointer on, because the reversing functions take a pointer to the
// record pointer. Other types are left alone.
void reverse_record(void** rec, int type) {
  if (type == GCO_CONIC) reverse_conic(reinterpret_cast<gco::conic**>(rec));
  if (type == GCO_STRING) reverse_string(reinterpret_cast<gco::string**>(rec));
  if (type == GCO_PCURVE) reverse_pcurve_with_cache(reinterpret_cast<gco::pcurve**>(rec));
}

void dump_curve_record(const void* rec, int type) {
  if (type == GCO_CONIC) dump_gco_conic(static_cast<const gco::conic*>(rec));
  if (type == GCO_STRING) dump_gco_string(static_cast<const gco::string*>(rec));
  if (type == GCO_PCURVE) dump_gco_pcurve(static_cast<const gco::pcurve*>(rec));
}

void free_record(void** rec, int type) {
  if (type == GCO_CONIC) free_conic(reinterpret_cast<gco::conic**>(rec));
  if (type == GCO_STRING) free_string(reinterpret_cast<gco::string**>(rec));
  if (type == GCO_PCURVE) free_pcurve(reinterpret_cast<gco::pcurve**>(rec));
}

// The records one re-fit works on: the edge's curve slot and id, the srevolution, and the
// vertex-table positions of the edge's ends. -1 when an argument or record is missing; the
// debug line names the curve once it is known.
struct refit_records {
  // Points at the live slot, so exchanging its record changes the curve for whatever refers to it
  // by id.
  gco_slot* cs = nullptr;
  int C = 0;
  const gco::srevolution* srev = nullptr;
  const gco::tcylinder* tcyl = nullptr;  // set instead of srev when the surface may be one
  // Positions in the vertex table, not gco ids. A ring edge has the same position twice.
  int ends[2] = {0, 0};
};

// The fix line goes through progress_info with info_line set (else progress_debug); a
// tcylinder surface is taken with tcyl_ok set.
int refit_records_of(gco_block* block, int S, int E, const std::vector<edge_data>* edges,
                     const std::vector<vertex_data>* vertices, const char* debug_line,
                     refit_records* r, bool info_line = false, bool tcyl_ok = false) {
  // Looks up edge, curve, surface and vertices in that order. On success exactly one of srev and
  // tcyl is set, and both ends have vertex records. Nothing is changed in the block, so a caller
  // can return at once on failure.
  if (block == nullptr || edges == nullptr || vertices == nullptr) return -1;
  if (E < 0 || E >= static_cast<int>(edges->size())) return -1;
  const edge_data& ed = (*edges)[E];
  gco_slot* es = gco_slot_at(block, ed.edge);
  if (es == nullptr || es->header == nullptr || es->header->type != GCO_EDGE) return -1;
  r->C = static_cast<gco::edge*>(es->record)->curvid;
  r->cs = gco_slot_at(block, r->C);
  if (r->cs == nullptr || r->cs->header == nullptr || r->cs->record == nullptr) return -1;
  if (fix_debug && debug_line != nullptr) {
    if (info_line)
      progress_info(debug_line, r->C);
    else
      progress_debug(debug_line, r->C);
  }
  gco_slot* ss = gco_slot_at(block, S);
  if (ss == nullptr || ss->header == nullptr || ss->record == nullptr) return -1;
  // A tcylinder is accepted only by callers that ask for it; the others read r.srev without a null
  // test.
  if (tcyl_ok && ss->header->type == GCO_TCYLINDER)
    r->tcyl = static_cast<const gco::tcylinder*>(ss->record);
  else if (ss->header->type == GCO_SREVOLUTION)
    r->srev = static_cast<const gco::srevolution*>(ss->record);
  else
    return -1;
  r->ends[0] = ed.start;
  r->ends[1] = ed.end;
  for (int c = 0; c < 2; ++c)
    if (r->ends[c] < 0 || r->ends[c] >= static_cast<int>(vertices->size()) ||
        vertex_record(block, (*vertices)[r->ends[c]].vertex) == nullptr)
      return -1;
  return 0;
}

}  // namespace

// Rebuilds the edge as the circle near generator parameter x. Vertices that cannot move overrule
// x, free ones go to the circle, and those held by one curve go to where that curve meets the
// surface. Both ends are judged before the circle is made, because its parameter depends on them.
int fix_srev_type4_curve(gco_block* block, int S, int E, double x, std::vector<edge_data>* edges,
                         std::vector<vertex_data>* vertices) {
  refit_records r;
  if (refit_records_of(block, S, E, edges, vertices, "srev type4 curve %d fix\n", &r) != 0) return -1;
  gco_slot* cs = r.cs;
  const int C = r.C;
  const gco::srevolution* srev = r.srev;
  const int* ends = r.ends;

  take_arc(cs, 0.001);
  if (cs->header->type != GCO_CONIC) {
    progress_error("Error - srev type4 curve %d is not conic \n", C);
    return -1;
  }

  // The settled generator parameter: from the vertices that stay where they are.
  int mode[2];
  // Both start at x, so a fixed vertex whose projection fails falls back to the requested
  // parameter.
  double u[2] = {x, x};
  for (int c = 0; c < 2; ++c) {
    const vertex_data& vd = (*vertices)[ends[c]];
    const gco::vertex* vx = vertex_record(block, vd.vertex);
    // Mode 0 is free, 1 can slide along the curve holding it, and 2 must stay. A held vertex can
    // slide only if its curve crosses this one clearly; along a nearly parallel curve it would
    // have to travel far to reach a new circle.
    if (vd.ctype == 1) {
      double T[3], Tc[3];
      mode[c] = 2;
      if (tangent_at(block, vd.fix_id1, vx->org, T) == 0 && tangent_at(block, C, vx->org, Tc) == 0) {
        const double tt = dot3(T, T), cc = dot3(Tc, Tc);
        // A cosine below 0.9 means an angle of more than about 26 degrees. At 60 degrees the
        // cosine is 0.5 and the vertex may slide; at 18 degrees it is about 0.95 and the vertex
        // counts as fixed. Very short tangents also leave it fixed.
        if (tt > 1e-8 && cc > 1e-9 && std::fabs(dot3(T, Tc)) / std::sqrt(tt * cc) < 0.9)
          mode[c] = 1;
      }
    } else {
      mode[c] = vd.ctype >= 2 ? 2 : 0;
    }
    if (mode[c] == 2) {
      double r[9], uv[2];
      if (project_point_to_surface(vx->org, block, S, 1e-10, 0, 1, r, uv) == 0) u[c] = uv[0];
    }
  }
  // Two fixed ends at 0.300 and 0.304 give the mean 0.302. At 0.30 and 0.35 they disagree by more
  // than 0.01, and the start vertex decides. With one fixed end its parameter is taken, with none
  // x stands.
  double xs = x;
  if (mode[0] == 2 && mode[1] == 2)
    xs = std::fabs(u[0] - u[1]) < 0.01 ? 0.5 * (u[0] + u[1]) : u[0];
  else if (mode[0] == 2)
    xs = u[0];
  else if (mode[1] == 2)
    xs = u[1];

  const auto* Cc = static_cast<const gco::conic*>(cs->record);
  gco::conic* N = iso_circle(srev, xs, Cc);
  if (N == nullptr) return -1;

  double t[2] = {0.0, 0.0};
  for (int c = 0; c < 2; ++c) {
    vertex_data& vd = (*vertices)[ends[c]];
    gco::vertex* vx = vertex_record(block, vd.vertex);
    if (vd.ctype != 0 && fix_debug) progress_debug("Vertex already set %d\n", vd.fix_id1);
    double F[3], dist = 0.0;
    if (project_point_to_conic(N, vx->org, F, &t[c], &dist) != 0) {
      if (fix_debug) progress_debug("srev type4 vertex shift Error\n");
      free_conic(&N);
      return -1;
    }
    // A free vertex goes to its foot on the new circle and becomes held by this curve, so a later
    // refit can place it on a crossing.
    if (vd.ctype == 0) {
      log_shift("srev type4 vertex %d shift ", vd.vertex, " %-.8f", vx->org, F);
      for (int i = 0; i < 3; ++i) vx->org[i] = F[i];
      vd.ctype = 1;
      vd.fix_id1 = C;
      vd.fix_end1 = c;
    } else if (vd.ctype == 1) {
      // The crossing is searched for from F, with uv as the starting position on the surface. If F
      // cannot be projected, x and the middle value 0.5 are used instead.
      double r[9], uv[2] = {x, 0.5}, p[3] = {F[0], F[1], F[2]}, ht = 0.0;
      if (project_point_to_surface(F, block, S, 1e-10, 0, 1, r, uv) != 0) {
        uv[0] = x;
        uv[1] = 0.5;
      }
      gco_slot* hs = gco_slot_at(block, vd.fix_id1);
      if (hs == nullptr || hs->header == nullptr || hs->record == nullptr ||
          refine_point_on_surface(hs->record, hs->header->type, block, S, 1, uv, p, 1e-10, &ht) !=
              0) {
        free_conic(&N);
        return -1;
      }
      if (fix_debug)
        progress_debug("srev type4 vertex %d constrained to %d and %d\n", vd.vertex, vd.fix_id1, C);
      log_shift("srev type4 vertex %d shift ", vd.vertex, " %-.9f", vx->org, p);
      // The vertex now lies on two curves and is marked 3, which keeps later type 4 refits from
      // moving it.
      for (int i = 0; i < 3; ++i) vx->org[i] = p[i];
      vd.ctype = 3;
      vd.fix_id2 = C;
      vd.fix_end2 = c;
    } else if (fix_debug) {
      if (dist > 1e-9) progress_debug("srev type4 fixed vertex %d error %.9f \n", vd.vertex, dist);
    }
  }
  store_conic(cs, N, t[0], t[1], ends[0] == ends[1], "srev type4 original edge\n",
              "srev type4 modded edge\n");
  return 0;
}

// Takes x as final. Whatever its ctype, a vertex is moved to the circle and marked as held by this
// curve, so marks from earlier refits do not influence the result.
int fix_srev_type5cp_curve(gco_block* block, int S, int E, double x,
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  refit_records r;
  if (refit_records_of(block, S, E, edges, vertices, "srev type5cp curve %d fix\n", &r) != 0) return -1;
  const edge_data& ed = (*edges)[E];
  gco_slot* cs = r.cs;
  const int C = r.C;
  const int* ends = r.ends;
  take_arc(cs, 0.001);
  if (cs->header->type != GCO_CONIC) {
    progress_error("Error - type5cp curve %d is not conic \n", C);
    return -1;
  }
  gco::conic* N = iso_circle(r.srev, x,
                             static_cast<const gco::conic*>(cs->record));
  if (N == nullptr) return -1;
  const bool closed = ed.start == ed.end;
  double t[2] = {0.0, 0.0};
  // A ring edge has one vertex, so a single pass is enough and t[1] stays 0.
  for (int c = 0; c < (closed ? 1 : 2); ++c) {
    vertex_data& vd = (*vertices)[ends[c]];
    gco::vertex* vx = vertex_record(block, vd.vertex);
    if (vd.ctype != 0 && fix_debug) progress_debug("Vertex already set %d\n", vd.fix_id1);
    double F[3], dist = 0.0;
    if (project_point_to_conic(N, vx->org, F, &t[c], &dist) != 0) {
      progress_error("srev type5cp vertex shift Error\n");
      free_conic(&N);
      return -1;
    }
    // An angle this close to the circle's start is noise: 0.00005 becomes 0. The point is
    // evaluated again so that the vertex sits exactly where the trimmed circle begins.
    if (closed && std::fabs(t[c]) < 1e-4) {
      t[c] = 0.0;
      if (eval_conic_points(N, 1, &t[c], 0, F) != 0) {
        free_conic(&N);
        return -1;
      }
    }
    log_shift("srev type5cp vertex %d shift ", vd.vertex, " %-.8f", vx->org, F);
    for (int i = 0; i < 3; ++i) vx->org[i] = F[i];
    vd.ctype = 1;
    vd.fix_id1 = C;
    vd.fix_end1 = c;
  }
  store_conic(cs, N, t[0], t[1], closed, "srev type5cp original edge\n",
              "srev type5cp modded edge\n");
  return 0;
}

// Here x fixes the other surface direction, so the new curve is a copy of the generator and may be
// a conic, a string or a pcurve. From here on N is handled through its type, and each failure path
// has to free it.
int fix_srev_type4v_curve(gco_block* block, int S, int E, double x,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  refit_records r;
  if (refit_records_of(block, S, E, edges, vertices, "srev type4 curve %d fix\n", &r) != 0) return -1;
  gco_slot* cs = r.cs;
  const int C = r.C;
  const int* ends = r.ends;
  int ntype = 0;
  void* N = nullptr;
  if (srev_iso_curve(r.srev, 2, x, 0, &ntype, &N) != 0 ||
      N == nullptr)
    return -1;
  if (ntype != GCO_CONIC && ntype != GCO_STRING && ntype != GCO_PCURVE) {
    free_record(&N, ntype);
    return -1;
  }
  // Oriented like the old curve by the tangents at the start vertex.
  {
    // Normals exist only for conics, so the sense is compared through tangents, both taken at the
    // feet of the start vertex before that vertex is moved.
    const gco::vertex* v0 = vertex_record(block, (*vertices)[ends[0]].vertex);
    double Tc[3], foot[3], t = 0.0, d = 0.0, tn[6];
    if (tangent_at(block, C, v0->org, Tc) != 0 ||
        project_point_to_curve_record(N, ntype, v0->org, foot, &t, &d) != 0 ||
        curve_tangent(N, ntype, t, tn) != 0) {
      free_record(&N, ntype);
      return -1;
    }
    if (dot3(Tc, tn + 3) < 0.0) reverse_record(&N, ntype);
  }
  double t[2] = {0.0, 0.0};
  for (int c = 0; c < 2; ++c) {
    vertex_data& vd = (*vertices)[ends[c]];
    gco::vertex* vx = vertex_record(block, vd.vertex);
    if (vd.ctype != 0 && fix_debug) progress_debug("Vertex already set %d\n", vd.fix_id1);
    double F[3], dist = 0.0;
    if (project_point_to_curve_record(N, ntype, vx->org, F, &t[c], &dist) != 0) {
      if (fix_debug) progress_debug("srev type4v vertex shift Error\n");
      free_record(&N, ntype);
      return -1;
    }
    char buf[160];
    std::snprintf(buf, sizeof buf, "srev type4v vertex %d shift ", vd.vertex);
    std::string line = buf;
    // Stays null when the vertex keeps its place; the distance to the new curve is then only
    // reported.
    const double* to = nullptr;
    double meet[3];
    bool ended = false;
    if (vd.ctype == 0) {
      to = F;
    } else if (vd.ctype == 1 || vd.ctype == 2) {
      if (vd.ctype == 1) {
        double tn[6], TH[3];
        if (curve_tangent(N, ntype, t[c], tn) != 0) {
          free_record(&N, ntype);
          return -1;
        }
        if (tangent_at(block, vd.fix_id1, vx->org, TH) == 0) {
          // Compares the directions without regard to sign. A zero-length tangent counts as
          // parallel, which avoids a division by zero and leaves the vertex in place.
          const double a = std::sqrt(dot3(tn + 3, tn + 3) * dot3(TH, TH));
          const double cosv = a > 0.0 ? std::fabs(dot3(tn + 3, TH)) / a : 1.0;
          double s1 = 0.0, s2 = 0.0;
          // The vertex goes to where the two tangent lines meet, which is exact for straight
          // curves and a first-order step for curved ones. The cosine must be below 0.95, about 18
          // degrees apart, since nearly parallel lines meet far away or not at all.
          if (1.0 - cosv > 0.05 && intersect_lines_3d(tn, tn + 3, vx->org, TH, &s1, &s2, meet) == 1)
            to = meet;
          // Marked as a crossing even if the lines gave no meeting point, so the vertex counts as
          // fixed from now on.
          vd.ctype = 3;
          vd.fix_id2 = C;
          vd.fix_end2 = c;
        }
      }
      if (to == nullptr) {
        std::snprintf(buf, sizeof buf,
                      dist < 1e-9 ? "srev type4v vertex %d ok\n" : "srev type4v vertex %d error %.8f\n",
                      vd.vertex, dist);
        line += buf;
        ended = true;
      }
    } else {
      line += "\n";
      ended = true;
    }
    if (to != nullptr) {
      for (int i = 0; i < 3; ++i) {
        std::snprintf(buf, sizeof buf, " %-.8f", to[i] - vx->org[i]);
        line += buf;
      }
      line += " \n";
      ended = true;
      for (int i = 0; i < 3; ++i) vx->org[i] = to[i];
      // A vertex moved to a crossing was already set to 3 above, so only a free one is marked
      // here.
      if (vd.ctype == 0) {
        vd.ctype = 1;
        vd.fix_id1 = C;
        vd.fix_end1 = c;
      }
    }
    if (ended && fix_debug) progress_debug("%s", line.c_str());
  }
  if (ntype == GCO_CONIC) {
    auto* n = static_cast<gco::conic*>(N);
    n->start_angle = t[0];
    n->end_angle = trim_end_angle(t[0], t[1], ends[0] == ends[1]);
  } else if (ntype == GCO_STRING) {
    auto* n = static_cast<gco::string*>(N);
    if (t[0] > t[1] && fix_debug) progress_debug("Error in srev type4v string\n");
    // Both ends are evaluated before either is written back; changing the first point earlier
    // would shift the string on which the second is evaluated.
    double p[6];
    if (n->nsections < 1 || n->sections[0].npoints < 2 ||
        eval_string_params(n, 1, &t[0], 0, p) != 0 || eval_string_params(n, 1, &t[1], 0, p + 3) != 0) {
      free_record(&N, ntype);
      return -1;
    }
    for (int i = 0; i < 6; ++i) n->sections[0].points[i] = p[i];
  } else {
    auto* n = static_cast<gco::pcurve*>(N);
    // The extents are set only when the parameters ascend. Otherwise the pcurve is stored with the
    // range it came with.
    if (t[0] > t[1]) {
      if (fix_debug) progress_debug("Error in srev type4v pcurve\n");
    } else {
      n->extents[0] = t[0];
      n->extents[1] = t[1];
      n->trim_flag = 1;
    }
  }
  // From here nothing can fail, so the old record can be released and N passes to the slot.
  void* old = cs->record;
  const int otype = cs->header->type;
  if (fix_debug) {
    const bool differ = otype != ntype ||
                        (otype == GCO_CONIC && !conics_equal_tol(static_cast<gco::conic*>(old),
                                                                 static_cast<gco::conic*>(N), 1e-8));
    if (differ || otype != GCO_CONIC) {
      progress_debug("srev type4 original edge\n");
      dump_curve_record(old, otype);
      progress_debug("srev type4 modded edge\n");
      dump_curve_record(N, ntype);
    }
  }
  free_record(&old, otype);
  cs->record = N;
  cs->header->type = ntype;
  return 0;
}

namespace {

// The circle of srev at generator parameter u as it comes, or null (nothing else is kept).
gco::conic* raw_iso_circle(const gco::srevolution* srev, double u) {
  // Unlike iso_circle it does not compare directions, so callers run orient_circle_like before
  // they trim. The caller owns the result.
  int ntype = 0;
  void* ncurve = nullptr;
  if (srev_iso_curve(srev, 1, u, 0, &ntype, &ncurve) != 0 || ncurve == nullptr) return nullptr;
  if (ntype != GCO_CONIC) {
    free_record(&ncurve, ntype);
    return nullptr;
  }
  return static_cast<gco::conic*>(ncurve);
}

// N turned like the edge's curve: by the conic normals when the curve is a conic, else by
// the tangents of both at the start vertex. -1 when a projection or tangent fails.
int orient_circle_like(gco_block* block, gco_slot* cs, int C, const double* start,
                       gco::conic** N) {
  // The conic case reads neither start nor the block and returns 0 in all cases. Callers that have
  // already checked for a conic can thus pass a null start and ignore the result.
  double nd = 0.0;
  if (cs->header->type == GCO_CONIC) {
    const auto* old = static_cast<const gco::conic*>(cs->record);
    for (int i = 0; i < 3; ++i) nd += old->orient[i][2] * (*N)->orient[i][2];
  } else {
    double Tc[3], foot[3], t = 0.0, d = 0.0, tn[6];
    if (tangent_at(block, C, start, Tc) != 0 ||
        project_point_to_conic(*N, start, foot, &t, &d) != 0 ||
        eval_conic_tangents(*N, 1, &t, 0, tn) != 0)
      return -1;
    nd = dot3(Tc, tn + 3);
  }
  if (nd < 0.0) reverse_conic(N);
  return 0;
}

// Used to decide whether the dumps are worth writing. Curves of different kinds count as
// different, even if they cover the same points.
int curves_equal(void* a, int atype, void* b, int btype) {
  if (atype != btype) return 0;
  if (atype == GCO_CONIC)
    return conics_equal_tol(static_cast<gco::conic*>(a), static_cast<gco::conic*>(b), 1e-8);
  if (atype == GCO_STRING)
    return classify_string_pair(static_cast<gco::string*>(a), static_cast<gco::string*>(b),
                                1e-8) == 1;
  if (atype == GCO_PCURVE)
    return classify_pcurve_pair(static_cast<gco::pcurve*>(a), static_cast<gco::pcurve*>(b),
                                1e-8) == 1;
  return 0;
}

// Conic N trimmed to t0..t1 (see trim_end_angle) replaces the curve of cs, whatever its
// kind. While debugging, the before and after lines with the dumps when
// the two differ (always with `always`); the lines through progress_info with `info`.
void store_circle(gco_slot* cs, gco::conic* N, double t0, double t1, bool closed,
                  const char* before, const char* after, bool always = false,
                  bool info = false) {
  // Takes ownership of N and releases the old record according to its own type. The type must be
  // read before the slot is changed, or the wrong free function would run.
  N->start_angle = t0;
  N->end_angle = trim_end_angle(t0, t1, closed);
  void* old = cs->record;
  const int otype = cs->header->type;
  if (fix_debug && (always || !curves_equal(old, otype, N, GCO_CONIC))) {
    if (info)
      progress_info("%s", before);
    else
      progress_debug("%s", before);
    dump_curve_record(old, otype);
    if (info)
      progress_info("%s", after);
    else
      progress_debug("%s", after);
    dump_gco_conic(N);
  }
  free_record(&old, otype);
  cs->record = N;
  cs->header->type = GCO_CONIC;
}

void mark_held(vertex_data* vd, int C, int c) {
  // Overwrites an earlier mark, so a vertex that was 3 becomes 1 again. The second curve's fields
  // are not cleared and mean nothing while ctype is 1.
  vd->ctype = 1;
  vd->fix_id1 = C;
  vd->fix_end1 = c;
}

void mark_crossing(vertex_data* vd, int C, int c) {
  // Adds C as the second curve and keeps the first. It is meant for a vertex that already has
  // fix_id1 set.
  vd->ctype = 3;
  vd->fix_id2 = C;
  vd->fix_end2 = c;
}

// The two points of a string of one two-point section, or -1.
int two_point_string(const gco::string* s, double P[6]) {
  // Exactly one section with two points is required, because callers treat the six values as the
  // ends of one straight line.
  if (s == nullptr || s->nsections != 1 || s->sections == nullptr ||
      s->sections[0].npoints != 2 || s->sections[0].points == nullptr)
    return -1;
  for (int i = 0; i < 6; ++i) P[i] = s->sections[0].points[i];
  return 0;
}

double distance3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(dot3(d, d));
}

}  // namespace

// The circle at x has the last word: both vertices are moved to it and marked as held, whatever
// fixed them before. Unlike type 4, the old curve may be of any kind, as orientation and storing
// both handle that.
int fix_srev_type6_curve(gco_block* block, int S, int E, double x, std::vector<edge_data>* edges,
                         std::vector<vertex_data>* vertices) {
  refit_records r;
  if (refit_records_of(block, S, E, edges, vertices, "srev type6 curve %d fix\n", &r) != 0)
    return -1;
  gco::conic* N = raw_iso_circle(r.srev, x);
  if (N == nullptr) return -1;
  const vertex_data& v0 = (*vertices)[r.ends[0]];
  if (r.cs->header->type != GCO_CONIC && v0.ctype != 0 && fix_debug)
    progress_debug("Vertex already set %d\n", v0.fix_id1);
  // Must run before the loop moves the vertices, so that the old curve and the circle are compared
  // at the edge's original start.
  if (orient_circle_like(block, r.cs, r.C, vertex_record(block, v0.vertex)->org, &N) != 0) {
    progress_error("Error - srev type6 curve %d comparison \n", r.C);
    free_conic(&N);
    return -1;
  }
  double t[2] = {0.0, 0.0};
  for (int c = 0; c < 2; ++c) {
    vertex_data& vd = (*vertices)[r.ends[c]];
    gco::vertex* vx = vertex_record(block, vd.vertex);
    double F[3], dist = 0.0;
    if (project_point_to_conic(N, vx->org, F, &t[c], &dist) != 0) {
      progress_error("srev type6 vertex shift Error\n");
      free_conic(&N);
      return -1;
    }
    log_shift("srev type6 vertex %d shift ", vd.vertex, " %-.8f", vx->org, F);
    for (int i = 0; i < 3; ++i) vx->org[i] = F[i];
    mark_held(&vd, r.C, c);
  }
  store_circle(r.cs, N, t[0], t[1], r.ends[0] == r.ends[1],
               "srev type6 original edge\n", "srev type6 modded edge\n");
  return 0;
}

// Accepts only an edge that is already a conic. Free vertices go to their feet, held ones to the
// crossing of their curve with the new circle, and fixed ones stay with their error logged.
int fix_srev_type7cs_curve(gco_block* block, int S, int E, double x,
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  refit_records r;
  if (refit_records_of(block, S, E, edges, vertices, "srev type7 curve %d fix\n", &r, true) != 0)
    return -1;
  const int C = r.C;
  if (r.cs->header->type != GCO_CONIC) {
    if (fix_debug) progress_info("Error in support for srev type7cs non iso conic curve\n");
    return -1;
  }
  gco::conic* N = raw_iso_circle(r.srev, x);
  if (N == nullptr) {
    if (fix_debug) progress_info("Error in support for srev type7 iso v curve type\n");
    return -1;
  }
  // The curve was checked to be a conic, so only the normals are compared; no start point is
  // needed and the call cannot fail.
  orient_circle_like(block, r.cs, C, nullptr, &N);
  double t[2] = {0.0, 0.0};
  for (int c = 0; c < 2; ++c) {
    vertex_data& vd = (*vertices)[r.ends[c]];
    gco::vertex* vx = vertex_record(block, vd.vertex);
    if (vd.ctype != 0 && fix_debug) progress_info("Vertex already set %d\n", vd.fix_id1);
    double F[3], dist = 0.0;
    if (project_point_to_conic(N, vx->org, F, &t[c], &dist) != 0) {
      free_conic(&N);
      return -1;
    }
    const double d[3] = {F[0] - vx->org[0], F[1] - vx->org[1], F[2] - vx->org[2]};
    // Decides only whether a shift is worth logging; the vertex is written either way.
    const bool off = std::fabs(d[0]) > 1e-8 || std::fabs(d[1]) > 1e-8 || std::fabs(d[2]) > 1e-8;
    if (c == 1 && r.ends[1] == r.ends[0] && vd.ctype == 1 && vd.fix_id1 == C) {
      // A ring edge's one vertex, placed on the new circle at the start: it stays there
      // (the circle cannot be crossed with the curve it replaces).
    } else if (vd.ctype == 1) {
      if (fix_debug) progress_info("Vertex constrained to %d\n", vd.fix_id1);
      gco_slot* hs = gco_slot_at(block, vd.fix_id1);
      // The search for the crossing starts at the foot on the circle, the nearest point known so
      // far.
      double p[3] = {F[0], F[1], F[2]}, ht = 0.0;
      if (hs == nullptr || hs->header == nullptr || hs->record == nullptr ||
          refine_intersection_conic(hs->record, hs->header->type, N, p, 1e-9, &ht) != 0) {
        free_conic(&N);
        return -1;
      }
      if (fix_debug) {
        progress_info("srev type7cs vertex %d constrained to %d and %d\n", vd.vertex,
                      vd.fix_id1, C);
        const double m[3] = {p[0] - vx->org[0], p[1] - vx->org[1], p[2] - vx->org[2]};
        if (std::fabs(m[0]) > 1e-8 || std::fabs(m[1]) > 1e-8 || std::fabs(m[2]) > 1e-8)
          progress_info("type7cs vertex %d shift %.8f %.8f %.8f\n", vd.vertex, m[0], m[1], m[2]);
      }
      for (int i = 0; i < 3; ++i) vx->org[i] = p[i];
      // The crossing lies at another angle than the first foot, so the trim value is taken again
      // from the vertex's final position.
      if (project_point_to_conic(N, vx->org, F, &t[c], &dist) != 0) {
        free_conic(&N);
        return -1;
      }
      mark_crossing(&vd, C, c);
    } else if (vd.ctype == 0) {
      if (fix_debug && off)
        progress_info("type7cs vertex %d shift %.8f %.8f %.8f\n", vd.vertex, d[0], d[1], d[2]);
      for (int i = 0; i < 3; ++i) vx->org[i] = F[i];
      mark_held(&vd, C, c);
    } else if (fix_debug) {
      progress_info("Vertex %d already constrained to %d, %d\n", vd.vertex, vd.fix_id1,
                    vd.fix_id2);
      if (off) progress_info("type7cs fixed vertex error %.8f %.8f %.8f\n", d[0], d[1], d[2]);
    }
  }
  store_circle(r.cs, N, t[0], t[1], r.ends[0] == r.ends[1],
               "srev type 7cs iso u edge original conic :-\n",
               "srev type 7cs iso u edge modified conic :-\n", true, true);
  return 0;
}

// Takes no parameter from outside. The vertices are projected onto the surface first, and the edge
// is then rebuilt through them. If it follows an iso line, the second vertex is given the first
// one's coordinate so that both lie on the same line.
int fix_srev_type7_curve(gco_block* block, int S, int E, std::vector<edge_data>* edges,
                         std::vector<vertex_data>* vertices) {
  refit_records r;
  if (refit_records_of(block, S, E, edges, vertices, nullptr, &r) != 0) return -1;
  const int C = r.C;
  const int ctyp = r.cs->header->type;
  // The edge's iso direction: a meridian string of a string generator, or a circle square
  // to the axis.
  int k = 0;
  if (ctyp == GCO_STRING) {
    // The value k names the coordinate both ends share: 1 is the generator parameter of a circle,
    // 2 the angle of a straight meridian, and 0 means none.
    k = r.srev->curve->curve_type == GCO_STRING ? 2 : 0;
  } else if (ctyp == GCO_CONIC) {
    double ends[6], a[3];
    if (get_line_direction(r.srev->axis, ends, a) != 0) return -1;
    const auto* cc = static_cast<const gco::conic*>(r.cs->record);
    const double n[3] = {cc->orient[0][2], cc->orient[1][2], cc->orient[2][2]};
    // The circle's normal must agree with the axis to 1e-7 in the cosine, an angle of about
    // 0.00045 radians, with either sign allowed.
    if (std::fabs(std::fabs(dot3(n, a)) - 1.0) < 1e-7) k = 1;
  }
  int result = 0;
  double first_iso = 0.0;
  bool have_first = false;
  for (int c = 0; c < 2; ++c) {
    vertex_data& vd = (*vertices)[r.ends[c]];
    gco::vertex* vx = vertex_record(block, vd.vertex);
    if (vd.ctype != 0 && fix_debug) progress_debug("Vertex already set %d\n", vd.fix_id1);
    double res[9], uv[2], p[3];
    if (project_point_to_surface(vx->org, block, S, 1e-8, 0, 1, res, uv) != 0) {
      // The other end is still processed after a failure; the error is returned once both have
      // been tried.
      result = -1;
      continue;
    }
    if (k > 0) {
      if (c == 0) {
        first_iso = uv[k - 1];
        have_first = true;
      } else if (have_first) {
        // With k = 2, ends at (0.2, 1.50) and (0.8, 1.51) put the second vertex at (0.8, 1.50), on
        // the meridian of the first.
        uv[k - 1] = first_iso;
      }
    }
    if (eval_surface_points(block, S, 1, uv, p) != 0) {
      result = -1;
      continue;
    }
    log_shift("srev type7 vertex %d shift ", vd.vertex, " %-.8f", vx->org, p);
    for (int i = 0; i < 3; ++i) vx->org[i] = p[i];
    mark_held(&vd, C, c);
  }
  if (result != 0) return -1;
  if (fix_debug) progress_debug("srev type7 curve %d fix\n", C);
  // These point into the vertex records, so they show the positions the loop has just written.
  const double* o0 = vertex_record(block, (*vertices)[r.ends[0]].vertex)->org;
  const double* o1 = vertex_record(block, (*vertices)[r.ends[1]].vertex)->org;
  if (ctyp == GCO_STRING) {
    const double ends[6] = {o0[0], o0[1], o0[2], o1[0], o1[1], o1[2]}, dir[3] = {0, 0, 0};
    return set_string_end_points(static_cast<gco::string*>(r.cs->record), ends, dir);
  }
  if (ctyp == GCO_PCURVE) {
    progress_error("Error in support for srev type7 curve \n");
    return -1;
  }
  if (ctyp != GCO_CONIC) return -1;
  // Without a shared generator parameter no single circle of the surface passes through both ends.
  if (k == 0) {
    progress_error("Error in support for srev type7 non iso conic curve\n");
    return -1;
  }
  // At this point k is 1, so first_iso is a generator parameter and not an angle.
  gco::conic* N = raw_iso_circle(r.srev, first_iso);
  if (N == nullptr) {
    progress_error("Error in support for srev type7 iso v curve type\n");
    return -1;
  }
  orient_circle_like(block, r.cs, C, nullptr, &N);
  double t[2], F[3], dist = 0.0;
  if (project_point_to_conic(N, o0, F, &t[0], &dist) != 0 ||
      project_point_to_conic(N, o1, F, &t[1], &dist) != 0) {
    free_conic(&N);
    return -1;
  }
  store_circle(r.cs, N, t[0], t[1], r.ends[0] == r.ends[1],
               "srev type 7 iso u edge original conic :-\n",
               "srev type 7 iso u edge modified conic :-\n", true);
  return 0;
}

// Here S is the support, not the fillet. P supplies only a position along the support's axis, so
// its distance from the axis does not matter. The circle at that station becomes the edge, for a
// straight-generator srevolution as well as for a tcylinder.
int fix_srev_type10_11_curve(gco_block* block, int S, int E, const double P[3],
                             std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  if (P == nullptr) return -1;
  refit_records r;
  if (refit_records_of(block, S, E, edges, vertices, "srev type10/11 curve %d fix\n", &r, false,
                       true) != 0)
    return -1;
  const int C = r.C;
  // The circle at P's station along the axis (or along the sweep of the generator's centre).
  gco::conic* N = nullptr;
  if (r.srev != nullptr) {
    double A[6], a[3], G[6];
    if (r.srev->curve->curve_type != GCO_STRING ||
        two_point_string(static_cast<const gco::string*>(r.srev->curve->curve), G) != 0 ||
        get_line_direction(r.srev->axis, A, a) != 0)
      return -1;
    double F[2][3];
    for (int j = 0; j < 2; ++j) {
      const double w[3] = {G[3 * j] - A[0], G[3 * j + 1] - A[1], G[3 * j + 2] - A[2]};
      // The generator's ends are dropped onto the axis. As the generator is straight, the station
      // along the axis changes linearly with its parameter, so P can be located between the two
      // feet.
      const double s = dot3(w, a);
      for (int i = 0; i < 3; ++i) F[j][i] = A[i] + s * a[i];
    }
    double foot[3], t = 0.0, d = 0.0;
    // A generator whose ends share one station describes a flat disc. The feet then coincide, and
    // P's station cannot select a circle.
    if (distance3(F[0], F[1]) < 1e-9) return -1;
    // With the feet at stations 2 and 6 and P at station 3, P lies a quarter of the way from F[0]
    // to F[1]. The resulting t is used directly as the generator parameter.
    vec_project_point_to_line(F[0], F[1], P, 3, foot, &t, &d);
    N = raw_iso_circle(r.srev, t);
  } else {
    const gco::tcylinder* tc = r.tcyl;
    double dir[3], lo = 0.0, hi = 0.0;
    if (tc->directrix == nullptr || tc->curve == nullptr || tc->curve->curve == nullptr ||
        tc->curve->curve_type != GCO_CONIC || get_tcyl_axis(tc, dir, &lo, &hi) != 0)
      return -1;
    double D[6];
    if (two_point_string(static_cast<const gco::string*>(tc->directrix->curve), D) != 0)
      return -1;
    const auto* g = static_cast<const gco::conic*>(tc->curve->curve);
    // The conic stores its centre in its own frame; multiplying by orient brings it into model
    // space, where the directrix points are added.
    double centre[3];
    for (int i = 0; i < 3; ++i)
      centre[i] = g->orient[i][0] * g->vertex[0] + g->orient[i][1] * g->vertex[1] +
                  g->orient[i][2] * g->vertex[2];
    // The generator's centre runs from centre + D0 to centre + D1 over the sweep.
    const double c0[3] = {centre[0] + D[0], centre[1] + D[1], centre[2] + D[2]};
    const double c1[3] = {centre[0] + D[3], centre[1] + D[4], centre[2] + D[5]};
    double foot[3], t = 0.0, d = 0.0;
    vec_project_point_to_line(c0, c1, P, 3, foot, &t, &d);
    int ntype = 0;
    void* nc = nullptr;
    if (tcyl_iso_curve(tc, 2, t, 1, &ntype, &nc) != 0 || nc == nullptr) return -1;
    if (ntype != GCO_CONIC) {
      free_record(&nc, ntype);
      return -1;
    }
    N = static_cast<gco::conic*>(nc);
  }
  if (N == nullptr) return -1;
  if (orient_circle_like(block, r.cs, C, vertex_record(block, (*vertices)[r.ends[0]].vertex)->org,
                         &N) != 0) {
    progress_error("Error - srev type10/11 curve %d comparison \n", C);
    free_conic(&N);
    return -1;
  }
  double t[2] = {0.0, 0.0};
  for (int c = 0; c < 2; ++c) {
    vertex_data& vd = (*vertices)[r.ends[c]];
    gco::vertex* vx = vertex_record(block, vd.vertex);
    if (vd.ctype != 0 && fix_debug)
      progress_debug("Vertex already set type %d %d\n", vd.ctype, vd.fix_id1);
    double F[3], dist = 0.0;
    if (project_point_to_conic(N, vx->org, F, &t[c], &dist) != 0) {
      progress_error("srev type10/11 vertex shift Error\n");
      free_conic(&N);
      return -1;
    }
    // Free and once-held vertices go to the circle, fixed ones stay. Of two successive refits that
    // share a vertex, the first marks it 1 and the second 3. A ring edge does both in one call,
    // since its second pass meets the mark of the first.
    if (vd.ctype < 2) {
      log_shift("srev type10/11 vertex %d shift ", vd.vertex, " %-.8f", vx->org, F);
      for (int i = 0; i < 3; ++i) vx->org[i] = F[i];
      if (vd.ctype == 1)
        mark_crossing(&vd, C, c);
      else
        mark_held(&vd, C, c);
    } else if (fix_debug) {
      progress_debug("srev type10/11 vertex %d already fixed, error %.9f\n", vd.vertex, dist);
    }
  }
  store_circle(r.cs, N, t[0], t[1], r.ends[0] == r.ends[1],
               "srev type10/11 original edge\n",
               "srev type10/11 modded edge\n");
  return 0;
}

// Rebuilds an edge between a conic-generator srevolution and a plane. The circle is chosen by the
// edge's fixed vertices, so the edges that fix them must be refitted first. An edge without such a
// pair of surfaces returns 0 and keeps its curve.
int fix_srev_type11v6_curve(gco_block* block, int E, std::vector<edge_data>* edges,
                            std::vector<vertex_data>* vertices, double tol) {
  if (block == nullptr || edges == nullptr || E < 0 || E >= static_cast<int>(edges->size()))
    return -1;
  const edge_data& ed = (*edges)[E];
  int S = -1, Pl = -1;
  for (const int s : {ed.surf1, ed.surf2}) {
    gco_slot* ss = gco_slot_at(block, s);
    if (ss == nullptr || ss->header == nullptr || ss->record == nullptr) continue;
    // The first surface of each kind is taken; if both sides are srevolutions, surf1 is used and
    // no plane is found.
    if (ss->header->type == GCO_SREVOLUTION && S < 0) S = s;
    else if (ss->header->type == GCO_PLANE && Pl < 0) Pl = s;
  }
  refit_records r;
  if (S < 0) return 0;
  if (refit_records_of(block, S, E, edges, vertices, "srev type11v6 curve %d fix\n", &r) != 0)
    return -1;
  if (Pl < 0 || r.srev->curve->curve_type != GCO_CONIC) return 0;
  const int C = r.C;
  auto* srev = static_cast<gco::srevolution*>(gco_slot_at(block, S)->record);
  const auto* plane = static_cast<const gco::plane*>(gco_slot_at(block, Pl)->record);
  // The u of the vertices already held.
  double u[2];
  int nkept = 0;
  for (int c = 0; c < 2; ++c) {
    const vertex_data& vd = (*vertices)[r.ends[c]];
    // Only vertices marked 2 or 3 choose the circle; one held by a single curve can still be away
    // from its final place.
    if (vd.ctype != 2 && vd.ctype != 3) continue;
    const double* o = vertex_record(block, vd.vertex)->org;
    double rs[9], uvs[2] = {0.0, 0.0}, rp[9], uvp[2];
    if (project_point_srev(o, srev, 0.1 * tol, 0, 1, rs, uvs) != 0) continue;
    project_point_plane(o, plane, rp, uvp);
    // Measures how well the vertex lies on both surfaces. The distances are only logged, and the
    // vertex's parameter is used even when they exceed tol.
    const double ds = distance3(rs, o), dp = distance3(rp, o);
    if ((ds > tol || dp > tol) && fix_debug)
      progress_debug("Error in typ11v6 vertex %d match %.10f %.10f\n", vd.vertex, ds, dp);
    // Fills u from the front, so u[0] is valid whenever nkept is not zero, even if only the end
    // vertex was fixed.
    u[nkept++] = uvs[0];
  }
  // Without a fixed vertex nothing determines which circle to take, and the caller gets an error.
  if (nkept == 0) return -1;
  double x = u[0];
  if (nkept == 2) {
    const double du = std::fabs(u[0] - u[1]);
    if (du > tol && fix_debug)
      progress_debug("Warning for typ11v6 vertex match uvals %.10f %.10f\n", u[0], u[1]);
    // Parameters 1.00 and 1.04 give the circle at 1.02. At 1.0 and 1.3 the gap exceeds 0.1, and
    // the first value is kept instead of a mean that fits neither end.
    if (du <= 0.1) x = 0.5 * (u[0] + u[1]);
  }
  gco::conic* N = raw_iso_circle(r.srev, x);
  if (N == nullptr) return -1;
  if (orient_circle_like(block, r.cs, C, vertex_record(block, (*vertices)[r.ends[0]].vertex)->org,
                         &N) != 0) {
    progress_error("Error - srev type11v6 curve %d comparison \n", C);
    free_conic(&N);
    return -1;
  }
  double t[2] = {0.0, 0.0};
  for (int c = 0; c < 2; ++c) {
    vertex_data& vd = (*vertices)[r.ends[c]];
    gco::vertex* vx = vertex_record(block, vd.vertex);
    if (vd.ctype != 0 && fix_debug) progress_debug("Vertex already set %d\n", vd.fix_id1);
    double F[3], dist = 0.0;
    if (project_point_to_conic(N, vx->org, F, &t[c], &dist) != 0) {
      progress_error("Error - srev type11v6 curve %d vertex calcs\n", C);
      free_conic(&N);
      return -1;
    }
    // Only a free vertex is moved. A held one keeps its position and is marked as a crossing, and
    // a fixed one is left alone; for both, the foot on the circle still supplies the trim angle.
    if (vd.ctype == 0) {
      if (dist > 1e-9) log_shift("srev type11v6 vertex %d shift ", vd.vertex, " %-.10f", vx->org, F);
      for (int i = 0; i < 3; ++i) vx->org[i] = F[i];
      mark_held(&vd, C, c);
    } else if (vd.ctype == 1) {
      if (dist > tol && fix_debug)
        progress_debug("error in fix edge 11v6 vertex %d dist %.10f\n", vd.vertex, dist);
      mark_crossing(&vd, C, c);
    }
  }
  store_circle(r.cs, N, t[0], t[1], r.ends[0] == r.ends[1],
               "srev type11v6 original edge\n",
               "srev type11v6 modded edge\n");
  return 0;
}
