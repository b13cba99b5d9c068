// Drafting preferences from dimension2 records: one text group from a text block, every
// slot rule of a dimension on whole arrays (a slot no rule writes keeps what the part had),
// and the failure forms of the routines that go to NX.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_pref_names.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "dbio/src/UG/drafting/text/ug_text_fonts.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_objects.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Arrays as a part might hold them: every slot a value of its own, so that a rule that
// writes the wrong slot, or a slot nobody should write, shows.
ug_drf_pref_arrays part_arrays() {
  ug_drf_pref_arrays a;
  // MPI slot n therefore starts at 999 + n and MPR slot n at 499.25 + n, for example 1041 in MPI
  // 42 and 551.25 in MPR 52. The printout test at the end relies on these numbers.
  for (int i = 0; i < 100; ++i) a.mpi[i] = 1000 + i;
  for (int i = 0; i < 70; ++i) a.mpr[i] = 500.25 + i;
  return a;
}

// Slots are given by their NX numbers, which start at 1; the arrays are indexed one lower.
struct slot_writes {
  std::vector<std::pair<int, int>> mpi;     // MPI number, value
  std::vector<std::pair<int, double>> mpr;  // MPR number, value
};

// Compares whole arrays against the part's arrays with only `w` written.
void expect_arrays(const ug_drf_pref_arrays& got, const slot_writes& w) {
  ug_drf_pref_arrays want = part_arrays();
  // Pairs are applied in order, so a later pair for the same slot wins. Some tests use this to
  // replace a value from a shared list.
  for (const auto& [n, v] : w.mpi) want.mpi[n - 1] = v;
  for (const auto& [n, v] : w.mpr) want.mpr[n - 1] = v;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got.mpi[i], want.mpi[i]) << "MPI " << i + 1;
  // Real slots are compared within 1e-9 because many come from divisions or angle conversions.
  for (int i = 0; i < 70; ++i) EXPECT_NEAR(got.mpr[i], want.mpr[i], 1e-9) << "MPR " << i + 1;
}

// Flag 100 makes the mapping read the number as an RGB value. The return code is dropped, so c
// starts at 0 to keep the result defined.
int nx_colour(int rgb) {
  int c = 0;
  map_colour_ug(100, rgb, &c);
  return c;
}

gco::dim2_symbol* add_symbol(dimtext::dim& d, int type, int sub_type, double x, double y,
                             double length = 3.0, double diam = 1.0, int symbol_in = 0) {
  // The pointer array is rebuilt one longer for each symbol. Only the old array is deleted; the
  // symbols it pointed to live on in the new one.
  auto** s = new gco::dim2_symbol*[d.d->nsymbols + 1];
  for (int i = 0; i < d.d->nsymbols; ++i) s[i] = d.d->term_symbols[i];
  delete[] d.d->term_symbols;
  d.d->term_symbols = s;
  auto* e = new gco::dim2_symbol;
  e->type = type;
  e->sub_type = sub_type;
  e->position = {x, y};
  e->length = length;
  e->diam = diam;
  e->symbol_in = symbol_in;
  // These fixed values come back in the expected arrow slots: the green in MPI 54 and 57, font 2
  // in 55 and 58, density 3 in 56 and 59.
  e->colour = 0x00ff00;
  e->line_font = 2;
  e->line_density = 3;
  d.d->term_symbols[d.d->nsymbols++] = e;
  return e;
}

// A first and a dual value block; the slots they write are appearance_writes().
void add_appearance(dimtext::dim& d, int standard, bool dual = true) {
  auto* a = new gco::dim2_appearance;
  a->standard = standard;
  a->dual_mode_display = 0;
  a->first_value = new gco::dim2_value_block;
  gco::dim2_value_block& f = *a->first_value;
  f.value_show = 1;
  f.linear_precision = 2;
  f.toler_precision = 3;
  f.fraction_denominator = 4;
  f.angular_precision = 'm';
  f.decimal_separator = ',';
  f.suppress_trailing_zeros = 'n';
  f.tolerance_show = 'n';
  f.tolerance_type = 0;
  f.tolerance_site = 3;
  std::strcpy(f.units, "MM");
  if (dual) {
    // The dual block's numbers differ from the first block's, so a slot filled from the wrong
    // block shows: 2, 3, 4 belong in MPI 4 to 6, and 5, 6, 7 in MPI 23 to 25.
    a->dual_value = new gco::dim2_value_block;
    gco::dim2_value_block& v = *a->dual_value;
    v.value_show = 9;
    v.linear_precision = 5;
    v.toler_precision = 6;
    v.fraction_denominator = 7;
    std::strcpy(v.units, "IN");
  }
  d.d->appearance = a;
}

std::vector<std::pair<int, int>> appearance_writes() {
  return {{4, 2},  {5, 3},  {6, 4},  {7, 1},  {13, 3}, {14, 1}, {15, 1}, {16, 3},
          {17, 2}, {20, 5}, {21, 3}, {22, 1}, {23, 5}, {24, 6}, {25, 7}, {91, 0}};
}

// Written for every dimension: text entry mode (no appended text), radius to centre, the
// vertical justification control and extension lines that can flip.
std::vector<std::pair<int, int>> always_written() { return {{8, 1}, {39, 2}, {41, 1}, {95, 0}}; }

// The slot rules work on prefs and lettering as plain data, so most tests can compare arrays
// without asking NX for them. A part is open all the same, because mapping a font adds it to the
// part's font table.
struct drafting_prefs_test : ug_fixture {
  ug_drf_pref_arrays prefs = part_arrays();
  ug_lettering_values lettering;
  ugtest::fixture_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    // The aspect table is shared by the whole run, so it is emptied before and after each test.
    ug_maps.font_aspect.clear();
    start();
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &p), 0);
    // Drops the calls recorded while the part was opened, so that a test sees those it causes
    // itself.
    nxk_clear_calls();
  }
  void TearDown() override {
    ug_maps.font_aspect.clear();
    ug_fixture::TearDown();
  }
  // The defaults mean no arc (-1) and no appended-text site (0). Calls build up in prefs, so a
  // loop over cases has to set it back to part_arrays() first.
  int apply(dimtext::dim& d, int gco_id = 40, int value_index = 0, int arc_id = -1, int site = 0) {
    return dimension_prefs(&block.b, d.d, gco_id, value_index, arc_id, site, &prefs, &lettering);
  }
  // Joins the recorded arguments of the font calls, each closed by a semicolon, so that a test can
  // search for a font name together with its delimiters.
  static std::string font_args() {
    std::string all;
    for (const std::string& a : args_of("UF_UGFONT_add_font")) all += a + ";";
    return all;
  }
};

// --- one text group ---

TEST_F(drafting_prefs_test, text_group_without_sub_texts_or_block) {
  dimtext::dim d;
  gco::Gco_char_block2* empty = d.add(dimtext::block({}));
  // A block without sub-texts is an error (-1), a missing block is simply nothing to do (0).
  // Neither may touch a slot or log a line.
  EXPECT_EQ(text_group_prefs(empty, 79, 33, 0, &prefs, &lettering), -1);
  EXPECT_EQ(text_group_prefs(nullptr, 79, 33, 0, &prefs, &lettering), 0);
  expect_arrays(prefs, {});
  EXPECT_EQ(log(), "");
  // The routine on the part: a null block ends before NX is asked.
  EXPECT_EQ(change_drafting_text2_ug(nullptr, 79, 33, 0), 0);
  EXPECT_EQ(run_status.write_status, 0);
  EXPECT_EQ(log(), "");
}

TEST_F(drafting_prefs_test, group_slots_outside_the_arrays_write_nothing) {
  dimtext::dim d;
  gco::Gco_char_block2* b = d.add(dimtext::block({dimtext::stxt("1")}));
  // A group fills three MPI slots and four MPR slots from its start numbers. Starting at MPI 99
  // would reach 101 of 100, and at MPR 68 would reach 71 of 70; 0 lies before the first slot.
  for (const auto& cs : {std::pair<int, int>{0, 33}, {99, 33}, {79, 0}, {79, 68}}) {
    EXPECT_EQ(text_group_prefs(b, cs.first, cs.second, 0, &prefs, &lettering), -1);
  }
  gco::text* t = create_text(-1);
  EXPECT_EQ(text_entity_prefs(t, 100, 45, &prefs, &lettering), -1);
  free_text(&t);
  // The style takes the given slot for the font and the next for the density, so a start at 100
  // does not fit.
  set_line_style_prefs(&prefs, 100, 2, 2, 0);
  set_line_style_prefs(&prefs, 0, 2, 2, 0);
  expect_arrays(prefs, {});
}

