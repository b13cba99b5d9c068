/*
 * Reads one NX dimension into a new dimension2 and stores it in a caller's slot. The preference
 * arrays are read first, because the tolerances, the graphics and the appearance of lines and
 * symbols are derived from them. The record is then filled in stages: kind, values, shapes,
 * arrows, preferences, angles and associations, with a last step that may reclassify it from what
 * was collected. The slot is changed at the very end, so an early return leaves it alone.
 */
#include "dbio/src/UG/RD_UG/drafting/dimension_read.h"

#include <cmath>
#include <new>

#include "dbio/src/UG/RD_UG/dim2/dim2_assoc.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_terminators.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_dim_prefs.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf.h"

namespace {

bool diags() { return nx_read_options.rddim_diags != 0; }

void trace_end(int status) {
  if (ug_read_state.trace) progress_debug("DEBG : End RD_dimension2_UG [%d]\n", status);
}

// Degrees of the direction of graphic i when it is a straight line, else 0.
double line_angle(const gco::dimension2* d, int i) {
  // An index of -1, meaning that no such line was found, ends here and gives 0.
  if (i < 0 || i >= d->ngraphics || !d->graphics[i] || d->graphics[i]->sub_type != 0) return 0.0;
  const gco::graphics_line& l = d->graphics[i]->dim_graphics.dim_line;
  // atan(1) is a quarter of pi, so 45 / atan(1) converts radians to degrees. A line from (0, 0) to
  // (1, 1) gives 45, and the same line drawn backwards gives -135.
  return std::atan2(l.end.y - l.start.y, l.end.x - l.start.x) * 45.0 / std::atan(1.0);
}

// Ordinate dimensions: what NX says of their origins, logged only.
void log_ordinate_origin(tag_t tag, int nx_type) {
  if (nx_type == 13) {
    int has = 0;
    const int st = UF_DRF_has_associative_origin(tag, &has);
    if (st != 0) {
      report_uf_error("calling UF_DRF_has_associative_origin", st);
      return;
    }
    if (!has) {
      if (diags()) progress_debug("<INFO> - has no associative_origin\n");
      return;
    }
    if (diags()) progress_debug("<INFO> - has_associative_origin\n");
    nx_drf_assoc_origin o;
    const int ast = UF_DRF_ask_associative_origin(tag, &o);
    if (ast != 0) {
      report_uf_error("calling UF_DRF_ask_associative_origin", ast);
      return;
    }
    if (diags()) {
      progress_debug("<INFO> - Horiz Ordinate origin %f %f %f\n", o.point[0], o.point[1], o.point[2]);
      progress_debug("     origin type = %d, tssoc view = %d\n", o.origin_type, static_cast<int>(o.view));
    }
  } else if (nx_type == 18) {
    int quadrant = 0, display = 0, arrow_line = 0, font = 0, n = 0;
    char name[NXK_TEXT_BUFSIZE] = {};
    nx_drf_object* objects = nullptr;
    const int st = UF_DRF_ask_ordorigin_info(tag, &quadrant, &display, name, &arrow_line, &font, &n, &objects);
    if (st != 0) {
      report_uf_error("calling UF_DRF_ask_ordorigin_info", st);
    } else if (diags()) {
      name[NXK_TEXT_BUFSIZE - 1] = '\0';
      progress_debug("<INFO> - Ordinate origin %d\n", static_cast<int>(tag));
      progress_debug("     quad type = %d, display type = %d\n", quadrant, display);
      progress_debug("     origin name = %s, arrow line type = %d\n", name, arrow_line);
      progress_debug("     Symbol font = %d\n", font);
      progress_debug("     No assoc obj = %d\n", n);
      for (int i = 0; i < n && objects; ++i)
        progress_debug("  obj %d - assoc tag = %d, view tag = %d, type/mod = %d/%d\n", i,
                       static_cast<int>(objects[i].object_tag), static_cast<int>(objects[i].object_view_tag),
                       objects[i].object_assoc_type, objects[i].object_assoc_modifier);
    }
    if (objects) UF_free(objects);
  }
}

// The five value arrays of one element each. false when memory runs out.
bool make_values(gco::dimension2* d) {
  // On failure the arrays already made stay attached to the record, so the caller must release it
  // with free_dimension2.
  double** arrays[5] = {&d->value, &d->upper_tol_value, &d->lower_tol_value, &d->dual_upper_tol_value,
                        &d->dual_lower_tol_value};
  for (double** a : arrays) {
    *a = new (std::nothrow) double[1];
    if (!*a) return false;
    **a = 0.0;
  }
  d->nvals = 1;
  return true;
}

// True for a block of exactly one sub-text that holds a single space. A missing block, sub-text,
// string or buffer gives false.
bool one_blank(const gco::Gco_char_block2* t) {
  if (!t || t->nstxt != 1 || !t->stxt || !t->stxt[0] || !t->stxt[0]->string) return false;
  const gco::dim2_string* s = t->stxt[0]->string;
  if (s->nchars != 1 || !s->gco_chars) return false;
  if (t->stxt[0]->params.font_id == -2) {  // UTF-8 bytes in the code buffer
    const char* bytes = reinterpret_cast<const char*>(s->gco_chars);
    return bytes[0] == ' ' && bytes[1] == '\0';
  }
  // Other fonts store one character code per element, and 32 is the space.
  return s->gco_chars[0] == 32;
}

}  // namespace

