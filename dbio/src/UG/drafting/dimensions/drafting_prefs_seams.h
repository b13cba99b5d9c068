#pragma once
// The NX drafting-preference calls of the preference routines, one seam each, so that the
// routines themselves work on plain arrays. Object 0 means the work part's defaults. A
// failure leaves the arguments untouched and gives NX's status (the callers report it).

#include <string>

#include "dbio/src/UG/drafting/dimensions/drafting_seams.h"

// The lettering areas of the older lettering read and write; the writers change only
// reals[0] (the character slant in degrees) and pass the rest back as read.
struct ug_lettering_values {
  int ints[16] = {};
  double reals[16] = {};
};

// [out] arrays: the defaults (object 0) or the object's preferences. 0 or non-zero.
int ask_drf_preferences_seam(int object, ug_drf_pref_arrays* arrays);
// Writes the defaults (object 0) or the object's preferences. 0 or non-zero.
int set_drf_preferences_seam(int object, const ug_drf_pref_arrays& arrays);
// The older read and write of the defaults (same arrays, uc5520 and uc5521). 0 or non-zero.
int ask_old_drf_preferences_seam(ug_drf_pref_arrays* arrays);
int set_old_drf_preferences_seam(const ug_drf_pref_arrays& arrays);
// [out] values: the lettering values (uf5523; NX's first ten of each area); writes them back
// (uf5524). 0 or non-zero.
int ask_lettering_seam(ug_lettering_values* values);
int set_lettering_seam(const ug_lettering_values& values);
// Opens the drawing of that name. 0 or non-zero.
int open_drawing_by_name_seam(const char* name);

// Tests: stand-ins for the preference reads and writes (object forms included); a null
// member, or a null hooks pointer, keeps "not available in this build".
struct drafting_prefs_seam_hooks {
  int (*ask)(int object, ug_drf_pref_arrays* arrays) = nullptr;
  int (*set)(int object, const ug_drf_pref_arrays& arrays) = nullptr;
  int (*ask_lettering)(ug_lettering_values* values) = nullptr;
  int (*set_lettering)(const ug_lettering_values& values) = nullptr;
};
void install_drafting_prefs_seams(const drafting_prefs_seam_hooks* hooks);
