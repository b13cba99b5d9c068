/*
 * Walks the record's texts in order and settles their frames. A text with a characteristic goes to
 * move_fcf_frame, which hands its frame to the sub-texts and may call split_fcf_text for a second
 * line; the text that appends is reached later by the same walk. Another framed text gets outline
 * graphics from the extents corners, then leaders are trimmed and the text is laid out or centred.
 * The steps share dim2_check_context: half_frame_length feeds the trimming, circle and rhombus the
 * centring, moved_frame_type the later frame extents. Entry k of tparams describes text k, so the
 * two must grow together.
 */
#include "pmi/check/dim2_frame_outlines.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "pmi/check/dim2_frames.h"
#include "pmi/check/dim2_placement.h"
#include "pmi/check/dim2_symbols.h"
#include "pmi/check/dim2_text_checks.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// The frame a sub-text gets when a frame is moved onto it.
gco::dim2_frame* stxt_frame_of(int type, int colour) {
  gco::dim2_frame* f = new (std::nothrow) gco::dim2_frame();
  if (!f) return nullptr;
  f->type = type;
  f->length = f->height = f->end_size = -1.0;
  f->colour = f->int_colour = colour;
  f->line_font = 1;
  f->line_density = 1;
  f->line_width = 0.0;
  return f;
}

// The new frame is allocated before the old one is released, so when memory runs out the sub-text
// keeps the frame it had. The sub-text owns the frame, which takes its colour from the sub-text's
// params.
void give_frame(gco::stxt* s, int type) {
  gco::dim2_frame* f = stxt_frame_of(type, s->params.colour);
  if (!f) {
    progress_error("ERROR : no memory for a sub-text frame\n");
    return;
  }
  free_dim2_frame(&s->frame);
  s->frame = f;
}

// One outline element of frame f: a line (sub_type 0) or an arc (1).
gco::graphics* outline_graphic(const gco::dim2_frame* f, int sub_type) {
  gco::graphics* g = new (std::nothrow) gco::graphics();
  if (!g) return nullptr;
  // Type 4 is what check_dim2_text_frames measures as frame graphics, and what it deletes when no
  // visited frame refers to graphics.
  g->type = 4;
  g->sub_type = sub_type;
  g->visible = 'y';
  g->colour = f->colour;
  g->line_font = f->line_font;
  g->line_density = f->line_density;
  g->line_width = f->line_width;
  return g;
}

gco::graphics* outline_line(const gco::dim2_frame* f, double x0, double y0, double x1, double y1) {
  gco::graphics* g = outline_graphic(f, 0);
  if (g) g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  return g;
}

// Appends the graphics to the record and makes them the frame's outline. False (nothing
// changed, the graphics released) when any is missing or memory runs out.
bool append_outline(gco::dimension2* d, gco::dim2_frame* f, std::vector<gco::graphics*> gs) {
  const int n = d->ngraphics > 0 && d->graphics ? d->ngraphics : 0;
  const size_t m = gs.size();
  bool ok = true;
  // The graphics belong to this function from here on, whether it succeeds or not. Callers pass
  // results of outline_line unchecked, and one null rejects the whole outline, so a frame is never
  // left with some of its sides.
  for (gco::graphics* g : gs) ok = ok && g;
  gco::graphics** grown = ok ? new (std::nothrow) gco::graphics*[static_cast<size_t>(n) + m] : nullptr;
  int32_t* refs = grown ? new (std::nothrow) int32_t[m] : nullptr;
  if (!refs) {
    for (gco::graphics*& g : gs) free_dim2_graphic(&g);
    delete[] grown;
    progress_error("ERROR : no memory for frame graphics\n");
    return false;
  }
  // Pointers move to the larger array while the graphics stay where they are. New ones go behind
  // the old, which keeps existing index lists valid: with 3 graphics present and 4 new lines, refs
  // becomes 3, 4, 5, 6.
  for (int k = 0; k < n; ++k) grown[k] = d->graphics[k];
  for (size_t k = 0; k < m; ++k) {
    grown[static_cast<size_t>(n) + k] = gs[k];
    refs[k] = n + static_cast<int32_t>(k);
  }
  delete[] d->graphics;
  d->graphics = grown;
  d->ngraphics = n + static_cast<int>(m);
  delete[] f->graphics;
  f->graphics = refs;
  f->ngraphics = static_cast<int>(m);
  return true;
}

