/*
 * Turns the integer preferences NX reports for a dimension into the value-format fields of a
 * dimension2 appearance, and also sorts heights and dumps NX's dimension description to the debug
 * log. The preferences live in one file-level array: set_dim2_appearance_ug refreshes it, then
 * calls set_dim2_value_format_ug once per value block, which reads nothing else from NX. A format
 * call made on its own therefore reflects the dimension last asked successfully, so the appearance
 * call has to come first. The sort and the dump share nothing with that array.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_dim_prefs.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

namespace {

// The preferences of the last successful ask, kept for the asks that fail.
int g_mpi[NXK_DRF_MPI] = {};

void set_units(gco::dim2_value_block* b, const char* units) { std::snprintf(b->units, sizeof b->units, "%s", units); }

}  // namespace

int set_dim2_appearance_ug(tag_t dimension, gco::dim2_appearance* a) {
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char radius[NXK_TEXT_BUFSIZE] = {}, diameter[NXK_TEXT_BUFSIZE] = {};
  const int status = UF_DRF_ask_object_preferences(dimension, mpi, mpr, radius, diameter);
  report_uf_error("Failure to ask object_preferences", status);
  // Before the first successful ask the array is all zero, and zero falls into the defaults below:
  // no dual display, decimal values, '.' as separator, no tolerance, "MM".
  if (status == 0)
    for (int i = 0; i < NXK_DRF_MPI; ++i) g_mpi[i] = mpi[i];
  // Tested only after the ask, so a call with a null appearance still refreshes the shared
  // preferences before it returns -1.
  if (!a) return -1;
  // Blocks already present are kept and overwritten. If only one of the two can be made, it stays
  // attached to the appearance although the result is -1.
  if (!a->first_value) a->first_value = new (std::nothrow) gco::dim2_value_block;
  if (!a->dual_value) a->dual_value = new (std::nothrow) gco::dim2_value_block;
  if (!a->first_value || !a->dual_value) return -1;
  a->standard = 2;
  a->dual_mode_display = 2;
  // The positions are not numbered as NX numbers the methods: NX 2 becomes 3 and NX 3 becomes 2,
  // while 1 and 4 stay the same.
  switch (g_mpi[19]) {
    case 1: a->dual_mode_position = 1; break;
    case 2: a->dual_mode_position = 3; break;
    case 3: a->dual_mode_position = 2; break;
    case 4: a->dual_mode_position = 4; break;
    default:
      if (g_mpi[19] != 5) progress_warn("Warning Unexpected value %d for Dual Method\n", g_mpi[19]);
      a->dual_mode_display = 0;
      a->dual_mode_position = 0;
  }
  // Both blocks are filled even when the dual display was just switched off, so the dual block
  // holds mapped values either way.
  set_dim2_value_format_ug(1, a->first_value);
  set_dim2_value_format_ug(2, a->dual_value);
  a->presentation_type = 0;
  a->folded = 0;
  a->text_pos = 0;
  return 0;
}

// The two blocks differ only in the indices used for value style, precisions, denominator and
// units. Angle style, separator, trailing zeros, tolerance type and site come from the same
// entries for both. Any `which` other than 2 reads the first-value entries.
void set_dim2_value_format_ug(int which, gco::dim2_value_block* b) {
  if (!b) return;
  const bool dual = which == 2;
  const int show = g_mpi[dual ? 21 : 14];
  if (show >= 1 && show <= 4) {
    b->value_show = show;
  } else {
    progress_warn("Warning Invalid value %d for Decimal/Fraction", show);
    progress_blank("  - stored as decimal\n");
    b->value_show = 1;
  }
  b->linear_precision = g_mpi[dual ? 22 : 3];
  b->toler_precision = g_mpi[dual ? 23 : 4];
  b->fraction_denominator = g_mpi[dual ? 24 : 5];
  const int angle = g_mpi[15];
  b->angular_precision = angle == 2 ? 'd' : angle == 3 ? 'm' : angle == 4 ? 's' : 'l';
  const int sep = g_mpi[16];
  if (sep == 2) {
    b->decimal_separator = ',';
  } else {
    if (sep != 1) progress_warn("Warning Unexpected value %d for decimal_separator - set to .\n", sep);
    b->decimal_separator = '.';
  }
  b->suppress_trailing_zeros = g_mpi[90] == 1 ? 'y' : 'n';
  // NX's tolerance types 2-11 in the order of ours.
  static const int kTolType[12] = {0, 0, 1, 3, 5, 6, 7, 8, 9, 10, 2, 4};
  // The table is indexed by NX's number, so 3 stays 3, 10 becomes 2 and 11 becomes 4. The range
  // test keeps the index inside the table, and its first two entries only pad it.
  const int tol = g_mpi[6];
  if (tol >= 2 && tol <= 11) {
    b->tolerance_show = 'y';
    b->tolerance_type = kTolType[tol];
  } else {
    if (tol != 1) progress_warn("Warning Unexpected value %d for Tolerance Type\n", tol);
    b->tolerance_show = 'n';
    b->tolerance_type = 0;
  }
  const int site = g_mpi[12];
  b->tolerance_site = site == 1 ? 1 : site == 3 ? 3 : 2;
  const int units = g_mpi[dual ? 20 : 13];
  // Only the label is chosen here and no value is scaled. Metres are labelled "MM" and both
  // foot-and-inch styles "IN", each with a warning.
  switch (units) {
    case 1: set_units(b, "MM"); break;
    case 2:
      progress_warn("Warning Cannot cope with linear units - metres yet\n");
      set_units(b, "MM");
      break;
    case 3: set_units(b, "IN"); break;
    case 4:
      progress_warn("Warning Cannot cope with linear units - Architect ft/in yet\n");
      set_units(b, "IN");
      break;
    case 5:
      progress_warn("Warning Cannot cope with linear units - Engineeer ft/in yet\n");
      set_units(b, "IN");
      break;
    default:
      progress_warn("Warning Unexpected value %d for linear units\n", units);
      set_units(b, "MM");
  }
}

// Bubble sort that stops after a pass without a swap. Values 1, 3, 2 with indices 0, 1, 2 become
// 3, 2, 1 with 1, 2, 0. The strict comparison is what keeps equal values in order; a null array
// leaves both untouched.
int sort_values_descending(double* values, int* indices, int n) {
  if (!values || !indices) return n;
  bool swapped = true;
  for (int pass = 0; swapped && pass < n; ++pass) {
    swapped = false;
    for (int i = 0; i + 1 < n; ++i)
      if (values[i] < values[i + 1]) {
        std::swap(values[i], values[i + 1]);
        std::swap(indices[i], indices[i + 1]);
        swapped = true;
      }
  }
  return n;
}

namespace {

// One piece of a dump line.
void add(std::string* line, const char* fmt, ...) CAD_PRINTF(2, 3);
// A piece longer than 511 characters is cut by the buffer, while the line it is appended to can
// grow freely.
void add(std::string* line, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  *line += buf;
}
// The line goes through "%s" so that a percent sign in it is not taken as a format, and it is
// emptied for the next one.
void put(std::string* line) {
  progress_debug("%s", line->c_str());
  line->clear();
}

}  // namespace

void dump_ug_dim_info(const nx_drf_dim_info* info) {
  if (!info) return;
  // A count is only as good as the array behind it.
  const int texts = info->texts ? info->num_texts : 0;
  const int lines = info->line_parts ? info->num_line_parts : 0;
  const int arcs = info->arcs ? info->num_arcs : 0;
  const int arrows = info->arrows ? info->num_arrows : 0;
  std::string l;
  add(&l, "%d Texts %d Lines %d Arcs %d Arrows \n", texts, lines, arcs, arrows);
  put(&l);
  for (int i = 0; i < texts; ++i) {
    const nx_drf_dim_text& t = info->texts[i];
    if (i == 0) add(&l, "TEXT details:-\n"), put(&l);
    add(&l, "Font %d ", t.font);
    add(&l, "Size %g ", t.size);
    add(&l, "Angle %g ", t.angle);
    add(&l, "Origin X = %.6g, Y = %.6g Z = %.6g \n", t.origin[0], t.origin[1], t.origin[2]);
    put(&l);
    add(&l, "Length %g ", t.length);
    add(&l, "Height %g ", t.height);
    add(&l, "Distance %g ", t.distance);
    add(&l, "Aspect_ratio %g ", t.aspect_ratio);
    add(&l, "Gap %g ", t.gap);
    add(&l, "Line_spacing %g\n", t.line_spacing);
    put(&l);
    add(&l, "Num_lines %d\n", t.lines ? t.num_lines : 0);
    put(&l);
    for (int k = 0; t.lines && k < t.num_lines; ++k) {
      const nx_drf_dim_text_line& r = t.lines[k];
      // Written straight to the log, so the length limit of add does not apply to the row's text.
      progress_debug("....line %d %d Chars ...%s num_ints %d\n", k, r.num_chars, r.text ? r.text : "", r.num_ints);
    }
  }
  for (int i = 0; i < lines; ++i) {
    const nx_drf_dim_line& d = info->line_parts[i];
    if (i == 0) add(&l, "LINE details:-\n"), put(&l);
    add(&l, "Num_segments %d\n", d.segments ? d.num_segments : 0);
    put(&l);
    for (int k = 0; d.segments && k < d.num_segments; ++k) {
      // Four doubles per segment, x1, y1, x2, y2: segment 2 starts at index 8.
      const double* s = d.segments + 4 * k;
      progress_debug("....line %d X1 = %g Y1 = %g X2 = %g Y2 = %g\n", k, s[0], s[1], s[2], s[3]);
    }
  }
  // The associated objects belong to the whole dimension, so they are listed once after the line
  // parts, and only when there is a line part.
  if (lines > 0) {
    progress_debug("Num_assoc_objs %d\n", info->assoc ? info->num_assoc : 0);
    for (int k = 0; info->assoc && k < info->num_assoc; ++k) {
      const nx_drf_dim_assoc& a = info->assoc[k];
      progress_debug("....Assoc Obj %d Tag %d View Tag %d Type %d Modifier %d\n", k, static_cast<int>(a.object),
                     static_cast<int>(a.view), a.type, a.modifier);
    }
  }
  for (int i = 0; i < arcs; ++i) {
    const nx_drf_dim_arc& a = info->arcs[i];
    if (i == 0) add(&l, "ARC details:-\n"), put(&l);
    add(&l, "Arc_center X = %.6g, Y = %.6g Z = %.6g ", a.center[0], a.center[1], a.center[2]);
    add(&l, "Radius %g ", a.radius);
    add(&l, "Start_angle %g ", a.start_angle);
    add(&l, "End_angle %g\n", a.end_angle);
    put(&l);
  }
  // Arrows of other types are skipped, perhaps the first one, so the heading waits for the first
  // arrow listed instead of testing i == 0 as the other sections do.
  bool header = false;
  for (int i = 0; i < arrows; ++i) {
    const nx_drf_dim_arrow& a = info->arrows[i];
    if (a.type < 1 || a.type > 6) continue;
    if (!header) add(&l, "ARROW details:-\n"), put(&l), header = true;
    add(&l, "Arrow_type %d ", a.type);
    add(&l, "Arrow_fill %d ", a.fill);
    add(&l, "Arrow_origin X = %.6g, Y = %.6g ", a.origin[0], a.origin[1]);
    add(&l, "Arrow_angle %g ", a.angle);
    add(&l, "Arrow_include_angle %g ", a.included_angle);
    add(&l, "Arrow_height %g ", a.height);
    add(&l, "Arrow_width %g \n", a.width);
    put(&l);
  }
}
