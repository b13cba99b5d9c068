/*
 * Writes plain GCO texts and dimension2 notes, each as one REZUR entity: open, realm, visibility,
 * colour and point, then parameters and strings, last the orientation and the close that gives the
 * C4X id. Characters pass through the font table lookup, are cut to the run limit and packed for
 * the part's precision. A dimension2 note is laid out in place first, which changes the GCO
 * record; the note writer then walks its sub-texts and carries the current line and the previous
 * sub-text along, so the layout has to run before the note's sub-text origins are read.
 */
#include "dbio/src/rezur/write/drafting/texts_4x.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/entities/orientation_4x.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/font_map_4x.h"
#include "dbio/src/rezur/write/matrix_table.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/prep/colours_4x.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/dimension2.h"
#include "gco/records/text.h"
#include "geometry/drafting/font_char_table.h"

namespace rezur_write {

namespace {

constexpr int kTextKind = 85;
constexpr int kFcsFont = 9;

// A quotient rounded to the nearest unit (cutting it would shrink a size by up to a unit
// on every write) and held to a word's range, so a size too large for its unit gives the
// largest word, never an undefined conversion.
int word_of(double q) {
  // NaN gives 0; the range checks are false for it, so it would otherwise reach the integer
  // conversion.
  if (!(q == q)) return 0;
  q = std::round(q);
  if (q > 65535.0) return 65535;
  if (q < -32768.0) return -32768;
  return static_cast<int>(q);
}

// Number and name fall back as a pair, also when the lookup succeeds with a number below 1.
void rezur_font_of(int font_id, const char* font_name, int* font, const char** name) {
  if (find_rezur_font_4x(font_id, font_name, font, name) != 0 || *font < 1) {
    *font = 2;
    *name = "LEROY";
  }
}

int justification_code(char j) { return j == 'c' ? 1 : j == 'r' ? 2 : 0; }
int mirror_code(char m) { return m == 'b' ? 3 : m == 'x' ? 1 : m == 'y' ? 2 : 0; }

// Both the layout widths and the split of a note into font runs rest on this test. 130 counts as
// narrow although it lies above the limit.
bool narrow(int code) { return code < 128 || code == 130; }

// Cuts a line or run to the list's size, with a warning.
void cut_run(std::vector<int>* codes, int gco_id) {
  if (static_cast<int>(codes->size()) <= kTextRunMax) return;
  progress_warn("Warning: text gco id %d has a line of %d characters, cut at %d\n", gco_id,
                static_cast<int>(codes->size()), kTextRunMax);
  codes->resize(kTextRunMax);
}

// The count passed on is that of characters, not words: three characters in single precision go
// out as count 3 with two words.
int write_chars(std::vector<int> codes, int gco_id) {
  cut_run(&codes, gco_id);
  const std::vector<int> words = pack_text_chars_4x(codes);
  return dw_srec32(static_cast<int>(codes.size()), words.data());
}

int codes_of(const gco::stxt* s, const int32_t** codes) {
  *codes = nullptr;
  if (!s || !s->string || s->string->nchars <= 0 || !s->string->gco_chars) return 0;
  *codes = s->string->gco_chars;
  return s->string->nchars;
}

// Advance of a sub-text: narrow characters by width, wide ones by twice the height.
double layout_advance(const gco::stxt* s) {
  const int32_t* c = nullptr;
  const int n = codes_of(s, &c);
  // With spacing 1.5 a narrow character of width 2 adds 3 and a wide one of height 3 adds 9; no
  // characters give 0.
  double a = 0.0;
  for (int i = 0; i < n; ++i)
    a += narrow(c[i]) ? s->params.inter_char_spacing * s->params.width
                      : 2.0 * s->params.height * s->params.inter_char_spacing;
  return a;
}

}  // namespace

// Scans the rows in table order and goes on to later rows of the same font when one lacks the
// code. The row with font -1 ends the table.
int find_rezur_char_4x(int system, int* rezur_code, int rezur_font, const char* rezur_name,
                       int gco_char) {
  if (rezur_code) *rezur_code = 0;
  if (gco_char == 0) return -1;  // 0 marks the codes a font does not have
  for (const font_char_entry* r = font_char_table(); r->font != -1; ++r) {
    if (r->system != system) continue;
    if (rezur_font >= 1 ? r->font != rezur_font
                        : !rezur_name || std::strncmp(r->name, rezur_name, FONT_CHAR_NAME_MAX) != 0)
      continue;
    for (int j = 1; j < FONT_CHAR_CODES; ++j)
      if (r->codes[j] == gco_char) {
        if (rezur_code) *rezur_code = j;
        return 0;
      }
  }
  return -1;
}

// Starts from 0.001, goes finer for a tiny thickness, pitch or height, then coarser if height or
// pitch would not fit its word. Height 5 keeps 0.001 and is stored as 5000; height 50 would need
// 50000, so the unit becomes 0.01 and the word 5000.
void text_size_unit_4x(double h, double t, double p, double* unit, int* with_unit) {
  double u = 0.001;
  int written = 0;
  if (t > 1e-5 && t < u) {
    u = t / 1000.0;
    written = 1;
  }
  // A zero pitch or height would make the unit zero and every size infinite.
  if (p > 0.0 && p < u) {
    u = p / 1000.0;
    written = 1;
  }
  if (h > 0.0 && h < u) {
    u = h / 1000.0;
    written = 1;
  }
  const double q = std::max(h, p) / u;
  if (q > 32760.0) {
    // A thickness of 0.0005 sets the unit to 5e-7; height 5 then gives a quotient of 1e7, so the
    // factor is 1000 and the height is stored as 10000. Far larger quotients are left to the limit
    // in word_of.
    u *= q < 327600.0 ? 10.0 : q < 3276000.0 ? 100.0 : 1000.0;
    written = 1;
  }
  *unit = u;
  *with_unit = written;
}

// The three sizes share one unit, so it has to be settled from all of them before any is turned
// into a word.
int dw_text_params_4x(int flag1, int flag2, int font, int justification, int mirror, double h,
                      double t, double base_angle, double slant, double p) {
  double u = 0.001;
  int with_unit = 0;
  text_size_unit_4x(h, t, p, &u, &with_unit);
  return dw_srec480(flag1, flag2, font, justification, mirror, word_of(h / u), word_of(t / u),
                    base_angle, word_of(std::tan(slant) * 10000.0), word_of(p / u), with_unit, u);
}

std::vector<int> pack_text_chars_4x(const std::vector<int>& codes) {
  std::vector<int> words;
  const size_t n = codes.size();
  if (c4x_precision == 2) {
    words.assign(codes.begin(), codes.end());
    if (n % 2) words.push_back(0);
    return words;
  }
  for (size_t i = 0; i < n; i += 2) {
    // Codes 65, 66, 67 become 193 and 194 in the first word (49602) and 195 with a zero low byte
    // in the second (49920). The filler lacks the top bit that real characters carry.
    const int hi = (codes[i] | 128) & 255;
    const int lo = i + 1 < n ? (codes[i + 1] | 128) & 255 : 0;
    words.push_back(hi << 8 | lo);
  }
  return words;
}

int dw_text_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  gco_slot* s = entity_slot_4x(block, gco_id, count, GCO_TEXT);
  if (!s) return -1;
  const auto* t = static_cast<const gco::text*>(s->record);
  // A text without lines is accepted and written with its parameters but no characters; a line
  // count without a line array is refused before the entity is opened.
  if (t->nlines < 0 || (t->nlines > 0 && !t->string)) return -1;
  dw_open_entity_4x();
  if (dw_realm_4x(gco_id, block, count) != 0 || dw_vis_4x(gco_id, block, count) != 0 ||
      dw_colour_4x(gco_id, block, count) != 0 || dw_srec1056(1, t->origin) != 0)
    return -1;
  int font = 2;
  const char* name = "LEROY";
  // One byte longer than the field and zero-filled, so a font name that fills the field still ends
  // in a zero.
  char source_name[sizeof t->font_name + 1] = {};
  std::memcpy(source_name, t->font_name, sizeof t->font_name);
  rezur_font_of(t->font_id, source_name, &font, &name);
  const gco::text_params& p = t->params;
  // The reader takes the pitch word as the width, so the width is what is stored.
  if (dw_text_params_4x(p.proportional != 1 ? 1 : 0, 0, font, justification_code(p.justification),
                        mirror_code(p.mirror), p.height, p.thickness, p.base_angle, p.slant, p.width) != 0 ||
      dw_srec2464(p.line_spacing) != 0)
    return -1;
  // Lines step down at right angles to the baseline: with spacing 1.5, height 3 and angle 0, the
  // line with i = 2 lies 9 below the origin.
  const double step = p.line_spacing * p.height;
  for (int i = 0; i < t->nlines; ++i) {
    // A lone carriage return between lines keeps them lines of one text when read back.
    if (i > 0 && write_chars({13}, gco_id) != 0) return -1;
    if (t->nlines > 1) {
      const double at[3] = {t->origin[0] + std::sin(p.base_angle) * step * i,
                            t->origin[1] - std::cos(p.base_angle) * step * i, t->origin[2]};
      if (dw_srec1056(1, at) != 0) return -1;
    }
    const gco::text_line& line = t->string[i];
    std::vector<int> codes;
    for (int k = 0; line.gco_chars && k < line.nchars; ++k) {
      int code = 0;
      // A character the font lacks is replaced, not dropped, so the line keeps its length: 131
      // becomes 68, others 45.
      if (find_rezur_char_4x(4, &code, font, name, line.gco_chars[k]) != 0)
        code = line.gco_chars[k] == 131 ? 68 : 45;
      codes.push_back(code);
    }
    if (write_chars(std::move(codes), gco_id) != 0) return -1;
  }
  // The close needs the matrix number, so the orientation comes first. The use is counted after
  // the close, so a failed entity adds none.
  int matrix = 0;
  if (orientation_record_4x(&t->orient[0][0], &matrix) != 0) return -1;
  int id = 0;
  if (close_entity_tagged_4x(kTextKind, gco_id, block, count, matrix, &id) != 0) return -1;
  count_matrix_use_4x(matrix);
  if (c4x_id) *c4x_id = id;
  return 0;
}