// Needs 0 <= j < nstxt. The last slot is nulled because after a shift it would still point at the
// sub-text now held by the slot before it.
void remove_stxt(gco::Gco_char_block2* x, int j) {
  free_dim2_stxt(&x->stxt[j]);
  for (int k = j; k + 1 < x->nstxt; ++k) x->stxt[k] = x->stxt[k + 1];
  x->stxt[x->nstxt - 1] = nullptr;
  --x->nstxt;
}

// A. The frame of a feature control frame moved to its compartments.
void move_fcf_frame(dim2_check& c, int k) {
  gco::dimension2* d = c.dim2;
  gco::Gco_char_block2* x = d->text[k];
  // A copy, not a reference: split_fcf_text adds an entry to tparams, which may move the vector's
  // storage while T is still in use.
  const tparam T = c.tparams[static_cast<size_t>(k)];
  const bool text_frame = T.text_frame != 0, stxt_frame = T.stxt_frame != 0;
  if (!text_frame && !stxt_frame) {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d] has FCF characteristic but no frame", c.gco_id, k);
    return;
  }
  if (text_frame && stxt_frame) {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d] has frame ref in text and stxt (make stxt only)", c.gco_id, k);
    // The sub-texts carry frames already, so the text's own is dropped and theirs stay as they
    // are.
    free_dim2_frame(&x->frame);
    return;
  }
  if (!text_frame) return;
  dim2_report(c, "GCO_ID=%d, dim2->text[%d] has text frame ref - move to stxt", c.gco_id, k);
  if (x->nlines == 1) {
    c.ctx.moved_frame_type = 0;
  } else if (x->nlines == 2) {
    c.ctx.moved_frame_type = 20;
    for (int j = 0; j < x->nstxt; ++j) {
      if (x->stxt[j]->nline != 2) continue;
      const int ch = get_stxt_characteristic(c.gco_id, d, k, j);
      if (ch == 0) continue;
      if (ch == T.characteristic) {
        dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[%d] line 2 in composite FCF - duplicate characteristic",
                    c.gco_id, k, j);
        remove_stxt(x, j);
        tparam& Tk = c.tparams[static_cast<size_t>(k)];
        --Tk.tot_chars;
        --Tk.tot_chars_actual;
      } else if (split_fcf_text(c, k, j, ch) == 0) {
        c.ctx.moved_frame_type = 0;
      }
      // One second-line characteristic settles the type, and a removal or split has by now
      // shortened the array being walked.
      break;
    }
  } else {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->nlines = %d - (current text[]->frame->type = %d)", c.gco_id, k,
                x->nlines, x->frame ? x->frame->type : 0);
    c.ctx.moved_frame_type = 0;
  }
  x = d->text[k];
  // Comes after any split, so it covers the sub-texts still in this text. A line that was split
  // off sits in the appended text, which has text_frame set and gets the same treatment when the
  // walk reaches it.
  for (int s = 0; s < x->nstxt; ++s) give_frame(x->stxt[s], c.ctx.moved_frame_type);
  free_dim2_frame(&x->frame);
}

