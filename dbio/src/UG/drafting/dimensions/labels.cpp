/*
 * Turns a dimension2 label record into an NX label, or into a GD&T symbol when it has no leader.
 * Both writers fill a label_job: they find the record, count its graphics, preprocess the text and
 * analyse the frames, which decides whether the stored record or an adjusted copy is written. The
 * drafting preferences and, for model labels, the WCS are session state, so they are set before
 * the object is created. wr_label_ug then builds rows of text with NX control codes along a plain
 * or a framed path, and both paths end in create_label_ug. wr_label_frame_graphics_ug skips the
 * refusal checks and hands the record to the non-associative frame writer.
 */
#include "dbio/src/UG/drafting/dimensions/labels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/assorted_dims.h"
#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "dbio/src/UG/drafting/dimensions/dim_frames.h"
#include "dbio/src/UG/drafting/dimensions/dim_text_prepare.h"
#include "dbio/src/UG/drafting/dimensions/drafting_pref_names.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "dbio/src/UG/drafting/dimensions/frame_text.h"
#include "dbio/src/UG/drafting/dimensions/text_codes.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/assembly/ug_sub_parts.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/char_codes.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_drawings.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_views.h"

namespace {

constexpr int kLeader = 2;
constexpr int kFrame = 4;

bool debug() { return ug_diagnostics_on() != 0; }
void flag_error() { run_status.write_status = 1; }

// The index must lie below both count and the block's capacity. A slot without header or record
// counts as absent, so callers may dereference both after a non-null result.
gco_slot* slot_of(gco_block* block, int count, int index) {
  if (!block || !block->slots || index < 0 || index >= count || index >= block->capacity) return nullptr;
  gco_slot* s = &block->slots[index];
  return s->header && s->record ? s : nullptr;
}

gco::dimension2* label_record(gco_block* block, int count, int gco_id) {
  gco_slot* s = slot_of(block, count, gco_id);
  // The type test is what makes the cast of the untyped record pointer valid.
  if (!s || s->header->type != GCO_DIMENSION2) return nullptr;
  return static_cast<gco::dimension2*>(s->record);
}

const gco::drawing* drawing_of(gco_block* block, int count, int index) {
  gco_slot* s = slot_of(block, count, index);
  if (!s || s->header->type != GCO_DRAWING) return nullptr;
  return static_cast<const gco::drawing*>(s->record);
}

// These are the frame types for which the text builder opens a frame code. Any other type, like a
// null frame, closes a frame that is open.
bool frame_code_type(const gco::dim2_frame* f) {
  return f && (f->type == 0 || f->type == 12 || f->type == 20);
}

// Axis 'n' (slanted text) measures along y as well, since just 'x' is singled out.
double along(char axis, double x, double y) { return axis == 'x' ? x : y; }

const gco::graphics* graphic(const gco::dimension2* d, int i) {
  return d->graphics && i >= 0 && i < d->ngraphics ? d->graphics[i] : nullptr;
}

bool is_leader_line(const gco::graphics* g) { return g && g->type == kLeader && g->sub_type == 0; }

const gco::dim2_symbol* first_symbol(const gco::dimension2* d) {
  return d->nsymbols > 0 && d->term_symbols ? d->term_symbols[0] : nullptr;
}

// The drawing's lower-left corner for a drawing entity whose drawing was found, else 0.
void drawing_offset(gco_block* block, int count, int gco_id, int drawing, double* dx, double* dy) {
  *dx = *dy = 0.0;
  gco_slot* s = slot_of(block, count, gco_id);
  const gco::drawing* dr = drawing_of(block, count, drawing);
  if (!s || s->header->realm != 'd' || !dr) return;
  *dx = dr->extents.min_extent.x;
  *dy = dr->extents.min_extent.y;
}

// One character code other than 32 is enough; missing blocks, sub-texts and strings are skipped.
bool has_visible_text(const gco::dimension2* d) {
  for (int i = 0; i < d->ntext && d->text; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    for (int k = 0; t && t->stxt && k < t->nstxt; ++k) {
      const gco::stxt* s = t->stxt[k];
      if (!s || !s->string || !s->string->gco_chars) continue;
      for (int c = 0; c < s->string->nchars; ++c)
        if (s->string->gco_chars[c] != 32) return true;
    }
  }
  return false;
}

// An unset variable gives -1, which the callers read as no limit. The value is truncated, so "2.9"
// gives 2, and text that is not a number gives 0, a limit that refuses every label having such a
// graphic.
int env_limit(const char* name) {
  const char* v = std::getenv(name);
  return v ? static_cast<int>(std::atof(v)) : -1;
}

// The WCS of a model label: a temporary csys of the first text's orientation.
struct label_wcs {
  // csys is the temporary system, saved the WCS to return to. active is true just between a
  // successful begin() and the next end(), so end() may be called at any time.
  tag_t csys = 0, saved = 0;
  bool active = false;
  int begin(const gco::Gco_char_block2* t) {
    const double origin[3] = {0, 0, 0};
    // The orientation is flattened row by row: orient[1][2] lands in m[5].
    double m[9];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[3 * r + c] = t->orient[r][c];
    if (create_csys_ug(origin, m, &csys) != 0) return -1;
    char buf[NXK_TEXT_BUFSIZE];
    // The old WCS must be asked for before the new one is set, or there would be nothing to
    // restore. On failure here or below, the temporary csys is deleted and active stays false.
    if (int st = UF_CSYS_ask_wcs(&saved)) {
      progress_error("Error %d asking WCS - %s \n", st, uf_fail_text(st, buf));
      flag_error();
      UF_OBJ_delete_object(csys);
      return -1;
    }
    if (int st = UF_CSYS_set_wcs(csys)) {
      progress_error("Error %d setting WCS - %s \n", st, uf_fail_text(st, buf));
      flag_error();
      UF_OBJ_delete_object(csys);
      return -1;
    }
    active = true;
    return 0;
  }
  int end() {
    if (!active) return 0;
    // Cleared first so that the destructor does not repeat the work after an explicit end().
    active = false;
    char buf[NXK_TEXT_BUFSIZE];
    int rc = 0;
    // The saved WCS goes back before the temporary one is deleted, as that one is still the
    // current WCS. Deletion is tried even if the restore failed; either failure gives -1.
    if (int st = UF_CSYS_set_wcs(saved)) {
      progress_error("Error %d setting WCS - %s \n", st, uf_fail_text(st, buf));
      flag_error();
      rc = -1;
    }
    if (int st = UF_OBJ_delete_object(csys)) {
      progress_error("Error %d deleting coordinate system UG tag %d \n", st, csys);
      flag_error();
      rc = -1;
    }
    return rc;
  }
  // Covers early returns. A destructor cannot report a failure, so the writers also call end()
  // themselves and test its result.
  ~label_wcs() { end(); }
};

// Colour and name of the made object.
void colour_and_name(tag_t tag, bool has_colour, int colour, const std::string& name) {
  if (has_colour) report_uf_error("UF_OBJ_set_color", UF_OBJ_set_color(tag, colour));
  // An empty name, or one that NX refuses, falls back to set_ent_name_ug.
  if (name.empty() || UF_OBJ_set_name(tag, name.c_str()) != 0) set_ent_name_ug(tag);
}

std::string tag_name(gco_block* block, int gco_id) {
  std::string name;
  if (get_tag_attr(block, gco_id, name) != 0) return std::string();
  // clean_name_ug edits its argument in place, so the name is copied into a writable,
  // null-terminated buffer first. Without the attribute the result is empty.
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  clean_name_ug(buf.data());
  return buf.data();
}

// The steps both label writers share before the object: counts, limits (label writer only),
// the KWQ preprocessing and the frame analysis. work: the record to write from here on.
struct label_job {
  gco_block* block;
  int count, gco_id, drawing;
  // own points at the record inside the block and is not freed here. copy belongs to the job and
  // is freed by its destructor. work is an alias of one of the two, so it must not be used after
  // the job ends. Pass the job by pointer: a duplicated job would free the same copy twice.
  gco::dimension2* own = nullptr;
  gco::dimension2* copy = nullptr;
  const gco::dimension2* work = nullptr;
  char axis = 'y';
  int leaders = 0, frames = 0, dim_lines = 0, others = 0;
  // True just when work is the adjusted copy; kind and frame_lines then describe its frames.
  bool framed = false;
  int kind = 0, frame_lines = 0;
  ~label_job() { free_dimension2(&copy); }
};

void dump_for_labels(const gco::dimension2* d) {
  if (debug() && std::getenv("QVL_PRINT_DIM2_LABEL") && !write_options.dim_diags) dump_gco_dimension2(d);
}

// This may change the stored record itself. A non-zero result is logged at most and does not stop
// the label from being written.
void kwq_preprocess(gco::dimension2* d) {
  if (!read_options.kwq || std::getenv("QVL_NOPREPROCESS_LABEL")) return;
  const int r = preprocess_dim2_text(d);
  if (r != 0) {
    if (debug()) progress_debug("<DIM_INFO> - preprocess text returns '%d'\n", r);
    dump_for_labels(d);
  }
}

// The frame analysis: 0 (work set), or -1 when its frames do not fit.
int frame_analysis(label_job* j) {
  // Set first, so that each return of 0 leaves a usable record, framed or not.
  j->work = j->own;
  if (j->frames <= 0 || count_graphic_frames(j->own) <= 0) return 0;
  const int r = adjust_label_frames(j->own, &j->copy, &j->kind, &j->frame_lines, j->frames);
  // 99 is the one result that refuses the label. Any other non-zero result keeps the stored record
  // and framed false, so wr_label_ug takes the plain text path.
  if (r == 99) {
    free_dimension2(&j->copy);
    return -1;
  }
  if (r == 0 && j->copy) {
    j->framed = true;
    j->work = j->copy;
    if (debug()) {
      progress_debug("<DEBUG> - Copy of label dim\n");
      dump_gco_dimension2(j->copy);
    }
  }
  return 0;
}

// Call this after frame_analysis, since it reads work. Without an appearance or first value the
// tolerance type passed on is 0.
void apply_label_prefs(label_job* j) {
  change_drafting_dimension2_ug(j->block, j->gco_id, 0, -1, 0, const_cast<gco::dimension2*>(j->work));
  if (j->work->ntext > 0 && j->work->text && j->work->text[0]) {
    const gco::dim2_appearance* a = j->work->appearance;
    const int tol = a && a->first_value ? a->first_value->tolerance_type : 0;
    change_drafting_text2_ug(j->work->text[0], 88, 45, tol);
  }
}

// Besides the realm this checks that text[0] exists, because label_wcs::begin reads its
// orientation without a test.
bool model_label(label_job* j) {
  gco_slot* s = slot_of(j->block, j->count, j->gco_id);
  return s && s->header->realm != 'd' && j->work->ntext > 0 && j->work->text && j->work->text[0];
}

}  // namespace

