#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "pmi/check/dim2_check.h"
#include "pmi/check/dim2_extents.h"
#include "pmi/check/dim2_frame_outlines.h"
#include "pmi/check/dim2_frames.h"
#include "pmi/check/dim2_placement.h"
#include "pmi/check/dim2_symbols.h"
#include "pmi/check/dim2_text_checks.h"
#include "pmi/check/dim2_tolerance_text.h"

namespace {

bool g_banner_written = false;

bool is_rendered(const gco::dimension2* d) {
  return d->dim_type == 23 || d->dim_type == 24 || d->sub_type == -2 || d->sub_type == 99;
}

// Entries a record read from a damaged file may lack are dropped from the working copy, so
// every stage can take each listed text and sub-text as present.
void drop_missing_entries(gco::dimension2* d) {
  int kept = 0;
  for (int t = 0; t < d->ntext; ++t)
    if (d->text[t]) d->text[kept++] = d->text[t];
  d->ntext = kept;
  if (kept == 0) {
    delete[] d->text;
    d->text = nullptr;
  }
  for (int t = 0; t < d->ntext; ++t) {
    gco::Gco_char_block2* x = d->text[t];
    int n = 0;
    for (int s = 0; s < x->nstxt; ++s) {
      gco::stxt* st = x->stxt[s];
      if (!st) continue;
      if (!st->string) st->string = new (std::nothrow) gco::dim2_string();
      if (!st->string) {
        free_dim2_stxt(&st);
        continue;
      }
      x->stxt[n++] = st;
    }
    x->nstxt = n;
  }
}

void check_dim2_graphics_colour(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  if (c.tparams.empty()) return;
  const int colour = c.tparams[0].colour;
  bool reported = false;
  for (int i = 0; i < d->ngraphics; ++i) {
    gco::graphics* g = d->graphics[i];
    if (!g || g->colour == colour) continue;
    if (!reported)
      dim2_report(c, "GCO_ID=%d, dim2->graphics->colour (%d) different from text colour (%d) ??",
                  c.gco_id, g->colour, colour);
    reported = true;
    g->colour = colour;
  }
}

using dim2_stage = void (*)(dim2_check&);

// The stages in the order they run; each may read what the ones before it found.
const dim2_stage kStages[] = {
    check_dim2_extents,           // 1
    check_dim2_term_symbols,      // 2
    check_dim2_text_roles,        // 3
    check_dim2_value_height,      // 4
    check_dim2_tparams,           // 5
    check_dim2_line_counts,       // 6
    check_dim2_role_lines,        // 7
    place_dim2_texts,             // 8
    check_dim2_text_frames,       // 9
    check_dim2_roughness_texts,   // 10
    check_dim2_texts,             // 11
    check_dim2_text_origins,      // 12
    split_dim2_line_feeds,        // 13
    check_dim2_note_height,       // 14
    check_dim2_frame_outlines,    // 15
    check_dim2_dimension_frames,  // 16
    check_dim2_tolerance_text,    // 17
    check_dim2_graphics_colour,   // 18
    add_dim2_frame_extents,       // 19
};

void write_banner() {
  if (g_banner_written) return;
  g_banner_written = true;
  const char* stars = "**********************************************";
  progress_info("\n");
  progress_info("%s\n", stars);
  progress_info("* Dim consistency check - Version 20141120   *\n");
  progress_info("%s\n", stars);
  progress_info("\n");
}

}  // namespace

gco::Gco_char_block2* dim2_text_at(gco::dimension2* d, int t) {
  if (!d || !d->text || t < 0 || t >= d->ntext) return nullptr;
  return d->text[t];
}

gco::stxt* dim2_stxt_at(const gco::Gco_char_block2* x, int s) {
  if (!x || !x->stxt || s < 0 || s >= x->nstxt) return nullptr;
  return x->stxt[s];
}

bool stxt_is_utf8(const gco::stxt* s) { return s && s->params.font_id == -2; }

