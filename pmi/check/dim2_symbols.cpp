/*
 * Repairs the terminator symbols of a record and trims leader lines at the frame graphics. Symbols
 * sit in one list of the record and graphics name them by index, so a new arrow has to enter both
 * lists together. check_dim2_term_symbols is the stage that has existing symbols attached to the
 * graphic whose end they lie on, or arrows made for lines without symbols. trim_leader_at_frame
 * handles one leader by itself: it looks for the end attached to something and cuts the other end
 * at the frame outline, or falls back to a shift when that is not possible.
 */
#include "pmi/check/dim2_symbols.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/string.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_intersect.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double direction_deg(double sx, double sy, double ex, double ey) {
  return std::atan2(ey - sy, ex - sx) * 180.0 / kPi;
}

double dist(const gco::drafting_xy& a, const gco::drafting_xy& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The tolerance applies to x and y separately and includes the limit, so a point off by tol on
// both axes still touches.
bool touches(const gco::drafting_xy& a, const gco::drafting_xy& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

gco::graphics* graphic_at(gco::dimension2* d, int i) {
  if (!d->graphics || i < 0 || i >= d->ngraphics) return nullptr;
  return d->graphics[i];
}

// A third of the first height of text 0: the size of a made or repaired symbol.
double symbol_size(gco::dimension2* d) {
  // Without a first sub-text the size is 0, and a symbol made for such a record has no length.
  const gco::stxt* s = dim2_stxt_at(dim2_text_at(d, 0), 0);
  return s ? s->params.height / 3.0 : 0.0;
}

// Appends symbol index i to the graphic's list. False (nothing changed) without memory.
bool append_symbol_ref(gco::graphics* g, int i) {
  // A count without a list, or a list without a count, is read as empty. The old list is freed
  // after its copy is complete.
  const int n = g->nsymbols > 0 && g->term_symbols ? g->nsymbols : 0;
  int32_t* grown = new (std::nothrow) int32_t[static_cast<size_t>(n) + 1];
  if (!grown) return false;
  for (int k = 0; k < n; ++k) grown[k] = g->term_symbols[k];
  grown[n] = i;
  delete[] g->term_symbols;
  g->term_symbols = grown;
  g->nsymbols = n + 1;
  return true;
}

// A closed arrow at p with the given angle and location, appended to the record and to
// graphic g. False (nothing changed) without memory.
bool add_arrow(gco::dimension2* d, gco::graphics* g, gco::drafting_xy p, double angle, int location) {
  const gco::stxt* s = dim2_stxt_at(dim2_text_at(d, 0), 0);
  gco::dim2_symbol* a = new (std::nothrow) gco::dim2_symbol();
  const int n = d->nsymbols > 0 && d->term_symbols ? d->nsymbols : 0;
  gco::dim2_symbol** grown = new (std::nothrow) gco::dim2_symbol*[static_cast<size_t>(n) + 1];
  // append_symbol_ref stands last in the test because it is the one step that changes the record;
  // it runs when both allocations have succeeded. It stores n, the index the arrow takes below,
  // and no step after it can fail and leave that index without a symbol.
  if (!a || !grown || !append_symbol_ref(g, n)) {
    delete a;
    delete[] grown;
    progress_error("ERROR : no memory for a terminator symbol\n");
    return false;
  }
  a->type = 1;
  a->sub_type = 2;
  a->assoc_graphics = 0;
  a->location = location;
  a->position = p;
  a->angle = angle;
  a->visible = 'y';
  a->length = a->diam = symbol_size(d);
  a->symbol_in = 0;
  a->colour = a->int_colour = s ? s->params.colour : 0;
  a->line_font = 1;
  a->line_density = 1;
  a->line_width = -1.0;
  for (int k = 0; k < n; ++k) grown[k] = d->term_symbols[k];
  grown[n] = a;
  delete[] d->term_symbols;
  d->term_symbols = grown;
  d->nsymbols = n + 1;
  return true;
}

gco::dim2_symbol* symbol_at(gco::dimension2* d, int i) {
  if (!d->term_symbols || i < 0 || i >= d->nsymbols) return nullptr;
  return d->term_symbols[i];
}

bool is_leader_line(const gco::graphics* g) { return g && g->type == 2 && g->sub_type == 0; }

gco::string* segment(const gco::drafting_xy& a, const gco::drafting_xy& b) {
  const double pts[6] = {a.x, a.y, 0.0, b.x, b.y, 0.0};
  return create_string({{301, 2, pts}});
}

// 0 neither end, 1 the start, 2 the end of the leader is attached.
int attached_end(gco::dimension2* d, int L, const gco::drafting_xy& S, const gco::drafting_xy& E) {
  constexpr double tol = 0.001;
  bool dim_lines = false;
  for (int i = 0; i < d->ngraphics; ++i)
    if (graphic_at(d, i) && graphic_at(d, i)->type == 0) dim_lines = true;
  int attached = 0;
  if (dim_lines) {
    // The leader's ends are compared with the type 0 lines that carry symbols. The loop goes on
    // after a hit: a later line overrides an earlier one, and on the same line the leader's end is
    // tested after its start and wins.
    for (int i = 0; i < d->ngraphics; ++i) {
      const gco::graphics* g = graphic_at(d, i);
      if (!g || g->type != 0 || g->sub_type != 0 || g->nsymbols <= 0) continue;
      const gco::graphics_line& l = g->dim_graphics.dim_line;
      if (touches(S, l.start, tol) || touches(S, l.end, tol)) attached = 1;
      if (touches(E, l.start, tol) || touches(E, l.end, tol)) attached = 2;
    }
    if (attached) return attached;
  } else {
    // Without type 0 graphics the leader's own symbol decides, provided it has exactly one.
    const gco::graphics* g = graphic_at(d, L);
    if (g->nsymbols == 1 && g->term_symbols && d->nsymbols > 0) {
      if (const gco::dim2_symbol* s = symbol_at(d, g->term_symbols[0])) {
        if (touches(S, s->position, tol)) return 1;
        if (touches(E, s->position, tol)) return 2;
      }
    }
  }
  bool symbol_lines = false;
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = graphic_at(d, i);
    if (!g || g->type != 3 || g->sub_type != 0) continue;
    symbol_lines = true;
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    if (touches(S, l.start, tol) || touches(S, l.end, tol)) attached = 1;
    if (touches(E, l.start, tol) || touches(E, l.end, tol)) attached = 2;
  }
  if (symbol_lines && attached) return attached;
  int leaders = 0;
  // The count includes the leader itself, so 1 means there is no other leader it could be joined
  // to.
  for (int i = 0; i < d->ngraphics; ++i)
    if (is_leader_line(graphic_at(d, i))) ++leaders;
  if (leaders <= 1) {
    progress_debug("INFO : leader (%d) - unable to match symbol end\n", L);
    return 0;
  }
  progress_debug("INFO : leader (%d) - unable to match symbol end, trying leader connect\n", L);
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = graphic_at(d, i);
    if (i == L || !is_leader_line(g)) continue;
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    if (touches(S, l.start, tol) || touches(S, l.end, tol)) return 1;
    if (touches(E, l.start, tol) || touches(E, l.end, tol)) return 2;
  }
  progress_debug("INFO : leader (%d) - unable to select leader end\n", L);
  return 0;
}

