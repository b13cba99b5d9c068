/*
 * Puts an edge, both its vertices and its curve, onto a given straight line by perpendicular
 * projection. The vertices go first and are marked as fixed by the edge's curve, then the curve's
 * points follow. The type 4 and type 6 entry points differ just in the word shown in the debug
 * lines.
 */
#include "brep/solvers/tcyl_line_shift.h"

#include <cstdio>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/tcyl_conventions.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"

namespace {

// X onto the line through P along V.
void onto_line(const double P[3], const double V[3], double X[3]) {
  // V must be a unit vector, as s is not divided by its length. For P at the origin, V = (0,0,1)
  // and X = (3,0,7), s is 7 and X becomes (0,0,7); with V = (0,0,2) it would land at z = 28.
  const double s = (X[0] - P[0]) * V[0] + (X[1] - P[1]) * V[1] + (X[2] - P[2]) * V[2];
  for (int i = 0; i < 3; ++i) X[i] = P[i] + s * V[i];
}

}  // namespace

int put_edge_curve_on_line(gco_slot* cs, const double P[3], const double V[3]) {
  if (cs == nullptr || cs->header == nullptr || cs->record == nullptr) return -1;
  if (cs->header->type == GCO_STRING) {
    auto* s = static_cast<gco::string*>(cs->record);
    if (s->nsections < 1 || s->sections == nullptr || s->sections[0].npoints < 2 ||
        s->sections[0].points == nullptr)
      return -1;
    onto_line(P, V, s->sections[0].points);
    onto_line(P, V, s->sections[0].points + 3);
    return 0;
  }
  if (cs->header->type == GCO_PCURVE) {
    auto* pc = static_cast<gco::pcurve*>(cs->record);
    if (pc->points == nullptr) return -1;
    // In the curve's own frame the line passes through P - origin.
    const double Q[3] = {P[0] - pc->origin[0], P[1] - pc->origin[1], P[2] - pc->origin[2]};
    // With its control points on one line the whole curve lies on it. The fourth value of a point
    // is left as it is.
    for (int j = 0; j < pc->npoints; ++j) onto_line(Q, V, pc->points + 4 * j);
    if (pc->cache != nullptr) free_pcurve_data(&pc->cache);
    return 0;
  }
  return -1;
}

int tcyl_line_shift(gco_block* block, int E, const double P[3], const double V[3],
                    std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                    const char* word) {
  if (block == nullptr || edges == nullptr || vertices == nullptr || E < 0 ||
      E >= (int)edges->size())
    return -1;
  const edge_data& ed = (*edges)[E];
  int C = -1;
  gco_slot* cs = tcyl_edge_curve_slot(block, ed, &C);
  if (cs == nullptr) return -1;
  char head[64];
  // The doubled percent sign leaves a plain %d in head, to be filled later with the vertex id.
  std::snprintf(head, sizeof head, "tcyl %s vertex %%d shift ", word);
  for (int i = 0; i < 2; ++i) {
    const int vi = i == 0 ? ed.start : ed.end;
    double* X = tcyl_vertex_org(block, vertices, vi);
    if (X == nullptr) return -1;
    vertex_data& vd = (*vertices)[vi];
    // A vertex that is already marked is reported but still moved, and its earlier mark is
    // overwritten.
    if (vd.ctype != 0 && fix_debug) progress_debug("Vertex already set %d\n", vd.fix_id1);
    const double old[3] = {X[0], X[1], X[2]};
    onto_line(P, V, X);
    log_vertex_shift(head, vd.vertex, old, X);
    vd.ctype = 1;
    vd.fix_id1 = C;
    vd.fix_end1 = i;
  }
  if (fix_debug) progress_debug("tcyl %s curve %d fix\n", word, C);
  // The vertices have moved by now and stay moved even if the curve is of a kind that cannot be
  // put on a line.
  return put_edge_curve_on_line(cs, P, V);
}

int tcyl_type4_shift(gco_block* block, int E, const double P[3], const double V[3],
                     std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  return tcyl_line_shift(block, E, P, V, edges, vertices, "type4");
}

int tcyl_type6_shift(gco_block* block, int E, const double P[3], const double V[3],
                     std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  return tcyl_line_shift(block, E, P, V, edges, vertices, "type6");
}
