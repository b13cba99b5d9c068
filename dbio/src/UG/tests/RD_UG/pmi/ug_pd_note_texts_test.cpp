// Texts of notes kept as product definitions: surface finish positions by standard, note
// layouts by product definition type, typed values and the notice attribute.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/pmi/pd_note_texts.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "support/ug_fixture.h"

namespace {

// A product attribute over owned strings: value groups, each a title and its strings.
struct pd_attr {
  // The nx_pd structs below hold bare pointers into these vectors, so the strings and pointer
  // arrays must stay where they are while the attribute is in use. A copied pd_attr would still
  // point into the original's storage.
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> groups;
  std::vector<std::vector<char*>> ptrs;
  std::vector<nx_pd_text> texts;
  std::vector<nx_pd_value> values;
  std::vector<std::string> value_titles, value_strings;
  nx_pd_attribute a;
  explicit pd_attr(std::vector<std::vector<std::string>> g) : groups(std::move(g)) {
    // All titles go in before the second loop takes their addresses: a later push_back could
    // reallocate the vector and move short strings, leaving texts[i].title dangling.
    for (size_t i = 0; i < groups.size(); ++i) titles.push_back("G" + std::to_string(i));
    ptrs.resize(groups.size());
    texts.resize(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
      // An empty group keeps its place with num_strings 0, so the groups after it keep their
      // index.
      for (std::string& s : groups[i]) ptrs[i].push_back(s.data());
      texts[i].title = titles[i].data();
      texts[i].num_strings = static_cast<int>(ptrs[i].size());
      texts[i].strings = ptrs[i].data();
    }
    a.num_value_datas = static_cast<int>(texts.size());
    a.value_datas = texts.data();
  }
};

// A null text, a null string and a string of no characters all give an empty result, so comparing
// with "" does not tell them apart.
std::string chars(const gco::stxt* s) {
  std::string out;
  if (!s || !s->string) return out;
  for (int i = 0; i < s->string->nchars; ++i) out.push_back(static_cast<char>(s->string->gco_chars[i]));
  return out;
}

struct ug_pd_note_texts : ug_fixture {
  gco::dimension2* d = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    d = create_dimension2(0);
  }
  void TearDown() override {
    free_dimension2(&d);
    ug_fixture::TearDown();
  }
  // Valid only once a text has been added, since with ntext 0 it would read index -1.
  const gco::Gco_char_block2* last() const { return d->text[d->ntext - 1]; }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < last()->nstxt; ++i) out.push_back(chars(last()->stxt[i]));
    return out;
  }
};

TEST_F(ug_pd_note_texts, SymbolDisplayStringsParse) {
  // In these rows the tens digit is 1 by default, 2 for _all and 3 for _basic; the units digit is
  // 1 by default, 2 for mrr and 3 for mrp. So din_surfin_mrp_all gives 23. Having both mrr and mrp
  // gives -1, yet the standard is still set.
  struct row {
    const char* text;
    int code, standard;
  };
  const row rows[] = {{"SF:ansi_surfin_mrr_with_ra", 12, 2}, {"SF:iso_surfin_basic", 31, 0},
                      {"SF:xyz_surfin_std", 11, 7},          {"surface_mrr", -1, 7},
                      {"SF:din_surfin_mrp_all", 23, 4},       {"SF:din_surfin_mrr_mrp", -1, 4},
                      {"SF:jis_surfin_mrr_basic", 32, 1},     {"SF:jis_surfin_all", 21, 1},
                      {"SF:iso_surfin_mrp", 13, 0},           {"SF:iso_surfin_mrp_basic", 33, 0},
                      {"SF:iso_surfin_mrr_all", 22, 0},       {"no_colon_surfin_all", 21, 7}};
  for (const row& r : rows) {
    // Starting from 7, which no listed prefix yields, shows that an unknown prefix such as xyz or
    // a name without a colon leaves the caller's value alone.
    int standard = 7;
    EXPECT_EQ(parse_surface_finish_symbol(r.text, &standard), r.code) << r.text;
    EXPECT_EQ(standard, r.standard) << r.text;
  }
  int standard = 7;
  EXPECT_EQ(parse_surface_finish_symbol(("SF:iso_surfin_" + std::string(60, 'b')).c_str(), &standard), -1);
  EXPECT_EQ(parse_surface_finish_symbol(nullptr, &standard), -1);
}

