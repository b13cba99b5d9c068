/*
 * Checks the texts of a dimension record, repairs values in place and reports what it finds
 * through dim2_report. State passes between the steps in the dim2_check: counts and flags in ctx,
 * and one tparams entry per text. check_dim2_text_roles sets the dim_mode that check_dim2_tparams
 * reads, and the latter fills the characteristic and colour that check_dim2_texts works from.
 * check_dim2_texts in turn counts the line feeds that tell split_dim2_line_feeds which texts to
 * split, so the steps depend on running in that order. Record strings hold either UTF-8 or one
 * code per character, and the code branches on stxt_is_utf8 wherever that matters.
 */
#include "pmi/check/dim2_text_checks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "pmi/stroke/utf8_text.h"

namespace {

constexpr int kBlank = 32;

// Unicode code points, compared with a decoded UTF-8 character. Strings that are not UTF-8 are
// tested against the range 151 to 164 in get_stxt_characteristic instead.
const int kCharacteristics[] = {0x2197, 0x2220, 0x2312, 0x2313, 0x2316, 0x232D, 0x232F,
                                0x2330, 0x23CA, 0x23E4, 0x23E5, 0x25CB, 0x25CE, 0x2AFD};

// Tests each coordinate by itself and strictly, so a value equal to tol already counts as set.
bool near_zero(double x, double y, double tol) { return std::fabs(x) < tol && std::fabs(y) < tol; }

// Only a matrix whose nine elements all lie within 0.000001 of zero counts as not set; one larger
// element is enough to keep it.
bool orient_set(const double o[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(o[i][j]) > 0.000001) return true;
  return false;
}

void copy_orient(double to[3][3], const double from[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) to[i][j] = from[i][j];
}

// The sub-text's codes become the given ones; false (unchanged) when memory runs out.
bool set_codes(gco::stxt* s, const std::vector<int32_t>& codes) {
  return set_stxt_codes(s, static_cast<int>(codes.size()), codes.data()) == 0;
}

// Returns a copy, so the caller can go on to replace the codes of the same sub-text. A missing or
// empty string gives an empty vector.
std::vector<int32_t> codes_of(const gco::stxt* s) {
  if (!s->string || !s->string->gco_chars || s->string->nchars <= 0) return {};
  return std::vector<int32_t>(s->string->gco_chars, s->string->gco_chars + s->string->nchars);
}

// Joins the codes of the first sub-texts of all listed prefix texts in the first of them, in list
// order: lengths 2, 3 and 1 give 6 codes there. Further sub-texts of these texts take no part.
void merge_prefix_texts(dim2_check& c, const std::vector<int>& prefixes) {
  gco::dimension2* d = c.dim2;
  std::vector<int> len;
  int later = 0;
  for (size_t j = 0; j < prefixes.size(); ++j) {
    const gco::stxt* s = dim2_stxt_at(d->text[prefixes[j]], 0);
    len.push_back(s ? s->string->nchars : 0);
    // Only the later texts count here, because with nothing in them there is nothing to move.
    if (j > 0) later += len.back();
  }
  gco::stxt* target = dim2_stxt_at(d->text[prefixes[0]], 0);
  // With no sub-text to take them the later codes would be lost; nothing is merged.
  if (later == 0 || !target) return;
  std::vector<int32_t> merged = codes_of(target);
  for (size_t j = 1; j < prefixes.size(); ++j) {
    const gco::stxt* s = dim2_stxt_at(d->text[prefixes[j]], 0);
    if (!s) continue;
    const std::vector<int32_t> more = codes_of(s);
    merged.insert(merged.end(), more.begin(), more.end());
  }
  // The target is written before any source is blanked, so running out of memory here leaves every
  // text as it was.
  if (!set_codes(target, merged)) return;
  for (size_t j = 1; j < prefixes.size(); ++j) {
    gco::stxt* s = dim2_stxt_at(d->text[prefixes[j]], 0);
    // A source keeps one blank instead of being removed, so text indexes already stored in ctx
    // stay valid.
    if (s) set_codes(s, {kBlank});
  }
}

// The absolute-origin walk over the sub-texts of text t (its first sub-text absolute).
void check_absolute_origins(dim2_check& c, int t) {
  gco::dimension2* d = c.dim2;
  gco::Gco_char_block2* x = d->text[t];
  tparam& T = c.tparams[static_cast<size_t>(t)];
  const dim2_check_context& ctx = c.ctx;
  // The text's own origin and the sub-text origins are tracked apart: text_set for the former,
  // stxt_set for whether a sub-text with a usable origin has been met.
  bool text_set = !near_zero(x->origin[0], x->origin[1], 0.00001);
  bool stxt_set = true;
  double ox = 0.0, oy = 0.0;
  for (int s = 0; s < x->nstxt; ++s) {
    gco::stxt* st = x->stxt[s];
    const double sx = st->origin.x, sy = st->origin.y;
    bool check = false;
    if (s == 0) {
      ox = sx;
      oy = sy;
      if (near_zero(sx, sy, 0.00001)) {
        stxt_set = false;
        if (d->ntext > 1)
          dim2_report(c, "GCO_ID=%d, ABS ORIGIN, dim2->text[%d]->stxt[%d]->origin not set?? ", c.gco_id, t, 0);
      } else {
        check = true;
      }
    } else if (!stxt_set) {
      // The first sub-text had no origin, so the walk restarts from the first later one that has.
      // This can succeed only while the text's own origin is unset too; otherwise the branch for s
      // == 0 below has already zeroed all later origins.
      ox = sx;
      oy = sy;
      if (std::fabs(sx) > 0.00001 || std::fabs(sy) > 0.00001) {
        stxt_set = true;
        check = true;
      }
    } else {
      // A sub-text at zero is still checked, but with the corner gathered so far, since its own
      // origin does not enter the minimum.
      check = true;
      if (!near_zero(sx, sy, 0.00001)) {
        if (std::fabs(sx - ox) <= 0.0001 && std::fabs(sy - oy) <= 0.0001)
          dim2_report(c,
                      "GCO_ID=%d, ABS ORIGIN - no change, Overwrite of dim2->text[%d]->stxt[%d]->origin "
                      "and prev stxt",
                      c.gco_id, t, s);
        // Each axis takes its own minimum, giving the lower left corner of the origins met: (5, 2)
        // and (3, 4) give (3, 2), a point that neither sub-text has.
        ox = std::min(ox, sx);
        oy = std::min(oy, sy);
      }
    }
    if (check) {
      // An unset text origin takes the gathered corner. A set one gives way only when the extents
      // box is known, the origin lies outside it and the corner lies inside; with both outside it
      // is kept and reported as an error.
      if (!text_set) {
        x->origin[0] = ox;
        x->origin[1] = oy;
        text_set = true;
        dim2_report(c, "GCO_ID=%d, dim2->text[%d]->origin not set", c.gco_id, t);
      } else if (ctx.dim_extents_found) {
        const bool text_in = x->origin[0] >= ctx.box_min[0] && x->origin[0] <= ctx.box_max[0] &&
                             x->origin[1] >= ctx.box_min[1] && x->origin[1] <= ctx.box_max[1];
        const bool point_in = ox >= ctx.box_min[0] && ox <= ctx.box_max[0] && oy >= ctx.box_min[1] &&
                              oy <= ctx.box_max[1];
        if (text_in) {
        } else if (point_in) {
          x->origin[0] = ox;
          x->origin[1] = oy;
          dim2_report(c, "GCO_ID=%d, dim2->text[%d]->origin outside dim extents box??", c.gco_id, t);
        } else {
          dim2_report(c,
                      "GCO_ID=%d, (ERROR) dim2->text[%d]->origin and stxt[%d]->origin BOTH outside dim "
                      "extents box??",
                      c.gco_id, t, s);
        }
      }
      T.origin[0] = x->origin[0];
      T.origin[1] = x->origin[1];
      continue;
    }
    if (d->ntext > 1)
      progress_debug("ERROR_XXX: (gco id=%d), dim2->text[%d], abs subtext origins not set\n", c.gco_id, t);
    // With neither a text origin nor a sub-text origin to go by, the sub-text stays as it is. With
    // a text origin, it becomes relative with a zero offset from it.
    if (!text_set) continue;
    st->origin.x = 0.0;
    st->origin.y = 0.0;
    st->origin_in_use = 0;
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->origin_in_use changed to REL", c.gco_id, t, s);
    // All later sub-texts turn relative together with the first. The following passes then read
    // zeros, so stxt_set stays false and they end in this branch as well.
    if (s == 0) {
      for (int k = 1; k < x->nstxt; ++k) {
        x->stxt[k]->origin.x = 0.0;
        x->stxt[k]->origin.y = 0.0;
        x->stxt[k]->origin_in_use = 0;
      }
    }
  }
}

// Sorts the sub-texts by line, then renumbers them so that each line equals the one before or
// follows it directly. Must run before check_text_consistency, which takes the first and last
// lines as the text's range.
void check_text_lines(dim2_check& c, int t) {
  gco::Gco_char_block2* x = c.dim2->text[t];
  const tparam& T = c.tparams[static_cast<size_t>(t)];
  const int n = x->nstxt;
  // Order: each sub-text that comes before the line of the one ahead of it moves back
  // one place at a time, which is what a walk that restarts after every exchange does.
  if (T.characteristic == 0) {
    int s = 1;
    while (s < n) {
      if (x->stxt[s]->nline < x->stxt[s - 1]->nline) {
        dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->nline < prev stxt (should be in ascending order)",
                    c.gco_id, t, s);
        std::swap(x->stxt[s], x->stxt[s - 1]);
        // Stepping back compares the moved sub-text with its new neighbour; the floor of 1 keeps s
        // - 1 a valid index.
        s = std::max(1, s - 1);
      } else {
        ++s;
      }
    }
  }
  bool zero_met = false;
  int prev = 0;
  for (int s = 0; s < n; ++s) {
    gco::stxt* st = x->stxt[s];
    if (s > 0 && zero_met) st->nline = dim2_next_line(st->nline);
    if (st->nline == 0) {
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->nline = 0, setting to 1", c.gco_id, t, s);
      st->nline = 1;
      zero_met = true;
    }
    if (s == 0) {
      prev = st->nline;
      continue;
    }
    if (st->nline == prev || st->nline == dim2_next_line(prev)) {
      prev = st->nline;
      continue;
    }
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->nline not consecutive with prev stxt[%d]", c.gco_id,
                t, s, s - 1);
    if (st->nline > dim2_next_line(prev)) {
      st->nline = dim2_next_line(prev);
      prev = st->nline;
    }
  }
}