int WR_text_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  return dw_text_4x(gco_id, block, count, c4x_id) == 0 ? 0 : -1;
}

// If each sub-text present has an absolute origin, these are shifted to a left and bottom
// reference. If even one has not, all positions are built afresh from line numbers, widths and
// heights, and absolute origins already there are overwritten.
int dim2_layout_text_4x(gco::Gco_char_block2* text) {
  if (!text || text->nstxt <= 0 || !text->stxt) return 0;
  const double a = text->params.base_angle, c = std::cos(a), s = std::sin(a);
  std::vector<gco::stxt*> subs;
  for (int i = 0; i < text->nstxt; ++i)
    if (text->stxt[i]) subs.push_back(text->stxt[i]);
  if (subs.empty()) return 0;
  const bool absolute =
      std::all_of(subs.begin(), subs.end(), [](const gco::stxt* t) { return t->origin_in_use == 1; });
  if (absolute) {
    double l = std::numeric_limits<double>::max(), b = l;
    for (gco::stxt* t : subs) {
      // Turned into the text's own frame, where justification is a plain shift, and turned back
      // below. At angle 0 an origin at x 10 with advance 4 moves to 8 for 'c' and to 6 for 'r'.
      double x = t->origin.x * c + t->origin.y * s, y = t->origin.y * c - t->origin.x * s;
      const double adv = layout_advance(t);
      if (text->params.justification == 'r') x -= adv;
      else if (text->params.justification == 'c') x -= adv / 2.0;
      if (text->params.vjustification == 't') y -= t->params.height;
      else if (text->params.vjustification == 'm') y -= t->params.height / 2.0;
      t->origin.x = x * c - y * s;
      t->origin.y = y * c + x * s;
      l = std::min(l, x);
      b = std::min(b, y);
    }
    text->origin[0] = l * c - b * s;
    text->origin[1] = b * c + l * s;
  } else {
    // Lines: y of each sub-text, then line widths and x.
    std::vector<double> xs(subs.size()), ys(subs.size());
    std::vector<int> line_of(subs.size());
    std::vector<double> widths;
    double y = 0.0;
    for (size_t k = 0; k < subs.size(); ++k) {
      // A change of nline starts a line, so the sub-texts of one line must follow each other. The
      // drop uses the height and spacing of the new line's first sub-text.
      if (k == 0) widths.push_back(0.0);
      else if (subs[k]->nline != subs[k - 1]->nline) {
        y -= subs[k]->params.height * subs[k]->params.line_spacing;
        widths.push_back(0.0);
      }
      ys[k] = y;
      line_of[k] = static_cast<int>(widths.size()) - 1;
      widths.back() += layout_advance(subs[k]);
    }
    const char hj = text->params.horiz_just;
    double x = 0.0;
    for (size_t k = 0; k < subs.size(); ++k) {
      if (k == 0 || line_of[k] != line_of[k - 1]) {
        const double w1 = widths[0], wk = widths[static_cast<size_t>(line_of[k])];
        // Lines are placed against the first, which starts at 0. For widths 10 and 6 the second
        // starts at 2 for 'c' and 4 for 'r'; a wider second line starts below 0.
        x = hj == 'c' ? (w1 - wk) / 2.0 : hj == 'r' ? w1 - wk : 0.0;
      }
      xs[k] = x;
      x += layout_advance(subs[k]);
    }
    const double left = *std::min_element(xs.begin(), xs.end());
    const double bottom = *std::min_element(ys.begin(), ys.end());
    // ys holds baselines, so the top needs a text height added while the bottom is the lowest
    // baseline itself.
    const double top = *std::max_element(ys.begin(), ys.end()) + subs[0]->params.height;
    const double right = left + *std::max_element(widths.begin(), widths.end());
    const char j = text->params.justification, vj = text->params.vjustification;
    const double rx = j == 'l' ? left : j == 'c' ? (left + right) / 2.0 : j == 'r' ? right : 0.0;
    const double ry = vj == 'b' ? bottom : vj == 'm' ? (bottom + top) / 2.0 : vj == 't' ? top : 0.0;
    const double ox = text->origin[0], oy = text->origin[1];
    for (size_t k = 0; k < subs.size(); ++k) {
      // The reference point of the block lands on the text's old origin, saved in ox and oy before
      // the origin is changed.
      const double px = xs[k] - rx, py = ys[k] - ry;
      subs[k]->origin.x = px * c - py * s + ox;
      subs[k]->origin.y = py * c + px * s + oy;
      subs[k]->origin_in_use = 1;
    }
    text->origin[0] = left * c - bottom * s + ox;
    text->origin[1] = bottom * c + left * s + oy;
  }
  // With these letters and origin_in_use 1 a second layout takes the absolute path without a
  // shift, so the sub-texts stay where they are.
  text->params.justification = 'l';
  text->params.vjustification = 'b';
  return 0;
}