int ug_dimension_kind(int nx_type, int* dim_type, int* sub_type) {
  struct row {
    int nx, dim_type, sub_type;
  };
  // Several NX types share a kind: 3 and 5 both give (0, 5), 6 and 7 both give (2, -1). A sub_type
  // of -1 marks a kind without a finer division. Type 17 is listed with -1 for both, so it is
  // accepted without the error that an unlisted type such as 19 gets.
  static const row kRows[] = {{1, 0, 0},   {2, 0, 1},   {3, 0, 5},    {4, 1, 6},   {5, 0, 5},   {6, 2, -1},
                              {7, 2, -1},  {8, 3, -1},  {9, 1, 2},    {10, 1, 3},  {11, 1, 4},  {12, 1, 5},
                              {13, 8, 0},  {14, 8, 1},  {15, 16, -1}, {16, 4, -1}, {17, -1, -1}, {18, 8, 2},
                              {20, 6, -1}};
  for (const row& r : kRows)
    if (r.nx == nx_type) {
      if (dim_type) *dim_type = r.dim_type;
      if (sub_type) *sub_type = r.sub_type;
      return 0;
    }
  return -1;
}

// With a stored pair of 0.5 and -0.2, type 4 gives 0.5 and -0.5, type 6 gives 0.5 and 0, type 7
// gives 0 and -0.2, and other types give the pair unchanged. The same rule is applied to the first
// and the dual pair. mpi and mpr must not be null.
void ug_dimension_tolerances(const int* mpi, const double* mpr, double* upper, double* lower, double* dual_upper,
                             double* dual_lower) {
  const int type = mpi[6];
  const bool metric = mpi[13] < 3;
  const double pairs[2][2] = {{mpr[24], mpr[25]}, {mpr[1], mpr[2]}};
  // The two pairs swap roles with the unit: the one not used for the first value serves the dual
  // value.
  const double* first = metric ? pairs[0] : pairs[1];
  const double* dual = metric ? pairs[1] : pairs[0];
  auto rule = [type](const double* pair, double* up, double* low) {
    *up = type == 7 ? 0.0 : pair[0];
    *low = type == 4 ? -pair[0] : type == 6 ? 0.0 : pair[1];
  };
  rule(first, upper, lower);
  rule(dual, dual_upper, dual_lower);
}

void mark_rendered_dimension(gco::dimension2* d) {
  if (!d || d->dim_type != 16 || d->ngraphics <= 0 || d->nsymbols != 0 || d->ntext != 1 || !d->text) return;
  // The graphics, the absent terminators and the single text are enough for sub_type 99. The blank
  // text decides just whether dim_type changes as well.
  d->sub_type = 99;
  if (one_blank(d->text[0])) d->dim_type = 24;
}