TEST_F(drafting_prefs_test, text_group_writes_its_own_slots_from_the_first_sub_text) {
  dimtext::dim d;
  // The group's numbers follow from this sub-text: size 5.0, aspect 4.0 / 5.0 = 0.8, gap 2.666 /
  // 1.333 = 2.0 and line spacing 3.0 / 1.5 = 2.0. With density 0 the width of 0.3 decides, giving
  // 1.
  gco::stxt* s = dimtext::stxt("12", 1, 0, 0, 0, 5.0);
  s->params.width = 4.0;
  s->params.inter_char_spacing = 2.666;
  s->params.line_spacing = 3.0;
  s->params.slant = kPi / 12;
  s->params.text_density = 0;
  s->params.text_width = 0.3;
  s->params.colour = 0xff0000;
  // The second sub-text is 9.0 high and must leave no trace in the slots.
  gco::Gco_char_block2* b = d.add(dimtext::block({s, dimtext::stxt("x", 1, 0, 0, 0, 9.0)}));
  // The base angle of -90 degrees is expected in MPR 4 as 270, while the slant of pi / 12 goes to
  // the lettering values as 15 degrees.
  b->params.base_angle = -kPi / 2;
  ASSERT_EQ(text_group_prefs(b, 82, 37, 0, &prefs, &lettering), 0);
  // The font number depends on the part's font table, so it is checked to be at least 1 and then
  // taken as expected.
  const int font = prefs.mpi[82];
  EXPECT_GE(font, 1);
  expect_arrays(prefs, {{{82, nx_colour(0xff0000)}, {83, font}, {84, 1}},
                        {{37, 5.0}, {38, 0.8}, {39, 2.666 / 1.333}, {40, 2.0}, {4, 270.0}}});
  EXPECT_NEAR(lettering.reals[0], 15.0, 1e-9);
}

TEST_F(drafting_prefs_test, text_group_of_height_zero_keeps_the_size_and_takes_aspect_one) {
  dimtext::dim d;
  gco::Gco_char_block2* b = d.add(dimtext::block({dimtext::stxt("7", 1, 0, 0, 0, 0.0)}));
  ASSERT_EQ(text_group_prefs(b, 88, 45, 0, &prefs, &lettering), 0);
  // With no height there is nothing to divide the width by: the size slot keeps the part's value
  // and the aspect falls back to 1.
  EXPECT_EQ(prefs.mpr[44], part_arrays().mpr[44]);
  EXPECT_EQ(prefs.mpr[45], 1.0);
}

TEST_F(drafting_prefs_test, gap_factor_by_step_gap_mode) {
  struct gap_case {
    const char* mode;  // QV_UG_STEP_GAP_FIX, null unset
    double spacing;
    double gap;
  };
  // By default the gap is the spacing over 1.333. "STEP", "ON" and "1" use (spacing - 1) * 10, so
  // 1.5 gives 5. "2" uses spacing - 1 for the whole numbers 1.0 and 2.0, but 1.5 goes back to the
  // division, as does the unknown mode "7".
  const gap_case cases[] = {
      {nullptr, 2.0, 2.0 / 1.333},
      {"STEP", 1.5, 5.0},
      {"ON", 2.0, 10.0},
      {"1", 1.5, 5.0},
      {"2", 2.0, 1.0},
      {"2", 1.0, 0.0},
      {"2", 1.5, 1.5 / 1.333},
      {"7", 2.0, 2.0 / 1.333},
  };
  for (const gap_case& c : cases) {
    env("QV_UG_STEP_GAP_FIX", c.mode);
    dimtext::dim d;
    gco::stxt* s = dimtext::stxt("ab");
    s->params.inter_char_spacing = c.spacing;
    gco::Gco_char_block2* b = d.add(dimtext::block({s}));
    ASSERT_EQ(text_group_prefs(b, 85, 41, 0, &prefs, &lettering), 0);
    EXPECT_NEAR(prefs.mpr[42], c.gap, 1e-9) << (c.mode ? c.mode : "unset") << " " << c.spacing;
  }
}

TEST_F(drafting_prefs_test, kwq_group_from_the_first_wide_enough_sub_text_else_minus_99) {
  read_options.kwq = 1;
  dimtext::dim d;
  gco::stxt* narrow = dimtext::stxt("1", 1, 0, 0, 0, 4.0);
  // The three sub-texts try the search in turn: 0.2 / 4.0 = 0.05 is too narrow, a height of 0
  // gives no ratio at all, and 3.0 / 6.0 = 0.5 is accepted.
  narrow->params.width = 0.2;  // 0.05 of its height
  gco::stxt* flat = dimtext::stxt("2", 1, 0, 0, 0, 0.0);
  gco::stxt* wide = dimtext::stxt("3", 1, 0, 0, 0, 6.0);
  wide->params.width = 3.0;
  gco::Gco_char_block2* b = d.add(dimtext::block({narrow, flat, wide}));
  ASSERT_EQ(text_group_prefs(b, 79, 33, 0, &prefs, &lettering), 0);
  EXPECT_EQ(prefs.mpr[32], 6.0);
  EXPECT_EQ(prefs.mpr[33], 0.5);
  // KWQ mode writes no density.
  EXPECT_EQ(prefs.mpi[80], part_arrays().mpi[80]);

  dimtext::dim d2;
  gco::stxt* n1 = dimtext::stxt("1", 1, 0, 0, 0, 4.0);
  n1->params.width = 0.2;
  gco::stxt* n2 = dimtext::stxt("2", 1, 0, 0, 0, 5.0);
  n2->params.width = 0.4;
  gco::Gco_char_block2* all_narrow = d2.add(dimtext::block({n1, n2}));
  // The ratios are 0.05 and 0.4 / 5.0 = 0.08, both too narrow. The result -99 reports that, yet
  // the slots are still filled from the first sub-text.
  EXPECT_EQ(text_group_prefs(all_narrow, 79, 33, 0, &prefs, &lettering), -99);
  EXPECT_EQ(prefs.mpr[32], 4.0);
  EXPECT_NEAR(prefs.mpr[33], 0.05, 1e-12);
}

TEST_F(drafting_prefs_test, kwq_fonts_are_added_once_in_their_order) {
  read_options.kwq = 1;
  dimtext::dim d;
  gco::Gco_char_block2* b = d.add(dimtext::block({dimtext::stxt("1")}));
  ASSERT_EQ(text_group_prefs(b, 79, 33, 0, &prefs, &lettering), 0);
  // The first group in KWQ mode adds the fonts and raises the option from 1 to 2. That 2 is what
  // keeps a later group from adding them again.
  EXPECT_EQ(read_options.kwq, 2);
  const std::string first = font_args();
  std::vector<std::string> expected_order;
  for (const int id : {17, 1, 2, 14, 28, 29}) {
    std::string name;
    std::string nx;
    map_text_font_ug(id, name.data(), &nx, 0);
    expected_order.push_back(nx);
  }
  size_t at = 0;
  for (const std::string& nx : expected_order) {
    // Each search starts at the previous hit, so a font that was added out of order is not found.
    const size_t found = first.find(nx, at);
    ASSERT_NE(found, std::string::npos) << nx << " in " << first;
    at = found;
  }
  nxk_clear_calls();
  ASSERT_EQ(text_group_prefs(b, 79, 33, 0, &prefs, &lettering), 0);
  // The second group only maps its own font.
  std::string own_name;
  std::string own;
  map_text_font_ug(0, own_name.data(), &own, 0);
  const std::string second = font_args();
  for (const std::string& nx : expected_order) {
    // The group's own font is mapped each time and may appear again, so it is left out of the
    // check.
    if (nx == own) continue;
    // The comma in front and the semicolon or comma behind make the search match a whole argument,
    // not a piece of a longer font name.
    EXPECT_EQ(second.find("," + nx + ";"), std::string::npos) << nx << " in " << second;
    EXPECT_EQ(second.find("," + nx + ","), std::string::npos) << nx << " in " << second;
  }
  EXPECT_EQ(read_options.kwq, 2);
}

