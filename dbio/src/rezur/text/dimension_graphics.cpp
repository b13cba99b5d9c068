/*
 * Builds the graphics elements and terminator symbols of a dimension record.
 * build_dimension_graphics chooses a builder by dimension type; the builder sets sub-type and
 * angles, walks the graphic entries, and collects elements and signed arrow references in a local
 * `builder`. Its finish step turns the references into symbols, links them to elements by index
 * and replaces the record's lists. append_dimension_text_graphics belongs after that step, because
 * it extends the finished element list and hangs its additions on the frame of the first text.
 */
#include "dbio/src/rezur/text/dimension_graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;
constexpr int32_t kWhite = 0xffffff;

// How finish picks a symbol's position. NEXT_USABLE walks the slots and passes over those whose
// arrowhead has a shape below 1; BY_INDEX takes the slot with the number of the symbol being made.
enum position_rule { NEXT_USABLE, BY_INDEX };

struct symbol_ref {
  int ref;      // +id start, -id end
  int element;  // index of the element that lists it
};

// Collects the result before the record is touched. It owns the elements in `els` until finish
// hands them over, and the destructor frees them if that never happens. `refs` keeps the order in
// which arrows were met, which becomes the symbol order.
struct builder {
  dimension_work_4x* w;
  gco::dimension2* d;
  const char* name = "";
  std::vector<gco::graphics*> els;
  std::vector<symbol_ref> refs;

  builder(dimension_work_4x* work, gco::dimension2* rec) : w(work), d(rec) {}
  ~builder() {
    for (gco::graphics* g : els) free_dim2_graphic(&g);
  }