// Compares every sub-text with the first for line and origin mode, and with the colour in tparams.
// That colour comes from the last sub-text check_stxt_params read for the text. Needs at least one
// sub-text, which check_dim2_texts ensures.
void check_text_consistency(dim2_check& c, int t) {
  gco::Gco_char_block2* x = c.dim2->text[t];
  gco::stxt* s0 = x->stxt[0];
  const int first = s0->nline;
  const int mode = s0->origin_in_use;
  int last = first;
  if (t > 0 && s0->params.colour != c.tparams[0].colour) {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->colour change from text[0]??", c.gco_id, t, 0);
    s0->params.colour = c.tparams[0].colour;
  }
  const int colour = c.tparams[static_cast<size_t>(t)].colour;
  for (int s = 1; s < x->nstxt; ++s) {
    gco::stxt* st = x->stxt[s];
    last = st->nline;
    if (last < first) {
      st->nline = last = first;
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->nline < previous", c.gco_id, t, s);
    }
    if (st->origin_in_use != mode)
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->origin_in_use change", c.gco_id, t, s);
    if (st->params.colour != colour) {
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->colour change from prev??", c.gco_id, t, s);
      st->params.colour = colour;
    }
  }
  // With several sub-texts nlines is set to the span from the first line to the last sub-text's
  // line. A single sub-text beyond nlines is reported and nothing is changed.
  if (x->nstxt > 1) {
    const int n = dim2_line_span(first, last);
    if (n != x->nlines) {
      x->nlines = n;
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[]->nline inconsistent with nlines", c.gco_id, t);
    }
  } else if (first > x->nlines) {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[0]->nline inconsistent with nlines", c.gco_id, t);
  }
}

