/*
 * Builds leader lines, their end symbols, the all-around circle and the text box of an annotation
 * inside its dimension2. The stroke text leaders and the text box first take model points into the
 * plane of the first text with dim2_plane_point. Lines and symbols live in two lists and refer to
 * each other by index: assoc_graphics names the line, and the line's term_symbols holds the place
 * of the symbol, so neither list may be reordered afterwards. attach_symbol_to_leader searches
 * lines already in the record and so has to run after they are added.
 */
#include "dbio/src/UG/RD_UG/dim2/dim2_leaders.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_drafting.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"

namespace {

constexpr double k_pi = std::numbers::pi;
constexpr int k_leader = 2;

// n counts from 1, so slot(mpi, 54) reads mpi[53]; without an array the value is 0.
int slot(const int* mpi, int n) { return mpi ? mpi[n - 1] : 0; }

// Must hold before basic_leader or leader_sizes runs, as both read the first sub-text without
// checking.
bool has_sub_text(const gco::dimension2* d) {
  return d && d->ntext > 0 && d->text && d->text[0] && d->text[0]->nstxt > 0 && d->text[0]->stxt &&
         d->text[0]->stxt[0];
}

// Grows the graphics by the new ones (taken over), or frees them and changes nothing.
int append_graphics(gco::dimension2* d, gco::graphics* const* add, int n) {
  // A null among the new graphics fails the whole batch, so callers may pass the result of
  // leader_line unchecked.
  bool ok = true;
  for (int i = 0; i < n; ++i) ok = ok && add[i];
  const int have = d->ngraphics > 0 && d->graphics ? d->ngraphics : 0;
  gco::graphics** list = ok ? new (std::nothrow) gco::graphics*[static_cast<size_t>(have + n)] : nullptr;
  if (!list) {
    for (int i = 0; i < n; ++i) delete add[i];
    return -1;
  }
  for (int i = 0; i < have; ++i) list[i] = d->graphics[i];
  for (int i = 0; i < n; ++i) list[have + i] = add[i];
  delete[] d->graphics;
  d->graphics = list;
  d->ngraphics = have + n;
  return 0;
}

// Takes over the symbol and deletes it on failure, so callers must not free it again. A null
// symbol counts as a failure.
int append_symbol(gco::dimension2* d, gco::dim2_symbol* s) {
  const int have = d->nsymbols > 0 && d->term_symbols ? d->nsymbols : 0;
  auto** list = s ? new (std::nothrow) gco::dim2_symbol*[static_cast<size_t>(have + 1)] : nullptr;
  if (!list) {
    delete s;
    return -1;
  }
  for (int i = 0; i < have; ++i) list[i] = d->term_symbols[i];
  list[have] = s;
  delete[] d->term_symbols;
  d->term_symbols = list;
  d->nsymbols = have + 1;
  return 0;
}

gco::graphics* leader_line(double x0, double y0, double x1, double y1, int colour, int font, int density) {
  auto* g = new (std::nothrow) gco::graphics;
  if (!g) return nullptr;
  g->type = k_leader;
  g->sub_type = 0;
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  g->visible = 'y';
  g->colour = colour, g->line_font = font, g->line_density = density;
  g->line_width = -1.0;
  return g;
}

// The all-around circle is also of type 2 but has sub_type 1, so it is not taken for a line.
bool is_leader_line(const gco::graphics* g) { return g && g->type == k_leader && g->sub_type == 0; }

// Symbol type and sub_type of an NX arrowhead code; false for code 6 and unknown codes.
bool symbol_kind(int code, int filled, int* type, int* sub) {
  // Any non-zero value counts as filled: code 1 gives sub_type 3 when filled and 2 when not. Codes
  // such as 2 and 3 ignore the flag.
  const int f = filled ? 1 : 0;
  switch (code) {
    case 1: case 8: *type = 1, *sub = f ? 3 : 2; return true;
    case 2: case 5: *type = 1, *sub = 1; return true;
    case 3: *type = 6, *sub = 0; return true;
    case 4: *type = 3, *sub = f ? 3 : 2; return true;
    case 7: *type = 5, *sub = f ? 3 : 1; return true;
    case 9: case 10: *type = 13, *sub = f ? 3 : 2; return true;
    case 11: *type = 13, *sub = 1; return true;
    case 12: *type = 14, *sub = 1; return true;
    case 13: *type = 9, *sub = 1; return true;
    case 14: *type = 11, *sub = 1; return true;
    case 15: *type = 12, *sub = 1; return true;
    default: return false;
  }
}

// Folds a direction into a half turn, so a line and its reverse compare equal: (dy, dx) of (-1, 1)
// and (1, -1) both give 3/4 pi. A vertical line divides by zero to an infinity and gives pi / 2; a
// line of no length gives NaN.
double half_turn_direction(double dy, double dx) {
  double a = std::atan(dy / dx);
  if (a < 0) a += k_pi;
  return a;
}

// The leader line of the basic leaders and its optional stub and arrow.
int basic_leader(gco::dimension2* d, const double p[2], const double t[2], const double t0[2], bool stub,
                 double arrow_size, bool arrow, int line_font, gco_block* block, const int* slot_index) {
  const gco::stxt* s0 = d->text[0]->stxt[0];
  const int colour = s0->params.colour;
  // Everything is allocated before the record is touched, so a failure at the check below changes
  // nothing.
  gco::graphics* add[2] = {leader_line(p[0], p[1], t[0], t[1], colour, line_font, 1),
                           stub ? leader_line(t0[0], t0[1], t[0], t[1], colour, line_font, 1) : nullptr};
  gco::dim2_symbol* sym = nullptr;
  int* refs = nullptr;
  if (arrow) {
    sym = new (std::nothrow) gco::dim2_symbol;
    refs = new (std::nothrow) int[1];
  }
  if (!add[0] || (stub && !add[1]) || (arrow && (!sym || !refs))) {
    delete add[0];
    delete add[1];
    delete sym;
    delete[] refs;
    return -1;
  }
  // The index the main line will get, as new graphics go after the existing ones; the stub follows
  // at first + 1.
  const int first = d->ngraphics > 0 ? d->ngraphics : 0;
  if (arrow) {
    const gco::graphics_line& l = add[0]->dim_graphics.dim_line;
    // Direction from the text end back to the pointed-at end, in degrees from 0 to 360. For p (0,
    // 0) and t (0, 10) atan2 gives -90, so alpha is 270 and the stored angle is 450; the sum is
    // not reduced.
    double alpha = std::atan2(l.start.y - l.end.y, l.start.x - l.end.x) * 180.0 / k_pi;
    if (alpha < 0) alpha += 360.0;
    sym->type = 1;
    sym->sub_type = 2;
    sym->assoc_graphics = first;
    sym->location = 1;
    sym->visible = 'y';
    sym->length = sym->diam = std::fabs(arrow_size) > 0.000001 ? arrow_size : s0->params.height / 2;
    sym->angle = 180.0 + alpha;
    sym->symbol_in = 0;
    sym->colour = sym->int_colour = colour;
    sym->line_font = 1;
    sym->line_density = 1;
    sym->line_width = -1.0;
    sym->position = l.start;
    // The place the symbol will take, noted before append_symbol adds it.
    refs[0] = d->nsymbols > 0 ? d->nsymbols : 0;
    add[0]->nsymbols = 1;
    add[0]->term_symbols = refs;
  }
  // On failure append_graphics has already deleted the lines, while the symbol still belongs to
  // this function.
  if (append_graphics(d, add, stub ? 2 : 1) != 0) {
    delete sym;
    return -1;
  }
  // append_symbol has deleted the symbol if it fails; the leader still counts as made and the
  // result is 0.
  if (arrow && append_symbol(d, sym) != 0) {
    // Leave the line without its symbol rather than naming one that is not there.
    gco::graphics* g = d->graphics[first];
    delete[] g->term_symbols;
    g->term_symbols = nullptr;
    g->nsymbols = 0;
  }
  // Fills the slot only when it has no record yet, so one that is already set is not replaced.
  if (gco_slot* s = slot_index ? gco_slot_at(block, *slot_index) : nullptr)
    if (!s->record) s->record = d;
  return 0;
}

}  // namespace