  static gco::graphics* element(int type) {
    auto* g = new gco::graphics;
    g->type = type;
    g->visible = 'y';
    g->colour = kWhite;
    g->line_font = 1;
    g->line_density = 1;
    g->line_width = 0.0;
    return g;
  }
  // Returns the element's index in `els`. Callers keep that index for arrow references, and it
  // stays valid because elements are only appended.
  int line(int type, double x0, double y0, double x1, double y1, int font = 1) {
    gco::graphics* g = element(type);
    g->sub_type = 0;
    g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
    g->line_font = font;
    els.push_back(g);
    return static_cast<int>(els.size()) - 1;
  }
  // Segment i runs from point i to point i + 1 of the flat x, y list, so i must be below
  // segments(e).
  int segment(int type, const dim_graphic_entry& e, int i) {
    const double* p = e.points.data();
    return line(type, p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3]);
  }
  // The five values are centre x and y, radius, start angle and end angle, with the angles in
  // radians.
  int arc(int type, const double a[5]) {
    gco::graphics* g = element(type);
    g->sub_type = 1;
    g->dim_graphics.dim_arc = {{a[0], a[1]}, a[2], a[3], a[4]};
    els.push_back(g);
    return static_cast<int>(els.size()) - 1;
  }
  // The count is also capped by the slot array's size, so a larger count in the input cannot lead
  // past the array.
  dim_arrowhead_4x* head(int id) const {
    for (int i = 0; i < w->arrowheads.count && i < DIM_ARROW_SLOTS; ++i)
      if (w->arrowheads.slot[i].id == id) return &w->arrowheads.slot[i];
    return nullptr;
  }
  // Start (sign 1) or end (-1) symbol of a dimension line looked up by id.
  void looked_up(int element, int byte, int sign, bool warn) {
    if (byte == 0) return;
    const dim_arrowhead_4x* h = head(byte);
    if (!h) {
      if (warn)
        progress_warn("Warning: Arrow-head id %d not found for current %s dimension\n", byte, name);
      return;
    }
    // An arrowhead with a shape of 0 or less is found but draws nothing, so it gets no reference.
    if (h->shape > 0) refs.push_back({sign * byte, element});
  }
  void leader_symbols(const dim_graphic_entry& e, int first, int last) {
    // A leader's start arrow belongs to its first segment and its end arrow to the last one. The
    // ids are not looked up here; finish skips those that name no arrowhead.
    if (e.start_arrow != 0) refs.push_back({e.start_arrow, first});
    if (e.end_arrow != 0) refs.push_back({-e.end_arrow, last});
  }
  // Segments of a polyline entry that its points hold.
  static int segments(const dim_graphic_entry& e) {
    // The stated count is cut to what the points allow: 6 numbers are 3 points and so at most 2
    // segments. No points give -1, raised to 0.
    return std::max(0, std::min(e.segments, static_cast<int>(e.points.size()) / 2 - 1));
  }

  int finish(position_rule rule, int symbol_in, bool kwq_label) {
    std::vector<gco::dim2_symbol*> syms;
    std::vector<int> owner;
    const dim_arrow_position_table& pos = w->positions;
    const int P = std::clamp(pos.count, 0, DIM_ARROW_SLOTS);
    int next = 0;
    for (const symbol_ref& r : refs) {
      dim_arrowhead_4x* h = head(std::abs(r.ref));
      if (!h) continue;  // a leader arrow that names no arrowhead
      dim_arrow_position at;
      if (rule == NEXT_USABLE) {
        while (next < P && w->arrowheads.slot[next].shape < 1) ++next;
        // Suppose slots 0, 1 and 2 have shapes 0, 2 and 4: the first two symbols take positions 1
        // and 2. When the slots run out, an error is logged and the last position is used again.
        if (next < P) {
          at = pos.slot[next++];
        } else {
          progress_error("Error - No. of arrowheads mis-match\n");
          if (P > 0) at = pos.slot[P - 1];
        }
      } else {
        // The number counts symbols already made, so a reference skipped above does not use up a
        // position.
        const int i = static_cast<int>(syms.size());
        if (i < DIM_ARROW_SLOTS) at = pos.slot[i];
      }
      // For shapes 1 to 3 the size is derived from length and `third`: 6 and 3 give 2. The zero
      // test prevents a division by zero, and the result is also written back to the work record's
      // arrowhead.
      if (h->shape >= 1 && h->shape <= 3 && h->third != 0.0) h->size = h->length / h->third;
      auto* s = new gco::dim2_symbol;
      arrowhead_symbol_shape(h->shape, kwq_label, &s->type, &s->sub_type);
      s->assoc_graphics = 0;
      // The sign of the reference has served its purpose here: positive marks the start of the
      // line, negative the end.
      s->location = r.ref > 0 ? 1 : 2;
      s->visible = 'y';
      s->length = h->length;
      s->diam = h->size;
      s->angle = at.angle * kDeg;
      s->symbol_in = symbol_in;
      s->colour = kWhite;
      s->int_colour = kWhite;
      s->line_font = 1;
      s->line_density = 1;
      s->line_width = 0.0;
      s->position = {at.x, at.y};
      syms.push_back(s);
      // `owner` runs parallel to `syms`, so entry k names the element that symbol k belongs to.
      owner.push_back(r.element);
    }
    // Each element lists its symbols.
    for (size_t e = 0; e < els.size(); ++e) {
      int n = 0;
      for (int o : owner) n += o == static_cast<int>(e);
      if (n == 0) continue;
      // The array is sized by the count just taken, and nsymbols then grows with each index
      // stored. The stored values are positions in the record's symbol list, so that list must
      // keep the order of `syms`.
      els[e]->term_symbols = new int32_t[n];
      for (size_t k = 0; k < owner.size(); ++k)
        if (owner[k] == static_cast<int>(e)) els[e]->term_symbols[els[e]->nsymbols++] = static_cast<int32_t>(k);
    }
    // Replace the record's lists.
    for (int i = 0; i < d->ngraphics && d->graphics; ++i) free_dim2_graphic(&d->graphics[i]);
    delete[] d->graphics;
    for (int i = 0; i < d->nsymbols && d->term_symbols; ++i) {
      delete[] d->term_symbols[i]->graphics;
      delete d->term_symbols[i];
    }
    delete[] d->term_symbols;
    d->ngraphics = static_cast<int32_t>(els.size());
    d->graphics = els.empty() ? nullptr : new gco::graphics*[els.size()];
    std::copy(els.begin(), els.end(), d->graphics);
    // The record owns the elements from here on; without this the destructor would free them a
    // second time.
    els.clear();
    d->nsymbols = static_cast<int32_t>(syms.size());
    d->term_symbols = syms.empty() ? nullptr : new gco::dim2_symbol*[syms.size()];
    std::copy(syms.begin(), syms.end(), d->term_symbols);
    return 0;
  }
};