void check_character_codes(dim2_check& c, int t) {
  gco::Gco_char_block2* x = c.dim2->text[t];
  tparam& T = c.tparams[static_cast<size_t>(t)];
  for (int s = 0; s < x->nstxt; ++s) {
    gco::stxt* st = x->stxt[s];
    if (stxt_is_utf8(st)) continue;
    for (int i = 0; i < st->string->nchars; ++i) {
      int32_t& code = st->string->gco_chars[i];
      if (code < 0) {
        // A negative code is a byte that was read as signed; adding 256 gives its unsigned value,
        // so -80 becomes 176. This comes first so that the line feed test sees the corrected code.
        code += 256;
        dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->string->gco_chars[%d] < 0", c.gco_id, t, s, i);
      }
      if (code == 10 || code == 13) {
        // These two counts steer split_dim2_line_feeds: nl_total decides whether it runs at all,
        // nl_char which texts it splits.
        ++T.nl_char;
        ++c.ctx.nl_total;
      }
    }
  }
}

}  // namespace

// Returns the code point itself, or 0 for null bytes, a failed decoding or a character outside the
// table; 0 is not in the table, so it can stand for "none".
int utf8_is_gdt_characteristic(const unsigned char* bytes, int length) {
  int code = 0;
  if (!bytes || utf8_to_unicode(bytes, length, &code) != 0) return 0;
  for (int k : kCharacteristics)
    if (code == k) return code;
  return 0;
}

