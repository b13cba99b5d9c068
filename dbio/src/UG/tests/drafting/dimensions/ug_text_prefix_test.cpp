// The control prefix of a sub-text against the part's text preferences, and the limit
// prefixes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dbio/src/UG/drafting/dimensions/text_codes.h"
#include "testsupport/run_log_capture.h"
#include "ug_dim_text_fixture.h"

namespace {

// Checks how a sub-text's attributes become a string of inline control codes, where a code appears
// only when the attribute differs from the preference in force. The prefix is tested first with
// preferences passed in directly, then through the call that picks one of two preference sets from
// global slots, and last for the fixed prefixes of limit texts. Mode flags, environment variables
// and preference slots are shared by the whole process, so tests that change them hold a state
// object for their scope.
struct prefix_case {
  const char* name;
  const char* text;
  // Height, gap and line spacing come out as ratios with three decimals, while slant goes in as
  // radians and comes out as degrees: 0.1 gives <I5.730>.
  double height, ics, spacing, slant;
  // Zero means the density is taken from text_width: 0.1 gives 3, 0.3 gives 1 and 0.5 gives 2.
  int density;
  double text_width;
  int font_number;
  // Nonzero selects kwq mode, where QVL_LINE_SPACE_FAC takes effect and a differing density yields
  // no code.
  int kwq;
  const char* gap_fix;     // QV_UG_STEP_GAP_FIX, null unset
  const char* space_fac;   // QVL_LINE_SPACE_FAC, null unset
  const char* expected;
};

TEST(UgTextPrefix, CodesAgainstPreferences) {
  testsupport::run_log_capture log;
  // Preferences: size 3.5, gap factor 1, line spacing 1, font 1, density 1.
  ug_text_prefs prefs;
  prefs.size = 3.5;
  // By default the gap is divided by 1.333 before it is compared, so 2.666 gives <G2.000>.
  prefs.gap_factor = 1.0;
  // The default divisor for line spacing is 1.5, so 3.0 gives <Z2.000>; with a kwq factor of 3 the
  // same 3.0 equals the preference and gives nothing.
  prefs.line_spacing = 1.0;
  prefs.font = 1;
  prefs.density = 1;
  // The last row fixes the order of the codes: font, density, line spacing, gap, size, slant.
  const prefix_case cases[] = {
      {"size within 0.1 %", "AB", 3.5 * 1.0009, 0, 0, 0, 1, 0, 1, 0, nullptr, nullptr, ""},
      {"size just outside", "AB", 3.5 * 1.0012, 0, 0, 0, 1, 0, 1, 0, nullptr, nullptr, "<C1.001>"},
      {"size twice", "AB", 7.0, 0, 0, 0, 1, 0, 1, 0, nullptr, nullptr, "<C2.000>"},
      {"one character no gap", "A", 3.5, 2.666, 0, 0, 1, 0, 1, 0, nullptr, nullptr, ""},
      {"gap default rule", "AB", 3.5, 2.666, 0, 0, 1, 0, 1, 0, nullptr, nullptr, "<G2.000>"},
      {"gap STEP rule", "AB", 3.5, 1.0, 0, 0, 1, 0, 1, 0, "STEP", nullptr, "<G0.000>"},
      {"gap ON rule", "AB", 3.5, 1.2, 0, 0, 1, 0, 1, 0, "ON", nullptr, "<G2.000>"},
      {"gap rule 2", "AB", 3.5, 5.0, 0, 0, 1, 0, 1, 0, "2", nullptr, ""},
      {"gap other value", "AB", 3.5, 2.666, 0, 0, 1, 0, 1, 0, "7", nullptr, "<G2.000>"},
      {"spacing default factor", "AB", 3.5, 0, 3.0, 0, 1, 0, 1, 0, nullptr, nullptr, "<Z2.000>"},
      {"spacing equal", "AB", 3.5, 0, 1.5, 0, 1, 0, 1, 0, nullptr, nullptr, ""},
      {"spacing factor only in kwq", "AB", 3.5, 0, 3.0, 0, 1, 0, 1, 0, nullptr, "3", "<Z2.000>"},
      {"spacing kwq factor", "AB", 3.5, 0, 3.0, 0, 1, 0, 1, 1, nullptr, "3", ""},
      {"spacing kwq factor 0 measures nothing", "AB", 3.5, 0, 3.0, 0, 1, 0, 1, 1, nullptr, "0", ""},
      {"slant 0.1 rad", "AB", 3.5, 0, 0, 0.1, 1, 0, 1, 0, nullptr, nullptr, "<I5.730>"},
      {"slant back", "AB", 3.5, 0, 0, -0.1, 1, 0, 1, 0, nullptr, nullptr, "<I-5.730>"},
      {"font differs", "AB", 3.5, 0, 0, 0, 1, 0, 4, 0, nullptr, nullptr, "<F4>"},
      {"no font counts as 1", "AB", 3.5, 0, 0, 0, 1, 0, -1, 0, nullptr, nullptr, ""},
      {"specified 0.3 is normal", "AB", 3.5, 0, 0, 0, 0, 0.3, 1, 0, nullptr, nullptr, ""},
      {"specified thin", "AB", 3.5, 0, 0, 0, 0, 0.1, 1, 0, nullptr, nullptr, "<D3>"},
      {"specified heavy", "AB", 3.5, 0, 0, 0, 0, 0.5, 1, 0, nullptr, nullptr, "<D2>"},
      {"unknown density normal", "AB", 3.5, 0, 0, 0, 9, 0, 1, 0, nullptr, nullptr, ""},
      {"no density in kwq", "AB", 3.5, 0, 0, 0, 3, 0, 1, 1, nullptr, nullptr, ""},
      {"order", "AB", 7.0, 2.666, 3.0, 0.1, 2, 0, 4, 0, nullptr, nullptr,
       "<F4><D2><Z2.000><G2.000><C2.000><I5.730>"},
  };
  for (const prefix_case& c : cases) {
    // Declared inside the loop because a null column only skips setenv and unsets nothing; a
    // variable set for one row must not reach the next.
    dimtext::text_state keep;
    read_options.kwq = c.kwq;
    if (c.gap_fix) setenv("QV_UG_STEP_GAP_FIX", c.gap_fix, 1);
    if (c.space_fac) setenv("QVL_LINE_SPACE_FAC", c.space_fac, 1);
    gco::stxt* s = dimtext::stxt(c.text, 1, 0, 0, 0, c.height);
    s->params.inter_char_spacing = c.ics;
    s->params.line_spacing = c.spacing;
    s->params.slant = c.slant;
    s->params.text_density = c.density;
    s->params.text_width = c.text_width;
    EXPECT_EQ(text_control_prefix(s, prefs, c.font_number), c.expected) << c.name;
    free_dim2_stxt(&s);
  }
}

TEST(UgTextPrefix, DensityAgainstAnotherPreference) {
  ug_text_prefs prefs;
  prefs.font = 1;
  // Width 0.3 counts as density 1, which now differs from the preference, so even the normal
  // density needs a code.
  prefs.density = 2;
  gco::stxt* s = dimtext::stxt("AB");
  s->params.text_density = 0;
  s->params.text_width = 0.3;
  EXPECT_EQ(text_control_prefix(s, prefs, 1), "<D1>");
  free_dim2_stxt(&s);
}

TEST(UgTextPrefix, GapDroppedInKwqOnRequest) {
  dimtext::text_state keep;
  ug_text_prefs prefs;
  prefs.gap_factor = 1.0;
  prefs.font = 1;
  prefs.density = 1;
  gco::stxt* s = dimtext::stxt("AB");
  s->params.inter_char_spacing = 2.666;
  setenv("QVL_NO_TXT_GAP_ADJUST", "1", 1);
  EXPECT_EQ(text_control_prefix(s, prefs, 1), "<G2.000>");  // not in kwq mode
  // The variable alone changes nothing; the gap code disappears only once kwq mode is on as well.
  read_options.kwq = 1;
  EXPECT_EQ(text_control_prefix(s, prefs, 1), "");
  free_dim2_stxt(&s);
}

// The part's preferences by their slots: the appended set measures the same height
// against MPR 41, the drafting-aid set against MPR 45. A failed read keeps the values.
TEST(UgTextPrefix, PreferenceSetsBySlot) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  // The first five values are the drafting-aid set, read with selector 0, and the last five the
  // appended set, read with selector 1. Height 7.0 is therefore twice the first size and equal to
  // the second.
  dimtext::set_text_prefs(3.5, 1.0, 1.0, 1, 1, 7.0, 1.0, 1.0, 1, 1);
  gco::stxt* s = dimtext::stxt("AB", 1, 0, 0, 0, 7.0);
  s->params.line_spacing = 1.5;  // the preference's own spacing
  // The old content shows that the result replaces the string instead of being appended to it.
  std::string out = "old";
  EXPECT_EQ(text_control_codes_ug(s, 0, &out), 0);
  EXPECT_EQ(out, "<C2.000>");
  EXPECT_EQ(text_control_codes_ug(s, 1, &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ug_drf_prefs.mpr[44], 3.5);
  // Slots written here directly count in the next call, and each change shows up under one
  // selector only.
  ug_drf_prefs.mpi[89] = 3;  // drafting-aid density
  ug_drf_prefs.mpi[85] = 2;  // appended font
  EXPECT_EQ(text_control_codes_ug(s, 0, &out), 0);
  EXPECT_EQ(out, "<D1><C2.000>");
  EXPECT_EQ(text_control_codes_ug(s, 1, &out), 0);
  EXPECT_EQ(out, "<F1>");
  // A null sub-text returns -1 and still clears the output.
  EXPECT_EQ(text_control_codes_ug(nullptr, 0, &out), -1);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(log.has("Failure to ask drafting preferences"));  // no session here
  free_dim2_stxt(&s);
}

TEST(UgTextPrefix, LimitPrefixes) {
  struct row {
    int text_type;
    const char* expected;
  };
  // Types 22 and 23 get a size code of 1.5 plus an H or L mark; the other types tried succeed with
  // an empty string.
  for (const row& r : {row{22, "<C1.500><H>"}, row{23, "<C1.500><L>"}, row{1, ""}, row{0, ""}}) {
    std::string out = "old";
    EXPECT_EQ(limit_text_codes_ug(nullptr, r.text_type, &out), 0);
    EXPECT_EQ(out, r.expected) << r.text_type;
  }
}

}  // namespace