int outside_flag(const dimension_work_4x& w) { return std::max(0, w.header.arrows_outside); }

void reduce_arc(double a[5]) {
  // Both angles must exceed a full turn. Angles 7.0 and 8.0 become about 0.717 and 1.717, while
  // 6.0 and 7.0 stay, since shifting one alone would change the sweep.
  if (a[3] > 2.0 * kPi && a[4] > 2.0 * kPi) {
    a[3] -= 2.0 * kPi;
    a[4] -= 2.0 * kPi;
  }
}

// First segment's midpoint and half length of a polyline entry with points.
bool first_segment(const dim_graphic_entry& e, double m[2], double* r) {
  if (e.kind != 3 || builder::segments(e) < 1) return false;
  const double* p = e.points.data();
  m[0] = 0.5 * (p[0] + p[2]);
  m[1] = 0.5 * (p[1] + p[3]);
  *r = 0.5 * std::hypot(p[2] - p[0], p[3] - p[1]);
  return true;
}

// Draws the dashed connection between the nearest usable polylines before and after entry `at`.
// Their first segments are treated as extents around a midpoint, and the dashed line spans the gap
// between them.
void dashed_leader(builder& b, size_t at) {
  const auto& g = b.w->graphics;
  // An entry at either end of the list has no neighbour on one side, so no line is made.
  if (at == 0 || at + 1 >= g.size()) return;
  double m1[2], m2[2], r1 = 0.0, r2 = 0.0;
  bool f1 = false, f2 = false;
  for (size_t i = at; i-- > 0 && !f1;) f1 = first_segment(g[i], m1, &r1);
  for (size_t i = at + 1; i < g.size() && !f2; ++i) f2 = first_segment(g[i], m2, &r2);
  if (!f1 || !f2) {
    progress_info("INFO : Unable to determine dashed leader extents\n");
    return;
  }
  const double dx = m2[0] - m1[0], dy = m2[1] - m1[1];
  // atan covers just the right half plane, so a target to the left gets the opposite direction;
  // the sign trials below make up for that. A nearly vertical connection takes a fixed quarter
  // turn and avoids dividing by a tiny dx.
  const double a = std::fabs(dx) >= 1e-5 ? std::atan(dy / dx) : (m2[1] <= m1[1] ? -kPi / 2 : kPi / 2);
  progress_debug("INFO : Dashed leader angle = %f\n", a);
  const double L = std::hypot(dx, dy), bb = a + kPi;
  const double e1[2] = {std::cos(a), std::sin(a)}, e2[2] = {std::cos(bb), std::sin(bb)};
  // Sign pairs for stepping from each midpoint along the connection. The wanted pair leaves a gap
  // of L - r1 - r2, with both ends facing each other.
  const double s[4][2] = {{r1, r2}, {r1, -r2}, {-r1, -r2}, {-r1, r2}};
  double P[2] = {0, 0}, Q[2] = {0, 0};
  for (int k = 0; k < 4; ++k) {
    P[0] = m1[0] + s[k][0] * e1[0];
    P[1] = m1[1] + s[k][0] * e1[1];
    Q[0] = m2[0] + s[k][1] * e2[0];
    Q[1] = m2[1] + s[k][1] * e2[1];
    // With midpoints (0,0) and (10,0) and half lengths 2 and 1, the first pair gives (2,0) and
    // (9,0), a gap of 7 = 10 - 2 - 1. With the second midpoint at (-10,0) the third pair fits,
    // giving (-2,0) and (-9,0). If none fits, the last pair is used.
    if (std::fabs(std::hypot(Q[0] - P[0], Q[1] - P[1]) - (L - r1 - r2)) < 0.001) break;
  }
  b.line(2, P[0], P[1], Q[0], Q[1], 2);
}

}  // namespace