// Takes the dot product of p with each column of orient, a rotation without a shift; without a
// text the point comes back unchanged. out must not be the same array as p, because p is still
// read after out[0] is written.
void dim2_plane_point(const gco::dimension2* d, const double p[3], double out[3]) {
  double o[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (d && d->ntext > 0 && d->text && d->text[0])
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) o[r][c] = d->text[0]->orient[r][c];
  for (int i = 0; i < 3; ++i) out[i] = p[0] * o[0][i] + p[1] * o[1][i] + p[2] * o[2][i];
}

int add_leader_segment_to_dim2(gco::dimension2* d, const double* segs, int index, const int* mpi) {
  if (!d || !segs || index < 0) return -1;
  // Segments are packed as six numbers, start x y z and end x y z, so index 2 begins at segs[12].
  // The z values are not used: the points are taken as plane coordinates.
  const double* s = segs + 6 * static_cast<size_t>(index);
  gco::graphics* g[1] = {leader_line(s[0], s[1], s[3], s[4], get_ug_colour_rgb(slot(mpi, 54)), slot(mpi, 55),
                                     slot(mpi, 56))};
  return append_graphics(d, g, 1);
}

// Finds the line end nearest to pos and hangs the symbol on it. The first pass considers only
// lines running along `angle`, the second all leader lines from `first` on; in either case the end
// must lie within the limit.
int attach_symbol_to_leader(gco::dimension2* d, int first, const double pos[2], int code, int filled,
                            double angle, double size) {
  int type = 0, sub = 0;
  if (!d || !symbol_kind(code, filled, &type, &sub)) return -1;
  // Folds the angle the way half_turn_direction does, so 270 degrees is compared as 90.
  double c = angle;
  if (c > 2 * k_pi) c -= 2 * k_pi;
  if (c > k_pi) c -= k_pi;
  if (c < 0) c += k_pi;
  const int end_index = d->ngraphics;
  // A tolerance of 0.1 brought to run units: a factor of 10 makes it 0.01, and a factor that is
  // not positive counts as 1.
  const double limit = 0.1 / (ug_read_state.unit_factor > 0 ? ug_read_state.unit_factor : 1.0);
  // Ends at this distance or farther are not considered, so a size of 0 finds no line and the
  // result is -1.
  double best = size * 100;
  int line = -1, end = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = std::max(first, 0); i < end_index; ++i) {
      const gco::graphics* g = d->graphics[i];
      if (!is_leader_line(g)) continue;
      const gco::graphics_line& l = g->dim_graphics.dim_line;
      if (pass == 0) {
        const double a1 = half_turn_direction(l.end.y - l.start.y, l.end.x - l.start.x);
        const double a2 = half_turn_direction(l.start.y - l.end.y, l.start.x - l.end.x);
        // Written as a negated <= so that the NaN direction of a line without length is skipped; a
        // plain > test would let it through.
        if (!(std::fabs(a1 - c) <= 0.01) && !(std::fabs(a2 - c) <= 0.01)) continue;
      }
      const double ds = std::hypot(l.start.x - pos[0], l.start.y - pos[1]);
      // The strict comparison keeps the first of equally near ends. `end` is 1 for the start of
      // the line and 2 for its end, and becomes the location of the symbol.
      if (ds < best) best = ds, line = i, end = 1;
      const double de = std::hypot(l.end.x - pos[0], l.end.y - pos[1]);
      if (de < best) best = de, line = i, end = 2;
    }
    // `best` and `line` carry over into the second pass, where a line must be strictly nearer to
    // take over.
    if (line >= 0 && best <= limit) break;
    if (pass == 1) return -1;
  }
  gco::graphics* g = d->graphics[line];
  // A leader carries at most one symbol; a second one is refused and the first stays.
  if (g->nsymbols > 0) {
    progress_debug("INFO : Symbol already attached to leader %d\n", line);
    return -1;
  }
  auto* sym = new (std::nothrow) gco::dim2_symbol;
  auto* refs = new (std::nothrow) int[1];
  if (!sym || !refs) {
    delete sym;
    delete[] refs;
    return -1;
  }
  sym->type = type;
  sym->sub_type = sub;
  sym->assoc_graphics = line;
  sym->location = end;
  sym->visible = 'y';
  sym->length = sym->diam = size;
  // Stores the angle as given, in degrees, not the folded value used for the search.
  sym->angle = angle * 180.0 / k_pi;
  sym->symbol_in = 0;
  sym->colour = sym->int_colour = g->colour;
  sym->line_font = 1;
  sym->line_density = 1;
  sym->line_width = -1.0;
  sym->position = {pos[0], pos[1]};
  refs[0] = d->nsymbols > 0 ? d->nsymbols : 0;
  // The symbol is added before the line refers to it, so a failure leaves the line as it was.
  if (append_symbol(d, sym) != 0) {
    delete[] refs;
    return -1;
  }
  delete[] g->term_symbols;
  g->term_symbols = refs;
  g->nsymbols = 1;
  return 0;
}

