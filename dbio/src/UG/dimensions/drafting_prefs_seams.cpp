/*
 * Routes drafting-preference and lettering calls to installed hooks, and without a hook to the NX
 * UF calls or to a logged error with -1. The hooks sit in one file-wide set that is replaced as a
 * whole, so a hook has to be installed before the calls it should catch. In the preference calls,
 * object 0 means the current defaults and any other value means that object's own preferences.
 */
#include "dbio/src/UG/dimensions/drafting_prefs_seams.h"

#include "framework/run_log.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_drawings.h"

namespace {
int not_here(const char* routine) {
  progress_error("ERROR: %s - not available in this build\n", routine);
  return -1;
}
drafting_prefs_seam_hooks hooks;
}  // namespace

void install_drafting_prefs_seams(const drafting_prefs_seam_hooks* h) {
  // Null puts back a default-constructed set, which drops the hooks installed before.
  hooks = h ? *h : drafting_prefs_seam_hooks();
}

int ask_drf_preferences_seam(int object, ug_drf_pref_arrays* arrays) {
  if (hooks.ask) return hooks.ask(object, arrays);
  // NX fills local buffers first, so a failing status leaves the caller's arrays as they were.
  ug_drf_pref_arrays got;
  char radius[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  char diameter[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  const int s = object ? UF_DRF_ask_object_preferences(static_cast<tag_t>(object), got.mpi,
                                                       got.mpr, radius, diameter)
                       : UF_DRF_ask_preferences(got.mpi, got.mpr, radius, diameter);
  if (s != 0) return s;
  got.radius_symbol = radius;
  got.diameter_symbol = diameter;
  *arrays = got;
  return 0;
}
int set_drf_preferences_seam(int object, const ug_drf_pref_arrays& arrays) {
  if (hooks.set) return hooks.set(object, arrays);
  const char* radius = arrays.radius_symbol.c_str();
  const char* diameter = arrays.diameter_symbol.c_str();
  return object ? UF_DRF_set_object_preferences(static_cast<tag_t>(object), arrays.mpi, arrays.mpr,
                                                radius, diameter)
                : UF_DRF_set_preferences(arrays.mpi, arrays.mpr, radius, diameter);
}
int ask_old_drf_preferences_seam(ug_drf_pref_arrays*) { return not_here("uc5520"); }
int set_old_drf_preferences_seam(const ug_drf_pref_arrays&) { return not_here("uc5521"); }
int ask_lettering_seam(ug_lettering_values* values) {
  return hooks.ask_lettering ? hooks.ask_lettering(values) : not_here("uf5523");
}
int set_lettering_seam(const ug_lettering_values& values) {
  return hooks.set_lettering ? hooks.set_lettering(values) : not_here("uf5524");
}
int open_drawing_by_name_seam(const char* name) { return uc6494(name ? name : ""); }