// Shapes without a case of their own share the default 1 and 2, except in a KWQ label, where they
// become 0 and 0. Either output pointer may be null.
void arrowhead_symbol_shape(int shape, bool kwq_label, int* type, int* sub_type) {
  int t = 1, s = 2;
  switch (shape) {
    case 2: t = 1, s = 3; break;
    case 3: t = 1, s = 1; break;
    case 4: t = 3, s = 3; break;
    case 5: t = 7, s = 0; break;
    case 7: t = 4, s = 2; break;
    default:
      if (kwq_label) t = 0, s = 0;
  }
  if (type) *type = t;
  if (sub_type) *sub_type = s;
}

// The angle comes from the orientation code first and is then refined by the arrow positions or
// the third datum. Type 8 keeps the angle of its orientation code.
int build_linear_dimension_graphics(dimension_work_4x* work, gco::dimension2* d) {
  if (!work || !d) return -1;
  builder b(work, d);
  const int t = work->header.dim_type, o = work->header.orientation;
  b.name = t == 8 ? "Ordinate" : t == 12 ? "Chamfer" : "Linear";
  d->dim_angle = 0.0;
  d->proj_angle = 0.0;
  if (o == 0) {
    d->sub_type = 0;
    d->proj_angle = 90.0;
  } else if (o == 1) {
    d->sub_type = 1;
    d->dim_angle = 90.0;
  } else if (o == 3) {
    d->sub_type = 3;
  } else {
    d->sub_type = 2;
  }
  const bool p2p = t != 8 && (o == 2 || o == 5);
  if (p2p && work->arrowheads.count >= 2) {
    const dim_arrow_position& a = work->positions.slot[0];
    const dim_arrow_position& c = work->positions.slot[1];
    double dx = c.x - a.x, dy = c.y - a.y;
    // Reversing a leftward direction keeps the angle between -90 and 90 degrees. From (10,0) to
    // (0,5) the difference (-10,5) becomes (10,-5), so the angle is about -26.6 and the projection
    // angle about 63.4.
    if (dx < 0.0) dx = -dx, dy = -dy;
    // The factor scales the coincidence limit below, and a value that is not positive counts as 1
    // so that the division is valid.
    const double u = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
    if (std::fabs(dx) >= 1e-5 / u || std::fabs(dy) >= 1e-5 / u) {
      d->dim_angle = std::atan2(dy, dx) * kDeg;
    } else {
      // The two positions coincide, so no direction can be taken from them. The first arrow's own
      // angle is used, folded by half a turn: 135 becomes -45.
      double g = a.angle * kDeg;
      if (g > 90.0) g -= 180.0;
      else if (g < -90.0) g += 180.0;
      d->dim_angle = g;
    }
    d->proj_angle = d->dim_angle + 90.0;
  }
  if (t != 8 && o == 3 && work->datums.size() == 3) {
    const dim_datum_entry& e = work->datums[2];
    // A parameter beyond 10000 in size is taken as the bit pattern of a float and not as a small
    // whole number: 0.5f has the bits 1056964608. Widening first keeps abs defined for the lowest
    // int.
    if ((e.point_kind == 0 || e.point_kind == 1) && std::abs(static_cast<long long>(e.parameter)) > 10000) {
      float f = 0.0f;
      static_assert(sizeof f == sizeof e.parameter);
      // Copying the bytes reinterprets the bits; a cast would convert the whole number's value
      // instead. The float is an angle in radians.
      std::memcpy(&f, &e.parameter, sizeof f);
      d->dim_angle = static_cast<double>(f) * kDeg;
      d->proj_angle = d->dim_angle + 90.0;
      // The record's datum was filled from the same parameter, so the float's bits would otherwise
      // remain there as a point number.
      if (d->ndatum >= 3 && d->datum && d->datum[2] && d->datum[2]->type == 3 && d->datum[2]->dim_point > 10000)
        d->datum[2]->dim_point = 0;
    }
  }
  for (const dim_graphic_entry& e : work->graphics) {
    if (e.line_type == -1) continue;
    const int n = builder::segments(e);
    switch (e.line_type) {
      case 1:
        if (e.kind == 3 && n > 0) {
          // Each leader segment becomes an element of its own, and the first one's index marks
          // where the run starts; the last is first + n - 1.
          const int first = b.segment(2, e, 0);
          for (int i = 1; i < n; ++i) b.segment(2, e, i);
          b.leader_symbols(e, first, first + n - 1);
        }
        break;
      case 3:
      case 6: {
        // Stays -1 when the entry has neither an arc nor a usable segment; its arrows are then
        // skipped, as they would have no element to belong to.
        int el = -1;
        if (e.kind == 5) el = b.arc(0, e.arc);
        else if (n > 0) el = b.segment(0, e, 0);
        if (el < 0) break;
        b.looked_up(el, e.start_arrow, 1, true);
        b.looked_up(el, e.end_arrow, -1, true);
        break;
      }
      case 4:
      case 5:
        if (e.kind == 5) b.arc(1, e.arc);
        else if (n > 0) b.segment(1, e, 0);
        break;
      default:
        break;
    }
  }
  // Positions go to symbols in slot order here, and arrowheads without a drawable shape are passed
  // over. The other builders use the symbol's number.
  return b.finish(NEXT_USABLE, outside_flag(*work), false);
}

