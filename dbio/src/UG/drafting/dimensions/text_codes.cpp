/*
 * Builds the NX control codes that a GCO sub-text needs where it departs from the drafting
 * preferences. text_control_codes_ug refreshes the shared ug_drf_prefs, finds the font number,
 * picks a preference set through text_prefs_of and hands all of it to text_control_prefix, which
 * compares value by value. Sizes, gaps and line spacings are written as ratios to the preference,
 * so a ratio close to 1 gives no code.
 */
#include "dbio/src/UG/drafting/dimensions/text_codes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/options.h"

namespace {

std::string code_text(const char* format, double value) {
  char buf[512];  // "%.3f" of any double
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

std::string code_text(const char* format, int value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

bool off_one(double f) { return f < 0.999 || f > 1.001; }

// The gap rule of QV_UG_STEP_GAP_FIX: its integer value, or 1 for a value 0 that begins
// with "ON" or "STEP"; 0 when the variable is not set.
int step_gap_rule() {
  const char* v = std::getenv("QV_UG_STEP_GAP_FIX");
  if (!v) return 0;
  int rule = std::atoi(v);
  if (rule == 0 && (std::strncmp(v, "ON", 2) == 0 || std::strncmp(v, "STEP", 4) == 0)) rule = 1;
  return rule;
}

int nx_density(const gco::stxt_params& p) {
  switch (p.text_density) {
    case 1: case 2: case 3:
      return p.text_density;
    case 0:
      // Density 0 leaves the choice to the text width: 0.1 gives 3, 0.35 gives 1 and 0.5 or more
      // gives 2.
      return p.text_width < 0.2 ? 3 : p.text_width < 0.5 ? 1 : 2;
    default:
      return 1;
  }
}

}  // namespace

ug_text_prefs text_prefs_of(const ug_drf_pref_arrays& a, int appended) {
  ug_text_prefs p;
  if (appended) {
    p.size = a.mpr[40];
    p.gap_factor = a.mpr[42];
    p.line_spacing = a.mpr[43];
    p.font = a.mpi[85];
    p.density = a.mpi[86];
  } else {
    p.size = a.mpr[44];
    p.gap_factor = a.mpr[46];
    p.line_spacing = a.mpr[47];
    p.font = a.mpi[88];
    p.density = a.mpi[89];
  }
  return p;
}

std::string text_control_prefix(const gco::stxt* s, const ug_text_prefs& prefs,
                                int font_number) {
  if (!s) return {};
  const gco::stxt_params& p = s->params;
  const bool kwq = read_options.kwq != 0;
  std::string size, gap, spacing, slant, font, density;
  if (p.height > 0.0 && prefs.size > 0.0) {
    const double c = p.height / prefs.size;
    if (off_one(c)) size = code_text("<C%.3f>", c);
  }
  const int nchars = s->string ? s->string->nchars : 0;
  // A single character has no gap to scale, and a preference of 0 must not become a divisor.
  if (nchars > 1 && p.inter_char_spacing > 0.0 && prefs.gap_factor > 0.0) {
    double g = p.inter_char_spacing / 1.333 / prefs.gap_factor;
    const int rule = step_gap_rule();
    // Reverses the 1 + g * 0.1 spacing of adjust_step_char_width: a spacing of 1.15 gives 1.5 at a
    // preference of 1.
    if (rule == 1) g = (p.inter_char_spacing - 1.0) * 10.0 / prefs.gap_factor;
    if (rule == 2) g = 1.0;
    if (off_one(g) && !(kwq && std::getenv("QVL_NO_TXT_GAP_ADJUST")))
      gap = code_text("<G%.3f>", g);
  }
  if (p.line_spacing > 0.0 && prefs.line_spacing > 0.0) {
    double f = 1.5;
    if (kwq) {
      if (const char* v = std::getenv("QVL_LINE_SPACE_FAC")) f = std::atof(v);
    }
    // A factor of 0 from the variable measures nothing: no spacing code.
    if (f != 0.0) {
      // With the usual 1.5, a line spacing of 3 against a preference of 1 gives "<Z2.000>".
      const double z = p.line_spacing / f / prefs.line_spacing;
      if (off_one(z)) spacing = code_text("<Z%.3f>", z);
    }
  }
  // atan(1) is a quarter of pi, so this turns radians into degrees.
  const double a = p.slant * 45.0 / std::atan(1.0);
  if (a < -0.001 || a > 0.001) slant = code_text("<I%.3f>", a);
  const int f = font_number < 1 ? 1 : font_number;
  if (f != prefs.font) font = code_text("<F%d>", f);
  const int d = nx_density(p);
  if (!kwq && d != prefs.density) density = code_text("<D%d>", d);
  return font + density + spacing + gap + size + slant;
}

int text_control_codes_ug(const gco::stxt* s, int appended, std::string* out) {
  out->clear();
  if (!s) return -1;
  // The read goes into a copy, so that a failed one cannot leave ug_drf_prefs half filled.
  ug_drf_pref_arrays now = ug_drf_prefs;
  if (ask_part_drafting_prefs_ug(&now) == 0) ug_drf_prefs = now;
  // The extra byte ends the name even when it fills the whole field.
  char name[sizeof s->params.font_name + 1];
  std::memcpy(name, s->params.font_name, sizeof s->params.font_name);
  name[sizeof s->params.font_name] = '\0';
  const int font = text_font_number_ug(s->params.font_id, name);
  *out = text_control_prefix(s, text_prefs_of(ug_drf_prefs, appended), font);
  return 0;
}

int limit_text_codes_ug(const gco::stxt*, int text_type, std::string* out) {
  out->clear();
  if (text_type == 22) *out = code_text("<C%.3f>", 1.5) + "<H>";
  if (text_type == 23) *out = code_text("<C%.3f>", 1.5) + "<L>";
  return 0;
}
