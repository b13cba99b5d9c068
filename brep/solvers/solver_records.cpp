/*
 * Gives surface solvers checked access to records by gco id and small shared steps on edges, conic
 * frames and surfaces of revolution. Lookups go through solver_entity_type, so a missing slot,
 * header or record ends as null or -1 before a cast is made. The pointers handed out still belong
 * to the block.
 */
#include "brep/solvers/solver_records.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "brep/check/sewing_debug.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/vector_algebra.h"

int solver_entity_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->header == nullptr || s->record == nullptr) return -1;
  return s->header->type;
}

// The axis, the generator and the generator's curve are tested here, so callers can follow these
// pointers without testing them again.
gco::srevolution* solver_srev(gco_block* block, int id) {
  if (solver_entity_type(block, id) != GCO_SREVOLUTION) return nullptr;
  auto* s = static_cast<gco::srevolution*>(gco_slot_at(block, id)->record);
  if (s->axis == nullptr || s->curve == nullptr || s->curve->curve == nullptr) return nullptr;
  return s;
}

gco::plane* solver_plane(gco_block* block, int id) {
  if (solver_entity_type(block, id) != GCO_PLANE) return nullptr;
  return static_cast<gco::plane*>(gco_slot_at(block, id)->record);
}

gco::tcylinder* solver_tcyl(gco_block* block, int id) {
  if (solver_entity_type(block, id) != GCO_TCYLINDER) return nullptr;
  auto* t = static_cast<gco::tcylinder*>(gco_slot_at(block, id)->record);
  if (t->directrix == nullptr || t->curve == nullptr || t->curve->curve == nullptr) return nullptr;
  return t;
}

constraint_entry* solver_entry(constraint_table* table, int face, int item) {
  if (table == nullptr || face < 0 || face >= (int)table->size()) return nullptr;
  constraint_set& set = (*table)[face];
  if (item < 0 || item >= set.nconstraint || item >= (int)set.constraints.size()) return nullptr;
  return &set.constraints[item];
}

// Works on copies of x and y and writes into c after build_axis_system has succeeded, so a failure
// leaves no half-changed frame.
int set_conic_frame(gco::conic* c, const double Z[3], const double x[3], const double y[3]) {
  double xd[3] = {x[0], x[1], x[2]}, yd[3] = {y[0], y[1], y[2]}, local[3], m[9];
  if (build_axis_system(Z, xd, yd, local, m) != 0) return -1;
  for (int i = 0; i < 3; ++i) {
    c->vertex[i] = local[i];
    for (int j = 0; j < 3; ++j) c->orient[i][j] = m[3 * i + j];
  }
  return 0;
}

// S should be one of the edge's two surfaces; for an id that is neither, surf1 comes back. A seam
// edge with S on both sides gives S itself.
int edge_other_surface(const edge_data& e, int S) { return e.surf1 == S ? e.surf2 : e.surf1; }

// On a seam edge with S on both sides this gives iso1; the value of the second side is not
// reachable this way.
double edge_iso_value(const edge_data& e, int S) { return e.surf1 == S ? e.iso1 : e.iso2; }

// For an open edge from 5 to 1 the end becomes 1 + 6.2832 = 7.2832, so the arc runs forward
// through zero. For a closed edge t1 is not looked at: t0 = 1 gives 7.2832.
double trim_end_angle(double t0, double t1, bool closed) {
  const double full_turn = 8.0 * std::atan(1.0);
  if (closed) return t0 + full_turn;
  return t1 < t0 ? t1 + full_turn : t1;
}

// Passing S itself as neighbour finds the seam edges of S. The list is emptied first, also when
// the input is bad.
int constraint_edges(const std::vector<face_data>* faces, int face,
                     const std::vector<edge_data>* edges, int S, int neighbour,
                     std::vector<int>* found) {
  found->clear();
  if (faces == nullptr || edges == nullptr || face < 0 || face >= (int)faces->size()) return 0;
  const face_data& fd = (*faces)[face];
  for (int k = 0; k < fd.nreal && k < (int)fd.list.size(); ++k) {
    const int ei = fd.list[k];
    if (ei < 0 || ei >= (int)edges->size()) continue;
    if (edge_other_surface((*edges)[ei], S) == neighbour) found->push_back(ei);
  }
  return (int)found->size();
}

// A closed edge has the same index in both ends, and then v[0] and v[1] are one record: moving one
// moves the other.
int solver_edge_of(gco_block* block, int E, const std::vector<edge_data>* edges,
                   const std::vector<vertex_data>* vertices, solver_edge_records* r) {
  if (block == nullptr || edges == nullptr || vertices == nullptr || E < 0 ||
      E >= (int)edges->size())
    return -1;
  const edge_data& ed = (*edges)[E];
  if (solver_entity_type(block, ed.edge) != GCO_EDGE) return -1;
  r->curve = static_cast<gco::edge*>(gco_slot_at(block, ed.edge)->record)->curvid;
  r->curve_type = solver_entity_type(block, r->curve);
  if (r->curve_type < 0) return -1;
  r->curve_slot = gco_slot_at(block, r->curve);
  r->ends[0] = ed.start;
  r->ends[1] = ed.end;
  for (int i = 0; i < 2; ++i) {
    if (r->ends[i] < 0 || r->ends[i] >= (int)vertices->size()) return -1;
    const int id = (*vertices)[r->ends[i]].vertex;
    if (solver_entity_type(block, id) != GCO_VERTEX) return -1;
    r->v[i] = static_cast<gco::vertex*>(gco_slot_at(block, id)->record);
  }
  return 0;
}

// Both checks come before the first write, so P and Q are untouched on -1.
int line_string_points(const gco::string* s, double P[3], double Q[3]) {
  if (s == nullptr || s->nsections != 1 || s->sections == nullptr ||
      s->sections[0].npoints != 2 || s->sections[0].points == nullptr)
    return -1;
  for (int i = 0; i < 3; ++i) {
    P[i] = s->sections[0].points[i];
    Q[i] = s->sections[0].points[3 + i];
  }
  return 0;
}

// Takes ownership of axis and curve; the caller must not free them afterwards. The cache is
// dropped last because it was made from the old shape.
void commit_srev_shape(gco::srevolution* s, gco::string* axis, gco::generator* curve) {
  if (axis != nullptr) {
    free_string(&s->axis);
    s->axis = axis;
  }
  if (curve != nullptr) {
    free_generator(&s->curve);
    s->curve = curve;
  }
  if (s->cache != nullptr) free_srevolution_cache(&s->cache);
}

// head_fmt must hold exactly one int conversion, for the vertex id. A head longer than 159
// characters is cut off.
void log_vertex_shift(const char* head_fmt, int vertex, const double from[3], const double to[3]) {
  if (!fix_debug) return;
  char buf[160];
  std::snprintf(buf, sizeof buf, head_fmt, vertex);
  std::string line = buf;
  for (int i = 0; i < 3; ++i) {
    std::snprintf(buf, sizeof buf, " %-.8f", to[i] - from[i]);
    line += buf;
  }
  progress_debug("%s \n", line.c_str());
}
