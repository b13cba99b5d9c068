/*
 * Carries drafting preferences and lettering values between plain arrays and NX. The current-style
 * reads and writes first look in a file-wide table of function pointers and fall through to NX
 * when the entry is null; the older preference pair and the opening of a drawing go straight to
 * NX. The reads fill local buffers and copy them out after NX reports success, which keeps the
 * caller's last values through a failure.
 */
#include "dbio/src/UG/drafting/dimensions/drafting_prefs_seams.h"

#include <algorithm>

#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_drawings.h"

namespace {
drafting_prefs_seam_hooks hooks;
}  // namespace

// Copies the table, so the caller's struct need not outlive the call; null puts back empty entries
// and with them the NX calls.
void install_drafting_prefs_seams(const drafting_prefs_seam_hooks* h) {
  hooks = h ? *h : drafting_prefs_seam_hooks();
}

int ask_drf_preferences_seam(int object, ug_drf_pref_arrays* arrays) {
  if (hooks.ask) return hooks.ask(object, arrays);
  ug_drf_pref_arrays got;
  // Zero-filled and one char longer than NX's size, so the text stays terminated even when NX
  // fills the whole buffer.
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
int ask_old_drf_preferences_seam(ug_drf_pref_arrays* arrays) {
  ug_drf_pref_arrays got;
  char radius[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  char diameter[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  if (const int s = uc5520(got.mpi, got.mpr, radius, diameter)) return s;
  got.radius_symbol = radius;
  got.diameter_symbol = diameter;
  *arrays = got;
  return 0;
}
int set_old_drf_preferences_seam(const ug_drf_pref_arrays& arrays) {
  return uc5521(arrays.mpi, arrays.mpr, arrays.radius_symbol.c_str(), arrays.diameter_symbol.c_str());
}
// NX keeps fewer lettering values than the areas hold: the rest stay as they are.
static_assert(NXK_DRF_LETTERING_INTS <= 16 && NXK_DRF_LETTERING_REALS <= 16);
int ask_lettering_seam(ug_lettering_values* values) {
  if (hooks.ask_lettering) return hooks.ask_lettering(values);
  int ints[NXK_DRF_LETTERING_INTS] = {};
  double reals[NXK_DRF_LETTERING_REALS] = {};
  if (const int s = uf5523(ints, reals)) return s;
  std::copy(ints, ints + NXK_DRF_LETTERING_INTS, values->ints);
  std::copy(reals, reals + NXK_DRF_LETTERING_REALS, values->reals);
  return 0;
}
int set_lettering_seam(const ug_lettering_values& values) {
  if (hooks.set_lettering) return hooks.set_lettering(values);
  return uf5524(values.ints, values.reals);
}
// A null name goes to NX as an empty string, so uc6494 gets a valid pointer either way.
int open_drawing_by_name_seam(const char* name) { return uc6494(name ? name : ""); }
