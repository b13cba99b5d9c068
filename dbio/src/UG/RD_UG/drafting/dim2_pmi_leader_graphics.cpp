// Leader graphics of a PMI annotation in the plane of its first text: leader line with its
// terminator, jogs, stub, all-around circle; a leader whose arrow lies off the plane can be
// built as pcurve entities instead. Also the extents box of the stroked text.
#include <cmath>
#include <new>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "pmi/stroke/term_symbols.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/planes_lines.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Plane coordinates of model point p: p times the columns of orient.
void to_plane(const double (&o)[3][3], const double* p, double* q) {
  // The columns of orient are the plane's x axis, y axis and normal, so q[2] is the offset along
  // the normal; no origin is subtracted. With axes (0,1,0), (0,0,1) and normal (1,0,0), the point
  // (5,2,3) becomes (2,3,5).
  for (int c = 0; c < 3; ++c) q[c] = p[0] * o[0][c] + p[1] * o[1][c] + p[2] * o[2][c];
}

// Model coordinates of plane point q: orient times q.
void to_model(const double (&o)[3][3], const double* q, double* p) {
  // Undoes to_plane as long as orient is orthonormal: with the same axes (2,3,5) goes back to
  // (5,2,3).
  for (int r = 0; r < 3; ++r) p[r] = o[r][0] * q[0] + o[r][1] * q[1] + o[r][2] * q[2];
}

struct style {
  int colour;
};

// Gives the index of the new line in d->graphics, which add_terminator needs, or a negative value
// on failure.
int add_line(gco::dimension2* d, int type, double x0, double y0, double x1, double y1, const style& s) {
  return dr_ug_dim2_add_line(d, type, x0, y0, x1, y1, s.colour, 1, 1, -1.0);
}

// The graphic refers to the curve by its id in the block, so the pcurve must have been stored
// first. The font, density and width match those of add_line.
int add_pcurve_graphic(gco::dimension2* d, int type, int gco_id, const style& s) {
  auto* g = new (std::nothrow) gco::graphics;
  if (!g) return -1;
  g->type = type;
  g->sub_type = 3;
  g->dim_graphics.dim_pcurve = gco_id;
  g->visible = 'y';
  g->colour = s.colour;
  g->line_font = 1;
  g->line_density = 1;
  g->line_width = -1.0;
  return dr_ug_dim2_append_graphic(d, g);
}

// Hangs a new terminator symbol at the start of leader line `line` of d.
void add_terminator(gco::dimension2* d, int line, int type, int sub_type, double arrow_size, double height) {
  gco::graphics* g = d->graphics[line];
  const gco::graphics_line& l = g->dim_graphics.dim_line;
  // Direction from the line's end to its start, which is the arrow point, in degrees from 0 up to
  // 360. A leader from (0,0) to (0,10) gives -90, made 270.
  double dir = std::atan2(l.start.y - l.end.y, l.start.x - l.end.x) * 180.0 / kPi;
  if (dir < 0) dir += 360.0;
  auto* s = new (std::nothrow) gco::dim2_symbol;
  const int n = d->nsymbols > 0 && d->term_symbols ? d->nsymbols : 0;
  auto** list = s ? new (std::nothrow) gco::dim2_symbol*[n + 1] : nullptr;
  // Each allocation is tried only when the one before it worked, so testing refs alone covers all
  // three, and d is still untouched if one fails.
  auto* refs = list ? new (std::nothrow) int32_t[1] : nullptr;
  if (!refs) {
    delete s;
    delete[] list;
    return;
  }
  s->type = type;
  s->sub_type = sub_type;
  s->assoc_graphics = line;
  s->location = 1;
  s->visible = 'y';
  // Without an arrow size, half the text height is used: 1.75 for a height of 3.5.
  s->length = arrow_size > 0 ? arrow_size : height / 2.0;
  s->diam = s->length;
  s->angle = 180.0 + dir;
  s->symbol_in = 0;
  s->colour = g->colour;
  s->int_colour = g->colour;
  s->line_font = 1;
  s->line_density = 1;
  s->line_width = -1.0;
  s->position = l.start;
  // Only the pointers move to the longer array, so the symbols stay alive when the old array is
  // deleted. Existing symbols keep their index, which graphics refer to.
  for (int i = 0; i < n; ++i) list[i] = d->term_symbols[i];
  list[n] = s;
  delete[] d->term_symbols;
  d->term_symbols = list;
  d->nsymbols = n + 1;
  delete[] g->term_symbols;
  // The line and the symbol now name each other by index: the symbol through assoc_graphics, the
  // line through term_symbols. Reordering either list would break the link.
  refs[0] = n;
  g->term_symbols = refs;
  g->nsymbols = 1;
}

