#include "dbio/src/UG/RD_UG/pmi/pmi_dim_prefs.h"

#include <cstdio>
#include <new>
#include <utility>

#include "dbio/src/UG/ug_report.h"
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
  if (status == 0)
    for (int i = 0; i < NXK_DRF_MPI; ++i) g_mpi[i] = mpi[i];
  if (!a) return -1;
  if (!a->first_value) a->first_value = new (std::nothrow) gco::dim2_value_block;
  if (!a->dual_value) a->dual_value = new (std::nothrow) gco::dim2_value_block;
  if (!a->first_value || !a->dual_value) return -1;
  a->standard = 2;
  a->dual_mode_display = 2;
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
  set_dim2_value_format_ug(1, a->first_value);
  set_dim2_value_format_ug(2, a->dual_value);
  a->presentation_type = 0;
  a->folded = 0;
  a->text_pos = 0;
  return 0;
}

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