int dim2_layout_texts_4x(gco::dimension2* d, const dim2_element_lists& lists) {
  if (!d) return -1;
  for (const std::vector<int>* l : {&lists.simple_texts, &lists.prefix_texts, &lists.after_texts,
                                    &lists.upper_tol_texts, &lists.value_texts})
    for (int i : *l) {
      if (i < 0 || i >= d->ntext || !d->text) return -1;
      if (dim2_layout_text_4x(d->text[i]) != 0) return -1;
    }
  return 0;
}

namespace {

// Looks at every sub-text of the dimension, not just those in the lists, so one Kanji font refuses
// the whole note.
bool kanji(const gco::dimension2* d) {
  for (int i = 0; d->text && i < d->ntext; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    for (int k = 0; t && t->stxt && k < t->nstxt; ++k) {
      if (!t->stxt[k]) continue;
      char name[sizeof t->stxt[k]->params.font_name + 1] = {};
      std::memcpy(name, t->stxt[k]->params.font_name, sizeof t->stxt[k]->params.font_name);
      if (std::strcmp(name, "KANJ") == 0 || std::strcmp(name, "KANK") == 0) return true;
    }
  }
  return false;
}

// A narrow character of a note; 130 becomes 91 unless it is the first after a wide run.
int note_char(int code, int font, const char* name, bool after_wide) {
  if (code == 130 && !after_wide) return 91;
  int j = 0;
  if (find_rezur_char_4x(4, &j, font, name, code) == 0) return j;
  return code >= 32 && code <= 126 ? code : 45;
}

struct note_writer {
  int gco_id;
  double c, s, z;
  int line = 1;
  const gco::stxt* previous = nullptr;