// The next free slot of the block, within its room: its index, or -1 when the block is full.
int next_free_slot(gco_block* block, int* slot_index) {
  if (!block || !block->slots || !slot_index) return -1;
  int i = *slot_index;
  if (i < 0) return -1;
  // A slot with a negative id is free. The index may stand on the last used slot or on a free one,
  // so at most one step is taken: from used slot 7 it tries 8, and gives up if 8 is used as well.
  if (i < block->capacity && block->slots[i].id >= 0) ++i;
  if (i >= block->capacity || block->slots[i].id >= 0) return -1;
  *slot_index = i;
  return i;
}

// Stores pc in the next free slot: its GCO id, or -1 (pc freed) when there is no room.
int store_pcurve(gco::pcurve* pc, int reader_int, gco_block* block, int* slot_index) {
  const int i = next_free_slot(block, slot_index);
  // If the header cannot be made the slot keeps its negative id, so the next call can still use
  // it.
  entity_header* h = i >= 0 ? create_entity_header(600, GCO_PCURVE, reader_int, 'm', 'y', 'y', 'g') : nullptr;
  if (!h) {
    free_pcurve(&pc);
    return -1;
  }
  gco_slot& s = block->slots[i];
  s.header = h;
  s.record = pc;
  // Setting the id is what marks the slot as used for next_free_slot and free_slots.
  s.id = i;
  // The count only grows, and covers the new slot.
  if (block->count <= i) block->count = i + 1;
  return i;
}

// Free slots of the block from the reader's current one on, within the block's room.
int free_slots(const gco_block* block, const int* slot_index) {
  if (!block || !block->slots || !slot_index || *slot_index < 0) return 0;
  int i = *slot_index;
  // The same first step as next_free_slot, so the run counted here is the one that successive
  // store_pcurve calls will fill. It ends at the first used slot.
  if (i < block->capacity && block->slots[i].id >= 0) ++i;
  int n = 0;
  for (; i < block->capacity && block->slots[i].id < 0; ++i) ++n;
  return n;
}

// A copy of d in the leader's own plane (frame) holding only the leader from the arrow
// point to P and its stroked terminator; null when it cannot be made.
gco::dimension2* stroked_arrowhead(gco::dimension2* d, const double* arrow, const double* P,
                                   const double (&frame)[3][3], int type, int sub_type, double arrow_size,
                                   double height, const style& st) {
  gco::dimension2* src = d;
  gco::dimension2* copy = copy_dimension2(&src);
  if (!copy) return nullptr;
  // The copy is wanted for its text and parameters only. With the graphics emptied, the leader
  // added below becomes entry 0, which is why the loops over the strokes start at 1.
  for (int i = 0; i < copy->ngraphics; ++i) free_dim2_graphic(&copy->graphics[i]);
  delete[] copy->graphics;
  copy->graphics = nullptr;
  copy->ngraphics = 0;
  for (int i = 0; i < copy->nsymbols; ++i) {
    delete[] copy->term_symbols[i]->graphics;
    delete copy->term_symbols[i];
  }
  delete[] copy->term_symbols;
  copy->term_symbols = nullptr;
  copy->nsymbols = 0;
  for (int i = 0; i < copy->ndatum; ++i) delete copy->datum[i];
  delete[] copy->datum;
  copy->datum = nullptr;
  copy->ndatum = 0;
  // add_pmi_leader_graphics has already checked that the first text exists.
  gco::Gco_char_block2* t = copy->text[0];
  double a[3], p[3];
  to_plane(frame, arrow, a);
  to_plane(frame, P, p);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t->orient[r][c] = frame[r][c];
  // The leader lies in this frame's plane, so its arrow point and P share one z value. It is kept
  // in the text origin, where store_arrowhead picks it up to turn the flat strokes back into model
  // points.
  t->origin[0] = 0.0, t->origin[1] = 0.0, t->origin[2] = a[2];
  const int line = add_line(copy, 2, a[0], a[1], p[0], p[1], st);
  // Without the line there is nothing to carry the terminator, so the copy is given up; the leader
  // curve can still be made without an arrowhead.
  if (line < 0) {
    free_dimension2(&copy);
    return nullptr;
  }
  add_terminator(copy, line, type, sub_type, arrow_size, height);
  int next = copy->ngraphics;
  stroke_dim2_symbol(copy, &next, line);
  return copy;
}

