/*
 * Draws the termination symbols of an annotation, such as arrows, circles and squares, as plain
 * line and arc graphics. The dispatcher reads the symbol indices attached to one graphic and hands
 * each to the routine for its type, which computes the shape and inserts it at the caller's
 * running position *next. Arrows and triangles also search the graphics already placed before
 * *next for a leader touching the symbol, turn the symbol to suit it and move the leader's end.
 * The leader therefore has to be in the output, ahead of *next, before its symbol is stroked.
 */
#include "pmi/stroke/term_symbols.h"

#include <cmath>
#include <vector>

#include "brep/prep/point_interpolation.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

const gco::dim2_symbol* symbol_at(const gco::dimension2* d, int i) {
  if (!d || !d->term_symbols || i < 0 || i >= d->nsymbols) return nullptr;
  return d->term_symbols[i];
}

// Every stroke copies colour and line style from the symbol, not from the leader. Sub-type 0 goes
// with dim_line and 1 with dim_arc, so the caller must fill the matching member.
gco::graphics* styled(const gco::dim2_symbol* s, int sub_type) {
  gco::graphics* g = new gco::graphics();
  g->type = 3;
  g->sub_type = sub_type;
  g->visible = 'y';
  g->colour = s->colour;
  g->line_font = s->line_font;
  g->line_density = s->line_density;
  g->line_width = s->line_width;
  return g;
}

void add_line(gco::dimension2* out, int* next, const gco::dim2_symbol* s, double x0, double y0, double x1,
              double y1) {
  gco::graphics* g = styled(s, 0);
  g->dim_graphics.dim_line.start = {x0, y0};
  g->dim_graphics.dim_line.end = {x1, y1};
  insert_dim2_graphic(out, next, g);
}

void add_circle(gco::dimension2* out, int* next, const gco::dim2_symbol* s, double r) {
  gco::graphics* g = styled(s, 1);
  g->dim_graphics.dim_arc.origin = s->position;
  g->dim_graphics.dim_arc.radius = r;
  g->dim_graphics.dim_arc.start_angle = 0.0;
  // Angles are in radians, so 6.283 is a full turn to three decimals.
  g->dim_graphics.dim_arc.end_angle = 6.283;
  insert_dim2_graphic(out, next, g);
}

// The leader the symbol sits on and which of its ends touches the symbol.
struct leader_match {
  gco::graphics* g = nullptr;
  int index = -1;
  int end = 0;  // 1 start, 2 end
  double ox = 0.0, oy = 0.0;
};

// Looks only at graphics before next. The first pass compares start points and the second end
// points, so a start match on a later graphic wins over an end match on an earlier one. Both
// coordinates must agree within 0.001.
leader_match find_leader(gco::dimension2* out, int next, int type, double px, double py) {
  leader_match m;
  const int n = next < out->ngraphics ? next : out->ngraphics;
  for (int pass = 1; pass <= 2 && !m.g; ++pass) {
    for (int i = 0; i < n; ++i) {
      gco::graphics* g = out->graphics[i];
      if (!g || g->type != type || g->sub_type != 0) continue;
      const gco::drafting_xy& p = pass == 1 ? g->dim_graphics.dim_line.start : g->dim_graphics.dim_line.end;
      const gco::drafting_xy& o = pass == 1 ? g->dim_graphics.dim_line.end : g->dim_graphics.dim_line.start;
      if (std::fabs(p.x - px) < 0.001 && std::fabs(p.y - py) < 0.001) {
        m.g = g;
        m.index = i;
        m.end = pass;
        m.ox = o.x;
        m.oy = o.y;
        break;
      }
    }
  }
  return m;
}

// The turn (0, pi or -pi) that points the symbol's angle t along the leader.
double leader_turn(double t, int xdir, int ydir) {
  const double at = std::fabs(t);
  if (at < 0.0001 || std::fabs(at - 2.0 * kPi) < 0.0001) return xdir < 0 ? -kPi : 0.0;
  if (std::fabs(at - kPi) < 0.0001) return xdir > 0 ? -kPi : 0.0;
  if (t < 0.001) {
    if ((-kPi < t && ydir > 0) || (-2.0 * kPi < t && t <= -kPi && ydir < 0)) return kPi;
  } else if (t > 0.001) {
    if ((t < kPi && ydir < 0) || (kPi <= t && t < 2.0 * kPi && ydir > 0)) return -kPi;
  }
  return 0.0;
}