// JIS: group 0 to position 0, group 6 as "/" then its string to position 5; two lines.
TEST_F(ug_pd_note_texts, JisPositions) {
  pd_attr a({{"Ra 3.2"}, {}, {}, {}, {}, {}, {"0.8"}});
  ASSERT_EQ(add_jis_surface_finish_text_to_dim2(d, &a.a), 0);
  const gco::Gco_char_block2* t = last();
  ASSERT_EQ(t->nstxt, 7);
  EXPECT_EQ(t->text_type, 0);
  EXPECT_EQ(t->nlines, 2);
  EXPECT_EQ(chars(t->stxt[0]), "Ra 3.2");
  EXPECT_EQ(t->stxt[0]->nline, 1);
  EXPECT_EQ(chars(t->stxt[5]), "/0.8");
  EXPECT_EQ(t->stxt[5]->nline, 2);
  for (int p : {1, 2, 3, 4, 6}) {
    EXPECT_EQ(chars(t->stxt[p]), "") << p;
    EXPECT_EQ(t->stxt[p]->nline, 1) << p;
  }
  EXPECT_EQ(t->stxt[0]->params.line_spacing, 1.0);
  EXPECT_GT(t->stxt[0]->params.height, 0.0);
  EXPECT_EQ(t->stxt[0]->params.width, t->stxt[0]->params.height);
}

// ANSI: a '#' string becomes plain text at position 2 and ends its group; group 6 is not
// recognised; a position keeps 49 characters.
TEST_F(ug_pd_note_texts, AnsiCodesAndTheCut) {
  // The text before the code is kept, the code's own letters follow, then an X, and whatever comes
  // after '>' is dropped. The result is empty when there is no code or nothing between '#' and
  // '>'.
  EXPECT_EQ(convert_ansi_surfin_string("<#a>3.2"), "aX");
  EXPECT_EQ(convert_ansi_surfin_string("3.2<#a>"), "3.2X");
  EXPECT_EQ(convert_ansi_surfin_string("3.2"), "");
  EXPECT_EQ(convert_ansi_surfin_string("<#>"), "");
  EXPECT_EQ(convert_ansi_surfin_string("<#A"), "AX");  // no '>': the rest of the string
  // Group 0 converts to "aX", and its second string is not used. Group 1 lands at position 3,
  // where 60 characters become 49, and group 5 at position 4 with a leading slash.
  pd_attr a({{"<#a>3.2", "lost"}, {std::string(60, 'q')}, {}, {}, {}, {"5"}, {"six"}});
  ASSERT_EQ(add_ansi_surface_finish_text_to_dim2(d, &a.a), 0);
  const gco::Gco_char_block2* t = last();
  EXPECT_EQ(chars(t->stxt[2]), "aX");
  EXPECT_EQ(chars(t->stxt[1]), "");
  EXPECT_EQ(chars(t->stxt[3]), std::string(49, 'q'));
  EXPECT_EQ(chars(t->stxt[4]), "/5");
  EXPECT_TRUE(logged("INFO : Unrecognised (ANSI) surf finish string 'six' at pos 6"));
  // The general layout: group 4 to position 6, 7 to 5, 8 not recognised.
  pd_attr g({{"a"}, {}, {}, {}, {"e"}, {}, {}, {"h"}, {"i"}});
  ASSERT_EQ(add_surface_finish_text_to_dim2(d, &g.a), 0);
  EXPECT_EQ(d->ntext, 2);
  EXPECT_EQ(chars(last()->stxt[6]), "e");
  EXPECT_EQ(chars(last()->stxt[5]), "h");
  EXPECT_TRUE(logged("INFO : Unrecognised surf finish string 'i' at pos 8"));
}

