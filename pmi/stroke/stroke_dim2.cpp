/*
 * Turns a dimension record into its stroked form and puts that in the slot in place of the
 * original. stroke_dim2 first finds the frame boxes, levels slanted text and evens out spacing,
 * all on the original record. It then builds an output record with a blank text, copies the
 * graphics into it, and strokes the texts from a working copy when framed lines must fit their
 * boxes, else from the original. fit_framed_line strokes a line repeatedly, moving it or changing
 * its character width between tries. Finally the output is turned back and the original freed, so
 * pointers to the old record must not be kept.
 */
#include "pmi/stroke/stroke_dim2.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/run_log.h"
#include "geometry/transforms/transform_solids.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "geometry/drafting/dim2_graphics_ops.h"
#include "pmi/check/dim2_check.h"
#include "pmi/check/dim2_extents.h"
#include "pmi/stroke/stroke_copy.h"
#include "pmi/stroke/text_lines.h"

namespace {

constexpr int32_t kFrameExtentsCode = 30409;
constexpr int32_t kDimExtentsRotCode = 444446;
const double kPi = 4.0 * std::atan(1.0);

// Six numbers are read from b: the lower left corner in 0-2 and the upper right corner in 3-5.
void print_box(const double* b) {
  progress_debug("INFO : Frame extents supplied :-\n");
  progress_debug("     :                   (%f %f %f)\n", b[3], b[4], b[5]);
  progress_debug("     :  -----------------+\n");
  progress_debug("     : |                 |\n");
  progress_debug("     : +-----------------\n");
  progress_debug("     : (%f %f %f)\n", b[0], b[1], b[2]);
}

// Follows the chain from text 0 down to its first string. stroke_dim2 relies on a true result when
// it uses d->text[0]->stxt[0] without further checks.
bool has_first_char(const gco::dimension2* d) {
  return d->ntext > 0 && d->text && d->text[0] && d->text[0]->nstxt > 0 && d->text[0]->stxt &&
         d->text[0]->stxt[0] && d->text[0]->stxt[0]->string && d->text[0]->stxt[0]->string->nchars > 0;
}

// True for a frame on the whole block or on at least one of its sub-texts; stroke_dim2 tells the
// two apart afterwards as kind 2 and kind 1.
bool text_framed(const gco::Gco_char_block2* x) {
  if (!x) return false;
  if (x->frame) return true;
  for (int s = 0; s < x->nstxt; ++s)
    if (x->stxt && x->stxt[s] && x->stxt[s]->frame) return true;
  return false;
}

// The second argument has two meanings: with from_height it is a ratio, so 0.9 at height 4 gives
// width 3.6; without it, it is the width itself, as when an earlier width is restored.
void set_line_widths(gco::Gco_char_block2* x, double aspect, bool from_height) {
  for (int s = 0; s < x->nstxt; ++s)
    if (x->stxt[s]) x->stxt[s]->params.width = from_height ? aspect * x->stxt[s]->params.height : aspect;
}

// What the fitting of the framed lines shares over one call.
struct fit_state {
  // Share of the character width by which the text may miss the right frame edge and still count
  // as fitting: at 0.5 and width 2 the miss must be below 1.
  double fit_fac = 0.5;
  int tries = 2;
  bool aspect_set = false;
  double aspect = 0.0;
  double prev_width = 0.0;
  // Zero until a width has been changed, so the sign test on g * prev_g cannot succeed before the
  // first adjustment.
  double prev_g = 0.0;
};

// Fits text line `line` of copy into box, six numbers as in print_box. v is the position among the
// framed lines, and leader, which may be null, belongs to the output record. Each try strokes the
// line only to measure it; the lasting results are the origins and widths left in copy.
void fit_framed_line(fit_state& f, gco::dimension2* copy, gco::dimension2* input, const attributes* attrs, int v,
                     int line, const double* box, int kind, double lgap, double frame_height,
                     gco::graphics* leader) {
  progress_debug("INFO : Processing Frame on text line %d\n", line);
  print_box(box);
  // A value outside 1-5, or one that atoi reads as 0, falls back to 2 tries.
  if (const char* env = std::getenv("QV_FIT_MAX_TRIES")) {
    const int n = std::atoi(env);
    f.tries = n >= 1 && n <= 5 ? n : 2;
  }
  if (line < 0 || line >= copy->ntext || !copy->text[line] || copy->text[line]->nstxt <= 0) return;
  gco::Gco_char_block2* x = copy->text[line];
  gco::stxt* s0 = x->stxt[0];
  // Read before the first stroke, so the tests below refer to the state on entry even if stroking
  // changes the flag.
  const int kept_use = s0->origin_in_use;
  // The box starts inverted; a maximum still near -1e20 after the loop means no extent was
  // measured, which the leader step checks.
  double smin[2] = {1e20, 1e20}, smax[2] = {-1e20, -1e20};
  for (int attempt = 1; f.tries >= 1 && attempt <= f.tries; ++attempt) {
    smin[0] = smin[1] = 1e20;
    smax[0] = smax[1] = -1e20;
    const int before_use = s0->origin_in_use;
    const double before_x = s0->origin.x;
    stroke_text_lines_fit(copy, attrs, line, box, box + 3, smin, smax);
    progress_debug("INFO : Stroked extents returned after %d tries :-\n", attempt);
    progress_debug("     : Before - org_in_use = %d, stxt[0].x = %f\n", before_use, before_x);
    progress_debug("     : After  - org_in_use = %d, stxt[0].x = %f\n\n", s0->origin_in_use, s0->origin.x);
    progress_debug("     :                   (%f %f)\n", smax[0], smax[1]);
    progress_debug("     :  -----------------+\n");
    progress_debug("     : |                 |\n");
    progress_debug("     : +-----------------\n");
    progress_debug("     : (%f %f)\n", smin[0], smin[1]);
    const double sh = smax[1] - smin[1];
    progress_debug("     : Max stroke height = %f (frame height = %f)\n", sh, frame_height);
    // Room between the frame bottom and the lowest stroke. With line gap 2 and room 0.5, less than
    // half the gap is left and the text rises by 1.5; if the strokes are 5 high in a frame of 6,
    // the rise is cut to 1.
    const double diff = smin[1] - box[1];
    if (lgap / 2 > diff) {
      for (int s = 0; s < x->nstxt; ++s)
        progress_debug("     : text[%d]->stxt[%d]->origin.[xy] = (%f %f)\n", line, s, x->stxt[s]->origin.x,
                       x->stxt[s]->origin.y);
      if (attempt == 1 && kept_use == 0) {
        double dy = lgap - diff;
        if (sh + dy > frame_height) dy = frame_height - sh;
        progress_debug("     : Text origin y_min adjusted by %f (tries = %d)\n", dy, attempt);
        // Passing v makes the first framed line move the absolute sub-texts of all lines, and a
        // later one only its own.
        shift_absolute_stxt_y(copy, v, line, dy);
        // With a frame on a sub-text the raised line is measured again before its width is judged;
        // a block frame goes on with the extents just taken.
        if (kind != 2) continue;
      }
    }
    // Positive when the text sticks out past the right frame edge, negative when room is left
    // there. The value left is positive when the text starts inside the left edge.
    const double g = smax[0] - box[3];
    const double left = smin[0] - box[0];
    progress_debug("INFO : x-diff (top right) = %f\n", g);
    progress_debug("INFO : x-diff (bottom left) = %f\n", left);
    const double width = s0->params.width;
    const bool sign_change = g * f.prev_g < 0.0;
    bool stop = true;
    if (width * f.fit_fac > std::fabs(g))
      progress_debug("INFO : Width within bounds after %d tries\n", attempt);
    else if (attempt == f.tries)
      progress_debug("INFO : Stopping fitting iteration after max (%d) tries\n", f.tries);
    else if (sign_change)
      progress_debug("INFO : Stopping fitting iteration after sign change (%f %f)\n", g, f.prev_g);
    else
      stop = false;
    if (stop) {
      // The last change made the text too wide after it had been too narrow, so the earlier width
      // is put back. In a change the other way the current text no longer sticks out and is kept.
      if (sign_change && g > 0.0) {
        progress_debug("INFO : sign change - accept previous result\n");
        progress_debug("     : current height = %f, width = %f (last_width = %f), aspect = %f\n", s0->params.height,
                       width, f.prev_width, f.aspect);
        set_line_widths(x, f.prev_width, false);
      }
      break;
    }
    // The ratio is taken from the unadjusted width once and then scaled step by step; a zero
    // height gives 1.0 instead of a division by zero.
    if (!f.aspect_set) {
      progress_debug("INFO : original text width = %f\n", width);
      f.aspect = s0->params.height != 0.0 ? width / s0->params.height : 1.0;
      f.aspect_set = true;
    }
    // First try in a block frame, for a line with no absolute origin on entry: spare room is used
    // by moving the text instead of widening it. With g -6, left 0 and width 2, 6 exceeds 2 and
    // the line moves right by 3, leaving 3 on each side.
    if (attempt == 1 && kept_use == 0 && g <= 0.0 && left <= 0.0 && kind == 2) {
      if (std::fabs(g) > std::fabs(left) + width) {
        const double dx = (std::fabs(g) - std::fabs(left)) * 0.5;
        progress_debug("     : Text[%d] origin x_min adjusted by %f (tries = %d)\n", line, dx, attempt);
        shift_absolute_stxt_x(copy, line, dx);
        break;
      }
      continue;
    }
    // The old width is saved before scaling so that the next try can return to it. Width 4 at
    // height 4 has ratio 1; if the text sticks out, the ratio becomes 0.9 and the width 3.6.
    f.prev_width = width;
    f.aspect *= g > 0.0 ? 0.9 : 1.1;
    set_line_widths(x, f.aspect, true);
    progress_debug("INFO : Adjusted text width = %f\n", s0->params.width);
    f.prev_g = g;
  }
  if (line < input->ntext && input->text[line]) {
    gco::Gco_char_block2* in = input->text[line];
    for (int s = 0; s < in->nstxt && s < x->nstxt; ++s)
      if (in->stxt[s] && x->stxt[s]) in->stxt[s]->params.width = x->stxt[s]->params.width;
  }
  // Ties the leader to the fitted text: the end lying on the right frame edge moves to half a
  // character beyond the strokes. With the edge at 52, strokes ending at 48 and width 4, that end
  // goes from 52 to 50.
  if (v == 0 && kind == 1 && leader && smax[0] > -1e19) {
    const double p = smax[0] + s0->params.width / 2, m = box[3];
    double* lx = std::fabs(leader->dim_graphics.dim_line.start.x - m) < 0.01 ? &leader->dim_graphics.dim_line.start.x
                                                                            : &leader->dim_graphics.dim_line.end.x;
    if (std::fabs(*lx - m) < 0.01) {
      progress_debug("Leader x coord adjusted from %f to %f, to fit frame\n", *lx, p);
      if (std::fabs(*lx - p) >= 0.01) *lx = p;
    }
  }
}

}  // namespace

