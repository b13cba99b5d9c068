/*
 * Gathers what the texts say about their frames, reconciles that with the frame graphics, and
 * stores frame extents on the entity. check_dim2_text_frames fills the shared context (framed,
 * frame_list, frame_length, leader_count), which check_dim2_dimension_frames and
 * add_dim2_frame_extents then depend on. Frames refer to graphics by position in the record's
 * array, so graphics must leave it through remove_dim2_graphic, which renumbers those lists.
 */
#include "pmi/check/dim2_frames.h"

#include <cmath>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/transforms/transform_solids.h"
#include "pmi/check/dim2_text_checks.h"

namespace {

constexpr int32_t kFrameExtents = 30409;

void visit_frame(dim2_check_context& x, const gco::dim2_frame* f) {
  if (!f) return;
  // The last frame visited decides the length, whereas one frame with graphics is enough to set
  // the flag.
  x.frame_length = f->length;
  if (f->ngraphics > 0) x.graphics_flag = 1;
}

// The indices of list (n of them) after graphic i left: those past it one less, those of
// it dropped. The new count.
int renumber(int32_t* list, int n, int i) {
  if (!list || n <= 0) return n;
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    if (list[k] == i) continue;
    // Compacts in place, writing no further than it has read. Removing graphic 4 from the list 2,
    // 4, 5 leaves 2, 4 and returns 2.
    list[kept++] = list[k] > i ? list[k] - 1 : list[k];
  }
  return kept;
}

void renumber_frame(gco::dim2_frame* f, int i) {
  if (f) f->ngraphics = renumber(f->graphics, f->ngraphics, i);
}

}  // namespace

void free_dim2_frame(gco::dim2_frame** f) {
  if (!f || !*f) return;
  // Frees the index list alone; the graphics it names belong to the record.
  delete[] (*f)->graphics;
  delete *f;
  *f = nullptr;
}

bool remove_dim2_graphic(gco::dimension2* d, int i) {
  if (!d || !d->graphics || i < 0 || i >= d->ngraphics) return false;
  free_dim2_graphic(&d->graphics[i]);
  for (int k = i; k + 1 < d->ngraphics; ++k) d->graphics[k] = d->graphics[k + 1];
  d->graphics[d->ngraphics - 1] = nullptr;
  --d->ngraphics;
  // The shift moved the graphics behind i down by one, so the lists in text frames, sub-text
  // frames and terminator symbols would name the wrong neighbour without this pass.
  for (int t = 0; t < d->ntext; ++t) {
    gco::Gco_char_block2* x = d->text[t];
    if (!x) continue;
    renumber_frame(x->frame, i);
    for (int s = 0; s < x->nstxt; ++s)
      if (x->stxt[s]) renumber_frame(x->stxt[s]->frame, i);
  }
  for (int k = 0; k < d->nsymbols && d->term_symbols; ++k) {
    gco::dim2_symbol* s = d->term_symbols[k];
    if (s) s->ngraphics = renumber(s->graphics, s->ngraphics, i);
  }
  return true;
}

int scale_text_to_frame(int gco_id, gco::dimension2* d, std::vector<tparam>&, double fac, int* count) {
  bool reported = false;
  for (int t = 0; t < d->ntext; ++t) {
    gco::Gco_char_block2* x = dim2_text_at(d, t);
    if (!x) continue;
    for (int s = 0; s < x->nstxt; ++s) {
      gco::stxt* st = dim2_stxt_at(x, s);
      if (!st) continue;
      // All sub-texts are scaled, but the report is made once per record. At a factor of 0.8 a
      // height of 3.5 becomes 2.8.
      st->params.height *= fac;
      st->params.width *= fac;
      if (!reported)
        report_dim2_error(
            util_format("GCO_ID=%d, dim2->text height/width adjusted to fit frame (fac=%f)", gco_id, fac), count);
      reported = true;
    }
  }
  return 0;
}

