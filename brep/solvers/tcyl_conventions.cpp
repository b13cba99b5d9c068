/*
 * Holds the shared steps of the tcylinder solvers: changing a surface on a copy, moving and
 * rebuilding conics, and finding and replacing the records behind edges and vertices. A surface
 * change runs begin, reset of the direction, edits to the copy's generator, then commit; dropping
 * the tcyl_change before the commit discards the copy. Edge curves are instead replaced directly
 * in their block slot, which owns its record, so a new curve is finished before it goes in.
 */
#include "brep/solvers/tcyl_conventions.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"

tcyl_change::~tcyl_change() {
  if (work != nullptr) free_tcylinder(&work);
}

int begin_tcyl_change(gco::tcylinder* t, tcyl_change* ch) {
  // A change object that still holds a copy is refused, since overwriting work would lose that
  // copy. The fields of ch are filled last, so a failure leaves them as they were.
  if (t == nullptr || ch == nullptr || ch->work != nullptr) return -1;
  double d[3], a = 0.0, b = 0.0;
  if (get_tcyl_axis(t, d, &a, &b) != 0) return -1;
  gco::tcylinder* src = t;
  gco::tcylinder* w = copy_tcylinder(&src);
  if (w == nullptr || w->directrix == nullptr || w->curve == nullptr || w->curve->curve == nullptr) {
    if (w != nullptr) free_tcylinder(&w);
    return -1;
  }
  ch->t = t;
  ch->work = w;
  for (int i = 0; i < 3; ++i) ch->d[i] = d[i];
  ch->a = a;
  ch->b = b;
  return 0;
}

int reset_tcyl_direction(tcyl_change* ch, const double d[3]) {
  if (ch == nullptr || ch->work == nullptr) return -1;
  return set_tcyl_line_directrix(ch->work, d, ch->a, ch->b);
}

void tcyl_change_direction(const tcyl_change* ch, double d[3]) {
  double a = 0.0, b = 0.0;
  if (ch->work != nullptr && get_tcyl_axis(ch->work, d, &a, &b) == 0) return;
  for (int i = 0; i < 3; ++i) d[i] = ch->d[i];
}

void commit_tcyl_change(tcyl_change* ch) {
  if (ch == nullptr || ch->t == nullptr || ch->work == nullptr) return;
  gco::generator* dir = ch->t->directrix;
  gco::generator* gen = ch->t->curve;
  // The generators are swapped, not copied, so nothing here can fail halfway. The old pair ends up
  // in the work copy and is freed with it at the end.
  ch->t->directrix = ch->work->directrix;
  ch->t->curve = ch->work->curve;
  ch->work->directrix = dir;
  ch->work->curve = gen;
  // The cached samples belong to the old shape and would go on describing it after the swap.
  if (ch->t->cache != nullptr) free_tcylinder_cache(&ch->t->cache);
  free_tcylinder(&ch->work);
}

void aligned_tcyl_direction(const double d[3], const double d_o[3], double out[3]) {
  const double s = d[0] * d_o[0] + d[1] * d_o[1] + d[2] * d_o[2] > 0.0 ? 1.0 : -1.0;
  for (int i = 0; i < 3; ++i) out[i] = s * d_o[i];
}

void tcyl_conic_frame(const gco::conic* c, double Z[3], double x[3], double y[3], double z[3]) {
  double o[3], c0[3], c1[3], c2[3];
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], o, c0, c1, c2);
  for (int i = 0; i < 3; ++i) {
    if (Z != nullptr) Z[i] = o[i];
    if (x != nullptr) x[i] = c0[i];
    if (y != nullptr) y[i] = c1[i];
    if (z != nullptr) z[i] = c2[i];
  }
}

int move_conic_by(gco::conic* c, const double s[3]) {
  if (c == nullptr) return -1;
  // c->vertex is held in the conic's own frame, while s is a world vector, so s cannot simply be
  // added to it. The centre is taken out to world space, moved there and the frame rebuilt.
  double Z[3], x[3], y[3];
  tcyl_conic_frame(c, Z, x, y, nullptr);
  for (int i = 0; i < 3; ++i) Z[i] += s[i];
  return set_conic_frame(c, Z, x, y);
}