// B. The outline of a text frame drawn from the extents. True when a split circle was
// drawn (its layout follows).
bool draw_outline(dim2_check& c, int k) {
  gco::dimension2* d = c.dim2;
  dim2_check_context& x = c.ctx;
  gco::Gco_char_block2* t = d->text[k];
  gco::dim2_frame* f = t->frame;
  // A frame that already refers to graphics keeps them; drawing again would add a second outline.
  if (f->ngraphics != 0) return false;
  const double* e = x.extents;
  const double p0x = e[0], p0y = e[1], p1x = e[2], p1y = e[3], p2x = e[4], p2y = e[5], p3x = e[6], p3y = e[7];
  const bool ext = x.dim_extents_found != 0;
  switch (f->type) {
    case -1:
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->frame->type = Use Graphics, but frame->ngraphics==0", c.gco_id, k);
      free_dim2_frame(&t->frame);
      return false;
    // The sides run p0, p1, p3, p2 and back to p0, since p2 is upper left and p3 upper right. Once
    // drawn, the type becomes -1: the referenced graphics now are the frame. Without extents the
    // first and last sub-text get frames of this type instead; with a single sub-text the second
    // call replaces the frame from the first.
    case 0:
    case 12:
      x.half_frame_length = 0.5 * f->length;
      if (ext) {
        if (append_outline(d, f,
                           {outline_line(f, p0x, p0y, p1x, p1y), outline_line(f, p1x, p1y, p3x, p3y),
                            outline_line(f, p3x, p3y, p2x, p2y), outline_line(f, p2x, p2y, p0x, p0y)}))
          f->type = -1;
      } else if (t->nstxt > 0) {
        give_frame(t->stxt[0], f->type);
        give_frame(t->stxt[t->nstxt - 1], f->type);
        // Released last, because both give_frame calls read the type from it.
        free_dim2_frame(&t->frame);
      }
      return false;
    // The corners are the midpoints of the box sides: a box from (0, 0) to (10, 4) gives (5, 0),
    // (10, 2), (5, 4) and (0, 2).
    case 13:
      x.half_frame_length = 0.5 * f->length;
      if (ext) {
        const double m01x = (p0x + p1x) / 2, m01y = (p0y + p1y) / 2, m13x = (p1x + p3x) / 2, m13y = (p1y + p3y) / 2;
        const double m32x = (p3x + p2x) / 2, m32y = (p3y + p2y) / 2, m20x = (p2x + p0x) / 2, m20y = (p2y + p0y) / 2;
        if (append_outline(d, f,
                           {outline_line(f, m01x, m01y, m13x, m13y), outline_line(f, m13x, m13y, m32x, m32y),
                            outline_line(f, m32x, m32y, m20x, m20y), outline_line(f, m20x, m20y, m01x, m01y)}))
          x.rhombus = 1;
      }
      return false;
    case 7:
    case 15: {
      const double r = 0.5 * f->length;
      x.half_frame_length = r;
      if (!ext) return false;
      // Taking x from p0 and p1 and y from p0 and p2 relies on the box lying flat. The radius
      // comes from the frame length, not the box: a box from (0, 0) to (10, 10) with length 10
      // gives centre (5, 5) and radius 5.
      const double cx = (p0x + p1x) / 2, cy = (p0y + p2y) / 2;
      gco::graphics* arc = outline_graphic(f, 1);
      if (arc) arc->dim_graphics.dim_arc = {{cx, cy}, r, 0.0, kTwoPi};
      std::vector<gco::graphics*> gs = {arc};
      if (f->type == 15) gs.push_back(outline_line(f, cx - r, cy, cx + r, cy));
      const int type = f->type;
      if (!append_outline(d, f, gs)) return false;
      // Type 15 does not set circle; it is told by the return value, because its two lines go to
      // lay_out_split rather than being centred.
      if (type == 7) x.circle = 1;
      return type == 15;
    }
    case 3: {
      x.half_frame_length = 0.5 * f->length;
      if (!ext) return false;
      // Five sides with a point at mid-height on the right, set back by half the height: a box
      // from (0, 0) to (10, 4) gives (0, 0), (8, 0), (10, 2), (8, 4) and (0, 4).
      const double hh = (p2y - p0y) / 2;
      const double q1x = p1x - hh, q1y = p1y, q2x = p1x, q2y = (p0y + p2y) / 2, q3x = p3x - hh, q3y = p3y;
      append_outline(d, f,
                     {outline_line(f, p0x, p0y, q1x, q1y), outline_line(f, q1x, q1y, q2x, q2y),
                      outline_line(f, q2x, q2y, q3x, q3y), outline_line(f, q3x, q3y, p2x, p2y),
                      outline_line(f, p2x, p2y, p0x, p0y)});
      return false;
    }
    default:
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->frame->type = %d is unsupported", c.gco_id, k, f->type);
      return false;
  }
}

// The sub-text as p blanks followed by its characters, in its own form.
bool pad_front(gco::stxt* s, int p) {
  const int n = s->string->nchars;
  if (stxt_is_utf8(s)) {
    // The bytes are copied out before the old array is deleted, then packed into an int array that
    // starts zeroed, so what follows the text reads as zero bytes.
    const std::string old = stxt_utf8_bytes(s);
    const size_t ints = static_cast<size_t>(n) + static_cast<size_t>(p);
    int32_t* buf = new (std::nothrow) int32_t[ints]();
    if (!buf) return false;
    char* b = reinterpret_cast<char*>(buf);
    std::memset(b, ' ', static_cast<size_t>(p));
    std::memcpy(b + p, old.data(), old.size());
    delete[] s->string->gco_chars;
    s->string->gco_chars = buf;
    s->string->nchars = n + p;
    return true;
  }
  // In the other form a character takes one int, and 32 is the code of a blank.
  std::vector<int32_t> codes(static_cast<size_t>(p), 32);
  if (n > 0 && s->string->gco_chars) codes.insert(codes.end(), s->string->gco_chars, s->string->gco_chars + n);
  return set_stxt_codes(s, static_cast<int>(codes.size()), codes.data()) == 0;
}