// Aligns the symbol with leader m: *angle (the drawing direction) may turn by pi, the base
// point is chosen so that the leader gets shorter, and the leader's matched end moves there.
// base(angle) gives the base point for a direction.
template <class Base>
void align_with_leader(const leader_match& m, const gco::dim2_symbol* s, int symbol, double t, double* angle,
                       const char* kind, Base base, double* bx, double* by) {
  const double px = s->position.x, py = s->position.y;
  const double dx = px - m.ox, dy = py - m.oy;
  // A vertical leader is treated apart to avoid dividing by zero. The value is only compared and
  // logged; the turn is decided by xdir and ydir.
  const double lang = dx != 0.0 ? std::atan(dy / dx) : (dy >= 0.0 ? kPi / 2 : -kPi / 2);
  // A far end at the same coordinate, within 0.001, counts as the negative direction.
  const int xdir = m.ox - px < 0.001 ? -1 : 1;
  const int ydir = m.oy - py < 0.001 ? -1 : 1;
  progress_debug("INFO : Leader angle = %f (%f), (symbol %d, ilead = %d, iend = %d)\n", lang, lang * 180.0 / kPi,
                symbol, m.index, m.end);
  progress_debug("INFO :  Leader x-dir = %d\n", xdir);
  progress_debug("INFO :  Leader y-dir = %d\n", ydir);
  if (std::fabs(t - lang) > 0.0001) {
    if (kind[0] == 'T')
      progress_info("INFO : %s angle different to leader angle (%f) (%f)??\n", kind, t, lang);
    else
      progress_debug("INFO : %s angle different to leader angle (%f) (%f)??\n", kind, t, lang);
  }
  const double unturned = *angle;
  const double turn = leader_turn(t, xdir, ydir);
  if (turn != 0.0) {
    *angle = unturned + turn;
    progress_debug("INFO : %s angle adjusted from %f to %f\n", kind, unturned, *angle);
  }
  const gco::drafting_xy& a = m.g->dim_graphics.dim_line.start;
  const gco::drafting_xy& b = m.g->dim_graphics.dim_line.end;
  const double before = std::hypot(b.x - a.x, b.y - a.y);
  // The unturned direction is tried first and replaced if it would lengthen the leader. Take an
  // arrow of length 2 at (0, 0) with angle 180 and the far end at (10, 0): the angle is turned to
  // 0, the first base point (-2, 0) gives 12 against 10 before, and the switched one (2, 0) gives
  // 8, so the leader's end goes to (2, 0).
  base(unturned, false, bx, by);
  const double after = std::hypot(*bx - m.ox, *by - m.oy);
  progress_debug("INFO : Leader length = %f (before), %f (after)\n", before, after);
  if (after > before) {
    progress_debug("INFO : Wrong dir - switching\n");
    base(*angle, true, bx, by);
  }
  progress_debug("INFO : Moving leader end (%d) from (%f %f) to (%f %f)\n", m.end, a.x, a.y, *bx, *by);
  gco::drafting_xy& moved = m.end == 1 ? m.g->dim_graphics.dim_line.start : m.g->dim_graphics.dim_line.end;
  moved = {*bx, *by};
}

}  // namespace

// Takes over g in every case: it is stored in output or, when an argument is null, freed, so
// callers may ignore the result. With 5 graphics and *next 2, g lands at index 2, the old 2 to 4
// move up by one and *next becomes 3, which keeps successive strokes in drawing order. An
// out-of-range *next is clamped to the array.
int insert_dim2_graphic(gco::dimension2* output, int* next, gco::graphics* g) {
  if (!output || !g || !next) {
    free_dim2_graphic(&g);
    return -1;
  }
  int at = *next;
  if (at < 0) at = 0;
  if (at > output->ngraphics) at = output->ngraphics;
  gco::graphics** grown = new gco::graphics*[output->ngraphics + 1];
  for (int i = 0; i < at; ++i) grown[i] = output->graphics[i];
  grown[at] = g;
  for (int i = at; i < output->ngraphics; ++i) grown[i + 1] = output->graphics[i];
  delete[] output->graphics;
  output->graphics = grown;
  ++output->ngraphics;
  *next = at + 1;
  return 0;
}

// Imitates a filled triangle with nine lines. Corner 0 is the tip; points at the same tenths of
// both edges that meet there are joined, so the lines run parallel to the opposite side.
void stroke_fill_lines(gco::dimension2* output, int* next, const double corners[3][2], const gco::dimension2* source,
                       int symbol) {
  const gco::dim2_symbol* s = symbol_at(source, symbol);
  if (!s) return;
  double t[9];
  for (int k = 0; k < 9; ++k) t[k] = 0.1 * (k + 1);
  double from[9][2], to[9][2];
  interpolate_points_2d(corners[1], corners[0], 9, t, from);
  interpolate_points_2d(corners[2], corners[0], 9, t, to);
  for (int k = 0; k < 9; ++k) add_line(output, next, s, from[k][0], from[k][1], to[k][0], to[k][1]);
}

