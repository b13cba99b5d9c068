// Tabular notes: each cell rendered through the vehicle note, then the table's grid.
#include "dbio/src/UG/RD_UG/drafting/tabular_note_stroke.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/drafting/text_strokes.h"
#include "dbio/src/UG/RD_UG/attributes/ug_array_attrs.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/drafting/dimensions/drafting_pref_names.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr double kRecorded = 0.0001;  // widths and heights at or below it are not recorded

bool trace_on() { return ug_read_state.trace != 0 || run_options.dev_debug; }

bool qvl_debug_set() {
  // A variable that is set but empty counts as not set.
  const char* v = std::getenv("QVL_DEBUG");
  return v && *v;
}

// The vehicle whose preferences and text information were dumped (once per read's vehicle).
tag_t dumped_vehicle = NULL_TAG;

// The state of one table read, passed between the helpers. It owns the NX text records and the
// dimension2 until finish frees them, which is why every return after its creation goes through
// finish.
struct table_run {
  tag_t note = NULL_TAG;
  tag_t vehicle = NULL_TAG;
  tag_t vehicle_matrix = NULL_TAG;  // the vehicle's own, NULL_TAG when it had none
  bool matrix_changed = false;
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  bool have_prefs = false;
  // Colour, font and width, in that order. The vehicle's preferences replace these defaults, and
  // the first row's own values replace those.
  int cfw[3] = {0, 1, 1};
  double height = 0.0, aspect = 1.0, spacing = 1.0;
  int alignment_position = 0, cell_alignment = 0, font = 1;
  double origin[3] = {0, 0, 0};
  // Identity by default, so a section whose matrix cannot be had leaves the origin unrotated.
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int ntexts = 0;
  nx_drf_draft_aid_text_info* texts = nullptr;
  int nx_num_lines = 0;  // the first record's own line count, which NX frees by
  gco::dimension2* d = nullptr;
};

// Gives the vehicle its own matrix back when it was changed.
void restore_vehicle(table_run& t) {
  if (!t.matrix_changed) return;
  // Cleared first, which makes a second call do nothing. The successful path restores the vehicle
  // itself and then calls finish, which calls this again.
  t.matrix_changed = false;
  if (t.vehicle_matrix == NULL_TAG) {
    progress_debug("INFO : default text tag %d had no matrix of its own to restore\n", static_cast<int>(t.vehicle));
    return;
  }
  report_uf_error("UF_CSYS_edit_matrix_of_object (reset def)",
                  UF_CSYS_edit_matrix_of_object(t.vehicle, t.vehicle_matrix));
}

int finish(table_run& t, int result) {
  restore_vehicle(t);
  // The cells' line counts were set on the first record: its own array is freed by its own.
  if (t.texts && t.ntexts > 0) t.texts[0].num_lines = t.nx_num_lines;
  if (t.texts) UF_DRF_free_text(t.ntexts, &t.texts);
  t.texts = nullptr;
  // On success the record has already gone to the slot and d is null, so this frees only a record
  // that was not delivered.
  if (t.d) free_dimension2(&t.d);
  if (trace_on()) progress_debug("DEBG : End RD_tabular_note_stroke_UG [%d]\n", result);
  return result;
}

// Set-up step 6: the vehicle's text preferences for this table.
void set_vehicle_prefs(table_run& t, bool have_style) {
  // Without the vehicle's own preferences the arrays are not a full set, and writing them back
  // would overwrite settings that have nothing to do with the table.
  if (!t.have_prefs) return;
  t.mpi[30] = t.cell_alignment;
  t.mpi[0] = 2;
  t.mpi[79] = t.mpi[88] = t.font;
  const int a = t.cell_alignment;
  // Folds the nine alignment values into three by column: 1, 4 and 7 give 1; 2, 5 and 8 give 2; 3,
  // 6 and 9 give 3. Any other value gives 1.
  t.mpi[10] = (a == 2 || a == 5 || a == 8) ? 2 : (a == 3 || a == 6 || a == 9) ? 3 : 1;
  t.mpr[45] = t.aspect;
  t.mpr[46] = t.spacing;
  // The height is replaced only by a positive one from the table's style; otherwise the vehicle's
  // own stays.
  if (have_style && t.height > 0.0) t.mpr[44] = t.height;
  char rad[NXK_DRF_SYMBOL_BUFSIZE] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE] = {};
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  // The symbol texts go back as they are.
  if (UF_DRF_ask_object_preferences(t.vehicle, mpi, mpr, rad, dia) != 0) rad[0] = dia[0] = '\0';
  report_uf_error("UF_DRF_set_object_preferences for def tag text align",
                  UF_DRF_set_object_preferences(t.vehicle, t.mpi, t.mpr, rad, dia));
}

