/*
 * Turns one dimension2 record into an NX annotation by trying one route after another until one
 * yields a tag. wr_dimension_ug checks the slot, joins framed text blocks and splits by realm: 'm'
 * goes to write_model_dimension, the rest to write_drawing_dimension. The drawing path opens the
 * entity's drawing, tries notes and labels, then associative and point-associative dimensions, and
 * last assorted parts; drawing_job carries the drawing, status, done flag and working copy between
 * these attempts. Shared options and environment variables open or close single routes. The text
 * merge changes the record itself and runs first, so both realms work on the merged blocks.
 */
#include "dbio/src/UG/drafting/dimensions/dim_dispatch.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/assoc_dims.h"
#include "dbio/src/UG/drafting/dimensions/assorted_dims.h"
#include "dbio/src/UG/drafting/dimensions/assorted_dims_3d.h"
#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "dbio/src/UG/drafting/dimensions/dim_text_values.h"
#include "dbio/src/UG/drafting/dimensions/labels.h"
#include "dbio/src/UG/drafting/dimensions/pt_assoc_dims.h"
#include "dbio/src/UG/drafting/notes/dim2_notes.h"
#include "dbio/src/UG/drafting/notes/multibyte_notes.h"
#include "dbio/src/UG/drafting/notes/text_width.h"
#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

namespace {

bool debug() { return ug_diagnostics_on() != 0; }
// Presence alone counts: a variable set to "OFF" or to nothing still gives true. Switches that
// need the exact value "ON" go through is_on instead.
bool set(const char* name) { return std::getenv(name) != nullptr; }
bool is_on(const char* name) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, "ON") == 0;
}

int traced(int result) {
  if (run_options.dev_debug) progress_info("DEBG : End wr_dimension_ug [%d]\n", result);
  return result;
}

void count(const gco::dimension2* d, int c[4]) { count_dim_graphics(d, &c[0], &c[1], &c[2], &c[3]); }

// True only for a block with at least one sub-text, none of them null and each with a frame.
// block_lines and merge_framed_text_blocks dereference the sub-texts without checks and rely on
// this having passed.
bool framed_block(const gco::Gco_char_block2* t) {
  if (!t || t->nstxt <= 0 || !t->stxt) return false;
  for (int k = 0; k < t->nstxt; ++k)
    if (!t->stxt[k] || !t->stxt[k]->frame) return false;
  return true;
}

// Counts changes of nline between neighbours, so sub-texts of one line must stand together: nline
// 1, 1, 2 gives 2 lines, while 1, 2, 1 gives 3.
int block_lines(const gco::Gco_char_block2* t) {
  int lines = 1;
  for (int k = 1; k < t->nstxt; ++k)
    if (t->stxt[k]->nline != t->stxt[k - 1]->nline) ++lines;
  return lines;
}

bool any_framed_stxt(const gco::dimension2* d) {
  for (int i = 0; i < d->ntext && d->text; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    for (int k = 0; t && t->stxt && k < t->nstxt; ++k)
      if (t->stxt[k] && t->stxt[k]->frame) return true;
  }
  return false;
}

int non_empty_stxts(const gco::dimension2* d) {
  int n = 0;
  for (int i = 0; i < d->ntext && d->text; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    for (int k = 0; t && t->stxt && k < t->nstxt; ++k)
      if (t->stxt[k] && t->stxt[k]->string && t->stxt[k]->string->nchars >= 1) ++n;
  }
  return n;
}

// 1 KAN fonts, 2 chinese; *plain when some other font was met.
int script_of(const gco::dimension2* d, bool* plain) {
  // *plain is only ever raised here, so the caller must start it at false. Null sub-texts are
  // skipped, and a record without text gives 0 with *plain untouched.
  int script = 0;
  for (int i = 0; i < d->ntext && d->text; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    for (int k = 0; t && t->stxt && k < t->nstxt; ++k) {
      const gco::stxt* s = t->stxt[k];
      if (!s) continue;
      const char* font = s->params.font_name;
      if (std::strncmp(font, "KAN", 3) == 0) {
        script = 1;
      } else if (std::strncmp(font, "chinese", 7) == 0) {
        script = 2;
        break;
      } else {
        *plain = true;
      }
    }
  }
  return script;
}