// The first attribute with the code, kind 'd' and values wins; others are passed over. The frame
// count rounds down while all values are copied, so 13 values give 2 frames and 13 numbers, which
// stroke_dim2 trims to 12. On 0 neither output is touched.
int get_frame_extents_list(gco_block* block, int id, int* nframes, std::vector<double>& boxes) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->attrs || !s->attrs->items) return 0;
  for (int i = 0; i < s->attrs->count; ++i) {
    const attribute& a = s->attrs->items[i];
    if (a.code != kFrameExtentsCode || a.kind != 'd' || !a.values) continue;
    boxes.clear();
    for (int k = 0; k < a.count; ++k) boxes.push_back(a.values[k].d);
    if (nframes) *nframes = a.count / 6;
    return 1;
  }
  return 0;
}

// The first attribute with the code decides: if it is not nine doubles the search ends with 0 and
// values stays unchanged.
int get_dim_extents_rot_attr(const attributes* attrs, double values[9]) {
  if (!attrs || !attrs->items) return 0;
  for (int i = 0; i < attrs->count; ++i) {
    const attribute& a = attrs->items[i];
    if (a.code != kDimExtentsRotCode) continue;
    if (a.kind != 'd' || a.count != 9 || !a.values) return 0;
    for (int k = 0; k < 9; ++k) values[k] = a.values[k].d;
    return 1;
  }
  return 0;
}