// Counts characters, not stored codes: a UTF-8 string of one three-byte and one single-byte
// character has nchars 4 and gives 2. Null or empty input gives 0.
int count_stxt_chars(int gco_id, gco::dimension2* d, int t, int s) {
  const gco::stxt* st = dim2_stxt_at(dim2_text_at(d, t), s);
  if (!st || !st->string || st->string->nchars <= 0) return 0;
  if (!stxt_is_utf8(st)) return st->string->nchars;
  const std::string bytes = stxt_utf8_bytes(st);
  const int n = static_cast<int>(bytes.size());
  if (n != st->string->nchars)
    progress_debug("ERROR_???: (gco id=%d), dim2->text[%d]->stxt[%d]->nchars mis-match (%d %d)\n", gco_id, t, s,
                   n, st->string->nchars);
  int count = 0;
  // Advances by the length each lead byte announces. A sequence cut off at the end still counts as
  // one character, because pos then passes n and the loop stops.
  for (int pos = 0; pos < n; ++count) pos += utf8_sequence_length(static_cast<unsigned char>(bytes[pos]));
  return count;
}

// The result is a Unicode code point for UTF-8 and a code from 151 to 164 otherwise, so callers
// should test it against 0 rather than compare values across encodings.
int get_stxt_characteristic(int, gco::dimension2* d, int t, int s) {
  gco::Gco_char_block2* x = dim2_text_at(d, t);
  const gco::stxt* st = dim2_stxt_at(x, s);
  if (!st || !st->string || st->string->nchars <= 0) return 0;
  if (stxt_is_utf8(st)) {
    const std::string bytes = stxt_utf8_bytes(st);
    // A UTF-8 characteristic has to stand in a short sub-text of its own, at most three bytes,
    // beside at least one other sub-text; longer strings are ordinary text even when they begin
    // with such a symbol.
    if (bytes.empty() || bytes.size() > 3 || x->nstxt <= 1) return 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const int len = utf8_sequence_length(b[0]);
    // Keeps the decoder from reading past the end when the lead byte announces more bytes than
    // there are.
    if (len > static_cast<int>(bytes.size())) return 0;
    return utf8_is_gdt_characteristic(b, len);
  }
  int found = 0;
  for (int i = 0; i < st->string->nchars; ++i) {
    const int code = st->string->gco_chars[i];
    // The last match wins: codes 151 and 160 in one string give 160.
    if (code >= 151 && code <= 164) found = code;
  }
  return found;
}

// Copies the sub-text's parameters into the text's entry and repairs both sides together. Each
// call overwrites the entry, so after several sub-texts it describes the last one read.
int check_stxt_params(dim2_check& c, int t, int s) {
  gco::stxt* S = dim2_stxt_at(dim2_text_at(c.dim2, t), s);
  if (!S || t < 0 || static_cast<size_t>(t) >= c.tparams.size()) return 0;
  std::vector<tparam>& tp = c.tparams;
  tparam& T = tp[static_cast<size_t>(t)];
  gco::stxt_params& p = S->params;
  T.height = p.height;
  T.width = p.width;
  T.line_spacing = p.line_spacing;
  // Values outside 1.0 to 1.7 are replaced before the entry takes its copy. Exactly 1.0 passes
  // here but fails the stricter test further down, which also makes it 1.3.
  if (p.inter_char_spacing < 1.0 || p.inter_char_spacing > 1.7) p.inter_char_spacing = 1.3;
  T.inter_char_spacing = p.inter_char_spacing;
  T.colour = p.colour;
  // The bounded length allows for a name that fills its array without a terminator; the report
  // prints a terminated copy for the same reason.
  const size_t name_len = strnlen(p.font_name, sizeof p.font_name);
  if (name_len > 15) {
    const std::string name(p.font_name, name_len);
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->params.font_name(%s) - invalid length (max=16)", c.gco_id,
                t, s, name.c_str());
    p.font_name[15] = '\0';
  }
  if (S->frame) ++T.stxt_frame;
  // Finds the first earlier text without an open error as donor for height and width. Text 0 has
  // no donor, so its bad value stays and err_stxt remains raised.
  auto earlier = [&]() -> const tparam* {
    for (int i = 0; i < t; ++i)
      if (tp[static_cast<size_t>(i)].err_stxt == 0) return &tp[static_cast<size_t>(i)];
    return nullptr;
  };
  if (T.height < 0.000001) {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d] - invalid height (%f)", c.gco_id, t, s, T.height);
    ++T.err_stxt;
    if (const tparam* e = earlier()) {
      T.height = p.height = e->height;
      --T.err_stxt;
    }
  }
  if (T.width < 0.000001) {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d] - invalid width (%f)", c.gco_id, t, s, T.width);
    ++T.err_stxt;
    if (const tparam* e = earlier()) {
      T.width = p.width = e->width;
      --T.err_stxt;
    }
  }
  if (T.line_spacing <= 1.0) {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d] - invalid line_spacing (%f)", c.gco_id, t, s,
                T.line_spacing);
    // A spacing between 0 and 1 is taken as the extra beyond one line, so 0.3 becomes 1.3. Zero,
    // negative values and exactly 1.0 become 1.5.
    const double v = T.line_spacing > 0.0 && T.line_spacing < 1.0 ? T.line_spacing + 1.0 : 1.5;
    T.line_spacing = p.line_spacing = v;
  }
  if (T.inter_char_spacing <= 1.0) {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d] - invalid inter_char_spacing (%f)", c.gco_id, t, s,
                T.inter_char_spacing);
    const double v =
        T.inter_char_spacing > 0.0 && T.inter_char_spacing < 1.0 ? T.inter_char_spacing + 1.0 : 1.3;
    T.inter_char_spacing = p.inter_char_spacing = v;
  }
  return 0;
}