// Strokes of the copy that become arrowhead curves.
int convertible_strokes(const gco::dimension2* copy) {
  int n = 0;
  // Must accept the same strokes that store_arrowhead converts, lines (0) and arcs (1), because
  // the block's room is checked against this number.
  for (int i = 1; i < copy->ngraphics; ++i)
    if (copy->graphics[i]->type == 3 && (copy->graphics[i]->sub_type == 0 || copy->graphics[i]->sub_type == 1)) ++n;
  return n;
}

// The arrowhead strokes of the copy as pcurve entities referred to by d.
void store_arrowhead(gco::dimension2* d, gco::dimension2* copy, const double (&frame)[3][3], const style& st,
                     gco_block* block, int* slot_index) {
  const double z = copy->text[0]->origin[2];
  // The transpose of frame: its columns, the three axes, written one after the other for
  // make_gco_arc.
  const double nx[9] = {frame[0][0], frame[1][0], frame[2][0], frame[0][1], frame[1][1],
                        frame[2][1], frame[0][2], frame[1][2], frame[2][2]};
  for (int i = 1; i < copy->ngraphics; ++i) {
    const gco::graphics* g = copy->graphics[i];
    if (g->type != 3) continue;
    gco::pcurve* pc = nullptr;
    if (g->sub_type == 0) {
      const gco::graphics_line& l = g->dim_graphics.dim_line;
      const double q0[3] = {l.start.x, l.start.y, z}, q1[3] = {l.end.x, l.end.y, z};
      double m0[3], m1[3];
      to_model(frame, q0, m0);
      to_model(frame, q1, m1);
      progress_debug("INFO : Symbol 3D pcurve ends (%f %f %f) (%f %f %f)\n", m0[0], m0[1], m0[2], m1[0], m1[1],
                     m1[2]);
      if (create_line_pcurve(m0[0], m0[1], m0[2], m1[0], m1[1], m1[2], &pc) != 0) pc = nullptr;
    } else if (g->sub_type == 1) {
      const gco::graphics_arc& c = g->dim_graphics.dim_arc;
      const double centre[3] = {c.origin.x, c.origin.y, z};
      gco::conic* arc = nullptr;
      if (make_gco_arc(c.start_angle, c.end_angle, centre, c.radius, nx, &arc) == 0) {
        // The conic is only a step towards the pcurve and is freed whether or not the conversion
        // works.
        if (conic_to_nurbs_pcurve(arc, &pc) != 0) pc = nullptr;
        free_conic(&arc);
      }
    } else {
      progress_debug("INFO : Unsupported graphics type '%d' for Pcurve conversion\n", g->sub_type);
      continue;
    }
    // A stroke that could not be converted is skipped, and the others are still stored.
    if (!pc) continue;
    // store_pcurve owns the curve from here and frees it on failure, so a graphic is added only
    // for a curve that is in the block.
    const int id = store_pcurve(pc, 1, block, slot_index);
    if (id >= 0) add_pcurve_graphic(d, 3, id, st);
  }
}

