// Appended texts of associative dimensions: the site NX is given, re-kinding and joining of
// side texts, and the lines handed to NX by the plain and the framed writer.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/appended_texts.h"
#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "framework/options.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

using dimtext::block;
using dimtext::stxt;

// An absolute sub-text at (x, y).
gco::stxt* at(const std::string& text, double x, double y, int nline = 1) {
  // The third argument of stxt is the placement code: 1 is absolute, as here. Rows that call stxt
  // directly use 0 for a sub-text relative to the one before, and 2 and 3 for the upper and lower
  // half of a stacked pair.
  return stxt(text, nline, 1, x, y);
}

// Fixture with two sides: dim is a real horizontal dimension in a new NX part, and d is the source
// record whose texts are to be appended to it. A test fills d with value() and text(), passes both
// to a writer, and reads back through lines() what NX now holds.
struct appended : ug_fixture {
  tag_t part = 0, dim = 0;
  dimtext::text_state saved;
  dimtext::dim d;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
    // Both lines are vertical, so the horizontal distance is 30 whichever end the modifier picks.
    tag_t l1 = line(0, 0, 0, 10), l2 = line(30, 0, 30, 10);
    nx_drf_object a, b;
    UF_DRF_init_object_structure(&a);
    UF_DRF_init_object_structure(&b);
    a.object_tag = l1, a.object_assoc_type = UF_DRF_end_point, a.object_assoc_modifier = 1;
    b.object_tag = l2, b.object_assoc_type = UF_DRF_end_point, b.object_assoc_modifier = 1;
    const double o[3] = {15, 20, 0};
    ASSERT_EQ(UF_DRF_create_horizontal_dim(&a, &b, nullptr, o, &dim), 0);
    // The writers keep state between calls, such as whether the dimension's own preferences were
    // already set, so it is reset before and after each test.
    reset_dimension_writer_state();
    read_options.kwq = 0;
    // Making the lines and the dimension leaves recorded calls as well; without this, called()
    // could report those instead of the writer's.
    nxk_clear_calls();
  }
  void TearDown() override {
    reset_dimension_writer_state();
    ug_fixture::TearDown();
  }
  static tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // The value text "10" at the origin.
  gco::Gco_char_block2* value(double angle = 0.0) {
    return d.add(block({at("10", 0, 0)}, 0, 0, 'l', 'b', angle, 1));
  }
  gco::Gco_char_block2* text(int type, std::vector<gco::stxt*> subs, double x, double y) {
    gco::Gco_char_block2* b = d.add(block(subs, x, y, 'l', 'b', 0, type));
    b->nlines = 1;
    return b;
  }
  // The appended texts NX holds, in the order handed over, without size and font codes.
  std::vector<std::vector<std::string>> lines() {
    int n = 0;
    nx_drf_draft_aid_text_info* info = nullptr;
    EXPECT_EQ(UF_DRF_ask_draft_aid_text_info(dim, &n, &info), 0);
    std::vector<std::vector<std::string>> out;
    // Strips a code made of one of these letters and a number, such as <F17>. Frame and stacking
    // codes such as <&70>, <+> and <TU!L> do not match and stay in the compared lines.
    const std::regex codes(R"(<[FDZGCI]-?[0-9][0-9.]*>)");
    for (int i = 0; i < n; ++i) {
      // The query also returns the dimension's other annotation texts, so entries of another form
      // are skipped.
      if (info[i].text_type != UF_DRF_ANN_APPENDED_FORM) continue;
      out.emplace_back();
      for (int k = 0; k < info[i].num_lines; ++k)
        out.back().push_back(std::regex_replace(std::string(info[i].text[k]), codes, ""));
    }
    UF_DRF_free_text(n, &info);
    return out;
  }
  int count(const std::string& text) {
    const std::string l = log();
    int n = 0;
    for (size_t p = l.find(text); p != std::string::npos; p = l.find(text, p + 1)) ++n;
    return n;
  }
  int site_of(int* rows, double origin[2]) {
    int site = -1;
    text_row_table table(10);
    EXPECT_EQ(associative_text_site_ug(d.d, 10, rows, &site, &table, origin), 0);
    return site;
  }
};