char label_line_axis(const gco::dimension2* d) {
  if (!d || d->ntext <= 0 || !d->text || !d->text[0]) return 'y';
  // The angle is in radians and gives the direction in which lines follow each other: text at 0
  // stacks its lines along y, text at 1.570796 (a quarter turn) along x. Any other angle, a
  // negative quarter turn included, gives 'n'.
  const double a = d->text[0]->params.base_angle;
  if (std::fabs(a) < 1e-5) return 'y';
  if (std::fabs(a - 1.570796) < 1e-5) return 'x';
  return 'n';
}

// QV_TEXT_LEADER overrides the geometry. Otherwise the setting is touched just when the label has
// leaders, frames and an axis other than 'n'; in the other cases it returns 0 and leaves the
// current setting in force.
int set_text_leader_ug(const gco::dimension2* d) {
  if (const char* v = std::getenv("QV_TEXT_LEADER"))
    return report_uf_error("UF_DRF_set_text_above_leader", UF_DRF_set_text_above_leader(std::atoi(v)));
  if (!d || d->ngraphics <= 0 || !d->graphics) return 0;
  int leaders = 0, frames = 0, lines = 0, others = 0;
  count_dim_graphics(d, &leaders, &frames, &lines, &others);
  const char axis = label_line_axis(d);
  if (leaders == 0 || frames == 0 || axis == 'n') return 0;
  double end[2] = {0, 0}, frame[2] = {0, 0};
  // Indexing with leaders - 1 relies on the leaders standing first in the graphics list. If that
  // entry is not a leader line, the end point stays at (0, 0).
  if (const gco::graphics* g = graphic(d, leaders - 1); is_leader_line(g)) {
    end[0] = g->dim_graphics.dim_line.end.x;
    end[1] = g->dim_graphics.dim_line.end.y;
  }
  // Each frame graphic overwrites the previous position, so the last one decides: a line by its
  // midpoint, an arc by its centre.
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics* g = d->graphics[i];
    if (!g || g->type != kFrame) continue;
    if (g->sub_type == 0) {
      frame[0] = 0.5 * (g->dim_graphics.dim_line.start.x + g->dim_graphics.dim_line.end.x);
      frame[1] = 0.5 * (g->dim_graphics.dim_line.start.y + g->dim_graphics.dim_line.end.y);
    } else if (g->sub_type == 1) {
      frame[0] = g->dim_graphics.dim_arc.origin.x;
      frame[1] = g->dim_graphics.dim_arc.origin.y;
    }
  }
  // With axis 'y', a frame midpoint at y = 30 and a leader end at y = 20 give 3; a midpoint at 20
  // or lower gives 7.
  const int option = along(axis, frame[0], frame[1]) > along(axis, end[0], end[1]) ? 3 : 7;
  if (debug()) progress_debug("<DIM_INFO> - Text leader set to  %d\n", option);
  return report_uf_error("UF_DRF_set_text_above_leader", UF_DRF_set_text_above_leader(option));
}

