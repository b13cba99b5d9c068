// A dimension's value, decimals, tolerances and sub-type taken from its texts into a
// prepared copy.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_text_values.h"
#include "ug_dim_text_fixture.h"

namespace {

using dimtext::block;
using dimtext::stxt;

// A dimension2 in slot 1 of a three-slot array (slot 0 holds another record kind).
struct slot_dim {
  dimtext::dim d;
  gco_slot slots[3];
  // The kind is read from the start of a record, so a plain int is enough to stand for a drawing.
  int other_rec = GCO_DRAWING;
  // Filled by run() and freed in the destructor; it stays null when the call refuses the record.
  gco::dimension2* copy = nullptr;
  // No value or tolerance arrays are set up, so numbers found in a copy come from the texts or
  // from defaults. The sub-type of -1 and the precision of 1 are starting points that tests watch
  // for changes.
  explicit slot_dim(int dim_type, int sub_type = -1, int precision = 1) {
    d.d->dim_type = dim_type;
    d.d->sub_type = sub_type;
    d.d->appearance = new gco::dim2_appearance;
    d.d->appearance->first_value = new gco::dim2_value_block;
    d.d->appearance->first_value->linear_precision = precision;
    slots[0].record = &other_rec;
    slots[1].record = d.d;
  }
  ~slot_dim() {
    free_dimension2(&copy);
    // The record belongs to d, so the slot lets go of it before the members are destroyed.
    slots[1].record = nullptr;
  }
  void text(int type, const std::string& s) { d.add(block({stxt(s)}, 0, 0, 'l', 'b', 0, type)); }
  int run() { return dim2_value_from_text(slots, 3, 1, &copy); }
};

std::string pm(const std::string& s) { return std::string(1, static_cast<char>(132)) + s; }

TEST(UgDimTextValues, ValueAndDecimalsFromText) {
  struct row {
    const char* text;
    int dim_type;
    double value;
    int precision_after;
  };
  // Letters before the number are skipped and a comma separates decimals: "R12,50" gives 12.5 with
  // two decimals. Dimension type 2 holds an angle, so 45 degrees is stored as pi / 4; having no
  // decimals, it leaves the precision at 1. "1.2.3" ends at the second separator and reads as 1.2.
  const row cases[] = {
      {"R12,50", 0, 12.5, 2},
      {"45", 2, M_PI / 4, 1},
      {"1.2.3", 0, 1.2, 1},
      {"-3.125mm", 0, -3.125, 3},
      {"+-5", 0, 0.0, 1},  // the second sign stops the scan: "+" reads as no number
  };
  for (const row& c : cases) {
    slot_dim s(c.dim_type);
    s.text(1, c.text);
    const int rc = s.run();
    if (std::string(c.text) == "+-5") {
      EXPECT_EQ(rc, -1) << c.text;
      EXPECT_EQ(s.copy, nullptr);
      continue;
    }
    ASSERT_EQ(rc, 0) << c.text;
    ASSERT_NE(s.copy, nullptr);
    ASSERT_NE(s.copy, s.d.d);
    EXPECT_EQ(s.copy->nvals, 1);
    EXPECT_NEAR(s.copy->value[0], c.value, 1e-12) << c.text;
    EXPECT_DOUBLE_EQ(s.copy->value_factor, 1.0);
    // Without tolerance texts the copy gets the defaults 1.0 and -1.0.
    EXPECT_DOUBLE_EQ(s.copy->upper_tol_value[0], 1.0);
    EXPECT_DOUBLE_EQ(s.copy->lower_tol_value[0], -1.0);
    // The number of decimals is written to the entity's own record, unlike the value, which goes
    // to the copy.
    EXPECT_EQ(s.d.d->appearance->first_value->linear_precision, c.precision_after) << c.text;
    // The entity keeps its missing value: only the copy gets one.
    EXPECT_EQ(s.d.d->nvals, 0);
    EXPECT_EQ(s.d.d->value, nullptr);
  }
}

TEST(UgDimTextValues, NoNumberOrBadSlot) {
  slot_dim letters(0);
  letters.text(1, "ABC");
  EXPECT_EQ(letters.run(), -1);
  EXPECT_EQ(letters.copy, nullptr);
  slot_dim empty(0);
  // A value block without sub-texts must be refused before a first sub-text is looked at.
  empty.d.add(block({}, 0, 0, 'l', 'b', 0, 1));
  EXPECT_EQ(empty.run(), -1);
  slot_dim s(0);
  s.text(1, "5");
  gco::dimension2* c = nullptr;
  EXPECT_EQ(dim2_value_from_text(s.slots, 3, 0, &c), -1);  // not a dimension2
  EXPECT_EQ(dim2_value_from_text(s.slots, 3, 3, &c), -1);  // outside the block
  EXPECT_EQ(dim2_value_from_text(s.slots, 3, 2, &c), -1);  // empty slot
  EXPECT_EQ(c, nullptr);
}

TEST(UgDimTextValues, TolerancesFromTexts) {
  struct row {
    const char* name;
    std::vector<std::pair<int, std::string>> tols;
    int type;
    double upper, lower;
    int toler_precision;
  };
  // The tolerance precision follows the last tolerance read: "+0.1" over "0" ends at 0, not 1. An
  // invalid text such as "0.1x" is ignored, so the upper value keeps its default 1.0 and the type
  // is that of the minus alone. Three tolerance texts are too many, and the type stays 0.
  const row cases[] = {
      {"plus over minus", {{2, "+0.1"}, {3, "-0.05"}}, 6, 0.1, -0.05, 2},
      {"plus over zero", {{2, "+0.1"}, {3, "0"}}, 7, 0.1, 0.0, 0},
      {"plus-minus alone", {{2, pm("0.02")}}, 5, 0.02, 0.02, 2},
      {"zero over minus", {{2, "0"}, {3, "-0.3"}}, 8, 0.0, -0.3, 1},
      {"invalid upper dropped", {{2, "0.1x"}, {3, "-0.2"}}, 8, 1.0, -0.2, 1},
      {"three tolerance texts", {{2, "+1"}, {3, "-1"}, {3, "-2"}}, 0, 1.0, -1.0, 0},
  };
  for (const row& c : cases) {
    slot_dim s(0);
    s.text(1, "10.000");
    for (const auto& t : c.tols) s.text(t.first, t.second);
    ASSERT_EQ(s.run(), 0) << c.name;
    const gco::dim2_value_block* fv = s.copy->appearance->first_value;
    EXPECT_EQ(fv->tolerance_type, c.type) << c.name;
    // The site is set to 2 together with a type, and stays 0 when no type was found.
    EXPECT_EQ(fv->tolerance_site, c.type ? 2 : 0) << c.name;
    EXPECT_NEAR(s.copy->upper_tol_value[0], c.upper, 1e-12) << c.name;
    EXPECT_NEAR(s.copy->lower_tol_value[0], c.lower, 1e-12) << c.name;
    EXPECT_EQ(fv->toler_precision, c.toler_precision) << c.name;
    EXPECT_EQ(s.d.d->appearance->first_value->tolerance_type, 0) << c.name;
  }
}

TEST(UgDimTextValues, ToleranceSign) {
  struct row {
    std::string text;
    int sign;
  };
  // The result is -1 for a blank text, 0 for one that is no tolerance, 1 for minus, 2 for plus or
  // no sign, and 3 for plus-minus. A blank may follow the sign, as in "- 1", but a sign after the
  // digits spoils the text.
  const row cases[] = {{"", -1},       {"  ", -1},     {"+0.1", 2},  {"0.1", 2},  {"-0.1", 1},
                       {pm("0.1"), 3}, {"0.1.2", 0},   {"0.1-", 0},  {"a0", 0},   {"- 1", 1}};
  for (const row& c : cases) {
    gco::Gco_char_block2* b = block({stxt(c.text)});
    EXPECT_EQ(tol_text_sign(b), c.sign) << c.text;
    free_dim2_texts(&b);
  }
}

TEST(UgDimTextValues, SubTypeFromLines) {
  struct row {
    const char* name;
    int type;
    double x1, y1, x2, y2;
    int sub_type;
  };
  // A vertical dimension line gives sub-type 1 and a horizontal one 0. Extension lines run across
  // the dimension line, so a vertical one points to 0.
  const row cases[] = {
      {"vertical dimension line", 0, 5, 0, 5, 9, 1},
      {"horizontal dimension line", 0, 0, 2, 9, 2, 0},
      {"vertical extension line", 1, 5, 0, 5, 9, 0},
      {"slanted line decides nothing", 0, 0, 0, 3, 4, 2},
  };
  for (const row& c : cases) {
    // Sub-type 2 is neither of the two answers, so an undecided case shows as an unchanged 2.
    slot_dim s(0, 2);
    s.d.graphic(2, 0, 0, 0, 0, 5);  // a vertical leader does not count
    s.d.graphic(c.type, 0, c.x1, c.y1, c.x2, c.y2);
    ASSERT_EQ(s.run(), 0) << c.name;
    EXPECT_EQ(s.copy->sub_type, c.sub_type) << c.name;
    EXPECT_EQ(s.d.d->sub_type, 2) << c.name;
    EXPECT_EQ(s.copy->nvals, 0) << c.name;  // no value text: the value is left alone
  }
}

TEST(UgDimTextValues, WithoutAppearance) {
  slot_dim s(0);
  // The appearance itself stays but has no value block. Decimals and tolerance type then have
  // nowhere to go, while the value and tolerances must still reach the copy.
  delete s.d.d->appearance->first_value;
  s.d.d->appearance->first_value = nullptr;
  s.text(1, "7.25");
  s.text(2, "+0.1");
  ASSERT_EQ(s.run(), 0);
  EXPECT_DOUBLE_EQ(s.copy->value[0], 7.25);
  EXPECT_DOUBLE_EQ(s.copy->upper_tol_value[0], 0.1);
  EXPECT_DOUBLE_EQ(s.copy->lower_tol_value[0], -1.0);
}

}  // namespace
