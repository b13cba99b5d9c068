// Shape parameter expressions: values and status codes over the grammar, the functions,
// variables, constants and environment names, and inputs that push the token limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "brep/shapes/expression_eval.h"
#include "framework/run_log.h"
#include "support/log_capture.h"

namespace {

struct expr_case {
  const char* text;
  double value;
  int status;
};

// Values are closed forms; NaN marks "any value" (only the status matters).
const expr_case kCases[] = {
    {"", 0, 9},
    {"   ", 0, 9},
    {"2**3", 8, 0},
    {"2--3", 5, 0},
    {"2---3", -1, 0},
    {"2-+3", -1, 0},
    {"2+-3", -1, 0},
    {"-2^2", 4, 0},
    {"2^-1", 0.5, 0},
    {"2^3^2", 8, 0},
    {"7 % 3", 1, 0},
    {"-7 % 3", -1, 0},
    {"1/0", 1, 3},
    {"5%0", 5, 3},
    {"2*3+4/0", 6, 3},
    {"1+2*3-4/8", 6.5, 0},
    {"(1+2)*3", 9, 0},
    {"sin(30)", 0.5, 0},
    {"cos(60)", 0.5, 0},
    {"tan(45)", 1, 0},
    {"asin(0.5)", 0.5235987755982989, 0},
    {"deg(asin(0.5))", 30, 0},
    {"rad(180)", 3.141592653589793, 0},
    {"sqrt(4)", 2, 0},
    {"sqrt(0)", 0, 10},
    {"sqrt(-1)", 0, 10},
    {"hypot(3,4)", 5, 0},
    {"hypot(3)", 0, 7},
    {"sin(1,2)", 0, 7},
    {"hypot(1,2,3,4,5)", 0, 7},
    {"floor(-1.5)+ceil(1.2)+abs(-3)", 3, 0},
    {"exp(0)+log(1)+log10(100)", 3, 0},
    {"sin()", 0, 8},
    {"sin(,1)", 0, 8},
    {"hypot(3,)", 0, 8},
    {"()", 0, 8},
    {"(1+2", 3, 2},
    {"foo(1)", 0, 6},
    {"x+1", 0, 4},
    {"(x=2)*x", 4, 0},
    {"x=5", 5, 0},
    {"x=", 0, 0},
    {"(x=)", 0, 1},
    {"(a=b=3)", 0, 4},
    {"PI*2", 6.283185307179586, 0},
    {"e", 2.718281828459045, 0},
    {"(pi=3)*pi", 9, 0},
    {"2 3", 2, 0},
    {"1e5", 1, 0},
    {"1.2.3", 1.2, 0},
    {".", 0, 0},
    {".5+5.", 5.5, 0},
    {"sin(30", 0.5, 0},
    {"2 # 3", 2, 1},
    {"2\n", 2, 1},
    {"*2", 0, 1},
    {"2+", 2, 1},
    {"\t-\t4 ", -4, 0},
};

TEST(ExpressionEval, ValueAndStatusTable) {
  for (const expr_case& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    int status = -99;
    const double v = evaluate_expression(c.text, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_NEAR(v, c.value, 1e-12);
  }
}

TEST(ExpressionEval, EnvironmentNamesIgnoreCase) {
  setenv("WIDTH", "12.5", 1);
  unsetenv("QVC_EXPR_UNSET_NAME");
  int status = -99;
  EXPECT_DOUBLE_EQ(evaluate_expression("_width", &status), 12.5);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(evaluate_expression("_WIDTH*2", &status), 25.0);
  EXPECT_EQ(status, 0);
  setenv("WIDTH", "wide", 1);  // not a number: 0
  EXPECT_EQ(evaluate_expression("_width+1", &status), 1.0);
  EXPECT_EQ(status, 0);
  unsetenv("WIDTH");
  EXPECT_EQ(evaluate_expression("_width", &status), 0.0);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(evaluate_expression("_", &status), 0.0);
  EXPECT_EQ(status, 4);
}

TEST(ExpressionEval, EveryCallStartsWithoutVariables) {
  int status = -99;
  EXPECT_EQ(evaluate_expression("x=2", &status), 2.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(evaluate_expression("x", &status), 0.0);
  EXPECT_EQ(status, 4);
  // Fifty variables fit; the fifty-first assignment finds the table full. Reassigning a
  // name reuses its entry.
  std::string fifty, fifty_one;
  for (int i = 0; i < 50; ++i) fifty += "+(v" + std::to_string(i) + "=1)";
  EXPECT_EQ(evaluate_expression((fifty + "+(v0=2)").c_str(), &status), 52.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(evaluate_expression((fifty + "+(w=1)").c_str(), &status), 50.0);
  EXPECT_EQ(status, 5);
}

TEST(ExpressionEval, LongTokensAndNullText) {
  int status = -99;
  EXPECT_EQ(evaluate_expression(nullptr, &status), 0.0);
  EXPECT_EQ(status, 9);
  EXPECT_EQ(evaluate_expression(nullptr, nullptr), 0.0);

  // Names keep 15 characters: these two name one variable.
  EXPECT_EQ(evaluate_expression("(abcdefghijklmnoQRSTUVWXYZ0123456789=3)*abcdefghijklmno_xyz",
                                &status),
            9.0);
  EXPECT_EQ(status, 0);
  // Forty-character tokens: a name nothing defines, a number, a name with a call.
  const std::string name(40, 'q');
  EXPECT_EQ(evaluate_expression(name.c_str(), &status), 0.0);
  EXPECT_EQ(status, 4);
  const std::string digits = "1234567890123456789012345678901234567890";
  EXPECT_DOUBLE_EQ(evaluate_expression(digits.c_str(), &status), 1234567890123456789e21);
  EXPECT_EQ(status, 0);
  const std::string dotted = std::string(39, '.') + "5";
  EXPECT_EQ(evaluate_expression(dotted.c_str(), &status), 0.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(evaluate_expression((std::string(40, 's') + "(1)").c_str(), &status), 0.0);
  EXPECT_EQ(status, 6);
  // Nesting is bounded: 200 levels evaluate, deeper texts end with status 1 and do not
  // run the stack out.
  const std::string nested = std::string(199, '(') + "7" + std::string(199, ')');
  EXPECT_EQ(evaluate_expression(nested.c_str(), &status), 7.0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(evaluate_expression((std::string(100000, '(') + "7").c_str(), &status), 0.0);
  EXPECT_EQ(status, 1);
  std::string calls;
  for (int i = 0; i < 5000; ++i) calls += "abs(-";
  EXPECT_EQ(evaluate_expression((calls + "1").c_str(), &status), 0.0);
  EXPECT_EQ(status, 1);
  const std::string env = "_" + std::string(39, 'z');
  EXPECT_EQ(evaluate_expression(env.c_str(), &status), 0.0);
  EXPECT_EQ(status, 4);
}

// With QVL_DEBUG set, the input, its rewritten form and the outcome are traced.
TEST(ExpressionEval, DebugTrace) {
  setenv("QVL_DEBUG", "1", 1);
  std::string text;
  {
    testlog::captured_log log;
    progress_log.debug = 1;
    int status = -99;
    evaluate_expression("2**3", &status);
    evaluate_expression("1/0", &status);
    text = log.text();
  }
  unsetenv("QVL_DEBUG");
  for (const char* line :
       {"Expression is \"2**3\" \n", "New Expression is \"2^3\" \n", "Expression \"2**3\" Value 8 \n",
        "ERROR: Expression \"1/0\" Gives error 3 \n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
}

}  // namespace