// D. A split-circle text on the two halves of its circle.
void lay_out_split(dim2_check& c, int k) {
  gco::dimension2* d = c.dim2;
  gco::Gco_char_block2* t = d->text[k];
  const tparam& T = c.tparams[static_cast<size_t>(k)];
  if (t->nlines != 2)
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->nlines (%d) should = 2 for split frame type", c.gco_id, k, t->nlines);
  const int32_t blank = 32;
  if (t->nstxt == 1) {
    gco::stxt* s0 = t->stxt[0];
    const int n = s0->nline;
    if (n == 1 || n == 2) {
      gco::stxt* s1 = copy_dim2_text(s0);
      if (s1 && append_dim2_stxt(t, s1) == 0) {
        t->nlines = 2;
        if (n == 1) {
          s1->nline = 2;
          set_stxt_codes(s1, 1, &blank);
        } else {
          s0->nline = 1;
          set_stxt_codes(s0, 1, &blank);
        }
      } else {
        free_dim2_stxt(&s1);
        progress_error("ERROR : no memory for the second line of a split frame\n");
      }
    } else {
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[0]->nline (%d) invalid", c.gco_id, k, n);
    }
  } else if (t->nstxt == 2) {
    const double a = T.base_angle, h = T.height;
    // Offset from the lower left corner by height / 1.8, in a direction given by the base angle:
    // at angle 0 and height 3.6 the origin lies 2 above the corner.
    t->origin[0] = c.ctx.extents[0] + std::sin(a) * h / 1.8;
    t->origin[1] = c.ctx.extents[1] + std::cos(a) * h / 1.8;
  } else {
    dim2_report(c, "GCO_ID=%d, dim2->text[%d]->nstxt (%d) with split frame type", c.gco_id, k, t->nstxt);
  }
  for (int s = 0; s < t->nstxt; ++s) t->stxt[s]->params.line_spacing = 1.6;
  if (t->nstxt != 2) return;
  const long long n0 = t->stxt[0]->string->nchars, n1 = t->stxt[1]->string->nchars;
  const long long diff = n0 - n1;
  if (std::llabs(diff) <= 1) return;
  const int shorter = diff > 0 ? 1 : 0;
  // Half the difference goes in front of the shorter line, which roughly centres it under or over
  // the longer one: 8 and 3 characters differ by 5, so the shorter gets 2 blanks. A difference of
  // 1 would give none and has returned above.
  const int p = static_cast<int>(std::llabs(diff) / 2);
  if (!pad_front(t->stxt[shorter], p)) {
    progress_error("ERROR : no memory to pad a split frame line\n");
    return;
  }
  progress_debug("    : malloc'ing gco_chars (stxt[%d]) size=(4 * %d + %d)\n", shorter,
                 t->stxt[shorter]->string->nchars, p);
}

// E. A text centred in the circle or rhombus drawn so far.
void centre_text(dim2_check& c, int k) {
  const dim2_check_context& x = c.ctx;
  gco::Gco_char_block2* t = c.dim2->text[k];
  const tparam& T = c.tparams[static_cast<size_t>(k)];
  const double n = T.tot_chars_actual, w = T.width, s = T.inter_char_spacing;
  const double W = dim2_extents_width(x), H = dim2_extents_height(x);
  const double p0x = x.extents[0], p0y = x.extents[1];
  // Half the box less half the text width, less a share for spacing above 1. With W = 20, n = 4, w
  // = 2 the offset is 6 at s = 1 and 5 at s = 1.5. A lone character in a circle leaves the spacing
  // out.
  const double rhombus_x = p0x + 0.5 * W - 0.5 * n * w - (s - 1.0) * w;
  if (x.rhombus)
    t->origin[0] = rhombus_x;
  else
    t->origin[0] = T.tot_chars_actual == 1 ? p0x + 0.5 * W - 0.5 * w : rhombus_x;
  t->origin[1] = p0y + 0.5 * H - 0.5 * T.height;
}

}  // namespace

