#pragma once
// What the drafting text routines take from NX: the part's drafting preferences and the
// NX font number of a GCO font. One routine each, so the text routines themselves stay
// free of NX calls.

#include <string>

// The write leg's drafting preference arrays: slot MPI n is mpi[n - 1] (n 1-95), MPR n is
// mpr[n - 1] (n 1-52), in the sizes NX fills; with the radius and diameter symbol texts.
// Kept between reads: a failed read leaves the last values.
struct ug_drf_pref_arrays {
  int mpi[100] = {};  // NX's sizes (NXK_DRF_MPI, NXK_DRF_MPR)
  double mpr[70] = {};
  std::string radius_symbol;
  std::string diameter_symbol;
};
extern ug_drf_pref_arrays ug_drf_prefs;

// Reads the work part's current drafting preferences (UF_DRF_ask_preferences) into
// *arrays. 0, or NX's status (reported) with *arrays unchanged.
int ask_part_drafting_prefs_ug(ug_drf_pref_arrays* arrays);

// The NX font number of the GCO font (id and name), the font added to the displayed
// part's fonts when it has not got it (map_text_font_ug with add 1). Below 1 when there is
// none.
int text_font_number_ug(int font_id, const char* font_name);