int stroke_arrow_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol) {
  const gco::dim2_symbol* s = symbol_at(source, symbol);
  if (!s || (s->type != 1 && s->type != 13)) {
    progress_info("INFO : Symbol type (%d) is not ARROW/DOUBLE_ARROW\n", s ? s->type : -1);
    return -1;
  }
  // Dimension types 0 to 3 keep the arrow tip and the leader end at the symbol's position and have
  // leaders of graphic type 0. For other types the leader is cut back by the arrow length and has
  // type 2.
  const bool dim_record = source->dim_type >= 0 && source->dim_type <= 3;
  const double L = s->length;
  double a = s->angle * kPi / 180.0;
  const double px = s->position.x, py = s->position.y;
  double bx = dim_record ? px : px + L * std::cos(a);
  double by = dim_record ? py : py + L * std::sin(a);
  double ax = px, ay = py;
  progress_debug("INFO : Arrow angle  = %f (%f)\n", a, s->angle);
  const leader_match m = find_leader(output, *next, dim_record ? 0 : 2, px, py);
  if (m.g) {
    // A copy is needed because align_with_leader changes a through the pointer while it still
    // compares against the original angle.
    const double t = a;
    auto base = [&](double dir, bool, double* x, double* y) {
      *x = dim_record ? px : px + L * std::cos(dir);
      *y = dim_record ? py : py + L * std::sin(dir);
    };
    align_with_leader(m, s, symbol, t, &a, "Arrow", base, &bx, &by);
    if (dim_record && s->symbol_in == 1)
      progress_debug("INFO : Using (OUT) arrow angle = %f (%f)\n", a, a * 180.0 / kPi);
    else
      progress_debug("INFO : Using arrow angle = %f (%f)\n", a, a * 180.0 / kPi);
  } else if (!dim_record) {
    // Without a leader, the tip of these types moves to the base point, one length from the
    // position along the angle.
    ax = bx;
    ay = by;
  }
  // These counts feed the debug line only. The strokes are chosen by the sub_type tests further
  // down, so a new sub-type needs both places changed; the 10 for sub-type 3 is the closing line
  // plus nine fill lines.
  int naxis = 0, nclose = 0;
  switch (s->sub_type) {
    case 1: naxis = 1; break;
    case 2: naxis = 1; nclose = 1; break;
    case 3: nclose = 10; break;
    case 4: nclose = 1; break;
    default: break;
  }
  progress_debug("INFO : ngra1,2,3 = %d %d %d\n", 2, naxis, nclose);
  // About 15 degrees in radians, half the opening angle of the head. Dividing by the cosine makes
  // the head exactly L long on its axis: L = 2 gives edges of about 2.071 and barbs about 0.536 to
  // either side.
  const double h = 0.2617995;
  const double e = L / std::cos(h);
  const double p0x = ax + e * std::cos(a + h), p0y = ay + e * std::sin(a + h);
  const double p1x = ax + e * std::cos(a - h), p1y = ay + e * std::sin(a - h);
  const double p2x = (p0x + p1x) / 2.0, p2y = (p0y + p1y) / 2.0;
  progress_debug("op0 = %f, p[0] =  (%f %f)\n", e, p0x, p0y);
  progress_debug("          p[1] =  (%f %f)\n", p1x, p1y);
  progress_debug("          p[2] =  (%f %f)\n", p2x, p2y);
  progress_debug("        pvec   =  (%f %f)\n", p2x - ax, p2y - ay);
  const int first = *next;
  add_line(output, next, s, ax, ay, p0x, p0y);
  add_line(output, next, s, ax, ay, p1x, p1y);
  if (s->sub_type == 1 || s->sub_type == 2) add_line(output, next, s, ax, ay, p2x, p2y);
  if (s->sub_type == 2 || s->sub_type == 3 || s->sub_type == 4) add_line(output, next, s, p0x, p0y, p1x, p1y);
  if (s->sub_type == 3) {
    const double corners[3][2] = {{ax, ay}, {p0x, p0y}, {p1x, p1y}};
    stroke_fill_lines(output, next, corners, source, symbol);
  }
  if (s->type == 13) {
    // The end is fixed before copying starts, as each insertion advances *next. The copies go in
    // behind the originals, so the indices from first to last stay valid; output->graphics is read
    // afresh each time because insertion replaces the array.
    const int last = *next;
    // The vector from the tip to the middle of the back edge, so the second head begins where the
    // first one ends.
    const double vx = p2x - ax, vy = p2y - ay;
    for (int i = first; i < last; ++i) {
      gco::graphics* c = copy_dim2_graphic(output->graphics[i]);
      if (!c) continue;
      c->dim_graphics.dim_line.start.x += vx;
      c->dim_graphics.dim_line.start.y += vy;
      c->dim_graphics.dim_line.end.x += vx;
      c->dim_graphics.dim_line.end.y += vy;
      insert_dim2_graphic(output, next, c);
    }
  }
  return 0;
}