void dump_vehicle(const table_run& t) {
  // Called for each rendered cell, but prints once per vehicle. It reads texts[0], so the text
  // information must have been fetched before.
  if (!qvl_debug_set() || dumped_vehicle == t.vehicle) return;
  dumped_vehicle = t.vehicle;
  print_drf_preferences_ug(0, static_cast<int>(t.vehicle), 0);
  const nx_drf_draft_aid_text_info& b = t.texts[0];
  progress_debug("INFO : def_text_info :-\n");
  progress_debug("    Text Type    = %d\n", b.text_type);
  progress_debug("    Text Font    = %d\n", b.text_font);
  progress_debug("    Origin       = %f %f %f\n", b.origin[0], b.origin[1], b.origin[2]);
  progress_debug("    size         = %f\n", b.size);
  progress_debug("    length       = %f\n", b.length);
  progress_debug("    height       = %f\n", b.height);
  progress_debug("    gap          = %f\n", b.gap);
  progress_debug("    line_spacing = %f\n", b.line_spacing);
  progress_debug("    num_lines    = %d\n", b.num_lines);
}

// A cell's raw (which 0) or evaluated (1) text; "" when NX gives none.
std::string cell_text(tag_t cell, int which) {
  if (cell == NULL_TAG) return "";
  char* text = nullptr;
  const int st = which == 0 ? UF_TABNOT_ask_cell_text(cell, &text) : UF_TABNOT_ask_evaluated_cell_text(cell, &text);
  report_uf_error(which == 0 ? "UF_TABNOT_ask_cell_text" : "UF_TABNOT_ask_evaluated_cell_text", st);
  // The text is copied before NX's buffer is released, and the buffer is released even when the
  // call reported an error.
  std::string out = st == 0 && text ? text : "";
  if (text) UF_free(text);
  return out;
}

tag_t cell_at(tag_t row, tag_t column) {
  tag_t cell = NULL_TAG;
  // A null row or column gives a null cell without asking NX, so the result of a failed lookup can
  // be passed straight in.
  if (row == NULL_TAG || column == NULL_TAG) return NULL_TAG;
  if (report_uf_error("UF_TABNOT_ask_cell_at_row_col", UF_TABNOT_ask_cell_at_row_col(row, column, &cell)) != 0)
    return NULL_TAG;
  return cell;
}

tag_t nth_column(tag_t note, int j) {
  tag_t column = NULL_TAG;
  // Columns are counted from 0 here and from 1 in NX, so j = 0 asks for column 1.
  if (report_uf_error("UF_TABNOT_ask_nth_column", UF_TABNOT_ask_nth_column(note, j + 1, &column)) != 0)
    return NULL_TAG;
  return column;
}

// The column's width, 0 when it cannot be had or is not above the recording limit.
double column_width(tag_t column) {
  double w = 0.0;
  if (column == NULL_TAG ||
      report_uf_error("UF_TABNOT_ask_column_width", UF_TABNOT_ask_column_width(column, &w)) != 0)
    return 0.0;
  return w > kRecorded ? w : 0.0;
}

void trace_headers(const table_run& t, int nheaders, int ncolumns) {
  progress_debug("INFO : Tabular Note Header (Currently not processed)\n");
  for (int k = 0; k < nheaders; ++k) {
    tag_t row = NULL_TAG;
    if (report_uf_error("UF_TABNOT_ask_nth_header_row", UF_TABNOT_ask_nth_header_row(t.note, k + 1, &row)) != 0)
      continue;
    for (int j = 0; j < ncolumns; ++j) {
      const tag_t cell = cell_at(row, nth_column(t.note, j));
      if (cell == NULL_TAG) continue;
      progress_debug("INFO : Header %d, column %d : '%s' ('%s')\n", k, j, cell_text(cell, 0).c_str(),
                     cell_text(cell, 1).c_str());
    }
  }
}