  int point(double x, double y) const {
    const double at[3] = {x, y, z};
    return dw_srec1056(1, at);
  }

  int sub_text(const gco::Gco_char_block2& text, const gco::stxt& st) {
    int font = 2;
    const char* name = "LEROY";
    char source_name[sizeof st.params.font_name + 1] = {};
    std::memcpy(source_name, st.params.font_name, sizeof st.params.font_name);
    rezur_font_of(st.params.font_id, source_name, &font, &name);
    const char hj = text.params.horiz_just;
    const int just = justification_code(hj);
    const double factor = hj == 'c' ? 0.5 : hj == 'r' ? 1.0 : 0.0;
    const int mirror = mirror_code(text.params.mirror);
    const int flag1 = text.params.proportional == 'n' ? 1 : 0;
    // The pitch word is what the reader gives back as the width.
    auto params = [&](int f) {
      return dw_text_params_4x(flag1, 0, f, just, mirror, st.params.height, 0.0, text.params.base_angle,
                               st.params.slant, st.params.width) != 0 ||
             dw_srec2464(st.params.line_spacing) != 0;
    };
    if (st.nline != line) {
      const gco::stxt& before = previous ? *previous : st;
      const double adv = previous ? layout_advance(previous) : 0.0;
      if (params(font) || point(before.origin.x + c * adv, before.origin.y + s * adv) != 0 ||
          write_chars({13}, gco_id) != 0)
        return -1;
      line = st.nline;
    }
    const int32_t* codes = nullptr;
    const int n = codes_of(&st, &codes);
    double before_runs = 0.0;
    bool after_wide = false;
    for (int k = 0; k < n;) {
      const bool run_narrow = narrow(codes[k]);
      std::vector<int> run;
      double run_adv = 0.0;
      for (; k < n && narrow(codes[k]) == run_narrow; ++k) {
        const bool first = run.empty();
        if (run_narrow) {
          run.push_back(note_char(codes[k], font, name, first && after_wide));
          run_adv += st.params.width * st.params.inter_char_spacing;
        } else {
          int j = 0;
          run.push_back(find_rezur_char_4x(4, &j, kFcsFont, "FCS", codes[k]) == 0 ? j
                        : codes[k] >= 32 && codes[k] <= 126 ? codes[k] : 45);
          run_adv += 2.0 * st.params.width * st.params.inter_char_spacing;
        }
      }
      // The layout left the origin at the left end, but a run's point is its justification point.
      // For 'c' a first run of advance 4 goes to 2, and a following run of advance 2 to 4 + 1 = 5.
      const double along = factor * run_adv + before_runs;
      if (params(run_narrow ? font : kFcsFont) ||
          point(st.origin.x + c * along, st.origin.y + s * along) != 0 ||
          write_chars(std::move(run), gco_id) != 0)
        return -1;
      before_runs += run_adv;
      after_wide = !run_narrow;
    }
    previous = &st;
    return 0;
  }
};

}  // namespace