// Sub-texts whose origin_in_use is not 1 stay where they are.
void shift_absolute_stxt_x(gco::dimension2* d, int line, double dx) {
  if (!d || line < 0 || line >= d->ntext || !d->text[line]) return;
  gco::Gco_char_block2* x = d->text[line];
  for (int s = 0; s < x->nstxt; ++s)
    if (x->stxt[s] && x->stxt[s]->origin_in_use == 1) x->stxt[s]->origin.x += dx;
}

// A positive which limits the shift to the given line; zero or less applies it to all lines and
// ignores line.
void shift_absolute_stxt_y(gco::dimension2* d, int which, int line, double dy) {
  if (!d) return;
  for (int t = 0; t < d->ntext; ++t) {
    if (which > 0 && t != line) continue;
    gco::Gco_char_block2* x = d->text[t];
    if (!x) continue;
    for (int s = 0; s < x->nstxt; ++s)
      if (x->stxt[s] && x->stxt[s]->origin_in_use == 1) x->stxt[s]->origin.y += dy;
  }
}


// Makes the record that receives the strokes: sub_type 99 and a single text holding one blank
// (code 32), with the placement and style of the source's first text. A null dim2 gives dim_type
// -1 and leaves the style as created.
void create_stroke_dummy_dim2(gco::dimension2** out, const gco::dimension2* dim2) {
  gco::dimension2* r = create_dimension2(0);
  r->dim_type = dim2 ? dim2->dim_type : -1;
  r->sub_type = 99;
  gco::Gco_char_block2* x = create_dim2_char_block(0);
  x->text_type = 11;
  x->nlines = 1;
  gco::stxt* s = create_dim2_text(0);
  const int32_t blank = 32;
  set_stxt_codes(s, 1, &blank);
  s->nline = 1;
  s->origin_in_use = 0;
  const gco::Gco_char_block2* t0 = dim2 && dim2->ntext > 0 && dim2->text ? dim2->text[0] : nullptr;
  if (t0) {
    for (int i = 0; i < 3; ++i) x->origin[i] = t0->origin[i];
    x->params = t0->params;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) x->orient[i][j] = t0->orient[i][j];
    x->orientation_relative_to = t0->orientation_relative_to;
    x->text_orientation = t0->text_orientation;
    x->text_to_dim_line_dist = t0->text_to_dim_line_dist;
    const gco::stxt* s0 = t0->nstxt > 0 && t0->stxt ? t0->stxt[0] : nullptr;
    if (s0) {
      s->params.height = s0->params.height;
      s->params.width = s0->params.width;
      s->params.line_spacing = s0->params.line_spacing;
      s->params.inter_char_spacing = s0->params.inter_char_spacing;
      s->params.colour = s0->params.colour;
      s->params.font_id = s0->params.font_id;
      std::snprintf(s->params.font_name, sizeof s->params.font_name, "%s", s0->params.font_name);
      s->params.text_density = s0->params.text_density;
    }
  }
  append_dim2_stxt(x, s);
  append_dim2_text(r, x);
  *out = r;
}