// A grid line in the look of the graphic before it.
void grid_line(gco::dimension2* d, double x0, double y0, double x1, double y1) {
  // Each added line becomes the last graphic in turn, so the whole grid takes the look of the
  // final text stroke. The fixed values serve a record that has no graphics yet.
  const gco::graphics* like = d->ngraphics > 0 ? d->graphics[d->ngraphics - 1] : nullptr;
  if (like)
    dr_ug_dim2_add_line(d, 12, x0, y0, x1, y1, like->colour, like->line_font, like->line_density, like->line_width);
  else
    dr_ug_dim2_add_line(d, 12, x0, y0, x1, y1, 0, 1, 1, -1.0);
}

void add_grid(table_run& t, const std::vector<double>& widths, double total_width,
              const std::vector<double>& heights, double total_height) {
  progress_debug("INFO : No of columns = %d, total width = %f\n", static_cast<int>(widths.size()), total_width);
  for (size_t j = 0; j < widths.size(); ++j)
    progress_debug("%f%c", widths[j], (j % 10 == 9 || j + 1 == widths.size()) ? '\n' : ' ');
  progress_debug("INFO : No of rows = %d, total height = %f\n", static_cast<int>(heights.size()), total_height);
  for (size_t k = 0; k < heights.size(); ++k)
    progress_debug("%f%c", heights[k], (k % 10 == 9 || k + 1 == heights.size()) ? '\n' : ' ');
  double o[3];
  // The grid starts from the same rotated origin as the cell texts, which keeps the two aligned.
  mat3_mult_vec(t.matrix, t.origin, o);
  double y = 0.0;
  // One more line than there are rows. With origin y 100 and heights 5 and 8 the lines lie at 100,
  // 95 and 87. A row of recorded height 0 repeats the line before it.
  for (size_t k = 0; k <= heights.size(); ++k) {
    if (k > 0) y += heights[k - 1];
    grid_line(t.d, o[0], o[1] - y, o[0] + total_width, o[1] - y);
  }
  double x = 0.0;
  // The same for the columns: from x 10, widths 20 and 30 give lines at 10, 30 and 60, each
  // running down the total height.
  for (size_t j = 0; j <= widths.size(); ++j) {
    if (j > 0) x += widths[j - 1];
    grid_line(t.d, o[0] + x, o[1], o[0] + x, o[1] - total_height);
  }
}

}  // namespace

int tabular_cell_char_count(const char* raw) {
  if (!raw || !*raw) return 0;
  const int n = static_cast<int>(std::strlen(raw) > INT_MAX ? INT_MAX : std::strlen(raw));
  // Text holding both '<' and '>' gets a negative count: "a<b>c" gives -5. The splitter wraps only
  // on positive counts, so such text is not cut by width, while the value still differs from the 0
  // of an empty cell.
  return std::strchr(raw, '<') && std::strchr(raw, '>') ? -n : n;
}