// Each row lists the types of the appended texts and the one site expected for them together. Type
// 9 alone gives site 3 and type 10 alone site 1, but both give 6. A text that does not fit the
// chosen site is dropped with a warning: {5, 9, 10} also gives 6, and the warning is about the
// type 5 text.
TEST(UgAppendedTextsSite, SiteAndWarnings) {
  struct row {
    std::vector<int> types;
    int site;
    const char* warning;  // null: none
  };
  const row cases[] = {
      {{5}, 2, nullptr},
      {{4, 5}, 5, nullptr},
      {{9}, 3, nullptr},
      {{9, 10}, 6, nullptr},
      {{6, 10}, 6, nullptr},
      {{10}, 1, nullptr},
      {{22}, 2, nullptr},
      {{6, 6, 9}, 4, "Warning ABOVE TEXT ignored - for associative Dimension\n"},
      {{16, 10}, 6, "Warning DUAL_BEFORE TEXT ignored -for associative Dimension\n"},
      {{8}, 0, "Warning INSERT TEXT ignored - for associative Dimension\n"},
      {{5, 9, 10}, 6, "Warning AFTER/SUFFIX TEXT ignored - for associative Dimension\n"},
  };
  for (const row& c : cases) {
    testsupport::run_log_capture log;
    progress_log.warnings = 1;
    dimtext::dim d;
    d.add(block({at("10", 0, 0)}, 0, 0, 'l', 'b', 0, 1));
    double x = 10;
    for (int t : c.types) {
      d.add(block({at("X", x, 0)}, x, 0, 'l', 'b', 0, t));
      x += 10;
    }
    int rows = 0, site = -1;
    double origin[2] = {0, 0};
    text_row_table table(10);
    EXPECT_EQ(associative_text_site_ug(d.d, 10, &rows, &site, &table, origin), 0);
    EXPECT_EQ(site, c.site) << c.types.size() << " texts, first " << c.types[0];
    const std::string l = log.str();
    if (c.warning) {
      EXPECT_NE(l.find(c.warning), std::string::npos) << c.site;
      // The first and the last match are at the same place, so the warning was logged exactly
      // once.
      EXPECT_EQ(l.find(c.warning), l.rfind(c.warning)) << c.site;
    } else {
      EXPECT_EQ(l.find("ignored"), std::string::npos) << c.site << l;
    }
  }
}

TEST_F(appended, SiteSetsPartPreferencesFromTheFirstAppendedText) {
  // The value text gets different sizes on purpose: preferences taken from it would give a width
  // ratio of 4 / 5 = 0.8, while the appended text gives 3.0 / 3.5, about 0.857.
  gco::Gco_char_block2* v = value();
  v->stxt[0]->params.height = 5, v->stxt[0]->params.width = 4;
  v->stxt[0]->params.inter_char_spacing = 0.5;
  gco::stxt* s = at("MM", 20, 0);
  s->params.height = 3.5, s->params.width = 3.0, s->params.inter_char_spacing = 0.2;
  s->params.line_spacing = 1.8;
  text(5, {s}, 20, 0);
  int rows = 0;
  double origin[2];
  EXPECT_EQ(site_of(&rows, origin), 2);
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  EXPECT_DOUBLE_EQ(mpr[40], 3.5);
  EXPECT_DOUBLE_EQ(mpr[41], 3.0 / 3.5);
  EXPECT_DOUBLE_EQ(mpr[42], 0.2);
  EXPECT_DOUBLE_EQ(mpr[43], 1.2);
}

TEST_F(appended, SiteOrigin) {
  struct row {
    const char* name;
    int type;
    std::vector<gco::stxt*> subs;
    double x, y;
  };
  // The origin is that of the last row begun. A text two heights below the value starts its own
  // row at (0, -7). A suffix on the value line joins the value's row, so the origin stays at (0,
  // 0) and not at x = 20. A relative sub-text opens a new row, which moves the origin to x = 25.
  const row cases[] = {
      {"below two heights lower", 10, {at("B", 0, -7)}, 0, -7},
      {"suffix on the value line", 5, {at("S", 20, 0)}, 0, 0},
      {"relative second sub-text", 5, {at("S", 20, 0), stxt("T", 1, 0, 25, 0)}, 25, 0},
  };
  for (const row& c : cases) {
    dimtext::dim fresh;
    // The previous row's texts move into fresh and d gets an empty record, so nothing carries over
    // between cases.
    std::swap(d.d, fresh.d);
    value();
    text(c.type, c.subs, c.subs[0]->origin.x, c.subs[0]->origin.y);
    int rows = 0;
    double origin[2] = {-1, -1};
    site_of(&rows, origin);
    EXPECT_DOUBLE_EQ(origin[0], c.x) << c.name;
    EXPECT_DOUBLE_EQ(origin[1], c.y) << c.name;
  }
}

