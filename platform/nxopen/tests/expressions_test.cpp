// Expressions: the formulas callers write, names, bare formulas, faults (cycle, unknown name,
// delete in use), rename rewriting users, and the part file's X records.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// Checks a part's expressions through their whole life: creation from text, value, edit, rename,
// deletion and the saved records. Each test starts with a new, empty metric part, and the create,
// edit, rename and delete calls name no part but act on the current one. make turns a text into a
// tag, while text_of and value_of read that tag back, so a test can compare the stored formula and
// its result separately. The last test saves such a part and then damages its text to see the
// reader refuse it.
struct exp_fixture : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("e.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // A refused text is reported but doesn't stop the test, which goes on with whatever tag the call
  // left.
  tag_t make(const char* text) {
    tag_t e = 0;
    EXPECT_EQ(UF_MODL_create_exp_tag(text, &e), 0) << text;
    return e;
  }
  std::string text_of(tag_t e) {
    char* s = nullptr;
    EXPECT_EQ(UF_MODL_ask_exp_tag_string(e, &s), 0);
    std::string out = s ? s : "";
    UF_free(s);
    return out;
  }
  double value_of(tag_t e) {
    // Starts at -1 so that an output left unwritten isn't taken for a value of 0.
    double v = -1;
    EXPECT_EQ(UF_MODL_ask_exp_tag_value(e, &v), 0);
    return v;
  }
};

TEST_F(exp_fixture, callers_formulas_and_their_values) {
  // Filler expressions so that p3, p5, p9 are not the first objects of the part.
  make("w=1");
  make("p3=40");
  const tag_t p5 = make("p5=20");
  const tag_t p9 = make("p9 = 7.5 // a comment");
  EXPECT_EQ(text_of(p5), "p5=20");
  // The blanks around the equals sign are dropped, while the comment after the formula is kept as
  // part of the text.
  EXPECT_EQ(text_of(p9), "p9=7.5 // a comment");
  EXPECT_EQ(value_of(p9), 7.5);
  struct row {
    const char* formula;
    double value;
  } rows[] = {
      {"(p5)-(p9)", 12.5},
      {"p3/tan(90-(30))", 40 / std::tan(60 * std::numbers::pi / 180)},
      {"12.5", 12.5},
      {"-2^2", -4},
      {"2^3^2", 512},
      {"1e1+p5*-2", -30},
      {"(1+2)*(3+4)/7", 3},
  };
  // The values fix the rules of the grammar: -2^2 is -(2^2) = -4, 2^3^2 is 2^9 = 512, and
  // 1e1+p5*-2 is 10 - 40 = -30. tan takes degrees, so p3/tan(90-(30)) is 40 / tan 60°, about
  // 23.09.
  for (const row& r : rows) {
    const tag_t e = make(r.formula);
    EXPECT_NEAR(value_of(e), r.value, 1e-12) << r.formula;
  }
  // Bare formulas take the lowest free p<n>: p0, p1, p2, then p4 (p3 held) ...
  int n = 0;
  tag_t* exps = nullptr;
  ASSERT_EQ(UF_MODL_ask_exps_of_part(part, &n, &exps), 0);
  // Four named expressions and seven bare formulas. With p3, p5 and p9 held, the bare ones get p0,
  // p1, p2, p4, p6, p7 and p8, and the list keeps the order of creation.
  ASSERT_EQ(n, 11);
  const char* names[] = {"w=1", "p3=40", "p5=20", "p9=7.5 // a comment", "p0=(p5)-(p9)",
                         "p1=p3/tan(90-(30))", "p2=12.5", "p4=-2^2", "p6=2^3^2",
                         "p7=1e1+p5*-2", "p8=(1+2)*(3+4)/7"};
  for (int i = 0; i < n; ++i) EXPECT_EQ(text_of(exps[i]), names[i]);
  UF_free(exps);
  // Editing a used value changes its user.
  ASSERT_EQ(UF_MODL_edit_exp("p5=30"), 0);
  EXPECT_EQ(value_of(p5), 30);
  char *lhs = nullptr, *rhs = nullptr;
  tag_t found = 0;
  // The text is split at the equals sign and trimmed, and found is the expression that already has
  // the left name. A text without a left side, as in the next call, gives an empty name and tag 0;
  // both strings are still the caller's to free.
  ASSERT_EQ(UF_MODL_dissect_exp_string(" p5 = 31 ", &lhs, &rhs, &found), 0);
  EXPECT_STREQ(lhs, "p5");
  EXPECT_STREQ(rhs, "31");
  EXPECT_EQ(found, p5);
  UF_free(lhs);
  UF_free(rhs);
  ASSERT_EQ(UF_MODL_dissect_exp_string("12.5", &lhs, &rhs, &found), 0);
  EXPECT_STREQ(lhs, "");
  EXPECT_STREQ(rhs, "12.5");
  EXPECT_EQ(found, 0);
  UF_free(lhs);
  UF_free(rhs);
  EXPECT_EQ(UF_MODL_update(), 0);
}

