/*
 * Reads the part's drafting preferences into a caller's arrays and maps a GCO font to an NX font
 * number. The read works on a local copy and replaces the caller's arrays after success, so the
 * run-wide ug_drf_prefs can keep its last values through a failed read.
 */
#include "dbio/src/UG/drafting/dimensions/drafting_seams.h"

#include <string>
#include <vector>

#include "dbio/src/UG/drafting/text/ug_text_fonts.h"
#include "dbio/src/UG/session/ug_report.h"
#include "platform/nxopen/uf_drafting.h"
#include "framework/run_log.h"

ug_drf_pref_arrays ug_drf_prefs;

int ask_part_drafting_prefs_ug(ug_drf_pref_arrays* arrays) {
  ug_drf_pref_arrays got;
  char radius[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  char diameter[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  const int s = UF_DRF_ask_preferences(got.mpi, got.mpr, radius, diameter);
  if (s != 0) {
    report_uf_error("Failure to ask drafting preferences", s);
    return s;
  }
  got.radius_symbol = radius;
  got.diameter_symbol = diameter;
  *arrays = got;
  return 0;
}

int text_font_number_ug(int font_id, const char* font_name) {
  // The mapping lower-cases a free name in place: work on a copy.
  std::vector<char> name;
  if (font_name) name.assign(font_name, font_name + std::char_traits<char>::length(font_name));
  // Terminates the copy; a null font_name thus becomes an empty string.
  name.push_back('\0');
  std::string nx_name;
  return map_text_font_ug(font_id, name.data(), &nx_name, 1);
}
