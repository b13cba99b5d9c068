/*
 * Redraws a surface finish (roughness) dim2 held in a block slot as line graphics and puts the
 * result in place of the old record. stroke_dim2_sfinish maps the sub-type to a shape index,
 * copies the existing graphics into a new dim2, then adds the symbol's parts and its texts, placed
 * from the origin of the first text and sized by its characters. prepare_roughness_tolerance_texts
 * writes tolerances into the sub-texts of such a dim2; it has to run before stroking to show up in
 * the strokes.
 */
#include "pmi/stroke/sfinish.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "geometry/transforms/transform_solids.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "geometry/drafting/dim2_graphics_ops.h"
#include "pmi/check/dim2_check.h"
#include "pmi/check/dim2_extents.h"
#include "pmi/stroke/stroke_copy.h"
#include "pmi/stroke/stroke_dim2.h"
#include "pmi/stroke/stroke_stxt.h"

namespace {

bool in(int v, std::initializer_list<int> list) {
  for (int x : list)
    if (x == v) return true;
  return false;
}

void print_box4(const double* e) {
  progress_debug("     :                   (%f %f)\n", e[6], e[7]);
  progress_debug("     :  -----------------+\n");
  progress_debug("     : |                 |\n");
  progress_debug("     : +-----------------\n");
  progress_debug("     : (%f %f)\n", e[0], e[1]);
}

// The characters of a sub-text as bytes: UTF-8 of a font -2 one, else the low byte of each
// code.
std::string stxt_bytes(const gco::stxt* s) {
  if (!s) return std::string();
  if (stxt_is_utf8(s)) return stxt_utf8_bytes(s);
  std::string r;
  if (s->string && s->string->gco_chars)
    for (int k = 0; k < s->string->nchars; ++k) r.push_back(static_cast<char>(s->string->gco_chars[k] & 0xFF));
  return r;
}

// Sets the sub-text's characters from the ASCII string (one code per byte; a font -2
// sub-text keeps the bytes as its UTF-8 text).
void set_stxt_chars(gco::stxt* s, const std::string& text) {
  if (stxt_is_utf8(s)) {
    set_stxt_utf8(s, text.c_str());
    return;
  }
  std::vector<int32_t> codes;
  for (char c : text) codes.push_back(static_cast<unsigned char>(c));
  set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
}

// Adds a smaller sub-text in the style of sub-text 0, which must exist; the width too is taken
// from that one's height. The copy passes to x when append returns 0 and is freed here otherwise.
void add_tolerance_stxt(gco::Gco_char_block2* x, const std::string& text) {
  gco::stxt* c = copy_dim2_text(x->stxt[0]);
  if (!c) return;
  c->params.height = c->params.width = 0.7 * x->stxt[0]->params.height;
  set_stxt_chars(c, text);
  if (append_dim2_stxt(x, c) != 0) free_dim2_stxt(&c);
}

// Points are given in character sizes: (1.4, 2.8) with w = h = 5 and origin (10, 20) becomes (17,
// 34). The title is used as a format and must take exactly two doubles.
void draw_part(gco::dimension2* out, const gco::dimension2* d, const char* title, const float (*pts)[2], int n,
               double w, double h, const double origin[3]) {
  std::vector<double> p(static_cast<size_t>(n) * 3);
  progress_debug(title, origin[0], origin[1]);
  for (int i = 0; i < n; ++i) {
    p[3 * i] = static_cast<float>(pts[i][0] * w) + origin[0];
    p[3 * i + 1] = static_cast<float>(pts[i][1] * h) + origin[1];
    p[3 * i + 2] = origin[2];
    progress_debug("      (%f %f %f)\n", p[3 * i], p[3 * i + 1], p[3 * i + 2]);
  }
  append_symbol_polyline(out, d, reinterpret_cast<const double(*)[3]>(p.data()), n);
}

}  // namespace

std::string format_tolerance_number(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  std::string s = buf;
  // Zeros go only when there is a decimal point, so 100 stays whole while 1.500 becomes 1.5. The
  // point itself remains: 2.000 becomes "2.".
  if (s.find('.') != std::string::npos)
    while (s.size() > 1 && s.back() == '0') s.pop_back();
  return s;
}