// Texts must be passed in ascending order: later ones borrow missing settings from earlier entries
// and take their base angle from text 0.
int check_text_params(dim2_check& c, int a) {
  gco::dimension2* d = c.dim2;
  gco::Gco_char_block2* X = dim2_text_at(d, a);
  if (!X || static_cast<size_t>(a) >= c.tparams.size()) return 0;
  std::vector<tparam>& tp = c.tparams;
  tparam& T = tp[static_cast<size_t>(a)];
  gco::char_block2_params& p = X->params;
  T.justification = p.justification;
  T.vjustification = p.vjustification;
  T.horiz_just = p.horiz_just;
  T.proportional = p.proportional;
  T.mirror = p.mirror;
  T.direction = p.direction;
  T.base_angle = p.base_angle;
  // A frame of type -1 without graphics is an empty shell and is not counted, unless the text
  // holds a characteristic.
  if (X->frame && !(X->frame->type == -1 && (X->frame->ngraphics <= 0 || !X->frame->graphics) &&
                    T.characteristic == 0))
    ++T.text_frame;

  // Pairs a parameter in the record with its copy in the entry, so that one loop can repair both
  // for all six settings.
  struct field {
    const char* name;
    char gco::char_block2_params::*in_text;
    char tparam::*in_entry;
    char fallback;
  };
  const field fields[] = {
      {"justification", &gco::char_block2_params::justification, &tparam::justification, 'l'},
      {"vjustification", &gco::char_block2_params::vjustification, &tparam::vjustification, 'b'},
      {"horiz_just", &gco::char_block2_params::horiz_just, &tparam::horiz_just, 'l'},
      {"proportional", &gco::char_block2_params::proportional, &tparam::proportional, 'n'},
      {"mirror", &gco::char_block2_params::mirror, &tparam::mirror, 'n'},
      {"direction", &gco::char_block2_params::direction, &tparam::direction, 'l'},
  };
  for (const field& f : fields) {
    // Only a zero character counts as invalid; any other value passes unchanged.
    if (p.*f.in_text != 0) continue;
    dim2_report(c, "GCO_ID=%d, dim2->text[%d] - invalid %s (%d, '%c')", c.gco_id, a, f.name, 0, 0);
    if (a == 0) {
      p.*f.in_text = T.*f.in_entry = f.fallback;
      continue;
    }
    ++T.err_text;
    // Takes the value from the first earlier text without an open err_text. The count raised just
    // above is then taken back, leaving this text usable as a donor itself.
    for (int i = 0; i < a; ++i) {
      if (tp[static_cast<size_t>(i)].err_text != 0) continue;
      p.*f.in_text = T.*f.in_entry = tp[static_cast<size_t>(i)].*f.in_entry;
      --T.err_text;
      break;
    }
  }

  if (d->dim_type == 14 && a == 0) {
    if (X->nstxt == 7 && std::fabs(p.base_angle) > 0.000001)
      dim2_report(c, "GCO_ID=%d, dim2->text[%d] - Roughness dim2_type base_angle (%f) != 0.0 ??", c.gco_id, 0,
                  p.base_angle);
    return 0;
  }
  // Text 0's angle may just have been derived from a dimension line below, so this also carries
  // the derived angle to the other texts.
  if (a > 0) {
    const double a0 = tp[0].base_angle;
    if (std::fabs(p.base_angle - a0) > 0.000001) {
      dim2_report(c, "GCO_ID=%d, dim2->text[%d] - base_angle (%f) differs from text[0] (%f)", c.gco_id, a,
                  p.base_angle, a0);
      p.base_angle = T.base_angle = a0;
    }
    return 0;
  }
  const int dt = d->dim_type;
  const bool linear_kind = dt == 0 || dt == 1 || dt == 2 || dt == 3 || dt == 8;
  if (!linear_kind || (X->text_orientation != 1 && X->text_orientation != 2)) return 0;
  if (X->orientation_relative_to != 3) {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d] - Orientation_relative_to = %d, resetting to dim_line", c.gco_id, 0,
                X->orientation_relative_to);
    X->orientation_relative_to = 3;
  }
  // An angle is derived only where nothing else supplies one: the stored angle is zero, the record
  // is not rotated and no extents were found.
  if (std::fabs(p.base_angle) >= 0.00001 || c.ctx.rotated || c.ctx.dim_extents_found) return 0;
  const double quarter = X->text_orientation == 2 ? 1.5708 : 0.0;
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    if (!g || g->sub_type != 0 || (g->type != 0 && g->type != 2)) continue;
    const double dx = g->dim_graphics.dim_line.end.x - g->dim_graphics.dim_line.start.x;
    const double dy = g->dim_graphics.dim_line.end.y - g->dim_graphics.dim_line.start.y;
    double angle;
    // atan of the slope stays within a quarter turn of zero, so swapping a line's ends gives the
    // same angle. For dx = 10 and dy = 10 it is 0.7854, or 2.3562 with the quarter turn of
    // text_orientation 2. A leader of no length has no direction and is skipped.
    if (std::fabs(dx) >= 0.00001)
      angle = std::atan(dy / dx);
    else if (g->type == 0 || std::fabs(dy) > 0.00001)
      angle = 1.5708;
    else
      continue;
    angle += quarter;
    // The loop goes on after a match, so the last line or leader that qualifies sets the angle.
    p.base_angle = T.base_angle = angle;
    c.ctx.base_angle_from_lines = 1;
    if (g->type == 0)
      dim2_report(c, "GCO_ID=%d, dim2->text[%d], dim line (graphics %d) is at angle %f", c.gco_id, 0, i, angle);
    else
      dim2_report(c, "GCO_ID=%d, dim2->text[%d], dim leader (graphics %d) is at angle %f", c.gco_id, 0, i, angle);
  }
  return 0;
}

