/*
 * Writes all texts of a dimension: one parameter sub-record 4736, then a 4768 position and a 4800
 * character sub-record for each run, then 4832, then the text graphics, frames and score lines as
 * 4864. dw_dimtxt2_4x drives this, carrying one dim_text_context_4x through the text lists. Run
 * positions are offsets from the reference text, turned into the text's base angle and scaled, so
 * the reference and scale must be set before the first run. Strings are cut into runs wherever the
 * font changes, and each run moves the context's x on for the next. A failure gives -1 and leaves
 * the sub-records already written in place.
 */
#include "dbio/src/rezur/write/drafting/dim_text_4x.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/drafting/texts_4x.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/font_map_4x.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "gco/records/view.h"

namespace rezur_write {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kWideFont = 9;

// Code 130 counts as narrow although it lies above 127; dw_dim_string_4x writes it as a closing
// bracket.
bool narrow(int code) { return code < 128 || code == 130; }

const gco::Gco_char_block2* text_at(const gco::dimension2* d, const std::vector<int>& list, size_t k) {
  if (k >= list.size() || !d->text || list[k] < 0 || list[k] >= d->ntext) return nullptr;
  return d->text[list[k]];
}
const gco::stxt* first_sub(const gco::Gco_char_block2* t) {
  return t && t->stxt && t->nstxt > 0 ? t->stxt[0] : nullptr;
}
// The reference text: the first value text, else the first simple text.
const gco::Gco_char_block2* reference_text(const gco::dimension2* d, const dim2_element_lists& lists) {
  const gco::Gco_char_block2* t = text_at(d, lists.value_texts, 0);
  return t ? t : text_at(d, lists.simple_texts, 0);
}
// The text must not be null: without a sub-text origin in use its own origin is read.
void text_position(const gco::Gco_char_block2* t, double* x, double* y) {
  const gco::stxt* s = first_sub(t);
  if (s && s->origin_in_use == 1) {
    *x = s->origin.x;
    *y = s->origin.y;
  } else {
    *x = t->origin[0];
    *y = t->origin[1];
  }
}
// Sub-texts without an origin in use all take the text's origin and so share one point.
void sub_position(const gco::Gco_char_block2* t, const gco::stxt* s, double* x, double* y) {
  if (s->origin_in_use == 1) {
    *x = s->origin.x;
    *y = s->origin.y;
  } else {
    *x = t->origin[0];
    *y = t->origin[1];
  }
}
std::string font_name_of(const gco::stxt* s) {
  // One byte longer than the field and zeroed, so a name that fills the whole field still ends in
  // a null.
  char name[sizeof s->params.font_name + 1] = {};
  std::memcpy(name, s->params.font_name, sizeof s->params.font_name);
  return name;
}
// The map's font of a sub-text (by number, else by name). 0 or -1.
int map_font(const gco::stxt* s, int* font, const char** name) {
  const std::string n = font_name_of(s);
  int f = 0;
  const char* nm = nullptr;
  // A font number below 1 counts as not found. The outputs are set only on success, so callers
  // keep the font they already had.
  if (find_rezur_font_4x(s->params.font_id, n.c_str(), &f, &nm) != 0 || f < 1) return -1;
  *font = f;
  *name = nm ? nm : "";
  return 0;
}

int codes_of(const gco::stxt* s, const int32_t** codes) {
  *codes = nullptr;
  if (!s || !s->string || s->string->nchars <= 0 || !s->string->gco_chars) return 0;
  *codes = s->string->gco_chars;
  return s->string->nchars;
}

// Font 7 gives [F7], font 12 gives [F12], and a number outside 1 to 99 gives [F] without digits.
std::vector<int> font_switch(int n) {
  std::vector<int> v = {'[', 'F'};
  if (n >= 1 && n <= 99) {
    if (n >= 10) v.push_back('0' + n / 10);
    v.push_back('0' + n % 10);
  }
  v.push_back(']');
  return v;
}

// The position goes out before the characters it places. A run that is too long is cut with a
// warning and still counts as written.
int write_run(const std::vector<int>& codes, int font, const dim_text_context_4x& ctx) {
  const double optional[5] = {0.0, ctx.height_ratio, 1.0, 1.0, ctx.ref_slant};
  if (dw_srec4768(1567, ctx.x, ctx.y, optional, font, 0) != 0) return -1;
  std::vector<int> run = codes;
  if (static_cast<int>(run.size()) > kTextRunMax) {
    progress_warn("Warning: dimension text run of %d characters cut at %d\n", static_cast<int>(run.size()),
                  kTextRunMax);
    run.resize(kTextRunMax);
  }
  const std::vector<int> words = pack_text_chars_4x(run);
  return dw_srec4800(ctx.kind_code, static_cast<int>(run.size()), words.data());
}

// Advance of a sub-text for its frame: every character but the last by spacing, the last
// by its own size.
double frame_advance(const gco::stxt* s) {
  // Three narrow characters of width 2 at spacing 1.5 give 3 + 3 + 2 = 8. The last one is not
  // spaced, so the result ends at the character's own edge. Characters that are not narrow count
  // as twice the height.
  const int32_t* c = nullptr;
  const int n = codes_of(s, &c);
  double a = 0.0;
  for (int i = 0; i < n; ++i) {
    const double size = narrow(c[i]) ? s->params.width : 2.0 * s->params.height;
    a += i + 1 < n ? size * s->params.inter_char_spacing : size;
  }
  return a;
}

int line_4864(double x1, double y1, double x2, double y2) {
  const double r[4] = {x1, y1, x2, y2};
  return dw_srec4864(3, 0, 4, r);
}

// Boxes of rectangular frames and score lines of one simple text.
int sub_text_graphics(const gco::Gco_char_block2* t, const dim_text_context_4x& ctx) {
  const double al = t->params.base_angle, c = std::cos(al), sn = std::sin(al), s = ctx.scale;
  const double a = ctx.ref_x, b = ctx.ref_y;
  // Coordinates along and across the text direction, measured from the reference point. They stay
  // unscaled until written, so sizes from the text parameters can be added to them directly.
  auto along = [&](double px, double py) { return (py - b) * sn + (px - a) * c; };
  auto across = [&](double px, double py) { return (py - b) * c - (px - a) * sn; };
  for (int k = 0; t->stxt && k < t->nstxt;) {
    const gco::stxt* head = t->stxt[k];
    // Neighbouring sub-texts with the same nline form one framed line, and its first sub-text
    // decides the frame. A null sub-text makes a group of its own and draws nothing.
    int end = k + 1;
    while (end < t->nstxt && t->stxt[end] && head && t->stxt[end]->nline == head->nline) ++end;
    // Frames that have graphics of their own get no box here.
    if (head && head->frame && head->frame->type == 0 && head->frame->ngraphics == 0) {
      std::vector<double> e, w;
      double f = 0.0, last_width = 0.0;
      for (int i = k; i < end; ++i) {
        const gco::stxt* st = t->stxt[i];
        double px = 0, py = 0;
        sub_position(t, st, &px, &py);
        e.push_back(along(px, py));
        w.push_back(frame_advance(st));
        if (st->params.height > f) f = st->params.height;
        last_width = st->params.width;
      }
      std::vector<double> sep;
      // Separators run from half a character before the first sub-text to half a character after
      // the last, with the middle of each gap between. Starts 0 and 10, advances 8 and 6 and width
      // 2 give -1, 9 and 17.
      sep.push_back(e[0] - head->params.width / 2.0);
      for (size_t i = 1; i < e.size(); ++i) sep.push_back((e[i] + e[i - 1] + w[i - 1]) / 2.0);
      sep.push_back(e.back() + w.back() + last_width / 2.0);
      double px = 0, py = 0;
      sub_position(t, head, &px, &py);
      // The box is twice the tallest height: with height 4 and the text at 0 it runs from -2 to 6.
      const double g = across(px, py) - f / 2.0, top = g + 2.0 * f;
      const double lo = sep.front(), hi = sep.back();
      // Five points, the first repeated at the end to close the outline.
      const double box[10] = {lo * s, g * s, hi * s, g * s, hi * s, top * s, lo * s, top * s, lo * s, g * s};
      if (dw_srec4864(3, 0, 10, box) != 0) return -1;
      // The first and last separators are already sides of the box, so only the inner ones are
      // drawn.
      for (size_t i = 1; i + 1 < sep.size(); ++i)
        if (line_4864(sep[i] * s, g * s, sep[i] * s, top * s) != 0) return -1;
    }
    k = end;
  }
  for (int k = 0; t->stxt && k < t->nstxt; ++k) {
    const gco::stxt* st = t->stxt[k];
    if (!st || !st->score || st->score->type < 0) continue;
    double px = 0, py = 0;
    sub_position(t, st, &px, &py);
    const double e = along(px, py), len = frame_advance(st);
    double h = across(px, py);
    // For height 4 and distance 1 the line lies at -1 for type 0, at 2 for type 1 (through the
    // middle) and at 5 for the others, measured from the sub-text's position. Negative types were
    // skipped above.
    if (st->score->type == 0) h -= st->score->dist;
    else if (st->score->type == 1) h += st->params.height / 2.0;
    else h += st->score->dist + st->params.height;
    if (line_4864(e * s, h * s, (e + len) * s, h * s) != 0) return -1;
  }
  return 0;
}

// Writes every sub-text of the text with the context's kind code; ratio < 0: each
// sub-text's own height over the reference height.
int write_text(const gco::Gco_char_block2* t, const gco::stxt* ref_sub, double ratio, dim_text_context_4x* ctx) {
  // A missing text is not an error; there is simply nothing to write.
  if (!t) return 0;
  const double al = t->params.base_angle, c = std::cos(al), sn = std::sin(al);
  for (int k = 0; t->stxt && k < t->nstxt; ++k) {
    const gco::stxt* st = t->stxt[k];
    if (!st) continue;
    double px = 0, py = 0;
    sub_position(t, st, &px, &py);
    ctx->x = ((px - ctx->ref_x) * c + (py - ctx->ref_y) * sn) * ctx->scale;
    ctx->y = ((py - ctx->ref_y) * c - (px - ctx->ref_x) * sn) * ctx->scale;
    ctx->height = st->params.height;
    ctx->width = st->params.width;
    ctx->spacing = st->params.inter_char_spacing;
    // The ratio is left in the context on return, and dw_dimtxt2_4x reads it back after each value
    // text. A reference height of 0 gives 1 instead of a division by zero.
    if (ratio >= 0.0) ctx->height_ratio = ratio;
    else ctx->height_ratio = ctx->ref_height != 0.0 ? st->params.height / ctx->ref_height : 1.0;
    // Set back for each sub-text, so a font from the one before does not carry over. A sub-text
    // whose font cannot be mapped is written in the reference font.
    ctx->font = ctx->ref_font;
    ctx->font_name = ctx->ref_font_name;
    if (!ref_sub || st->params.font_id != ref_sub->params.font_id) {
      int f = 0;
      const char* n = nullptr;
      if (map_font(st, &f, &n) == 0) {
        ctx->font = f;
        ctx->font_name = n;
      }
    }
    const int32_t* codes = nullptr;
    if (codes_of(st, &codes) > 0 && dw_dim_string_4x(st, ctx) != 0) return -1;
  }
  return 0;
}

int text_graphic(const gco::graphics* g, double x0, double y0, double al, double s) {
  const double c = std::cos(al), sn = std::sin(al);
  auto turn = [&](double px, double py, double* out) {
    const double dx = px - x0, dy = py - y0;
    out[0] = (dx * c + dy * sn) * s;
    out[1] = (dy * c - dx * sn) * s;
  };
  if (g->sub_type == 0) {
    double r[4];
    turn(g->dim_graphics.dim_line.start.x, g->dim_graphics.dim_line.start.y, r);
    turn(g->dim_graphics.dim_line.end.x, g->dim_graphics.dim_line.end.y, r + 2);
    return dw_srec4864(3, 0, 4, r);
  }
  if (g->sub_type == 1) {
    const gco::graphics_arc& a = g->dim_graphics.dim_arc;
    const double r[5] = {(a.origin.x - x0) * s, (a.origin.y - y0) * s, a.radius * s, a.start_angle, a.end_angle};
    return dw_srec4864(5, 0, 5, r);
  }
  // The 1 returned here is not a failure for dw_dimtxt2_4x, which stops only below 0: the graphic
  // is reported and left out, and the rest is still written.
  progress_error("Text graphics sub_type %d not supported\n", g->sub_type);
  return 1;
}

}  // namespace

