/*
 * Moves a tcylinder surface onto a neighbour that is the same surface, then remakes the edges the
 * two share. The three public solvers hand their type number to one routine, which works on a copy
 * of the surface: direction first, then the generator, then both stored together. The edge refit
 * reads the surface from the block, so it has to run after that store. For an edge the vertices
 * move first and the curve is then remade to end at their new positions. Iso curves cut from the
 * changed surface supply the shape for conic edges and for pcurve edges that follow an iso line.
 */
#include "brep/solvers/tcyl_coincident.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/seam_split.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/tcyl_conventions.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_pcurves.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The neighbour's shape copied into this generator g (kinds alike, this generator's own
// counts, which the other's must hold). -1 (g possibly partly written: it is a copy).
int copy_generator_shape(gco::generator* g, const gco::generator* og) {
  if (og == nullptr || og->curve == nullptr || og->curve_type != g->curve_type) return -1;
  if (g->curve_type == GCO_CONIC) {
    auto* c = static_cast<gco::conic*>(g->curve);
    const auto* oc = static_cast<const gco::conic*>(og->curve);
    double Z[3], x[3], y[3];
    // The neighbour's frame is read out as a world centre and axes and rebuilt in this record. The
    // sizes and both angles must come with it, since an angle marks the same point only in the
    // frame it was measured in.
    tcyl_conic_frame(oc, Z, x, y, nullptr);
    if (set_conic_frame(c, Z, x, y) != 0) return -1;
    c->hmajor = oc->hmajor;
    c->hminor = oc->hminor;
    c->start_angle = oc->start_angle;
    c->end_angle = oc->end_angle;
    return 0;
  }
  if (g->curve_type == GCO_STRING) {
    auto* s = static_cast<gco::string*>(g->curve);
    const auto* os = static_cast<const gco::string*>(og->curve);
    if (os->nsections < s->nsections || os->sections == nullptr) return -1;
    // Counts are checked over the sections before the first point is written, so a mismatch in a
    // later section cannot leave the string half copied. The neighbour may have more: with 4
    // points there and 3 here, the first 3 are taken and the fourth is ignored.
    for (int k = 0; k < s->nsections; ++k)
      if (os->sections[k].npoints < s->sections[k].npoints || os->sections[k].points == nullptr ||
          s->sections[k].points == nullptr)
        return -1;
    for (int k = 0; k < s->nsections; ++k)
      for (int i = 0; i < 3 * s->sections[k].npoints; ++i)
        s->sections[k].points[i] = os->sections[k].points[i];
    return 0;
  }
  if (g->curve_type == GCO_PCURVE) {
    auto* p = static_cast<gco::pcurve*>(g->curve);
    const auto* op = static_cast<const gco::pcurve*>(og->curve);
    if (op->npoints < p->npoints || op->points == nullptr || p->points == nullptr) return -1;
    // The points are stored relative to the origin, so the two have to come over together; new
    // points on the old origin would put the curve in the wrong place.
    for (int i = 0; i < 3; ++i) p->origin[i] = op->origin[i];
    for (int i = 0; i < 4 * p->npoints; ++i) p->points[i] = op->points[i];
    if (p->cache != nullptr) free_pcurve_data(&p->cache);
    return 0;
  }
  return -1;
}