int build_label_dimension_graphics(dimension_work_4x* work, gco::dimension2* d) {
  if (!work || !d) return -1;
  builder b(work, d);
  d->sub_type = -1;
  const dim_header_4x& h = work->header;
  // For a view plane dimension the angle is the direction of the frame's first axis, read from two
  // of its components; atan2 keeps the correct quadrant.
  d->dim_angle = h.view_plane == 1 && h.measurement_class == 1 ? std::atan2(work->frame[3], work->frame[0]) * kDeg : 0.0;
  d->proj_angle = 0.0;
  const int heads = work->arrowheads.count;
  auto& g = work->graphics;
  for (size_t k = 0; k < g.size(); ++k) {
    const dim_graphic_entry& e = g[k];
    if (e.line_type == -1) continue;
    const int n = builder::segments(e);
    double a[5];
    // The angles are reduced on a copy, so the work record's arc stays as it was read.
    std::copy(e.arc, e.arc + 5, a);
    reduce_arc(a);
    switch (e.line_type) {
      case 0:
      case 1:
        if (e.kind == 5) {
          b.arc(0, a);
        } else if (e.kind == 4 && n == 0) {
          dashed_leader(b, k);
        } else if (n > 0) {
          const int first = b.segment(2, e, 0);
          for (int i = 1; i < n; ++i) b.segment(2, e, i);
          if (heads == 0) progress_info("INFO : no. of arrow heads = %d, nsegs = %d\n", 0, n);
          // References are limited to the number of arrowheads. The count is checked before each
          // push, so with one arrowhead a leader that names both a start and an end keeps just the
          // start.
          if (e.start_arrow != 0 && static_cast<int>(b.refs.size()) < heads) b.refs.push_back({e.start_arrow, first});
          if (e.end_arrow != 0 && static_cast<int>(b.refs.size()) < heads)
            b.refs.push_back({-e.end_arrow, first + n - 1});
        }
        break;
      case 2:
      case 3:
        if (e.kind == 5) b.arc(0, a);
        else
          for (int i = 0; i < n; ++i) b.segment(0, e, i);
        break;
      case 6:
        break;
      default:
        progress_warn("Warning : Rezur LABEL dimension graphics line type %d not recognised\n", e.line_type);
    }
  }
  return b.finish(BY_INDEX, 0, read_options.kwq != 0);
}

