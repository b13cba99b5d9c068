/*
 * Brings a surface of revolution into contact with plane and tcylinder neighbours and moves the
 * shared edges onto the contact curves. The two circle-contact fixes end in one edge refit at a
 * fixed generator angle: one first reshapes the surface, the other only works out the angle on the
 * surface as it stands. The rolling fix fits a straight-generator surface between a plane-like
 * neighbour and an arc tcylinder, then projects the edges onto two contact lines. New axes and
 * generators are built on copies and stored together before an edge is touched. A -1 from a
 * reshaping fix can therefore mean an unchanged surface (failure before the store) or a changed
 * one with some edges not refitted (failure after it).
 */
#include "brep/solvers/srev_type5_fixes.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/srev_classify.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/srev_iso_refit.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/surface_simplify.h"

namespace {

const double kPi = 3.14159265358979323846;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Unit normal of a plane record, unit(uvec x vvec).
int plane_normal(const gco::plane* pl, double n[3]) {
  // The sense of n follows the order uvec, vvec and says nothing about which side the bend lies
  // on, so the callers take the side from the sign of a dot product.
  return vec_unit_cross(pl->uvec, pl->vvec, n, 1e-8);
}

// Foot of X on the line (O, unit D).
void line_foot(const double O[3], const double D[3], const double X[3], double F[3]) {
  const double d[3] = {X[0] - O[0], X[1] - O[1], X[2] - O[2]};
  // D must be unit: a direction of length 2 would put the foot at four times its distance from O.
  // t is finished before F is written, so F may be the same array as X, which the in-place point
  // loops of shift_edge_to_line rely on.
  const double t = dot3(d, D);
  for (int i = 0; i < 3; ++i) F[i] = O[i] + t * D[i];
}

// The contact angle of T on conic c, searched over one full turn centred on the conic's
// mid-angle (a copy takes the search range, so c keeps its own).
int contact_angle(const gco::conic* c, const double T[3], double* t) {
  gco::conic search = *c;
  // For an arc from 0 to pi/2 the mid-angle is pi/4 and the window runs from -3pi/4 to 5pi/4. A
  // contact slightly before the arc's start thus has its parameter next to the arc, at -0.1 for
  // example, and not a turn away near 2pi.
  search.end_angle = 0.5 * (c->start_angle + c->end_angle) + kPi;
  search.start_angle = search.end_angle - 2.0 * kPi;
  double foot[3], dist = 0.0;
  return conic_point_inversion(&search, T, foot, t, &dist);
}

// Refits every edge of the face towards neighbour nb onto the contact circle at angle t.
int refit_contact_circle(gco_block* block, int face, int S, int nb, double t,
                         std::vector<face_data>* faces, std::vector<edge_data>* edges,
                         std::vector<vertex_data>* vertices, bool echo) {
  std::vector<int> found;
  // Finding no edge towards nb is a failure, not an empty success. When the call comes from
  // type5cp_on_plane the new surface is already stored by then.
  if (constraint_edges(faces, face, edges, S, nb, &found) == 0) {
    if (echo)
      progress_error("Error in location of srev echo type5cp constraint edge\n");
    else
      progress_error("Error in location of srev type5cp constraint edge\n");
    return -1;
  }
  int result = 0;
  // One angle serves the whole list because the contact is a single circle of the surface, traced
  // by one generator point. An edge that fails sets the result to -1 but does not keep the
  // following edges from being refitted.
  for (const int ei : found) {
    if (fix_srev_type5cp_curve(block, S, ei, t, edges, vertices) == 0) continue;
    if (echo)
      progress_error("Error in refix of srev echo type5cp edge %d\n", (*edges)[ei].edge);
    else
      progress_error("Error in refix of srev type5cp edge %d\n", (*edges)[ei].edge);
    result = -1;
  }
  return result;
}

// The srevolution's axis turned along the plane normal and its conic moved to touch the
// plane, all on copies; the contact angle found on the moved conic. Stored only when every
// step succeeded.
int type5cp_on_plane(gco_block* block, int face, int S, int nb, const gco::plane* pl,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices) {
  gco::srevolution* srev = solver_srev(block, S);
  double n[3];
  if (srev == nullptr || plane_normal(pl, n) != 0) return -1;
  if (srev->curve->curve_type != GCO_CONIC) {
    progress_error("Error srev-plane type 5 cp conic not found\n");
    return -1;
  }
  const auto* conic = static_cast<const gco::conic*>(srev->curve->curve);
  double ends[6], a[3];
  if (get_line_direction(srev->axis, ends, a) != 0) return -1;
  const double* P0 = ends;
  const double* P1 = ends + 3;
  double nn[3];
  // The axis must keep its sense, so the plane normal is flipped to agree with a: with n = (0,0,1)
  // and an axis running mostly towards -z, nn becomes (0,0,-1). Taking n as it is would reverse
  // the surface's axis in such a case.
  const double sg = dot3(n, a) > 0.0 ? 1.0 : -1.0;
  for (int i = 0; i < 3; ++i) nn[i] = sg * n[i];
  const double d01[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
  // P0 stays and P1 moves square to nn, because the new length is the old axis vector's projection
  // on nn. An axis of length 10 tilted by 0.01 rad becomes about 9.9995 long.
  const double len = dot3(d01, nn);
  double P1n[3];
  for (int i = 0; i < 3; ++i) P1n[i] = P0[i] + len * nn[i];
  if (fix_debug) {
    progress_debug("srev type5 cp original axis point %-.8f %-.8f %-.8f\n", P1[0], P1[1], P1[2]);
    progress_debug("srev type5 cp modded axis point %-.8f %-.8f %-.8f\n", P1n[0], P1n[1], P1n[2]);
  }
  // The generator's frame made to hold the new axis direction.
  double Z[3], x[3], y[3], nc[3];
  fixer_conic_frame(conic, Z, x, y, nc);
  // ncn is the old circle normal with its part along nn removed, so the circle's plane contains
  // the new axis direction. xn is then the old x with its part along ncn removed, which keeps the
  // zero of the conic's angle as near as possible to where it was, so the start and end angles
  // still describe the same arc. The chain fails when the old circle normal is parallel to nn, as
  // no such plane can be derived from it.
  double p[3], ncn[3], yn[3], xn[3];
  if (vec_unit_cross(nn, nc, p, 1e-8) != 0 || vec_unit_cross(p, nn, ncn, 1e-8) != 0 ||
      vec_unit_cross(ncn, x, yn, 1e-8) != 0 || vec_unit_cross(yn, ncn, xn, 1e-8) != 0) {
    progress_error("Error in srev type 5 cp vector correction\n");
    return -1;
  }
  // hmajor is used as the radius in the direction of the normal whatever the conic's orientation,
  // so the generator has to be a circle.
  const double R = conic->hmajor;
  const double zo[3] = {Z[0] - pl->org[0], Z[1] - pl->org[1], Z[2] - pl->org[2]};
  const double h = dot3(zo, nn);
  // D is the side of the plane on which the centre lies, measured along nn, and a centre exactly
  // in the plane counts as the negative side. The centre goes to height D * R and stays on its
  // side. With R = 5 and h = -4.8, D is -1, the step along nn is (5 - 4.8) * -1 = -0.2, the new
  // height is -5 and T lies at height 0, in the plane.
  const double D = h > 0.0 ? 1.0 : -1.0;
  double Zn[3], T[3];
  for (int i = 0; i < 3; ++i) {
    Zn[i] = Z[i] + (R - D * h) * D * nn[i];
    T[i] = Zn[i] - D * R * nn[i];
  }
  gco::string* axis = copy_string(&srev->axis);
  gco::generator* gen = copy_generator(&srev->curve);
  // This read refills ends, into which P0 and P1 point. P1n has been worked out by now and the old
  // pointers are not used again. The read also has to succeed before the copy's second point is
  // overwritten by index.
  if (axis == nullptr || gen == nullptr || line_string_points(axis, ends, ends + 3) != 0) {
    if (axis) free_string(&axis);
    if (gen) free_generator(&gen);
    return -1;
  }
  for (int i = 0; i < 3; ++i) axis->sections[0].points[3 + i] = P1n[i];
  auto* moved = static_cast<gco::conic*>(gen->curve);
  double t = 0.0;
  if (set_conic_frame(moved, Zn, xn, yn) != 0) {
    progress_error("Error in srev type 5 cp vector correction\n");
    free_string(&axis);
    free_generator(&gen);
    return -1;
  }
  // The angle is measured in the moved frame, since that is the frame the stored surface will
  // have. It is found before the store so that a failure here can still drop both copies and leave
  // the surface alone.
  if (contact_angle(moved, T, &t) != 0) {
    progress_error("Error in srev plane type5 cp iso definition\n");
    free_string(&axis);
    free_generator(&gen);
    return -1;
  }
  if (fix_debug) {
    // conic points into the generator about to be replaced, so it is dumped before the store, and
    // the second dump fetches the curve from srev again.
    progress_debug("srev type5 cp original conic\n");
    dump_gco_conic(conic);
  }
  // The copies belong to the surface from here on and must not be freed in this function. A later
  // -1 comes from the edges only.
  commit_srev_shape(srev, axis, gen);
  if (fix_debug) {
    progress_debug("srev type5 cp modded conic\n");
    dump_gco_conic(static_cast<const gco::conic*>(srev->curve->curve));
  }
  return refit_contact_circle(block, face, S, nb, t, faces, edges, vertices, false);
}

// The record of edges[E]'s curve and the vertex records of its ends, all checked.
struct line_shift_records {
  // C is the block id of the curve, whereas ends holds indices into the vertices table, whose
  // entries in turn give the block ids of the vertex records.
  int C = 0;
  gco_slot* cs = nullptr;
  gco::vertex* v[2] = {nullptr, nullptr};
  int ends[2] = {0, 0};
};

int line_shift_records_of(gco_block* block, int E, const std::vector<edge_data>* edges,
                          const std::vector<vertex_data>* vertices, line_shift_records* r) {
  if (block == nullptr || edges == nullptr || vertices == nullptr || E < 0 ||
      E >= (int)edges->size())
    return -1;
  const edge_data& ed = (*edges)[E];
  gco_slot* es = gco_slot_at(block, ed.edge);
  if (es == nullptr || es->header == nullptr || es->header->type != GCO_EDGE ||
      es->record == nullptr)
    return -1;
  r->C = static_cast<gco::edge*>(es->record)->curvid;
  r->cs = gco_slot_at(block, r->C);
  if (r->cs == nullptr || r->cs->header == nullptr || r->cs->record == nullptr) return -1;
  const int type = r->cs->header->type;
  // These minimum counts are what shift_edge_to_line relies on when it writes without checks of
  // its own: the first two points of a string's first section, and the control points of a pcurve.
  // Other curve types are refused.
  if (type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(r->cs->record);
    if (s->nsections < 1 || s->sections == nullptr || s->sections[0].npoints < 2) return -1;
  } else if (type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(r->cs->record);
    if (pc->npoints < 1 || pc->points == nullptr) return -1;
  } else {
    return -1;
  }
  r->ends[0] = ed.start;
  r->ends[1] = ed.end;
  for (int i = 0; i < 2; ++i) {
    if (r->ends[i] < 0 || r->ends[i] >= (int)vertices->size()) return -1;
    gco_slot* vs = gco_slot_at(block, (*vertices)[r->ends[i]].vertex);
    if (vs == nullptr || vs->header == nullptr || vs->header->type != GCO_VERTEX ||
        vs->record == nullptr)
      return -1;
    r->v[i] = static_cast<gco::vertex*>(vs->record);
  }
  return 0;
}

// Both forms of the line shift; every_string_point moves each point of a string's first
// section instead of setting its first two to the vertices.
int shift_edge_to_line(gco_block* block, int E, const double O[3], const double D[3],
                       std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                       bool every_string_point, const char* shift_head, const char* fix_line) {
  line_shift_records r;
  // The curve kind is checked before anything moves, so a refused edge loses nothing.
  if (line_shift_records_of(block, E, edges, vertices, &r) != 0) return -1;
  double moved[2][3];
  for (int i = 0; i < 2; ++i) {
    vertex_data& vd = (*vertices)[r.ends[i]];
    // An earlier mark does not stop the move: the vertex goes to the new line and its marks are
    // overwritten, so the last shift decides. An edge that starts and ends at one vertex projects
    // it twice, the second time without a real move, and leaves fix_end1 at 1.
    if (vd.ctype != 0 && fix_debug) progress_debug("Vertex already set %d\n", vd.fix_id1);
    double F[3];
    line_foot(O, D, r.v[i]->org, F);
    // The shift is logged from the record's old position, so this has to come before org is
    // overwritten.
    log_vertex_shift(shift_head, vd.vertex, r.v[i]->org, F);
    for (int k = 0; k < 3; ++k) r.v[i]->org[k] = moved[i][k] = F[k];
    vd.ctype = 1;
    vd.fix_id1 = r.C;
    vd.fix_end1 = i;
  }
  // fix_line is itself the format string, so a caller must pass text with exactly one integer
  // field, here filled with the curve id.
  if (fix_debug) progress_debug(fix_line, r.C);
  if (r.cs->header->type == GCO_STRING) {
    gco::string_section& sec = static_cast<gco::string*>(r.cs->record)->sections[0];
    if (every_string_point) {
      for (int j = 0; j < sec.npoints; ++j) line_foot(O, D, sec.points + 3 * j, sec.points + 3 * j);
    } else {
      // The string's first two points become the start and end vertex positions in that order, so
      // curve and vertices meet exactly. For a two-point string this is the whole curve.
      for (int k = 0; k < 3; ++k) {
        sec.points[k] = moved[0][k];
        sec.points[3 + k] = moved[1][k];
      }
    }
  } else {
    // Control points are stored relative to the origin: the line is taken relative to it.
    auto* pc = static_cast<gco::pcurve*>(r.cs->record);
    const double Orel[3] = {O[0] - pc->origin[0], O[1] - pc->origin[1], O[2] - pc->origin[2]};
    // A control point takes four doubles, of which the first three are projected and the fourth is
    // left alone. Once the control points lie on one line, so does the curve they define. With O
    // at x = 10 and an origin at x = 8, the projection runs against a line through x = 2.
    for (int j = 0; j < pc->npoints; ++j) line_foot(Orel, D, pc->points + 4 * j, pc->points + 4 * j);
    // The cached data went with the control points as they were before the projection, so it is
    // dropped here.
    if (pc->cache != nullptr) free_pcurve_data(&pc->cache);
  }
  return 0;
}

}  // namespace

int fix_srev_type5cp(gco_block* block, int face, constraint_table* table, int S, int item,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices) {
  const constraint_entry* it = solver_entry(table, face, item);
  if (it == nullptr || solver_srev(block, S) == nullptr) return -1;
  const int nb = it->surf_gco_id;
  gco::plane* pl = solver_plane(block, nb);
  // A tcylinder neighbour is accepted if it can be simplified to a plane. That plane is a
  // temporary owned by this function, while nb stays the tcylinder's id, so the edges are still
  // looked up against the real neighbour.
  gco::plane* temp = nullptr;
  if (pl == nullptr) {
    const gco::tcylinder* tc = solver_tcyl(block, nb);
    if (tc != nullptr && simplify_tcyl_to_plane(tc, &temp) == 0) pl = temp;
  }
  if (pl == nullptr) {
    progress_error("Error - srev type 5 cp plane not found\n");
    return -1;
  }
  // The result is held back so that the temporary plane outlives the call that reads it and is
  // freed on success and failure alike.
  const int result = type5cp_on_plane(block, face, S, nb, pl, faces, edges, vertices);
  if (temp != nullptr) free_plane(&temp);
  return result;
}

int fix_srev_echo_type5cp(gco_block* block, int face, constraint_table* table, int S, int item,
                          std::vector<face_data>* faces, std::vector<edge_data>* edges,
                          std::vector<vertex_data>* vertices) {
  const constraint_entry* it = solver_entry(table, face, item);
  gco::srevolution* srev = solver_srev(block, S);
  if (it == nullptr || srev == nullptr) return -1;
  const int nb = it->surf_gco_id;
  const gco::plane* pl = solver_plane(block, nb);
  if (pl == nullptr) {
    progress_error("Error - srev echo type 5 cp plane not found\n");
    return -1;
  }
  double n[3];
  if (plane_normal(pl, n) != 0) return -1;
  if (srev->curve->curve_type != GCO_CONIC) {
    progress_error("Error srev-plane echo type 5 cp conic not found\n");
    return -1;
  }
  const auto* conic = static_cast<const gco::conic*>(srev->curve->curve);
  double Z[3], x[3], y[3], nc[3], T[3];
  fixer_conic_frame(conic, Z, x, y, nc);
  const double zo[3] = {Z[0] - pl->org[0], Z[1] - pl->org[1], Z[2] - pl->org[2]};
  // Here the surface stays as it is, so T is the circle's extreme point towards the plane and need
  // not lie in it. With the centre at height 4.8 and a radius of 5, D is 1 and T lies at height
  // -0.2. Taking the side from D makes the answer independent of the sense of the plane's normal.
  const double D = dot3(zo, n) > 0.0 ? 1.0 : -1.0;
  for (int i = 0; i < 3; ++i) T[i] = Z[i] - D * conic->hmajor * n[i];
  double t = 0.0;
  if (contact_angle(conic, T, &t) != 0) {
    progress_error("Error in srev plane echo type5cp iso definition\n");
    return -1;
  }
  return refit_contact_circle(block, face, S, nb, t, faces, edges, vertices, true);
}

int shift_srev_type5_vertices(gco_block* block, int E, const double O[3], const double D[3],
                              std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  return shift_edge_to_line(block, E, O, D, edges, vertices, false, "srev type5 vertex %d shift ",
                            "srev type5 curve %d fix\n");
}

int shift_srev_2xtype5_vertices(gco_block* block, int /*S*/, int E, const double O[3],
                                const double D[3], std::vector<edge_data>* edges,
                                std::vector<vertex_data>* vertices) {
  // In this form each string point goes to its own foot on the line instead of taking the vertex
  // position, so strings with more than two points are straightened as a whole.
  return shift_edge_to_line(block, E, O, D, edges, vertices, true,
                            "srev 2xtype5 vertex %d shift ", "srev 2xtype5 curve %d fix\n");
}

namespace {

// Neighbour kinds of the rolling fix: 1 plane, 2 tcylinder with a straight generator, 3
// tcylinder with an arc generator, 0 anything else.
int rolling_neighbour_kind(gco_block* block, int id) {
  // The order of the tests matters little, but the result does: kinds 1 to 3 promise that the
  // matching record and curve exist, and the code that follows casts and dereferences on that
  // promise.
  if (solver_plane(block, id) != nullptr) return 1;
  const gco::tcylinder* tc = solver_tcyl(block, id);
  if (tc == nullptr) return 0;
  if (tc->curve->curve_type == GCO_STRING) return 2;
  if (tc->curve->curve_type == GCO_CONIC &&
      static_cast<const gco::conic*>(tc->curve->curve)->type == 'a')
    return 3;
  return 0;
}

// Point T0 and unit normal n of a plane-like neighbour (kind 1 or 2).
int plane_like_frame(gco_block* block, int id, int kind, double T0[3], double n[3]) {
  // The records are not checked again, so kind must be the value rolling_neighbour_kind gave for
  // this id.
  if (kind == 1) {
    const gco::plane* pl = solver_plane(block, id);
    for (int i = 0; i < 3; ++i) T0[i] = pl->org[i];
    return plane_normal(pl, n);
  }
  const gco::tcylinder* tc = solver_tcyl(block, id);
  double ends[6], g[3], s[3], a = 0.0, b = 0.0;
  if (get_line_direction(static_cast<const gco::string*>(tc->curve->curve), ends, g) != 0 ||
      get_tcyl_axis(tc, s, &a, &b) != 0)
    return -1;
  for (int i = 0; i < 3; ++i) T0[i] = ends[i];
  // A straight line swept along a direction is flat, and its normal is square to both the line g
  // and the sweep s. If the two are parallel there is no surface normal and the call fails.
  return vec_unit_cross(g, s, n, 1e-8);
}

void info_shift_line(const char* head, const double* from, const double* to) {
  // The three differences, to minus from, are joined first so that they reach the log in one call.
  std::string line = head;
  char buf[64];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(buf, sizeof buf, " %-.8f", to[i] - from[i]);
    line += buf;
  }
  progress_info("%s\n", line.c_str());
}

}  // namespace