// A slot that fails the first check is left as it was and gives -1. After that the record is
// edited in place, and on success the slot owns the new record.
int stroke_dim2(gco_block* block, int id) {
  fit_state f;
  // A text that atof reads as 0 makes the within-bounds test impossible to meet, so fitting then
  // ends by the other conditions.
  if (const char* env = std::getenv("QV_FRAME_FIT_FAC")) f.fit_fac = std::atof(env);
  gco_slot* slot = gco_slot_at(block, id);
  if (!slot || !slot->header || slot->header->type != GCO_DIMENSION2 || !slot->record) {
    progress_error("INFO : entity id (%d) is not a dimension type (type = %d)\n", id,
                   slot && slot->header ? slot->header->type : 0);
    return -1;
  }
  gco::dimension2* d = static_cast<gco::dimension2*>(slot->record);
  if (!d->appearance) d->appearance = new gco::dim2_appearance();
  const bool has_text = has_first_char(d);

  std::vector<int> lines;
  int kind = 0;
  std::vector<double> boxes;
  bool fitting = false, turn_back = false;
  double turn = 0.0, lgap = 0.0, frame_height = 0.0;
  if (has_text) {
    for (int t = 0; t < d->ntext; ++t) {
      if (!text_framed(d->text[t])) continue;
      lines.push_back(t);
      // 2 stands for a frame on the block, 1 for one on a sub-text only; with several framed lines
      // the last one sets the kind used for all.
      kind = d->text[t]->frame ? 2 : 1;
    }
    int nframes = 0;
    const double z = d->text[0]->origin[2];
    // Per-frame boxes take precedence. Without them the extents of the whole dimension serve as a
    // single box.
    if (get_frame_extents_list(block, id, &nframes, boxes) && nframes > 0) {
      boxes.resize(static_cast<size_t>(nframes) * 6);
      fitting = true;
    } else {
      boxes.clear();
      double e[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
      const bool have_ext = get_dim_extents_attr(slot->attrs, e) == 1;
      double r[9];
      const bool have_rot = get_dim_extents_rot_attr(slot->attrs, r) == 1;
      if (have_ext) {
        boxes = {e[0], e[1], z, e[6], e[7], z};
        // One box for the whole dimension can only stand for a frame when there is a single text
        // line.
        fitting = kind != 0 && d->ntext == 1;
        // Rotated extents replace the plain ones and bring their own angle, which is undone on the
        // output at the end.
        if (have_rot) {
          boxes = {r[0], r[1], z, r[6], r[7], z};
          turn = r[8];
          turn_back = true;
        }
      }
      const double base = d->text[0]->params.base_angle;
      if (std::fabs(base) > 0.0001) {
        if (have_ext && have_rot) {
          progress_error("ERROR: non zero dim2 base angle, but rotated dim attrs exist\n");
        } else {
          // Slanted text is levelled first, because the fitting compares extents along x and y.
          // The box has to be turned by the same angle, or it would no longer match the text.
          turn = -base;
          turn_back = rotate_dim2_by_angle(d, turn) == 1;
          if (progress_log.debug) dump_gco_dimension2(d);
          if (have_ext && rotate_dim_extents(block, id, turn, e) == 0) boxes = {e[0], e[1], z, e[6], e[7], z};
        }
      }
      if (!have_ext) fitting = false;
    }
    if (fitting) {
      // A lone line with a framed sub-text starts at the lower left corner of its box.
      if (kind == 1 && lines.size() == 1) {
        d->text[lines[0]]->origin[0] = boxes[0];
        d->text[lines[0]]->origin[1] = boxes[1];
      }
      frame_height = boxes[4] - boxes[1];
    }
    gco::stxt* s0 = d->text[0]->stxt[0];
    // The first sub-text sets the spacing for all: character spacing outside 1.2-1.7 becomes 1.3,
    // and line spacing of 1 or less becomes 1.5.
    double ics = s0->params.inter_char_spacing, ls = s0->params.line_spacing;
    if (ics < 1.2 || ics > 1.7) {
      progress_debug("INFO : Adjusting inter char spacing from %f to 1.3\n", ics);
      ics = 1.3;
    }
    if (ls <= 1.0) ls = 1.5;
    // Clear gap between two lines: height 4 with spacing 1.5 gives 6 - 4 = 2.
    lgap = s0->params.height * ls - s0->params.height;
    for (int t = 0; t < d->ntext; ++t) {
      if (!d->text[t]) continue;
      for (int s = 0; s < d->text[t]->nstxt; ++s) {
        if (!d->text[t]->stxt[s]) continue;
        d->text[t]->stxt[s]->params.inter_char_spacing = ics;
        d->text[t]->stxt[s]->params.line_spacing = ls;
      }
    }
  }

  progress_debug("creating dummy text\n");
  gco::dimension2* out = nullptr;
  create_stroke_dummy_dim2(&out, d);
  progress_debug("calling stroke_copy_dim2_graphics\n");
  // The graphics must be in the output before the fitting, which looks there for the leader it may
  // move.
  stroke_copy_dim2_graphics(d, out);
  copy_dim2_datums(d, out);
  progress_debug("calling copy_dimension2\n");
  // Taken after levelling and spacing, so the copy carries both. If no copy results, the texts are
  // stroked from d without fitting.
  gco::dimension2* copy = copy_dimension2(&d);
  if (copy) {
    clear_empty_stxt_lists(copy);
    progress_debug("Dim copy :\n");
    if (progress_log.debug) dump_gco_dimension2(copy);
  }

  if (has_text) {
    if (fitting && copy) {
      gco::graphics* leader = nullptr;
      if (kind != 0)
        for (int i = 0; i < out->ngraphics && !leader; ++i) {
          gco::graphics* g = out->graphics[i];
          // Looks for the first dimension line with an end on the right edge of the first box,
          // within 0.001 in x.
          if (g && g->type == 2 && g->sub_type == 0 &&
              (std::fabs(g->dim_graphics.dim_line.start.x - boxes[3]) < 0.001 ||
               std::fabs(g->dim_graphics.dim_line.end.x - boxes[3]) < 0.001))
            leader = g;
        }
      const int nboxes = static_cast<int>(boxes.size() / 6);
      // Framed lines and boxes pair up by position. With three lines and two boxes the third is
      // not fitted, but it is still stroked in the loop below.
      for (int v = 0; v < static_cast<int>(lines.size()) && v < nboxes; ++v)
        fit_framed_line(f, copy, d, slot->attrs, v, lines[v], &boxes[6 * v], kind, lgap, frame_height,
                        v == 0 ? leader : nullptr);
      for (int t = 0; t < copy->ntext; ++t) {
        progress_debug("Processing dim2_copy (absolute)\n");
        if (t == 0 && progress_log.debug) dump_gco_dimension2(copy);
        progress_debug("INFO : text[%d]\n", t);
        stroke_text_lines(copy, out, slot->attrs, t);
      }
    } else {
      for (int t = 0; t < d->ntext; ++t) stroke_text_lines(d, out, slot->attrs, t);
    }
  }
  // Graphics and terminator symbols are turned back together so they stay aligned; a base angle of
  // 0.5 gave turn -0.5, so 0.5 is applied here.
  if (turn_back) {
    rotate_dim2_graphics(out, 0, -turn);
    rotate_dim2_term_symbols(out, 0, -turn);
  }
  // The x and y origins of the blank text are zeroed; z is kept.
  for (int t = 0; t < out->ntext; ++t) {
    gco::Gco_char_block2* x = out->text[t];
    x->origin[0] = x->origin[1] = 0.0;
    for (int s = 0; s < x->nstxt; ++s) x->stxt[s]->origin = {0.0, 0.0};
  }
  free_dimension2(&copy);
  // d is the record the slot still points to, so the slot must get the new one before anything
  // reads it again.
  free_dimension2(&d);
  slot->record = out;
  return 0;
}
