#include "dbio/src/UG/dimensions/drafting_seams.h"

#include "framework/run_log.h"

ug_drf_pref_arrays ug_drf_prefs;

int ask_part_drafting_prefs_ug(ug_drf_pref_arrays*) {
  progress_error("ERROR: ask_part_drafting_prefs_ug - not available in this build\n");
  return -1;
}

int text_font_number_ug(int, const char*) {
  progress_error("ERROR: text_font_number_ug - not available in this build\n");
  return -1;
}