int dw_text2_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  if (c4x_id) *c4x_id = 0;
  gco_slot* slot = entity_slot_4x(block, gco_id, count, GCO_DIMENSION2);
  if (!slot) return -1;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  if (kanji(d)) {
    progress_warn("Warning: Kanji font not supported in REZUR. Gco_id = %d not written.\n", gco_id);
    run_status.write_status = 1;  // an entity read and not written: the run does not confirm 0
    return 0;
  }
  dim2_element_lists lists;
  classify_dim2_record(d, &lists);
  if (dim2_layout_texts_4x(d, lists) != 0) return -1;
  const gco::Gco_char_block2* first =
      lists.simple_texts.empty() ? nullptr : d->text[lists.simple_texts[0]];
  const gco::stxt* first_sub = first && first->nstxt > 0 && first->stxt ? first->stxt[0] : nullptr;
  if (d->ntext <= 0 || !first || !first_sub) {
    progress_warn("Warning: Text gco id %d has no text. Ignored.\n", gco_id);
    run_status.write_status = 1;
    return 0;
  }
  dw_open_entity_4x();
  if (dw_realm_4x(gco_id, block, count) != 0 || dw_vis_4x(gco_id, block, count) != 0) return -1;
  // The first sub-text's colour stands for the whole note.
  int colour = first_sub->params.colour;
  map_rgb_to_rezur_colour(colour);
  if (dw_srec96(6, 1, &colour) != 0) return -1;
  const double a = first->params.base_angle, c = std::cos(a), s = std::sin(a);
  double width = 0.0;
  for (int k = 0; k < first->nstxt; ++k)
    if (first->stxt[k] && first->stxt[k]->nline == 1) width += layout_advance(first->stxt[k]);
  const char hj = first->params.horiz_just;
  const double shift = hj == 'l' ? 0.0 : hj == 'c' ? width / 2.0 : width;
  const double at[3] = {first_sub->origin.x + c * shift, first_sub->origin.y + s * shift, first->origin[2]};
  if (dw_srec1056(1, at) != 0) return -1;
  note_writer w{gco_id, c, s, first->origin[2]};
  for (int i : lists.simple_texts) {
    const gco::Gco_char_block2* t = d->text[i];
    for (int k = 0; t->stxt && k < t->nstxt; ++k)
      if (t->stxt[k] && w.sub_text(*t, *t->stxt[k]) != 0) return -1;
  }
  int matrix = 0;
  if (orientation_record_4x(&first->orient[0][0], &matrix) != 0) return -1;
  int id = 0;
  if (close_entity_tagged_4x(kTextKind, gco_id, block, count, matrix, &id) != 0) return -1;
  count_matrix_use_4x(matrix);
  if (c4x_id) *c4x_id = id;
  return 0;
}

}  // namespace rezur_write
