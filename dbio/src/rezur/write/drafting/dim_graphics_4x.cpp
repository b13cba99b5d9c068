/*
 * Turns the sorted graphics of one dimension2 into 4896 line records followed by 4928 terminator
 * records. dw_dimgra2_4x drives it: it gets the transform, copies the record, lets
 * split_dim_line_4x rework the copy, numbers the terminators and then writes in a fixed order.
 * Numbering has to come before writing, because a line names terminators that are only written
 * after the lines. The transform touches coordinates at the moment of writing, so everything
 * before that works in the record's own units.
 */
#include "dbio/src/rezur/write/drafting/dim_graphics_4x.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/drafting/dim_text_4x.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"

namespace rezur_write {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Two index steps: nth picks an entry in the graphic's own list, and that entry is an index into
// the dimension's shared symbol array. Either one out of range gives null, so callers test the
// result.
gco::dim2_symbol* symbol_of(const gco::dimension2* d, const gco::graphics* g, int nth) {
  if (!g || nth < 0 || nth >= g->nsymbols || !g->term_symbols || !d->term_symbols) return nullptr;
  const int i = g->term_symbols[nth];
  return i >= 0 && i < d->nsymbols ? d->term_symbols[i] : nullptr;
}
const gco::graphics* graphic_at(const gco::dimension2* d, int i) {
  return d->graphics && i >= 0 && i < d->ngraphics ? d->graphics[i] : nullptr;
}

// Ends of a line or arc graphic; false for other sub_types.
bool curve_ends(const gco::graphics* g, double s[2], double e[2]) {
  if (g->sub_type == 0) {
    s[0] = g->dim_graphics.dim_line.start.x;
    s[1] = g->dim_graphics.dim_line.start.y;
    e[0] = g->dim_graphics.dim_line.end.x;
    e[1] = g->dim_graphics.dim_line.end.y;
    return true;
  }
  if (g->sub_type == 1) {
    // Arc angles are in radians, counted from the x axis; an arc about (0,0) with radius 2 and
    // start angle 0 starts at (2,0).
    const gco::graphics_arc& a = g->dim_graphics.dim_arc;
    s[0] = a.origin.x + a.radius * std::cos(a.start_angle);
    s[1] = a.origin.y + a.radius * std::sin(a.start_angle);
    e[0] = a.origin.x + a.radius * std::cos(a.end_angle);
    e[1] = a.origin.y + a.radius * std::sin(a.end_angle);
    return true;
  }
  return false;
}

double dist(const double p[2], double x, double y) { return std::hypot(p[0] - x, p[1] - y); }

// Copies shape and display attributes but not the symbol list. The term_symbols array belongs to
// one graphic, so the caller must give a piece its own array or leave it without terminators.
gco::graphics* piece_of(const gco::graphics* g) {
  auto* n = new (std::nothrow) gco::graphics();
  if (!n) return nullptr;
  n->type = g->type;
  n->sub_type = g->sub_type;
  n->dim_graphics = g->dim_graphics;
  n->visible = g->visible;
  n->colour = g->colour;
  n->line_font = g->line_font;
  n->line_density = g->line_density;
  n->line_width = g->line_width;
  return n;
}

// Maps record coordinates to output by scale, then offset. The defaults are the identity; a is not
// used by x() or y().
struct transform {
  double sx = 1, sy = 1, ox = 0, oy = 0, a = 1;
  double x(double v) const { return sx * v + ox; }
  double y(double v) const { return sy * v + oy; }
};

// The kind is 3 for dimension lines, 5 for extension lines and 1 for leaders. Only lines and arcs
// can be written; another sub_type returns -1, which ends the whole dimension.
int write_graphic(const gco::graphics* g, int kind, int terminators, int word, const transform& t) {
  const double none[3] = {0, 0, 0};
  if (g->sub_type == 0) {
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    const double r[4] = {t.x(l.start.x), t.y(l.start.y), t.x(l.end.x), t.y(l.end.y)};
    return dw_srec4896(kind, 3, 0, terminators ? 4 : 0, word, none, r);
  }
  if (g->sub_type == 1) {
    const gco::graphics_arc& a = g->dim_graphics.dim_arc;
    double end = a.end_angle;
    // The end angle must not lie below the start: an arc from 5.0 to 1.0 is written as 5.0 to
    // 7.283.
    if (a.start_angle > end) end += kTwoPi;
    // Angles pass through unchanged, and the radius takes the x scale only.
    const double r[5] = {t.x(a.origin.x), t.y(a.origin.y), t.sx * a.radius, a.start_angle, end};
    return dw_srec4896(kind, 5, 0, terminators ? 4 : 0, word, none, r);
  }
  progress_error("Error: Graphics type of conic/pcurve not supported\n");
  return -1;
}

// Types not named here fall back to code 1 instead of failing.
int symbol_code(const gco::dim2_symbol* s) {
  if (s->type == 1) return s->sub_type == 1 ? 3 : 1;
  if (s->type == 3) return 4;
  if (s->type == 7) return 5;
  return 1;
}

int write_terminator(int gco_id, int number, const gco::dim2_symbol* s, const transform& t) {
  // The diameter is the divisor of the ratio below, so zero has to be refused first.
  if (s->diam == 0.0) {
    progress_error("Error: terminator %d of gco id %d has diameter 0\n", number, gco_id);
    return -1;
  }
  const double r[3] = {t.sx * s->diam, t.sx * s->length, s->length / s->diam};
  return dw_srec4928(number, symbol_code(s), r);
}

}  // namespace