// Model annotation: a 3D note, or a 3D dimension (associative where it may be, else or on
// failure assorted parts), in the WCS the entity found.
int write_model_dimension(const ug_entity_call& call, gco::dimension2* d, tag_t* tag) {
  // The creation calls below may move the WCS, so it is read first and set again on both the note
  // and the dimension path, whether or not the creation worked.
  tag_t wcs = 0;
  report_uf_error("UF_CSYS_ask_wcs", UF_CSYS_ask_wcs(&wcs));
  // Text alone becomes a note, but a single framed sub-text is enough to send a record without
  // graphics or symbols down the dimension path. The -1 passed below takes the place of a drawing
  // slot, as model annotation has none.
  if (d->ngraphics <= 0 && d->nsymbols <= 0 && !any_framed_stxt(d)) {
    const int st = wr_dim2_note_ug(call.block, call.count, call.gco_id, -1, tag);
    report_uf_error("UF_CSYS_set_wcs", UF_CSYS_set_wcs(wcs));
    if (st == 0 && *tag) return 0;
    progress_error("Error Creating UG 3D note entity %d\n", call.gco_id);
    if (d->ntext == 0) progress_error("Error - Only 3D text is supported and this dimension has no text\n");
    *tag = 0;
    return -1;
  }
  if (debug()) progress_debug("<INFO> - creating 3D dimension\n");
  int st;
  if (d->associative != 'n' && write_options.assoc_code == 0 && is_assoc_dim2_kind(call.block, call.gco_id)) {
    st = create_3d_associative_dimension2_ug(call.block, call.count, call.gco_id, -1, tag);
    if (st != 0 || !*tag) {
      *tag = 0;
      st = create_3d_non_associative_dimension2_ug(call.block, call.count, call.gco_id, -1, tag);
      if (st == 0) {
        progress_info("Error creating 3D associative dimension %d\n", call.gco_id);
        progress_info("Assorted parts dimension created successfully\n");
      }
    }
  } else {
    st = create_3d_non_associative_dimension2_ug(call.block, call.count, call.gco_id, -1, tag);
  }
  const int restored = UF_CSYS_set_wcs(wcs);
  report_uf_error("UF_CSYS_set_wcs", restored);
  // Three things must hold for success: the WCS is back, the creation status is 0 and a tag came
  // out. Failing any of them clears the tag, so a caller never gets a tag together with -1.
  if (restored != 0 || st != 0 || !*tag) {
    progress_error("Error Creating UG 3D note entity %d\n", call.gco_id);
    *tag = 0;
    return -1;
  }
  return 0;
}

// State of one drawing dimension while its routes are tried. call and d come first because the job
// is built as an aggregate from just these two. copy is owned and freed by the destructor, so a
// job must not be copied. done means that no further route should run; status holds the result of
// the latest step.
struct drawing_job {
  const ug_entity_call& call;
  gco::dimension2* d;
  int drawing = -1;
  bool has_colour = false;
  int colour = 0;
  gco::dimension2* copy = nullptr;
  int frame_result[3] = {0, 0, 0};
  int status = 0;
  bool done = false;
  tag_t* tag = nullptr;
  ~drawing_job() { free_dimension2(&copy); }