// Type 3: this generator laid onto the neighbour's, which lies elsewhere along the direction.
int lay_generator_on(gco::generator* g, const gco::generator* og) {
  if (og == nullptr || og->curve == nullptr) return -1;
  if (g->curve_type == GCO_CONIC) {
    if (og->curve_type != GCO_CONIC) return -1;
    auto* c = static_cast<gco::conic*>(g->curve);
    const auto* oc = static_cast<const gco::conic*>(og->curve);
    double Zo[3], xo[3], zo[3], x[3], z[3], y[3];
    tcyl_conic_frame(oc, Zo, xo, nullptr, zo);
    tcyl_conic_frame(c, nullptr, x, nullptr, z);
    // The neighbour's normal is taken with the sign nearest this conic's own, so the sense in
    // which its angles run is kept. With z = (0,0,1) and zo = (0,0,-1) the dot product is -1, sz
    // is -1 and z stays (0,0,1).
    const double sz = dot3(z, zo) > 0.0 ? 1.0 : -1.0;
    for (int i = 0; i < 3; ++i) z[i] = sz * zo[i];
    // The start and end angles are not touched in this function, so the x axis they are measured
    // from must not jump. Type 'a' keeps its own x. The other types take the neighbour's x,
    // because hmajor and hminor belong to its axes, but signed like their own.
    if (c->type != 'a') {
      const double sx = dot3(x, xo) > 0.0 ? 1.0 : -1.0;
      for (int i = 0; i < 3; ++i) x[i] = sx * xo[i];
    }
    // x need not be square to the new z, so y is built from z and x, and x is then rebuilt from y
    // and z. An x nearly parallel to z gives no usable cross product and ends the solver before
    // the conic is changed.
    if (vec_unit_cross(z, x, y, 1e-8) != 0 || vec_unit_cross(y, z, x, 1e-8) != 0) return -1;
    if (set_conic_frame(c, Zo, x, y) != 0) return -1;
    c->hmajor = oc->hmajor;
    c->hminor = oc->hminor;
    return 0;
  }
  if (g->curve_type == GCO_STRING) {
    auto* s = static_cast<gco::string*>(g->curve);
    if (og->curve_type != GCO_STRING) return -1;
    double P[3], Q[3];
    // A string that line_string_points does not accept is copied point by point. One that it
    // accepts keeps its own extent: its two end points are dropped onto the neighbour's string,
    // and an end that does not project stays where it was without failing the call.
    if (line_string_points(s, P, Q) != 0) return copy_generator_shape(g, og);
    const auto* os = static_cast<const gco::string*>(og->curve);
    for (int j = 0; j < 2; ++j) {
      double foot[3], t = 0.0, d = 0.0;
      double* X = s->sections[0].points + 3 * j;
      if (project_point_to_string(os, X, foot, &t, &d) == 0)
        for (int i = 0; i < 3; ++i) X[i] = foot[i];
    }
    return 0;
  }
  if (g->curve_type == GCO_PCURVE) {
    if (og->curve_type != GCO_PCURVE) return -1;
    auto* p = static_cast<gco::pcurve*>(g->curve);
    const auto* op = static_cast<const gco::pcurve*>(og->curve);
    if (op->npoints < p->npoints || op->points == nullptr || p->points == nullptr) return -1;
    for (int j = 0; j < p->npoints; ++j) {
      // This generator keeps its own origin, so the neighbour's points are re-expressed relative
      // to it. With a neighbour's point at 5 on origin 10 and this origin at 12, the stored value
      // is 5 + 10 - 12 = 3, which is again 15 in space.
      for (int i = 0; i < 3; ++i)
        p->points[4 * j + i] = op->points[4 * j + i] + op->origin[i] - p->origin[i];
      p->points[4 * j + 3] = op->points[4 * j + 3];
    }
    if (p->cache != nullptr) free_pcurve_data(&p->cache);
    return 0;
  }
  return -1;
}

// Error line of the coincident solvers: type 2 writes its own through the debug printer.
void solver_error(int type, const char* fmt, int value) {
  if (type == 2)
    progress_debug(fmt, type, value);
  else
    progress_error(fmt, type, value);
}