int stroke_triangle_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol) {
  const gco::dim2_symbol* s = symbol_at(source, symbol);
  if (!s || s->type != 5) {
    progress_info("INFO : Symbol type (%d) is not TRIANGLE\n", s ? s->type : -1);
    return -1;
  }
  const double L = s->length;
  // The triangle opens against the symbol's angle, with its tip one length ahead of the position.
  // For angle 0, length 2 and position (0, 0) the tip is at (2, 0) and the other corners at (0,
  // 1.155) and (0, -1.155), which centres the base on the position.
  double c = (s->angle + 180.0) * kPi / 180.0;
  const double px = s->position.x, py = s->position.y;
  double ox = px - L * std::cos(c), oy = py - L * std::sin(c);
  progress_debug("INFO : Orig leader end (%f, %f), triangle origin set to (%f, %f)\n", px, py, ox, oy);
  progress_debug("INFO : Triangle_angle = %f (%f)\n", c, s->angle);
  const leader_match m = find_leader(output, *next, 2, px, py);
  if (m.g) {
    // c is changed during the alignment before the base point is asked for, so the original value
    // is kept here. When the angle was turned by pi, adding with the old angle gives the same
    // point as subtracting with the new one.
    const double unturned = c;
    auto base = [&](double dir, bool switched, double* x, double* y) {
      if (switched) {
        *x = px + L * std::cos(unturned);
        *y = py + L * std::sin(unturned);
      } else {
        *x = px - L * std::cos(dir);
        *y = py - L * std::sin(dir);
      }
    };
    align_with_leader(m, s, symbol, s->angle * kPi / 180.0, &c, "Triangle", base, &ox, &oy);
    progress_debug("INFO : Using triangle angle = %f (%f)\n", c, c * 180.0 / kPi);
  }
  // A half angle of 30 degrees makes all three sides equally long.
  const double h = 30.0 * kPi / 180.0;
  const double e = L / std::cos(h);
  const double p0x = ox + e * std::cos(c + h), p0y = oy + e * std::sin(c + h);
  const double p1x = ox + e * std::cos(c - h), p1y = oy + e * std::sin(c - h);
  progress_debug("op0 = %f, p[0] =  (%f %f)\n", e, p0x, p0y);
  progress_debug("          p[1] =  (%f %f)\n", p1x, p1y);
  add_line(output, next, s, ox, oy, p0x, p0y);
  add_line(output, next, s, ox, oy, p1x, p1y);
  add_line(output, next, s, p0x, p0y, p1x, p1y);
  if (s->sub_type == 3) {
    const double corners[3][2] = {{ox, oy}, {p0x, p0y}, {p1x, p1y}};
    stroke_fill_lines(output, next, corners, source, symbol);
  }
  return 0;
}

int stroke_circle_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol) {
  const gco::dim2_symbol* s = symbol_at(source, symbol);
  if (!s || (s->type != 3 && s->type != 4)) {
    progress_info("INFO : Symbol type (%d) is not CIRCLE or DOT\n", s ? s->type : -1);
    return -1;
  }
  const double r = s->diam / 2.0;
  add_circle(output, next, s, r);
  if (s->sub_type == 3) {
    // The fill consists of nine inner rings at tenths of the radius; a diameter of 10 gives radii
    // 0.5 to 4.5 inside the outer circle of 5.
    for (int k = 1; k <= 9; ++k) add_circle(output, next, s, k * r * 0.1);
  } else if (s->sub_type == 5) {
    const double x = s->position.x, y = s->position.y;
    // Two diameters at right angles, each drawn from a point on the circle to the one opposite.
    for (double deg : {45.0, 135.0}) {
      const double q = deg * kPi / 180.0;
      add_line(output, next, s, x + r * std::cos(q), y + r * std::sin(q), x + r * std::cos(q + kPi),
               y + r * std::sin(q + kPi));
    }
  } else if (s->sub_type == 6) {
    add_circle(output, next, s, r * 0.5);
  }
  return 0;
}