void check_dim2_text_frames(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  dim2_check_context& x = c.ctx;
  for (int k = 0; k < d->ntext && static_cast<size_t>(k) < c.tparams.size(); ++k) {
    const tparam& T = c.tparams[static_cast<size_t>(k)];
    if (T.text_frame <= 0 && T.stxt_frame <= 0) continue;
    gco::Gco_char_block2* t = d->text[k];
    x.framed = 1;
    x.frame_list.push_back(k);
    if (T.stxt_frame != 0)
      for (int s = 0; s < t->nstxt; ++s) visit_frame(x, t->stxt[s]->frame);
    if (T.text_frame != 0 && t->frame) {
      visit_frame(x, t->frame);
      // A type 15 frame should be as high as it is long; 2 marks one whose sizes differ, and the
      // loop below then takes both from the graphics.
      if (t->frame->type == 15) x.split_flag = std::fabs(t->frame->length - t->frame->height) > 0.0001 ? 2 : 1;
    }
  }
  if (!x.framed) return;
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    if (!g) continue;
    if (g->type == 4) {
      if (g->sub_type == 1)
        x.frame_graphic_extent = 2.0 * g->dim_graphics.dim_arc.radius;
      else if (g->sub_type == 0)
        x.frame_graphic_extent = std::fabs(g->dim_graphics.dim_line.start.x - g->dim_graphics.dim_line.end.x);
      // Applies to the frame of every text: an arc of radius 5 sets length and height to 10. With
      // several type 4 graphics the last one wins.
      if (x.split_flag == 2) {
        x.frame_length = x.frame_graphic_extent;
        for (int k = 0; k < d->ntext; ++k) {
          gco::dim2_frame* f = d->text[k]->frame;
          if (!f) continue;
          f->length = f->height = x.frame_graphic_extent;
        }
      }
    }
    if (x.dim_extents_found && g->type == 2) ++x.leader_count;
  }
  // No visited frame refers to graphics, so type 4 graphics are strays here; their extent has been
  // measured above. The loop runs downwards because a removal shifts the later ones.
  if (!x.graphics_flag) {
    for (int i = d->ngraphics - 1; i >= 0; --i)
      if (d->graphics[i] && d->graphics[i]->type == 4) remove_dim2_graphic(d, i);
  }
  const double len = x.frame_length, ext = x.frame_graphic_extent;
  // Both are told and disagree: the text may not fit the outline drawn.
  if (ext > 0.001 && len > 0.001 && std::fabs(ext - len) > 0.001) {
    dim2_report(c, "GCO_ID=%d, dim2->text Frame length mis-match with frame graphics (text may not fit)", c.gco_id);
    const double fac = len / ext;
    // Text is shrunk, not enlarged: length 8 against a drawn extent of 10 scales by 0.8, while 10
    // against 8 is reported and left alone.
    if (fac < 1.0) scale_text_to_frame(c.gco_id, d, c.tparams, fac, &c.count);
  }
}

void check_dim2_dimension_frames(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  const int dt = d->dim_type;
  if (!c.ctx.framed || (dt != 0 && dt != 1 && dt != 2)) return;
  dim2_report(c, "GCO_ID=%d, dim2->dim_type = %d, but has frame ref in text - check validity", c.gco_id, dt);
  for (int k = 0; k < d->ntext && static_cast<size_t>(k) < c.tparams.size(); ++k) {
    const tparam& T = c.tparams[static_cast<size_t>(k)];
    gco::Gco_char_block2* t = d->text[k];
    // A text frame of type -1 stands for its graphics and is kept, as is one without graphics.
    // Sub-text frames go without such a test.
    if (T.text_frame != 0 && t->frame && t->frame->ngraphics != 0 && t->frame->graphics && t->frame->type != -1)
      free_dim2_frame(&t->frame);
    if (T.stxt_frame != 0)
      for (int s = 0; s < t->nstxt; ++s) free_dim2_frame(&t->stxt[s]->frame);
  }
}