// Breaks a cell's text into lines, by its own line feeds if it has any and otherwise by estimated
// width. The result holds at least one line. The count comes from the raw text while the text
// passed in is the evaluated one, so their lengths may differ.
std::vector<std::string> split_tabular_cell_text(const std::string& text, int count, double height,
                                                 double aspect, double length) {
  std::vector<std::string> lines;
  size_t feeds = 0;
  for (char c : text) feeds += c == '\n';
  // Line feeds rule out wrapping by width. "a", two feeds and "b" give three lines with an empty
  // one in the middle, and a feed at the end gives an empty last line.
  if (feeds > 0) {
    progress_debug("INFO : Line split into %d lines (line feeds in text)\n", static_cast<int>(feeds + 1));
    size_t from = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
      lines.push_back(text.substr(from, at - from));
      from = at + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
  }
  // Estimated width of one character. For 30 characters of height 3 and aspect 1 the estimate is
  // 90, which does not fit a length of 45, so the text is wrapped.
  const double glyph = height * aspect * 1.0;
  if (count > 0 && height > 0.0 && aspect > 0.0 && static_cast<double>(count) * glyph > length) {
    // With length 45 and glyph 3 this is 16. The added 1 keeps pos at 1 or more for any length
    // that is not negative, which the division further down needs.
    const double p = length / glyph + 1.0;
    // Capped at half the range of long so that the sums with pos below cannot overflow.
    long pos = p < static_cast<double>(LONG_MAX / 2) ? static_cast<long>(p) : LONG_MAX / 2;
    // Evaluated text no longer than pos stays on one line, even if the raw text was longer.
    if (pos < static_cast<long>(text.size())) {
      progress_debug("INFO : Split text at pos %ld ?\n", pos);
      const size_t show = pos >= 3 ? static_cast<size_t>(pos - 3) : 0;
      progress_debug("     :  cell_str[%ld-3] = '%s'\n", pos, text.c_str() + show);
      if (pos > 3) {
        // Looks for a space near the estimate, from the right: for pos 16 it tries 18 down to 14
        // and takes the first found. As pos is above 3, the index does not drop below 2.
        for (long i = pos + 2; i >= pos - 2; --i)
          if (i < static_cast<long>(text.size()) && text[static_cast<size_t>(i)] == ' ') {
            pos = i;
            break;
          }
      }
      // Rounds up: 30 characters at 16 a line make 45 / 16 = 2 lines. Had a space moved pos to 14,
      // it would be 43 / 14 = 3. The same step cuts every line, with no new search for a space.
      const long m = (count + pos - 1) / pos;
      if (m > 1) {
        progress_debug("INFO : text split into %d lines\n", static_cast<int>(m));
        const size_t step = static_cast<size_t>(pos);
        for (long i = 0; i < m; ++i) {
          const size_t from = static_cast<size_t>(i) * step;
          if (from >= text.size()) {
            // Reached when the evaluated text is shorter than the raw count; empty lines keep the
            // number of lines at m.
            lines.emplace_back();
          } else if (i + 1 < m) {
            lines.push_back(text.substr(from, step));
          } else {
            // The last line takes all that is left, so nothing is lost when the evaluated text is
            // the longer one.
            lines.push_back(text.substr(from));
          }
        }
        return lines;
      }
    }
  }
  lines.push_back(text);
  return lines;
}