int shift_inside_box(gco::graphics_line& l, int L, const double e[8], double shift, double a) {
  if (std::fabs(shift) <= 0.0001) return 0;
  gco::drafting_xy& S = l.start;
  gco::drafting_xy& E = l.end;
  // The angle a comes from absolute differences and lies between 0 and pi/2, so it has lost the
  // leader's direction. sx and sy bring it back: -1 where the start has the larger coordinate.
  const double sx = S.x > E.x + 1e-5 ? -1.0 : 1.0;
  const double sy = S.y > E.y + 1e-5 ? -1.0 : 1.0;
  auto inside = [&](const gco::drafting_xy& p) { return p.x > e[0] && p.x < e[2] && p.y > e[1] && p.y < e[5]; };
  int result = 0;
  // One end moves at most, the start when both are inside. A point on the border does not count as
  // inside.
  if (inside(S)) {
    S.x -= std::cos(a) * sx * shift;
    S.y -= std::sin(a) * sy * shift;
    result = 1;
  } else if (inside(E)) {
    E.x -= std::cos(a) * sx * shift;
    E.y -= std::sin(a) * sy * shift;
    result = 2;
  }
  if (result != 0)
    progress_debug("INFO : leader (%d) overlapping frame - adjusted (end=%d, ang=%f)\n", L, result, a);
  return result;
}