// The leader as pcurve entities from the model arrow point to P (plane coordinates). True
// when the leader curve was stored; false (nothing added) when the plane, the curve or the
// block's room for all of them is missing.
bool add_3d_leader(gco::dimension2* d, const double* arrow, const double* P_plane, int type, int sub_type,
                   double arrow_size, double height, const style& st, gco_block* block, int* slot_index) {
  const gco::Gco_char_block2* t = d->text[0];
  // A second point one unit along the text's x axis from P; together with the arrow point it fixes
  // the plane in which the arrowhead is drawn.
  const double q1[3] = {P_plane[0] + 1.0, P_plane[1], P_plane[2]};
  double P[3], Q[3];
  to_model(t->orient, P_plane, P);
  to_model(t->orient, q1, Q);
  gco::plane* pl = nullptr;
  // The plane serves only as a test that the three points span one; the frame is worked out
  // separately, so the plane is deleted at once.
  if (plane_from_3_points(arrow, P, Q, &pl) != 0) return false;
  delete pl;
  double u[3], v[3], n[3];
  for (int i = 0; i < 3; ++i) u[i] = P[i] - arrow[i], v[i] = Q[i] - arrow[i];
  // n is the cross product of u and v. For arrow (0,0,5), P (3,0,0) and Q (4,0,0), u is (3,0,-5),
  // v is (4,0,-5) and n is (0,-5,0).
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
  double m[9] = {u[0], v[0], n[0], u[1], v[1], n[1], u[2], v[2], n[2]};
  // u and v are neither unit length nor at right angles, while to_plane and to_model need an
  // orthonormal frame to undo each other.
  if (orthonormalise_matrix3(m) != 0) return false;
  double frame[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) frame[r][c] = m[3 * r + c];
  gco::dimension2* copy =
      type != 0 ? stroked_arrowhead(d, arrow, P, frame, type, sub_type, arrow_size, height, st) : nullptr;
  // One slot for the leader and one for each arrowhead stroke: an arrowhead of three lines needs
  // 4. If the copy could not be made, only the leader is counted.
  const int needed = 1 + (copy ? convertible_strokes(copy) : 0);
  gco::pcurve* pc = nullptr;
  bool made = false;
  // The room is checked before any curve is made or stored, so a block that is too full gets
  // nothing and the caller can draw the flat leader instead.
  if (free_slots(block, slot_index) >= needed &&
      create_line_pcurve(arrow[0], arrow[1], arrow[2], P[0], P[1], P[2], &pc) == 0 && pc) {
    const int id = store_pcurve(pc, 0, block, slot_index);
    made = id >= 0;
    if (made) {
      // The leader goes in as graphic type 2, while store_arrowhead adds its strokes as type 3.
      add_pcurve_graphic(d, 2, id, st);
      if (copy) store_arrowhead(d, copy, frame, st, block, slot_index);
    }
  }
  if (copy) {
    progress_debug("INFO : Free tmp dim2\n");
    free_dimension2(&copy);
    progress_debug("INFO : After Free tmp dim2\n");
  }
  return made;
}

}  // namespace

