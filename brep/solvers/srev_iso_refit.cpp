#include "brep/solvers/srev_iso_refit.h"

#include <cmath>
#include <cstdio>

#include "brep/check/sewing_debug.h"
#include "brep/faces/point_refinement.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_projection.h"
#include "brep/solvers/edge_vertex_shift.h"

namespace {

const double kTwoPi = 6.28318530717958647692;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

gco::vertex* vertex_record(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->header == nullptr || s->header->type != GCO_VERTEX) return nullptr;
  return static_cast<gco::vertex*>(s->record);
}

int tangent_at(gco_block* block, int id, const double* point, double* T) {
  double foot[3], t = 0.0, d = 0.0, out[6];
  if (project_point_to_curve(block, id, point, foot, &t, &d) != 0) return -1;
  if (eval_gco_curve_tangents(block, id, 1, &t, 0, out) != 0) return -1;
  for (int i = 0; i < 3; ++i) T[i] = out[3 + i];
  return 0;
}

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
  if (cs->header->type != GCO_PCURVE) return;
  gco::conic* arc = nullptr;
  if (pcurve_to_arc(static_cast<gco::pcurve*>(cs->record), tol, &arc) != 0 || arc == nullptr)
    return;
  auto* pc = static_cast<gco::pcurve*>(cs->record);
  free_pcurve(&pc);
  cs->record = arc;
  cs->header->type = GCO_CONIC;
}

// The circle of srev at generator parameter u turned like the conic old, or null.
gco::conic* iso_circle(const gco::srevolution* srev, double u, const gco::conic* old) {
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
  for (int i = 0; i < 3; ++i) nd += old->orient[i][2] * N->orient[i][2];
  if (nd < 0.0) reverse_conic(&N);
  return N;
}

// N trimmed to t0..t1 (a full turn added when t1 is below t0) replaces the conic of cs.
void store_conic(gco_slot* cs, gco::conic* N, double t0, double t1, const char* before,
                 const char* after) {
  N->start_angle = t0;
  N->end_angle = t1 < t0 ? t1 + kTwoPi : t1;
  auto* old = static_cast<gco::conic*>(cs->record);
  if (fix_debug && !conics_equal_tol(old, N, 1e-8)) {
    progress_debug("%s", before);
    progress_debug("%s", after);
  }
  free_conic(&old);
  cs->record = N;
  cs->header->type = GCO_CONIC;
}

}  // namespace

int fix_srev_type4_curve(gco_block* block, int S, int E, double x, std::vector<edge_data>* edges,
                         std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr) return -1;
  if (E < 0 || E >= static_cast<int>(edges->size())) return -1;
  const edge_data& ed = (*edges)[E];
  gco_slot* es = gco_slot_at(block, ed.edge);
  if (es == nullptr || es->header == nullptr || es->header->type != GCO_EDGE) return -1;
  const int C = static_cast<gco::edge*>(es->record)->curvid;
  gco_slot* cs = gco_slot_at(block, C);
  if (cs == nullptr || cs->header == nullptr || cs->record == nullptr) return -1;
  if (fix_debug) progress_debug("srev type4 curve %d fix\n", C);
  gco_slot* ss = gco_slot_at(block, S);
  if (ss == nullptr || ss->header == nullptr || ss->header->type != GCO_SREVOLUTION ||
      ss->record == nullptr)
    return -1;
  const auto* srev = static_cast<const gco::srevolution*>(ss->record);
  const int ends[2] = {ed.start, ed.end};
  for (int c = 0; c < 2; ++c)
    if (ends[c] < 0 || ends[c] >= static_cast<int>(vertices->size()) ||
        vertex_record(block, (*vertices)[ends[c]].vertex) == nullptr)
      return -1;

  take_arc(cs, 0.001);
  if (cs->header->type != GCO_CONIC) {
    progress_error("Error - srev type4 curve %d is not conic \n", C);
    return -1;
  }

  // The settled generator parameter: from the vertices that stay where they are.
  int mode[2];
  double u[2] = {x, x};
  for (int c = 0; c < 2; ++c) {
    const vertex_data& vd = (*vertices)[ends[c]];
    const gco::vertex* vx = vertex_record(block, vd.vertex);
    if (vd.ctype == 1) {
      double T[3], Tc[3];
      mode[c] = 2;
      if (tangent_at(block, vd.fix_id1, vx->org, T) == 0 && tangent_at(block, C, vx->org, Tc) == 0) {
        const double tt = dot3(T, T), cc = dot3(Tc, Tc);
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
    if (vd.ctype == 0) {
      log_shift("srev type4 vertex %d shift ", vd.vertex, " %-.8f", vx->org, F);
      for (int i = 0; i < 3; ++i) vx->org[i] = F[i];
      vd.ctype = 1;
      vd.fix_id1 = C;
      vd.fix_end1 = c;
    } else if (vd.ctype == 1) {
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
      for (int i = 0; i < 3; ++i) vx->org[i] = p[i];
      vd.ctype = 3;
      vd.fix_id2 = C;
      vd.fix_end2 = c;
    } else if (fix_debug) {
      if (dist > 1e-9) progress_debug("srev type4 fixed vertex %d error %.9f \n", vd.vertex, dist);
    }
  }
  store_conic(cs, N, t[0], t[1], "srev type4 original edge\n", "srev type4 modded edge\n");
  return 0;
}

int fix_srev_type5cp_curve(gco_block* block, int S, int E, double x,
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr) return -1;
  if (E < 0 || E >= static_cast<int>(edges->size())) return -1;
  const edge_data& ed = (*edges)[E];
  gco_slot* es = gco_slot_at(block, ed.edge);
  if (es == nullptr || es->header == nullptr || es->header->type != GCO_EDGE) return -1;
  const int C = static_cast<gco::edge*>(es->record)->curvid;
  gco_slot* cs = gco_slot_at(block, C);
  if (cs == nullptr || cs->header == nullptr || cs->record == nullptr) return -1;
  if (fix_debug) progress_debug("srev type5cp curve %d fix\n", C);
  gco_slot* ss = gco_slot_at(block, S);
  if (ss == nullptr || ss->header == nullptr || ss->header->type != GCO_SREVOLUTION ||
      ss->record == nullptr)
    return -1;
  const int ends[2] = {ed.start, ed.end};
  for (int c = 0; c < 2; ++c)
    if (ends[c] < 0 || ends[c] >= static_cast<int>(vertices->size()) ||
        vertex_record(block, (*vertices)[ends[c]].vertex) == nullptr)
      return -1;
  take_arc(cs, 0.001);
  if (cs->header->type != GCO_CONIC) {
    progress_error("Error - type5cp curve %d is not conic \n", C);
    return -1;
  }
  gco::conic* N = iso_circle(static_cast<const gco::srevolution*>(ss->record), x,
                             static_cast<const gco::conic*>(cs->record));
  if (N == nullptr) return -1;
  const bool closed = ed.start == ed.end;
  double t[2] = {0.0, 0.0};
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
  if (closed) t[1] = t[0] + kTwoPi;
  store_conic(cs, N, t[0], t[1], "srev type5cp original edge\n", "srev type5cp modded edge\n");
  return 0;
}
