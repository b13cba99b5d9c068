/*
 * Holds the shared drafting preference arrays and turns a font id or name into an NX font number;
 * asking for the part's preferences only logs an error and returns -1.
 */
#include "dbio/src/UG/dimensions/drafting_seams.h"

#include <string>
#include <vector>

#include "dbio/src/UG/text/ug_text_fonts.h"
#include "framework/run_log.h"

ug_drf_pref_arrays ug_drf_prefs;

int ask_part_drafting_prefs_ug(ug_drf_pref_arrays*) {
  progress_error("ERROR: ask_part_drafting_prefs_ug - not available in this build\n");
  return -1;
}

int text_font_number_ug(int font_id, const char* font_name) {
  // The mapping lower-cases a free name in place: work on a copy.
  std::vector<char> name;
  // A null name is passed on as an empty string.
  if (font_name) name.assign(font_name, font_name + std::char_traits<char>::length(font_name));
  name.push_back('\0');
  std::string nx_name;
  return map_text_font_ug(font_id, name.data(), &nx_name, 1);
}