int add_all_around_circle_to_dim2(gco::dimension2* d) {
  if (!has_sub_text(d)) return -1;
  int leaders = 0, frames = 0, lines = 0, others = 0;
  count_dim_graphics(d, &leaders, &frames, &lines, &others);
  if (leaders != 2) return -1;
  const gco::graphics* l1 = nullptr;
  const gco::graphics* l2 = nullptr;
  // Walks backwards, so l1 is the last leader line and l2 the one before it; l2 stays null if
  // there are fewer than two.
  for (int i = d->ngraphics - 1; i >= 0 && !l2; --i) {
    if (!is_leader_line(d->graphics[i])) continue;
    if (!l1)
      l1 = d->graphics[i];
    else
      l2 = d->graphics[i];
  }
  if (!l2) return -1;
  const gco::graphics_line& a = l1->dim_graphics.dim_line;
  const gco::graphics_line& b = l2->dim_graphics.dim_line;
  auto near = [](const gco::drafting_xy& p, const gco::drafting_xy& q) {
    return std::fabs(p.x - q.x) <= 0.001 && std::fabs(p.y - q.y) <= 0.001;
  };
  // The joint of the two lines becomes the centre. For a (0, 0)-(5, 0) and b (5, 0)-(5, 5) the
  // start of a meets neither end of b, so a.end (5, 0) is taken; that end is not compared.
  const gco::drafting_xy corner = near(a.start, b.start) || near(a.start, b.end) ? a.start : a.end;
  const gco::stxt* s0 = d->text[0]->stxt[0];
  auto* g = new (std::nothrow) gco::graphics;
  if (!g) return -1;
  g->type = k_leader;
  g->sub_type = 1;
  // A text height of 3 gives a radius of 1. The arc runs from 0 to 6.28 radians, just short of a
  // full turn.
  g->dim_graphics.dim_arc = {corner, s0->params.height / 3, 0.0, 6.28};
  g->visible = 'y';
  g->colour = s0->params.colour;
  g->line_font = 1;
  g->line_density = 1;
  g->line_width = -1.0;
  gco::graphics* add[1] = {g};
  return append_graphics(d, add, 1);
}

