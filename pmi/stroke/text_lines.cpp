/*
 * Lays out one annotation text row by row and either strokes it or only measures it. Both entry
 * points fill a layout_call and pass it to lay_out, which takes a null output as the sign to
 * measure. lay_out first settles row heights and an absolute origin for each sub-text, then walks
 * the sub-texts in order, stroking each one and collecting cell edges in a frame_record that
 * build_frame_lines turns into line graphics. The settled origins are written into the source in
 * both modes, so a later call on the same text takes the absolute path. Sub-texts of one row are
 * expected next to each other, since the walk compares each row only with the one before.
 */
#include "pmi/stroke/text_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/char_codes.h"
#include "gco/records/dimension2.h"
#include "pmi/check/dim2_symbols.h"
#include "pmi/check/dim2_text_checks.h"
#include "pmi/stroke/stroke_pass.h"
#include "pmi/stroke/stroke_stxt.h"
#include "pmi/stroke/term_symbols.h"

namespace {

// 1 simple, 2 composite, 0 drawn as no frame.
int frame_kind(const gco::dim2_frame* f) {
  if (!f) return 0;
  if (f->type == 0 || f->type == 12) return 1;
  if (f->type == 20) return 2;
  return 0;
}

// Turns the one-based nline into a row index that is always within 0..kMaxTextRows - 1: nline 0
// gives 0, 4 gives 3 and 250 gives 99. Arrays sized by the largest result can therefore be indexed
// without another test.
int line_of(const gco::stxt* s) {
  int n = s->nline < 1 ? 1 : s->nline;
  return n > kMaxTextRows ? kMaxTextRows - 1 : n - 1;
}

// Appends text to line row; false when the row is past the limit (nothing added).
bool append_row(std::vector<std::string>& rows, int row, const std::string& text) {
  if (row < 0 || row >= kMaxTextRows) {
    progress_info("Warning : GCO Dimension Text has too many Rows\n");
    progress_info("Text will be truncated\n");
    return false;
  }
  // Rows skipped on the way are created empty, so rows can be filled in any order.
  if (static_cast<int>(rows.size()) <= row) rows.resize(row + 1);
  rows[row] += text;
  return true;
}

// One request to lay_out; all pointers are borrowed. When output is null, smin and smax must be
// set, because the measuring path writes through them untested. fmin and fmax may be null, and the
// height is then not capped.
struct layout_call {
  gco::dimension2* source = nullptr;
  gco::dimension2* output = nullptr;  // null when measuring
  const attributes* attrs = nullptr;
  int t = 0;
  const double* fmin = nullptr;  // the frame box when measuring
  const double* fmax = nullptr;
  double* smin = nullptr;
  double* smax = nullptr;
};

// Reads every sub-text without a null test, so it may only run after lay_out has turned away texts
// with null entries.
void print_origins(const gco::Gco_char_block2* x, int t) {
  progress_debug("INFO : Stxt origins :-\n");
  for (int i = 0; i < x->nstxt; ++i)
    progress_debug("     : istxt = %d, subtxt origins = (%f %f)\n", i, x->stxt[i]->origin.x, x->stxt[i]->origin.y);
  progress_debug("     : text[%d], origins = (%f %f)\n", t, x->origin[0], x->origin[1]);
}

int lay_out(const layout_call& c) {
  const bool measure = c.output == nullptr;
  if (!c.source || c.t < 0 || c.t >= c.source->ntext || !c.source->text || !c.source->text[c.t]) return 0;
  gco::Gco_char_block2* x = c.source->text[c.t];
  const int t = c.t;
  gco::stxt* first = x->nstxt > 0 && x->stxt ? x->stxt[0] : nullptr;
  double ff = 2.0;
  // ff is the height of a simple frame in text heights. With line spacing s it is 1 + 2(s - 1),
  // the text with one gap below and one above: spacing 1.5 gives 2.0, spacing 1.4 gives 1.8. The
  // environment value wins over the spacing.
  if (const char* env = std::getenv("QV_FRAME_HT_FAC")) {
    ff = std::atof(env);
    progress_debug("INFO : Frame fac (set by env) = %f\n", ff);
  } else if (!first) {
    progress_debug("INFO : No subtext in txt %d\n", t);
    return 0;
  } else if (first->params.line_spacing > 1.0) {
    ff = 2.0 * first->params.line_spacing - 1.0;
    progress_debug("INFO : Frame fac (set from line_spacing) = %f\n", ff);
  }
  int nlines = x->nlines;
  if (nlines <= 0) {
    progress_error("ERROR: text[%d]->nlines setting must be > 0\n", t);
    nlines = 1;
  }
  int state = frame_kind(x->frame);
  int frame_colour = 0;
  double hf = 1.0;
  if (state == 1) {
    frame_colour = x->frame->colour;
    progress_debug("<DIM_INFO> - Frame start\n");
    hf = ff;
  } else if (state == 2) {
    frame_colour = x->frame->colour;
    progress_debug("<DIM_INFO> - Frame (composite) start\n");
    // A composite frame has two rows, so it is twice as high as a simple one.
    hf = 2.0 * ff;
  }
  // Remembers whether the text itself has a frame. state may change further down, when a sub-text
  // brings a frame of its own, but only a frame of the text makes every row framed.
  const bool text_framed = state != 0;
  // Needed again here: with the environment factor set, the chain above does not reach its own
  // test for a missing first sub-text.
  if (!first) {
    progress_debug("INFO : No subtext in txt %d\n", t);
    return 0;
  }
  // One null entry ends the layout before anything is changed; the loops below rely on this and do
  // not test again.
  for (int i = 0; i < x->nstxt; ++i)
    if (!x->stxt[i]) return 0;
  const double lgap = first->params.line_spacing > 1.0 ? first->params.height * (first->params.line_spacing - 1.0) : 0.0;
  for (int i = 0; i < x->nstxt; ++i) nlines = std::max(nlines, line_of(x->stxt[i]) + 1);
  if (nlines > kMaxTextRows) nlines = kMaxTextRows;

  std::vector<double> heights(nlines, 0.0);
  // A framed row is scaled by hf, which already includes the gaps; another row gets one gap added.
  // Height 3.5 at spacing 1.5 gives 7.0 in a simple frame, 14.0 in a composite one and 5.25
  // without a frame. hf is captured by reference, so it must be set before the call.
  auto line_height = [&](const gco::stxt* s, int line, bool framed) {
    progress_debug("Text height for line %d = %f\n", line + 1, s->params.height);
    double h = s->params.height;
    if (framed) {
      h *= hf;
      progress_debug("Text height (adjusted for frame) for line %d = %f\n", line + 1, h);
    } else if (s->params.line_spacing > 1.0) {
      h += s->params.height * (s->params.line_spacing - 1.0);
      progress_debug("Text height, plus line space = %f\n", h);
    }
    return h;
  };

  // The first sub-text decides for the whole text. The answer is kept because origin_in_use
  // becomes 1 below, while the stroking walk still needs to know how the text came in.
  const bool was_relative = first->origin_in_use != 1;
  double total = 0.0;
  std::vector<std::string> rows;
  if (!was_relative) {
    int cur = -1;
    for (int i = 0; i < x->nstxt; ++i) {
      const gco::stxt* s = x->stxt[i];
      const int li = line_of(s);
      // Only the first sub-text of a row gives the row its height and is looked at for a frame.
      if (li == cur) continue;
      if (cur >= 0) {
        progress_debug("INFO : Total_text_height = %f", total);
        // A row is added to the total when the next one begins; the last row is added after the
        // loop.
        total += heights[cur];
        progress_debug(", after = %f\n", total);
      }
      const int k = frame_kind(s->frame);
      if (k == 1) hf = ff;
      if (k == 2) hf = 2.0 * ff;
      if (k != 0 && state == 0) {
        state = k;
        frame_colour = s->frame->colour;
      }
      heights[li] = line_height(s, li, text_framed || k != 0);
      cur = li;
    }
    if (cur >= 0 && x->stxt[x->nstxt - 1]->params.line_spacing > 0.0) total += heights[cur];
    bool framed = state != 0;
    if (measure && !framed) {
      for (int i = 0; i < x->nstxt && !framed; ++i) framed = frame_kind(x->stxt[i]->frame) != 0;
    }
    // Keeps half a character width between the frame's left side and the first sub-text. With the
    // text at x 10 and width 3, a first sub-text at 10 goes to 11.5 and one at 20 goes to 21.5.
    // The test then fails, so measuring and afterwards stroking the same text shifts it once.
    if (framed && first->origin.x < x->origin[0] + first->params.width / 2) {
      const double w2 = first->params.width / 2;
      first->origin.x = x->origin[0] + w2;
      for (int i = 1; i < x->nstxt; ++i) x->stxt[i]->origin.x += w2;
    }
  } else {
    const bool stroke_font = dim2_has_stroke_font_text(c.source);
    int open = 0;  // kind of the frame open in the strings
    int prev_line = -1;
    for (int i = 0; i < x->nstxt; ++i) {
      gco::stxt* s = x->stxt[i];
      const int li = line_of(s);
      const int k = frame_kind(s->frame);
      // A frame still open when the row changes is either carried over (&80) or closed (&90) on
      // the row that ends, before anything is added to the new row.
      if (li != prev_line && prev_line >= 0 && open != 0) {
        if (k != 0) {
          append_row(rows, prev_line, open == 1 ? "<&80><+>" : "<&80>");
        } else {
          append_row(rows, prev_line, "<&90>");
          open = 0;
        }
      }
      // Sets hf before line_height is called below; in the other order the row would get the
      // height of the frame kind before it. If the text has no frame of its own, the first framed
      // sub-text sets state.
      if (k != 0 && open == 0) {
        append_row(rows, li, k == 1 ? "<&70><+>" : "<&60><+>");
        hf = k == 1 ? ff : 2.0 * ff;
        open = k;
        if (state == 0) state = k;
        frame_colour = s->frame->colour;
      } else if (k == 0 && open != 0) {
        append_row(rows, li, "<&90>");
        open = 0;
      } else if (k != 0) {
        frame_colour = s->frame->colour;
      }
      if (li != prev_line && heights[li] == 0.0) heights[li] = line_height(s, li, text_framed || k != 0);
      std::string chars;
      // compute_line_origins searches the row strings only for the codes that open a frame, so one
      // X per character is enough here.
      if (stroke_font) {
        chars.assign(static_cast<size_t>(std::max(0, count_stxt_chars(-1, c.source, t, i))), 'X');
      } else if (s->string && s->string->gco_chars) {
        for (int j = 0; j < s->string->nchars; ++j) {
          const int code = s->string->gco_chars[j];
          const char b[2] = {static_cast<char>(code & 0xFF), 0};
          if ((code & 0xFF) != 131) count_control_chars(b);
          chars.push_back(b[0]);
        }
      }
      if (!append_row(rows, li, chars)) chars.clear();
      if (k != 0) append_row(rows, li, "<+>");
      prev_line = li;
    }
    if (text_framed) append_row(rows, prev_line < 0 ? 0 : prev_line, "<+><&90>");
    for (int i = 0; i < nlines; ++i) total += heights[i];
    // When measuring, the text may not be taken as higher than the frame box it has to fit.
    if (measure && c.fmin && c.fmax) {
      const double fh = c.fmax[1] - c.fmin[1];
      if (total > fh) total = fh;
      progress_debug(" after checking extents height = %f\n", total);
    }
    rows.resize(nlines);
    std::vector<std::vector<double>> origins;
    compute_line_origins(x, rows, nlines, x->origin[0], x->origin[1], heights, total, origins);
    progress_debug("INFO : Text origins are :-\n");
    for (int i = 0; i < nlines; ++i) progress_debug("     : Line %d, (%f, %f)\n", i + 1, origins[i][0], origins[i][1]);
    // Sub-texts on one row all get the same origin; the walk below moves the later ones to the
    // right of what is already stroked.
    for (int i = 0; i < x->nstxt; ++i) {
      gco::stxt* s = x->stxt[i];
      s->origin = {origins[line_of(s)][0], origins[line_of(s)][1]};
      s->origin_in_use = 1;
    }
  }
  print_origins(x, t);

  frame_record frame;
  const bool framed = state != 0;
  if (framed) {
    frame.state = state;
    frame.height = total;
    // Colour 0 on the frame means none was given, and the colour of the first sub-text is used.
    frame.colour = frame_colour != 0 ? frame_colour : first->params.colour;
  }

  const double z = x->origin[2];
  // The box starts inside out, so the first stroked sub-text sets all four limits.
  double bmin[2] = {1e20, 1e20}, bmax[2] = {-1e20, -1e20};
  double line_max_x = 0.0;
  // In a composite frame a later row starts under the second cell of the first row; without a
  // second cell it starts at the first sub-text's x.
  double row2_x = first->origin.x;
  int cur_line = -1;
  const gco::stxt* last = first;
  for (int i = 0; i < x->nstxt; ++i) {
    gco::stxt* s = x->stxt[i];
    const int li = line_of(s);
    double pos[3] = {s->origin.x, s->origin.y, z};
    const double w = s->params.width;
    if (i == 0) {
      if (framed) {
        frame.frame_x[0] = x->origin[0];
        frame.frame_y[0] = x->origin[1];
        if (state == 1) frame.frame_y[1] = x->origin[1];
        if (was_relative) {
          // The laid-out origin is the frame's left side, so the characters start half a width
          // further in.
          pos[0] += w / 2;
          if (state == 2) pos[1] -= s->params.height;
          if (!measure) progress_error("ERROR: Relative origin at (text[%d]->stxt[%d]) - check this\n", t, i);
        }
      }
      line_max_x = pos[0];
    } else if (li == cur_line) {
      // The next cell starts one width past the furthest stroke and its separator lies halfway.
      // With strokes up to 20 and width 3, the characters start at 23 and the separator is at
      // 21.5.
      pos[0] = line_max_x + w;
      if (li == 0 && i == 1) row2_x = pos[0];
      if (framed && li == 0 && i == 1) {
        frame.frame_x[1] = pos[0] - w / 2;
        frame.frame_y[1] = x->origin[1];
      }
    } else {
      if (state == 2) pos[0] = row2_x;
      line_max_x = pos[0];
    }
    cur_line = li;
    progress_debug("INFO : stroking text istxt %d at origin (%f, %f)\n", i, pos[0], pos[1]);
    double smin_x = 1e20, smin_y = 1e20, smax_x = -1e20, smax_y = -1e20;
    // The sub-text stroker reads no attributes.
    const int rc = measure ? stroke_stxt_string_fit(c.source, nullptr, pos, t, i, &smax_x, &smax_y, &smin_x, &smin_y)
                           : stroke_stxt_string(c.source, c.output, nullptr, pos, t, i, &smax_x, &smax_y, &smin_x,
                                                &smin_y);
    last = s;
    // A box that is still inside out means nothing was drawn; the row position and the limits stay
    // as they were.
    if (rc != 0 || smax_x < smin_x) continue;
    line_max_x = std::max(line_max_x, smax_x);
    bmin[0] = std::min(bmin[0], smin_x);
    bmin[1] = std::min(bmin[1], smin_y);
    bmax[0] = std::max(bmax[0], smax_x);
    bmax[1] = std::max(bmax[1], smax_y);
    if (measure) {
      c.smin[0] = std::min(c.smin[0], smin_x);
      c.smin[1] = std::min(c.smin[1], smin_y);
      c.smax[0] = std::max(c.smax[0], smax_x);
      c.smax[1] = std::max(c.smax[1], smax_y);
      progress_debug("INFO : Min stroke x,y coord (%f, %f), Max (%f, %f)\n", c.smin[0], c.smin[1], c.smax[0],
                     c.smax[1]);
      if (c.fmin && lgap / 2 > smin_y - c.fmin[1])
        progress_debug("     : Potential Stxt origin y adjustment required %f\n", lgap / 2 - (smin_y - c.fmin[1]));
      continue;
    }
    progress_debug("INFO : Min stroke x,y coord (%f, %f), Max (%f, %f), istxt = %d\n", bmin[0], bmin[1], bmax[0],
                   bmax[1], i);
    if (!framed) continue;
    progress_debug("INFO : Min  frame x,y coord (%f, %f), frame height = %f\n", frame.frame_x[0], frame.frame_y[0],
                   frame.height);
    if (lgap / 2 > bmin[1] - frame.frame_y[0])
      progress_debug("     : Frame y_min (should be?\?) reset from %f to %f\n", frame.frame_y[0], bmin[1] - lgap);
    // Each cell after the first adds its right edge, half a width past its strokes. The last entry
    // of a list is thus the right side of that row, which build_frame_lines relies on.
    if (li == 0 && i > 0) frame.frame_x1.push_back(line_max_x + w / 2);
    if (li == 1) frame.frame_x2.push_back(line_max_x + w / 2);
  }
  if (measure || !framed) return 0;

  if (frame.frame_x[0] > bmin[0])
    progress_debug("ERROR: Min frame x coord inconsistency (%f, %f)\n", frame.frame_x[0], bmin[0]);
  else
    progress_debug("INFO : Min x = %f, Min frame x = %f\n", bmin[0], frame.frame_x[0]);
  if (frame.frame_y[0] > bmin[1]) {
    progress_debug("ERROR: Min frame y coord inconsistency (%f, %f)\n", frame.frame_y[0], bmin[1]);
    // Both y values move together, so that the left side and the first separator keep starting at
    // the same height.
    frame.frame_y[0] = frame.frame_y[1] = bmin[1] - lgap;
    progress_debug("INFO : Min frame y adjusted to %f\n", frame.frame_y[0]);
  } else {
    progress_debug("INFO : Min y = %f, Min frame y = %f\n", bmin[1], frame.frame_y[0]);
  }
  progress_debug("INFO : calculated frame height = %f\n", frame.height);
  progress_debug("INFO : ymax = %f, ymin = %f, diff = %f\n", bmax[1], bmin[1], bmax[1] - bmin[1]);
  if (frame.height < bmax[1] - bmin[1]) progress_debug("ERROR: Potential frame/text overlap\n");
  // Without further cells in the first row, the right side follows from the last strokes.
  if (frame.frame_x1.empty()) frame.frame_x[1] = line_max_x + last->params.width / 2;
  progress_debug("INFO : frame_x[0] = %f, frame_y[0] = %f\n", frame.frame_x[0], frame.frame_y[0]);
  progress_debug("INFO : frame_x[1] = %f, frame_y[1] = %f\n", frame.frame_x[1], frame.frame_y[1]);
  for (size_t i = 0; i < frame.frame_x1.size(); ++i)
    progress_debug("frame_x1[%d] = %f\n", static_cast<int>(i), frame.frame_x1[i]);
  for (size_t i = 0; i < frame.frame_x2.size(); ++i)
    progress_debug("frame_x2[%d] = %f\n", static_cast<int>(i), frame.frame_x2[i]);
  build_frame_lines(c.output, frame);
  return 0;
}

}  // namespace