TEST_F(exp_fixture, faults_change_nothing) {
  const tag_t a = make("a=1");
  const tag_t b = make("b=a*2");
  make("c=b+1");
  // Not 0 at the start, so the first row shows that a refused creation clears the output tag.
  tag_t e = 7;
  struct row {
    const char* text;
    int status;
  } creates[] = {
      {"d=zz+1", NXK_ERR_EXPRESSION},      // unknown name
      {"d=d+1", NXK_ERR_EXPRESSION},       // itself
      {"a=5", NXK_ERR_NAME_IN_USE},
      {"1d=5", NXK_ERR_EXPRESSION},        // not a name
      {"d=(1+2", NXK_ERR_EXPRESSION},
      {"d=sin(30)", NXK_ERR_EXPRESSION},   // no such function
      {"d=1/0", NXK_ERR_EXPRESSION},       // no finite value
      {"d=", NXK_ERR_EXPRESSION},
      {"=4", NXK_ERR_EXPRESSION},
      {"d=1 2", NXK_ERR_EXPRESSION},
  };
  for (const row& r : creates) {
    EXPECT_EQ(UF_MODL_create_exp_tag(r.text, &e), r.status) << r.text;
    EXPECT_EQ(e, 0);
  }
  // A cycle through others is refused and the formula stays.
  EXPECT_EQ(UF_MODL_edit_exp("a=c-1"), NXK_ERR_EXPRESSION);
  EXPECT_EQ(text_of(a), "a=1");
  EXPECT_EQ(value_of(b), 2);
  EXPECT_EQ(UF_MODL_edit_exp("zz=1"), NXK_ERR_EXPRESSION);
  // In use: refused, then allowed once the user goes.
  EXPECT_EQ(UF_MODL_delete_exp("b"), NXK_ERR_IN_USE);
  EXPECT_EQ(UF_MODL_delete_exp("nothing"), NXK_ERR_EXPRESSION);
  // c has no users and can go, and only then is b free to be deleted.
  EXPECT_EQ(UF_MODL_delete_exp("c"), 0);
  EXPECT_EQ(UF_MODL_delete_exp("b"), 0);
  double v = 5;
  EXPECT_EQ(UF_MODL_ask_exp_tag_value(b, &v), NXK_ERR_NOT_ALIVE);
  EXPECT_EQ(v, 0);
  // By now b and c are gone and nothing uses a, so this refusal isn't about use: the general
  // delete doesn't take expressions.
  EXPECT_EQ(UF_OBJ_delete_object(a), NXK_ERR_INVALID_ARG);
  // A deleted expression answers NOT_ALIVE, whereas a living tag of the wrong kind, here the part,
  // answers BAD_TAG.
  EXPECT_EQ(UF_MODL_ask_exp_tag_value(part, &v), NXK_ERR_BAD_TAG);
  // The freed name is free again.
  EXPECT_EQ(text_of(make("b=3")), "b=3");
}