// Expects x, y, z in the record's coordinates and takes the offset off itself. It returns -1 if no
// object results, and also if the view dependency cannot be removed, in which case *tag is already
// set.
int create_label_ug(gco_block* block, int count, int gco_id, const gco::dimension2* d,
                    const text_row_table& rows, int nrows, double x, double y, double z,
                    double dx, double dy, int drawing, tag_t* tag) {
  *tag = 0;
  nx_drf_object object;
  UF_DRF_init_object_structure(&object);
  // 1 attaches the label to the datum object, 2 leaves it at its position. It starts at 1, and the
  // branches below that cannot resolve the datum or its view drop to 2.
  int attach = 1;
  if (d->associative == 'y' && d->ndatum > 0 && d->datum && d->datum[0]) {
    const gco::dim_datum* datum = d->datum[0];
    const gco_slot* target = nullptr;
    // The datum is looked up by slot id, not by index, so the block is searched. The view is then
    // the first one whose number equals the datum's picture.
    for (int i = 0; i < count && i < block->capacity && !target; ++i)
      if (block->slots[i].header && block->slots[i].id == datum->he_id) target = &block->slots[i];
    const gco::view* view = nullptr;
    if (target) {
      for (int i = 0; i < count && i < block->capacity && !view; ++i) {
        const gco_slot& s = block->slots[i];
        if (s.header && s.record && s.header->type == GCO_VIEW &&
            static_cast<const gco::view*>(s.record)->number == datum->picture)
          view = static_cast<const gco::view*>(s.record);
      }
    }
    const gco::drawing* dr = drawing_of(block, count, drawing);
    gco_slot* ds = slot_of(block, count, drawing);
    if (!target) {
      progress_error("Error - Cannot find datum object for UG label %d\n", gco_id);
      attach = 2;
    } else if (!dr) {
      // No drawing to search for the datum's view: the label stands at its origin.
      attach = 2;
    } else {
      object.object_tag = static_cast<tag_t>(target->second_id);
      if (!view && target->header->realm == 'd') {
        std::string name = dr->name ? dr->name : "";
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        name += "@0";
        tag_t v = 0;
        if (int st = UF_VIEW_ask_tag_of_view_name(name.c_str(), &v)) {
          report_uf_error("calling UF_VIEW_ask_tag_of_view_name", st);
          flag_error();
          return -1;
        }
      } else if (!view) {
        progress_error("Error - Cannot find datum view for UG label %d\n", gco_id);
        attach = 2;
      } else {
        std::string want = view->name ? view->name : "";
        fix_name_chars_ug(want);
        for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const tag_t sheet = static_cast<tag_t>(ds->second_id);
        int n = 0;
        tag_t* views = nullptr;
        if (UF_DRAW_ask_num_views(sheet, &n) != 0 || UF_DRAW_ask_views(sheet, &n, &views) != 0) {
          progress_error("<ERROR> - Unable to get views for drawing tg_id = %d\n", sheet);
          n = 0;
        }
        std::string found;
        for (int i = 0; i < n && views && found.empty(); ++i) {
          char name[NXK_TEXT_BUFSIZE] = "";
          if (UF_OBJ_ask_name(views[i], name) != 0) break;
          // The wanted name is compared as a prefix, so "TOP" matches a sheet view called "TOP@3".
          // The first match in the order NX returns wins.
          if (std::strncmp(name, want.c_str(), want.size()) == 0) found = name;
        }
        // NX allocated the list, so it is released here; found holds its own copy of the name.
        UF_free(views);
        tag_t v = 0;
        if (found.empty()) {
          progress_error("Error - in finding view name for label %d\n", gco_id);
          attach = 2;
        } else if (report_uf_error("UF_VIEW_ask_tag_of_view_name",
                                   UF_VIEW_ask_tag_of_view_name(found.c_str(), &v)) == 0) {
          object.object_view_tag = v;
          object.object_assoc_type = 5;
          object.object_assoc_modifier = 0;
          const gco::graphics* g0 = nullptr;
          for (int i = 0; i < d->ngraphics && !g0; ++i)
            if (is_leader_line(graphic(d, i))) g0 = graphic(d, i);
          // The attachment point is the first termination symbol, else the start of the first
          // leader line. With neither, there is nothing to attach and the label falls back to 2.
          if (const gco::dim2_symbol* s = first_symbol(d)) {
            object.assoc_dwg_pos[0] = s->position.x;
            object.assoc_dwg_pos[1] = s->position.y;
          } else if (g0) {
            object.assoc_dwg_pos[0] = g0->dim_graphics.dim_line.start.x;
            object.assoc_dwg_pos[1] = g0->dim_graphics.dim_line.start.y;
          } else {
            object.assoc_dwg_pos[0] = x;
            object.assoc_dwg_pos[1] = y;
            attach = 2;
          }
        } else {
          attach = 2;
        }
      }
    }
  } else {
    attach = 2;
  }
  if (read_options.kwq && std::getenv("QVL_ATTACH_LABEL_TO_DWG_POS")) attach = 2;
  if (write_options.dim_diags && print_drf_preferences_ug(gco_id, 0, 0) != 0)
    progress_error("Error in printing old drafting parameters\n");

  // Positions are made relative to the drawing's lower-left corner: x = 120 with dx = 20 gives
  // 100.
  const double origin[3] = {x - dx, y - dy, z};
  double leader[3] = {origin[0], origin[1], origin[2]};
  bool gdt = false;
  const gco::graphics* g0 = graphic(d, 0);
  if (const gco::dim2_symbol* s = first_symbol(d)) {
    leader[0] = s->position.x - dx;
    leader[1] = s->position.y - dy;
  } else if (is_leader_line(g0)) {
    const gco::graphics_line& l = g0->dim_graphics.dim_line;
    // The leader point is the line end farther from the text. Squared distances are enough for the
    // comparison: with text at (0, 0) and a line from (10, 0) to (3, 0), 100 > 9 picks the start.
    // A tie picks the end.
    const double ds = (l.start.x - x) * (l.start.x - x) + (l.start.y - y) * (l.start.y - y);
    const double de = (l.end.x - x) * (l.end.x - x) + (l.end.y - y) * (l.end.y - y);
    const gco::drafting_xy& p = ds > de ? l.start : l.end;
    leader[0] = p.x - dx;
    leader[1] = p.y - dy;
  } else {
    int leaders = 0, frames = 0, lines = 0, others = 0;
    count_dim_graphics(d, &leaders, &frames, &lines, &others);
    // No leader at all selects the GD&T symbol. If leaders exist but the first graphic is not a
    // leader line, a label is still made, with its leader point at the text origin.
    if (leaders == 0) gdt = true;
    else progress_warn("Warning - leader graphics type (%d) unsupported\n", g0 ? g0->type : -1);
  }
  // These pointers refer into rows, so the table must stay unchanged until the create call
  // returns. Row numbers past the end of the table share one empty string.
  std::vector<char*> text(static_cast<size_t>(std::max(nrows, 0)));
  static char empty[1] = "";
  for (int i = 0; i < nrows; ++i)
    text[i] = i < static_cast<int>(rows.size()) ? const_cast<char*>(rows[i].c_str()) : empty;
  if (gdt) {
    report_uf_error("UF_DRF_create_gdt_symbol",
                    UF_DRF_create_gdt_symbol(nrows, text.data(), origin, 1, attach, &object, leader, 0, tag));
  } else {
    // The setting acts on labels created afterwards, so it has to precede UF_DRF_create_label.
    if (read_options.kwq) set_text_leader_ug(d);
    else report_uf_error("UF_DRF_set_text_above_leader", UF_DRF_set_text_above_leader(0));
    report_uf_error("UF_DRF_create_label",
                    UF_DRF_create_label(nrows, text.data(), origin, attach, &object, leader, tag));
  }
  // Success is judged by the tag; the create calls above just report their own errors.
  if (*tag == 0) {
    progress_error("Error : Failure creating GCO Text \n");
    flag_error();
    return -1;
  }
  if (drawing < 0) {
    if (int st = uc6401("", *tag)) {
      progress_error("Error %d removing view dependency from UG entity %d \n", st, *tag);
      flag_error();
      return -1;
    }
  }
  return 0;
}