std::string stxt_utf8_bytes(const gco::stxt* s) {
  if (!s || !s->string || !s->string->gco_chars || s->string->nchars <= 0) return std::string();
  const char* b = reinterpret_cast<const char*>(s->string->gco_chars);
  return std::string(b, strnlen(b, 4 * static_cast<size_t>(s->string->nchars)));
}

void dim2_report(dim2_check& c, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text;
  util_vformat(text, fmt, ap);
  va_end(ap);
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  report_dim2_error(text, &c.count);
}

void report_dim2_error(const std::string& message, int* count) {
  progress_debug("<ERR-DIM2> : %s\n", message.c_str());
  if (count) ++*count;
}

void init_tparam(std::vector<tparam>& tparams, int index) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= tparams.size()) tparams.resize(static_cast<size_t>(index) + 1);
  tparams[static_cast<size_t>(index)] = tparam();
}

void dump_tparam(int gco_id, const std::vector<tparam>& tp, int n) {
  progress_debug("INFO : Text param for gco id %d\n", gco_id);
  if (n > static_cast<int>(tp.size())) n = static_cast<int>(tp.size());
  if (n < 1) return;
  progress_debug("     : Tolerance info\n");
  progress_debug("     :             tol_val = '%d'\n", tp[0].tol_val);
  progress_debug("     :            tol_show = '%c'\n", tp[0].tol_show);
  progress_debug("     :            tol_type = %d\n", tp[0].tol_type);
  for (int i = 0; i < n; ++i) {
    const tparam& e = tp[static_cast<size_t>(i)];
    progress_debug("     : Text[%d]\n", i);
    progress_debug("     :             is_stxt = %d\n", e.is_stxt);
    progress_debug("     :            err_stxt = %d\n", e.err_stxt);
    progress_debug("     :          stxt_frame = %d\n", e.stxt_frame);
    progress_debug("     :      characteristic = %d\n", e.characteristic);
    progress_debug("     :              colour = %d\n", e.colour);
    progress_debug("     :           tot_chars = %d\n", e.tot_chars);
    progress_debug("     :    tot_chars_actual = %d\n", e.tot_chars_actual);
    progress_debug("     :             nl_char = %d\n", e.nl_char);
    progress_debug("     :              height = %f\n", e.height);
    progress_debug("     :               width = %f\n", e.width);
    progress_debug("     :        line_spacing = %f\n", e.line_spacing);
    progress_debug("     :  inter_char_spacing = %f\n", e.inter_char_spacing);
    progress_debug("     :            err_text = %d\n", e.err_text);
    progress_debug("     :       justification = '%c'\n", e.justification);
    progress_debug("     :      vjustification = '%c'\n", e.vjustification);
    progress_debug("     :          horiz_just = '%c'\n", e.horiz_just);
    progress_debug("     :        proportional = '%c'\n", e.proportional);
    progress_debug("     :              mirror = '%c'\n", e.mirror);
    progress_debug("     :           direction = '%c'\n", e.direction);
    progress_debug("     :          base_angle = %f\n", e.base_angle);
    progress_debug("     :              origin = %f, %f, %f\n", e.origin[0], e.origin[1], e.origin[2]);
    progress_debug("     :          text_frame = %d\n", e.text_frame);
  }
}

bool clear_empty_stxt_lists(gco::dimension2* d) {
  if (!d || !d->text) return false;
  bool cleared = false;
  for (int t = 0; t < d->ntext; ++t) {
    gco::Gco_char_block2* x = d->text[t];
    if (!x || x->nstxt > 0 || !x->stxt) continue;
    delete[] x->stxt;
    x->stxt = nullptr;
    x->nstxt = 0;
    cleared = true;
  }
  return cleared;
}