// Moves the free end onto the first hit of the leader with curve (of GCO type). The status
// of the intersection; *moved tells whether there was a hit.
int cut_at(gco::graphics_line& l, int L, int frame_index, int attached, void* curve, int type, bool* moved) {
  *moved = false;
  // Built from the leader as it stands now, so a second cut works on the line already shortened.
  // This string is freed here; the curve stays with the caller.
  gco::string* leader = segment(l.start, l.end);
  if (!leader) return -1;
  int n = 0;
  double* p1 = nullptr;
  double* p2 = nullptr;
  const int rc = intersect_curves(leader, GCO_STRING, curve, type, 0.001, &n, &p1, &p2);
  if (rc == 0 && n > 0) {
    std::vector<double> pts(3 * static_cast<size_t>(n));
    if (eval_string_params(leader, n, p1, 1, pts.data()) == 0) {
      for (int k = 0; k < n; ++k)
        progress_debug("INFO : intersection pt of leader (%d) and frame (%d) is (%f %f)\n", L, frame_index,
                       pts[3 * k], pts[3 * k + 1]);
      // The attached end stays where it is. Of several hits the first in the returned order is
      // taken; the rest are only traced.
      gco::drafting_xy& free_end = attached == 1 ? l.end : l.start;
      free_end = {pts[0], pts[1]};
      *moved = true;
    }
  }
  delete[] p1;
  delete[] p2;
  free_string(&leader);
  return rc;
}

}  // namespace