namespace {
// Two lines through the symbol's position between points of the circle of radius length
// at first and first + 90 degrees and their opposites.
void stroke_two_diameters(gco::dimension2* output, int* next, const gco::dim2_symbol* s, double first) {
  const double x = s->position.x, y = s->position.y, L = s->length;
  for (double deg : {first, first + 90.0}) {
    const double q = deg * kPi / 180.0;
    add_line(output, next, s, x + L * std::cos(q), y + L * std::sin(q), x + L * std::cos(q + kPi),
             y + L * std::sin(q + kPi));
  }
}
}  // namespace

int stroke_cross_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol) {
  const gco::dim2_symbol* s = symbol_at(source, symbol);
  if (!s || s->type != 2) {
    progress_info("INFO : Symbol type (%d) is not CROSS symbol\n", s ? s->type : -1);
    return -1;
  }
  stroke_two_diameters(output, next, s, 45.0);
  return 0;
}

int stroke_plus_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol) {
  const gco::dim2_symbol* s = symbol_at(source, symbol);
  if (!s || s->type != 8) {
    progress_info("INFO : Symbol type (%d) is not PLUS symbol\n", s ? s->type : -1);
    return -1;
  }
  stroke_two_diameters(output, next, s, 0.0);
  return 0;
}

int stroke_square_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int symbol) {
  const gco::dim2_symbol* s = symbol_at(source, symbol);
  if (!s || s->type != 9) {
    progress_info("INFO : Symbol type (%d) is not SQUARE symbol\n", s ? s->type : -1);
    return -1;
  }
  const double h = s->diam / 2.0, x = s->position.x, y = s->position.y;
  const int n = s->sub_type == 3 ? 10 : 1;
  for (int i = 0; i < n; ++i) {
    // The squares shrink towards the centre without reaching zero size. With diam 10 and ten
    // squares the half sides run 5, 4.5 and so on down to 0.5; a single square uses the full 5.
    const double d = (n - i) * h / n;
    progress_debug("INFO : square dist(orig) = %f, new (%f) - (%d of %d)\n", h, d, i + 1, n);
    add_line(output, next, s, x - d, y + d, x + d, y + d);
    add_line(output, next, s, x + d, y + d, x + d, y - d);
    add_line(output, next, s, x + d, y - d, x - d, y - d);
    add_line(output, next, s, x - d, y - d, x - d, y + d);
  }
  return 0;
}

// Strokes the symbols listed on one source graphic and returns 0 even when some are skipped. An
// unknown index or type is logged and the rest of the list still runs.
int stroke_dim2_symbol(gco::dimension2* output, int* next, const gco::dimension2* source, int graphic) {
  if (!output || !next || !source || !source->graphics || graphic < 0 || graphic >= source->ngraphics) return 0;
  const gco::graphics* g = source->graphics[graphic];
  if (!g || !g->term_symbols) return 0;
  // The list is read first: with one record, strokes insert before later graphics.
  const std::vector<int> list(g->term_symbols, g->term_symbols + (g->nsymbols > 0 ? g->nsymbols : 0));
  for (int k : list) {
    const gco::dim2_symbol* s = symbol_at(source, k);
    if (!s) {
      progress_info("INFO : Unsupported termination symbol %d type %d for stroking\n", k, -1);
      continue;
    }
    // A symbol that carries graphics of its own is not stroked a second time.
    if (s->ngraphics > 0) {
      progress_info("INFO : Symbol %d is already graphics (ngra = %d)\n", k, s->ngraphics);
      continue;
    }
    switch (s->type) {
      case 1:
      case 13: stroke_arrow_symbol(output, next, source, k); break;
      case 2: stroke_cross_symbol(output, next, source, k); break;
      case 3:
      case 4: stroke_circle_symbol(output, next, source, k); break;
      case 5: stroke_triangle_symbol(output, next, source, k); break;
      case 8: stroke_plus_symbol(output, next, source, k); break;
      case 9: stroke_square_symbol(output, next, source, k); break;
      default: progress_info("INFO : Unsupported termination symbol %d type %d for stroking\n", k, s->type); break;
    }
  }
  return 0;
}

// Reads from and inserts into the same record. Graphics at or after *next move up with each
// stroke, so a caller that keeps indices to them has to add the amount by which *next has grown.
int stroke_dim2_symbol(gco::dimension2* record, int* next, int graphic) {
  return stroke_dim2_symbol(record, next, record, graphic);
}