int dim_view_transform_4x(gco_block* block, int count, int gco_id, double* sx, double* sy,
                          double* ox, double* oy) {
  *sx = *sy = 1.0;
  *ox = *oy = 0.0;
  gco_slot* slot = entity_slot_4x(block, gco_id, count, 0);
  if (!slot) return -1;
  // Only view annotations are transformed; other classes keep the identity set above and succeed.
  // A view annotation whose view cannot be found gives -1.
  if (slot->header->realm != 'v') return 0;
  const c4x_gcf_data* g = c4x_current_gcf_data;
  if (!g) return -1;
  for (size_t e = 0; e < g->view_numbers.size() && e < g->view_slots.size(); ++e) {
    if (g->view_numbers[e] != slot->header->realm_id) continue;
    gco_slot* vs = entity_slot_4x(block, g->view_slots[e], count, GCO_VIEW);
    // An entry without a usable view record does not end the search; a later entry with the same
    // number may still match.
    if (!vs) continue;
    const auto* v = static_cast<const gco::view*>(vs->record);
    *sx = v->scale.x;
    *sy = v->scale.y;
    *ox = v->model_origin.x;
    *oy = v->model_origin.y;
    return 0;
  }
  return -1;
}

int dw_dimtxt2_par_4x(int gco_id, gco_block* block, int count, const dim2_element_lists& lists,
                      int font, double* scale, double* x, double* y) {
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  const auto* d = static_cast<const gco::dimension2*>(slot->record);
  double sx = 1, sy = 1, ox = 0, oy = 0;
  if (dim_view_transform_4x(block, count, gco_id, &sx, &sy, &ox, &oy) != 0) return -1;
  const gco::Gco_char_block2* t = reference_text(d, lists);
  const gco::stxt* rs = first_sub(t);
  // The caller relies on this refusal: after success it reads the reference sub-text without a
  // null check.
  if (!t || !rs) return -1;
  double px = 0, py = 0;
  text_position(t, &px, &py);
  *scale = sx;
  *x = sx * px + ox;
  *y = sy * py + oy;
  double angle = t->params.base_angle;
  // Negative angles move up by one full turn, so -pi/2 is written as 3pi/2.
  if (angle < 0.0) angle += kTwoPi;
  if (d->dim_type == 1 && d->sub_type == 0 && d->appearance && d->appearance->standard == 2) angle = 0.0;
  const char hj = t->params.horiz_just, j = t->params.justification, vj = t->params.vjustification;
  // Justifications not named here get a default: 1 for u and w, 0 for v. Horizontal 'l',
  // justification 'l' and vertical 'b' pack to 16384 + 1024 + 256 = 17664.
  const int u = hj == 'c' ? 0 : hj == 'r' ? 2 : 1;
  const int v = j == 'l' ? 1 : j == 'r' ? 2 : 0;
  const int w = vj == 'm' ? 0 : vj == 't' ? 2 : 1;
  const double h = rs->params.height;
  // The width is written as a ratio to the height, so a height of zero cannot be written.
  if (h == 0.0) {
    progress_error("Error: dimension text of gco id %d has no height\n", gco_id);
    return -1;
  }
  const double reals[8] = {*x, *y, angle, h * sx, rs->params.width / h, 0.0, rs->params.line_spacing,
                           rs->params.slant};
  // A font outside 1 to 99 is written as 2. The closing 91 and 93 are the character codes of the
  // brackets that font_switch puts round its font changes.
  return dw_srec4736(7967, 21, reals, font >= 1 && font <= 99 ? font : 2, 0, u * 16384 + v * 1024 + w * 256,
                     91, 93);
}