double vec_dot_b(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double vec_angle_4x(const double v[3]) {
  const double len = std::hypot(v[0], v[1]);
  double u[3] = {0, 0, 0};
  if (len >= 1e-5) {
    u[0] = v[0] / len;
    u[1] = v[1] / len;
  }
  const double x_axis[3] = {1, 0, 0};
  // Rounding can push the dot product slightly beyond 1, where acos gives NaN; the clamp prevents
  // that.
  const double c = std::fmax(-1.0, std::fmin(1.0, vec_dot_b(u, x_axis)));
  const double a = std::acos(c);
  // acos covers only 0 to pi, so the lower half plane is mirrored: (0,-2) gives pi/2 from acos and
  // 3 pi/2 as the result.
  return u[1] < 0.0 ? kTwoPi - a : a;
}

int dim_graphics_transform_4x(gco_block* block, int count, int gco_id, double* sx, double* sy,
                              double* ox, double* oy, double* a) {
  *a = 1.0;
  if (dim_view_transform_4x(block, count, gco_id, sx, sy, ox, oy) != 0) return -1;
  gco_slot* slot = entity_slot_4x(block, gco_id, count, 0);
  if (slot->header->realm != 'd') return 0;
  const c4x_gcf_data* g = c4x_current_gcf_data;
  if (!g) return 0;
  // The slot's realm_id is looked up in two parallel lists, number and slot, so the loop stops at
  // the shorter one. If no drawing matches, the divisor stays 1.
  for (size_t k = 0; k < g->drawing_numbers.size() && k < g->drawing_slots.size(); ++k) {
    if (g->drawing_numbers[k] != slot->header->realm_id) continue;
    gco_slot* ds = entity_slot_4x(block, g->drawing_slots[k], count, GCO_DRAWING);
    if (!ds) continue;
    const double scale = static_cast<const gco::drawing*>(ds->record)->scale;
    if (scale == 0.0) {
      progress_error("Error: drawing %d of gco id %d has scale 0\n", slot->header->realm_id, gco_id);
      return -1;
    }
    *a = scale;
    return 0;
  }
  return 0;
}

int split_dim_line_4x(gco::dimension2* d, dim2_element_lists* lists) {
  if (lists->dimension_lines.size() != 1) return 0;
  const int li = lists->dimension_lines[0];
  gco::graphics* g = d->graphics && li >= 0 && li < d->ngraphics ? d->graphics[li] : nullptr;
  if (!g || g->nsymbols != 2) return 0;
  gco::dim2_symbol* t1 = symbol_of(d, g, 0);
  gco::dim2_symbol* t2 = symbol_of(d, g, 1);
  // A location of 0 on both terminators is the condition for a split; one that already has an end
  // assigned leaves the line whole.
  if (!t1 || !t2 || t1->location != 0 || t2->location != 0) return 0;
  double s[2], e[2];
  if (!curve_ends(g, s, e)) {
    progress_error("Error: Dim curve type %d not supported\n", g->sub_type);
    return -1;
  }
  const double dd[4] = {dist(s, t1->position.x, t1->position.y), dist(e, t1->position.x, t1->position.y),
                        dist(s, t2->position.x, t2->position.y), dist(e, t2->position.x, t2->position.y)};
  int least = 0;
  for (int k = 0; k < 4; ++k) {
    // An arrow within 0.01 of either end counts as standing at that end, and then nothing is
    // split.
    if (dd[k] < 0.01) return 0;
    if (dd[k] < dd[least]) least = k;
  }
  int first = 0, second = 1;
  // The smallest of the four distances tells which arrow comes first along the curve. Entry 1
  // (first arrow nearest the end) and entry 2 (second arrow nearest the start) both mean that the
  // stored order runs backwards.
  if (least == 1 || least == 2) std::swap(first, second);
  t1 = symbol_of(d, g, first);
  t2 = symbol_of(d, g, second);
  // Everything is allocated before d is touched, so running out of memory leaves the dimension and
  // the lists as they were.
  auto* more = new (std::nothrow) gco::graphics*[static_cast<size_t>(d->ngraphics) + 2];
  gco::graphics* mid = piece_of(g);
  gco::graphics* tail = piece_of(g);
  auto* keep = new (std::nothrow) int32_t[1];
  auto* moved = new (std::nothrow) int32_t[1];
  if (!more || !mid || !tail || !keep || !moved) {
    delete[] more;
    delete mid;
    delete tail;
    delete[] keep;
    delete[] moved;
    progress_error("Error: Out of memory\n");
    return -1;
  }
  // The indices are read here because the old array is deleted further down.
  keep[0] = g->term_symbols[first];
  moved[0] = g->term_symbols[second];
  if (g->sub_type == 0) {
    gco::graphics_line& l = g->dim_graphics.dim_line;
    // The old end is saved before l.end is overwritten, since the tail piece still needs it.
    const gco::drafting_xy p1 = t1->position, p2 = t2->position, end = l.end;
    l.end = p1;
    mid->dim_graphics.dim_line = {p1, p2};
    tail->dim_graphics.dim_line = {p2, end};
  } else {
    gco::graphics_arc& a = g->dim_graphics.dim_arc;
    const double v1[3] = {t1->position.x - a.origin.x, t1->position.y - a.origin.y, 0};
    const double v2[3] = {t2->position.x - a.origin.x, t2->position.y - a.origin.y, 0};
    double p1 = vec_angle_4x(v1), p2 = vec_angle_4x(v2);
    // Raises the arrow angles by a turn where needed so that they increase along the arc: with a
    // start of 6.0, an arrow at 0.2 becomes 6.483. The second is then kept at or above the first.
    if (p1 < a.start_angle) p1 += kTwoPi;
    if (p2 < p1) p2 += kTwoPi;
    const double end = a.end_angle;
    a.end_angle = p1;
    mid->dim_graphics.dim_arc.start_angle = p1;
    mid->dim_graphics.dim_arc.end_angle = p2;
    tail->dim_graphics.dim_arc.start_angle = p2;
    tail->dim_graphics.dim_arc.end_angle = end;
  }
  delete[] g->term_symbols;
  g->term_symbols = keep;
  g->nsymbols = 1;
  // The first arrow now sits at the end (2) of the shortened original, the second at the start (1)
  // of the tail; the middle piece has none.
  t1->location = 2;
  t1->symbol_in = 1;
  tail->term_symbols = moved;
  tail->nsymbols = 1;
  t2->location = 1;
  t2->symbol_in = 1;
  // Only the pointer array is replaced; the graphics themselves move over, so earlier indices and
  // pointers to them remain valid.
  for (int k = 0; k < d->ngraphics; ++k) more[k] = d->graphics[k];
  more[d->ngraphics] = mid;
  more[d->ngraphics + 1] = tail;
  delete[] d->graphics;
  d->graphics = more;
  // The new indices are taken before the count rises: with 5 graphics they are 5 and 6, and the
  // count becomes 7.
  lists->dimension_lines.push_back(d->ngraphics);
  lists->dimension_lines.push_back(d->ngraphics + 1);
  d->ngraphics += 2;
  return 0;
}

int dw_dimgra2_4x(int gco_id, gco_block* block, int count, const dim2_element_lists& in_lists) {
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  transform t;
  if (dim_graphics_transform_4x(block, count, gco_id, &t.sx, &t.sy, &t.ox, &t.oy, &t.a) != 0) return -1;
  gco::dimension2* source = static_cast<gco::dimension2*>(slot->record);
  gco::dimension2* d = copy_dimension2(&source);
  if (!d) {
    progress_error("Error: Out of memory\n");
    return -1;
  }
  // Frees the copy on every return below, including the error returns.
  struct owner {
    gco::dimension2* d;
    ~owner() { free_dimension2(&d); }
  } own{d};
  dim2_element_lists lists = in_lists;
  if (split_dim_line_4x(d, &lists) != 0) {
    progress_error("Error whilst checking dimension curve for gco id %d\n", gco_id);
    return -1;
  }
  // Running terminator numbers: dimension lines, then leaders.
  int next = 1;
  auto numbered = [&](const gco::graphics* g) {
    std::vector<int> numbers;
    // A number is used up even for a symbol that cannot be resolved; the terminator loop then
    // writes nothing for it, and later numbers do not shift.
    for (int k = 0; g && k < g->nsymbols; ++k) numbers.push_back(next++);
    return numbers;
  };
  auto term_word = [&](const gco::graphics* g, const std::vector<int>& numbers) {
    int at_start = 0, other = 0;
    for (int k = 0; k < static_cast<int>(numbers.size()); ++k) {
      const gco::dim2_symbol* s = symbol_of(d, g, k);
      if (s && s->location == 1) at_start = numbers[static_cast<size_t>(k)];
      else other = numbers[static_cast<size_t>(k)];
    }
    // After a split the three lines get 256 (terminator 1 at the end), 0, and 2 (terminator 2 at
    // the start). One line with 1 at its start and 2 at its end gets 513.
    return (other % 256) * 256 + at_start % 256;  // numbers repeat after 255, as in 4928
  };
  std::vector<const gco::graphics*> dims, leads;
  std::vector<std::vector<int>> dim_numbers, lead_numbers;
  for (int i : lists.dimension_lines) {
    const gco::graphics* g = graphic_at(d, i);
    if (!g) continue;
    dims.push_back(g);
    dim_numbers.push_back(numbered(g));
  }
  for (int i : lists.leader_graphics) {
    const gco::graphics* g = graphic_at(d, i);
    if (!g) continue;
    leads.push_back(g);
    lead_numbers.push_back(numbered(g));
  }
  for (size_t k = 0; k < dims.size(); ++k)
    if (write_graphic(dims[k], 3, dims[k]->nsymbols > 0, term_word(dims[k], dim_numbers[k]), t) != 0) return -1;
  int extensions = 0;
  for (int i : lists.extension_lines) {
    const gco::graphics* g = graphic_at(d, i);
    if (!g) continue;
    ++extensions;
    // Extension lines take no terminator numbers, so their word is 0.
    if (write_graphic(g, 5, g->nsymbols > 0, 0, t) != 0) return -1;
  }
  for (size_t k = 0; k < leads.size(); ++k)
    if (write_graphic(leads[k], 1, leads[k]->nsymbols > 0, term_word(leads[k], lead_numbers[k]), t) != 0)
      return -1;
  auto terminators = [&](const std::vector<const gco::graphics*>& gs, const std::vector<std::vector<int>>& ns) {
    for (size_t k = 0; k < gs.size(); ++k)
      for (int j = 0; j < gs[k]->nsymbols; ++j) {
        const gco::dim2_symbol* s = symbol_of(d, gs[k], j);
        if (s && write_terminator(gco_id, ns[k][static_cast<size_t>(j)], s, t) != 0) return -1;
      }
    return 0;
  };
  if (terminators(dims, dim_numbers) != 0 || terminators(leads, lead_numbers) != 0) return -1;
  if (!dims.empty() || extensions > 0 || !leads.empty()) return 0;
  // No lines at all: a one-unit leader with an open arrow at the reference text.
  const std::vector<int>& list = !lists.simple_texts.empty() ? lists.simple_texts : lists.value_texts;
  const gco::Gco_char_block2* text =
      !list.empty() && d->text && list[0] >= 0 && list[0] < d->ntext ? d->text[list[0]] : nullptr;
  if (!text) return -1;
  double px = text->origin[0], py = text->origin[1];
  if (text->stxt && text->nstxt > 0 && text->stxt[0] && text->stxt[0]->origin_in_use == 1) {
    px = text->stxt[0]->origin.x;
    py = text->stxt[0]->origin.y;
  }
  const double none[3] = {0, 0, 0};
  const double r[4] = {t.x(px), t.y(py), t.x(px + 1.0), t.y(py)};
  // No line has used a number here, so next is still 1 and the word is 256: terminator 1 at the
  // far end.
  if (dw_srec4896(1, 3, 0, 4, next * 256, none, r) != 0) return -1;
  // Diameter and length are divided by the drawing scale, but their ratio 4.0 / 1.25 = 3.2 is not
  // affected by scaling. With sx 1 and a scale of 2 the arrow is 0.625 by 2.0.
  const double arrow[3] = {t.sx * 1.25 / t.a, t.sx * 4.0 / t.a, 3.2};
  return dw_srec4928(next, 3, arrow);
}

}  // namespace rezur_write