int split_stxt_at_newlines(dim2_check& c, int t) {
  gco::Gco_char_block2* x = dim2_text_at(c.dim2, t);
  if (!x) return 0;
  for (int j = 0; j < x->nstxt; ++j) {
    gco::stxt* st = x->stxt[j];
    if (stxt_is_utf8(st)) continue;
    const std::vector<int32_t> codes = codes_of(st);
    const auto lf = std::find_if(codes.begin(), codes.end(), [](int32_t k) { return k == 10 || k == 13; });
    if (lf == codes.end()) continue;
    std::vector<int32_t> before(codes.begin(), lf), after(lf + 1, codes.end());
    // The feed itself is dropped. An empty side gets a blank so that no sub-text ends up without
    // characters; two feeds in a row therefore leave a blank line.
    if (before.empty()) before.push_back(kBlank);
    if (after.empty()) after.push_back(kBlank);
    gco::stxt* next = copy_dim2_text(st);
    gco::stxt** grown = new (std::nothrow) gco::stxt*[static_cast<size_t>(x->nstxt) + 1];
    // The existing sub-text is changed last, after every allocation has succeeded, so a failure
    // leaves it whole. Splits already made in this text remain.
    if (!next || !grown || !set_codes(next, after) || !set_codes(st, before)) {
      free_dim2_stxt(&next);
      delete[] grown;
      progress_error("ERROR : no memory to split dim2 id %d text %d at its line feeds\n", c.gco_id, t);
      return 0;
    }
    for (int k = 0; k <= j; ++k) grown[k] = x->stxt[k];
    grown[j + 1] = next;
    // Sub-texts behind the split move down one line, including those that shared the line, since
    // they continue the part after the feed.
    for (int k = j + 1; k < x->nstxt; ++k) {
      grown[k + 1] = x->stxt[k];
      grown[k + 1]->nline = dim2_next_line(grown[k + 1]->nline);
    }
    next->nline = dim2_next_line(st->nline);
    // Only the pointer array is released; the sub-texts themselves live on in grown.
    delete[] x->stxt;
    x->stxt = grown;
    ++x->nstxt;
    x->nlines = dim2_next_line(x->nlines);
  }
  return 0;
}