int build_angular_dimension_graphics(dimension_work_4x* work, gco::dimension2* d) {
  if (!work || !d) return -1;
  builder b(work, d);
  d->sub_type = -1;
  d->dim_angle = 0.0;
  d->proj_angle = 0.0;
  // Gives a copy of the arc with full turns removed and the smaller angle first; the order of
  // these two steps matters, since the comparison uses the reduced angles.
  auto flipped = [](const dim_graphic_entry& e, bool leader, double a[5]) {
    std::copy(e.arc, e.arc + 5, a);
    reduce_arc(a);
    if (a[3] > a[4]) {
      progress_debug(leader ? "INFO : dim (arc) leader start_angle > end_angle - flipping\n"
                            : "INFO : dim (arc) start_angle > end_angle - flipping\n");
      std::swap(a[3], a[4]);
    }
  };
  for (const dim_graphic_entry& e : work->graphics) {
    if (e.line_type == -1) continue;
    const int n = builder::segments(e);
    double a[5];
    switch (e.line_type) {
      case 0:
      case 1:
        if (e.kind == 5) {
          flipped(e, true, a);
          b.arc(2, a);
          d->dim_angle = a[3];
        } else {
          for (int i = 0; i < n; ++i) b.segment(2, e, i);
        }
        break;
      case 3:
      case 6: {
        int el = -1;
        if (e.kind == 5) {
          flipped(e, false, a);
          el = b.arc(0, a);
          d->dim_angle = a[3];
        } else if (n > 0) {
          el = b.segment(2, e, 0);
        }
        if (el < 0) break;
        // The arrow ids are looked up without a warning here and in the radial family; an unknown
        // id just adds no symbol.
        b.looked_up(el, e.start_arrow, 1, false);
        b.looked_up(el, e.end_arrow, -1, false);
        break;
      }
      case 4:
      case 5:
        if (n > 0) b.segment(1, e, 0);
        break;
      default:
        progress_warn("Warning : Rezur ADIM dimension graphics line type %d not recognised\n", e.line_type);
    }
  }
  return b.finish(BY_INDEX, outside_flag(*work), false);
}

namespace {

// Shared by radius and diameter dimensions. They differ in the sub-type, in line type 6, which
// just a diameter draws, and in the warning for other line types.
int radial_family(dimension_work_4x* work, gco::dimension2* d, bool diameter) {
  if (!work || !d) return -1;
  builder b(work, d);
  const bool inner = work->header.radial_leader_form == 1;
  // The sub-types interleave: a radius has 0 or 2, a diameter 1 or 3, with the higher number for
  // leader form 1.
  d->sub_type = diameter ? (inner ? 3 : 1) : (inner ? 2 : 0);
  d->dim_angle = 0.0;
  d->proj_angle = 0.0;
  for (const dim_graphic_entry& e : work->graphics) {
    if (e.line_type == -1) continue;
    const int n = builder::segments(e);
    if (e.line_type == 1) {
      if (e.kind == 3 && n > 0) {
        const int first = b.segment(2, e, 0);
        for (int i = 1; i < n; ++i) b.segment(2, e, i);
        b.leader_symbols(e, first, first + n - 1);
      }
    } else if (e.line_type == 3 || (diameter && e.line_type == 6)) {
      if (n > 0) {
        const int el = b.segment(0, e, 0);
        b.looked_up(el, e.start_arrow, 1, false);
        b.looked_up(el, e.end_arrow, -1, false);
      }
    } else if (diameter) {
      progress_warn("Warning : Rezur DDIM dimension graphics line type = %d not recognised\n", e.line_type);
    }
  }
  return b.finish(BY_INDEX, outside_flag(*work), false);
}

}  // namespace

int build_radial_dimension_graphics(dimension_work_4x* work, gco::dimension2* d) {
  return radial_family(work, d, false);
}

int build_diameter_dimension_graphics(dimension_work_4x* work, gco::dimension2* d) {
  return radial_family(work, d, true);
}

// Types without a builder return -1 and leave the record's graphics alone. The types accepted by
// dr_process_dimension_4x all have a case here.
int build_dimension_graphics(dimension_work_4x* work, gco::dimension2* d) {
  if (!work) return -1;
  switch (work->header.dim_type) {
    case 3: case 4: case 6: return build_label_dimension_graphics(work, d);
    case 7: case 8: case 12: return build_linear_dimension_graphics(work, d);
    case 9: return build_angular_dimension_graphics(work, d);
    case 10: return build_radial_dimension_graphics(work, d);
    case 11: return build_diameter_dimension_graphics(work, d);
    default: return -1;
  }
}

