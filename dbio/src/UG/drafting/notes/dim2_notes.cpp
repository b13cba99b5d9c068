// Notes from dimension2 texts.
#include "dbio/src/UG/drafting/notes/dim2_notes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_text_prepare.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "dbio/src/UG/drafting/dimensions/text_codes.h"
#include "dbio/src/UG/drafting/dimensions/text_rows.h"
#include "dbio/src/UG/drafting/notes/note_common.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/char_codes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_objects.h"

// Turns the texts of a dimension2 record into rows of NX control text and makes notes of them.
// wr_dim2_note_ug walks the sub-texts, picks the row by line number or by position, and hands
// finished rows to create_dim2_note_ug, which makes, counts, colours and names the note. One
// layout_state serves the whole record, so a reference point moved by one text is where the next
// text measures from. Preferences and, for a model note, the temporary WCS have to be in force
// before a note is created.
int dim2_note_count = 0;

namespace {

// The row index is clamped to kRowTable - 1, so rows[r] stays inside the table even when line
// breaks carry a text past the rows a note can take.
constexpr int kRowTable = 200;
constexpr int kRowLimit = 100;

// A null frame, or a type other than 0 and 12, is laid out as plain text without a warning.
bool framed(const gco::dim2_frame* f) { return f && (f->type == 0 || f->type == 12); }

// The score code of a score record: "<U>" under, "<A>" over; another kind warns.
std::string score_code(const gco::dim2_score* s) {
  // A negative type means no score and stays silent; a type such as 1 warns, and the text is then
  // written without a score.
  if (!s || s->type < 0) return "";
  if (s->type == 0) return "<U>";
  if (s->type == 2) return "<A>";
  progress_warn("Warning - Score type not available \n");
  return "";
}

// Null when the slot, its header or its record is missing or the type differs, so one test of the
// result covers the cast and the slot as well.
const gco::dimension2* record_of(gco_block* block, int gco_id) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->type != GCO_DIMENSION2 || !s->record) return nullptr;
  return static_cast<const gco::dimension2*>(s->record);
}

// The rows of one text and where its final note goes; shared by the texts of a record.
struct layout_state {
  char direction = 'y';
  // True once some sub-text of the record has a real position; line breaks are then measured from
  // coordinates instead of counted as one row.
  bool positioned = false;
  // The point line breaks are measured from; follow() moves it to the sub-text that started the
  // latest line.
  double rx = 0, ry = 0;
  double nx = 0, ny = 0;
  // Set only by a break found from position. The break by line number also moves nx and ny but
  // leaves this flag as it was, so by itself it keeps the note at the lifted block origin.
  bool use_new = false;
  int first_font = 0;
};

// For 'y' and 'x' only the coordinate across the lines is taken from the sub-text; the other stays
// the block's, so a sub-text further along its line does not shift the note sideways.
void follow(layout_state* st, const gco::Gco_char_block2* t, const gco::stxt* s) {
  if (st->direction == 'y') {
    st->ry = s->origin.y;
    st->nx = t->origin[0];
    st->ny = s->origin.y;
  } else if (st->direction == 'x') {
    st->rx = s->origin.x;
    st->nx = s->origin.x;
    st->ny = t->origin[1];
  } else {
    st->rx = st->nx = s->origin.x;
    st->ry = st->ny = s->origin.y;
  }
}

// An absent row becomes an empty string instead of being dropped, so the rows after it keep their
// line number.
std::vector<std::string> row_texts(const dim_text_rows& rows, int n) {
  std::vector<std::string> out(n);
  for (int i = 0; i < n && i < static_cast<int>(rows.size()); ++i)
    if (rows[i]) out[i] = *rows[i];
  return out;
}

// The advance from a note's first line to its last, as the note reader measures it: each
// relative sub-text that starts a later line adds its height and its gap (height times
// line spacing less one, when the spacing is above one).
double first_line_lift(const gco::Gco_char_block2* t, bool kwq) {
  double lift = 0.0;
  int line = 0;
  for (int k = 0; t->stxt && k < t->nstxt; ++k) {
    const gco::stxt* s = t->stxt[k];
    // Outside KWQ mode an absolute sub-text gets its own note, so it must not lengthen this one.
    if (!s || (s->origin_in_use == 1 && !kwq)) continue;
    if (line > 0 && s->nline > line) {
      const double h = s->params.height, ls = s->params.line_spacing;
      lift += h + (ls > 1.0 ? h * (ls - 1.0) : 0.0);
    }
    line = std::max(line, s->nline);
  }
  return lift;
}

}  // namespace