TEST_F(drafting_prefs_test, environment_divisor_of_zero_keeps_its_default) {
  read_options.kwq = 1;
  struct divisor_case {
    const char* value;
    double spacing;  // MPR 44 from a line spacing of 3
  };
  // A line spacing of 3 over the divisor "2" gives 1.5. Both "0" and a word that is no number
  // leave the default divisor of 1.5, giving 2.0.
  for (const divisor_case& c :
       {divisor_case{"2", 1.5}, divisor_case{"0", 2.0}, divisor_case{"none", 2.0}}) {
    env("QVL_LINE_SPACE_FAC", c.value);
    dimtext::dim d;
    gco::stxt* s = dimtext::stxt("1");
    s->params.line_spacing = 3.0;
    gco::Gco_char_block2* b = d.add(dimtext::block({s}));
    ASSERT_EQ(text_group_prefs(b, 85, 41, 0, &prefs, &lettering), 0);
    EXPECT_NEAR(prefs.mpr[43], c.spacing, 1e-12) << c.value;
    EXPECT_TRUE(std::isfinite(prefs.mpr[43]));
  }
}

TEST_F(drafting_prefs_test, tolerance_group_two_line_size_factor_in_kwq_mode) {
  read_options.kwq = 1;
  env("QVL_TOL_TEXT_SIZE_FAC", "2");
  dimtext::dim d;
  gco::Gco_char_block2* b = d.add(dimtext::block({dimtext::stxt("+0.1", 1, 0, 0, 0, 3.0)}));
  // The last number before the arrays is the tolerance type. Type 3 takes the two-line divisor,
  // 3.0 / 2 = 1.5, while type 1 leaves the height at 3.0.
  ASSERT_EQ(text_group_prefs(b, 82, 37, 3, &prefs, &lettering), 0);
  EXPECT_EQ(prefs.mpr[36], 1.5);
  ASSERT_EQ(text_group_prefs(b, 82, 37, 1, &prefs, &lettering), 0);
  EXPECT_EQ(prefs.mpr[36], 3.0);
}

TEST_F(drafting_prefs_test, kwq_one_line_size_factor_for_tolerance_like_suffixes) {
  read_options.kwq = 1;
  env("QVL_1LINE_APPTEXT_SIZE_FAC", "2");
  struct suffix_case {
    const char* text;
    int text_type, nlines;
    double height, size;  // MPR 41 after
  };
  // The dimension text is 3 high (MPR 33).
  const suffix_case cases[] = {
      {"+0.1", 5, 1, 3.0, 1.5},   {"(2,5)", 7, 1, 3.0, 1.5}, {"12 .5", 5, 1, 3.0, 1.5},
      {"MAX", 5, 1, 3.0, 3.0},    {"1A+", 5, 1, 3.0, 1.5},   {"+0.1", 5, 2, 3.0, 3.0},
      {"+0.1", 4, 1, 3.0, 3.0},   {"+0.1", 5, 1, 2.5, 2.5},
  };
  // The divisor applies to a one-line block of text type 5 or 7 that is as high as the dimension
  // text and reads like a tolerance, so 3.0 becomes 1.5. "1A+" still passes in spite of its
  // letter. "MAX", two lines, text type 4 and a height of 2.5 each keep their own size.
  for (const suffix_case& c : cases) {
    prefs = part_arrays();
    // The rule compares with the dimension text's size in MPR 33, so that slot has to be filled
    // before the call.
    prefs.mpr[32] = 3.0;
    dimtext::dim d;
    gco::Gco_char_block2* b = d.add(
        dimtext::block({dimtext::stxt(c.text, 1, 0, 0, 0, c.height)}, 0, 0, 'l', 'b', 0,
                       c.text_type));
    b->nlines = c.nlines;
    ASSERT_EQ(text_group_prefs(b, 85, 41, 0, &prefs, &lettering), 0);
    EXPECT_EQ(prefs.mpr[40], c.size) << c.text << " " << c.text_type << " " << c.nlines;
  }
  // The tolerance group's one-line forms likewise.
  prefs.mpr[32] = 3.0;
  dimtext::dim t;
  gco::Gco_char_block2* tb = t.add(dimtext::block({dimtext::stxt("0.1", 1, 0, 0, 0, 3.0)}));
  // Tolerance type 5 is a one-line form and is divided as well; type 3 is not and stays at 3.0.
  ASSERT_EQ(text_group_prefs(tb, 82, 37, 5, &prefs, &lettering), 0);
  EXPECT_EQ(prefs.mpr[36], 1.5);
  ASSERT_EQ(text_group_prefs(tb, 82, 37, 3, &prefs, &lettering), 0);
  EXPECT_EQ(prefs.mpr[36], 3.0);
}

TEST_F(drafting_prefs_test, kwq_aspect_from_the_font_aspect_table_or_a_kwq_font) {
  read_options.kwq = 2;  // fonts already listed
  env("QVL_TXT_ASPECT_FAC", "0.9");
  ug_maps.font_aspect = {{7, 1.5}, {3, 1.2}, {3, 9.0}};
  struct aspect_case {
    int font_id;
    double width;  // height 4
    double aspect;
  };
  // Font 0 is an NX "kwq_" font in KWQ mode; font 3 has a table entry (the first counts).
  std::string nx_name;
  std::string none;
  map_text_font_ug(0, none.data(), &nx_name, 0);
  // The rows with font 0 make sense only if it maps to a "kwq_" font, so the test stops here
  // otherwise.
  ASSERT_EQ(nx_name.rfind("kwq_", 0), 0u) << nx_name;
  // For font 3 the table factor multiplies the ratio: 4 / 4 * 1.2 = 1.2 and 2 / 4 * 1.2 = 0.6. For
  // the KWQ font a ratio of 1.0 becomes 0.9, but 3.2 / 4 = 0.8 stays 0.8 and is not multiplied
  // down to 0.72.
  const aspect_case cases[] = {{3, 4.0, 1.2}, {3, 2.0, 0.6}, {0, 4.0, 0.9}, {0, 3.2, 0.8}};
  for (const aspect_case& c : cases) {
    // The stand-in has no kwq_ fonts installed: let it take the next one.
    nxk_answer("UF_UGFONT_add_font", {1});
    dimtext::dim d;
    gco::stxt* s = dimtext::stxt("1", 1, 0, 0, 0, 4.0);
    s->params.width = c.width;
    s->params.font_id = c.font_id;
    gco::Gco_char_block2* b = d.add(dimtext::block({s}));
    ASSERT_EQ(text_group_prefs(b, 79, 33, 0, &prefs, &lettering), 0);
    EXPECT_NEAR(prefs.mpr[33], c.aspect, 1e-12) << c.font_id << " " << c.width;
  }
}

// --- a whole dimension ---

struct dim_case {
  const char* name;
  // Fills a fresh, empty dimension with the records the case is about.
  std::function<void(dimtext::dim&)> build;
  slot_writes writes;  // beyond always_written()
  int kwq = 0;
  std::vector<std::pair<const char*, const char*>> vars = {};
  // Site of the appended text, handed on to apply(). Site 4 is expected as 2 in MPI 8 and 4 in MPI
  // 9.
  int site = 0;
};