  // The colour result replaces status, so after a successful creation a colour that NX refuses
  // still makes write_drawing_dimension return -1.
  void colour_step() {
    if (has_colour) status = UF_OBJ_set_color(*tag, colour);
  }
  // Marks the dimension as an inspection dimension only in KWQ mode, with the variable set and
  // exactly four graphics in the second count of count_dim_graphics. A failure here is reported
  // but leaves status alone.
  void inspection_step() {
    if (!read_options.kwq || !set("QVL_SET_INSPECTION_DIMS")) return;
    int c[4];
    count(d, c);
    if (c[1] == 4)
      report_uf_error("UF_DRF_set_dim_inspection_type", UF_DRF_set_dim_inspection_type(*tag, 1));
  }
  // Replaces the working copy with one whose value is taken from the text, and clears the frame
  // results an earlier associative attempt may have left. The record d stays as it is; the
  // point-associative route receives the copy instead.
  void prepared_copy() {
    free_dimension2(&copy);
    frame_result[0] = frame_result[1] = frame_result[2] = 0;
    if (dim2_value_from_text(call.block->slots, call.count, call.gco_id, &copy) == 0 && copy && debug())
      dump_gco_dimension2(copy);
  }
  // Expects copy and frame_result to be ready, since both are handed on as they stand. On failure
  // done stays false and the tag is cleared, which lets write_drawing_dimension fall through to
  // assorted parts.
  void pt_assoc_attempt() {
    *tag = 0;
    status = create_pt_assoc_dimension2_ug(call.block, call.count, call.gco_id, drawing, tag, copy,
                                           frame_result);
    if (status == 0) {
      done = true;
      status = set_pt_assoc_attr_ug(*tag);
      inspection_step();
      colour_step();
      return;
    }
    *tag = 0;
    progress_warn("<DIM_INFO> - Warning - Unable to create UG Associative Dimension %d using created points as datums\n",
                  call.gco_id);
    progress_warn("Dimension will be created as a non-associative UG dimension\n");
  }
  // Picks at most one chain of attempts. A record marked 'y' tries its own datums first and may
  // then fall back to created points; the other two branches go straight to created points. When
  // no branch matches, or a chain gives up, done stays false and the caller builds assorted parts.
  void dimension_routes() {
    const bool assoc = write_options.assoc_code == 0;
    const bool kwq = read_options.kwq != 0;
    const bool pt = write_options.pt_assoc != 0;
    const bool value_text = has_value_text(d) != 0;
    if (d->associative == 'y' && assoc && (value_text || (set("QVL_IGNORE_FAKE") && kwq))) {
      *tag = 0;
      status = create_associative_dimension2_ug(call.block, call.count, call.gco_id, drawing, tag, &copy,
                                                frame_result);
      if (status == 0) {
        done = true;
        inspection_step();
        colour_step();
        return;
      }
      *tag = 0;
      // The returns from here on skip only the point-associative attempt: status -99 for datums in
      // different views, -2 when pt_assoc is off, or the KWQ switch against point datums. The
      // caller still goes on to assorted parts.
      if (status == -99) {
        progress_warn("<DIM_INFO> - Warning - dims with datum objects in different views are not exported\n");
        return;
      }
      if (status == -2 && !pt) return;
      if (kwq && set("QVL_NO_POINT_ASSOC_DIMS")) return;
      if (debug() && !write_options.dim_diags) dump_gco_dimension2(d);
      progress_warn("<DIM_INFO> - Warning - Unable to create UG Associative Dimension %d using supplied datum(s) (%d %d)\n",
                    call.gco_id, status, write_options.pt_assoc);
      // With pt_assoc on, the copy is rebuilt from the text. With it off, the point attempt gets
      // whatever copy and frame results the associative attempt left behind.
      if (pt) {
        if (debug()) progress_debug("INFO : Attempting PT ASSOC dim create\n");
        prepared_copy();
      }
      pt_assoc_attempt();
    } else if (assoc && d->nvals != 0 && (value_text || (!set("QVL_NO_POINT_ASSOC_DIMS") && kwq))) {
      if (debug()) progress_debug("INFO : attempting PT ASSOC dim create\n");
      if (pt) prepared_copy();
      pt_assoc_attempt();
    } else if (assoc && (d->associative == 'n' || d->ndatum == 0) && pt) {
      if (debug()) progress_debug("INFO : Attempting PT ASSOC dim create\n");
      prepared_copy();
      pt_assoc_attempt();
    }
  }
};