int fix_srev_2xtype5_axis(gco_block* block, int face, constraint_table* table, int S,
                          const int items[2], std::vector<face_data>* faces,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  gco::srevolution* srev = solver_srev(block, S);
  if (srev == nullptr || items == nullptr) return -1;
  const constraint_entry* it0 = solver_entry(table, face, items[0]);
  const constraint_entry* it1 = solver_entry(table, face, items[1]);
  if (it0 == nullptr || it1 == nullptr) return -1;

  // The straight generator (a two-point pcurve taken as its line, on a copy).
  gco::string* line = nullptr;
  // line is an owned copy in both branches, and the early returns below have to free it. A
  // generator of another kind, or a pcurve with more than two points, leaves it null and the fix
  // is refused.
  if (srev->curve->curve_type == GCO_STRING) {
    gco::string* g = static_cast<gco::string*>(srev->curve->curve);
    line = copy_string(&g);
  } else if (srev->curve->curve_type == GCO_PCURVE &&
             static_cast<gco::pcurve*>(srev->curve->curve)->npoints == 2) {
    if (pcurve_to_line(static_cast<gco::pcurve*>(srev->curve->curve), 1e-5, &line) != 0)
      line = nullptr;
  }
  double G[2][3];
  if (line == nullptr || line_string_points(line, G[0], G[1]) != 0) {
    if (line) free_string(&line);
    return -1;
  }

  // Plane-like neighbour first, the cylinder second.
  const constraint_entry* pe = it0;
  const constraint_entry* ce = it1;
  int pk = rolling_neighbour_kind(block, it0->surf_gco_id);
  int ck = rolling_neighbour_kind(block, it1->surf_gco_id);
  // The items may come in either order. With an arc tcylinder first and a plane second, pk is 3
  // and ck is 1, and both entries and kinds are exchanged. Two arcs or two plane-like neighbours
  // are not exchanged and fail the next test.
  if (pk == 3 && (ck == 1 || ck == 2)) {
    std::swap(pe, ce);
    std::swap(pk, ck);
  }
  double T0[3], n[3];
  if (!((pk == 1 || pk == 2) && ck == 3) ||
      plane_like_frame(block, pe->surf_gco_id, pk, T0, n) != 0) {
    free_string(&line);
    return -1;
  }
  // value2 is read after the exchange, so it belongs to the arc tcylinder. It is the angle on that
  // neighbour's arc at which the contact line lies.
  const double theta = ce->value2;
  const gco::tcylinder* cyl = solver_tcyl(block, ce->surf_gco_id);
  const auto* arc = static_cast<const gco::conic*>(cyl->curve->curve);
  double Zc[3], xc[3], yc[3], zc[3], s[3], sa = 0.0, sb = 0.0;
  fixer_conic_frame(arc, Zc, xc, yc, zc);
  double ends[6], adir[3];
  if (get_tcyl_axis(cyl, s, &sa, &sb) != 0 || get_line_direction(srev->axis, ends, adir) != 0) {
    free_string(&line);
    return -1;
  }
  const double Rc = arc->hmajor;
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = std::cos(theta) * xc[i] + std::sin(theta) * yc[i];

  // New axis ends: as far from the plane as from the cylinder, along r from its contact line.
  double P[2][3], Q[2][3], shift_sum = 0.0;
  // P = Q + d * r must be |d| away from the plane. e1 is the plane side of Q, and e2 is 1 when the
  // old axis lies outside the cylinder along r, otherwise -1. With h = 3, nr = -0.5 and both signs
  // 1, den is 1.5 and d is 2, and P's height is 3 - 0.5 * 2 = 2, equal to d.
  const double nr = dot3(n, r);
  for (int k = 0; k < 2; ++k) {
    const double* Pk = ends + 3 * k;
    double F[3], tq = 0.0, dq = 0.0;
    project_point_on_line_vec(Zc, s, Pk, 3, F, &tq, &dq);
    for (int i = 0; i < 3; ++i) Q[k][i] = F[i] + Rc * r[i];
    const double qt[3] = {Q[k][0] - T0[0], Q[k][1] - T0[1], Q[k][2] - T0[2]};
    const double qp[3] = {Q[k][0] - Pk[0], Q[k][1] - Pk[1], Q[k][2] - Pk[2]};
    const double h = dot3(qt, n);
    const double e1 = h > 0.0 ? 1.0 : -1.0;
    const double e2 = dot3(qp, r) < 0.0 ? 1.0 : -1.0;
    const double den = 1.0 - e2 * e1 * nr;
    // den vanishes when moving away from the cylinder also means moving straight away from the
    // plane: both distances grow at the same rate and no position makes them equal.
    if (std::fabs(den) < 1e-12) {
      free_string(&line);
      return -1;
    }
    const double d = e2 * e1 * h / den;
    for (int i = 0; i < 3; ++i) {
      P[k][i] = Q[k][i] + d * r[i];
      shift_sum += std::fabs(P[k][i] - Pk[i]);
    }
  }
  if (fix_debug && shift_sum > 1e-5)
    for (int k = 0; k < 2; ++k)
      info_shift_line("srev 2xtype5 b string axis shift:- ", ends + 3 * k, P[k]);

  // Generator ends moved radially about the new axis to its distance from the plane there,
  // so that the surface touches the plane (about the old axis it would miss it by the
  // axis move).
  double ad[3] = {P[1][0] - P[0][0], P[1][1] - P[0][1], P[1][2] - P[0][2]};
  if (vec_normalize(ad) != 0) {
    free_string(&line);
    return -1;
  }
  double Gn[2][3], L[2][3], gshift = 0.0;
  for (int k = 0; k < 2; ++k) {
    double F[3];
    line_foot(P[0], ad, G[k], F);
    const double gf[3] = {G[k][0] - F[0], G[k][1] - F[1], G[k][2] - F[2]};
    const double rho = std::sqrt(dot3(gf, gf));
    const double ft[3] = {F[0] - T0[0], F[1] - T0[1], F[2] - T0[2]};
    const double yk = dot3(ft, n);
    // A generator end on the new axis has no radial direction to move along, and the scaling below
    // would divide by zero.
    if (rho < 1e-9) {
      free_string(&line);
      return -1;
    }
    // L is the foot of F on the plane and needs the signed height, while the radius needs its
    // size. With rho = 2 and yk = -2.1, the end moves out by the factor 1.05 and L is F + 2.1 * n.
    for (int i = 0; i < 3; ++i) {
      L[k][i] = F[i] - yk * n[i];
      Gn[k][i] = F[i] + gf[i] * std::fabs(yk) / rho;
      gshift += std::fabs(Gn[k][i] - G[k][i]);
    }
  }
  if (fix_debug && gshift > 1e-5)
    for (int k = 0; k < 2; ++k) info_shift_line("srev 2xtype5 b string generator shift:- ", G[k], Gn[k]);

  // Both contact lines' directions before anything is stored.
  double dl[3] = {L[1][0] - L[0][0], L[1][1] - L[0][1], L[1][2] - L[0][2]};
  double dq[3] = {Q[1][0] - Q[0][0], Q[1][1] - Q[0][1], Q[1][2] - Q[0][2]};
  gco::string* axis = copy_string(&srev->axis);
  if (vec_normalize(dl) != 0 || vec_normalize(dq) != 0 || axis == nullptr) {
    if (axis) free_string(&axis);
    free_string(&line);
    return -1;
  }
  for (int i = 0; i < 3; ++i) {
    axis->sections[0].points[i] = P[0][i];
    axis->sections[0].points[3 + i] = P[1][i];
    line->sections[0].points[i] = Gn[0][i];
    line->sections[0].points[3 + i] = Gn[1][i];
  }
  void* lp = line;
  // The new generator is a string even where the old one was a two-point pcurve. line is released
  // straight after the call whatever its outcome, and the code below works only with gen.
  gco::generator* gen = create_generator(1200, GCO_STRING, &lp);
  free_string(&line);
  if (gen == nullptr || gen->curve == nullptr) {
    if (gen) free_generator(&gen);
    free_string(&axis);
    return -1;
  }
  // The surface changes here and both copies pass to it. From this point failures are collected in
  // result and do not undo the store.
  commit_srev_shape(srev, axis, gen);

  int result = 0;
  // The three arrays run in step: index 0 is the plane-like neighbour with the line through L,
  // index 1 the arc tcylinder with the line through Q. The directions are unit, as the projection
  // needs. The tcylinder comes last, so a vertex shared by edges of both groups ends on its line.
  const constraint_entry* order[2] = {pe, ce};
  const double* O[2] = {L[0], Q[0]};
  const double* dir[2] = {dl, dq};
  for (int j = 0; j < 2; ++j) {
    std::vector<int> found;
    // A neighbour without edges marks the result as failed, yet the other neighbour's edges are
    // still moved.
    if (constraint_edges(faces, face, edges, S, order[j]->surf_gco_id, &found) == 0) {
      if (fix_debug) progress_info("Error in location of srev 2xtype5 constraint edge\n");
      result = -1;
      continue;
    }
    for (const int ei : found) {
      if (shift_srev_2xtype5_vertices(block, S, ei, O[j], dir[j], edges, vertices) == 0) continue;
      if (fix_debug) progress_info("Error in refix of srev 2xtype5 edge %d\n", (*edges)[ei].edge);
      result = -1;
    }
  }
  return result;
}