// Text graphics are stored relative to the text. Each is rotated by the first text's angle, moved
// to the text origin and added to the record, and its index is listed in the first text's frame.
int append_dimension_text_graphics(const dimension_work_4x& work, gco::dimension2* d) {
  if (!d || work.text_graphics.empty()) return 0;
  const text_4x* first = !work.texts.prefix.empty() ? work.texts.prefix[0]
                         : !work.texts.main.empty() ? work.texts.main[0]
                         : !work.texts.suffix.empty() ? work.texts.suffix[0]
                                                      : nullptr;
  // The first line is sought in the order prefix, main, suffix, the same order in which the texts
  // were appended; with no line at all the graphics are moved without rotation.
  const double t = first ? first->angle : 0.0, c = std::cos(t), s = std::sin(t);
  const double ox = work.texts.text_origin[0], oy = work.texts.text_origin[1];
  std::vector<gco::graphics*> made;
  for (const dim_text_graphics_4x& g : work.text_graphics) {
    // Sets the common display fields and keeps the element in `made`, so that nothing reaches the
    // record until all entries are converted.
    auto put = [&](gco::graphics* e) {
      e->visible = 'y';
      e->colour = kWhite;
      e->line_font = 1;
      e->line_density = 1;
      e->line_width = 0.0;
      made.push_back(e);
    };
    if (g.kind == 5 && g.real_count >= 5) {
      auto* e = new gco::graphics;
      e->type = 4;
      e->sub_type = 1;
      const double x = g.reals[0], y = g.reals[1];
      // The centre is rotated and shifted, the radius stays, and both angles grow by the text
      // angle. With a quarter turn and origin (10,5), a centre of (2,0) lands at (10,7).
      e->dim_graphics.dim_arc = {{x * c - y * s + ox, x * s + y * c + oy}, g.reals[2], g.reals[3] + t, g.reals[4] + t};
      put(e);
    } else if (g.kind == 3) {
      // Segment i reads four numbers from 2 * i on, so the count of reals limits n: 6 reals allow
      // 2 segments, whatever the point count says.
      const int n = std::min(g.point_count, g.real_count / 2 - 1);
      for (int i = 0; i < n; ++i) {
        auto* e = new gco::graphics;
        e->type = 4;
        e->sub_type = 0;
        const double* p = g.reals + 2 * i;
        e->dim_graphics.dim_line = {{p[0] * c - p[1] * s + ox, p[0] * s + p[1] * c + oy},
                                    {p[2] * c - p[3] * s + ox, p[2] * s + p[3] * c + oy}};
        put(e);
      }
    }
  }
  if (made.empty() && d->ntext <= 0) return 0;
  // The frame needs a text to hang on, so a dimension with graphics but no text gets an empty
  // block. If that fails, the new elements are still owned here and must be freed.
  if (d->ntext <= 0 || !d->text) {
    gco::Gco_char_block2* txt = create_dim2_char_block(0);
    if (!txt || append_dim2_text(d, txt) != 0) {
      free_dim2_texts(&txt);
      for (gco::graphics* e : made) free_dim2_graphic(&e);
      return -1;
    }
  }
  gco::Gco_char_block2* txt = d->text[0];
  // A frame is added even when no element was made, as long as the dimension has a text. An
  // existing frame keeps its fields.
  if (!txt->frame) {
    txt->frame = new gco::dim2_frame;
    txt->frame->type = -1;
    txt->frame->colour = kWhite;
    txt->frame->int_colour = kWhite;
    txt->frame->line_font = 1;
    txt->frame->line_density = 1;
  }
  if (made.empty()) return 0;
  // The old count is also the index of the first new element. Appending behind the old ones keeps
  // the indices already stored in other frames and references valid.
  const int old = d->ngraphics, add = static_cast<int>(made.size());
  auto* all = new gco::graphics*[old + add];
  std::copy(d->graphics, d->graphics + old, all);
  std::copy(made.begin(), made.end(), all + old);
  // Just the pointer array is replaced; the elements themselves have moved to the new array and
  // live on.
  delete[] d->graphics;
  d->graphics = all;
  d->ngraphics = old + add;
  gco::dim2_frame* f = txt->frame;
  auto* refs = new int32_t[f->ngraphics + add];
  std::copy(f->graphics, f->graphics + f->ngraphics, refs);
  // The frame keeps its earlier references and gains one for each new element: with 5 old graphics
  // and 2 new ones it gets 5 and 6.
  for (int i = 0; i < add; ++i) refs[f->ngraphics + i] = old + i;
  delete[] f->graphics;
  f->graphics = refs;
  f->ngraphics += add;
  return 0;
}