// Works from the arrow point inwards: leader line and terminator, jogs, stub, then the circle.
// arrow and jogs are model points and are converted here, while stub_origin is already in plane
// coordinates. The result is -1 only when the arguments or the first text are missing; a single
// graphic that fails does not change the 0.
int add_pmi_leader_graphics(gco::dimension2* d, const double arrow[3], const double stub_origin[3], int njogs,
                            const double* jogs, int kind, double stub_size, int stub_side, int symbol_type,
                            int symbol_sub_type, double arrow_size, gco_block* block, int gco_id,
                            int* slot_index) {
  (void)gco_id;
  if (!d || !arrow || !stub_origin || d->ntext < 1 || !d->text || !d->text[0] || d->text[0]->nstxt < 1 ||
      !d->text[0]->stxt || !d->text[0]->stxt[0])
    return -1;
  if (njogs < 0 || !jogs) njogs = 0;
  const gco::Gco_char_block2* t = d->text[0];
  const double a = t->params.base_angle;
  const double height = t->stxt[0]->params.height;
  const style st{t->stxt[0]->params.colour};
  if (kind == 4 || kind == 5) stub_size = 0.0;
  // Decided before the scaling below, so a base angle cannot turn a size of 0.001 or less into a
  // stub.
  const bool stub = stub_size > 0.001;
  // With a tilted base the stub is 2.5 times as long: a size of 2 becomes 5.
  if (std::fabs(a) > 0.001) stub_size *= 2.5;

  const double normal[3] = {t->orient[0][2], t->orient[1][2], t->orient[2][2]};
  double foot[3];
  bool off_plane = false;
  // foot is where the line through the arrow point along the text's normal meets the text plane,
  // so dist is the arrow's distance from it. If no intersection is found, the arrow is treated as
  // lying in the plane.
  if (intersect_line_plane(arrow, normal, t->origin, normal, foot) == 0) {
    const double dist = std::sqrt((arrow[0] - foot[0]) * (arrow[0] - foot[0]) +
                                  (arrow[1] - foot[1]) * (arrow[1] - foot[1]) +
                                  (arrow[2] - foot[2]) * (arrow[2] - foot[2]));
    if (dist > 0.1) {
      off_plane = true;
      progress_debug("INFO : Arrow point is not in plane of PMI (dist = %f)\n", dist);
    }
  }
  double A[3];
  to_plane(t->orient, arrow, A);

  // S is where the leader or last jog ends, E the far end of the stub. Without a stub both stay at
  // the stub origin.
  double S[2] = {stub_origin[0], stub_origin[1]}, E[2] = {stub_origin[0], stub_origin[1]};
  if (stub) {
    const double L = stub_size;
    const bool zero = std::fabs(a) < 0.001;
    const double c = zero ? 1.0 : std::cos(a), s = zero ? 0.0 : std::sin(a);
    // Side 0 turns the stub the opposite way along the base direction.
    const double sign = stub_side == 0 ? -1.0 : 1.0;
    // With stub origin (10,5), size 3, angle 0 and side 1: type 14 moves S to (16,5), type 15
    // moves E to (7,5), and the others move S to (13,5).
    if (d->dim_type == 14) {
      S[0] += sign * 2 * L * c, S[1] += sign * 2 * L * s;
    } else if (d->dim_type == 15) {
      E[0] -= sign * L * c, E[1] -= sign * L * s;
    } else {
      S[0] += sign * L * c, S[1] += sign * L * s;
    }
  }

  // Here the leader should end on a circle already among the graphics, so S is moved onto the
  // largest one.
  if (kind == 4 && d->dim_type == 12) {
    const gco::graphics_arc* best = nullptr;
    for (int i = 0; i < d->ngraphics; ++i) {
      const gco::graphics* g = d->graphics[i];
      if (!g || g->sub_type != 1) continue;
      const gco::graphics_arc& c = g->dim_graphics.dim_arc;
      // Only full circles count: the sweep must be within 0.0001 of two pi, whichever way it runs.
      if (std::fabs(std::fabs(c.end_angle - c.start_angle) - 2 * kPi) > 1e-4) continue;
      if (!best || c.radius > best->radius) best = &c;
    }
    if (best) {
      // Absolute offsets keep the angle between 0 and a right angle; the comparisons with the
      // centre below put the signs back. With centre (0,0), radius 5 and arrow (-6,8), xadj is 3,
      // yadj is 4 and S becomes (-3,4).
      const double dx = std::fabs(A[0] - best->origin.x), dy = std::fabs(A[1] - best->origin.y);
      // atan of dy / dx, with the arrow straight above or below the centre at a right angle.
      const double ang = dx > 0 ? std::atan(dy / dx) : kPi / 2;
      const double xadj = best->radius * std::cos(std::fabs(ang)), yadj = best->radius * std::sin(std::fabs(ang));
      progress_debug("INFO : leader angle = %f, len = %f, xAdj = %f, yAdj = %f\n", ang,
                     dx / std::cos(std::fabs(ang)), xadj, yadj);
      S[0] = A[0] >= best->origin.x ? best->origin.x + xadj : best->origin.x - xadj;
      S[1] = A[1] >= best->origin.y ? best->origin.y + yadj : best->origin.y - yadj;
    }
  }

  // The point the leader runs to: the first jog when there is one, else S. Its z is the text's in
  // both cases, so a jog's own offset from the plane is dropped.
  double first[3] = {S[0], S[1], t->origin[2]};
  if (njogs > 0) {
    to_plane(t->orient, jogs, first);
    first[2] = t->origin[2];
  }
  bool leader_3d = false;
  // A false result means that nothing was added to d or the block, so the flat leader below can
  // take over without drawing it twice.
  if (off_plane && nx_read_options.pmi_pcurves)
    leader_3d = add_3d_leader(d, arrow, first, symbol_type, symbol_sub_type, arrow_size, height, st, block,
                              slot_index);
  if (!leader_3d) {
    // Only the x and y of A are used, which drops an arrow lying off the plane onto it along the
    // normal.
    const int line = add_line(d, 2, A[0], A[1], first[0], first[1], st);
    if (line >= 0 && symbol_type != 0) add_terminator(d, line, symbol_type, symbol_sub_type, arrow_size, height);
  }
  for (int j = 0; j < njogs; ++j) {
    // q starts as S for the last jog and is replaced by the next jog for the others. Two jogs J0
    // and J1 give the lines J0 to J1 and J1 to S, after the leader from the arrow to J0.
    double p[3], q[3] = {S[0], S[1], 0.0};
    to_plane(t->orient, jogs + 3 * j, p);
    if (j + 1 < njogs) to_plane(t->orient, jogs + 3 * (j + 1), q);
    add_line(d, 2, p[0], p[1], q[0], q[1], st);
  }
  if (stub) add_line(d, 2, S[0], S[1], E[0], E[1], st);
  // Centred where the leader meets the stub, with a third of the text height as radius: 1.2 for a
  // height of 3.6.
  if (kind == 1) dr_ug_dim2_add_arc(d, 2, S[0], S[1], height / 3.0, 0.0, 6.28, st.colour, 1, 1, -1.0);
  return 0;
}