TEST_F(ug_pd_note_texts, AxisRotationMatrix) {
  const double z[3] = {0, 0, 1};
  double m[3][3];
  ASSERT_EQ(make_axis_rotation_matrix(z, 90.0, m), 0);
  // Rotating X by +90 degrees about Z gives Y, within the pi of eight decimals.
  const double x[3] = {1, 0, 0};
  // The matrix multiplies a column vector, so with x = (1, 0, 0) the result is its first column,
  // (0, 1, 0) here. A transposed matrix would give -1 for r[1] and fail.
  double r[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += m[i][j] * x[j];
  EXPECT_NEAR(r[0], 0.0, 1e-8);
  EXPECT_NEAR(r[1], 1.0, 1e-8);
  const double bad[3] = {0, 0, 2};
  // The marker shows that an axis of length 2 is refused with this element left unwritten.
  m[0][0] = 42;
  EXPECT_EQ(make_axis_rotation_matrix(bad, 90.0, m), -1);
  EXPECT_EQ(m[0][0], 42);
}

TEST_F(ug_pd_note_texts, JoinedLines) {
  // Type 6 joins five groups with fixed separators: the strings hold 14 characters and the
  // separators 9, so the line has 23.
  pd_attr six({{"M8"}, {"6H"}, {"DEEP"}, {"10"}, {"THRU"}});
  add_product_def_text_to_dim2(d, &six.a, 6, nullptr);
  EXPECT_EQ(lines(), std::vector<std::string>{"M8 (6H) DEEP, 10 - THRU"});
  EXPECT_EQ(last()->nlines, 1);
  EXPECT_FALSE(logged("Mis-match"));
  // The sixth group has no place in the pattern. It is logged and left out of the line, but its
  // one character still counts in attr_str_len, hence 24 against 23.
  pd_attr more({{"M8"}, {"6H"}, {"DEEP"}, {"10"}, {"THRU"}, {"X"}});
  add_product_def_text_to_dim2(d, &more.a, 6, nullptr);
  EXPECT_EQ(lines(), std::vector<std::string>{"M8 (6H) DEEP, 10 - THRU"});
  EXPECT_TRUE(logged("INFO : skipping attr string 'X' at pos 5"));
  EXPECT_TRUE(logged("INFO : (Mis-match) len = 23, attr_str_len = 24"));

  pd_attr seven({{"NOTE"}, {"A"}, {"first", "second"}, {}, {"gone"}});
  add_product_def_text_to_dim2(d, &seven.a, 7, nullptr);
  EXPECT_EQ(lines(), (std::vector<std::string>{"NOTE (A)", "first", "second"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(last()->stxt[i]->nline, i + 1);
  pd_attr bare({{}, {}, {"first"}});
  add_product_def_text_to_dim2(d, &bare.a, 8, nullptr);
  EXPECT_EQ(lines(), std::vector<std::string>{"first"});
  EXPECT_EQ(last()->stxt[0]->nline, 1);
}

// Lines grow: a 300-character string stays whole.
TEST_F(ug_pd_note_texts, LinePerStringLayouts) {
  const std::string long_line(300, 'w');
  // Type 5 gives a line to each non-empty string of groups 0 to 3: the empty one in group 2 takes
  // none, and group 4 is left out, which makes four lines.
  pd_attr five({{"a"}, {long_line}, {"", "c"}, {"d"}, {"e"}});
  add_product_def_text_to_dim2(d, &five.a, 5, nullptr);
  EXPECT_EQ(lines(), (std::vector<std::string>{"a", long_line, "c", "d"}));
  EXPECT_EQ(last()->nlines, 4);
  pd_attr ten({{"a"}, {}, {}, {"x", "y"}});
  add_product_def_text_to_dim2(d, &ten.a, 10, nullptr);
  EXPECT_EQ(lines(), (std::vector<std::string>{"x", "y"}));
  pd_attr eleven({{}, {}, {}, {"<#b>", "plain"}});
  add_product_def_text_to_dim2(d, &eleven.a, 11, nullptr);
  ASSERT_EQ(last()->nstxt, 2);
  EXPECT_NE(chars(last()->stxt[0]).find("\\X2\\"), std::string::npos);  // converted symbol
  EXPECT_EQ(chars(last()->stxt[1]), "plain");
  pd_attr other({{"a"}, {"b", "c"}});
  add_product_def_text_to_dim2(d, &other.a, 3, nullptr);
  EXPECT_EQ(lines(), (std::vector<std::string>{"a", "b", "c"}));
  // A byte above 127 is a negative code.
  pd_attr degree({{"90\xB0"}});
  add_product_def_text_to_dim2(d, &degree.a, 2, nullptr);
  // 0xB0 is 176, which as a signed char is 176 - 256 = -80.
  EXPECT_EQ(last()->stxt[0]->string->gco_chars[2], -80);
}

TEST_F(ug_pd_note_texts, BalloonAndLocatorPositions) {
  // Type 12 reads group 4, which is absent here. One empty text is still made, with nline 0
  // marking it as unfilled while nlines stays at 1.
  pd_attr empty({{"a"}, {"b"}, {"c"}, {"d"}});
  add_product_def_text_to_dim2(d, &empty.a, 12, nullptr);
  ASSERT_EQ(last()->nstxt, 1);
  EXPECT_EQ(last()->nlines, 1);
  EXPECT_EQ(chars(last()->stxt[0]), "");
  EXPECT_EQ(last()->stxt[0]->nline, 0);
  pd_attr balloon({{}, {}, {}, {}, {"1", "2"}, {"z"}});
  add_product_def_text_to_dim2(d, &balloon.a, 12, nullptr);
  EXPECT_EQ(chars(last()->stxt[0]), "12");
  EXPECT_EQ(last()->stxt[0]->nline, 1);
  EXPECT_TRUE(logged("INFO : Unrecognised attr string 'z' at pos 5"));

  // Groups 2 and 6 fill positions 1 and 2, and a filled position's nline is its index plus one.
  // Position 0 stays unfilled with nline 0, although group 0 has a string.
  pd_attr loc({{"no"}, {}, {"X"}, {}, {}, {}, {"Y"}, {"no"}});
  add_product_def_text_to_dim2(d, &loc.a, 13, nullptr);
  const gco::Gco_char_block2* t = last();
  ASSERT_EQ(t->nstxt, 3);
  EXPECT_EQ(t->nlines, 3);
  EXPECT_EQ(chars(t->stxt[0]), "");
  EXPECT_EQ(t->stxt[0]->nline, 0);
  EXPECT_EQ(chars(t->stxt[1]), "X  ");
  EXPECT_EQ(t->stxt[1]->nline, 2);
  EXPECT_EQ(chars(t->stxt[2]), "Y");
  EXPECT_EQ(t->stxt[2]->nline, 3);
  // The empty position still carries the size the symbol is drawn with.
  EXPECT_EQ(t->stxt[0]->params.height, t->stxt[1]->params.height);
  pd_attr none({{"a"}});
  add_product_def_text_to_dim2(d, &none.a, 13, nullptr);
  EXPECT_EQ(last()->nlines, 1);
}

// Types 15-17: one line of the first group; the second group's strings make the notice,
// which is appended to an entity's notice after a blank line.
TEST_F(ug_pd_note_texts, NoticeText) {
  pd_attr a({{"NOTICE"}, {"one", "two"}, {"never"}});
  std::string notice;
  add_product_def_text_to_dim2(d, &a.a, 15, &notice);
  EXPECT_EQ(lines(), std::vector<std::string>{"NOTICE"});
  EXPECT_EQ(notice, "\none\ntwo");
  EXPECT_FALSE(logged("never"));
  std::string untouched = "kept";
  pd_attr alone({{"N"}});
  add_product_def_text_to_dim2(d, &alone.a, 17, &untouched);
  EXPECT_EQ(untouched, "kept");

  gco_block block;
  ASSERT_EQ(grow_gco_block(&block, 4), 0);
  block.count = 2;
  block.slots[1].id = 812;
  block.slots[1].header = create_entity_header(600, GCO_DIMENSION2, 0, 'm', 'y', 'y', 'n');
  EXPECT_EQ(set_notice_text_attr(&block, 1, ""), -1);
  int index = -1;
  EXPECT_NE(find_attr_by_code(&block, 1, 10000, &index), 0);
  ASSERT_EQ(set_notice_text_attr(&block, 1, "OLD"), 0);
  // The stored text ends up with three newlines in a row: two inserted between the old and new
  // text and one that the notice itself begins with.
  ASSERT_EQ(set_notice_text_attr(&block, 1, notice), 0);
  std::string text;
  ASSERT_EQ(get_text_attribute(&block, 1, 10000, text), 0);
  EXPECT_EQ(text, "OLD\n\n\none\ntwo");
  ASSERT_EQ(find_attr_by_code(&block, 1, 10000, &index), 0);
  EXPECT_STREQ(block.slots[1].attrs->items[index].name, "ATTR_COPYRIGHT_NOTICE_TEXT");
  EXPECT_EQ(block.slots[1].attrs->items[index].flag, 'k');
  free_gco_block(&block);
}

TEST_F(ug_pd_note_texts, TypedValues) {
  std::string t0 = "Torque", t1 = "Count", t2 = "Odd", s2 = "x";
  // The type selects the member that is read: 1 takes number and 0 takes integer. Type 9 matches
  // neither and prints question marks.
  nx_pd_value v[4];
  v[0].type = 1, v[0].title = t0.data(), v[0].number = 3.25;
  v[1].type = 0, v[1].title = t1.data(), v[1].integer = 7;
  v[2].type = 9, v[2].title = t2.data();
  v[3].type = 1, v[3].title = t0.data(), v[3].number = 2.0;
  nx_pd_attribute a;
  a.num_values = 4, a.values = v;
  // Each value becomes its own two-line block. The unknown type is logged but does not stop the
  // rest or change the return value, so v[3] is still added.
  ASSERT_EQ(add_pd_attribute_values_to_dim2(d, &a), 0);
  ASSERT_EQ(d->ntext, 4);
  auto block_lines = [this](int i) {
    std::vector<std::string> out;
    for (int j = 0; j < d->text[i]->nstxt; ++j) out.push_back(chars(d->text[i]->stxt[j]));
    return out;
  };
  EXPECT_EQ(block_lines(0), (std::vector<std::string>{"Number", "Torque: 3.25"}));
  EXPECT_EQ(d->text[0]->stxt[1]->nline, 2);
  EXPECT_EQ(block_lines(1), (std::vector<std::string>{"Integer", "Count: 7"}));
  EXPECT_EQ(block_lines(2), (std::vector<std::string>{"?", "Odd: ?????"}));
  EXPECT_TRUE(logged("ERROR: Unrecognised attr value type 9"));
  EXPECT_EQ(block_lines(3), (std::vector<std::string>{"Number", "Torque: 2"}));
}

}  // namespace