// Walks blocks and sub-texts, appending control codes and characters to row r. Returns the result
// of the last append, or -1 for an unsupported frame or a failed creation. If all rows are empty
// it creates nothing and *tag stays 0.
int build_label_text_ug(gco_block* block, int count, int gco_id, int drawing,
                        const gco::dimension2* d, double dx, double dy, char axis, tag_t* tag) {
  *tag = 0;
  text_row_table rows;
  int r = 0, last = 0;
  // base becomes the label origin; ref is the position across the lines of the latest origin, from
  // which count_line_steps works out row changes.
  double base[3] = {0, 0, 0}, ref = 0;
  // 0 means no open frame, 1 one opened with <&70>, 2 one opened with <&60>. While sub_frame is
  // set, r stands still, because the compartments of a frame share one row.
  int block_frame = 0, sub_frame = 0;
  bool block_score = false, sub_score = false;
  int sub_score_type = 0;
  // r is captured by reference, so the text goes to whatever row is current at the call.
  auto add = [&](const std::string& s) {
    last = append_fixed_text_row(&rows, UG_TEXT_ROWS, s, r);
    return last;
  };
  const gco::Gco_char_block2* last_block = nullptr;
  for (int bi = 0; bi < d->ntext && d->text; ++bi) {
    const gco::Gco_char_block2* t = d->text[bi];
    if (!t) continue;
    last_block = t;
    // The block's own origin counts just when its first sub-text is relative. A zero x or y is
    // taken as not set.
    if (t->nstxt > 0 && t->stxt && t->stxt[0] && t->stxt[0]->origin_in_use == 0 && t->origin[0] != 0 &&
        t->origin[1] != 0) {
      std::copy(t->origin, t->origin + 3, base);
      ref = along(axis, t->origin[0], t->origin[1]);
    }
    if (t->frame) {
      if (t->frame->type == 0 || t->frame->type == 12) {
        add("<&70><+>");
        block_frame = 1;
      } else if (t->frame->type == 20) {
        add("<&60><+>");
        block_frame = 2;
      } else if (t->frame->type == -1) {
        progress_info("INFO :  unsupported frame graphics in label - reverting to Assorted Part\n");
        return -1;
      }
    }
    if (t->score) {
      if (t->score->type == 0) add("<U>");
      else if (t->score->type == 2) add("<A>");
      if (t->score->type == 0 || t->score->type == 2) block_score = true;
      else progress_warn("Warning - Score type not available \n");
    }
    for (int k = 0; k < t->nstxt && t->stxt; ++k) {
      const gco::stxt* s = t->stxt[k];
      if (!s) continue;
      // The first sub-text of a block is compared with itself, so it never looks like a new line
      // inside a frame.
      const int p = k > 0 && t->stxt[k - 1] ? t->stxt[k - 1]->nline : s->nline;
      const bool absolute = s->origin_in_use == 1;
      if (bi == 0 && k == 0 && absolute) {
        // With a block frame open, row 0 already holds the opening code and has to be kept.
        if (!block_frame) {
          r = 0;
          if (!rows.empty()) rows[0].clear();
        }
        ref = along(axis, s->origin.x, s->origin.y);
      } else {
        const int n = count_line_steps(s, r, t, ref, axis);
        if (n != 0 && sub_frame) {
          // With r = 2 and one line step, a sub-text still in the frame adds <&80> and stays in
          // row 2. One without a frame closes it with <&90> in row 2, and its text then goes to
          // row 3.
          if (frame_code_type(s->frame) && s->nline > p) add("<&80>");
          else if (!frame_code_type(s->frame)) {
            add("<&90>");
            sub_frame = 0;
          }
        }
        if (!sub_frame) r += n;
      }
      if (absolute) {
        // Takes the smallest x and the smallest y separately: origins (10, 50) and (12, 44) give
        // (10, 44). While either coordinate is 0, base counts as unset and is replaced.
        if (base[0] != 0 && base[1] != 0) {
          base[0] = std::min(base[0], s->origin.x);
          base[1] = std::min(base[1], s->origin.y);
        } else {
          base[0] = s->origin.x;
          base[1] = s->origin.y;
        }
        ref = along(axis, s->origin.x, s->origin.y);
      }
      // Catches a frame that ends without a line step, which the test above does not close.
      if (sub_frame && !frame_code_type(s->frame)) {
        add("<&90>");
        sub_frame = 0;
      }
      if (!sub_frame && s->frame) {
        if (s->frame->type == 0 || s->frame->type == 12) {
          add("<&70><+>");
          sub_frame = 1;
        } else if (s->frame->type == 20) {
          add("<&60><+>");
          sub_frame = 2;
        }
      }
      if (!sub_score && s->score) {
        if (s->score->type == 0 || s->score->type == 2) {
          add(s->score->type == 0 ? "<U>" : "<A>");
          sub_score = true;
          sub_score_type = s->score->type;
        } else {
          progress_warn("Warning - Score type not available \n");
        }
      }
      std::string prefix;
      text_control_codes_ug(s, 0, &prefix);
      add(prefix);
      for (int c = 0; s->string && s->string->gco_chars && c < s->string->nchars; ++c) {
        char buf[16] = "";
        gco_char_to_ug_text(s->string->gco_chars[c], buf);
        // A failed append ends this sub-text's characters; the closing codes below are still
        // attempted.
        if (add(buf) != 0) break;
      }
      add("<C><F>");
      if (sub_frame) add("<+>");
      if (sub_score) {
        const int type = s->score ? s->score->type : sub_score_type;
        add(type == 2 ? "<A>" : "<U>");
        sub_score = false;
      }
    }
  }
  bool any = false;
  for (int i = 0; i <= r && i < static_cast<int>(rows.size()); ++i) any = any || !rows[i].empty();
  if (!any) return last;
  // The closing codes go to row r, the last one. They come after the empty test, so codes alone
  // cannot make an empty label look filled.
  if (block_frame) add("<+><&90>");
  if (sub_frame) add("<&90>");
  if (block_score && last_block && last_block->score &&
      (last_block->score->type == 0 || last_block->score->type == 2))
    add(last_block->score->type == 0 ? "<U>" : "<A>");
  if (create_label_ug(block, count, gco_id, d, rows, r + 1, base[0], base[1], base[2], dx, dy,
                      drawing, tag) != 0)
    return -1;
  return last;
}