int get_annotation_extenst(tag_t tag, const gco::dimension2* d, double box[8]) {
  if (!d || d->ntext <= 0 || !d->text || !d->text[0]) return -1;
  const gco::Gco_char_block2* t = d->text[0];
  const double theta = t->params.base_angle;
  double corner[3] = {0, 0, 0}, length = 0, height = 0;
  const int st = UF_DRF_ask_annotation_text_box(tag, corner, &length, &height);
  if (st != 0) {
    if (ug_read_state.debug) report_uf_error("calling UF_DRF_ask_annotation_text_box (get_annotation_extenst)", st);
    return -1;
  }
  progress_debug("INFO : text box origin (%f %f %f), box_height = %f, box_length = %f\n", corner[0], corner[1],
                 corner[2], height, length);
  // A flat box from NX is replaced by an estimate from the first sub-text if the record has
  // graphics: 5 characters of width 2 at spacing 1 give length 10. An empty string still gives no
  // box and -1. Without graphics the flat box is used as it is.
  if (d->ngraphics > 0 && (std::fabs(length) < 0.00001 || std::fabs(height) < 0.00001)) {
    if (!has_sub_text(d)) return -1;
    const gco::stxt* s = t->stxt[0];
    const int chars = s->string ? s->string->nchars : 0;
    height = s->params.height * s->params.line_spacing;
    length = chars * s->params.width * s->params.inter_char_spacing;
    if (std::fabs(length) < 0.00001 || std::fabs(height) < 0.00001) return -1;
  }
  double p[3];
  dim2_plane_point(d, corner, p);
  // u runs along the text and dn from its top to its bottom, as NX's corner is taken as the top
  // left. With angle 0, corner (10, 20), length 8 and height 3, the box is (10, 17), (18, 17),
  // (10, 20), (18, 20).
  const double u[2] = {length * std::cos(theta), length * std::sin(theta)};
  const double dn[2] = {height * std::sin(theta), -height * std::cos(theta)};
  box[0] = p[0] + dn[0], box[1] = p[1] + dn[1];
  box[2] = p[0] + dn[0] + u[0], box[3] = p[1] + dn[1] + u[1];
  box[4] = p[0], box[5] = p[1];
  box[6] = p[0] + u[0], box[7] = p[1] + u[1];
  return 0;
}