int stroke_text_lines(gco::dimension2* source, gco::dimension2* output, const attributes* attrs, int t) {
  // A null output must stop here, since lay_out would take it as a request to measure and write
  // through the null smin.
  if (!output) return 0;
  layout_call c;
  c.source = source;
  c.output = output;
  c.attrs = attrs;
  c.t = t;
  return lay_out(c);
}

int stroke_text_lines_fit(gco::dimension2* source, const attributes* attrs, int t, const double frame_min[3],
                          const double frame_max[3], double smin[2], double smax[2]) {
  // The limits are merged, not set, so the caller has to start them inside out or with a box to be
  // extended.
  if (!smin || !smax) return 0;
  layout_call c;
  c.source = source;
  c.attrs = attrs;
  c.t = t;
  c.fmin = frame_min;
  c.fmax = frame_max;
  c.smin = smin;
  c.smax = smax;
  return lay_out(c);
}

void compute_line_origins(const gco::Gco_char_block2* text, const std::vector<std::string>& line_strings, int n,
                          double x, double y, const std::vector<double>& heights, double total_height,
                          std::vector<std::vector<double>>& origins) {
  // All n entries start at the base point, so a null text still leaves usable origins.
  origins.assign(n > 0 ? n : 0, std::vector<double>{x, y, 0.0});
  if (!text || n <= 0) return;
  const double hx = text->params.justification == 'c' ? 0.5 : text->params.justification == 'r' ? 1.0 : 0.0;
  const double vy = text->params.vjustification == 'm' ? 0.5 : text->params.vjustification == 't' ? 1.0 : 0.0;
  const double bx = x - hx, by = y - vy;
  double gap = 0.0;
  if (text->nstxt > 0 && text->stxt && text->stxt[0] && text->stxt[0]->params.line_spacing > 1.0)
    gap = text->stxt[0]->params.height * text->stxt[0]->params.line_spacing - text->stxt[0]->params.height;
  const double ba = text->params.base_angle;
  double s = 0.0;
  // s is the depth of the row's lower edge below the top and d its height above the base. Two rows
  // of 5.25 with gap 1.75 and total 10.5 give d = 10.5 - 3.5 = 7 and d = 10.5 - 8.75 = 1.75.
  for (int i = 0; i < n; ++i) {
    const double h = i < static_cast<int>(heights.size()) ? heights[i] : 0.0;
    s += h;
    double si = s;
    if (n > 1) si -= gap;
    const std::string row = i < static_cast<int>(line_strings.size()) ? line_strings[i] : std::string();
    // A composite row is placed at half its height. A single simple framed row of 7 with gap 1.75
    // gets d = 7 - 5.25 = 1.75, which leaves equal gaps below and above a text 3.5 high.
    if (row.find("<&60>") != std::string::npos)
      si -= h * 0.5;
    else if (row.find("<&70>") != std::string::npos)
      si -= gap;
    else if (n == 1)
      si -= h * 0.5;
    const double d = total_height - si;
    // The offset runs at right angles to the baseline; at angle 0 it goes straight up.
    origins[i] = {bx - d * std::sin(ba), by + d * std::cos(ba), 0.0};
  }
}

