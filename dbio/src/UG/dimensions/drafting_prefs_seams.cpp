#include "dbio/src/UG/dimensions/drafting_prefs_seams.h"

#include "framework/run_log.h"

namespace {
int not_here(const char* routine) {
  progress_error("ERROR: %s - not available in this build\n", routine);
  return -1;
}
}  // namespace

int ask_drf_preferences_seam(int object, ug_drf_pref_arrays*) {
  return not_here(object ? "UF_DRF_ask_object_preferences" : "UF_DRF_ask_preferences");
}
int set_drf_preferences_seam(int object, const ug_drf_pref_arrays&) {
  return not_here(object ? "UF_DRF_set_object_preferences" : "UF_DRF_set_preferences");
}
int ask_old_drf_preferences_seam(ug_drf_pref_arrays*) { return not_here("uc5520"); }
int set_old_drf_preferences_seam(const ug_drf_pref_arrays&) { return not_here("uc5521"); }
int ask_lettering_seam(ug_lettering_values*) { return not_here("uf5523"); }
int set_lettering_seam(const ug_lettering_values&) { return not_here("uf5524"); }
int open_drawing_by_name_seam(const char*) { return not_here("uc6494"); }