int check_term_symbols(gco::dimension2* d, int* count) {
  const int dim_mode = (d->dim_type == 0 || d->dim_type == 1 || d->dim_type == 2 || d->dim_type == 3 ||
                        d->dim_type == 10)
                           ? 1
                           : 0;
  int attached = 0;
  const gco::graphics* g0 = graphic_at(d, 0);
  for (int i = 0; i < d->nsymbols; ++i) {
    gco::dim2_symbol* s = symbol_at(d, i);
    if (!s) continue;
    if (std::fabs(s->length) < 1e-5 || std::fabs(s->diam) < 1e-5) {
      s->length = s->diam = symbol_size(d);
      report_dim2_error(util_format("GCO_ID=   , dim2->term_symbols[%d] - invalid length (0.0)", i), count);
    }
    if (g0 && s->colour != g0->colour) {
      s->colour = s->int_colour = g0->colour;
      report_dim2_error(util_format("GCO_ID=   , dim2->term_symbols[%d]->colour different from graphic lines", i),
                        count);
    }
    const gco::drafting_xy P = s->position;
    // A symbol goes to the first graphic with an end at its position. In a true dimension the
    // search is limited to type 0 graphics, so a symbol there is not tied to a leader or a frame.
    for (int j = 0; j < d->ngraphics; ++j) {
      gco::graphics* g = graphic_at(d, j);
      if (!g || (dim_mode == 1 && g->type != 0)) continue;
      double start_angle = 0.0, end_angle = 0.0;
      bool on = false;
      if (g->sub_type == 0) {
        const gco::graphics_line& l = g->dim_graphics.dim_line;
        on = touches(P, l.start, 1e-4) || touches(P, l.end, 1e-4);
        start_angle = direction_deg(l.start.x, l.start.y, l.end.x, l.end.y);
        // The sum is not brought back into a range: a line pointing straight up has 90 at its
        // start and 270 at its end.
        end_angle = start_angle + 180.0;
      } else if (g->sub_type == 1) {
        const gco::graphics_arc& a = g->dim_graphics.dim_arc;
        const double centre[3] = {a.origin.x, a.origin.y, 0.0};
        // The two ends of the arc and a point just inside each; the short chord between such a
        // pair gives the arc's direction at that end. p3 holds three values per point, so its
        // points begin at 0, 3, 6 and 9. p2 serves the trace alone.
        const double params[4] = {0.0, 0.005, 0.995, 1.0};
        double p2[8], p3[12];
        if (arc_local_points(centre, a.radius, a.start_angle, a.end_angle, 4, params, 2, 1, p2) != 0 ||
            arc_local_points(centre, a.radius, a.start_angle, a.end_angle, 4, params, 3, 1, p3) != 0)
          continue;
        progress_debug("INFO : Arc (2d) points are (%f %f) (%f %f)    (%f %f) (%f %f)\n", p2[0], p2[1], p2[2],
                       p2[3], p2[4], p2[5], p2[6], p2[7]);
        progress_debug("INFO : Arc points are (%f %f) (%f %f)    (%f %f) (%f %f)\n", p3[0], p3[1], p3[3], p3[4],
                       p3[6], p3[7], p3[9], p3[10]);
        on = touches(P, {p3[0], p3[1]}, 1e-4) || touches(P, {p3[9], p3[10]}, 1e-4);
        start_angle = direction_deg(p3[3], p3[4], p3[0], p3[1]);
        end_angle = direction_deg(p3[6], p3[7], p3[9], p3[10]);
      } else {
        report_dim2_error(
            util_format("GCO_ID=   , dim2->graphics[%d]->sub_type (%d) not yet supported for symbol termination", j,
                        g->sub_type),
            count);
        continue;
      }
      if (!on) continue;
      if (!append_symbol_ref(g, i)) break;
      ++attached;
      double angle;
      // attached counts over the whole call, not per graphic. The first symbol placed takes the
      // start angle and location 1, a later one on a type 0 graphic the end angle and location 2,
      // so the order of the symbol list affects the result.
      if (g->type == 0 && attached > 1) {
        angle = end_angle;
        s->location = 2;
      } else {
        angle = start_angle;
        s->location = 1;
      }
      if (std::fabs(angle - s->angle) > 1e-4)
        report_dim2_error(util_format("GCO_ID=   , dim2->term_symbols[%d]->angle (%f) changed to %f", i, s->angle,
                                      angle),
                          count);
      s->angle = angle;
      report_dim2_error(util_format("GCO_ID=   , dim2->graphics[%d] assigned term_symbol (%d)", j, i), count);
      break;
    }
  }
  return attached;
}