int write_drawing_dimension(const ug_entity_call& call, gco::dimension2* d, bool has_colour,
                            int colour, tag_t* tag) {
  drawing_job j{call, d};
  j.tag = tag;
  j.has_colour = has_colour;
  j.colour = colour;
  if (open_entity_drawing_ug(call.block, call.gco_id, &j.drawing) != 0) return -1;
  const bool assoc = write_options.assoc_code == 0;
  bool label = false, plain = false;
  // -1 means the sub-texts were never counted. Only a real count of 0 lets the end of this
  // function treat a missing tag as an empty text dimension instead of an error.
  int non_empty = -1;
  const int script = script_of(d, &plain);
  if (script != 0) {
    plain = false;
    if (script == 1) wr_kanji_note_ug(call.block, call.count, call.gco_id, j.drawing, tag);
    else wr_chinese_note_ug(call.block, call.count, call.gco_id, j.drawing, tag);
    int c[4];
    count(d, c);
    // The text has gone out as a note, so the job is finished only if no graphics were counted.
    // Otherwise the dimension routes below still run. The note's own status is not kept; the tag
    // decides at the end.
    j.done = c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0;
  }
  if (plain && d->ntext > 0) {
    int c[4];
    count(d, c);
    const bool none = c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0;
    if (d->ngraphics <= 0 && d->nsymbols <= 0) {
      j.status = wr_dim2_note_ug(call.block, call.count, call.gco_id, j.drawing, tag);
      j.done = true;
    } else if (d->ngraphics > 0 && (d->dim_type == 9 || d->dim_type == 10)) {
      // The stub length is a session preference, so it has to be set before wr_label_ug creates
      // the label.
      if (c[0] > 1) set_leader_stub_ug(call.block, call.gco_id);
      if (d->nsymbols > 0) {
        label = true;
        j.status = wr_label_ug(call.block, call.count, call.gco_id, j.drawing, tag);
      } else if (none) {
        j.status = wr_dim2_note_ug(call.block, call.count, call.gco_id, j.drawing, tag);
      } else if (c[0] > 0 || c[1] > 0) {
        label = true;
        j.status = wr_label_ug(call.block, call.count, call.gco_id, j.drawing, tag);
      }
      // If there are no symbols and only the third or fourth count is above 0, none of the
      // branches above has run: the tag is still 0 and label is false, so the record moves on to
      // the dimension routes.
      j.done = j.status == 0 && *tag;
      if (!j.done && label) {
        *tag = 0;
        if (assoc) progress_info("<INFO> - <NON ASSOC> - Creating label as 'Assorted Parts Dimension'\n");
        // A failed label first tries frame graphics, if it has any and the variable does not
        // forbid it, and then assorted parts. If both fail, done is still false and the dimension
        // routes get their turn.
        if (c[1] > 0 && !set("QVL_USE_FRAME_GRAPHICS")) {
          j.status = wr_label_frame_graphics_ug(call.block, call.count, call.gco_id, j.drawing, tag);
          j.done = j.status == 0 && *tag;
        }
        if (!j.done) {
          *tag = 0;
          j.status = create_non_associative_dimension2_ug(call.block, call.count, call.gco_id, j.drawing, tag);
          if (j.status == 0) {
            j.done = true;
            j.colour_step();
          }
        }
      }
    }
    if (j.status == 0 && !*tag) non_empty = non_empty_stxts(d);
  }
  if (!j.done) j.dimension_routes();
  if (!j.done) {
    if (assoc) progress_info("<INFO> - <NON ASSOC> - Creating dimension as 'Assorted Parts Dimension'\n");
    *tag = 0;
    j.status = create_non_associative_dimension2_ug(call.block, call.count, call.gco_id, j.drawing, tag);
    if (j.status == 0) j.colour_step();
  }
  free_dimension2(&j.copy);
  // Status 0 without a tag is not a success. The exception follows below: a text dimension whose
  // sub-texts hold no characters gives a warning and returns 0 with a zero tag.
  if (j.status == 0 && *tag) {
    if (label && set("QV_REAPPLY_LABEL_PREFS")) reapply_label_prefs_ug(*tag);
    return 0;
  }
  *tag = 0;
  if (non_empty == 0) {
    progress_warn("Warning - Dimension %d is a text dim with no text\n", call.gco_id);
    return 0;
  }
  progress_error("Error - Creating UG Non-associative Dimension %d\n", call.gco_id);
  return -1;
}

double distance(const double a[2], const double b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// graphic is the index in d->graphics and serves the log. The stub search works with positions in
// the leaders list, which differ from it as soon as one graphic has been skipped.
struct leader_info {
  int graphic;
  double start[2], end[2];
  double length;
  int orientation;  // 1 horizontal, 2 vertical, 3 inclined
};

}  // namespace

