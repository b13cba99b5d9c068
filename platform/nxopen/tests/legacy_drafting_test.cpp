// The legacy drafting routines: the older preference read and write on the part's own
// preferences, lettering values kept in the part file, notes from row fields and from Kanji
// code lists.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct legacy_drafting : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // The object's rows and text look.
  static nx_drf_draft_aid_text_info text_of(tag_t object, std::vector<std::string>* rows) {
    int n = 0;
    nx_drf_draft_aid_text_info* info = nullptr;
    EXPECT_EQ(UF_DRF_ask_draft_aid_text_info(object, &n, &info), 0);
    nx_drf_draft_aid_text_info out;
    if (n < 1) return out;
    out = info[0];
    rows->clear();
    for (int i = 0; i < info[0].num_lines; ++i) rows->push_back(info[0].text[i]);
    out.text = nullptr;
    EXPECT_EQ(UF_DRF_free_text(n, &info), 0);
    return out;
  }
  static int objects(int type) {
    int n = 0;
    for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(UF_PART_ask_display_part(), type, &t) && t;) ++n;
    return n;
  }
};

TEST_F(legacy_drafting, the_older_preference_routines_share_the_parts_preferences) {
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE], dia[NXK_DRF_SYMBOL_BUFSIZE];
  ASSERT_EQ(uc5520(mpi, mpr, rad, dia), 0);
  EXPECT_EQ(mpr[11], 45.0);  // the defaults of a new part
  EXPECT_STREQ(rad, "R");
  mpi[3] = 5, mpr[12] = 2.5;
  ASSERT_EQ(uc5521(mpi, mpr, "RR", nullptr), 0);
  int mpi2[NXK_DRF_MPI];
  double mpr2[NXK_DRF_MPR];
  char rad2[NXK_DRF_SYMBOL_BUFSIZE], dia2[NXK_DRF_SYMBOL_BUFSIZE];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi2, mpr2, rad2, dia2), 0);
  EXPECT_EQ(mpi2[3], 5);
  EXPECT_EQ(mpr2[12], 2.5);
  EXPECT_STREQ(rad2, "RR");
  EXPECT_STREQ(dia2, "DIA");  // a null symbol text keeps the part's
  // The other way round, and a note made now takes them as its snapshot.
  mpr2[12] = 4.0;
  ASSERT_EQ(UF_DRF_set_preferences(mpi2, mpr2, "R", "D"), 0);
  ASSERT_EQ(uc5520(mpi, mpr, rad, dia), 0);
  EXPECT_EQ(mpr[12], 4.0);
  EXPECT_STREQ(dia, "D");
  const char rows[1][NXK_DRF_NOTE_ROW] = {"A"};
  const double o[3] = {0, 0, 0};
  tag_t note = 0;
  ASSERT_EQ(uc5540(1, rows, o, &note), 0);
  ASSERT_EQ(UF_DRF_ask_object_preferences(note, mpi2, mpr2, nullptr, nullptr), 0);
  EXPECT_EQ(mpr2[12], 4.0);
  // Refused writes change nothing.
  mpr[12] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(uc5521(mpi, mpr, nullptr, nullptr), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(uc5521(nullptr, mpr2, nullptr, nullptr), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(uc5521(mpi2, mpr2, std::string(27, 'R').c_str(), nullptr), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(uc5520(mpi, mpr, nullptr, nullptr), 0);
  EXPECT_EQ(mpr[12], 4.0);
  // The part file keeps them.
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("d.prt").c_str(), &part, &st), 0);
  ASSERT_EQ(uc5520(mpi, mpr, rad, nullptr), 0);
  EXPECT_EQ(mpr[12], 4.0);
  EXPECT_EQ(mpi[3], 5);
  EXPECT_STREQ(rad, "R");
}