int add_term_symbols(gco::dimension2* d, int* count) {
  if (d->nsymbols > 0) {
    report_dim2_error(util_format("GCO_ID=   , expecting dim2->nsymbols = 0 (%d) ", d->nsymbols), count);
    return -1;
  }
  const int dim_mode = (d->dim_type == 0 || d->dim_type == 1 || d->dim_type == 2 || d->dim_type == 3 ||
                        d->dim_type == 10)
                           ? 1
                           : 0;
  int made = 0;
  if (dim_mode == 1) {
    for (int j = 0; j < d->ngraphics; ++j) {
      gco::graphics* g = graphic_at(d, j);
      if (!g || g->type != 0) continue;
      if (g->sub_type != 0) {
        report_dim2_error(
            util_format("GCO_ID=   , dim2->graphics[%d]->sub_type (%d) not yet supported for symbol termination", j,
                        g->sub_type),
            count);
        continue;
      }
      const gco::graphics_line l = g->dim_graphics.dim_line;
      const double a = direction_deg(l.start.x, l.start.y, l.end.x, l.end.y);
      if (add_arrow(d, g, l.start, a, 1)) ++made;
      // Dimension type 1 gets the start arrow alone. For the others a line from (0, 0) to (10, 0)
      // gets arrows with angles 0 and 180.
      if (d->dim_type != 1 && add_arrow(d, g, l.end, a + 180.0, 2)) ++made;
    }
    return made;
  }
  std::vector<int> leaders;
  for (int j = 0; j < d->ngraphics; ++j)
    if (is_leader_line(graphic_at(d, j))) leaders.push_back(j);
  if (leaders.empty()) {
    report_dim2_error("GCO_ID=   , dim2->graphics contains no leaders - no symbols added", count);
    return 0;
  }
  const gco::Gco_char_block2* x0 = dim2_text_at(d, 0);
  // Distances are measured from the origin of text 0, or from (0, 0) when there is no such text.
  const gco::drafting_xy O = {x0 ? x0->origin[0] : 0.0, x0 ? x0->origin[1] : 0.0};
  const int n = static_cast<int>(leaders.size());
  std::vector<double> ds(static_cast<size_t>(n)), de(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const gco::graphics_line& l = d->graphics[leaders[k]]->dim_graphics.dim_line;
    ds[k] = dist(O, l.start);
    de[k] = dist(O, l.end);
  }
  // Per leader: 0 no arrow, 1 at its start, 2 at its end.
  std::vector<int> end(static_cast<size_t>(n), 0);
  // Equal distances choose the start.
  auto far_end = [&](int k) { return ds[k] < de[k] ? 2 : 1; };
  if (n == 1) {
    progress_debug("INFO : nleaders = %d, dists = %f, diste = %f\n", 1, ds[0], de[0]);
    end[0] = far_end(0);
  } else {
    int touching = 0;
    double nearest = 1e300;
    for (int k = 0; k < n; ++k) {
      progress_debug("INFO : leader = %d, dists = %f, diste = %f\n", k, ds[k], de[k]);
      if (ds[k] < 0.01 || de[k] < 0.01) ++touching;
      nearest = std::min(nearest, std::min(ds[k], de[k]));
    }
    // When no leader comes within 0.01 of the text origin, the smallest distance found takes the
    // place of zero. The nearest leader then counts as touching, together with those equally near.
    if (touching == 0) {
      for (int k = 0; k < n; ++k) {
        progress_debug("INFO : leader = %d, dists = %f, diste = %f\n", k, ds[k], de[k]);
        if (std::fabs(ds[k] - nearest) <= 0.01 || std::fabs(de[k] - nearest) <= 0.01) ++touching;
      }
    }
    if (touching == 1) {
      // One touching leader is read as a chain from the first leader to the last, with a single
      // arrow at the farther open end. With the text at (0, 0) and leaders (1, 0)-(5, 0) and (5,
      // 0)-(9, 3), 1 stands against about 9.5, so the last leader gets the arrow at its end.
      const double dsF = ds[0], deL = de[static_cast<size_t>(n - 1)];
      if (dsF < deL)
        end[static_cast<size_t>(n - 1)] = 2;
      else
        end[0] = 1;
    } else {
      // Several leaders meet the text, so each one gets its own arrow at the end away from it.
      for (int k = 0; k < n; ++k) end[k] = far_end(k);
    }
  }
  for (int k = 0; k < n; ++k) {
    if (end[k] == 0) continue;
    gco::graphics* g = d->graphics[leaders[k]];
    const gco::graphics_line l = g->dim_graphics.dim_line;
    const double a = direction_deg(l.start.x, l.start.y, l.end.x, l.end.y);
    const bool ok = end[k] == 1 ? add_arrow(d, g, l.start, a, 1) : add_arrow(d, g, l.end, a + 180.0, 2);
    if (ok) ++made;
  }
  return made;
}