// A null tag is allowed: the result then goes to a local, so the routes can write through the
// pointer unchecked. The tag is cleared before any test, so early failures leave 0 in it.
int wr_dimension_ug(const ug_entity_call& call, tag_t* tag) {
  tag_t none = 0;
  if (!tag) tag = &none;
  *tag = 0;
  if (run_options.dev_debug) progress_info("DEBG : Begin wr_dimension_ug\n");
  gco_slot* slot = call.block && call.gco_id >= 0 && call.gco_id < call.count
                       ? gco_slot_at(call.block, call.gco_id) : nullptr;
  // The type test is what makes the later cast of slot->record to dimension2 valid, and the index
  // was checked against call.count before the slot was looked up.
  if (!slot || !slot->header || slot->header->type != GCO_DIMENSION2 || !slot->record) {
    run_status.write_status = 1;
    progress_error("Error - Dimension %d does not have correct type\n", call.gco_id);
    return traced(-1);
  }
  if (is_on("QV_CREATE_ABC_FONT_FILE")) {
    // A tool mode: the table is the run's only product; the driver ends the run here.
    const int st = make_font_width_table_ug(call.block, call.count, call.gco_id);
    ug_write_state.font_table_run = st == 0 ? 1 : 2;
    return traced(st == 0 ? UG_FONT_TABLE_MADE : UG_FONT_TABLE_FAILED);
  }
  // The associative routes run only while assoc_code is 0, so this value closes them.
  // write_options is shared and is not put back here, so the setting outlasts this dimension.
  if (is_on("QV_UG_CREATE_NON_ASSOCIATIVE")) write_options.assoc_code = 25497;
  int32_t system = 0, number = 0;
  const bool has_colour = get_colour_attr(call.block, call.gco_id, &system, &number) == 0;
  auto* d = static_cast<gco::dimension2*>(slot->record);
  if (write_options.dim_diags) dump_gco_dimension2(d);
  if (merge_framed_text_blocks(d) != 0) return traced(-1);
  if (slot->header->realm == 'm') return traced(write_model_dimension(call, d, tag));
  return traced(write_drawing_dimension(call, d, has_colour, number, tag));
}

int merge_framed_text_blocks(gco::dimension2* d) {
  if (!d || d->ntext <= 0 || !d->text) return 0;
  bool merged = false;
  for (int i = 0; i < d->ntext; ++i) {
    if (!framed_block(d->text[i])) continue;
    int lines_i = block_lines(d->text[i]);
    for (int l = i + 1; l < d->ntext; ++l) {
      gco::Gco_char_block2* bl = d->text[l];
      if (!framed_block(bl)) continue;
      gco::Gco_char_block2* bi = d->text[i];
      const gco::stxt* first = bl->stxt[0];
      const double xtol = first->params.width;
      const double ytol = 2.5 * first->params.height * lines_i;
      if (!(std::fabs(bl->origin[0] - bi->origin[0]) < xtol && std::fabs(bl->origin[1] - bi->origin[1]) < ytol))
        continue;
      progress_info("Merge frame %d and %d for dim2\n", i, l);
      if (!merged) dump_gco_dimension2(d);
      merged = true;
      int lines_l = block_lines(bl);
      // The block with the larger y is the upper one and must end up in place i. Array entries,
      // local pointers and line counts are swapped together, so from here on bi is the upper block
      // and bl the one to be removed.
      if (bl->origin[1] > bi->origin[1]) {
        d->text[i] = bl;
        d->text[l] = bi;
        std::swap(bi, bl);
        std::swap(lines_i, lines_l);
      }
      // The joined block keeps the upper block's x but takes the lower one's y, so a further block
      // is measured from the bottom of the stack.
      bi->origin[1] = bl->origin[1];
      auto* list = new (std::nothrow) gco::stxt*[bi->nstxt + bl->nstxt];
      if (!list) return -1;
      for (int k = 0; k < bl->nstxt; ++k) bl->stxt[k]->nline += lines_i;
      for (int k = 0; k < bi->nstxt; ++k) list[k] = bi->stxt[k];
      for (int k = 0; k < bl->nstxt; ++k) list[bi->nstxt + k] = bl->stxt[k];
      // Only pointers were moved, so the sub-texts now belong to the new list. The old arrays are
      // deleted without their elements, and bl is emptied before it is freed; otherwise its
      // sub-texts would be destroyed while the list still points at them.
      delete[] bi->stxt;
      bi->stxt = list;
      bi->nstxt += bl->nstxt;
      delete[] bl->stxt;
      bl->stxt = nullptr;
      bl->nstxt = 0;
      free_dim2_texts(&bl);  // its frame and score go with it
      for (int k = l; k + 1 < d->ntext; ++k) d->text[k] = d->text[k + 1];
      --d->ntext;
      d->text[d->ntext] = nullptr;
      // The block that moved into place l waits for the next pass.
    }
  }
  if (merged) dump_gco_dimension2(d);
  return 0;
}