// Records for each role the index of the last text that has it and how many there are. Other
// dimension types return early and leave ctx, including dim_mode, untouched.
void check_dim2_text_roles(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  const int dt = d->dim_type;
  if (dt != 0 && dt != 1 && dt != 2 && dt != 10) return;
  dim2_check_context& x = c.ctx;
  x.dim_mode = 1;
  std::vector<int> prefixes;
  for (int k = 0; k < d->ntext; ++k) {
    const gco::Gco_char_block2* text = d->text[k];
    const int tt = text->text_type;
    if ((tt == 1 || tt == 11) && text->nstxt >= 1) {
      x.use_val = k;
      ++x.nvalue;
      ++x.counted;
    }
    if (tt == 0 && text->nstxt >= 1) {
      x.simple = k;
      ++x.nsimple;
      ++x.counted;
    }
    if (tt == 4 || tt == 6) {
      x.prefix = k;
      ++x.nprefix;
      // At most four prefix texts are merged, while nprefix counts them all.
      if (prefixes.size() < 4) prefixes.push_back(k);
    }
    if (tt == 5 || tt == 7) {
      x.suffix = k;
      ++x.nsuffix;
    }
    if (tt == 2 || tt == 3) {
      x.tolerance = k;
      ++x.ntolerance;
      x.tol_flags += tt == 2 ? 1 : 2;
    }
    if (tt == 9) {
      x.above = k;
      ++x.nabove;
      ++x.counted;
    }
    if (tt == 10) {
      x.below = k;
      ++x.nbelow;
      ++x.counted;
    }
  }
  if (prefixes.size() > 1) merge_prefix_texts(c, prefixes);

  const gco::dim2_value_block* fv = d->appearance ? d->appearance->first_value : nullptr;
  // With no tolerance text of its own, a shown tolerance of type 1 to 4 is taken to be part of the
  // value text, and is flagged as if a text of type 2 had been found.
  if (x.tol_flags == 0 && fv && fv->tolerance_show == 'y' && fv->tolerance_type >= 1 && fv->tolerance_type <= 4) {
    dim2_report(c, "GCO_ID=%d, - tolerance type is LIMIT type - assume in value", c.gco_id);
    x.tol_flags = 1;
  }
  if (x.use_val < 0) {
    dim2_report(c, "GCO_ID=%d, - ONE dim2->text[]->text_type should always be set to VALUE for a true dim",
                c.gco_id);
    // A missing value text is replaced by the last simple text, or by text 0 when there is none,
    // and its type is changed to match. The counts keep what the loop found. Needs at least one
    // text.
    if (x.simple < 0) x.simple = 0;
    x.use_val = x.simple;
    gco::Gco_char_block2* v = d->text[x.use_val];
    v->text_type = 1;
    const gco::stxt* s0 = dim2_stxt_at(v, 0);
    // An absolute first sub-text carries the real position; otherwise the text's own origin does.
    const double px = s0 && s0->origin_in_use == 1 ? s0->origin.x : v->origin[0];
    const double py = s0 && s0->origin_in_use == 1 ? s0->origin.y : v->origin[1];
    if (near_zero(px, py, 0.00001))
      dim2_report(c, "GCO_ID=%d, - No origin set for dim->text[%d] - dim value", c.gco_id, x.use_val);
  }
}

// Rebuilds the entries from nothing, text by text in ascending order, because the parameter checks
// look back at entries already filled. The tolerance settings are examined for text 0 of a true
// dimension only.
void check_dim2_tparams(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  c.tparams.clear();
  for (int k = 0; k < d->ntext; ++k) {
    init_tparam(c.tparams, k);
    const gco::Gco_char_block2* x = d->text[k];
    if (k == 0 && c.ctx.dim_mode == 1) {
      tparam& T = c.tparams[0];
      if (d->nvals > 0)
        T.tol_val = 1;
      else
        dim2_report(c, "GCO_ID=%d, dim2->nvals = 0 (should always be set for a true dim)", c.gco_id);
      gco::dim2_value_block* fv = d->appearance ? d->appearance->first_value : nullptr;
      if (!fv) {
        dim2_report(c, "GCO_ID=%d, dim2->dim_type = %d, has NO appearance->first_value structure", c.gco_id,
                    d->dim_type);
      } else {
        T.tol_show = fv->tolerance_show;
        if (T.tol_show == 'y' && T.tol_val == 0)
          dim2_report(c, "GCO_ID=%d, dim2->dim_type = %d, tolerance_show=y, but no tol_values", c.gco_id,
                      d->dim_type);
        if (T.tol_show != 'y' && T.tol_show != 'n') {
          dim2_report(c, "GCO_ID=%d, dim2->dim_type = %d, tolerance_show '%d' invalid", c.gco_id, d->dim_type,
                      T.tol_show);
          // An invalid flag is turned on only when there are values to show.
          if (T.tol_val == 1) fv->tolerance_show = T.tol_show = 'y';
        }
        if (T.tol_show == 'y' && T.tol_val == 1) {
          T.tol_type = fv->tolerance_type;
          if (T.tol_type < 1 || T.tol_type > 15) {
            dim2_report(c, "GCO_ID=%d, dim2->dim_type = %d, tolerance_type=%d (invalid type)", c.gco_id,
                        d->dim_type, T.tol_type);
            fv->tolerance_type = T.tol_type = 5;
          }
        }
      }
    }
    tparam& T = c.tparams[static_cast<size_t>(k)];
    if (x->nstxt == 0) {
      T.is_stxt = 0;
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->nstxt = 0", c.gco_id, k);
    } else {
      T.is_stxt = 1;
      T.tot_chars += x->stxt[0]->string->nchars;
      T.tot_chars_actual += count_stxt_chars(c.gco_id, d, k, 0);
      // Only the first sub-text decides. This has to be set before check_text_params, whose frame
      // count depends on it.
      T.characteristic = get_stxt_characteristic(c.gco_id, d, k, 0);
      check_stxt_params(c, k, 0);
      // An error still open here means no earlier text could supply the value. The other sub-texts
      // are then not read, so the character totals cover the first one only.
      if (T.err_stxt != 0 && x->nstxt > 1) {
        dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[0]->param errors - check stxt[1...]", c.gco_id, k);
      } else {
        for (int s = 1; s < x->nstxt; ++s) {
          T.tot_chars += x->stxt[s]->string->nchars;
          T.tot_chars_actual += count_stxt_chars(c.gco_id, d, k, s);
          check_stxt_params(c, k, s);
        }
      }
    }
    T.err_stxt = 0;
    check_text_params(c, k);
  }
}