int add_frame_extents_attr(gco_block* block, int gco_id, const double min[3], const double max[3]) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (slot && !slot->attrs) slot->attrs = create_attributes(0);
  if (!slot || !slot->attrs) {
    progress_error("Error: in malloc/realloc for QV_ATTR_FRAME_EXTENTS attr\n");
    return -1;
  }
  const double box[6] = {min[0], min[1], min[2], max[0], max[1], max[2]};
  // One attribute holds the boxes of all frames, six values each, minimum corner first. A later
  // box is appended to the values already there, so two frames give twelve; the attribute is
  // created for the first.
  for (int i = 0; i < slot->attrs->count; ++i) {
    const attribute& a = slot->attrs->items[i];
    if (a.code != kFrameExtents || a.kind != 'd') continue;
    std::vector<double> v;
    for (int k = 0; k < a.count && a.values; ++k) v.push_back(a.values[k].d);
    v.insert(v.end(), box, box + 6);
    // The count is capped at 32767, which at six values a box allows 5461 boxes.
    if (v.size() > 32767 || set_attribute_doubles(block, gco_id, i, static_cast<int>(v.size()), v.data()) != 0) {
      progress_error("Error: in malloc/realloc for QV_ATTR_FRAME_EXTENTS attr\n");
      return -1;
    }
    return 0;
  }
  if (add_double_arr_attribute_k_u(block, gco_id, kFrameExtents, "QV_ATTR_FRAME_EXTENTS", 6, box, 'k') != 0) {
    progress_error("Error: in malloc/realloc for QV_ATTR_FRAME_EXTENTS attr\n");
    return -1;
  }
  return 0;
}

void add_dim2_frame_extents(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  dim2_check_context& x = c.ctx;
  if (x.framed && !x.frame_extents_found && x.dim_extents_found && d->ntext > 1) {
    for (size_t i = 0; i < x.frame_list.size(); ++i) {
      const int f = x.frame_list[i];
      if (f < 0 || static_cast<size_t>(f) >= c.tparams.size() || !dim2_text_at(d, f)) continue;
      const tparam& T = c.tparams[static_cast<size_t>(f)];
      double mn[3] = {T.origin[0], T.origin[1], T.origin[2]};
      for (int k = 0; k < 3; ++k) x.box_min[k] = mn[k];
      // The first listed frame takes its upper corner from box_max; the ones after it have theirs
      // estimated from their own text.
      double mx[3] = {x.box_max[0], x.box_max[1], x.box_max[2]};
      if (i > 0) {
        const gco::Gco_char_block2* t = d->text[f];
        double factor = 2.0;
        int chars = T.tot_chars_actual, subs = t->nstxt;
        if (x.moved_frame_type == 20) {
          factor = 4.0;
          chars = subs = 0;
          for (int s = 0; s < t->nstxt && t->stxt[s]->nline == 1; ++s) {
            ++subs;
            chars += count_stxt_chars(c.gco_id, d, f, s);
          }
        }
        // Character widths plus one extra width per sub-text: 5 characters of width 2 at spacing 1
        // in 2 sub-texts from x = 10 end at 10 + 10 + 4 = 24. With height 3 and factor 2 the top
        // lies 6 above the origin.
        mx[0] = chars * T.width * T.inter_char_spacing + T.origin[0] + subs * T.width;
        mx[1] = factor * T.height + T.origin[1];
        mx[2] = T.origin[2];
      }
      progress_debug("INFO : Current frame extent attrs (%f, %f %f), (%f, %f %f) base_angle = %f\n", mn[0], mn[1],
                     mn[2], mx[0], mx[1], mx[2], x.base_angle_calc);
      // The corners are worked out in the flat layout and turned about Z before being stored.
      // Afterwards they are two turned corners, so the first need not be the smaller in x or y.
      if (std::fabs(x.base_angle_calc) > 0.001) {
        double m[9];
        make_z_rotation_matrix(x.base_angle_calc, m);
        rotate_vector(m, mn);
        rotate_vector(m, mx);
      }
      progress_debug("INFO : Adding frame extent attrs (%f, %f %f), (%f, %f %f)\n", mn[0], mn[1], mn[2], mx[0],
                     mx[1], mx[2]);
      if (x.dim_mode == 0) add_frame_extents_attr(c.block, c.gco_id, mn, mx);
    }
  }
  // The shift comes after the extents, which are therefore computed from the unshifted origins. A
  // yoff within 0.001 is ignored.
  if (!x.framed || std::fabs(x.yoff) <= 0.001) return;
  for (int f : x.frame_list) {
    gco::Gco_char_block2* t = dim2_text_at(d, f);
    const gco::stxt* s0 = dim2_stxt_at(t, 0);
    // Texts whose first sub-text is in UTF-8 form are not shifted. For the others the tparams
    // origin is updated as well, to stay equal to the text's.
    if (!s0 || stxt_is_utf8(s0)) continue;
    t->origin[1] -= x.yoff;
    if (static_cast<size_t>(f) < c.tparams.size()) c.tparams[static_cast<size_t>(f)].origin[1] = t->origin[1];
  }
}