TEST_F(appended, SiteEleventhRow) {
  progress_log.warnings = 1;
  std::vector<gco::stxt*> subs{at("0", 0, 0)};
  // Each relative sub-text opens a row. With "0" in the first row, "9" at x = 9 opens the tenth
  // and "10" would need an eleventh, which the table of 10 refuses with one warning.
  for (int i = 1; i <= 10; ++i) subs.push_back(stxt(std::to_string(i), 1, 0, i, 0));
  d.add(block(subs, 0, 0, 'l', 'b', 0, 1));
  text(8, {at("I", 50, 0)}, 50, 0);  // never reached: no warning of its own
  int rows = 0;
  double origin[2];
  site_of(&rows, origin);
  EXPECT_EQ(count("Warning TEXT ignored - for associative Dimension\n"), 1);
  EXPECT_EQ(count("INSERT"), 0);
  EXPECT_EQ(rows, 10);
  EXPECT_DOUBLE_EQ(origin[0], 9);  // the tenth row, the last one begun
}

TEST(UgAppendedTextsArrange, OffLineTextsAndJoinedLines) {
  dimtext::dim d;
  d.add(block({at("10", 0, 0)}, 0, 0, 'l', 'b', 0, 1));
  // Prefix and suffix lie 5.25 above the value line and are re-kinded, 4 to 9 and 5 to 10. The
  // next suffix is only 3.0 above it and keeps type 5.
  gco::Gco_char_block2* pre = d.add(block({at("P", -10, 5.25)}, -10, 5.25, 'l', 'b', 0, 4));
  gco::Gco_char_block2* suf = d.add(block({at("S", 10, 5.25)}, 10, 5.25, 'l', 'b', 0, 5));
  gco::Gco_char_block2* near = d.add(block({at("N", 10, 3.0)}, 10, 3.0, 'l', 'b', 0, 5));
  gco::Gco_char_block2* after =
      d.add(block({at("A", 20, 0, 1), at("B", 22, 0, 2), at("C", 24, 0, 3)}, 20, 0, 'l', 'b', 0, 7));
  pre->nlines = suf->nlines = near->nlines = 1;
  after->nlines = 3;
  EXPECT_EQ(arrange_appended_texts_dim2(d.d), 1);
  EXPECT_EQ(pre->text_type, 9);
  EXPECT_EQ(suf->text_type, 10);
  EXPECT_EQ(near->text_type, 5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after->stxt[i]->nline, 1) << i;
  EXPECT_EQ(after->nlines, 1);

  // Lines that really differ keep their numbers.
  dimtext::dim two;
  two.add(block({at("10", 0, 0)}, 0, 0, 'l', 'b', 0, 1));
  gco::Gco_char_block2* t =
      two.add(block({at("A", 20, 0, 1), at("B", 20, -4, 2)}, 20, 0, 'l', 'b', 0, 7));
  t->nlines = 2;
  testsupport::run_log_capture log;
  progress_log.warnings = 1;
  // The second sub-text lies 4 lower, so its line number is real. Nothing is changed, the result
  // is 0 where the first dimension gave 1, and the warning asks for a check by hand.
  EXPECT_EQ(arrange_appended_texts_dim2(two.d), 0);
  EXPECT_EQ(t->stxt[1]->nline, 2);
  EXPECT_NE(log.str().find("<DIM_INFO> - Warning - multi-line appended text - check in UG\n"),
            std::string::npos);
}