int split_fcf_text(dim2_check& c, int k, int j, int characteristic) {
  gco::dimension2* d = c.dim2;
  gco::Gco_char_block2* x = dim2_text_at(d, k);
  if (!x || j < 0 || j >= x->nstxt || static_cast<size_t>(k) >= c.tparams.size()) return -1;
  // The new text is built in full from copies before the record is touched, so any failure up to
  // the append can release it and leave text k as it was. It takes over the present origin of text
  // k, which then moves up.
  gco::Gco_char_block2* nt = create_dim2_char_block(0);
  bool ok = nt != nullptr;
  if (ok) {
    nt->text_type = 10;
    nt->params = x->params;
    std::memcpy(nt->orient, x->orient, sizeof nt->orient);
    std::memcpy(nt->origin, x->origin, sizeof nt->origin);
    if (x->frame) {
      nt->frame = copy_dim2_element(x->frame);
      ok = nt->frame != nullptr;
    }
  }
  int chars = 0, actual = 0;
  for (int s = j; ok && s < x->nstxt; ++s) {
    gco::stxt* cs = copy_dim2_text(x->stxt[s]);
    if (!cs || append_dim2_stxt(nt, cs) != 0) {
      free_dim2_stxt(&cs);
      ok = false;
      break;
    }
    cs->nline = 1;
    chars += cs->string->nchars;
    actual += count_stxt_chars(c.gco_id, d, k, s);
  }
  if (!ok || append_dim2_text(d, nt) != 0) {
    free_dim2_texts(&nt);
    progress_error("ERROR : no memory to split dim2 id %d text %d\n", c.gco_id, k);
    return -1;
  }
  nt->nlines = 1;
  // Must read the height before sub-text j is freed below. At height 3.5 text k rises by 7, and
  // its tparams entry follows so that the two origins agree.
  x->origin[1] += 2.0 * x->stxt[j]->params.height;
  c.tparams[static_cast<size_t>(k)].origin[1] = x->origin[1];
  for (int s = x->nstxt - 1; s >= j; --s) free_dim2_stxt(&x->stxt[s]);
  x->nstxt = j;
  x->nlines = x->nlines > INT_MIN ? x->nlines - 1 : x->nlines;

  const int idx = d->ntext - 1;
  // The entry has to exist before T is bound, since adding it may move the vector's storage. The
  // values set below override what check_text_params left; the characteristic and text_frame = 1
  // send this text through move_fcf_frame.
  init_tparam(c.tparams, idx);
  check_text_params(c, idx);
  tparam& T = c.tparams[static_cast<size_t>(idx)];
  const gco::stxt* s0 = nt->stxt[0];
  for (int i = 0; i < 3; ++i) T.origin[i] = nt->origin[i];
  T.characteristic = characteristic;
  T.height = s0->params.height;
  T.width = s0->params.width;
  T.line_spacing = s0->params.line_spacing;
  T.inter_char_spacing = s0->params.inter_char_spacing;
  T.colour = s0->params.colour;
  T.text_frame = 1;
  T.tot_chars = chars;
  T.tot_chars_actual = actual;
  tparam& Tk = c.tparams[static_cast<size_t>(k)];
  // What the new entry gained leaves the old one, so the two together keep the former totals.
  Tk.tot_chars -= chars;
  Tk.tot_chars_actual -= actual;
  c.ctx.frame_list.push_back(idx);
  return 0;
}

void check_dim2_frame_outlines(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  dim2_check_context& x = c.ctx;
  // ntext is read afresh on each pass, since move_fcf_frame may append a text.
  for (int k = 0; k < d->ntext; ++k) {
    if (static_cast<size_t>(k) >= c.tparams.size()) init_tparam(c.tparams, k);
    gco::Gco_char_block2* t = d->text[k];
    bool outlined = false, split = false;
    if (c.tparams[static_cast<size_t>(k)].characteristic != 0) {
      move_fcf_frame(c, k);
    } else if (t->frame) {
      outlined = true;
      split = draw_outline(c, k);
    }
    // Follows the drawing because draw_outline sets half_frame_length. outlined says that the text
    // had a frame, not that lines were added.
    if (outlined && x.leader_count != 0 && x.dim_extents_found) {
      for (int i = 0; i < d->ngraphics; ++i) {
        const gco::graphics* g = d->graphics[i];
        if (g && g->type == 2 && g->sub_type == 0) trim_leader_at_frame(d, i, x.extents, x.half_frame_length);
      }
    }
    // rhombus and circle stay set once a shape is drawn, so later texts are centred in it too,
    // framed or not. A split text is tested first and keeps its own layout.
    if (split)
      lay_out_split(c, k);
    else if (x.rhombus || x.circle)
      centre_text(c, k);
  }
}