int build_framed_label_ug(gco_block* block, int count, int gco_id, int drawing,
                          const gco::dimension2* d, double dx, double dy, char axis, int kind,
                          int frame_lines, tag_t* tag) {
  *tag = 0;
  text_row_table rows;
  // One origin per possible row, so process_frame_text_ug need not grow the list.
  text_row_origins origins(UG_TEXT_ROWS, {0.0, 0.0, 0.0});
  int last = 0;
  if (process_frame_text_ug(d, axis, kind, frame_lines, &rows, &last, &origins) != 0) return -1;
  bool any = false;
  for (int i = 0; i <= last && i < static_cast<int>(rows.size()); ++i) any = any || !rows[i].empty();
  // last is checked against the origins before it is used as an index. An empty result returns 0
  // with *tag still 0.
  if (!any || last < 0 || last >= static_cast<int>(origins.size())) return 0;
  // The label stands at the origin of its last row: last = 3 passes four rows and origins[3].
  return create_label_ug(block, count, gco_id, d, rows, last + 1, origins[last][0], origins[last][1],
                         0.0, dx, dy, drawing, tag);
}

// Returns -1 for a label it refuses or cannot prepare. The builders' results are not passed on, so
// a return of 0 does not prove that an object exists: test *tag for that.
int wr_label_ug(gco_block* block, int count, int gco_id, int drawing, tag_t* tag) {
  tag_t none = 0;
  if (!tag) tag = &none;
  *tag = 0;
  label_job j{block, count, gco_id, drawing};
  j.own = label_record(block, count, gco_id);
  if (!j.own) return -1;
  dump_for_labels(j.own);
  j.axis = label_line_axis(j.own);
  count_dim_graphics(j.own, &j.leaders, &j.frames, &j.dim_lines, &j.others);
  // The count checks come before kwq_preprocess, so a label refused here keeps its record
  // unchanged. With a limit of 3, four leaders are refused and three pass.
  const int max_leaders = env_limit("QVL_MAX_NUM_LABEL_LEADERS");
  if (max_leaders >= 0 && j.leaders > max_leaders) {
    if (debug())
      progress_debug("<DIM_INFO> - No. of leaders (%d) is > max specified (%d)\n", j.leaders, max_leaders);
    return -1;
  }
  const int max_frames = env_limit("QVL_MAX_NUM_FRAMES");
  if (max_frames >= 0 && j.frames > max_frames) {
    if (debug())
      progress_debug("<DIM_INFO> - No. of frames (%d) is > max specified (%d)\n", j.frames, max_frames);
    return -1;
  }
  if (j.own->nsymbols >= 2) {
    if (debug())
      progress_debug("<DIM_INFO> - No. of termination symbols (%d) indicates non-standard label\n",
                     j.own->nsymbols);
    return -1;
  }
  // The checks that follow must see the preprocessed record, so this stays ahead of them.
  kwq_preprocess(j.own);
  if (j.leaders > 0 && j.frames > 0) {
    double fx0, fy0, fx1, fy1, lx0, ly0, lx1, ly1;
    dim_graphics_extent(j.own, &fx0, &fy0, &fx1, &fy1, kFrame, 0);
    dim_graphics_extent(j.own, &lx0, &ly0, &lx1, &ly1, kLeader, 0);
    // A leader extent narrower than 1e-5 in x counts as vertical. It passes just when the text
    // lines stack along x and QVL_NO_VERT_LABEL_LEADERS is unset.
    const bool vertical = std::fabs(lx1 - lx0) < 1e-5;
    if (vertical && (std::getenv("QVL_NO_VERT_LABEL_LEADERS") || j.axis != 'x')) {
      progress_warn("<DIM_INFO> - Label with vertical leaders => Assorted Parts\n");
      return -1;
    }
    if (std::fabs(ly1 - ly0) < 1e-5 && j.frames == 4) {
      progress_warn("<DIM_INFO> - Surface Reference symbol ? => Assorted Parts\n");
      return -1;
    }
  }
  if (!has_visible_text(j.own)) {
    progress_error("<DIM_INFO> - No text in label\n");
    return -1;
  }
  if (frame_analysis(&j) != 0) return -1;

  int32_t system = 0, number = 0;
  const bool has_colour = get_colour_attr(block, gco_id, &system, &number) == 0;
  int colour = number;
  // Negative numbers are passed on unmapped. Without a colour attribute the object keeps the
  // colour NX gave it.
  if (has_colour && number >= 0) map_colour_ug(system, number, &colour);
  const std::string name = tag_name(block, gco_id);
  apply_label_prefs(&j);
  label_wcs wcs;
  // The label's orientation comes from the WCS, which must therefore be in place before any
  // builder runs.
  if (model_label(&j) && wcs.begin(j.work->text[0]) != 0) return -1;

  double dx = 0, dy = 0;
  drawing_offset(block, count, gco_id, drawing, &dx, &dy);
  if (j.framed)
    build_framed_label_ug(block, count, gco_id, drawing, j.work, dx, dy, j.axis, j.kind, j.frame_lines, tag);
  else
    build_label_text_ug(block, count, gco_id, drawing, j.work, dx, dy, j.axis, tag);
  if (*tag) colour_and_name(*tag, has_colour, colour, name);
  // A failed restore gives -1 even though the label exists and *tag is set.
  if (wcs.end() != 0) return -1;
  return 0;
}