void set_frame_line_style(gco::dimension2* output, int index, const frame_record& frame) {
  if (!output || index < 0 || index >= output->ngraphics || !output->graphics[index]) return;
  gco::graphics* g = output->graphics[index];
  g->visible = 'y';
  g->colour = frame.colour;
  g->line_font = 1;
  g->line_density = 3;
  g->line_width = -1.0;
  // The list and its count are cleared together, so that nobody walks a freed list.
  delete[] g->term_symbols;
  g->term_symbols = nullptr;
  g->nsymbols = 0;
}

int build_frame_lines(gco::dimension2* output, const frame_record& frame) {
  if (!output || (frame.state != 1 && frame.state != 2)) return 0;
  const double H = frame.height;
  const double X1 = frame.frame_x1.empty() ? frame.frame_x[1] : frame.frame_x1.back();
  const double X2 = frame.frame_x2.empty() ? X1 : frame.frame_x2.back();
  const double x0 = frame.frame_x[0], y0 = frame.frame_y[0], x1 = frame.frame_x[1], y1 = frame.frame_y[1];
  const int k1 = static_cast<int>(frame.frame_x1.size()), k2 = static_cast<int>(frame.frame_x2.size());
  // Simple: left side, first separator, top and bottom, plus one line per entry of frame_x1.
  // Composite: the line between the rows comes on top, plus the entries of frame_x2.
  const int expected = frame.state == 1 ? k1 + 4 : k1 + k2 + 5;
  int next = output->ngraphics;
  int made = 0;
  auto line = [&](double ax, double ay, double bx, double by) {
    gco::graphics* g = new gco::graphics();
    g->type = 4;
    g->sub_type = 0;
    g->dim_graphics.dim_line.start = {ax, ay};
    g->dim_graphics.dim_line.end = {bx, by};
    // insert_dim2_graphic owns g from here on, even when it fails, and advances next, so the new
    // line is at next - 1.
    if (insert_dim2_graphic(output, &next, g) == 0) {
      set_frame_line_style(output, next - 1, frame);
      ++made;
    }
  };
  // Row 1 of a composite frame is the upper half: with H = 14 its separators run from 7 to 14 and
  // those of row 2 from 0 to 7.
  const double m = frame.state == 1 ? 0.0 : H / 2;
  line(x0, y0, x0, y0 + H);
  line(x1, y1, x1, y1 + H);
  line(x0, y0 + H, X1, y0 + H);
  for (double v : frame.frame_x1) line(v, y1 + m, v, y1 + H);
  if (frame.state == 1) {
    line(x0, y0, X1, y0);
  } else {
    for (double v : frame.frame_x2) line(v, y1, v, y1 + H / 2);
    // Starts at the first separator, not at the left side, so the first cell spans both rows.
    line(x1, y1 + H / 2, X1, y1 + H / 2);
    line(x0, y0, X2, y0);
  }
  if (made != expected) progress_error("Error - Frame lines inconsistency (%d - %d)\n", expected, made);
  // Leaders that run into the frame end at its outline.
  const double no_box[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < output->ngraphics; ++i) {
    const gco::graphics* g = output->graphics[i];
    if (g && g->type == 2 && g->sub_type == 0) trim_leader_at_frame(output, i, no_box, 0.0);
  }
  return made;
}