int move_tcyl_generator(gco::generator* g, const double s[3], int strings) {
  if (g == nullptr || g->curve == nullptr) return -1;
  if (g->curve_type == GCO_CONIC) return move_conic_by(static_cast<gco::conic*>(g->curve), s);
  if (g->curve_type == GCO_PCURVE) {
    auto* pc = static_cast<gco::pcurve*>(g->curve);
    // The points are relative to the origin, so moving the origin moves the whole curve; shifting
    // the points as well would move it twice.
    for (int i = 0; i < 3; ++i) pc->origin[i] += s[i];
    if (pc->cache != nullptr) free_pcurve_data(&pc->cache);
    return 0;
  }
  if (g->curve_type == GCO_STRING && strings == 1) {
    auto* st = static_cast<gco::string*>(g->curve);
    for (int k = 0; k < st->nsections; ++k) {
      if (st->sections[k].points == nullptr) continue;
      for (int j = 0; j < st->sections[k].npoints; ++j)
        for (int i = 0; i < 3; ++i) st->sections[k].points[3 * j + i] += s[i];
    }
    return 0;
  }
  return -1;
}

int tcyl_form_iso_direction(int form) {
  if (form == 1 || form == 2 || form == 5) return 1;
  if (form == 3 || form == 4 || form == 6) return 2;
  return 0;
}

gco_slot* tcyl_edge_curve_slot(gco_block* block, const edge_data& e, int* curve) {
  gco_slot* es = gco_slot_at(block, e.edge);
  if (es == nullptr || es->header == nullptr || es->header->type != GCO_EDGE ||
      es->record == nullptr)
    return nullptr;
  const int C = static_cast<gco::edge*>(es->record)->curvid;
  gco_slot* cs = gco_slot_at(block, C);
  if (cs == nullptr || cs->header == nullptr || cs->record == nullptr) return nullptr;
  if (curve != nullptr) *curve = C;
  return cs;
}

double* tcyl_vertex_org(gco_block* block, std::vector<vertex_data>* vertices, int v) {
  if (vertices == nullptr || v < 0 || v >= (int)vertices->size()) return nullptr;
  gco_slot* s = gco_slot_at(block, (*vertices)[v].vertex);
  if (s == nullptr || s->header == nullptr || s->header->type != GCO_VERTEX || s->record == nullptr)
    return nullptr;
  // This points into the vertex record itself, so writing through it moves the vertex. v is an
  // index into vertices, not a gco id.
  return static_cast<gco::vertex*>(s->record)->org;
}

void free_tcyl_curve_record(void** record, int type) {
  if (record == nullptr || *record == nullptr) return;
  // The record's address is passed on, so the caller's pointer is cleared along with the record. A
  // record of another kind is left alone.
  if (type == GCO_CONIC) free_conic(reinterpret_cast<gco::conic**>(record));
  else if (type == GCO_STRING) free_string(reinterpret_cast<gco::string**>(record));
  else if (type == GCO_PCURVE) free_pcurve(reinterpret_cast<gco::pcurve**>(record));
}

void replace_edge_curve(gco_slot* cs, void* record, int type) {
  void* old = cs->record;
  // The old record has to be freed while the header still names its kind; with the new type
  // already set, it could be released as the wrong sort of curve.
  free_tcyl_curve_record(&old, cs->header->type);
  cs->record = record;
  cs->header->type = static_cast<decltype(cs->header->type)>(type);
}

void log_tcyl_vec(const char* head, const double d[3], double low, double high) {
  if (!fix_debug) return;
  progress_debug("%s%-.8f %-.8f %-.8f, %-.8f %-.8f\n", head, d[0], d[1], d[2], low, high);
}

void orient_tcyl_conic_like(gco::conic** N, const gco::conic* old) {
  double zn[3], zo[3];
  tcyl_conic_frame(*N, nullptr, nullptr, nullptr, zn);
  tcyl_conic_frame(old, nullptr, nullptr, nullptr, zo);
  // The sense of the normal decides which of the two arcs between the end points
  // store_tcyl_edge_conic keeps, so call this first.
  if (vec_dot(zn, zo) < 0.0) reverse_conic(N);
}

int store_tcyl_edge_conic(gco_slot* cs, gco::conic* N, const double X0[3], const double X1[3],
                          const char* before, const char* after) {
  double foot[3], s0 = 0.0, s1 = 0.0, dist = 0.0;
  if (project_point_to_conic(N, X0, foot, &s0, &dist) != 0 ||
      project_point_to_conic(N, X1, foot, &s1, &dist) != 0) {
    free_conic(&N);
    return -1;
  }
  // The end angle must not lie before the start, so a full turn of 2 pi is added. An arc from 5.5
  // to 0.5 becomes 5.5 to about 6.78, crossing zero over some 1.28 radians.
  if (s0 > s1) s1 += 8.0 * std::atan(1.0);
  N->start_angle = s0;
  N->end_angle = s1;
  // The old conic is dumped here because the replacement below frees it.
  if (fix_debug) {
    progress_debug("%s", before);
    dump_gco_conic(static_cast<const gco::conic*>(cs->record));
    progress_debug("%s", after);
    dump_gco_conic(N);
  }
  replace_edge_curve(cs, N, GCO_CONIC);
  return 0;
}