void check_dim2_line_counts(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  for (int t = 0; t < d->ntext; ++t) {
    gco::Gco_char_block2* x = d->text[t];
    if (x->nlines == 0) {
      x->nlines = 1;
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->nlines = 0, changed to 1", c.gco_id, t);
    }
    for (int s = 0; s < x->nstxt; ++s) {
      gco::stxt* st = x->stxt[s];
      if (st->nline == 0) {
        st->nline = 1;
        dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->nline = 0, changed to 1", c.gco_id, t, s);
      }
      if (st->nline > x->nlines) {
        dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d]->nline (%d) inconsistent with nlines (%d)", c.gco_id,
                    t, s, st->nline, x->nlines);
        x->nlines = st->nline;
      }
    }
  }
}

// Needs at least one text, since text 0's orientation is read before the loop. Texts without
// sub-texts are passed over.
void check_dim2_texts(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  // Lets the helpers index tparams by text number even when fewer entries were filled.
  if (c.tparams.size() < static_cast<size_t>(d->ntext)) c.tparams.resize(static_cast<size_t>(d->ntext));
  bool text0_set = orient_set(d->text[0]->orient);
  for (int t = 0; t < d->ntext; ++t) {
    gco::Gco_char_block2* x = d->text[t];
    if (x->nstxt <= 0) continue;
    if (t == 0) {
      if (!text0_set) dim2_report(c, "GCO_ID=%d, dim2->text[%d]->orient not set", c.gco_id, 0);
    } else if (!orient_set(x->orient)) {
      if (text0_set) copy_orient(x->orient, d->text[0]->orient);
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->orient not set", c.gco_id, t);
    } else if (!text0_set) {
      // The first orientation found is handed back to all texts before it, text 0 included; later
      // unset texts then copy it from text 0. If only text 2 has one, texts 0 and 1 get it here
      // and text 3 on its own pass.
      for (int k = 0; k < t; ++k) copy_orient(d->text[k]->orient, x->orient);
      dim2_report(c, "GCO_ID=%d, dim2->text[0]->orient not set", c.gco_id);
      text0_set = true;
    }
    check_text_lines(c, t);
    check_text_consistency(c, t);
    tparam& T = c.tparams[static_cast<size_t>(t)];
    // Done first because check_absolute_origins may move the text's origin and then updates x and
    // y in the entry itself.
    for (int i = 0; i < 3; ++i) T.origin[i] = x->origin[i];
    if (x->stxt[0]->origin_in_use == 1) check_absolute_origins(c, t);
    check_character_codes(c, t);
  }
}

// Runs after every text has been checked, because splitting changes the number of sub-texts and
// their lines. The size test guards against texts without an entry.
void split_dim2_line_feeds(dim2_check& c) {
  if (c.ctx.nl_total == 0) return;
  for (int t = 0; t < c.dim2->ntext && static_cast<size_t>(t) < c.tparams.size(); ++t)
    if (c.tparams[static_cast<size_t>(t)].nl_char != 0) split_stxt_at_newlines(c, t);
}