TEST_F(drafting_prefs_test, dimension_slot_rules_on_whole_arrays) {
  const int green = nx_colour(0x00ff00);
  const int red = nx_colour(0xff0000);
  // A pair of filled arrows (as add_symbol makes them) writes these.
  auto arrows = [green](int mpi3) {
    slot_writes w;
    w.mpi = {{1, 2},      {3, mpi3}, {30, 1}, {38, 1},     {33, 1}, {40, 1},
             {54, green}, {55, 2},   {56, 3}, {57, green}, {58, 2}, {59, 3}};
    // The arrow angle is the full opening in degrees, 2 * atan(diameter / 2 / length). Length 3
    // and diameter 1 give 2 * atan(1 / 6), about 18.9.
    w.mpr = {{6, 3.0}, {28, 360.0 / kPi * std::atan2(1.0, 6.0)}, {29, 1.0}};
    return w;
  };
  auto extension = [](dimtext::dim& d) {
    gco::graphics* e = d.graphic(1, 0, 0, 0, 0, 10);
    e->colour = 0xff0000;
    // Font 9 is outside the range and becomes 1. Density 0 hands the choice to the width, and 0.1
    // gives density 3, which is why MPI 43 and 44 are expected as 1 and 3.
    e->line_font = 9;
    e->line_density = 0;
    e->line_width = 0.1;
  };
  auto with_ext = [red](slot_writes w) {
    w.mpi.insert(w.mpi.end(), {{42, red}, {43, 1}, {44, 3}});
    return w;
  };
  std::vector<dim_case> cases = {
      {"nothing but the fixed slots", [](dimtext::dim&) {}, {}},
      {"farther first arrow shows only the second extension line",
       [&](dimtext::dim& d) {
         extension(d);
         // The extension line stands at x = 0. The first arrow at 20 is farther from it than the
         // second at 2, so the line belongs to the second arrow and MPI 3 becomes 3; the next case
         // swaps them and expects 2.
         add_symbol(d, 1, 3, 20, 5);
         add_symbol(d, 1, 3, 2, 5);
       },
       with_ext(arrows(3))},
      {"nearer first arrow shows the first extension line",
       [&](dimtext::dim& d) {
         extension(d);
         add_symbol(d, 1, 3, 2, 5);
         add_symbol(d, 1, 3, 20, 5);
       },
       with_ext(arrows(2))},
      {"two straight extension lines",
       [&](dimtext::dim& d) {
         extension(d);
         // The second line keeps the colour the fixture gives it, expected in MPI 45 as colour 0,
         // while the first line's red goes to MPI 42. With both lines present MPI 3 is 1.
         d.graphic(1, 0, 5, 0, 5, 10);
       },
       {{{3, 1}, {42, red}, {43, 1}, {44, 3}, {45, nx_colour(0)}, {46, 1}, {47, 3}}, {}}},
      {"triangles both ends",
       [](dimtext::dim& d) {
         // Length 3 and diameter 2 would open an arrow by about 36.9 degrees, but triangles get a
         // fixed 60 in MPR 28.
         add_symbol(d, 5, 0, 0, 0, 3, 2);
         add_symbol(d, 5, 0, 9, 0, 3, 2);
       },
       {{{30, 7},
         {38, 7},
         {33, 1},
         {40, 2},
         {54, green},
         {55, 2},
         {56, 3},
         {57, green},
         {58, 2},
         {59, 3}},
        {{6, 3.0}, {28, 60.0}, {29, 2.0}}}},
      {"arrowhead length 3 and diameter 2",
       [](dimtext::dim& d) { add_symbol(d, 1, 1, 0, 0, 3, 2, 1); },
       {{{1, 3}, {30, 2}, {33, 2}, {40, 2}, {54, green}, {55, 2}, {56, 3}},
        {{6, 3.0}, {28, 360.0 / kPi * std::atan2(2.0, 6.0)}, {29, 2.0}}}},
      {"a leader alone gives the first extension colour as RGB",
       [](dimtext::dim& d) { d.graphic(2, 0, 0, 0, 5, 5)->colour = 5; },
       {{{42, nx_colour(5)}}, {{10, 0.0}}}},
      {"a dimension line gives the first extension colour",
       [](dimtext::dim& d) {
         // With no extension line in the record, the dimension line's colour also fills MPI 42.
         // Its density goes to MPI 29 as well as to 50 and 53.
         gco::graphics* l = d.graphic(0, 0, 0, 0, 10, 0);
         l->colour = 0xff0000;
         l->line_density = 2;
       },
       {{{29, 2}, {42, red}, {48, red}, {49, 1}, {50, 2}, {51, red}, {52, 1}, {53, 2}}, {}}},
      {"appended site", [](dimtext::dim&) {}, {{{8, 2}, {9, 4}}, {}}, 0, {}, 4},
      {"appearance without a dual value writes no value slot",
       [](dimtext::dim& d) { add_appearance(d, 0, false); },
       {}},
      {"appearance slots",
       [](dimtext::dim& d) { add_appearance(d, 1); },
       {appearance_writes(), {}}},
  };
  for (const dim_case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs = part_arrays();
    read_options.kwq = c.kwq;
    for (const auto& [k, v] : c.vars) env(k, v);
    dimtext::dim d;
    c.build(d);
    ASSERT_EQ(apply(d, 40, 0, -1, c.site), 0);
    slot_writes w = c.writes;
    for (const auto& fixed : always_written()) {
      bool named = false;
      // A case may name one of the fixed slots with another value, as "appended site" does with
      // MPI 8. The fixed value must then be left out, since the later pair would win in
      // expect_arrays.
      for (const auto& mine : w.mpi) named = named || mine.first == fixed.first;
      if (!named) w.mpi.push_back(fixed);
    }
    expect_arrays(prefs, w);
  }
  EXPECT_TRUE(logged("Warning - Triangle arrow type - check output\n"));
  EXPECT_TRUE(logged("Warning - Triangle arrow type  - check output\n"));
  // The triangle messages are warnings and must not raise the run's error flag.
  EXPECT_EQ(run_status.write_status, 0);
  // A leader's colour 5 read through the COLOUR flag would be a colour code, or colour 2.
  int as_code = 0, as_flag0 = 0;
  map_colour_ug(1, 5, &as_code);
  map_colour_ug(0, 5, &as_flag0);
  EXPECT_NE(nx_colour(5), as_code);
  EXPECT_NE(nx_colour(5), as_flag0);
}

TEST_F(drafting_prefs_test, tolerance_type_maps) {
  struct map_case {
    char show;
    int type;
    int kwq;
    int mpi7;
  };
  // A shown tolerance of a type outside 1 to 10 falls back to 4. When the tolerance is not shown,
  // types 1 to 4 and 9 keep their mapping while type 5 gives 1. In KWQ mode the hidden types 1 and
  // 9 give 1 too.
  const map_case cases[] = {
      {'y', 1, 0, 2},  {'y', 2, 0, 10}, {'y', 3, 0, 3}, {'y', 4, 0, 11}, {'y', 5, 0, 4},
      {'y', 6, 0, 5},  {'y', 7, 0, 6},  {'y', 8, 0, 7}, {'y', 9, 0, 8},  {'y', 10, 0, 9},
      {'y', 0, 0, 4},  {'y', 12, 0, 4}, {'n', 1, 0, 2}, {'n', 2, 0, 10}, {'n', 3, 0, 3},
      {'n', 4, 0, 11}, {'n', 9, 0, 8},  {'n', 5, 0, 1}, {'n', 1, 1, 1},  {'n', 9, 1, 1},
  };
  for (const map_case& c : cases) {
    prefs = part_arrays();
    read_options.kwq = c.kwq;
    dimtext::dim d;
    add_appearance(d, 1);
    d.d->appearance->first_value->tolerance_show = c.show;
    d.d->appearance->first_value->tolerance_type = c.type;
    ASSERT_EQ(apply(d), 0);
    EXPECT_EQ(prefs.mpi[6], c.mpi7) << c.show << " " << c.type << " kwq " << c.kwq;
  }
  // KWQ: a box of four frame lines is Basic when asked for.
  read_options.kwq = 1;
  env("QV_BOX_BASIC_DIMS", "1");
  dimtext::dim boxed;
  add_appearance(boxed, 1);
  // Four graphics of type 4 make up the frame. Without the variable the same record goes back to
  // 1, as the last check shows.
  for (int k = 0; k < 4; ++k) boxed.graphic(4, 0, 0, k, 5, k);
  ASSERT_EQ(apply(boxed), 0);
  EXPECT_EQ(prefs.mpi[6], 8);
  env("QV_BOX_BASIC_DIMS", nullptr);
  ASSERT_EQ(apply(boxed), 0);
  EXPECT_EQ(prefs.mpi[6], 1);
}