int coincident_solver(int type, gco_block* block, int face, constraint_table* table, int S,
                      int item, std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol) {
  if (block == nullptr || edges == nullptr || vertices == nullptr) return -1;
  constraint_entry* ce = solver_entry(table, face, item);
  gco::tcylinder* t = solver_tcyl(block, S);
  if (ce == nullptr || t == nullptr) return -1;
  const int other = ce->surf_gco_id;
  const gco::tcylinder* o = solver_tcyl(block, other);
  if (o == nullptr) return -1;
  double d_o[3], ao = 0.0, bo = 0.0;
  tcyl_change ch;
  // From here ch owns the copy, and its destructor frees it on the early returns below, so a
  // refusal before the commit leaves the record in the block as it was.
  if (begin_tcyl_change(t, &ch) != 0 || get_tcyl_axis(o, d_o, &ao, &bo) != 0) return -1;

  double nd[3];
  if (type == 3) {
    if (fix_debug)
      progress_debug("tcyl type3 original vec %-.8f %-.8f %-.8f\n", ch.d[0], ch.d[1], ch.d[2]);
    // The extents a and b are measured along this surface's own direction, so type 3 keeps that
    // sense. For d = (0,0,1), a = 2 and d_o = (0,0,-1), nd is (0,0,1) and the directrix still
    // starts at z = 2, not at -2.
    aligned_tcyl_direction(ch.d, d_o, nd);
  } else {
    log_tcyl_vec(type == 1 ? "tcyl type1 original vec " : "tcyl type2 original vec ", ch.d,
                 t->low_bound, t->high_bound);
    for (int i = 0; i < 3; ++i) nd[i] = d_o[i];
  }
  if (reset_tcyl_direction(&ch, nd) != 0) return -1;
  if (type == 3) {
    if (fix_debug) progress_debug("tcyl type3 reset vec %-.8f %-.8f %-.8f\n", nd[0], nd[1], nd[2]);
  } else {
    log_tcyl_vec(type == 1 ? "tcyl type1 reset vec " : "tcyl type2 reset vec ", nd, t->low_bound,
                 t->high_bound);
  }
  const int rc = type == 3 ? lay_generator_on(ch.work->curve, o->curve)
                           : copy_generator_shape(ch.work->curve, o->curve);
  if (rc != 0) return -1;
  // The commit must come before the edges: tcyl_type1_2_curve_fix looks S up in the block and
  // would otherwise fit the edges to the old shape. Past this point the surface stays changed,
  // whatever happens to the edges.
  commit_tcyl_change(&ch);

  std::vector<int> found;
  if (constraint_edges(faces, face, edges, S, other, &found) == 0) {
    solver_error(type, "Error in location of tcyl type%d constraint edge\n", 0);
    return -1;
  }
  for (const int E : found)
    if (tcyl_type1_2_curve_fix(block, S, E, edges, vertices, fix_tol) != 0)
      solver_error(type, "Error in refix of tcyl type%d edge %d\n", (*edges)[E].edge);
  return 0;
}

// The new pcurve along S's iso line (k, w) between the two vertex positions X (six
// doubles). [out] *out. 0 or -1 (nothing made).
int iso_pcurve_between(const gco::tcylinder* t, int k, double w, const double X[6],
                       gco::pcurve** out) {
  int type = 0;
  void* rec = nullptr;
  if (tcyl_iso_curve(t, k, w, 0, &type, &rec) != 0 || rec == nullptr) return -1;
  gco::pcurve* pc = nullptr;
  int rc = -1;
  if (type == GCO_CONIC) {
    rc = conic_to_nurbs_pcurve(static_cast<gco::conic*>(rec), &pc);
  } else if (type == GCO_STRING) {
    rc = string_to_pcurve(static_cast<gco::string*>(rec), &pc);
  } else if (type == GCO_PCURVE) {
    // The iso curve is already a pcurve, so ownership passes to pc. Nulling rec keeps the free
    // below from releasing the record that pc now points to.
    pc = static_cast<gco::pcurve*>(rec);
    rec = nullptr;
    rc = 0;
  }
  free_tcyl_curve_record(&rec, type);
  if (rc != 0 || pc == nullptr) {
    if (pc != nullptr) free_pcurve(&pc);
    return -1;
  }
  double foot[3], t0 = 0.0, t1 = 0.0, d0 = 0.0, d1 = 0.0;
  if (pcurve_point_inversion(pc, X, 1e-8, foot, &t0, &d0) != 0 ||
      pcurve_point_inversion(pc, X + 3, 1e-8, foot, &t1, &d1) != 0) {
    free_pcurve(&pc);
    return -1;
  }
  // Extents have to ascend, whichever way the edge runs. With t0 = 0.8 and t1 = 0.2 the curve is
  // cut to 0.2..0.8 and then reversed, so that it starts at the first vertex again.
  pc->extents[0] = std::fmin(t0, t1);
  pc->extents[1] = std::fmax(t0, t1);
  pc->trim_flag = 1;
  if (trim_pcurve_to_extents(&pc) != 0) {
    free_pcurve(&pc);
    return -1;
  }
  if (t0 > t1) reverse_pcurve_with_cache(&pc);
  // A vertex lying off the iso line by more than 1e-8 has the curve's end pulled onto it. This
  // comes after the reversal because end 0 matches the first vertex only then.
  if ((d0 > 1e-8 && set_pcurve_end_point(pc, 0, X) != 0) ||
      (d1 > 1e-8 && set_pcurve_end_point(pc, 1, X + 3) != 0)) {
    free_pcurve(&pc);
    return -1;
  }
  *out = pc;
  return 0;
}

}  // namespace