namespace {

// Arrow size and stub length of the basic leaders: [out] arrow (made or not), stub (made or
// not) and its length.
void leader_sizes(const gco::dimension2* d, double stub_in, double* arrow_size, bool* arrow, bool* stub,
                  double* stub_len) {
  const gco::Gco_char_block2* t = d->text[0];
  const gco::stxt* s0 = t->stxt[0];
  // A negative size asks for the default of half the text height, while a size of about 0 means no
  // arrow.
  if (*arrow_size < 0) *arrow_size = s0->params.height / 2;
  *arrow = !(std::fabs(*arrow_size) < 0.000001);
  *stub_len = stub_in;
  *stub = stub_in > 0.001 || d->dim_type == 14;
  // Type 14 wants a stub even when no length is given. It is then as long as the longest of the
  // first three strings: 4, 7 and 5 characters of width 2 give 14. With no characters the stub is
  // dropped.
  if (*stub && d->dim_type == 14 && stub_in < 0.01) {
    int most = 0;
    for (int i = 0; i < std::min(3, t->nstxt); ++i)
      if (t->stxt[i] && t->stxt[i]->string) most = std::max(most, t->stxt[i]->string->nchars);
    *stub_len = most * s0->params.width;
    if (std::fabs(*stub_len) < 0.00001) *stub = false;
  }
}

}  // namespace

int add_stroke_text_leader(gco::dimension2* d, const double point[3], double stub, double arrow_size,
                           int line_font, int side, const double box[8], gco_block* block,
                           const int* slot_index) {
  // The box must be given even for dim_type 14, which attaches at the text origin and does not
  // read it.
  if (!has_sub_text(d) || !box) return -1;
  bool arrow = false, with_stub = false;
  double len = 0;
  leader_sizes(d, stub, &arrow_size, &arrow, &with_stub, &len);
  double p[3];
  dim2_plane_point(d, point, p);
  double t[2];
  if (d->dim_type == 14) {
    t[0] = d->text[0]->origin[0], t[1] = d->text[0]->origin[1];
  } else {
    t[0] = side == 1 ? box[0] : box[2];
    // Halfway between the bottom left and top right corners: y values of 17 and 20 give 18.5.
    t[1] = (box[1] + box[7]) / 2;
  }
  const double t0[2] = {t[0], t[1]};
  // Moves the joint away from the text while t0 stays at its edge. For side 1, x 10 and length 4,
  // the leader ends at 7 and the stub runs from 10 to 7.
  if (with_stub) t[0] += side == 1 ? -0.75 * len : 0.75 * len;
  return basic_leader(d, p, t, t0, with_stub, arrow_size, arrow, line_font, block, slot_index);
}

int add_stroke_text_leader2(gco::dimension2* d, const double point[3], double stub, double arrow_size,
                            int line_font, gco_block* block, const int* slot_index) {
  if (!has_sub_text(d)) return -1;
  bool arrow = false, with_stub = false;
  double len = 0;
  leader_sizes(d, stub, &arrow_size, &arrow, &with_stub, &len);
  double p[3];
  dim2_plane_point(d, point, p);
  const double ox = d->text[0]->origin[0];
  double t[2] = {ox, d->text[0]->origin[1]}, t0[2] = {t[0], t[1]};
  if (with_stub) {
    // The stub straddles the origin, and its end on the side of the point meets the leader. For
    // origin x 10 and length 4, a point to the left gives t 7 and t0 11; a point to the right, or
    // at the same x, swaps the two.
    if (ox > p[0]) {
      t[0] = ox - 0.75 * len, t0[0] = ox + 0.25 * len;
    } else {
      t[0] = ox + 0.25 * len, t0[0] = ox - 0.75 * len;
    }
  }
  return basic_leader(d, p, t, t0, with_stub, arrow_size, arrow, line_font, block, slot_index);
}

int put_dim2_text_extents(tag_t tag, gco_block* block, int gco_id) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= block->count) return -1;
  const gco_slot& s = block->slots[gco_id];
  // The record is cast only after the header has named it a dimension2.
  if (!s.header || s.header->type != GCO_DIMENSION2) return -1;
  const auto* d = static_cast<const gco::dimension2*>(s.record);
  if (!d || d->ntext <= 0 || !d->text) return -1;
  double box[8];
  const int status = get_annotation_extenst(tag, d, box);
  // Without a box no attribute is written.
  if (status != 0) return status;
  return set_dim_extents_attr(block, gco_id, box);
}