// A record without a first text counts as angle 0 and gives 'y'. Only +pi/2 gives 'x': an angle of
// -pi/2 or pi falls to 'n', where the straight distance is measured.
char note_text_direction(const gco::dimension2* d) {
  const double a = d && d->ntext > 0 && d->text && d->text[0] ? d->text[0]->params.base_angle : 0;
  if (std::fabs(a) < 1e-5) return 'y';
  if (std::fabs(a - 1.570796) < 1e-5) return 'x';
  return 'n';
}

int count_note_newlines(char direction, const gco::stxt* s, double ref_x, double ref_y) {
  if (!s) return 0;
  const double h = s->params.height, ls = s->params.line_spacing;
  double pitch = h, allowance = 0.0;
  if (!std::getenv("QVL_NEWLINE_CHK_USE_FONT_HT") && ls >= 1.0) {
    pitch = h * ls;
    allowance = 0.1 * h;
  }
  // The negated test also catches a NaN height, which would otherwise reach the division and the
  // cast to int.
  if (!(pitch > 0.0)) return 0;
  double lines = 0.0;
  if (direction == 'y') lines = (std::fabs(ref_y - s->origin.y) + allowance) / pitch;
  else if (direction == 'x') lines = (std::fabs(ref_x - s->origin.x) + allowance) / pitch;
  else lines = std::hypot(ref_x - s->origin.x, ref_y - s->origin.y) / pitch;
  return static_cast<int>(lines);
}

int is_assoc_dim2_kind(gco_block* block, int gco_id) {
  const gco::dimension2* d = record_of(block, gco_id);
  if (!d) return 0;
  switch (d->dim_type) {
    case 0: return d->sub_type >= 0 && d->sub_type <= 5;
    case 1: return d->sub_type >= 0 && d->sub_type <= 14;
    case 2: case 3: case 8: return 1;
    default: return 0;
  }
}

void create_dim2_note_ug(const std::vector<std::string>& rows, int row_count, double x, double y,
                         double z, double min_x, double min_y, int drawing_id,
                         const dim2_note_style& style, tag_t* tag) {
  *tag = 0;
  // NX takes at most 100 rows; rows past 99 never hold text.
  const int n = std::min(row_count, std::min(kRowLimit, static_cast<int>(rows.size())));
  std::vector<char*> ptrs;
  for (int i = 0; i < n; ++i) {
    if (ug_diagnostics_on()) progress_info("INFO : Row %d, text_str[%d] = '%s'\n", i, i, rows[i].c_str());
    // The pointers borrow the strings in rows, which must stay unchanged until NX has made the
    // note.
    ptrs.push_back(const_cast<char*>(rows[i].c_str()));
  }
  const double origin[3] = {x - min_x, y - min_y, z};
  tag_t note = 0;
  if (n < 1 || UF_DRF_create_note(n, ptrs.data(), origin, 0, &note) != 0 || !note) {
    progress_error("Error : Failure creating GCO Text \n");
    run_status.write_status = 1;
    return;
  }
  // Raised before the note is named, because the name takes this number; a refused note uses none
  // up.
  ++dim2_note_count;
  *tag = note;
  if (drawing_id < 0) make_note_model_ug(note, "UG");
  if (style.colour >= 0) report_uf_error("UF_OBJ_set_color", UF_OBJ_set_color(note, style.colour));
  name_note_ug(note, style.tag, style.has_tag, dim2_note_count);
}