int tcyl_solver_type1(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol) {
  return coincident_solver(1, block, face, table, S, item, faces, edges, vertices, fix_tol);
}

int tcyl_solver_type2(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol) {
  return coincident_solver(2, block, face, table, S, item, faces, edges, vertices, fix_tol);
}

int tcyl_solver_type3(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol) {
  return coincident_solver(3, block, face, table, S, item, faces, edges, vertices, fix_tol);
}

int tcyl_type1_2_curve_fix(gco_block* block, int S, int E, std::vector<edge_data>* edges,
                           std::vector<vertex_data>* vertices, double fix_tol) {
  if (block == nullptr || edges == nullptr || vertices == nullptr || E < 0 ||
      E >= (int)edges->size())
    return -1;
  const gco::tcylinder* t = solver_tcyl(block, S);
  if (t == nullptr) return -1;
  const edge_data& ed = (*edges)[E];
  int C = -1;
  gco_slot* cs = tcyl_edge_curve_slot(block, ed, &C);
  if (cs == nullptr) return -1;
  const int ctyp = cs->header->type;
  const int gtype = t->curve->curve_type;

  // 1. How the edge lies on S.
  int k = 0;
  double w = 0.0;
  // k says what the edge follows on S: 1 a ruling, 2 a copy of the generator, 0 neither. A string
  // edge on a string generator gets 0, since being straight does not tell the two directions apart
  // there.
  if (ctyp == GCO_STRING) {
    k = gtype != GCO_STRING ? 1 : 0;
  } else if (ctyp == GCO_CONIC && gtype == GCO_CONIC) {
    double Ze[3], ze[3], Zg[3], zg[3];
    tcyl_conic_frame(static_cast<const gco::conic*>(cs->record), Ze, nullptr, nullptr, ze);
    const auto* gc = static_cast<const gco::conic*>(t->curve->curve);
    tcyl_conic_frame(gc, Zg, nullptr, nullptr, zg);
    // The offset between the centres is stripped of its part along the normal, because a copy of
    // the generator may sit at another height. With centres (0,0,0) and (0,0,5) and normal z, h is
    // 5 and q becomes zero, so the conics still match.
    double q[3] = {Zg[0] - Ze[0], Zg[1] - Ze[1], Zg[2] - Ze[2]};
    const double h = dot3(q, ze);
    for (int i = 0; i < 3; ++i) q[i] -= h * ze[i];
    if (std::fabs(std::fabs(dot3(ze, zg)) - 1.0) < 1e-4 && dot3(q, q) < 1e-4 &&
        std::fabs(static_cast<const gco::conic*>(cs->record)->hmajor - gc->hmajor) < 1e-4)
      k = 2;
  } else if (ctyp == GCO_PCURVE) {
    k = tcyl_form_iso_direction(ed.surf1 == S ? ed.form1 : ed.form2);
    // w is the iso line's parameter value. The vertex shift below gets it by address, and the
    // value it holds after that call is the one the new iso curve is cut at.
    w = edge_iso_value(ed, S);
  }

  // 2. The vertices along the iso line.
  if (shift_edge_vertices_iso(block, S, E, k, &w, "tcyl type1/2", edges, vertices) != 0)
    return -1;

  // 3. The new ends.
  const double* v0 = tcyl_vertex_org(block, vertices, ed.start);
  const double* v1 = tcyl_vertex_org(block, vertices, ed.end);
  if (v0 == nullptr || v1 == nullptr) return -1;
  // The positions are read after the shift, so the remade curve ends where the vertices now are.
  const double X[6] = {v0[0], v0[1], v0[2], v1[0], v1[1], v1[2]};
  if (fix_debug) progress_debug("tcyl type1/2 curve %d fix\n", C);

  // 4. The curve by its kind.
  if (ctyp == GCO_STRING) {
    auto* s = static_cast<gco::string*>(cs->record);
    if (s->nsections < 1 || s->sections == nullptr || s->sections[0].npoints < 2 ||
        s->sections[0].points == nullptr)
      return -1;
    for (int i = 0; i < 6; ++i) s->sections[0].points[i] = X[i];
    return 0;
  }
  if (ctyp == GCO_PCURVE && k != 0) {
    gco::pcurve* N = nullptr;
    if (iso_pcurve_between(t, k, w, X, &N) != 0) return -1;
    replace_edge_curve(cs, N, GCO_PCURVE);
    return 0;
  }
  if (ctyp == GCO_PCURVE) {
    // Along no iso line: refitted through S's parameter space.
    gco::pcurve* uvc = nullptr;
    gco::pcurve* N = nullptr;
    double uends[6];
    int rc = create_edge_curve_uv(block, S, C, 1, 0.1 * fix_tol, uends, &uvc);
    if (rc == 0) rc = uv_curve_to_3d_pcurve(uvc, gco_slot_at(block, S), 0.25 * fix_tol, &N);
    // The uv curve is an intermediate and is released before the result is looked at, which covers
    // success and failure alike. On failure the slot still holds the old curve, and the edge
    // counts as handled.
    if (uvc != nullptr) free_pcurve(&uvc);
    if (rc != 0 || N == nullptr) {
      if (N != nullptr) free_pcurve(&N);
      if (fix_debug) progress_debug("Error in setting tcyl type 1/2 pcurve edge curve %d\n", C);
      return 0;
    }
    replace_edge_curve(cs, N, GCO_PCURVE);
    double range[2];
    if (get_edge_param_range(block, ed.edge, range) != 0) return 0;
    auto* pc = static_cast<gco::pcurve*>(cs->record);
    bool ok = range[0] < range[1];
    if (ok) {
      // The trim works from the extents and flag in the record, so these are set first and the old
      // values kept. If the trim is refused they are put back, and the refitted curve stays in the
      // slot untrimmed.
      const double keep[2] = {pc->extents[0], pc->extents[1]};
      const int keep_flag = pc->trim_flag;
      pc->extents[0] = range[0];
      pc->extents[1] = range[1];
      pc->trim_flag = 1;
      if (trim_pcurve_to_extents(&pc) != 0) {
        pc->extents[0] = keep[0];
        pc->extents[1] = keep[1];
        pc->trim_flag = static_cast<int16_t>(keep_flag);
        ok = false;
      }
      // The trim takes the address of pc and may leave another record in it, so the slot is given
      // the pointer again.
      cs->record = pc;
    }
    if (!ok && fix_debug)
      progress_debug("Error in resetting tcyl type 1/2 pcurve edge curve %d\n", C);
    return 0;
  }
  if (ctyp != GCO_CONIC) return 0;
  if (k != 2) {
    progress_error("Error in support for type1/2 conic curve\n");
    return -1;
  }
  int ntype = 0;
  void* rec = nullptr;
  if (tcyl_iso_curve(t, 2, w, 0, &ntype, &rec) != 0 || rec == nullptr) return -1;
  if (ntype != GCO_CONIC) {
    free_tcyl_curve_record(&rec, ntype);
    progress_error("Error in support for type1/2 iso v curve type\n");
    return -1;
  }
  auto* N = static_cast<gco::conic*>(rec);
  // The new conic must turn the same way as the old one before it is trimmed from start to end
  // vertex; with the normal reversed, a quarter arc would come out as the remaining three
  // quarters.
  orient_tcyl_conic_like(&N, static_cast<const gco::conic*>(cs->record));
  return store_tcyl_edge_conic(cs, N, X, X + 3, "type 1/2 iso v edge original conic :-\n",
                               "type 1/2 iso v edge modified conic :-\n");
}