TEST_F(exp_fixture, rename_rewrites_users_only_where_names_stand) {
  const tag_t len = make("len=10");
  // The name len also begins len2 and lenx and stands in the comment, so a plain text replacement
  // would spoil all three.
  const tag_t user = make("len2=len*2+len // len here stays");
  const tag_t other = make("lenx=len2-len");
  EXPECT_EQ(UF_MODL_rename_exp("len", "width"), 0);
  EXPECT_EQ(text_of(len), "width=10");
  EXPECT_EQ(text_of(user), "len2=width*2+width // len here stays");
  EXPECT_EQ(text_of(other), "lenx=len2-width");
  // width is 10, so len2 is 10 * 2 + 10 = 30 and lenx is 30 - 10 = 20.
  EXPECT_EQ(value_of(other), 20);
  EXPECT_EQ(UF_MODL_rename_exp("width", "len2"), NXK_ERR_NAME_IN_USE);
  EXPECT_EQ(UF_MODL_rename_exp("width", "2x"), NXK_ERR_EXPRESSION);
  EXPECT_EQ(UF_MODL_rename_exp("nope", "x"), NXK_ERR_EXPRESSION);
  EXPECT_EQ(text_of(len), "width=10");
}

TEST_F(exp_fixture, x_records_round_trip_and_refusals) {
  make("p5=20");
  tag_t none = 0;
  // The refused creation must not use up a pid: p5 has pid 1, and q is expected as object 2 in the
  // file below.
  EXPECT_EQ(UF_MODL_create_exp_tag("(p5)-(p9x)", &none), NXK_ERR_EXPRESSION);
  make("q=p5/4");
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("e.prt"));
  // An X record holds the pid, the length of the formula and the formula in quotes: 20 has two
  // characters, p5/4 has four.
  EXPECT_NE(first.find("X 1 2\"20\"\n"), std::string::npos) << first;
  EXPECT_NE(first.find("O 2 300 0 lay=1 col=1 font=1 wid=0 blank=0 name=1\"q\"\nX 2 4\"p5/4\"\n"),
            std::string::npos)
      << first;
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("e.prt").c_str(), &again, &st), 0);
  int n = 0;
  tag_t* exps = nullptr;
  ASSERT_EQ(UF_MODL_ask_exps_of_part(again, &n, &exps), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(value_of(exps[1]), 5);
  UF_free(exps);
  ASSERT_EQ(UF_PART_save_as(path("f.prt").c_str()), 0);
  EXPECT_EQ(read(path("f.prt")), first);
  // Broken files: each refused with its line.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = first;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // The replacements keep the length counts right, for example q/-4 still has four characters, so
  // each row breaks just the rule it is meant to break.
  struct row {
    std::string text;
    const char* fault;
  } rows[] = {
      {replaced("X 2 4\"p5/4\"", "X 2 4\"p6/4\""), "line 0: unknown expression p6"},
      {replaced("X 2 4\"p5/4\"", "X 2 4\"q/-4\""), "line 0: expression q refers to itself"},
      {replaced("X 2 4\"p5/4\"\n", ""), "line 0: expression 2 has no formula"},
      {replaced("name=1\"q\"", "name=2\"p5\""), "line 0: expression name p5 repeated"},
      {replaced("name=1\"q\"", "name=1\"4\""), "line 0: expression 2 has no valid name"},
      {replaced("X 2 4\"p5/4\"", "X 2 4\"p5/4\"\nX 2 1\"1\""), "a second payload"},
      {replaced("X 2 4\"p5/4\"", "X 1 1\"1\""), "a formula that follows no object of its pid"},
  };
  for (const row& r : rows) {
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(r.text, &recs, &fault), NXK_ERR_BAD_PART_FILE) << r.fault;
    EXPECT_NE(fault.find(r.fault), std::string::npos) << fault;
    // A refused file hands out no records, not even those read before the fault.
    EXPECT_TRUE(recs.empty());
  }
}

}  // namespace