int wr_dim2_note_ug(gco_block* block, int count, int gco_id, int drawing_id, tag_t* tag) {
  (void)count;
  *tag = 0;
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!record_of(block, gco_id)) return -1;
  // record_of has already checked slot, header and record. The pointer is not const because the
  // record is written to below.
  auto* d = static_cast<gco::dimension2*>(slot->record);
  const bool kwq = read_options.kwq != 0;
  if (kwq) {
    const int r = preprocess_dim2_text(d);
    if (r != 0 && ug_diagnostics_on())
      progress_info("<DIM_INFO> - Note preprocess text returns '%d'\n", r);
  }
  const int tolerance_type =
      d->appearance && d->appearance->first_value ? d->appearance->first_value->tolerance_type : 0;
  dim2_note_style style;
  int scheme = 0, value = 0;
  if (get_colour_attr(block, gco_id, &scheme, &value) == 0 && value >= 0)
    map_colour_ug(scheme, value, &style.colour);
  style.has_tag = note_tag_text(block, gco_id, &style.tag);
  // Written into the record itself and not put back here, so later readers of the record see 'n'.
  d->associative = 'n';
  change_drafting_dimension2_ug(block, gco_id, 0, -1, 0, nullptr);

  const bool model = slot->header->realm != 'd';
  double min_x = 0.0, min_y = 0.0;
  if (!model && drawing_id >= 0) drawing_offset(block, drawing_id, &min_x, &min_y);

  layout_state st;
  st.direction = note_text_direction(d);
  for (int i = 0; i < d->ntext && d->text && !st.positioned; ++i) {
    const gco::Gco_char_block2* t = d->text[i];
    for (int k = 0; t && t->stxt && k < t->nstxt; ++k) {
      const gco::stxt* s = t->stxt[k];
      // Both coordinates must be off zero: a sub-text at (50, 0) does not count. One hit in any
      // text switches the whole record to measured line breaks.
      if (s && std::fabs(s->origin.x) > 1e-5 && std::fabs(s->origin.y) > 1e-5) st.positioned = true;
    }
  }

  for (int ti = 0; ti < d->ntext && d->text; ++ti) {
    const gco::Gco_char_block2* t = d->text[ti];
    if (!t) continue;
    if (t->params.mirror == 'x' || t->params.mirror == 'y' || t->params.mirror == 'b')
      progress_error("Error - Text (gco id %d, he_id = %d) has mirror flag set - unsupported - "
                     "check output\n", gco_id, slot->id);
    change_drafting_text2_ug(t, 88, 45, tolerance_type);
    note_alignment_ug(t->params.horiz_just);
    note_wcs wcs;
    // The WCS is set per text because each has its own orientation. A failure here ends the
    // record, but notes of earlier texts stay.
    if (model && begin_note_wcs(t->orient, &wcs) != 0) return -1;

    dim_text_rows rows(kRowTable);
    int r = 0;
    // True while a frame opened by a sub-text is still open, so neighbouring framed sub-texts
    // share it: framed A and B give "<&70><+>A<+>B<+>", then "<&90>" when the run ends.
    bool run_open = false;
    // An absolute sub-text is laid out in a row of its own, so the rows of the relative
    // sub-texts before it keep their text.
    dim_text_rows own(1);
    int own_row = 0;
    // add() writes through cur and cur_r, so pointing both at the spare row sends an absolute
    // sub-text there without touching the relative rows.
    dim_text_rows* cur = &rows;
    int* cur_r = &r;
    auto add = [&](const std::string& text) {
      return text.empty() ? 0 : append_dim_text_row(cur, kRowLimit, text, *cur_r);
    };
    const bool text_framed = framed(t->frame);
    if (text_framed) add("<&70><+>");
    const std::string text_score = score_code(t->score);
    add(text_score);
    for (int si = 0; si < t->nstxt && t->stxt; ++si) {
      const gco::stxt* s = t->stxt[si];
      if (!s) continue;
      if (ti == 0 && si == 0) {
        st.rx = st.positioned ? s->origin.x : t->origin[0];
        st.ry = st.positioned ? s->origin.y : t->origin[1];
        // Sub-texts in a font other than this one get "<C><F>" after their characters.
        st.first_font = kwq ? 17 : s->params.font_id;
      }
      const bool absolute = s->origin_in_use == 1 && !kwq;
      const bool s_framed = framed(s->frame);
      if (absolute) {
        // Must come before cur is switched, so the closing code lands in the relative row where
        // the frame was opened.
        if (run_open) add("<&90>");  // the run of the relative rows ends before it
        run_open = false;
        own.assign(1, std::nullopt);
        cur = &own;
        cur_r = &own_row;
      } else if (r + 1 < s->nline) {
        if (run_open && s_framed) {
          // Inside an open frame the code stands in for the row break: r does not move and the
          // frame stays open.
          add("<&80>");
        } else {
          const int n = st.positioned ? count_note_newlines(st.direction, s, st.rx, st.ry) : 1;
          r = std::min(r + n, kRowTable - 1);
          if (ug_diagnostics_on())
            progress_info("<DIAGS> - Inserting %d new line in Note for subtext %d\n", n, si + 1);
          follow(&st, t, s);
        }
      } else if (si > 0 && st.positioned) {
        // The line number asks for no break here, but the position still can; a distance under one
        // pitch gives 0 and the sub-text continues the row.
        const int n = count_note_newlines(st.direction, s, st.rx, st.ry);
        if (n > 0) {
          r = std::min(r + n, kRowTable - 1);
          st.use_new = true;
          follow(&st, t, s);
        }
      }
      if (run_open && !s_framed) {
        // The row has already been chosen, so the closing code goes to the row of the unframed
        // sub-text that ends the run.
        add("<&90>");
        run_open = false;
      }
      if (s_framed && !run_open) {
        add("<&70><+>");
        run_open = true;
      }
      const std::string sub_score = score_code(s->score);
      add(sub_score);
      std::string prefix;
      text_control_codes_ug(s, 0, &prefix);
      // A refused prefix or character drops the rest of the characters, so none can follow a gap;
      // the closing codes are still tried.
      bool refused = add(prefix) != 0;
      for (int k = 0; !refused && s->string && s->string->gco_chars && k < s->string->nchars; ++k) {
        char buf[16] = {0};
        gco_char_to_ug_text(s->string->gco_chars[k], buf);
        refused = add(buf) != 0;
      }
      if (s->params.font_id != st.first_font) add("<C><F>");
      if (run_open && s_framed) add("<+>");
      add(sub_score);
      if (absolute) {
        if (run_open && s_framed) add("<&90>");
        run_open = false;
        tag_t note = 0;
        create_dim2_note_ug(row_texts(own, 1), 1, s->origin.x, s->origin.y, t->origin[2], min_x,
                            min_y, drawing_id, style, &note);
        if (note) *tag = note;
        // Both pointers go back together, or the next relative sub-text would be written into the
        // spare row.
        cur = &rows;
        cur_r = &r;
      }
    }
    bool any = false;
    // An unframed, unscored text whose sub-texts are all absolute leaves these rows empty, and no
    // further note is attempted for it.
    for (int i = 0; i <= r; ++i) any = any || (rows[i] && !rows[i]->empty());
    if (any) {
      if (text_framed) add("<+><&90>");
      if (run_open) add("<&90>");
      add(text_score);
      double x = st.use_new ? st.nx : t->origin[0];
      double y = st.use_new ? st.ny : t->origin[1];
      double at[3] = {x, y, t->origin[2]};
      if (!st.use_new) {
        // The block origin lies on the last line, the reader's first row a line advance per
        // line above it: lift it there, then to the point of NX's box the site names.
        const double lift = first_line_lift(t, kwq);
        // The lift runs at right angles to the baseline: a lift of 15 adds 15 to y at angle 0 and
        // takes 15 from x at pi/2.
        at[0] -= lift * std::sin(t->params.base_angle);
        at[1] += lift * std::cos(t->params.base_angle);
        note_origin_for_site_ug(r + 1, at);
      }
      tag_t note = 0;
      create_dim2_note_ug(row_texts(rows, r + 1), r + 1, at[0], at[1], t->origin[2], min_x, min_y,
                          drawing_id, style, &note);
      if (note) *tag = note;
    }
    // Reached also when NX refused the note, so the WCS is given back before the next text sets
    // its own.
    if (model && end_note_wcs(&wcs, "UG") != 0) return -1;
  }
  return 0;
}
