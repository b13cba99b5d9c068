// Parameter texts of NX features as numbers: matches against the display part's
// expressions, the number fallback, the once-per-part expression list and its reset.

#include <string>

#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct parameter_expressions : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
  }
  void TearDown() override {
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  tag_t new_part(const std::string& name, std::initializer_list<const char*> exps) {
    tag_t part = 0;
    EXPECT_EQ(UF_PART_new(path(name).c_str(), 1, &part), 0);
    for (const char* e : exps) {
      tag_t t = 0;
      EXPECT_EQ(UF_MODL_create_exp_tag(e, &t), 0) << e;
    }
    return part;
  }
  static int count(const std::string& routine) {
    int n = 0;
    for (const std::string& r : routines()) n += r == routine;
    return n;
  }
};

TEST_F(parameter_expressions, empty_texts_ask_nothing) {
  new_part("a.prt", {"len=4"});
  nxk_clear_calls();
  EXPECT_EQ(evaluate_parameter_expression(nullptr), 0.0);
  EXPECT_EQ(evaluate_parameter_expression(""), 0.0);
  EXPECT_TRUE(routines().empty()) << nxk_call_log_text();
  EXPECT_TRUE(logged("<FEAT> - NULL or zero length parameter expression evaluated to 0.0\n"));
}

TEST_F(parameter_expressions, matches_and_number_fallback) {
  new_part("a.prt", {"a=4", "b=a*3", "c=a*3", "d=7"});
  struct ecase {
    const char* text;
    double value;
  };
  const ecase cases[] = {
      {"b=a*3", 12.0},     // whole text
      {"a*3", 12.0},       // right-hand side
      {"d", 0.0},          // a name alone is no right-hand side and no number
      {"name=12.5", 12.5}, // unmatched: the number after "="
      {"x=y=2.5e1", 25.0}, // after the last "="
      {"abc", 0.0},
      {"7.5mm", 7.5},
      {"-.5", -0.5},
      {"inf_len", 0.0},    // no number, not infinity
      {"nan", 0.0},
      {"3e", 3.0},
  };
  for (const ecase& c : cases) EXPECT_DOUBLE_EQ(evaluate_parameter_expression(c.text), c.value)
      << c.text;
  EXPECT_TRUE(logged("<FEAT> - Parameter expression b=a*3 matches part expression[1]\n"));
  // Equal right-hand sides: the first in NX order answers.
  EXPECT_TRUE(logged("<FEAT> - Parameter expression matches rhs of part expression[1] b=a*3\n"));
  EXPECT_FALSE(logged("rhs of part expression[2]"));
  EXPECT_TRUE(logged("<FEAT> - Parameter expression name=12.5 evaluated from rhs 12.5\n"));
  EXPECT_TRUE(logged("<FEAT> - Parameter expression abc evaluated as number\n"));
  EXPECT_TRUE(logged("<FEAT> - Parameter expression 7.5mm evaluated to 7.500000\n"));
  EXPECT_TRUE(logged("<FEAT> - exp[3] string = 'd=7'\n"));
}

TEST_F(parameter_expressions, one_list_per_display_part) {
  const tag_t a = new_part("a.prt", {"x=2", "y=x*10"});
  const tag_t b = new_part("b.prt", {"x=3", "y=x*10"});
  ASSERT_EQ(UF_PART_set_display_part(a), 0);
  nxk_clear_calls();
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("x*10"), 20.0);
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("y=x*10"), 20.0);
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("x=2"), 2.0);
  EXPECT_EQ(count("UF_MODL_ask_exps_of_part"), 1);
  ASSERT_EQ(UF_PART_set_display_part(b), 0);
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("x*10"), 30.0);
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("x*10"), 30.0);
  EXPECT_EQ(count("UF_MODL_ask_exps_of_part"), 2);
  EXPECT_EQ(count("UF_MODL_ask_exp_tag_string"), 4);
}

TEST_F(parameter_expressions, current_value_and_edits_between_reads) {
  new_part("a.prt", {"x=2", "y=x*10"});
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("x=2"), 2.0);
  // Edited after the list was taken: the kept text still matches and NX gives the value
  // it has now, not the number in the text.
  ASSERT_EQ(UF_MODL_edit_exp("x=5"), 0);
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("x=2"), 5.0);
  // A formula edited between two reads of the same part: the next read starts afresh and
  // finds the new formula (a kept list would miss it and read no number from "x*100").
  ASSERT_EQ(UF_MODL_edit_exp("y=x*100"), 0);
  reset_ug_read_state();
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("x*100"), 500.0);
}

TEST_F(parameter_expressions, refused_list_falls_back_to_numbers) {
  new_part("a.prt", {"x=2", "y=x*10"});
  nxk_fault("UF_MODL_ask_exps_of_part", 1, 990007, 0);
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("x*10"), 0.0);
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("y=x*10"), 0.0);
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("q=1.25"), 1.25);
  EXPECT_TRUE(logged("ERROR : Getting expressions of part - ")) << log();
  EXPECT_EQ(count("UF_MODL_ask_exps_of_part"), 1);
}

TEST_F(parameter_expressions, refused_value_is_no_match) {
  new_part("a.prt", {"x=2", "y=x*10", "z=x*10"});
  // The first match's value refused: the next candidate answers, and with none left the
  // text's own number, never a zeroed output taken as the value.
  nxk_fault("UF_MODL_ask_exp_tag_value", 1, 990002, 0);
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("x*10"), 20.0);
  EXPECT_TRUE(logged("rhs of part expression[2] z=x*10\n")) << log();
  nxk_fault("UF_MODL_ask_exp_tag_value", 1, 990002, 1);
  EXPECT_DOUBLE_EQ(evaluate_parameter_expression("x=2"), 2.0);
}

}  // namespace