// Indices run in groups of three. The remainder by 3 selects the plain V (0), the barred V (1) or
// the V with a circle inside (2); the group decides on upper circle and top bar. Sub-type 22 gives
// 4: barred V with both.
int roughness_symbol_index(const gco::dimension2* d) {
  if (!d) return -1;
  static const int codes[12] = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33};
  static const int index[12] = {9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 12; ++i)
    if (d->sub_type == codes[i]) return index[i];
  return -1;
}

void text_box_size(const std::string& text, double width, double height, double size[2]) {
  size[0] = static_cast<double>(text.size()) * width;
  size[1] = height;
}

// n points become n - 1 separate lines, so a 13-point circle adds 12, and z is dropped. The style
// comes from the source's first graphic, else colour and density from its first sub-text, else the
// defaults.
void append_symbol_polyline(gco::dimension2* output, const gco::dimension2* source, const double (*points)[3],
                            int n) {
  if (!output || !points || n < 2) return;
  int colour = 0, font = 1, density = 1;
  double width = -1.0;
  if (source && source->ngraphics > 0 && source->graphics && source->graphics[0]) {
    const gco::graphics* g = source->graphics[0];
    colour = g->colour;
    font = g->line_font;
    density = g->line_density;
    width = g->line_width;
  } else if (source && source->ntext > 0 && source->text[0] && source->text[0]->nstxt > 0 &&
             source->text[0]->stxt[0]) {
    colour = source->text[0]->stxt[0]->params.colour;
    density = source->text[0]->stxt[0]->params.text_density;
  }
  const int first = output->ngraphics;
  // Existing pointers move into the longer array, so only the old array is deleted and not the
  // graphics it pointed to.
  gco::graphics** grown = new gco::graphics*[first + n - 1];
  for (int i = 0; i < first; ++i) grown[i] = output->graphics[i];
  for (int i = 0; i + 1 < n; ++i) {
    gco::graphics* g = new gco::graphics();
    g->type = 3;
    g->sub_type = 0;
    g->dim_graphics.dim_line.start = {points[i][0], points[i][1]};
    g->dim_graphics.dim_line.end = {points[i + 1][0], points[i + 1][1]};
    g->visible = 'y';
    g->colour = colour;
    g->line_font = font;
    g->line_density = density;
    g->line_width = width;
    grown[first + i] = g;
  }
  delete[] output->graphics;
  output->graphics = grown;
  output->ngraphics = first + n - 1;
}

// A sub-text's place depends on its position in the list, 0 to 8, not on its content; later ones
// are not placed. The new origins are written into d itself before stroking.
void place_roughness_texts(gco::dimension2* d, const attributes* /*attrs*/, gco::dimension2* output) {
  if (!d || d->ntext <= 0 || !d->text[0]) return;
  gco::Gco_char_block2* x = d->text[0];
  std::string text[9];
  double W[9] = {0}, H[9] = {0}, L[9] = {0};
  for (int i = 0; i < 9 && i < x->nstxt; ++i) {
    gco::stxt* s = x->stxt[i];
    if (!s) continue;
    text[i] = stxt_bytes(s);
    W[i] = 1.414 * s->params.width;
    H[i] = 1.414 * s->params.height;
    L[i] = W[i] * static_cast<double>(text[i].size());
  }
  double Wt = 0.0, Lt = 0.0;
  // Sub-texts 7 and 8 are the pair that prepare_roughness_tolerance_texts can append. The larger
  // size of the two sets how far sub-text 2 moves left to make room.
  for (int i : {7, 8})
    if (!text[i].empty()) {
      Wt = std::fmax(Wt, W[i]);
      Lt = std::fmax(Lt, L[i]);
    }
  auto one = [](double l, double w) { return l == w || l <= 0.0; };
  double off[9][2];
  // Longer texts grow to the left: character width 5 gives W = 7.07, and x is -3.54 for one
  // character but 3.54 - 15 = -11.46 for three.
  for (int i : {0, 1}) off[i][0] = one(L[i], W[i]) ? -0.5 * W[i] : 0.5 * W[i] - L[i] / 1.414;
  off[0][1] = 2.5 * H[0];
  off[1][1] = 1.5 * H[1];
  off[2][0] = one(L[2], W[2]) ? -2.0 * (Wt + W[2]) : -(Wt + W[2]) - (L[2] + Lt) / 1.414;
  off[2][1] = 0.5 * H[2];
  for (int i : {7, 8}) off[i][0] = one(L[i], W[i]) ? -2.0 * Wt : -Wt - Lt / 1.414;
  // The pair is stacked using the height of sub-text 2. At height 5, H is 7.07 and the two sit at
  // 4.24 and 0.71, a step of 3.54 that just clears characters 0.7 * 5 = 3.5 high.
  off[7][1] = 0.6 * H[2];
  off[8][1] = 0.1 * H[2];
  off[4][0] = 1.5 * W[4];
  off[4][1] = 1.5 * H[4];
  off[5][0] = 2.0 * W[5];
  off[5][1] = 0.5 * H[5];
  off[6][0] = W[6];
  off[6][1] = 0.5 * H[6];
  off[3][0] = 2.0 * W[3];
  off[3][1] = 2.5 * H[3];
  for (int i : {1, 0, 2, 7, 8, 4, 5, 6, 3}) {
    if (text[i].empty() || i >= x->nstxt || !x->stxt[i]) continue;
    gco::stxt* s = x->stxt[i];
    s->origin = {x->origin[0] + static_cast<float>(off[i][0]), x->origin[1] + static_cast<float>(off[i][1])};
    s->origin_in_use = 1;
    if (i == 0)
      progress_debug("INFO : creating text 0 '%s' at (%f %f %f)\n", text[i].c_str(), s->origin.x, s->origin.y,
                     x->origin[2]);
    else
      progress_debug("INFO : creating text %d '%s' at (%f %f %f)\n", i, text[i].c_str(), s->origin.x, s->origin.y,
                     x->origin[2]);
    const double o[3] = {s->origin.x, s->origin.y, x->origin[2]};
    double maxx = -1e20, maxy = -1e20, minx = 1e20, miny = 1e20;
    stroke_stxt_string(d, output, nullptr, o, 0, i, &maxx, &maxy, &minx, &miny);  // reads no attributes
  }
}

