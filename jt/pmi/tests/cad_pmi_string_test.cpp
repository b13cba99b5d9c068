// The PMI fidelity text: kind words, plain and UTF-8 sub-texts over lines, datum texts,
// dimension values with side-by-side and stacked tolerances, surface-finish codes, welds,
// and the content taken from the linked semantic record.
#include "jt/pmi/cad_pmi_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/options.h"
#include "gco/char_codes.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "jt/pmi/jt_pmi_writers.h"
#include "platform/jt/jtk.h"
#include "support/fixtures.h"

using fixtures::add_entity;

namespace {

class CadPmiString : public ::testing::Test {
 protected:
  void SetUp() override { reset_options(); }
  void TearDown() override {
    free_gco_block(&block);
    reset_options();
  }
  // A dimension2 whose one text holds the sub-texts (line, text) in order.
  int annotation(int dim_type, int sub_type, const std::vector<std::pair<int, std::string>>& subs, bool utf8 = false) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = dim_type;
    d->sub_type = sub_type;
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (const auto& [line, s] : subs) {
      gco::stxt* sub = create_dim2_text(0);
      sub->nline = line;
      if (utf8) {
        set_stxt_utf8(sub, s.c_str());
      } else {
        std::vector<int32_t> codes;
        for (unsigned char c : s) codes.push_back(c);
        set_stxt_codes(sub, static_cast<int>(codes.size()), codes.data());
      }
      append_dim2_stxt(t, sub);
    }
    append_dim2_text(d, t);
    return add_entity(&block, GCO_DIMENSION2, 'n', d);
  }
  // Value v with tolerances (upper u, lower l), tolerance type t, precision p.
  void set_values(int id, double v, double u, double l, int t, int p) {
    auto* d = static_cast<gco::dimension2*>(block.slots[id].record);
    d->nvals = 1;
    d->value = new double[1]{v};
    d->upper_tol_value = new double[1]{u};
    d->lower_tol_value = new double[1]{l};
    d->appearance = new gco::dim2_appearance;
    d->appearance->first_value = new gco::dim2_value_block;
    d->appearance->first_value->tolerance_type = t;
    d->appearance->first_value->linear_precision = p;
  }
  static std::string sym(int code) {
    char text[16] = {0};
    gco_char_to_font_escape(code, text);
    return text;
  }
  std::string text_of(int id) {
    JtkString text;
    EXPECT_EQ(getCadPmiString(&block, id, text), 0);
    return text.bytes();
  }
  gco_block block{};
};

TEST_F(CadPmiString, KindWordsAndPlainTexts) {
  const struct {
    int dim_type, sub_type;
    std::vector<std::pair<int, std::string>> subs;
    const char* want;
  } cases[] = {
      {9, 0, {{1, "FIRST"}, {2, "SECOND"}}, "TXT\\wFIRST\\nSECOND"},
      // Sub-texts on one line are joined by \w; a first sub-text on line 2 follows the kind
      // word with \n alone.
      {27, 0, {{1, "A"}, {1, "B"}}, "TXT\\wA\\wB"},
      {10, 0, {{2, "X"}}, "FCF\\nX"},
      {12, 0, {{1, "T1"}}, "TGT\\wT1"},
      {11, 0, {{1, "A"}, {1, "B"}}, "DTM\\wAB"},
      {14, 12, {{1, "Ra"}}, "SRFMRRN\\wRa"},
      {14, 1, {{1, "Ra"}}, "SRFAPAA\\wRa"},
      {14, 23, {{1, "Ra"}}, "SRFNMRA\\wRa"},
      {15, 0, {{1, "W"}}, "WLD"},
      {26, 0, {}, "WLD"},
      // An ordinate dimension is no DIM.
      {8, 0, {{1, "12"}}, "TXT\\w12"},
  };
  for (const auto& c : cases) {
    const int id = annotation(c.dim_type, c.sub_type, c.subs);
    EXPECT_EQ(text_of(id), c.want) << "dim_type " << c.dim_type << " sub_type " << c.sub_type;
  }
}

TEST_F(CadPmiString, Utf8SubTextsGoThroughTheirCodePoints) {
  // U+2264 becomes the two characters < and =.
  const int id = annotation(9, 0, {{1, "a\xE2\x89\xA4" "b"}}, true);
  EXPECT_EQ(text_of(id), "TXT\\wa<=b");
}

TEST_F(CadPmiString, DimensionValuesAndTolerances) {
  const struct {
    double v, u, l;
    int t, p;
    const char* want;
  } cases[] = {
      // Type 1: lower text first, side by side.
      {25, 0.1, 0.05, 1, 2, "DIM\\w25.00\\w-0.05\\w+0.10"},
      // Type 3 with differing tolerances: stacked, upper first, plus then minus.
      {25, 0.1, 0.2, 3, 2, "DIM\\w25.00\\u+0.10\\n-0.20\\u"},
      // Equal tolerances of type 3: the plus-minus sign once.
      {10, 0.5, 0.5, 3, 1, "DIM\\w10.0\\w%PM%0.5"},
      // A limit type: upper and lower limits stacked, no value.
      {10, 0.5, 0.25, 7, 2, "DIM\\w\\u10.50\\n-9.75\\u"},
  };
  for (const auto& c : cases) {
    const int id = annotation(0, 0, {{1, "x"}});
    set_values(id, c.v, c.u, c.l, c.t, c.p);
    std::string want = c.want;
    if (const size_t at = want.find("%PM%"); at != std::string::npos) want.replace(at, 4, sym(132));
    EXPECT_EQ(text_of(id), want) << "tolerance type " << c.t;
  }
}

TEST_F(CadPmiString, DimensionSymbolsAndUnitFactor) {
  // Codes above 127 come first, 130 after the value; values are scaled to millimetres.
  const int id = annotation(0, 0, {{1, std::string("\x82", 1) + "5"}, {1, std::string("\x83", 1)}});
  set_values(id, 1, 0, 0, 1, 1);
  run_options.units_factor = 25.4;
  EXPECT_EQ(text_of(id), "DIM\\w" + sym(131) + "25.4" + sym(130) + "\\w" + sym(132) + "0.0");
}

TEST_F(CadPmiString, ContentComesFromTheLinkedSemanticRecord) {
  const int semantic = annotation(9, 0, {{1, "MEANING"}});
  const int stroked = annotation(9, 0, {{1, "DRAWN"}});
  add_int_attribute_u(&block, stroked, 30311, "SEMANTIC_PMI", semantic);
  EXPECT_EQ(text_of(stroked), "TXT\\wMEANING");
  JtkString none;
  EXPECT_EQ(getCadPmiString(&block, 999, none), -1);
}

}  // namespace