// Renders the table cell by cell through the default text entity, the vehicle. Each cell's text,
// size and origin go into the vehicle's first text record, and the resulting strokes gather in one
// dimension2, followed by the grid. The vehicle's matrix is changed for the duration and given
// back at the end. The slot receives the record only on success; failures return -1.
int RD_tabular_note_stroke_UG(tag_t tag, int subtype, gco_slot* slots, int* slot_index) {
  if (trace_on()) progress_debug("DEBG : Begin RD_tabular_note_stroke_UG\n");
  table_run t;
  t.note = tag;
  progress_debug("INFO : Tabular note tag %d, subtype %d\n", static_cast<int>(tag), subtype);
  if (!slots || !slot_index || *slot_index < 0) {
    progress_error("Error - no slot to stroke tabular note %d into\n", static_cast<int>(tag));
    return finish(t, -1);
  }
  if (default_text_tag == NULL_TAG) {
    dumped_vehicle = NULL_TAG;  // a new read: its vehicle is dumped afresh
    progress_error("ERROR: can't process Tabular Data  -no text default (Contact Corvane)\n");
    return finish(t, -1);
  }
  t.vehicle = default_text_tag;
  const tag_t part = UF_PART_ask_display_part();
  t.cfw[0] = ug_read_state.default_object_colour;
  {
    char rad[NXK_DRF_SYMBOL_BUFSIZE] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE] = {};
    t.have_prefs = report_uf_error("UF_DRF_ask_object_preferences",
                                   UF_DRF_ask_object_preferences(t.vehicle, t.mpi, t.mpr, rad, dia)) == 0;
  }
  if (t.have_prefs) {
    t.cfw[0] = t.mpi[87];
    t.cfw[1] = t.mpi[88];
    t.cfw[2] = t.mpi[89];
    // Without a style from NX the vehicle's own text settings hold.
    t.height = t.mpr[44];
    t.aspect = t.mpr[45];
    t.spacing = t.mpr[46];
    t.font = t.mpi[88];
    t.cell_alignment = t.mpi[30];
  }
  // Asked before the section's matrix is put on the vehicle, as this is the value restore_vehicle
  // puts back.
  report_uf_error("UF_CSYS_ask_matrix_of_object (def_tag)", UF_CSYS_ask_matrix_of_object(t.vehicle, &t.vehicle_matrix));

  int nsections = 0;
  if (report_uf_error("UF_TABNOT_ask_nm_sections", UF_TABNOT_ask_nm_sections(tag, &nsections)) != 0 || nsections < 1) {
    progress_error("ERROR: Tabular Note processing requires at least 1 section\n");
    return finish(t, -1);
  }
  tag_t section = NULL_TAG;
  for (int i = 0; i < nsections; ++i) {
    tag_t s = NULL_TAG;
    if (report_uf_error("UF_TABNOT_ask_nth_section", UF_TABNOT_ask_nth_section(tag, i + 1, &s)) != 0) continue;
    // All sections are logged, but the table is placed by the first one that NX returns.
    if (section == NULL_TAG) section = s;
    nx_tabnot_section_prefs sp;
    report_uf_error("UF_TABNOT_ask_section_prefs", UF_TABNOT_ask_section_prefs(s, &sp));
    int rows = 0;
    report_uf_error("UF_TABNOT_ask_nm_rows_in_section", UF_TABNOT_ask_nm_rows_in_section(s, &rows));
    progress_debug("INFO : Section %d tag %d, %d rows\n", i, static_cast<int>(s), rows);
  }
  if (section == NULL_TAG) {
    progress_error("ERROR: Tabular Note processing requires at least 1 section\n");
    return finish(t, -1);
  }

  // INT_MIN marks a position that was not written, which is how a missing style is recognised. The
  // other values start from the vehicle's settings and are copied back only when a style was
  // found.
  int position = INT_MIN, alignment = t.cell_alignment, font = t.font;
  double height = t.height, aspect = t.aspect, spacing = t.spacing;
  get_tabular_note_data(section, *slot_index, nullptr, nullptr, &position, &height, &aspect, &spacing, &alignment, &font);
  const bool have_style = position != INT_MIN;
  if (have_style) {
    t.alignment_position = position;
    t.height = height;
    t.aspect = aspect;
    t.spacing = spacing;
    t.cell_alignment = alignment;
    t.font = font;
  }
  set_vehicle_prefs(t, have_style);

  report_uf_error("UF_DRF_ask_origin", UF_DRF_ask_origin(section, t.origin));
  tag_t section_matrix = NULL_TAG;
  if (report_uf_error("UF_CSYS_ask_matrix_of_object", UF_CSYS_ask_matrix_of_object(section, &section_matrix)) == 0)
    report_uf_error("UF_CSYS_ask_matrix_values", UF_CSYS_ask_matrix_values(section_matrix, t.matrix));
  // For the log only; the placement below uses t.matrix itself.
  double transposed[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) transposed[3 * c + r] = t.matrix[3 * r + c];
  progress_debug("INFO : Section matrix (transposed) %f %f %f / %f %f %f / %f %f %f\n", transposed[0], transposed[1],
                 transposed[2], transposed[3], transposed[4], transposed[5], transposed[6], transposed[7],
                 transposed[8]);
  {
    double corner[3] = {0, 0, 0}, length = 0, box_height = 0;
    const int st = UF_DRF_ask_annotation_text_box(section, corner, &length, &box_height);
    if (st != 0 && qvl_debug_set())
      report_uf_error("Calling UF_DRF_ask_annotation_text_box for tabular note", st);
    else if (st == 0)
      progress_debug("INFO : Tabular note text box (%f %f %f), %f x %f\n", corner[0], corner[1], corner[2], length,
                     box_height);
  }
  if (section_matrix != NULL_TAG) {
    // Set before the edit is tried, so the vehicle's matrix is put back even if NX reports an
    // error for the change.
    t.matrix_changed = true;
    report_uf_error("UF_CSYS_edit_matrix_of_object", UF_CSYS_edit_matrix_of_object(t.vehicle, section_matrix));
  }

  const int ts = UF_DRF_ask_draft_aid_text_info(t.vehicle, &t.ntexts, &t.texts);
  report_uf_error("UF_DRF_ask_draft_aid_text_info", ts);
  // Every cell is written into the first record, so at least one with a line of its own is
  // required.
  if (ts != 0 || t.ntexts < 1 || !t.texts || t.texts[0].num_lines < 1) {
    progress_error("ERROR: can't process Tabular Data - no text_info for default tag - (Contact Corvane)\n");
    return finish(t, -1);
  }
  t.nx_num_lines = t.texts[0].num_lines;
  nx_drf_draft_aid_text_info& block = t.texts[0];
  block.text_type = 1;
  block.size = t.height;
  block.text_font = t.font;
  // NX's record holds 1.08 x the height after `height`; the stand-in's record has no such
  // field, and the aspect ratio goes to its own.

  t.d = create_dimension2(0);
  if (!t.d) {
    progress_error("Error - no memory for the record of tabular note %d\n", static_cast<int>(tag));
    return finish(t, -1);
  }
  t.d->rec_type = GCO_DIMENSION2;
  t.d->dim_type = 9;
  t.d->sub_type = 99;
  dr_ug_dim2_origin_params(section, t.d);

  int nheaders = 0, ncolumns = 0, nrows = 0;
  report_uf_error("UF_TABNOT_ask_nm_header_rows", UF_TABNOT_ask_nm_header_rows(tag, &nheaders));
  report_uf_error("UF_TABNOT_ask_nm_columns", UF_TABNOT_ask_nm_columns(tag, &ncolumns));
  report_uf_error("UF_TABNOT_ask_nm_rows", UF_TABNOT_ask_nm_rows(tag, &nrows));
  // Negative counts would turn into huge sizes when cast for the vectors below.
  if (ncolumns < 0) ncolumns = 0;
  if (nrows < 0) nrows = 0;
  std::vector<double> widths(static_cast<size_t>(ncolumns), 0.0), heights(static_cast<size_t>(nrows), 0.0);
  double total_width = 0.0, total_height = 0.0;
  if (ncolumns > 0 && nheaders > 0) trace_headers(t, nheaders, ncolumns);

  double y = 0.0;
  // A table without columns skips all rows, gets no graphics and so ends in the warning and -1
  // below.
  for (int k = 0; k < nrows && ncolumns > 0; ++k) {
    tag_t row = NULL_TAG;
    if (report_uf_error("UF_TABNOT_ask_nth_row", UF_TABNOT_ask_nth_row(tag, k + 1, &row)) != 0) continue;
    if (k == 0) {
      nx_tabnot_cfw c;
      if (report_uf_error("UF_TABNOT_ask_row_head_cfw", UF_TABNOT_ask_row_head_cfw(row, &c)) == 0) {
        // The first row's colour, font and width then hold for the strokes of the whole table.
        t.cfw[0] = c.color;
        t.cfw[1] = c.font;
        t.cfw[2] = c.width;
      }
    }
    double rh = 0.0;
    // A height at or below the limit stays 0 and adds nothing, so total_height remains the sum of
    // heights.
    if (report_uf_error("UF_TABNOT_ask_row_height", UF_TABNOT_ask_row_height(row, &rh)) == 0 && rh > kRecorded) {
      heights[static_cast<size_t>(k)] = rh;
      total_height += rh;
    }
    progress_debug("INFO : Row %d height %f\n", k, heights[static_cast<size_t>(k)]);
    // Cells start half a text height in from the left edge. With height 3 and widths 20 and 30,
    // the columns start at 1.5 and 21.5.
    double x = t.height / 2.0;
    if (k == 0) {
      // Estimates how many text lines fit in the first row and shares out the space left. Height 3
      // in a row of 12 gives 12 / 4.8 = 2.5, so ifac is 2 and y is 3 + 6 / 2.2, about 5.73. In a
      // row of 4 the ratio is below 1, ifac stays 1 and y is about 3.45.
      int ifac = 1;
      if (t.height > 0.0) {
        const double f = heights[0] / (1.6 * t.height);
        ifac = f >= 1.0 && f < static_cast<double>(INT_MAX) ? static_cast<int>(f) : 1;
      }
      y = t.height + (heights[0] - ifac * t.height) / 2.2;
    } else {
      // Later rows move down by the height of the row above, so each keeps the first row's offset
      // from its own top edge.
      y += heights[static_cast<size_t>(k - 1)];
    }

    // The counts of the whole row are gathered before any cell is drawn, because a cell's room
    // depends on whether the cells to its right are empty.
    std::vector<int> counts(static_cast<size_t>(ncolumns), 0);
    int empty = 0;
    for (int j = 0; j < ncolumns; ++j) {
      const tag_t column = nth_column(tag, j);
      widths[static_cast<size_t>(j)] = column_width(column);
      const std::string raw = cell_text(cell_at(row, column), 0);
      counts[static_cast<size_t>(j)] = tabular_cell_char_count(raw.c_str());
      if (raw.empty()) ++empty;
    }
    progress_debug("INFO : ROW %d : No chars per column\n", k);
    for (int j = 0; j < ncolumns; ++j) progress_debug(" %d", counts[static_cast<size_t>(j)]);
    progress_debug("\n");

    for (int j = 0; j < ncolumns; ++j) {
      const tag_t column = nth_column(tag, j);
      const tag_t cell = cell_at(row, column);
      if (cell != NULL_TAG) {
        nx_tabnot_cell_prefs cp;
        // A cell whose preferences cannot be read keeps the height, font and aspect set last.
        if (report_uf_error("UF_TABNOT_ask_cell_prefs", UF_TABNOT_ask_cell_prefs(cell, &cp)) == 0) {
          t.height = cp.text_height;
          t.font = cp.font;
          t.aspect = cp.aspect_ratio;
          block.size = t.height;
          block.text_font = t.font;
          block.aspect_ratio = t.aspect;
        }
      }
      if (k == 0) {
        widths[static_cast<size_t>(j)] = column_width(column);
        // Added up in the first row only, so each column counts once.
        total_width += widths[static_cast<size_t>(j)];
      }
      block.length = widths[static_cast<size_t>(j)];
      block.height = t.height;
      // Done before missing or empty cells are skipped; otherwise the cells after them would slide
      // to the left.
      if (j > 0) x += widths[static_cast<size_t>(j - 1)];
      if (cell == NULL_TAG) continue;
      const std::string text = cell_text(cell, 1);
      if (text.empty()) continue;
      // Text may run on over empty cells to its right, up to the next filled one. With widths 20,
      // 30 and 40 and counts 5, 0 and 0 the length becomes 90; with counts 5, 0 and 7 it is 50.
      if (empty > 0)
        for (int n = j + 1; n < ncolumns && counts[static_cast<size_t>(n)] == 0; ++n)
          block.length += widths[static_cast<size_t>(n)];
      pen_data* pen = make_text_stroke_data();
      // Costs this cell alone; the others are still drawn.
      if (!pen) {
        progress_error("Error - no memory for the strokes of tabular note %d\n", static_cast<int>(tag));
        continue;
      }
      double at[3];
      mat3_mult_vec(t.matrix, t.origin, at);
      progress_debug("INFO : Tab Note 3D org = (%f %f %f)\n", t.origin[0], t.origin[1], t.origin[2]);
      progress_debug("INFO : Tab Note 2D org = (%f %f %f)\n", at[0], at[1], at[2]);
      // The offsets are added after the rotation, so x and y are measured in the drawing plane,
      // with y going down the table.
      at[0] += x;
      at[1] -= y;
      progress_debug("INFO : Tab Note 2D org (after adj) = (%f %f %f)\n", at[0], at[1], at[2]);
      for (int i = 0; i < 3; ++i) block.origin[i] = at[i];
      progress_debug("INFO : cell (%d, %d) text '%s'\n", k, j, text.c_str());
      const std::vector<std::string> lines =
          split_tabular_cell_text(text, counts[static_cast<size_t>(j)], t.height, t.aspect, block.length);
      block.num_lines = static_cast<int>(lines.size());
      dump_vehicle(t);
      // The record's own lines stay NX's to free: the cell's are handed in their own array.
      render_text_lines_ug(part, t.vehicle, &block, lines, pen);
      finish_text_strokes_ug(&pen, t.d, t.cfw);
    }
  }

  // Tested before the grid is added, because the grid lines would make a table without any text
  // look filled.
  if (t.d->ngraphics < 1) {
    progress_warn("Warning - No valid info returned for PMI Tabular Note tag %d\n", static_cast<int>(tag));
    gco_slot& slot = slots[*slot_index];
    if (slot.attrs) free_attributes(&slot.attrs);
    slot.id = -1;
    return finish(t, -1);
  }
  if (ncolumns > 0 && nrows > 0) add_grid(t, widths, total_width, heights, total_height);

  gco_slot& slot = slots[*slot_index];
  // The slot carries the tag of the section, not that of the note passed in.
  slot.id = static_cast<int>(section);
  const int mask[4] = {1, 1, 0, 0};
  double value = 0.0;
  dr_ug_dim2_ann_data(section, 2, t.d, mask, t.mpi, t.mpr, &value);
  restore_vehicle(t);
  slot.record = t.d;
  gco::dimension2* done = t.d;
  // The slot owns the record from here on; left set, finish would free it.
  t.d = nullptr;
  if (nx_read_options.rddim_diags == 271197) dump_gco_dimension2(done);
  return finish(t, 0);
}