// Refused input returns -1 with the slot unchanged. On success the old record has been freed, so
// pointers to it kept elsewhere are no longer valid.
int stroke_dim2_sfinish(gco_block* block, int id) {
  gco_slot* slot = gco_slot_at(block, id);
  if (!slot || !slot->header || slot->header->type != GCO_DIMENSION2 || !slot->record) {
    progress_error("INFO : Gco id %d is not a dim2\n", id);
    return -1;
  }
  gco::dimension2* d = static_cast<gco::dimension2*>(slot->record);
  if (d->dim_type != 14) {
    progress_error("INFO : Gco id %d is not a dim2 roughness symbol\n", id);
    return -1;
  }
  if (d->ntext <= 0 || !d->text || !d->text[0] || d->text[0]->nstxt <= 0 || !d->text[0]->stxt ||
      !d->text[0]->stxt[0]) {
    progress_error("INFO : Gco id %d (dim2 roughness symbol) has no text\n", id);
    return -1;
  }
  progress_debug("In stroke_dim2_sfinish GCO_ID = %d\n", id);
  const int index = roughness_symbol_index(d);
  if (index < 0) return -1;
  gco::Gco_char_block2* x = d->text[0];
  const double base = x->params.base_angle;
  const double h = x->stxt[0]->params.height, w = x->stxt[0]->params.width;

  double e[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  bool have_box = false, turn_back = false;
  double turn = 0.0;
  double fmin[3], fmax[3];
  const bool have_frame = get_frame_extents_attr(block, id, fmin, fmax) == 1;
  // Frame extents take precedence: with them neither the dim extents nor the base angle is
  // considered, and nothing is turned.
  if (have_frame) {
    progress_debug("INFO : Frame extents supplied :-\n");
    progress_debug("     :                   (%f %f %f)\n", fmax[0], fmax[1], fmax[2]);
    progress_debug("     :  -----------------+\n");
    progress_debug("     : |                 |\n");
    progress_debug("     : +-----------------\n");
    progress_debug("     : (%f %f %f)\n", fmin[0], fmin[1], fmin[2]);
  } else {
    have_box = get_dim_extents_attr(slot->attrs, e) == 1;
    double r[9];
    const bool have_rot = get_dim_extents_rot_attr(slot->attrs, r) == 1;
    if (have_rot) {
      // Rotated extents replace the plain ones and carry their angle in the ninth value. The
      // record is not turned in this case, only the output at the end.
      for (int i = 0; i < 9; ++i) e[i] = r[i];
      have_box = true;
      turn = r[8];
      turn_back = true;
    }
    if (std::fabs(base) > 0.0001) {
      if (have_rot) {
        progress_error("ERROR: non zero dim2 base angle, but rotated dim attrs exist\n");
      } else {
        // The record is turned by the negative base angle for drawing and the output turned back
        // later: base angle 0.5 gives -0.5 here and +0.5 at the end. This has to precede the copy
        // into the output and the reading of the origin.
        turn = -base;
        turn_back = rotate_dim2_by_angle(d, turn) == 1;
        if (progress_log.debug) dump_gco_dimension2(d);
      }
    }
  }
  gco::dimension2* out = nullptr;
  create_stroke_dummy_dim2(&out, d);
  stroke_copy_dim2_graphics(d, out);

  const double origin[3] = {x->origin[0], x->origin[1], x->origin[2]};
  if (!have_box) {
    if (have_frame) {
      const double b[8] = {fmin[0], fmin[1], fmax[0], fmin[1], fmin[0], fmax[1], fmax[0], fmax[1]};
      for (int i = 0; i < 8; ++i) e[i] = b[i];
      progress_debug("INFO : Dim extents calculated from Frame extents :-\n");
    } else {
      // With no extents at all, a box 6 characters wide and 4 high is assumed. Corners run lower
      // left, lower right, upper left, upper right. Apart from the log, the box only sets the
      // length of the top bar.
      const double b[8] = {origin[0], origin[1], origin[0] + 6 * w, origin[1], origin[0], origin[1] + 4 * h,
                           origin[0] + 6 * w, origin[1] + 4 * h};
      for (int i = 0; i < 8; ++i) e[i] = b[i];
    }
    print_box4(e);
  }
  std::string name;
  if (get_tag_attr(block, id, name) != 0) name = "SFinish" + std::to_string(id);
  progress_debug("    Annotation Name = %s\n", name.c_str());

  // The V has its tip at the origin and its long arm ends at (1.4, 2.8). v_bar starts halfway up
  // that arm, so one polyline draws the bar, the short arm and the long arm.
  static const float v_bar[4][2] = {{0.7f, 1.4f}, {-0.7f, 1.4f}, {0.0f, 0.0f}, {1.4f, 2.8f}};
  static const float v_plain[3][2] = {{-0.7f, 1.4f}, {0.0f, 0.0f}, {1.4f, 2.8f}};
  float lower[13][2], upper[13][2];
  for (int i = 0; i < 13; ++i) {
    // Steps of 30 degrees, the 13th point returning to the first to close the circle. The lower
    // circle lies between the arms, the upper one around the end of the long arm.
    const float th = static_cast<float>(i * 0.523598829905192);
    lower[i][0] = 0.44f * std::cos(th);
    lower[i][1] = 0.965f + 0.44f * std::sin(th);
    upper[i][0] = 1.4f + 0.3f * std::cos(th);
    upper[i][1] = 2.8f + 0.3f * std::sin(th);
  }
  if (in(index, {1, 4, 7, 10}))
    draw_part(out, d, "INFO : Surface Finish Symbol Points (offset %f %f) :-\n", v_bar, 4, w, h, origin);
  else
    draw_part(out, d, "INFO : Surface Finish Symbol Points (offset %f %f) :-\n", v_plain, 3, w, h, origin);
  if (in(index, {2, 5, 8, 11}))
    draw_part(out, d, "INFO : Surface Finish Symbol (Circle-lower) Points (offset %f %f) :-\n", lower, 13, w, h,
              origin);
  if (in(index, {3, 4, 5, 9, 10, 11}))
    draw_part(out, d, "INFO : Surface Finish Symbol (Circle-upper) Points (offset %f %f) :-\n", upper, 13, w, h,
              origin);
  if (index <= 5) {
    // The bar's end in character widths: the assumed box at w = 5 is 30 wide and gives 30 / 14.14
    // = 2.12. The 10 avoids a division by zero.
    const float bx = w != 0.0 ? static_cast<float>((e[2] - e[0]) / (2 * 1.414 * w)) : 10.0f;
    const float bar[2][2] = {{1.4f, 2.8f}, {bx, 2.8f}};
    draw_part(out, d, "INFO : Surface Finish Symbol (Top Bar) Points (offset %f %f) :-\n", bar, 2, w, h, origin);
  }
  place_roughness_texts(d, slot->attrs, out);
  // Done after the texts are stroked, so that they turn together with the symbol.
  if (turn_back) {
    rotate_dim2_graphics(out, 0, -turn);
    rotate_dim2_term_symbols(out, 0, -turn);
  }
  // The symbol's lines already include the origin, so the text origins of the new record can be
  // cleared last.
  for (int t = 0; t < out->ntext; ++t) {
    out->text[t]->origin[0] = out->text[t]->origin[1] = 0.0;
    for (int s = 0; s < out->text[t]->nstxt; ++s) out->text[t]->stxt[s]->origin = {0.0, 0.0};
  }
  free_dimension2(&d);
  slot->record = out;
  return 0;
}

// Returns 1 both when the texts were changed and when there was nothing to do. Call it once per
// record: type 5 leaves the count at 7, so a second call would append the tolerance again.
int prepare_roughness_tolerance_texts(gco::dimension2* d) {
  if (!d || d->dim_type != 14) {
    progress_error("INFO : not a dim2 roughness symbol\n");
    return -1;
  }
  const int index = roughness_symbol_index(d);
  const gco::dim2_value_block* v = d->appearance ? d->appearance->first_value : nullptr;
  // Exactly 7 sub-texts are required so that appended ones become 7 and 8, the places
  // place_roughness_texts keeps for the pair.
  if (!in(index, {1, 4, 7, 10}) || !v || v->tolerance_show != 'y' || d->nvals != 1 || !d->value ||
      !d->lower_tol_value || !d->upper_tol_value || d->ntext != 1 || !d->text[0] || d->text[0]->nstxt != 7)
    return 1;
  if (v->tolerance_type < 1 || v->tolerance_type > 8) {
    progress_info("INFO : Invalid tolerance type (%d) in surface finish MMR\n", v->tolerance_type);
    return -1;
  }
  gco::Gco_char_block2* x = d->text[0];
  for (int i = 0; i < 7; ++i)
    if (!x->stxt[i]) return 1;
  char fmt[32], sfmt[32];
  std::snprintf(fmt, sizeof fmt, "%%.%df", v->toler_precision);
  std::snprintf(sfmt, sizeof sfmt, "%%+.%df", v->toler_precision);
  const double value = d->value[0], lo = d->lower_tol_value[0], up = d->upper_tol_value[0];
  const std::string upper = format_tolerance_number(fmt, value + up);
  const std::string lower = format_tolerance_number(fmt, value + lo);
  gco::stxt* s2 = x->stxt[2];
  switch (v->tolerance_type) {
    // Value 3.2 with tolerances -0.1 and 0.2 at precision 2 gives "3.1 - 3.4" here and the reverse
    // order for type 2.
    case 1: set_stxt_chars(s2, lower + " - " + upper); break;
    case 2: set_stxt_chars(s2, upper + " - " + lower); break;
    case 3:
      // A blank takes the place of the value because the two limits stand for it. The one added
      // first becomes sub-text 7, the upper of the pair.
      set_stxt_chars(s2, " ");
      add_tolerance_stxt(x, upper);
      add_tolerance_stxt(x, lower);
      break;
    case 4:
      set_stxt_chars(s2, " ");
      add_tolerance_stxt(x, lower);
      add_tolerance_stxt(x, upper);
      break;
    case 5:
      if (stxt_is_utf8(s2)) {
        set_stxt_utf8(s2, (stxt_bytes(s2) + " \xC2\xB1" + format_tolerance_number(fmt, up)).c_str());
      } else {
        // Works on the codes themselves, since stxt_bytes would cut them to their low byte.
        std::vector<int32_t> codes(s2->string && s2->string->gco_chars ? s2->string->gco_chars : nullptr,
                                   s2->string && s2->string->gco_chars ? s2->string->gco_chars + s2->string->nchars
                                                                       : nullptr);
        codes.push_back(' ');
        codes.push_back(132);
        for (char c : format_tolerance_number(fmt, up)) codes.push_back(static_cast<unsigned char>(c));
        set_stxt_codes(s2, static_cast<int>(codes.size()), codes.data());
      }
      break;
    case 6:
      add_tolerance_stxt(x, format_tolerance_number(sfmt, up));
      add_tolerance_stxt(x, format_tolerance_number(sfmt, lo));
      break;
    case 7:
      add_tolerance_stxt(x, format_tolerance_number(sfmt, up));
      add_tolerance_stxt(x, "0");
      break;
    // Only type 8 gets here, as the range was checked above. The unsigned format is enough for a
    // negative lower tolerance, which brings its own minus sign.
    default:
      add_tolerance_stxt(x, "0");
      add_tolerance_stxt(x, format_tolerance_number(fmt, lo));
      break;
  }
  return 1;
}