int RD_dimension2_UG(tag_t tag, gco_slot* slots, int* slot) {
  if (ug_read_state.trace) progress_debug("DEBG : Begin RD_dimension2_UG\n");
  if (!slots || !slot || *slot < 0) {
    progress_error("Error - no slot to read dimension %d into\n", static_cast<int>(tag));
    trace_end(-1);
    return -1;
  }
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  // A failure here is reported but does not stop the read; the arrays start zeroed and are passed
  // on as they are.
  report_uf_error("calling UF_DRF_ask_object_preferences", UF_DRF_ask_object_preferences(tag, mpi, mpr, rad, dia));

  int nx_type = 0;
  double origin[3] = {0, 0, 0};
  nx_drf_dim_info* info = nullptr;
  const int st = UF_DRF_ask_dim_info(tag, &nx_type, origin, &info);
  if (st != 0) {
    // NX may have allocated the record even though the call failed, so it is released on this path
    // too.
    if (info) UF_DRF_free_dimension(&info);
    progress_error("Error %d asking dimension information for tag %d\n", st, static_cast<int>(tag));
    char message[NXK_TEXT_BUFSIZE] = {};
    if (UF_get_fail_message(st, message) == 0 && message[0]) {
      message[NXK_TEXT_BUFSIZE - 1] = '\0';
      progress_error("%s\n", message);
    }
    run_status.read_status = 1;
    char name[NXK_TEXT_BUFSIZE] = {};
    int length = 0;
    get_ug_object_name(tag, name, &length);
    name[NXK_TEXT_BUFSIZE - 1] = '\0';
    if (name[0]) progress_error("Ident %s\n", name);
    trace_end(st);
    return st;
  }
  if (diags()) {
    progress_debug("Dimension %d Sub_type %d Origin X = %.6g, Y = %.6g Z = %.6g\n", static_cast<int>(tag), nx_type,
                   origin[0], origin[1], origin[2]);
    dump_ug_dim_info(info);
  }
  // The record served for the dump; the type and origin were returned in separate variables, so it
  // can go before the dimension2 is built.
  UF_DRF_free_dimension(&info);

  gco::dimension2* d = create_dimension2(1);
  if (!d) {
    trace_end(-1);
    return -1;
  }
  // An unlisted type is reported, but the read goes on so that the graphics and texts are kept.
  if (ug_dimension_kind(nx_type, &d->dim_type, &d->sub_type) != 0) {
    progress_error("Error - Dimension Cannot set type/subtype for tag %d\n", static_cast<int>(tag));
    run_status.read_status = 1;
  }
  log_ordinate_origin(tag, nx_type);

  // The value arrays must exist before the tolerances and the first ann_data pass write through
  // them.
  if (set_dim2_appearance_ug(tag, d->appearance) != 0 || !make_values(d)) {
    progress_error("Error - no memory for the record of dimension %d\n", static_cast<int>(tag));
    free_dimension2(&d);
    trace_end(-1);
    return -1;
  }
  d->picture_number = 0;
  d->value_factor = 1.0;
  ug_dimension_tolerances(mpi, mpr, d->upper_tol_value, d->lower_tol_value, d->dual_upper_tol_value,
                          d->dual_lower_tol_value);

  // The data is walked twice with complementary flags: everything but the last group first, then
  // the last group alone. Ordering the graphics in between therefore works on the result of the
  // first pass.
  static const int kShapes[4] = {1, 1, 1, 0}, kArrows[4] = {0, 0, 0, 1};
  dr_ug_dim2_ann_data(tag, 1, d, kShapes, mpi, mpr, d->value);
  dr_ug_dim2_order_graphics(d);
  // The walker marks a record with terminators sub_type -1; a dimension keeps its kind.
  const int sub_type = d->sub_type;
  // The second pass needs somewhere to put a value, and the scratch variable keeps it from
  // overwriting the one already in d->value.
  double scratch = 0.0;
  dr_ug_dim2_ann_data(tag, 1, d, kArrows, mpi, mpr, &scratch);
  d->sub_type = sub_type;
  // Both stay -1 if no matching line is found, and the angle then becomes 0.
  int first_dim = -1, first_ext = -1;
  dr_ug_dim2_graphic_prefs(d, mpi, &first_dim, &first_ext);
  dr_ug_dim2_symbol_prefs(d, mpi);
  d->dim_angle = line_angle(d, first_dim);
  d->proj_angle = line_angle(d, first_ext);
  dr_ug_dim2_associativity(tag, d);
  // Runs after both passes because it tests the final counts of graphics, symbols and texts.
  mark_rendered_dimension(d);

  gco_slot& s = slots[*slot];
  s.record = d;
  s.id = static_cast<int>(tag);
  // An existing header is kept and just its type is changed.
  if (!s.header) s.header = create_entity_header(600, GCO_DIMENSION2, 0, 'm', 'y', 'y', 'n');
  else s.header->type = GCO_DIMENSION2;
  if (diags()) dump_gco_dimension2(d);
  trace_end(0);
  return 0;
}