int trim_leader_at_frame(gco::dimension2* d, int L, const double e[8], double shift) {
  gco::graphics* lg = graphic_at(d, L);
  if (!is_leader_line(lg)) return -1;
  gco::graphics_line& l = lg->dim_graphics.dim_line;
  // The slope of the leader, 0 to pi/2; a vertical or point leader has no quotient.
  const double a = std::atan2(std::fabs(l.end.y - l.start.y), std::fabs(l.end.x - l.start.x));
  int kind = -1;
  // The first frame graphic sets the kind, and the loop below passes over frame graphics of
  // another sub_type. Without a frame graphic kind stays -1 and the leader can only be shifted.
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = graphic_at(d, i);
    if (g && g->type == 4) {
      kind = g->sub_type;
      break;
    }
  }
  if (kind != 0 && kind != 1) {
    progress_debug("INFO : unsupported frame subtype (%d)\n", kind);
    if (std::fabs(shift) < 1e-5) return 0;
    return shift_inside_box(l, L, e, shift, a);
  }
  const int attached = attached_end(d, L, l.start, l.end);
  // Without an attached end nothing tells which end may move, so the box test chooses it instead.
  if (attached == 0) return shift_inside_box(l, L, e, shift, a);

  int result = 0;
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = graphic_at(d, i);
    if (!g || g->type != 4 || g->sub_type != kind) continue;
    bool moved = false;
    if (kind == 0) {
      gco::string* side = segment(g->dim_graphics.dim_line.start, g->dim_graphics.dim_line.end);
      if (!side) continue;
      // The loop does not stop at a hit. A leader attached at (0, 0) and reaching (10, 0), with
      // sides at x = 8 and x = 4, is cut to 8 and then to 4; in the other order it is cut to 4 and
      // no longer reaches 8. Either way it ends on the crossed side nearest the attached end.
      result = cut_at(l, L, i, attached, side, GCO_STRING, &moved);
      free_string(&side);
    } else {
      const gco::graphics_arc& arc = g->dim_graphics.dim_arc;
      const double centre[3] = {arc.origin.x, arc.origin.y, 0.0};
      const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      // The arc is set in the plane z = 0, the same plane in which segment builds the leader, so
      // the two can meet.
      gco::conic* c = create_conic(200, centre, arc.radius, arc.start_angle, arc.end_angle, identity);
      if (!c) continue;
      result = cut_at(l, L, i, attached, c, GCO_CONIC, &moved);
      free_conic(&c);
      // Unlike the straight sides, arcs stop at the first hit, so the first arc in list order that
      // the leader meets decides.
      if (moved) break;
    }
  }
  if (result != 0)
    progress_debug("INFO : leader (%d) overlapping frame - adjusted (end=%d, ang=%f)\n", L, result, a);
  // On this path the value is the status from the last frame graphic tried; the shift paths above
  // give 0, or 1 or 2 for the end moved.
  return result;
}

void check_dim2_term_symbols(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  const dim2_check_context& x = c.ctx;
  const bool lines = x.nleaders > 0 || (x.dim_mode == 1 && x.ndim_lines > 0);
  // Taken before arrows are added, so both tests below judge the record as it came in.
  const int before = d->nsymbols;
  if (before > x.graphics_symbols && lines) {
    for (int i = 0; i < d->nsymbols; ++i) {
      const gco::dim2_symbol* s = symbol_at(d, i);
      if (s && std::fabs(s->position.x) < 1e-5 && std::fabs(s->position.y) < 1e-5)
        dim2_report(c, "GCO_ID=%d, dim2->term_symbols[%d].origin is not set", c.gco_id, i);
    }
    check_term_symbols(d, &c.count);
  }
  if (lines && before == 0) {
    dim2_report(c, "GCO_ID=%d, dim2 has leader/dim_lines, but no symbols (arrows)", c.gco_id);
    add_term_symbols(d, &c.count);
  }
  if (x.dim_mode == 0) {
    // Reads the count afresh and so also visits arrows made just above; add_arrow gives them
    // symbol_in 0, so they are not reported.
    for (int i = 0; i < d->nsymbols; ++i) {
      gco::dim2_symbol* s = symbol_at(d, i);
      if (!s || s->symbol_in != 1) continue;
      s->symbol_in = 0;
      dim2_report(c, "GCO_ID=%d, dim2->term_symbols[%d].symbol_in for (non-dim) changed to IN", c.gco_id, i);
    }
  }
}