int check_dim2_consistency(gco_block* block, int gco_id) {
  gco::dimension2* rec = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!rec) return 0;
  write_banner();
  dim2_check c;
  c.block = block;
  c.gco_id = gco_id;
  if (!rec->appearance) {
    rec->appearance = new (std::nothrow) gco::dim2_appearance();
    if (!rec->appearance) {
      progress_error("ERROR : no memory for the appearance of dim2 id %d\n", gco_id);
      return 0;
    }
  }
  c.dim2 = copy_dimension2(&rec);
  if (!c.dim2) {
    progress_error("ERROR : no memory for the working copy of dim2 id %d\n", gco_id);
    return 0;
  }
  gco::dimension2* w = c.dim2;
  drop_missing_entries(w);
  clear_empty_stxt_lists(w);

  if (w->ntext < 1) {
    dim2_report(c, "GCO_ID=%d, dim2->ntext = %d - invalidating dimension", gco_id, w->ntext);
    block->slots[gco_id].id = GCO_SLOT_UNUSED;
    free_dimension2(&c.dim2);
    return 0;
  }
  const int dt = w->dim_type;
  c.ctx.dim_mode = (dt == 0 || dt == 1 || dt == 2 || dt == 3 || dt == 10) ? 1 : 0;

  // The copy holds no list for a negative count; the record's own count tells.
  if (rec->ngraphics < 0) dim2_report(c, "GCO_ID=%d, dim2->ngraphics < 0", gco_id);
  if (rec->nsymbols < 0) dim2_report(c, "GCO_ID=%d, dim2->nsymbols < 0", gco_id);
  int leaders = 0, dim_lines = 0, symbols = 0;
  for (int i = 0; i < w->ngraphics; ++i) {
    const gco::graphics* g = w->graphics[i];
    if (!g) continue;
    if (g->type == 2) ++leaders;
    if (g->type == 0) ++dim_lines;
    if (g->nsymbols > 0) symbols += g->nsymbols;
  }
  c.ctx.nleaders = leaders;
  c.ctx.ndim_lines = dim_lines;
  c.ctx.graphics_symbols = symbols;
  if (symbols != w->nsymbols)
    dim2_report(c, "GCO_ID=%d, dim2->nsymbols (%d) different from dim2 graphics symbols (%d)", gco_id,
                w->nsymbols, symbols);

  for (dim2_stage stage : kStages) stage(c);

  dump_tparam(gco_id, c.tparams, c.dim2->ntext);
  progress_debug("     : free'ing tparam\n");
  c.tparams.clear();
  if (c.count != 0) {
    progress_debug("     : dimension2 reset to altered dim2\n");
    gco::dimension2* old = rec;
    block->slots[gco_id].record = c.dim2;
    free_dimension2(&old);
  } else {
    free_dimension2(&c.dim2);
  }
  return c.count;
}

int preprocess_dim_consistency(gco_block* block) {
  if (!block || !block->slots) return 0;
  int sum = 0;
  for (int i = 0; i < block->count && i < block->capacity; ++i) {
    if (block->slots[i].id < 0) continue;
    gco::dimension2* d = gco_record_of<gco::dimension2>(block, i, GCO_DIMENSION2);
    if (!d || is_rendered(d)) continue;
    std::string tag;
    if (get_tag_attr(block, i, tag) == 0)
      progress_debug("\nINFO : Preprocessing dim2 id %d '%s'\n", i, tag.c_str());
    else
      progress_debug("\nINFO : Preprocessing dim2 id %d\n", i);
    if (progress_log.debug) dump_gco_dimension2(d);
    resolve_stxt_origin_modes(block, i);
    split_framed_text(block, i);
    d = gco_record_of<gco::dimension2>(block, i, GCO_DIMENSION2);
    if (!d) continue;
    if (d->ngraphics < 0) d->ngraphics = 0;
    const int count = check_dim2_consistency(block, i);
    if (count != 0) {
      progress_debug("INFO : %d mods made to dim2 id %d\n", count, i);
      d = gco_record_of<gco::dimension2>(block, i, GCO_DIMENSION2);
      if (progress_log.debug && d) dump_gco_dimension2(d);
      sum += count;
    }
  }
  return sum;
}
