#pragma once
// The control prefix of a GCO sub-text in NX drafting text: the codes of size, gap, line
// spacing, slant, font and density that differ from what the part's drafting preferences
// already give.

#include <string>

#include "dbio/src/UG/drafting/dimensions/drafting_seams.h"
#include "gco/records/dimension2.h"

// One text preference set: appended text (MPR 41, 43, 44, MPI 86, 87) or drafting-aid
// text (MPR 45, 47, 48, MPI 89, 90).
struct ug_text_prefs {
  double size = 0.0;
  double gap_factor = 0.0;
  double line_spacing = 0.0;
  int font = 0;
  int density = 0;
};

// The set of the arrays: appended when appended is nonzero, else drafting-aid.
ug_text_prefs text_prefs_of(const ug_drf_pref_arrays& arrays, int appended);

// The prefix of s against prefs, font_number being the NX font of s's font (below 1 counts
// as 1): "<F%d>", "<D%d>", "<Z%.3f>", "<G%.3f>", "<C%.3f>", "<I%.3f>" in that order, each
// only where it differs. Reads QV_UG_STEP_GAP_FIX, and in KWQ mode QVL_NO_TXT_GAP_ADJUST
// and QVL_LINE_SPACE_FAC; KWQ mode writes no density. Empty for a null sub-text.
std::string text_control_prefix(const gco::stxt* s, const ug_text_prefs& prefs,
                                int font_number);

// [out] out: the prefix of s against the part's current preferences (read again into
// ug_drf_prefs; a failed read keeps the last values) with the appended-text set when
// appended is nonzero, else the drafting-aid set. Returns 0; -1 with an empty prefix for
// a null sub-text.
int text_control_codes_ug(const gco::stxt* s, int appended, std::string* out);

// [out] out: "<C1.500><H>" for an upper limit (text_type 22), "<C1.500><L>" for a lower
// limit (23), else empty. The sub-text is not read. Returns 0.
int limit_text_codes_ug(const gco::stxt* s, int text_type, std::string* out);