// Goes through the same preparation as wr_label_ug but without its limits, leader checks or text
// check, so here just a missing record, frames that do not fit or a WCS error give -1.
int wr_label_frame_graphics_ug(gco_block* block, int count, int gco_id, int drawing, tag_t* tag) {
  tag_t none = 0;
  if (!tag) tag = &none;
  *tag = 0;
  label_job j{block, count, gco_id, drawing};
  j.own = label_record(block, count, gco_id);
  if (!j.own) return -1;
  dump_for_labels(j.own);
  j.axis = label_line_axis(j.own);
  count_dim_graphics(j.own, &j.leaders, &j.frames, &j.dim_lines, &j.others);
  kwq_preprocess(j.own);
  if (frame_analysis(&j) != 0) return -1;
  int32_t system = 0, number = 0;
  const bool has_colour = get_colour_attr(block, gco_id, &system, &number) == 0;
  const std::string name = tag_name(block, gco_id);
  apply_label_prefs(&j);
  label_wcs wcs;
  if (model_label(&j) && wcs.begin(j.work->text[0]) != 0) return -1;
  // work may be the copy owned by j, which lives until this function returns. Without a frame
  // analysis, kind and frame_lines are still 0 here.
  create_non_assoc_dim2_with_frame_ug(block, count, gco_id, drawing, const_cast<gco::dimension2*>(j.work),
                                      j.axis, j.kind, j.frame_lines, tag);
  if (*tag) colour_and_name(*tag, has_colour, number, name);
  if (wcs.end() != 0) return -1;
  return 0;
}