// Finds the box around the stroked text lines of one dimension2 and records it on the entity; the
// result is then that of set_dim_extents_attr. The entity must have a text and at least one
// graphic, else -1.
int calc_dim_extents_from_graphics(gco_block* block, int gco_id) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= block->count) return -1;
  const gco_slot& s = block->slots[gco_id];
  if (!s.header || s.header->type != GCO_DIMENSION2 || !s.record) return -1;
  const auto* d = static_cast<const gco::dimension2*>(s.record);
  if (d->ntext < 1 || !d->text) return -1;
  if (d->ngraphics < 1 || !d->graphics) {
    progress_error("ERROR: no dim2 graphics - can't calc sim_extents\n");
    return -1;
  }
  // Start values beyond the expected coordinates, so that the first end point read replaces all
  // four.
  double xmin = 1000000, ymin = 1000000, xmax = -1000000, ymax = -1000000;
  // The graphic that set each limit, kept for the log message only.
  int ixmin = -1, iymin = -1, ixmax = -1, iymax = -1;
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    // Only lines (sub_type 0) of type 12 are measured, so leaders, jogs, stubs and arrowheads,
    // added above as types 2 and 3, do not widen the box.
    if (!g || g->type != 12 || g->sub_type != 0) continue;
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    const gco::drafting_xy ends[2] = {l.start, l.end};
    for (const gco::drafting_xy& e : ends) {
      const gco::drafting_xy* p = &e;
      if (p->x < xmin) xmin = p->x, ixmin = i;
      if (p->x > xmax) xmax = p->x, ixmax = i;
      if (p->y < ymin) ymin = p->y, iymin = i;
      if (p->y > ymax) ymax = p->y, iymax = i;
    }
  }
  progress_debug(
      "INFO : dim extents calc from graphics : xmin (%d) xmax (%d) = (%f %f), ymin (%d) ymax (%d) = (%f %f)\n",
      ixmin, ixmax, xmin, xmax, iymin, iymax, ymin, ymax);
  // Corner order is lower left, lower right, upper left, upper right. Lines from (1,2) to (5,2)
  // and from (1,2) to (1,4) give 1 2, 5 2, 1 4, 5 4.
  const double box[8] = {xmin, ymin, xmax, ymin, xmin, ymax, xmax, ymax};
  return set_dim_extents_attr(block, gco_id, box);
}
