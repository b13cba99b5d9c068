/*
 * Turns the characters of one sub-text into line segments by stroking each as a small note of its
 * own. One walk serves both drawing and measuring: it picks the font, decodes the string into
 * bytes, strokes a character at the pen, shifts it if it sits too close to its predecessor, widens
 * the caller's box and advances the pen along the base line. Only the drawing call passes an
 * output annotation, so measuring leaves no graphics behind. The caller has to initialise the four
 * box values, because they are only compared and widened here.
 */
#include "pmi/stroke/stroke_stxt.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/char_codes.h"
#include "gco/records/dimension2.h"
#include "pmi/stroke/pmi_records.h"
#include "pmi/stroke/stroke_fonts.h"
#include "pmi/stroke/utf8_text.h"

namespace {

// Moves of one character that still overlaps its predecessor, in the measuring walk.
constexpr int kMaxFitMoves = 16;

// These defaults survive where the source offers nothing better: without a first graphic, line
// font 1 and line width -1 stay, and only colour and density come from the sub-text.
struct line_style {
  char visible = 'y';
  int colour = 0, line_font = 1, line_density = 0;
  double line_width = -1.0;
};

struct segment {
  double x0, y0, x1, y1;
};

// One stroked character in the text's plane.
struct stroked_char {
  std::vector<segment> segments;
  // Zero means that nothing was drawn; the box below then holds no measurement and must not be
  // used.
  int npoints = 0;
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};

struct walk_context {
  const gco::Gco_char_block2* text = nullptr;
  const gco::stxt* sub = nullptr;
  // Begins as the sub-text's font id; -2 is replaced by the font it resolves to before the first
  // character is stroked.
  int font = 0;
  double angle = 0.0;
  double X[3], Y[3], Z[3];  // rows of the text's orient
  int measure_only = 0;
};

// Appends one line graphic per segment. The pointer array is reallocated but the existing graphics
// stay where they are, so pointers to them remain valid while a saved out->graphics does not. The
// new graphics belong to out.
void append_graphics(gco::dimension2* out, const std::vector<segment>& segments, const line_style& style) {
  if (segments.empty()) return;
  const int add = static_cast<int>(segments.size());
  if (out->ngraphics > 0)
    progress_debug("INFO : Reallocing for ngraphics=%d (%d + %d)\n", out->ngraphics + add, out->ngraphics, add);
  else
    progress_debug("INFO : Mallocing for ngraphics=%d\n", add);
  gco::graphics** grown = new gco::graphics*[out->ngraphics + add];
  for (int i = 0; i < out->ngraphics; ++i) grown[i] = out->graphics[i];
  for (int i = 0; i < add; ++i) {
    gco::graphics* g = new gco::graphics();
    g->type = 12;
    g->sub_type = 0;
    g->dim_graphics.dim_line.start = {segments[i].x0, segments[i].y0};
    g->dim_graphics.dim_line.end = {segments[i].x1, segments[i].y1};
    g->visible = style.visible;
    g->colour = style.colour;
    g->line_font = style.line_font;
    g->line_density = style.line_density;
    g->line_width = style.line_width;
    grown[out->ngraphics + i] = g;
  }
  delete[] out->graphics;
  out->graphics = grown;
  out->ngraphics += add;
  progress_debug("INFO : igra = %d\n", out->ngraphics);
}

// Strokes one character's text with its note at the pen and maps the polylines back into
// the text's plane through the columns of orient.
stroked_char stroke_char(const walk_context& c, const std::string& note_text, const double pen[3]) {
  stroked_char r;
  const gco::stxt* s = c.sub;
  progress_debug("INFO : Origin for str '%s' is (%f %f)\n", note_text.c_str(), pen[0], pen[1]);
  double point[3];
  // The pen is kept in the text's plane, whereas the note needs a point in space, so the pen
  // coordinates are combined with the three orient rows first.
  combine_axes(pen[0], pen[1], pen[2], c.X, c.Y, c.Z, &point[0], &point[1], &point[2]);
  double X[3], Y[3], Z[3];
  std::memcpy(X, c.X, sizeof X);
  std::memcpy(Y, c.Y, sizeof Y);
  std::memcpy(Z, c.Z, sizeof Z);
  // The rotation works on copies, since the context's axes are used again for the next character.
  if (std::fabs(c.angle) > 1e-5) {
    rotate_axes_by_angle(X, Y, Z, c.angle);
    progress_debug("INFO : Rotate vec (base_angle %f) = :\n", c.angle);
    for (const double* v : {X, Y, Z}) progress_debug("     : %f %f %f\n", v[0], v[1], v[2]);
  }
  note_axes_builder builder;
  PMIAttrNote note;
  build_note_axes(&builder, point, X, Y, &note);
  note.text = note_text.c_str();
  note.alignment = -1;
  int rgb[3];
  util_unpack_rgb(s->params.colour, rgb);
  // The components are written in reverse order: unpacked values 0x11, 0x22, 0x33 give
  // "0x00332211".
  std::snprintf(note.colour_text, sizeof note.colour_text, "0x00%02X%02X%02X", rgb[2] & 0xFF, rgb[1] & 0xFF,
                rgb[0] & 0xFF);
  note.settings.char_height = static_cast<float>(s->params.height);
  // The width is passed as a ratio to the height, so width 3 and height 4 give 0.75; a zero height
  // gives 0 instead of a division by zero.
  note.settings.width_factor = s->params.height != 0.0 ? static_cast<float>(s->params.width / s->params.height) : 0.0f;
  note.settings.line_spacing_factor = 1.4f;
  note.settings.engine_code = 5;
  PMIAttrGeneric* gen = nullptr;
  stroke_note(&note, nullptr, 0, &gen, c.font);
  if (gen && gen->ends && gen->coords && gen->nends > 0) {
    const int per_point = gen->coords_per_point;
    const int total = gen->ends[gen->nends - 1];
    progress_debug("There are %d stroked points\n", total);
    const double(*orient)[3] = c.text->orient;
    int first = 1;
    // Each pair of neighbouring entries in ends bounds one polyline. With ends 0, 3, 5 the points
    // 0 to 2 and 3 to 4 form two polylines, which yield two segments and one segment.
    for (int i = 1; i < gen->nends; ++i) {
      const int from = gen->ends[i - 1] < 0 ? 0 : gen->ends[i - 1];
      const int to = gen->ends[i] > total ? total : gen->ends[i];
      double prev[2] = {0, 0};
      for (int k = from; k < to; ++k) {
        const float* q = gen->coords + static_cast<size_t>(k) * per_point;
        const double px = q[0], py = q[1], pz = per_point > 2 ? q[2] : 0.0;
        double m[3];
        // Each result is the dot product of the point with one orient row, which brings it back to
        // coordinates along the text's own axes; only x and y are kept.
        for (int j = 0; j < 3; ++j) m[j] = px * orient[j][0] + py * orient[j][1] + pz * orient[j][2];
        if (c.measure_only) {
          progress_debug("Pt %d = (%f %f %f)\n", k, m[0], m[1], m[2]);
        } else {
          progress_debug("Pt %d (read) = (%f %f %f)\n", k, px, py, pz);
          progress_debug("  Pt %d (trans) = (%f %f %f)\n", k, m[0], m[1], m[2]);
        }
        // The box starts from the first real point. Starting from zero would pull the plane's
        // origin into the box of every character.
        if (first) {
          r.min_x = r.max_x = m[0];
          r.min_y = r.max_y = m[1];
          first = 0;
        }
        r.min_x = std::fmin(r.min_x, m[0]);
        r.max_x = std::fmax(r.max_x, m[0]);
        r.min_y = std::fmin(r.min_y, m[1]);
        r.max_y = std::fmax(r.max_y, m[1]);
        // The first point of a polyline only sets prev, so separate polylines are not joined by a
        // stray line.
        if (k > from) r.segments.push_back({prev[0], prev[1], m[0], m[1]});
        prev[0] = m[0];
        prev[1] = m[1];
        ++r.npoints;
      }
    }
  }
  // The generic record was allocated for this call, so its contents and the record itself are
  // released; the note is a local and only its contents are.
  if (gen) {
    free_pmi_attr_record(gen);
    delete gen;
  }
  free_pmi_attr_record(&note);
  return r;
}

// Walks the sub-text once. With measure_only set, overlaps may be corrected repeatedly and the log
// differs, and a null output suppresses the graphics. Invalid indices return -1 with the box
// untouched.
int walk_sub_text(const gco::dimension2* source, gco::dimension2* output, const double origin[3], int t, int s,
                  double* max_x, double* max_y, double* min_x, double* min_y, int measure_only) {
  if (!source || !origin || t < 0 || t >= source->ntext || !source->text || !source->text[t] ||
      s < 0 || s >= source->text[t]->nstxt || !source->text[t]->stxt || !source->text[t]->stxt[s]) {
    progress_error("ERROR : no sub-text text[%d]->stxt[%d] to stroke\n", t, s);
    return -1;
  }
  walk_context c;
  c.text = source->text[t];
  c.sub = c.text->stxt[s];
  c.measure_only = measure_only;
  c.font = c.sub->params.font_id;
  c.angle = c.text->params.base_angle;
  const double w = c.sub->params.width, spacing = c.sub->params.inter_char_spacing;
  // The gap between characters depends on the range of the spacing value and is then raised to at
  // least 0.3 of the width. For width 10, spacing 1.5 gives 5, spacing 0.25 gives 2.5 and is
  // raised to 3, and spacing 0 gives 2 and is raised to 3.
  double g = spacing > 1 ? (spacing - 1) * w : spacing > 0 ? spacing * w : 0.2 * w;
  progress_debug("INFO : inter char offset = %f\n", g);
  if (g < 0.3 * w) {
    progress_debug("INFO : Adjusting inter char offset from %f to %f\n", g, 0.3 * w);
    g = 0.3 * w;
  }
  progress_debug("INFO : Base_angle = %f, inter char offset = %f\n", c.angle, g);

  line_style style;
  // The strokes take the look of the annotation's first graphic so that text and lines match.
  if (source->ngraphics > 0 && source->graphics && source->graphics[0]) {
    const gco::graphics* g0 = source->graphics[0];
    style.visible = g0->visible;
    style.colour = g0->colour;
    style.line_font = g0->line_font;
    style.line_density = g0->line_density;
    style.line_width = g0->line_width;
  } else {
    style.colour = c.sub->params.colour;
    style.line_density = c.sub->params.text_density;
  }
  for (int i = 0; i < 3; ++i) {
    c.X[i] = c.text->orient[0][i];
    c.Y[i] = c.text->orient[1][i];
    c.Z[i] = c.text->orient[2][i];
  }

  std::string bytes;
  const gco::dim2_string* str = c.sub->string;
  if (c.font == -2) {
    int id = get_stroke_font_id(c.sub);
    if (id == -1) {
      std::string name;
      get_default_font(&name, &id);
    }
    c.font = id;
    if (c.font != -2) progress_debug("INFO : text[%d]->stxt[%d] font changed to %d\n", t, s, c.font);
    if (!str || !str->gco_chars) {
      if (measure_only)
        progress_error("     : - no text in text[%d]->stxt[%d], skipping\n", t, s);
      else
        progress_debug("     : - no text in text[%d]->stxt[%d], skipping\n", t, s);
      return -1;
    }
    const char* raw = reinterpret_cast<const char*>(str->gco_chars);
    // For this font the character array holds packed UTF-8 bytes. A character takes at most four
    // of them, which bounds the search for the terminator at 4 * nchars.
    bytes.assign(raw, str->nchars > 0 ? strnlen(raw, 4 * static_cast<size_t>(str->nchars)) : 0);
  } else if (str && str->gco_chars) {
    // Other fonts store one character per element, of which only the low byte is used. A missing
    // string leaves bytes empty, and the walk then succeeds without drawing.
    for (int k = 0; k < str->nchars; ++k) bytes.push_back(static_cast<char>(str->gco_chars[k] & 0xFF));
  }

  const double ca = std::cos(c.angle), sa = std::sin(c.angle);
  double pen[3] = {origin[0], origin[1], origin[2]};
  double prev_max_x = pen[0];
  int nchar = 0;
  size_t p = 0;
  while (p < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[p]);
    size_t step = 1;
    std::string note_text;
    if (c.font < -1) {
      // The note gets the string from this character to its end, while the walk itself moves on by
      // one UTF-8 sequence only.
      note_text = bytes.c_str() + p;
      step = static_cast<size_t>(utf8_sequence_length(b));
    } else {
      if (stroke_fonts.map.entries.empty()) {
        char escape[12];
        // A byte without an escape is dropped and does not move the pen.
        if (gco_char_to_font_escape(b, escape) != 0) {
          ++p;
          continue;
        }
        note_text = escape;
      } else {
        note_text.assign(1, static_cast<char>(b));
      }
      // A space draws nothing and advances by the full width without the gap. It does not count in
      // nchar, so leading spaces do not trigger the overlap test for the first drawn character.
      if (b == ' ') {
        pen[0] += w * ca;
        pen[1] += w * sa;
        ++p;
        continue;
      }
    }
    stroked_char ch = stroke_char(c, note_text, pen);
    int moves = 0;
    // A character is too close when it starts less than half a gap after the previous one ends in
    // x. Drawing corrects this once. Measuring may repeat it, because on a slanted base line a
    // move of d shifts x by only d * ca; at 90 degrees x hardly changes, so the limit is what ends
    // the loop.
    while (nchar > 0 && ch.npoints > 0 && ch.min_x < prev_max_x + g / 2 &&
           (measure_only ? moves < kMaxFitMoves : moves == 0)) {
      // On a horizontal line this leaves two gaps between the characters: with prev_max_x 10, g 3
      // and min_x 11, d is 5 and the character then starts at 16.
      const double d = prev_max_x - ch.min_x + 2 * g;
      pen[0] += d * ca;
      pen[1] += d * sa;
      progress_debug("INFO : Last char overlap (or too close) with current, origin adjusted to (%f %f)\n", pen[0],
                     pen[1]);
      ch = stroke_char(c, note_text, pen);
      ++moves;
    }
    // Appended only after the position is final, so the discarded attempts leave no lines.
    if (output) append_graphics(output, ch.segments, style);
    // Narrow or empty characters still advance by half a width plus the gap. With w 10 and g 3, a
    // stroke 4 wide would give 7 and is raised to 8, while one 9 wide gives 12.
    double d = w / 2 + g;
    if (ch.npoints > 0) {
      d = std::fmax(ch.max_x - ch.min_x + g, d);
      progress_debug("INFO : min_x, min_y = (%f %f), max_x, max_y = (%f %f)\n", ch.min_x, ch.min_y, ch.max_x,
                     ch.max_y);
      *min_x = std::fmin(*min_x, ch.min_x);
      *max_x = std::fmax(*max_x, ch.max_x);
      *min_y = std::fmin(*min_y, ch.min_y);
      *max_y = std::fmax(*max_y, ch.max_y);
      prev_max_x = ch.max_x;
    }
    pen[0] += d * ca;
    pen[1] += d * sa;
    progress_debug("INFO : xdelta, ydelta = (%f %f)\n", d * ca, d * sa);
    progress_debug("INFO : Min (x/y) = (%f %f), Max (x/y) = (%f %f)\n", *min_x, *min_y, *max_x, *max_y);
    ++nchar;
    p += step;
  }
  return 0;
}

}  // namespace

int stroke_stxt_string(const gco::dimension2* source, gco::dimension2* output, const gco::attributes* /*attrs*/,
                       const double origin[3], int t, int s, double* max_x, double* max_y, double* min_x,
                       double* min_y) {
  return walk_sub_text(source, output, origin, t, s, max_x, max_y, min_x, min_y, 0);
}

int stroke_stxt_string_fit(const gco::dimension2* source, const gco::attributes* /*attrs*/, const double origin[3],
                           int t, int s, double* max_x, double* max_y, double* min_x, double* min_y) {
  return walk_sub_text(source, nullptr, origin, t, s, max_x, max_y, min_x, min_y, 1);
}