// Chooses the stub among the leader lines in a fixed order: by the first usable symbol, else by
// the first text block, else by direction and length. With fewer than two leaders it returns
// before touching the preferences.
int set_leader_stub_ug(gco_block* block, int gco_id) {
  gco_slot* slot = block ? gco_slot_at(block, gco_id) : nullptr;
  if (!slot || !slot->header || slot->header->type != GCO_DIMENSION2 || !slot->record) return -1;
  const auto* d = static_cast<const gco::dimension2*>(slot->record);
  int c[4];
  if (count_dim_graphics(d, &c[0], &c[1], &c[2], &c[3]) != 0 || c[0] <= 1) return 0;
  bool text_anchor = false, symbol_anchor = false;
  double ta[2] = {0, 0}, sa[2] = {0, 0};
  if (d->ntext > 0 && d->text && d->text[0]) {
    const gco::Gco_char_block2* t = d->text[0];
    text_anchor = true;
    if (t->nstxt > 0 && t->stxt && t->stxt[0] && t->stxt[0]->origin_in_use == 1) {
      ta[0] = t->stxt[0]->origin.x;
      ta[1] = t->stxt[0]->origin.y;
    } else {
      ta[0] = t->origin[0];
      ta[1] = t->origin[1];
    }
  }
  for (int i = 0; i < d->nsymbols && d->term_symbols && !symbol_anchor; ++i) {
    const gco::dim2_symbol* s = d->term_symbols[i];
    if (s && s->type != 0 && s->type != -1) {
      symbol_anchor = true;
      sa[0] = s->position.x;
      sa[1] = s->position.y;
    }
  }
  std::vector<leader_info> leaders;
  for (int i = 0; i < d->ngraphics && d->graphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    // Only graphics of type 2 and sub-type 0 are measured, and lines of practically no length are
    // dropped. The direction test below uses the wider 1e-4 and checks vertical first, so a tiny
    // line of 5e-5 in both x and y counts as vertical.
    if (!g || g->type != 2 || g->sub_type != 0) continue;
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    if (std::fabs(l.end.x - l.start.x) < 1e-6 && std::fabs(l.end.y - l.start.y) < 1e-6) continue;
    leader_info info{i, {l.start.x, l.start.y}, {l.end.x, l.end.y}, 0.0, 3};
    info.length = distance(info.start, info.end);
    if (std::fabs(l.end.x - l.start.x) < 1e-4) info.orientation = 2;
    else if (std::fabs(l.end.y - l.start.y) < 1e-4) info.orientation = 1;
    leaders.push_back(info);
  }
  if (leaders.empty()) {
    progress_error("Error - unable to extract leader line info\n");
    return -1;
  }
  if (debug()) {
    progress_debug("DEBUG : Leader info :\n");
    for (const leader_info& l : leaders)
      progress_debug("DEBUG :   graphic %d start %f %f end %f %f length %f orientation %d\n", l.graphic,
                     l.start[0], l.start[1], l.end[0], l.end[1], l.length, l.orientation);
  }
  int stub = -1;
  // The stub is the leader reaching farthest from the symbol, leaving out leaders that start on
  // it. With the symbol at (0, 0), a leader from (0, 0) to (10, 10) is skipped, and one from (10,
  // 10) to (15, 10) is chosen with a distance of about 18.03.
  if (symbol_anchor) {
    double largest = -1e20;
    for (size_t k = 0; k < leaders.size(); ++k) {
      if (distance(sa, leaders[k].start) < 1e-4) continue;
      const double far = std::max(distance(sa, leaders[k].start), distance(sa, leaders[k].end));
      if (far > largest) {
        largest = far;
        stub = static_cast<int>(k);
      }
    }
    if (stub >= 0 && debug()) progress_debug("INFO : Using leader stub id %d\n", leaders[stub].graphic);
  }
  // Without a choice by symbol, the leader with an end nearest the text origin wins; on a tie the
  // earlier one stays.
  if (stub < 0 && text_anchor) {
    double smallest = 1e20;
    for (size_t k = 0; k < leaders.size(); ++k) {
      const double near = std::min(distance(ta, leaders[k].start), distance(ta, leaders[k].end));
      if (near < smallest) {
        smallest = near;
        stub = static_cast<int>(k);
      }
    }
    if (stub >= 0 && debug()) progress_debug("INFO : Using Leader stub id %d\n", leaders[stub].graphic);
  }
  if (stub < 0) {
    // With neither anchor to go by, a sole horizontal leader is taken, else a sole vertical one,
    // else the shortest. Two horizontals and one vertical therefore give the vertical.
    int horizontal = -1, vertical = -1, nh = 0, nv = 0, shortest = 0;
    for (size_t k = 0; k < leaders.size(); ++k) {
      if (leaders[k].orientation == 1) horizontal = static_cast<int>(k), ++nh;
      if (leaders[k].orientation == 2) vertical = static_cast<int>(k), ++nv;
      if (leaders[k].length < leaders[shortest].length) shortest = static_cast<int>(k);
    }
    stub = nh == 1 ? horizontal : nv == 1 ? vertical : shortest;
    if (debug()) progress_debug("INFO : Using Leader Stub id %d\n", leaders[stub].graphic);
  }
  double length = 0.0;
  if (stub < 0) {
    progress_error("Warning - unable to determine leader line stub, set to 0.0\n");
  } else {
    const leader_info& l = leaders[stub];
    // Text standing within the span of a horizontal or vertical stub sets the length to 0. For a
    // stub from (10, 10) to (15, 10), text at x = 12 gives 0 and text at x = 16 gives 5. An
    // inclined stub keeps its length wherever the text is.
    bool across = false;
    if (text_anchor && l.orientation == 1)
      across = ta[0] >= std::min(l.start[0], l.end[0]) && ta[0] <= std::max(l.start[0], l.end[0]);
    else if (text_anchor && l.orientation == 2)
      across = ta[1] >= std::min(l.start[1], l.end[1]) && ta[1] <= std::max(l.start[1], l.end[1]);
    if (!across) length = l.length;
  }
  int mpi[NXK_DRF_MPI] = {0};
  double mpr[NXK_DRF_MPR] = {0};
  char radius[32] = "", diameter[32] = "";
  // The set call takes the complete arrays, so the current preferences are read first and only
  // mpr[9] is changed. Writing the zeroed arrays instead would overwrite the session's other
  // drafting settings.
  if (UF_DRF_ask_preferences(mpi, mpr, radius, diameter) != 0) {
    progress_error("Error in getting drafting parameters for dimension %d\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  mpr[9] = length;
  if (debug()) {
    if (length != 0.0) progress_debug("INFO : Setting leader stub length = %f\n", length);
    else progress_debug("INFO : Setting leader stub length = 0.0\n");
  }
  if (UF_DRF_set_preferences(mpi, mpr, radius, diameter) != 0) {
    progress_error("Error in setting drafting parameters for dimension %d\n", gco_id);
    run_status.write_status = 1;
    return -1;
  }
  return 0;
}

// Reads the label's preferences and writes the same values back, changing none of them.
// write_drawing_dimension calls it only when QV_REAPPLY_LABEL_PREFS is set and ignores the result,
// so a failure here does not cost the label.
int reapply_label_prefs_ug(tag_t label) {
  int mpi[NXK_DRF_MPI] = {0};
  double mpr[NXK_DRF_MPR] = {0};
  char radius[32] = "", diameter[32] = "";
  if (report_uf_error("UF_DRF_ask_object_preferences",
                      UF_DRF_ask_object_preferences(label, mpi, mpr, radius, diameter)) != 0)
    return -1;
  if (debug()) progress_debug("<DIM_INFO> - Leader line from L/R = %d\n", mpi[1]);
  if (report_uf_error("UF_DRF_set_object_preferences",
                      UF_DRF_set_object_preferences(label, mpi, mpr, radius, diameter)) != 0)
    return -1;
  return 0;
}