TEST(UgAppendedTextsClassify, RekindAndJoin) {
  {
    dimtext::dim d;
    d.add(block({at("10", 0, 0)}, 0, 0, 'l', 'b', 0, 1));
    // A prefix made of the single character code 131 becomes type 11. Where char is signed, 131 is
    // held as -125, so a comparison has to allow for both.
    gco::Gco_char_block2* dia =
        d.add(block({at(std::string(1, static_cast<char>(131)), -5, 0)}, -5, 0, 'l', 'b', 0, 4));
    // Texts of type 0 are sorted by their place relative to the value. One to the right and 0.5
    // off the line becomes 7, one 5 below becomes 10, and one 3 above at the same x stays 0.
    gco::Gco_char_block2* simple = d.add(block({at("TYP", 10, 0.5)}, 10, 0.5, 'l', 'b', 0, 0));
    gco::Gco_char_block2* below = d.add(block({at("B", 0, -5)}, 0, -5, 'l', 'b', 0, 0));
    gco::Gco_char_block2* above = d.add(block({at("A", 0, 3)}, 0, 3, 'l', 'b', 0, 0));
    EXPECT_EQ(classify_side_texts_dim2(d.d), 0);
    EXPECT_EQ(dia->text_type, 11);
    EXPECT_EQ(simple->text_type, 7);
    EXPECT_EQ(below->text_type, 10);
    EXPECT_EQ(above->text_type, 0);
  }
  {
    // Two Before texts, the right one first: one block in the first place, left text first.
    dimtext::dim d;
    d.add(block({at("10", 0, 0)}, 0, 0, 'l', 'b', 0, 1));
    gco::stxt* right = at("R", -5, 0);
    // A different font keeps the two sub-texts apart after the blocks are joined; with equal
    // settings they would merge into one string, as in the next case.
    std::strcpy(right->params.font_name, "BLOCK");
    d.add(block({right}, -5, 0, 'l', 'b', 0, 6));
    d.add(block({at("L", -20, 0)}, -20, 0, 'l', 'b', 0, 6));
    d.add(block({at("S", 20, 0)}, 20, 0, 'l', 'b', 0, 5));
    EXPECT_EQ(classify_side_texts_dim2(d.d), 0);
    // Joining removes one block, so the suffix moves up from index 3 to index 2.
    ASSERT_EQ(d.d->ntext, 3);
    const gco::Gco_char_block2* joined = d.d->text[1];
    EXPECT_EQ(joined->text_type, 6);
    ASSERT_EQ(joined->nstxt, 2);
    EXPECT_EQ(joined->stxt[0]->string->gco_chars[0], 'L');
    EXPECT_EQ(joined->stxt[1]->string->gco_chars[0], 'R');
    EXPECT_EQ(d.d->text[2]->stxt[0]->string->gco_chars[0], 'S');
  }
  {
    // Like sub-texts become one: the left characters, then the right ones.
    dimtext::dim d;
    d.add(block({at("10", 0, 0)}, 0, 0, 'l', 'b', 0, 1));
    d.add(block({at("CD", -5, 0)}, -5, 0, 'l', 'b', 0, 6));
    d.add(block({at("AB", -20, 0)}, -20, 0, 'l', 'b', 0, 6));
    EXPECT_EQ(classify_side_texts_dim2(d.d), 0);
    ASSERT_EQ(d.d->ntext, 2);
    ASSERT_EQ(d.d->text[1]->nstxt, 1);
    const gco::dim2_string* s = d.d->text[1]->stxt[0]->string;
    ASSERT_EQ(s->nchars, 4);
    EXPECT_EQ(std::string({char(s->gco_chars[0]), char(s->gco_chars[1]), char(s->gco_chars[2]),
                           char(s->gco_chars[3])}),
              "ABCD");
  }
  {
    // Stacked limits: the value line lies a text height lower and its band is twice as wide.
    dimtext::dim d;
    d.d->appearance = new gco::dim2_appearance;
    d.d->appearance->first_value = new gco::dim2_value_block;
    d.d->appearance->first_value->tolerance_type = 3;
    d.add(block({at("10", 0, 0), at("9", 0, -3.5)}, 0, 0, 'l', 'b', 0, 1));
    // The limits stand at y = 0 and -3.5, so the value line is taken at -3.5 and this text is only
    // 2.5 below it. It becomes 7, although without stacked limits a text at -5 already counted as
    // below.
    gco::Gco_char_block2* low = d.add(block({at("X", 10, -6)}, 10, -6, 'l', 'b', 0, 0));
    EXPECT_EQ(classify_side_texts_dim2(d.d), 0);
    EXPECT_EQ(low->text_type, 7);
  }
}