// Cuts one sub-text into runs. With reference font 2 and sub-text font 7, "AB" becomes the run
// "[F7]AB" followed by a run holding only "[F2]".
int dw_dim_string_4x(const gco::stxt* st, dim_text_context_4x* ctx) {
  const int32_t* codes = nullptr;
  const int n = codes_of(st, &codes);
  const double s = ctx->scale;
  std::vector<int> run;
  int run_font = ctx->font;
  double advance = 0.0;
  bool switched = false, wide = false;
  // The run is written at the current x before x moves past it, so x is then the start of the next
  // run. An empty run writes nothing and moves nothing.
  auto flush = [&]() -> int {
    if (run.empty()) return 0;
    if (write_run(run, run_font, *ctx) != 0) return -1;
    ctx->x += advance;
    run.clear();
    advance = 0.0;
    return 0;
  };
  // The switch characters become part of the run but add nothing to the advance, since they are
  // not drawn.
  auto start_with_switch = [&](int font) {
    const std::vector<int> sw = font_switch(font);
    run.insert(run.end(), sw.begin(), sw.end());
    run_font = font;
    switched = true;
  };
  for (int k = 0; k < n; ++k) {
    const int code = codes[k];
    if (narrow(code)) {
      // Each sub-text starts in the reference font, because the end of this function switches back
      // to it; a switch is needed only when its font differs.
      if (k == 0 && ctx->font != ctx->ref_font) start_with_switch(ctx->font);
      // Coming back from wide characters closes the wide run first, so the narrow ones get a
      // position and a font switch of their own.
      if (wide) {
        if (flush() != 0) return -1;
        start_with_switch(ctx->font);
        wide = false;
      }
      int j = 0;
      if (code == 130) j = ']';
      else if (find_rezur_char_4x(4, &j, ctx->font, ctx->font_name, code) != 0)
        j = code >= 32 && code <= 126 ? code : '-';
      run.push_back(j);
      advance += ctx->width * s * ctx->spacing;
    } else {
      if (!wide) {
        if (flush() != 0) return -1;
        start_with_switch(kWideFont);
        wide = true;
      }
      int j = 0;
      if (find_rezur_char_4x(4, &j, kWideFont, "FCS", code) != 0) j = code >= 32 && code <= 126 ? code : '-';
      run.push_back(j);
      // A mapped code of 64 advances by the plain width, other wide characters by twice the
      // height.
      advance += (j == 64 ? ctx->width : 2.0 * ctx->height) * s * ctx->spacing;
    }
  }
  if (flush() != 0) return -1;
  // Restores the reference font in a run of its own, which the next sub-text counts on.
  if (switched) {
    run = font_switch(ctx->ref_font);
    run_font = ctx->ref_font;
    if (flush() != 0) return -1;
  }
  return 0;
}