TEST_F(drafting_prefs_test, tolerance_values_by_units_and_value_index) {
  struct tol_case {
    const char* units;
    int index;
    slot_writes mpr;
  };
  // Both units are written: MPR 2 and 3 in inches, MPR 25 and 26 in millimetres. For "MM" 0.1 is
  // divided by 25.4 for the inch slot, for "IN" it is multiplied by 25.4 for the millimetre slot.
  // An index of 2 or -1 lies outside the two values and writes none of the four.
  const tol_case cases[] = {
      {"MM", 1, {{}, {{2, 0.1 / 25.4}, {3, -0.05 / 25.4}, {25, 0.1}, {26, -0.05}}}},
      {"IN", 1, {{}, {{2, 0.1}, {3, -0.05}, {25, 0.1 * 25.4}, {26, -0.05 * 25.4}}}},
      {"MM", 2, {}},
      {"MM", -1, {}},
  };
  for (const tol_case& c : cases) {
    prefs = part_arrays();
    dimtext::dim d;
    add_appearance(d, 1);
    std::strcpy(d.d->appearance->first_value->units, c.units);
    d.d->nvals = 2;
    d.d->value = new double[2]{10, 20};
    // The 9 at index 0 would turn up in the slots if the value index were ignored.
    d.d->upper_tol_value = new double[2]{9, 0.1};
    d.d->lower_tol_value = new double[2]{9, -0.05};
    ASSERT_EQ(apply(d, 40, c.index), 0);
    slot_writes w{appearance_writes(), c.mpr.mpr};
    // Added behind appearance_writes(), which sets MPI 14 to 1, so this later pair is the one that
    // counts.
    if (std::string(c.units) == "IN") w.mpi.push_back({14, 3});
    const auto fixed = always_written();
    w.mpi.insert(w.mpi.end(), fixed.begin(), fixed.end());
    SCOPED_TRACE(std::string(c.units) + " " + std::to_string(c.index));
    expect_arrays(prefs, w);
  }
}

TEST_F(drafting_prefs_test, text_orientation_of_the_main_text) {
  struct orient_case {
    const char* name;
    int orientation, relative_to;
    double dist, angle;
    int standard;  // -1: no appearance
    int kwq;
    const char* use_dim_angle;
    int mpi10, mpi92;
    double mpr4, mpr7;  // -1: the part's value
  };
  const double h = 3.5;  // the fixture's sub-text height
  // Angles go to MPR 4 in degrees from 0 to 360: -pi / 6 gives 330. Standard 0 turns a text by
  // angle from 4 into 3, sets MPI 92 to 1 and fills MPR 7 with a tenth of the text height, 0.35. A
  // text with a distance of its own, 1.25, leaves MPR 7 alone.
  const orient_case cases[] = {
      {"aligned", 1, 3, 0.0, 0.0, -1, 0, nullptr, 2, -1, 0.0, -1},
      {"over the dimension line", 1, 3, 2.5, 0.0, -1, 0, nullptr, 3, -1, 0.0, 2.5},
      {"horizontal", 1, 1, 2.5, 0.0, -1, 0, nullptr, 1, -1, 0.0, -1},
      {"perpendicular", 2, 3, 0.0, 0.0, -1, 0, nullptr, 5, -1, 0.0, -1},
      {"vertical by angle", 2, 1, 0.0, 0.0, -1, 0, nullptr, 4, -1, 90.0, -1},
      {"by angle", 3, 1, 0.0, -kPi / 6, 1, 0, nullptr, 4, -1, 330.0, -1},
      {"ISO by angle", 3, 1, 0.0, 0.5, 0, 0, nullptr, 3, 1, 0.5 * 180 / kPi, h / 10},
      {"ISO by angle with its distance", 3, 1, 1.25, 0.5, 0, 0, nullptr, 3, 1, 0.5 * 180 / kPi, -1},
      {"KWQ in millimetres by angle", 3, 1, 0.0, 0.5, 1, 1, nullptr, 3, 1, 0.5 * 180 / kPi, h / 10},
      {"KWQ keeps its angle", 3, 1, 0.0, 0.5, 0, 1, "1", 4, -1, 0.5 * 180 / kPi, -1},
  };
  for (const orient_case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs = part_arrays();
    read_options.kwq = c.kwq;
    // A null value unsets the variable, so the setting of the last row cannot reach another one.
    env("QVL_USE_DIM_ANGLE", c.use_dim_angle);
    dimtext::dim d;
    if (c.standard >= 0) add_appearance(d, c.standard);
    gco::Gco_char_block2* t =
        d.add(dimtext::block({dimtext::stxt("25")}, 0, 0, 'r', 't', c.angle, 1));
    t->text_orientation = c.orientation;
    t->orientation_relative_to = c.relative_to;
    t->text_to_dim_line_dist = c.dist;
    ASSERT_EQ(apply(d), 0);
    EXPECT_EQ(prefs.mpi[9], c.mpi10);
    // A negative expectation stands for a slot that must still hold the part's value.
    EXPECT_EQ(prefs.mpi[91], c.mpi92 < 0 ? part_arrays().mpi[91] : c.mpi92);
    EXPECT_NEAR(prefs.mpr[3], c.mpr4 < 0 ? part_arrays().mpr[3] : c.mpr4, 1e-9);
    EXPECT_NEAR(prefs.mpr[6], c.mpr7 < 0 ? part_arrays().mpr[6] : c.mpr7, 1e-12);
    // Right and top: justification 3, entity site 3.
    EXPECT_EQ(prefs.mpi[10], 3);
    EXPECT_EQ(prefs.mpi[30], 3);
  }
}

TEST_F(drafting_prefs_test, dual_method_by_display_and_position) {
  // The columns are display mode, position and the expected MPI 20. The position decides under
  // mode 2; modes 3 and 4 give 2 and 5.
  const int cases[][3] = {{2, 1, 1}, {2, 2, 3}, {2, 4, 4}, {2, 3, 2}, {3, 0, 2}, {4, 1, 5}};
  for (const auto& c : cases) {
    prefs = part_arrays();
    dimtext::dim d;
    add_appearance(d, 1);
    d.d->appearance->dual_mode_display = c[0];
    d.d->appearance->dual_mode_position = c[1];
    ASSERT_EQ(apply(d), 0);
    EXPECT_EQ(prefs.mpi[19], c[2]) << c[0] << " " << c[1];
  }
}

TEST_F(drafting_prefs_test, kwq_ordinate_text_by_angle_becomes_aligned) {
  read_options.kwq = 1;
  env("QVL_ALIGN_DIM_TEXT", "1");
  // Needed so that KWQ mode leaves the text by angle (4) in the first place. The alignment then
  // turns that into 2 for dimension type 8, while type 0 stays at 4.
  env("QVL_USE_DIM_ANGLE", "1");
  for (const int type : {8, 0}) {
    prefs = part_arrays();
    dimtext::dim d;
    d.d->dim_type = type;
    d.add(dimtext::block({dimtext::stxt("25")}, 0, 0, 'l', 'b', 0.5, 1))->text_orientation = 3;
    ASSERT_EQ(apply(d), 0);
    EXPECT_EQ(prefs.mpi[9], type == 8 ? 2 : 4) << type;
  }
}

TEST_F(drafting_prefs_test, text_to_dimension_line_divisor_of_zero_keeps_ten) {
  for (const char* v : {"5", "0"}) {
    env("QVL_TXT_TO_DIMLIME_FAC", v);
    prefs = part_arrays();
    dimtext::dim d;
    // Standard 0 leads to the rule that fills MPR 7 from the text height.
    add_appearance(d, 0);
    d.add(dimtext::block({dimtext::stxt("25")}, 0, 0, 'c', 'm', 0.5, 1))->text_orientation = 3;
    ASSERT_EQ(apply(d), 0);
    // The height of 3.5 over 5 gives 0.7. A divisor of 0 is refused and the default 10 gives 0.35.
    EXPECT_NEAR(prefs.mpr[6], std::string(v) == "5" ? 0.7 : 0.35, 1e-12) << v;
  }
}

TEST_F(drafting_prefs_test, text_blocks_fill_their_groups) {
  // A value block, a tolerance and a suffix: the dimension, drafting-aid, tolerance and
  // appended groups, each from its own block.
  dimtext::dim d;
  add_appearance(d, 1);
  d.add(dimtext::block({dimtext::stxt("25", 1, 0, 0, 0, 5.0)}, 0, 0, 'l', 'b', 0, 1));
  d.add(dimtext::block({dimtext::stxt("+0.1", 1, 0, 0, 0, 2.0)}, 0, 0, 'l', 'b', 0, 2));
  d.add(dimtext::block({dimtext::stxt("MAX", 1, 0, 0, 0, 4.0)}, 0, 0, 'l', 'b', 0, 5));
  ASSERT_EQ(apply(d), 0);
  // Each block has a height of its own, so the size slots tell where it went: MPR 33 dimension, 45
  // drafting aid, 37 tolerance, 41 appended text.
  EXPECT_EQ(prefs.mpr[32], 5.0);
  EXPECT_EQ(prefs.mpr[44], 5.0);
  EXPECT_EQ(prefs.mpr[36], 2.0);
  EXPECT_EQ(prefs.mpr[40], 4.0);

  // A simple text before the value text is the main text and gives the drafting-aid group;
  // the value block gives only the dimension group.
  prefs = part_arrays();
  dimtext::dim s;
  s.add(dimtext::block({dimtext::stxt("NOTE", 1, 0, 0, 0, 6.0)}, 0, 0, 'r', 'b', 0, 0));
  s.add(dimtext::block({dimtext::stxt("25", 1, 0, 0, 0, 5.0)}, 0, 0, 'l', 'b', 0, 1));
  ASSERT_EQ(apply(s), 0);
  EXPECT_EQ(prefs.mpr[44], 6.0);
  // With the simple text in front, the value block's height of 5.0 does not reach MPR 33, which
  // keeps the part's value.
  EXPECT_EQ(prefs.mpr[32], part_arrays().mpr[32]);
  EXPECT_EQ(prefs.mpi[10], 3);
  EXPECT_EQ(prefs.mpr[40], part_arrays().mpr[40]);
}