TEST_F(appended, PlainWriterLines) {
  struct row {
    const char* name;
    int kwq;
    std::vector<gco::stxt*> subs;
    int type;
    std::vector<std::string> lines;
  };
  gco::stxt* framed = at("A", 20, 0);
  framed->frame = dimtext::frame(12);
  gco::stxt* framed2 = at("A", 20, 0);
  framed2->frame = dimtext::frame(12);
  // A framed sub-text opens with <&70><+> and closes with <+><&90>. An absolute sub-text after it
  // continues the same line, while a relative one starts a new line. A text two heights lower gets
  // an empty line before it, except with kwq set. A block without sub-texts still hands over one
  // empty line.
  const row cases[] = {
      {"frame then absolute", 0, {framed, at("B", 22, 0)}, 5, {"<&70><+>A<+><&90>B"}},
      {"frame then relative", 0, {framed2, stxt("B", 1, 0, 22, 0)}, 5, {"<&70><+>A<+><&90>", "B"}},
      {"upper over lower", 0, {stxt("U", 1, 2, 20, 1), stxt("L", 1, 3, 20, -1)}, 5, {"<TU!L>"}},
      {"below two heights lower", 0, {at("B", 0, -7)}, 10, {"", "B"}},
      {"below two heights lower, KWQ", 1, {at("B", 0, -7)}, 10, {"B"}},
      {"suffix without sub-texts", 0, {}, 5, {""}},
  };
  for (const row& c : cases) {
    dimtext::dim fresh;
    std::swap(d.d, fresh.d);
    // State left by the previous row would change what the writer does, so each row starts afresh.
    reset_dimension_writer_state();
    read_options.kwq = c.kwq;
    value();
    for (gco::stxt* s : c.subs) s->params.font_id = c.kwq ? 17 : 0;
    d.d->text[0]->stxt[0]->params.font_id = c.kwq ? 17 : 0;
    text(c.type, c.subs, c.subs.empty() ? 20 : c.subs[0]->origin.x,
         c.subs.empty() ? 0 : c.subs[0]->origin.y);
    nxk_clear_calls();
    EXPECT_EQ(set_appended_texts_ug(dim, d.d), 0) << c.name;
    ASSERT_TRUE(called("UF_DRF_set_appended_text")) << c.name;
    const auto got = lines();
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0], c.lines) << c.name;
  }
  read_options.kwq = 0;
}

TEST_F(appended, EntryOrderFollowsFirstUse) {
  for (int framed : {0, 1}) {
    dimtext::dim fresh;
    std::swap(d.d, fresh.d);
    value();
    // The right-hand text is added before the left-hand one. Both writers must hand the entries
    // over in that order, not sorted by type or position.
    text(7, {at("AFT", 20, 0)}, 20, 0);
    text(6, {at("BEF", -20, 0)}, -20, 0);
    if (framed)
      EXPECT_EQ(set_framed_appended_texts_ug(dim, d.d, 1, 1), 0);
    else
      EXPECT_EQ(set_appended_texts_ug(dim, d.d), 0);
    const auto got = lines();
    ASSERT_EQ(got.size(), 2u) << framed;
    EXPECT_EQ(got[0], std::vector<std::string>{"AFT"}) << framed;
    EXPECT_EQ(got[1], std::vector<std::string>{"BEF"}) << framed;
  }
}