TEST_F(legacy_drafting, lettering_values_are_kept_saved_and_read_back) {
  int ints[NXK_DRF_LETTERING_INTS];
  double reals[NXK_DRF_LETTERING_REALS];
  ASSERT_EQ(uf5523(ints, reals), 0);
  for (int i = 0; i < NXK_DRF_LETTERING_INTS; ++i) EXPECT_EQ(ints[i], 0) << i;
  for (int i = 0; i < NXK_DRF_LETTERING_REALS; ++i) EXPECT_EQ(reals[i], 0.0) << i;
  // Preferences alone write the older PREFS form, which reads back with no lettering values.
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(uc5520(mpi, mpr, nullptr, nullptr), 0);
  ASSERT_EQ(uc5521(mpi, mpr, nullptr, nullptr), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string old_form = read(path("d.prt"));
  // The writers' use: read, change the slant, write back the rest as read.
  reals[0] = 5.729578;
  ints[2] = 7;
  reals[9] = -1.5;
  ASSERT_EQ(uf5524(ints, reals), 0);
  int ints2[NXK_DRF_LETTERING_INTS];
  double reals2[NXK_DRF_LETTERING_REALS];
  ASSERT_EQ(uf5523(ints2, reals2), 0);
  EXPECT_EQ(std::memcmp(ints, ints2, sizeof ints), 0);
  EXPECT_EQ(std::memcmp(reals, reals2, sizeof reals), 0);
  reals2[3] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(uf5524(ints2, reals2), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(uf5524(nullptr, reals), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(uf5523(ints2, reals2), 0);
  EXPECT_EQ(reals2[3], 0.0);

  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("d.prt"));
  const size_t at = text.find("\nPREFS ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  EXPECT_NE(line.find(" 1 1 10 0 0 7 0 0 0 0 0 0 0 10 5.729578 0 0 0 0 0 0 0 0 -1.5"),
            std::string::npos) << line;
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("d.prt").c_str(), &part, &st), 0);
  ASSERT_EQ(uf5523(ints2, reals2), 0);
  EXPECT_EQ(std::memcmp(ints, ints2, sizeof ints), 0);
  EXPECT_EQ(std::memcmp(reals, reals2, sizeof reals), 0);
  ASSERT_EQ(UF_PART_save_as(path("d2.prt").c_str()), 0);
  EXPECT_EQ(read(path("d2.prt")), text);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);

  // The older form opens with all 0.
  {
    std::FILE* f = std::fopen(path("old.prt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(old_form.data(), 1, old_form.size(), f);
    std::fclose(f);
  }
  ASSERT_EQ(UF_PART_open(path("old.prt").c_str(), &part, &st), 0);
  ASSERT_EQ(uf5523(ints2, reals2), 0);
  EXPECT_EQ(ints2[2], 0);
  EXPECT_EQ(reals2[0], 0.0);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);

  // Broken lettering words are refused with the reason.
  const size_t tail = line.find(" 10 0 0 7");
  ASSERT_NE(tail, std::string::npos);
  const struct {
    const char* what;
    std::string words;
    const char* why;
  } rows[] = {
      {"nine ints", " 9 0 0 7 0 0 0 0 0 0 10 5.7 0 0 0 0 0 0 0 0 -1.5", "lettering int count"},
      {"a real that is no number", " 10 0 0 7 0 0 0 0 0 0 0 10 nan 0 0 0 0 0 0 0 0 -1.5",
       "lettering value"},
      {"too few reals", " 10 0 0 7 0 0 0 0 0 0 0 10 5.7", "missing"},
      {"one field more", " 10 0 0 7 0 0 0 0 0 0 0 10 5.7 0 0 0 0 0 0 0 0 -1.5 3", "extra fields"},
  };
  for (const auto& r : rows) {
    std::string broken = text;
    broken.replace(at + 1, line.size(), line.substr(0, tail) + r.words);
    std::FILE* f = std::fopen(path("bad.prt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(broken.data(), 1, broken.size(), f);
    std::fclose(f);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_NE(nxk_read_part_file(path("bad.prt").c_str(), &recs, &fault), 0) << r.what;
    EXPECT_NE(fault.find(r.why), std::string::npos) << r.what << ": " << fault;
  }
}

TEST_F(legacy_drafting, row_form_notes_take_rows_ended_within_their_field) {
  char rows[2][NXK_DRF_NOTE_ROW] = {"FIRST", ""};
  std::memset(rows[1], 'x', 132);
  rows[1][132] = 0;
  const double o[3] = {10, 20, 0};
  tag_t note = 0;
  ASSERT_EQ(uc5540(2, rows, o, &note), 0);
  int type = 0, subtype = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(note, &type, &subtype), 0);
  EXPECT_EQ(type, UF_drafting_entity_type);
  EXPECT_EQ(subtype, UF_draft_note_subtype);
  std::vector<std::string> got;
  const nx_drf_draft_aid_text_info info = text_of(note, &got);
  EXPECT_EQ(got, (std::vector<std::string>{"FIRST", std::string(132, 'x')}));
  // By the box's middle (site 5): the wider row of 132 glyphs and 131 gaps half to the left,
  // the first row's base line half of the box (2 h + h) less h up.
  const double w = info.size * info.aspect_ratio, h = info.size;
  EXPECT_NEAR(info.origin[0], 10 - w * (132 + 131 * info.gap) / 2, 1e-9);
  EXPECT_NEAR(info.origin[1], 20 + (2 * h + h * info.line_spacing) / 2 - h, 1e-9);

  // A row that fills its whole field has no end: refused, no note made.
  std::vector<std::array<char, NXK_DRF_NOTE_ROW>> many(101);
  for (auto& r : many) r.fill(0);
  std::memset(many[1].data(), 'y', NXK_DRF_NOTE_ROW);
  const auto* fields = reinterpret_cast<const char(*)[NXK_DRF_NOTE_ROW]>(many.data());
  const int before = objects(UF_drafting_entity_type);
  const struct { const char* what; int n; const double* origin; } bad[] = {
      {"unended row", 2, o}, {"no rows", 0, o}, {"101 rows", 101, o}, {"no origin", 1, nullptr}};
  for (const auto& b : bad) {
    note = 5;
    EXPECT_EQ(uc5540(b.n, fields, b.origin, &note), NXK_ERR_INVALID_ARG) << b.what;
    EXPECT_EQ(note, 0) << b.what;
  }
  EXPECT_EQ(objects(UF_drafting_entity_type), before);
}

TEST_F(legacy_drafting, kanji_notes_hold_one_private_use_glyph_per_character) {
  // Two lines: row 16 cells 1 and 2; row 94 cell 94.
  const int codes[] = {2, 1601, 1602, 1, 9494, 0};
  const double o[3] = {1, 2, 0};
  const double angle = std::atan(1.0), h = 5.0, w = 4.0, gap = 1.0;
  tag_t note = 0;
  ASSERT_EQ(uf5505(codes, angle, o, h, w, gap, &note), 0);
  std::vector<std::string> rows;
  const nx_drf_draft_aid_text_info info = text_of(note, &rows);
  // U+F0000 + 94 x 15 + 0 = U+F0582, then U+F0583; U+F0000 + 94 x 93 + 93 = U+F2283.
  EXPECT_EQ(rows, (std::vector<std::string>{"\xF3\xB0\x96\x82\xF3\xB0\x96\x83",
                                            "\xF3\xB2\x8A\x83"}));
  EXPECT_DOUBLE_EQ(info.size, h);
  EXPECT_DOUBLE_EQ(info.size * info.aspect_ratio, w);
  EXPECT_DOUBLE_EQ(info.angle, 45.0);
  // Two glyphs of width W with one gap between them.
  EXPECT_DOUBLE_EQ(info.length, 2 * w + gap);
  // The part's own preferences are left as they were.
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  EXPECT_EQ(mpr[3], 0.0);
  EXPECT_NE(mpr[44], h);

  // A list with no end within its 1000 ints: seven full lines of 132, then nothing.
  std::vector<int> endless(NXK_KANJI_CODES, 101);
  for (int at = 0; at + 133 <= NXK_KANJI_CODES; at += 133) endless[at] = 132;
  const std::vector<int> one = {1, 101, 0};
  const int before = objects(UF_drafting_entity_type);
  const struct {
    const char* what;
    std::vector<int> codes;
    double h, w, gap;
  } bad[] = {
      {"no end", endless, h, w, gap},
      {"no line", {0}, h, w, gap},
      {"row 95", {1, 9501, 0}, h, w, gap},
      {"cell 0", {1, 1600, 0}, h, w, gap},
      {"133 characters", {133, 0}, h, w, gap},
      {"a negative count", {-1, 0}, h, w, gap},
      {"height 0", one, 0.0, w, gap},
      {"width 0", one, h, 0.0, gap},
      {"a negative gap", one, h, w, -0.5},
  };
  for (const auto& b : bad) {
    note = 5;
    EXPECT_EQ(uf5505(b.codes.data(), angle, o, b.h, b.w, b.gap, &note), NXK_ERR_INVALID_ARG) << b.what;
    EXPECT_EQ(note, 0) << b.what;
  }
  EXPECT_EQ(objects(UF_drafting_entity_type), before);
}

// Each routine logs itself, answers an injected fault and needs a work part.
TEST_F(legacy_drafting, faults_and_the_work_part) {
  int mpi[NXK_DRF_MPI] = {}, ints[NXK_DRF_LETTERING_INTS] = {};
  double mpr[NXK_DRF_MPR] = {}, reals[NXK_DRF_LETTERING_REALS] = {};
  const char rows[1][NXK_DRF_NOTE_ROW] = {"A"};
  const int codes[] = {1, 101, 0};
  const double o[3] = {0, 0, 0};
  tag_t note = 0;
  ASSERT_EQ(uc5520(mpi, mpr, nullptr, nullptr), 0);
  const struct {
    const char* routine;
    std::function<int()> run;
  } calls[] = {
      {"uc5520", [&] { return uc5520(mpi, mpr, nullptr, nullptr); }},
      {"uc5521", [&] { return uc5521(mpi, mpr, nullptr, nullptr); }},
      {"uf5523", [&] { return uf5523(ints, reals); }},
      {"uf5524", [&] { return uf5524(ints, reals); }},
      {"uc5540", [&] { return uc5540(1, rows, o, &note); }},
      {"uf5505", [&] { return uf5505(codes, 0.0, o, 1.0, 1.0, 0.0, &note); }},
  };
  for (const auto& c : calls) {
    nxk_clear_calls();
    ASSERT_EQ(nxk_fault(c.routine, 1, 990123, 0), 0);
    EXPECT_EQ(c.run(), 990123) << c.routine;
    nxk_clear_faults();
    ASSERT_FALSE(nxk_calls().empty());
    EXPECT_EQ(nxk_calls().back().routine, c.routine);
    EXPECT_EQ(nxk_calls().back().status, 990123) << c.routine;
    EXPECT_EQ(nxk_calls().back().injected, 1) << c.routine;
  }
  EXPECT_EQ(objects(UF_drafting_entity_type), 0);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  for (const auto& c : calls) EXPECT_EQ(c.run(), NXK_ERR_NO_PART) << c.routine;
}

}  // namespace