int dw_dimtxt2_4x(int gco_id, gco_block* block, int count, const dim2_element_lists& lists) {
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  // The layout comes before anything reads text positions or writes a sub-record.
  if (dim2_layout_texts_4x(d, lists) != 0) return -1;
  if (lists.value_texts.empty() && lists.simple_texts.empty()) {
    progress_error("Error: dimension gco id %d has no value or simple text\n", gco_id);
    return -1;
  }
  dim_text_context_4x ctx;
  bool found = false;
  // Value texts are tried before simple ones, and texts whose font cannot be mapped are passed
  // over, so the font may come from a later text than the reference text.
  for (const std::vector<int>* list : {&lists.value_texts, &lists.simple_texts}) {
    for (size_t k = 0; !found && k < list->size(); ++k) {
      const gco::stxt* s = first_sub(text_at(d, *list, k));
      if (s && map_font(s, &ctx.ref_font, &ctx.ref_font_name) == 0) found = true;
    }
    if (found) break;
  }
  if (!found) {
    ctx.ref_font = 2;
    ctx.ref_font_name = "LEROY";
  }
  double mx = 0, my = 0;
  // This also fills in the scale that every run and graphic below multiplies by.
  if (dw_dimtxt2_par_4x(gco_id, block, count, lists, ctx.ref_font, &ctx.scale, &mx, &my) != 0) return -1;
  const gco::Gco_char_block2* ref = reference_text(d, lists);
  const gco::stxt* rs = first_sub(ref);
  text_position(ref, &ctx.ref_x, &ctx.ref_y);
  ctx.ref_height = rs->params.height;
  ctx.ref_slant = rs->params.slant;
  ctx.width = rs->params.width;
  ctx.spacing = rs->params.inter_char_spacing;
  struct pass {
    const std::vector<int>* list;
    int kind;
    int ratio;  // 1 one, 0 own height, 2 that of the last value text
  };
  // The order is the order of writing, and the value texts must come before the dual values, which
  // reuse the height ratio of the last value text.
  const pass passes[] = {{&lists.simple_texts, 1, 1},          {&lists.prefix_texts, 0, 0},
                         {&lists.value_texts, 0, 0},           {&lists.dual_value_texts, 0, 2},
                         {&lists.upper_tol_texts, 0, 0},       {&lists.lower_tol_texts, 0, 0},
                         {&lists.dual_upper_tol_texts, 0, 0},  {&lists.dual_lower_tol_texts, 0, 0},
                         {&lists.upper_limit_texts, 0, 0},     {&lists.lower_limit_texts, 0, 0},
                         {&lists.dual_upper_limit_texts, 0, 0}, {&lists.dual_lower_limit_texts, 0, 0},
                         {&lists.suffix_texts, 0, 0},          {&lists.after_texts, 3, 0}};
  double last_value_ratio = 1.0;
  for (const pass& p : passes) {
    ctx.kind_code = p.kind;
    for (size_t k = 0; k < p.list->size(); ++k) {
      const gco::Gco_char_block2* t = text_at(d, *p.list, k);
      if (!t) continue;
      double ratio = -1.0;
      if (p.ratio == 1) ratio = 1.0;
      else if (p.ratio == 2) ratio = last_value_ratio;
      if (write_text(t, rs, ratio, &ctx) != 0) return -1;
      // write_text leaves the ratio of the last sub-text it handled. Without value texts the dual
      // values use 1.
      if (p.list == &lists.value_texts) last_value_ratio = ctx.height_ratio;
    }
  }
  // Follows the last character run and comes before the first graphic.
  if (dw_srec4832() != 0) return -1;
  const double al = ref->params.base_angle;
  // Text graphics are turned by the angle of the reference text, while the frames and score lines
  // below use the angle of their own text.
  for (int gi : lists.text_graphics) {
    const gco::graphics* g = gi >= 0 && gi < d->ngraphics && d->graphics ? d->graphics[gi] : nullptr;
    if (!g) continue;
    if (text_graphic(g, ctx.ref_x, ctx.ref_y, al, ctx.scale) < 0) {
      progress_error("Error writing a Text Graphics srec 4864\n");
      return -1;
    }
  }
  // Only simple texts get frames and score lines here.
  for (size_t k = 0; k < lists.simple_texts.size(); ++k) {
    const gco::Gco_char_block2* t = text_at(d, lists.simple_texts, k);
    if (t && sub_text_graphics(t, ctx) != 0) {
      progress_error("Error writing subtext graphics for gco id %d\n", gco_id);
      return -1;
    }
  }
  return 0;
}

}  // namespace rezur_write