TEST_F(appended, FramedWriter) {
  progress_log.errors = 1;
  // A value turned by 30 degrees is neither horizontal nor vertical, so the writer returns -99
  // before any text reaches NX.
  value(M_PI / 6);
  text(5, {at("A", 20, 0)}, 20, 0);
  EXPECT_EQ(set_framed_appended_texts_ug(dim, d.d, 1, 1), -99);
  EXPECT_FALSE(called("UF_DRF_set_appended_text"));
  EXPECT_TRUE(logged("Error - only horiz/vertical appended text supported\n"));

  struct row {
    int kind, nframe_lines;
    std::string line;
  };
  // Both sub-texts carry a frame and stand on different heights, yet come out as one line. For
  // kind 1, nframe_lines decides whether B gets its own frame marks: with 1 the frame closes with
  // <&90> before B, with 2 <&80> leads on to a framed B. Kind 2 opens with <&60> and leaves B
  // without an opening <+>.
  const row cases[] = {
      {1, 1, "<&70><+>A<+><&90>B"},
      {1, 2, "<&70><+>A<+><&80><+>B"},
      {2, 2, "<&60><+>A<+><&80>B"},
  };
  for (const row& c : cases) {
    dimtext::dim fresh;
    std::swap(d.d, fresh.d);
    value();
    gco::stxt* a = at("A", 20, 0);
    gco::stxt* b = at("B", 20, -3.5);
    a->frame = dimtext::frame(0);
    b->frame = dimtext::frame(0);
    text(5, {a, b}, 20, 0);
    EXPECT_EQ(set_framed_appended_texts_ug(dim, d.d, c.kind, c.nframe_lines), 0);
    const auto got = lines();
    ASSERT_EQ(got.size(), 1u) << c.kind << c.nframe_lines;
    EXPECT_EQ(got[0], std::vector<std::string>{c.line}) << c.kind << c.nframe_lines;
  }
}

TEST_F(appended, FramedWriterBoundsRows) {
  progress_log.warnings = 1;
  value();
  std::vector<gco::stxt*> subs;
  // Each sub-text lies 3.5 below the last, so the twelve need twelve rows. "0" to "9" fill the ten
  // there are; "10" at y = -35 and "11" at y = -38.5 are dropped, with a single warning for them
  // and the text added next.
  for (int i = 0; i < 12; ++i) subs.push_back(at(std::to_string(i), 20, -3.5 * i));
  text(5, subs, 20, 0);
  text(5, {at("Z", 30, -38.5)}, 30, -38.5);  // on the dropped line: dropped as well
  EXPECT_EQ(set_framed_appended_texts_ug(dim, d.d, 1, 1), 0);
  const auto got = lines();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 10u);
  EXPECT_EQ(got[0][9], "9");
  EXPECT_EQ(count("Warning TEXT ignored - for associative Dimension\n"), 1);
}

TEST_F(appended, OwnPreferencesOncePerRunInThePlainWriter) {
  value();
  text(5, {at("S", 20, 0)}, 20, 0);
  // The plain writer sets the dimension's own preferences on its first call after a reset and
  // skips them on the second. The framed writer sets them on both calls, even though the plain one
  // has already run.
  for (int call = 0; call < 2; ++call) {
    nxk_clear_calls();
    set_appended_texts_ug(dim, d.d);
    EXPECT_EQ(called("UF_DRF_set_object_preferences"), call == 0) << call;
  }
  for (int call = 0; call < 2; ++call) {
    nxk_clear_calls();
    set_framed_appended_texts_ug(dim, d.d, 1, 1);
    EXPECT_TRUE(called("UF_DRF_set_object_preferences")) << call;
  }
}

TEST_F(appended, FirstTextWithoutSubTexts) {
  // The start point and the main font come from the first sub-text of any block.
  text(5, {}, 0, 0);
  gco::Gco_char_block2* v = d.add(block({at("10", 3, 4)}, 3, 4, 'l', 'b', 0, 1));
  v->stxt[0]->params.font_id = 5;
  gco::stxt* s = at("S", 20, 4);
  s->params.font_id = 5;
  text(5, {s}, 20, 4);
  int rows = 0;
  double origin[2] = {-1, -1};
  // The empty block comes first in the record but offers no position, so the origin is the value's
  // (3, 4) and not the block's (0, 0).
  EXPECT_EQ(site_of(&rows, origin), 2);
  EXPECT_DOUBLE_EQ(origin[0], 3);
  EXPECT_DOUBLE_EQ(origin[1], 4);
  EXPECT_EQ(set_appended_texts_ug(dim, d.d), 0);
  const auto got = lines();
  ASSERT_EQ(got.size(), 1u);
  // Both type 5 blocks go into one entry: the empty one still takes up a line, and "S" follows on
  // the next.
  EXPECT_EQ(got[0], (std::vector<std::string>{"", "S"}));
}

}  // namespace