TEST_F(drafting_prefs_test, tolerance_type_reaches_the_groups_only_with_a_dual_value) {
  read_options.kwq = 1;
  env("QVL_TOL_TEXT_SIZE_FAC", "2");
  for (const bool dual : {true, false}) {
    prefs = part_arrays();
    dimtext::dim d;
    add_appearance(d, 1, dual);
    d.d->appearance->first_value->tolerance_type = 3;
    d.add(dimtext::block({dimtext::stxt("+0.1", 1, 0, 0, 0, 3.0)}, 0, 0, 'l', 'b', 0, 2));
    ASSERT_EQ(apply(d), 0);
    // With a dual value, type 3 is passed on to the tolerance group and divides 3.0 by 2. Without
    // one the type does not arrive and the height stays 3.0.
    EXPECT_EQ(prefs.mpr[36], dual ? 1.5 : 3.0) << dual;
  }
}

TEST_F(drafting_prefs_test, one_dimension_leaves_its_slots_to_the_next) {
  // Zeroes the run-wide arrays, which is separate from the fixture's own prefs used by the calls
  // below.
  reset_dimension_writer_state();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ug_drf_prefs.mpi[i], 0);
  // A dimension with an extension line and arrows, then one with neither: the second
  // writes no extension or arrow slot, so the first's stay.
  dimtext::dim first;
  first.graphic(1, 0, 0, 0, 0, 10);
  add_symbol(first, 1, 3, 20, 5);
  add_symbol(first, 1, 3, 2, 5);
  ASSERT_EQ(apply(first), 0);
  const ug_drf_pref_arrays after_first = prefs;
  dimtext::dim second;
  // prefs is left as the first call filled it; setting it back to part_arrays() here would defeat
  // the test.
  ASSERT_EQ(apply(second, 41), 0);
  for (const int n : {1, 3, 30, 33, 38, 40, 42, 54, 57})
    EXPECT_EQ(prefs.mpi[n - 1], after_first.mpi[n - 1]) << "MPI " << n;
  // Both values come from the first dimension: 3 because its first arrow is the farther one, and
  // 3.0 as its arrow length.
  EXPECT_EQ(prefs.mpi[2], 3);
  EXPECT_EQ(prefs.mpr[5], 3.0);
}

TEST_F(drafting_prefs_test, radius_c_r_text_becomes_the_radius_symbol) {
  dimtext::dim d;
  d.d->dim_type = 1;
  d.d->sub_type = 0;
  d.add(dimtext::block({dimtext::stxt("CR"), dimtext::stxt("12.5")}, 0, 0, 'l', 'b', 0, 1));
  ASSERT_EQ(apply(d), 0);
  EXPECT_EQ(prefs.mpi[17], 5);
  // The call edits the record itself. Here the "CR" sub-text is taken out and the block stays with
  // "12.5", so its first character is now '1'.
  ASSERT_EQ(d.d->ntext, 1);
  ASSERT_EQ(d.d->text[0]->nstxt, 1);
  EXPECT_EQ(d.d->text[0]->stxt[0]->string->gco_chars[0], '1');

  prefs = part_arrays();
  dimtext::dim lone;
  lone.d->dim_type = 1;
  lone.d->sub_type = 2;
  lone.add(dimtext::block({dimtext::stxt("CR")}, 0, 0, 'l', 'b', 0, 5));
  lone.add(dimtext::block({dimtext::stxt("12.5")}, 0, 0, 'l', 'b', 0, 1));
  ASSERT_EQ(apply(lone), 0);
  EXPECT_EQ(prefs.mpi[17], 5);
  // A block that holds nothing but "CR" is removed whole, and the value block moves up to index 0.
  ASSERT_EQ(lone.d->ntext, 1);
  EXPECT_EQ(lone.d->text[0]->text_type, 1);

  // Not a radius, or a C R of other characters: nothing taken.
  for (const std::pair<int, const char*>& other :
       {std::pair<int, const char*>{2, "CR"}, {1, "CRX"}, {1, "RC"}}) {
    prefs = part_arrays();
    dimtext::dim o;
    o.d->dim_type = other.first;
    o.d->sub_type = 0;
    o.add(dimtext::block({dimtext::stxt(other.second)}, 0, 0, 'l', 'b', 0, 1));
    ASSERT_EQ(apply(o), 0);
    EXPECT_EQ(prefs.mpi[17], part_arrays().mpi[17]) << other.second;
    EXPECT_EQ(o.d->ntext, 1);
  }
}

