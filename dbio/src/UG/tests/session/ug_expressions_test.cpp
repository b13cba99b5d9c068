// Expressions in passes, the text a feature gets for a parameter, and the temporary scaled
// expressions of diameters: call log, run log and the part's expressions.

#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_expressions.h"
#include "framework/options.h"
#include "gco/records/expression.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

struct ug_expressions : ug_fixture {
  tag_t part = 0;
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("e.prt").c_str(), UF_PART_metric, &part), 0);
    b.point();  // gco id 0: the expressions' ids differ from their slots' ids
  }
  int expression(const char* text) {
    return b.add(GCO_EXPRESSION, create_expression(3600, 0, text, 0.0));
  }
  tag_t exp(const char* text) {
    tag_t t = 0;
    EXPECT_EQ(UF_MODL_create_exp_tag(text, &t), 0) << text;
    return t;
  }
  double value(tag_t e) {
    double v = 0;
    EXPECT_EQ(UF_MODL_ask_exp_tag_value(e, &v), 0);
    return v;
  }
  // Names of the part's expressions.
  std::vector<std::string> names() {
    int n = 0;
    tag_t* e = nullptr;
    EXPECT_EQ(UF_MODL_ask_exps_of_part(part, &n, &e), 0);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      char* s = nullptr;
      UF_MODL_ask_exp_tag_string(e[i], &s);
      std::string t = s ? s : "";
      out.push_back(t.substr(0, t.find('=')));
      UF_free(s);
    }
    UF_free(e);
    return out;
  }
  bool has(const std::string& name) {
    for (const std::string& n : names())
      if (n == name) return true;
    return false;
  }
};

TEST_F(ug_expressions, an_expression_naming_a_later_one_is_made_in_the_second_pass) {
  const int a = expression("a=b*2"), pt = b.point(), c = expression("b=3");
  nxk_clear_calls();
  EXPECT_EQ(create_expressions_ug(&b.block, {a, pt, c}), 0);
  std::vector<std::string> texts;
  for (const std::string& a : args_of("UF_MODL_create_exp_tag")) texts.push_back(a.substr(0, a.find(',')));
  EXPECT_EQ(texts, (std::vector<std::string>{"a=b*2", "b=3", "a=b*2"}));
  ASSERT_GT(b.slot(a).second_id, 0);
  ASSERT_GT(b.slot(c).second_id, 0);
  EXPECT_EQ(value(b.slot(a).second_id), 6);
  EXPECT_EQ(b.slot(pt).second_id, -1);  // not an expression: untouched
  EXPECT_TRUE(logged("INFO : gco id " + std::to_string(c) + " UG id " +
                     std::to_string(b.slot(c).second_id) + " ent type Expression "));
  EXPECT_FALSE(logged("not all expressions"));
}

TEST_F(ug_expressions, one_never_made_of_three_is_tried_in_four_passes_and_reported) {
  write_options.feat_diags = 1;
  const int x = expression("x=1"), bad = expression("z=nosuch+1"), y = expression("y=x+1");
  nxk_clear_calls();
  EXPECT_NE(create_expressions_ug(&b.block, {x, bad, y}), 0);
  int tries = 0;
  for (const std::string& a : args_of("UF_MODL_create_exp_tag")) tries += a.rfind("z=nosuch+1", 0) == 0;
  EXPECT_EQ(tries, 4);
  EXPECT_EQ(b.slot(bad).second_id, -1);
  EXPECT_GT(b.slot(y).second_id, 0);
  EXPECT_TRUE(logged("ERROR : not all expressions created"));
  EXPECT_TRUE(logged("ERROR : expression 'z=nosuch+1' not created"));
  EXPECT_TRUE(logged("ERROR : Failure to create expression object - "));
}

TEST_F(ug_expressions, feature_texts_keep_names_where_nx_allows) {
  // R1 is held and in use (q names it); F is held and unused.
  exp("R1=5.0004");
  exp("q=R1*2");
  exp("F=7");
  struct tcase {
    const char* desired;
    double value;
    const char* want;
  };
  const tcase cases[] = {
      {nullptr, 2.5, "2.5"},
      {"", 2.5, "2.5"},
      {"7.25", 7.25, "7.25"},    // a bare formula: no name to keep
      {"N=4", 4, "N=4"},         // not held: the feature makes it
      {"F=8", 8, "F=8"},         // held unused: deleted, the feature makes it again
      {"R1=5", 5, "R1"},         // in use within 0.001: referred to
      {"R1=5", 5.002, "5.002"},  // in use, another value: the number
  };
  for (const tcase& c : cases)
    EXPECT_EQ(feature_expression_string(c.desired, c.value), c.want)
        << (c.desired ? c.desired : "null") << " " << c.value;
  EXPECT_FALSE(has("F"));
  EXPECT_TRUE(has("R1"));
  // The in-use expression at 5.002 gives "5" when the value is 5.
  tag_t r2 = exp("R2=5.002");
  exp("s=R2");
  EXPECT_EQ(feature_expression_string("R2=5", 5), "5");
  EXPECT_EQ(value(r2), 5.002);
}

TEST_F(ug_expressions, diameters_are_scaled_expressions_the_feature_makes_again) {
  exp("R=5");
  const std::vector<std::string> before = names();
  nxk_clear_calls();
  const std::string d = diameter_expression_ug("R=5", 5);
  EXPECT_EQ(d, "R*2");
  EXPECT_EQ(names(), before);  // the temporary expression is gone again
  EXPECT_EQ(args_of("UF_MODL_create_exp_tag").size(), 1u);
  EXPECT_EQ(args_of("UF_MODL_delete_exp").size(), 1u);
  // Created from the text, it is worth twice the radius.
  EXPECT_EQ(value(exp(d.c_str())), 10);
  // A plain radius gives the plain diameter.
  EXPECT_EQ(diameter_expression_ug(nullptr, 2), "4");
  // A radius naming an expression NX does not hold: reported, the number stands in.
  EXPECT_EQ(diameter_expression_ug("Rx=3", 3), "6");
  EXPECT_TRUE(logged("ERROR : Failure to create expression - "));
  EXPECT_EQ(delete_exp_by_string_ug(nullptr), 0);
  EXPECT_EQ(delete_exp_by_string_ug("absent=1"), 0);
}

}  // namespace