TEST_F(drafting_prefs_test, kwq_record_changes_in_place) {
  read_options.kwq = 1;
  dimtext::dim d;
  d.d->dim_type = 1;
  d.d->sub_type = 2;
  // The first arrow starts with length 0 and pointing the other way from the second, so one call
  // shows both repairs.
  add_symbol(d, 1, 3, 0, 0, 0.0, 1.0, 1);
  add_symbol(d, 1, 3, 5, 0, 2.5, 1.0, 0);
  ASSERT_EQ(apply(d), 0);
  // Radial inner arrows point in; the zero length takes the other's.
  EXPECT_EQ(d.d->term_symbols[0]->symbol_in, 0);
  EXPECT_EQ(d.d->term_symbols[0]->length, 2.5);
  EXPECT_EQ(prefs.mpi[0], 2);
  EXPECT_EQ(prefs.mpr[5], 2.5);
  EXPECT_TRUE(logged("<INFO> - arrow 1 length set to non-zero val\n"));
  // The directions are made equal before they are compared, so a radial dimension gives no
  // conflict warning.
  EXPECT_FALSE(logged("Conflict in symbol direction"));

  dimtext::dim zero;
  // Neither arrow has a length to lend to the other, so the zero stays and is reported. This is no
  // radial dimension either, so the differing directions remain and are reported under id 41.
  add_symbol(zero, 1, 3, 0, 0, 0.0);
  add_symbol(zero, 1, 3, 5, 0, 0.0, 1.0, 1);
  ASSERT_EQ(apply(zero, 41), 0);
  EXPECT_TRUE(logged("<INFO> - Error - arrow length = 0.0 - arrow will not be displayed\n"));
  EXPECT_TRUE(logged("Warning - Conflict in symbol direction in dimension 41\n"));
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(drafting_prefs_test, radius_to_arc_centre_when_a_dimension_line_spans_the_radius) {
  auto* arc = create_conic(-1);
  arc->type = 'a';
  arc->hmajor = 10.0;
  // The arc sits in slot 7 with id 3. The calls below pass 7, so the arc is looked up by slot and
  // not by id.
  block.put(7, 3, GCO_CONIC, arc);
  // The line is compared with the radius of 10 under a small tolerance: 10.0005 counts as spanning
  // it and gives 1, while 10.5 does not and gives 2.
  for (const double len : {10.0005, 10.5}) {
    prefs = part_arrays();
    dimtext::dim d;
    d.d->dim_type = 1;
    d.d->sub_type = 2;
    d.d->associative = 'y';
    d.graphic(0, 0, 0, 0, len, 0);
    ASSERT_EQ(apply(d, 40, 0, 7), 0);
    EXPECT_EQ(prefs.mpi[38], len < 10.01 ? 1 : 2) << len;
  }
  // Not associative: always 2.
  dimtext::dim n;
  n.d->dim_type = 1;
  n.d->sub_type = 2;
  n.graphic(0, 0, 0, 0, 10, 0);
  ASSERT_EQ(apply(n, 40, 0, 7), 0);
  EXPECT_EQ(prefs.mpi[38], 2);
}

TEST_F(drafting_prefs_test, leader_orientation_from_the_text_position) {
  struct leader_case {
    double x1, x2;  // first leader's ends
    bool second;    // a further leader starting at x = 8
    double text_x;
    double angle;  // of the first text block
    int mpi2;      // -1: the part's value
  };
  // A text left of the leader's start gives 2, otherwise 1: x = 2 against a start of 5 gives 2,
  // and x = 6 gives 1. With the further leader the start at 8 counts, so 6 now gives 2 and 8.5
  // gives 1. A text turned by 0.7 leaves the slot alone.
  const leader_case cases[] = {
      {5, 9, false, 2, 0.0, 2},  {5, 9, false, 6, 0.0, 1},  {5, 9, true, 6, 0.0, 2},
      {5, 9, true, 8.5, 0.0, 1}, {5, 9, false, 2, 0.7, -1},
  };
  for (const leader_case& c : cases) {
    prefs = part_arrays();
    dimtext::dim d;
    d.add(dimtext::block({dimtext::stxt("A")}, c.text_x, 0, 'l', 'b', c.angle, 0));
    d.graphic(2, 0, c.x1, 1, c.x2, 2);
    if (c.second) d.graphic(2, 0, 8, 0, 1, 0);
    ASSERT_EQ(apply(d), 0);
    EXPECT_EQ(prefs.mpi[1], c.mpi2 < 0 ? part_arrays().mpi[1] : c.mpi2) << c.text_x;
  }
}

TEST_F(drafting_prefs_test, line_style_fonts_and_densities) {
  struct style_case {
    int font, density;
    double width;
    int mpi_font, mpi_density;
  };
  // Fonts 0 and 8 are outside the range and become 1. Density 0 is replaced by one chosen from the
  // width: 0.1 gives 3, 0.3 gives 1 and 0.6 gives 2. A density of 4 becomes 1.
  const style_case cases[] = {{2, 2, 0, 2, 2},   {7, 3, 0, 7, 3},   {8, 0, 0.1, 1, 3},
                              {1, 0, 0.3, 1, 1}, {0, 0, 0.6, 1, 2}, {5, 1, 0, 5, 1},
                              {5, 4, 0, 5, 1}};
  for (const style_case& c : cases) {
    prefs = part_arrays();
    set_line_style_prefs(&prefs, 43, c.font, c.density, c.width);
    expect_arrays(prefs, {{{43, c.mpi_font}, {44, c.mpi_density}}, {}});
  }
}

// --- the routines that go to NX ---

TEST_F(drafting_prefs_test, failed_reads_and_writes_of_nx_preferences) {
  dimtext::dim d;
  gco::Gco_char_block2* b = d.add(dimtext::block({dimtext::stxt("1")}));
  // The lettering values cannot be read.
  ASSERT_EQ(nxk_fault("uf5523", 1, NXK_ERR_INVALID_ARG, 1), 0);
  EXPECT_EQ(change_drafting_text2_ug(b, 79, 33, 0), -1);
  EXPECT_TRUE(logged("Error in getting drafting parameters for dimension \n"));
  EXPECT_EQ(run_status.write_status, 1);

  run_status.write_status = 0;
  EXPECT_EQ(change_drafting_dimension2_ug(&block.b, 40, 0, -1, 0, d.d), -1);
  EXPECT_TRUE(logged("Error in getting drafting parameters for dimension 40\n"));
  EXPECT_EQ(run_status.write_status, 1);

  run_status.write_status = 0;
  EXPECT_EQ(regenerate_drf_preferences_ug(77), -1);
  EXPECT_TRUE(logged("Error in regenerating drafting parameters for dimension 77\n"));
  EXPECT_EQ(run_status.write_status, 1);

  // The other object routines report NX only.
  run_status.write_status = 0;
  double angle = 12.0;
  EXPECT_EQ(radius_to_centre_pref_ug(77, 1), -1);
  EXPECT_EQ(ask_text_angle_pref_ug(77, &angle), -1);
  // A failed read must leave the caller's variable as it was.
  EXPECT_EQ(angle, 12.0);
  EXPECT_EQ(reapply_extension_display_ug(77), -1);
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(drafting_prefs_test, text_entity_sets_the_drafting_aid_group) {
  // Expected from these numbers: aspect 2.5 / 5.0 = 0.5, gap 0.4 / 1.333, line spacing 1.8 / 1.5 =
  // 1.2 and slant pi / 18 = 10 degrees. The angle of -pi / 2 stays -90 here, whereas a text group
  // turns it into 270.
  gco::text* t = create_text(500, 1, 0, 0, 0, 'c', 't', 'y', 'n', 5.0, 1.0, kPi / 18, 2.5, -kPi / 2,
                             1.8, 0.4, 6, "");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(text_entity_prefs(t, 88, 45, &prefs, &lettering), 0);
  // REZUR font 6 is NX's "futura", added to the part's table after blockfont.
  expect_arrays(prefs,
                {{{11, 2}, {31, 2}, {89, 2}}, {{45, 5.0}, {46, 0.5}, {47, 0.4 / 1.333}, {48, 1.2}, {4, -90.0}}});
  EXPECT_NEAR(lettering.reals[0], 10.0, 1e-9);
  // A font name on the entity takes precedence over its font id 6. "DSUS" leads to a further font,
  // number 3, and a name that is not recognised gives font 1.
  std::strcpy(t->font_name, "DSUS");
  // A justification letter that is not known gives the same MPI 31 as the centred text, 2.
  t->params.justification = 'x';
  ASSERT_EQ(text_entity_prefs(t, 88, 45, &prefs, &lettering), 0);
  EXPECT_EQ(prefs.mpi[88], 3);
  EXPECT_EQ(prefs.mpi[30], 2);
  std::strcpy(t->font_name, "other");
  ASSERT_EQ(text_entity_prefs(t, 88, 45, &prefs, &lettering), 0);
  EXPECT_EQ(prefs.mpi[88], 1);
  EXPECT_EQ(text_entity_prefs(nullptr, 88, 45, &prefs, &lettering), 0);
  free_text(&t);
}

// --- the routines on a fake of NX's preference calls ---

// The part's defaults (object 0) and objects' preferences, and every write in order.
struct fake_nx_prefs {
  // Preferences by object tag, with 0 for the part's defaults. An object that is not in the map
  // makes the read fail.
  std::map<int, ug_drf_pref_arrays> objects;
  std::vector<std::pair<int, ug_drf_pref_arrays>> writes;
  // When set, the next writes fail and nothing of them is stored or recorded.
  int fail_set = 0;
  int lettering_writes = 0;
};
// The hooks are plain functions without a context argument, so they reach the current test's data
// through this pointer.
fake_nx_prefs* fake = nullptr;

int fake_ask(int object, ug_drf_pref_arrays* a) {
  auto it = fake->objects.find(object);
  if (it == fake->objects.end()) return 7;
  *a = it->second;
  return 0;
}
int fake_set(int object, const ug_drf_pref_arrays& a) {
  if (fake->fail_set) return 9;
  fake->writes.push_back({object, a});
  // A write is also stored, so a later read of the same object sees it as it would in NX.
  fake->objects[object] = a;
  return 0;
}
int fake_ask_lettering(ug_lettering_values* v) {
  // Marks one value that the routines have no reason to change; the write hook checks that it
  // comes back.
  v->reals[1] = 4.5;
  return 0;
}
int fake_set_lettering(const ug_lettering_values& v) {
  EXPECT_EQ(v.reals[1], 4.5);  // passed back as read
  ++fake->lettering_writes;
  return 0;
}

struct drafting_prefs_nx_test : drafting_prefs_test {
  fake_nx_prefs nx;
  void SetUp() override {
    drafting_prefs_test::SetUp();
    // Set after the base set-up and before the hooks are installed, because each hook goes through
    // this pointer.
    fake = &nx;
    nx.objects[0] = part_arrays();
    drafting_prefs_seam_hooks h;
    h.ask = fake_ask;
    h.set = fake_set;
    h.ask_lettering = fake_ask_lettering;
    h.set_lettering = fake_set_lettering;
    install_drafting_prefs_seams(&h);
  }
  void TearDown() override {
    // The hooks are taken out before the pointer is nulled, so that no call can reach them without
    // data behind it.
    install_drafting_prefs_seams(nullptr);
    fake = nullptr;
    drafting_prefs_test::TearDown();
  }
};

TEST_F(drafting_prefs_nx_test, extension_lines_redrawn_by_two_writes_unless_hidden) {
  ug_drf_pref_arrays hidden = part_arrays();
  // MPI 3 at 4 means no extension lines, so there is nothing to redraw and no write is made.
  hidden.mpi[2] = 4;
  nx.objects[501] = hidden;
  EXPECT_EQ(reapply_extension_display_ug(501), 0);
  EXPECT_TRUE(nx.writes.empty());

  ug_drf_pref_arrays shown = part_arrays();
  shown.mpi[2] = 2;
  nx.objects[502] = shown;
  EXPECT_EQ(reapply_extension_display_ug(502), 0);
  ASSERT_EQ(nx.writes.size(), 2u);
  EXPECT_EQ(nx.writes[0].first, 502);
  // The redraw is forced by hiding the lines first (4) and then writing the object's own setting
  // back (2). In the other order the lines would end up hidden.
  EXPECT_EQ(nx.writes[0].second.mpi[2], 4);
  EXPECT_EQ(nx.writes[1].second.mpi[2], 2);
  expect_arrays(nx.writes[1].second, {{{3, 2}}, {}});

  // The defaults are only read.
  nx.writes.clear();
  EXPECT_EQ(reapply_extension_display_ug(0), 0);
  EXPECT_TRUE(nx.writes.empty());
}

TEST_F(drafting_prefs_nx_test, radius_to_centre_and_text_angle_of_objects) {
  ug_drf_pref_arrays a = part_arrays();
  a.mpi[38] = 2;
  a.mpr[3] = 33.0;
  nx.objects[600] = a;
  // Asking for the value already held writes nothing, and neither does 7, which is no valid
  // setting; both calls return the current 2.
  EXPECT_EQ(radius_to_centre_pref_ug(600, 2), 2);
  EXPECT_EQ(radius_to_centre_pref_ug(600, 7), 2);
  EXPECT_TRUE(nx.writes.empty());
  EXPECT_EQ(radius_to_centre_pref_ug(600, 1), 1);
  ASSERT_EQ(nx.writes.size(), 1u);
  expect_arrays(nx.writes[0].second, {{{39, 1}}, {{4, 33.0}}});
  // For the defaults the call returns the slot as it stands, 1038, instead of the requested 1.
  EXPECT_EQ(radius_to_centre_pref_ug(0, 1), part_arrays().mpi[38]);
  double angle = 0;
  EXPECT_EQ(ask_text_angle_pref_ug(600, &angle), 0);
  EXPECT_EQ(angle, 33.0);
  EXPECT_EQ(radius_to_centre_pref_ug(999, 1), -1);
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(drafting_prefs_nx_test, regenerate_writes_the_object_back_unchanged) {
  nx.objects[700] = part_arrays();
  // Writing the preferences back unchanged is the whole operation, so the one write must equal
  // what was read.
  EXPECT_EQ(regenerate_drf_preferences_ug(700), 0);
  ASSERT_EQ(nx.writes.size(), 1u);
  expect_arrays(nx.writes[0].second, {});
  nx.fail_set = 1;
  EXPECT_EQ(regenerate_drf_preferences_ug(700), -1);
  EXPECT_TRUE(logged("Error in regenerating drafting parameters for dimension 700\n"));
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(drafting_prefs_nx_test, dimension_of_a_slot_sets_the_part_defaults_once) {
  auto* rec = create_dimension2(0);
  block.put(40, 13, GCO_DIMENSION2, rec);
  // The slot's record: a single straight extension line.
  auto* g = new gco::graphics;
  g->type = 1;
  g->dim_graphics.dim_line = {{0, 0}, {0, 5}};
  // Allocated with new[] because the array becomes part of the record in the slot.
  rec->graphics = new gco::graphics* [1] { g };
  rec->ngraphics = 1;
  // With a null dimension the record is taken from slot 40. The rules are collected first and
  // written once, to object 0, the part's defaults.
  EXPECT_EQ(change_drafting_dimension2_ug(&block.b, 40, 0, -1, 0, nullptr), 0);
  ASSERT_EQ(nx.writes.size(), 1u);
  EXPECT_EQ(nx.writes[0].first, 0);
  EXPECT_EQ(nx.writes[0].second.mpi[2], 2);
  EXPECT_EQ(nx.lettering_writes, 1);
  // The run-wide arrays hold what was written.
  EXPECT_EQ(ug_drf_prefs.mpi[2], 2);
  // No record: nothing asked or written.
  EXPECT_EQ(change_drafting_dimension2_ug(&block.b, 41, 0, -1, 0, nullptr), -1);
  EXPECT_EQ(nx.writes.size(), 1u);

  nx.fail_set = 1;
  EXPECT_EQ(change_drafting_dimension2_ug(&block.b, 40, 0, -1, 0, nullptr), -1);
  EXPECT_TRUE(logged("Error in setting drafting parameters for dimension 40\n"));
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(drafting_prefs_nx_test, text_group_on_the_part_writes_only_when_there_is_a_sub_text) {
  dimtext::dim d;
  gco::Gco_char_block2* empty = d.add(dimtext::block({}));
  // The group rule fails before anything is set, so the part is not written and no error is
  // logged.
  EXPECT_EQ(change_drafting_text2_ug(empty, 79, 33, 0), -1);
  EXPECT_TRUE(nx.writes.empty());
  EXPECT_EQ(log().find("Error"), std::string::npos);
  gco::Gco_char_block2* b = d.add(dimtext::block({dimtext::stxt("5", 1, 0, 0, 0, 2.5)}));
  EXPECT_EQ(change_drafting_text2_ug(b, 79, 33, 0), 0);
  ASSERT_EQ(nx.writes.size(), 1u);
  EXPECT_EQ(nx.writes[0].second.mpr[32], 2.5);
}

TEST_F(drafting_prefs_nx_test, printout_of_the_defaults) {
  ug_drf_pref_arrays a = part_arrays();
  a.mpi[2] = 4;
  a.mpi[44] = 6;
  nx.objects[0] = a;
  const char* six = nullptr;
  double rgb[3];
  // The colour's name is asked from NX, so the expected line does not depend on how the palette
  // calls it.
  ASSERT_EQ(UF_DISP_ask_color(6, 0, &six, rgb), 0);
  EXPECT_EQ(print_drf_preferences_ug(40, 0, 0), 0);
  EXPECT_TRUE(logged("MPI[45] Extension Line 2 Colour                  =   6 - " +
                     std::string(six) + "\n"));
  EXPECT_TRUE(
      logged("MPI[ 3] Extension Line Display                   =   4 - No Extension Lines\n"));
  EXPECT_TRUE(logged("MPR[52] Area Fill Tolerance                      = 551.25\n"));
  // A colour the palette has not got.
  EXPECT_TRUE(logged("MPI[42] Extension Line 1 Colour                  = 1041 - Invalid Colour\n"));
}

}  // namespace

namespace {

// On the part itself: the group is read and written back through NX, the lettering values
// with it, and the part's size slot holds the text's height.
TEST_F(drafting_prefs_test, a_text_group_goes_through_the_parts_preferences) {
  dimtext::dim d;
  gco::Gco_char_block2* b = d.add(dimtext::block({dimtext::stxt("1", 1, 0, 0, 0, 4.5)}));
  EXPECT_EQ(change_drafting_text2_ug(b, 79, 33, 0), 0) << log();
  const std::vector<std::string> calls = routines();
  // Gives the position of the first call of a routine, or the size of the list when it was not
  // called. The second check below therefore proves that the write took place.
  auto at = [&](const char* r) { return std::find(calls.begin(), calls.end(), r) - calls.begin(); };
  EXPECT_LT(at("UF_DRF_ask_preferences"), at("UF_DRF_set_preferences"));
  EXPECT_LT(at("UF_DRF_set_preferences"), static_cast<long>(calls.size()));
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char radius[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, diameter[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  // Reads the preferences back from NX itself, so the height is checked after the whole way
  // through the part and not in the run's own arrays.
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, radius, diameter), 0);
  EXPECT_NEAR(mpr[32], 4.5, 1e-12);
}

}  // namespace
