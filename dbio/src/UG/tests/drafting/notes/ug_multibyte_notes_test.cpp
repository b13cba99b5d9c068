// Kanji, Chinese and Latin-font notes: the code tables, characters kept and cut, rows and
// origins, the note fonts, and the preference and text mode given back.

#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/notes/multibyte_notes.h"
#include "dbio/src/UG/drafting/notes/dim2_notes.h"
#include "framework/run_state.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_note_probe.h"
#include "ug_dim_text_fixture.h"

namespace {

// Checks the tables that turn Shift-JIS bytes and REZUR Chinese codes into Unicode, then the
// writers that make NX notes of such texts. The note tests build sub-texts with sub, wrap them in
// a dimension with put, run the Kanji or Chinese writer and compare what saved_notes finds in the
// part. The writers change the drafting font preference and the text mode for their notes. Both
// belong to the session, so expect_record_end checks that they are back afterwards, on failure
// too.
TEST(multibyte_codes, shift_jis_and_rezur_chinese_tables) {
  struct sjis_case {
    int lead, trail, unit;
  } sjis[] = {{0x88, 0x9F, 0x4E9C}, {0x81, 0x40, 0x3000}, {0x81, 0x5F, 0x005C},
              {0xFA, 0x56, 0x2032}, {0x00, 0x5C, 0x00A5}, {0x00, 0x7E, 0x203E},
              {0x00, 0x41, 0x0041}, {0x00, 0xB1, 0xFF71}, {-0x78, -0x61, 0x4E9C}};  // signed bytes
  // A lead of 0 means a single byte: 0x41 stays 0x0041, while 0xB1 becomes the half-width katakana
  // 0xFF71. In the last case the bytes come as signed values: -0x78 is 0x88 and -0x61 is 0x9F in
  // eight bits, so it must give the same unit as the first case.
  for (const sjis_case& c : sjis) {
    int u = 0;
    EXPECT_EQ(sjis_to_unicode(c.lead, c.trail, &u), 0) << std::hex << c.lead << c.trail;
    EXPECT_EQ(u, c.unit) << std::hex << c.lead << c.trail;
  }
  testsupport::run_log_capture log;
  int u = 7;
  EXPECT_EQ(sjis_to_unicode(0x85, 0x40, &u), 1);  // row 9: no characters
  EXPECT_TRUE(log.has("Error locating unicode for sjis '0x8540'\n"));

  struct chinese_case {
    int font, code, unit;
  } chinese[] = {{96, 1, 0x3000},  {96, 9, 0x3005},   {96, 11, 0x2015}, {127, 129, 0x9EDB},
                 {97, 32, 0x0020}, {96, 12, 0xFF5E}, {-160, 1, 0x3000},
                 // Across fonts: cell 245 (GB 0x235A), cell 1224 (GB 0x3423, the last code).
                 {97, 1, 0xFF3A},  {100, 255, 0x77D7}};
  // Code 10 is skipped, so codes 9 and 11 are neighbouring cells. A font holds 245 cells: counted
  // from 0, font 97 starts at cell 245 and font 100 ends at 5 x 245 - 1 = 1224. Font -160 is 96 as
  // a signed byte (96 - 256).
  for (const chinese_case& c : chinese) {
    int font = c.font, code = c.code, unit = 0;
    EXPECT_EQ(rezur_chinese_to_unicode(&font, &code, &unit), 0) << c.font << "/" << c.code;
    EXPECT_EQ(unit, c.unit) << c.font << "/" << c.code;
  }
  int font = 96, code = 10, unit = 0;  // a code the fonts keep for control characters
  EXPECT_EQ(rezur_chinese_to_unicode(&font, &code, &unit), 1);
  EXPECT_TRUE(log.has("Error locating unicode for REZUR chinese row '96' col '10'\n"));
  font = 127, code = 1;  // the tail lies at 129-149 only
  EXPECT_EQ(rezur_chinese_to_unicode(&font, &code, &unit), 1);
}

struct multibyte_notes : ug_fixture {
  tag_t part = 0;
  ug_block b;
  int saved_font = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
    b.point();
    saved_font = font_pref();
  }
  // Reads the current font position from entry 88. It uses EXPECT because a fatal assertion cannot
  // stand in a function that returns a value.
  static int font_pref() {
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    EXPECT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
    return mpi[88];
  }
  // Finds a font's position in the part's font table by its exact name. Positions count from 1,
  // and -1 means no such font.
  int font_of(const char* name) {
    tag_t table = 0;
    UF_OBJ_cycle_objs_in_part(part, UF_font_table_type, &table);
    int n = 0;
    UF_UGFONT_ask_number_of_fonts(table, &n);
    for (int i = 1; i <= n; ++i) {
      char* f = nullptr;
      UF_UGFONT_ask_font_name(table, i, &f);
      const bool same = f && std::strcmp(f, name) == 0;
      // The name must be compared before it is freed, hence the result kept in same.
      UF_free(f);
      if (same) return i;
    }
    return -1;
  }
  // Makes a sub-text from raw codes: the empty string only gives the shell, and set_stxt_codes
  // fills it. Kanji fonts take two codes a character, Chinese ones a single code read with
  // font_id. Height 2 and line spacing 1.5 give the row pitch of 3 that the origins below rely on.
  static gco::stxt* sub(const std::vector<int>& codes, const char* font, int font_id = 0,
                        double x = 0, double y = 0, int origin_in_use = 0) {
    gco::stxt* s = dimtext::stxt("", 1, origin_in_use, x, y, 2.0);
    std::vector<int32_t> c(codes.begin(), codes.end());
    set_stxt_codes(s, static_cast<int>(c.size()), c.data());
    std::snprintf(s->params.font_name, sizeof s->params.font_name, "%s", font);
    s->params.font_id = font_id;
    s->params.width = 1.0;
    s->params.line_spacing = 1.5;
    s->params.inter_char_spacing = 1.0;
    return s;
  }
  // Adds a dimension of one text and returns its slot. The tag attribute is what gives the notes
  // their names, CN#1, CN#2 and so on. The realm defaults to a drawing; pass 'm' for a model text.
  int put(std::vector<gco::stxt*> subs, char realm = 'd', double x = 50, double y = 40,
          char hj = 'l', char vj = 'b') {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 9;
    gco::Gco_char_block2* t = dimtext::block(subs, x, y, hj, vj);
    for (int r = 0; r < 3; ++r) t->orient[r][r] = 1.0;
    append_dim2_text(d, t);
    const int id = b.add(GCO_DIMENSION2, d, 1, realm);
    add_tag_attr(&b.block, id, "CN");
    return id;
  }
  // The font is compared with the one read in SetUp, before any writer ran. If a writer kept its
  // own font or UTF-8 mode, whatever is written next would inherit them.
  void expect_record_end() {
    EXPECT_EQ(font_pref(), saved_font);
    EXPECT_EQ(nxk_text_mode(), UF_TEXT_LOCALE);
  }
};

TEST_F(multibyte_notes, kanji_text_keeps_511_characters) {
  std::vector<int> pairs;
  // Each turn adds a pair, so there are 1200 codes but 600 characters, the number the message
  // reports.
  for (int i = 0; i < 600; ++i) pairs.insert(pairs.end(), {0x88, 0x9F});
  const int id = put({sub(pairs, "KANJI")});
  tag_t tag = 0;
  ASSERT_EQ(wr_kanji_note_ug(&b.block, b.block.count, id, -1, &tag), 0) << log();
  EXPECT_TRUE(logged("ERROR : Max length of Kanji string (512) exceeded (600) - truncated\n"));
  const std::vector<saved_note> notes = saved_notes(path("m.prt"));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(utf8_code_points(notes[0].rows[0]), std::vector<int>(511, 0x4E9C));
  EXPECT_EQ(notes[0].text_mode, UF_TEXT_UTF8);
  EXPECT_EQ(notes[0].mpi[88], font_of("kanji"));
  EXPECT_EQ(notes[0].mpi[30], 7);
  EXPECT_EQ(notes[0].name, "CN#1");
  expect_record_end();
}

TEST_F(multibyte_notes, kanji_pairs_odd_bytes_and_unknown_codes) {
  // 5 bytes: two characters; an unknown pair is left out and reported.
  const int id = put({sub({0x88, 0x9F, 0x81, 0x40, 0x41}, "KANJI"), sub({0x85, 0x40, 0x81, 0x5F}, "KANJI")});
  tag_t tag = 0;
  ASSERT_EQ(wr_kanji_note_ug(&b.block, b.block.count, id, -1, &tag), 0) << log();
  EXPECT_TRUE(logged("Error locating unicode for sjis '0x8540'\n"));
  const std::vector<saved_note> notes = saved_notes(path("m.prt"));
  ASSERT_EQ(notes.size(), 1u);
  // Both sub-texts share one row. The odd byte 0x41 and the unknown pair 0x85 0x40 leave no gap,
  // so three characters remain.
  EXPECT_EQ(utf8_code_points(notes[0].rows[0]), (std::vector<int>{0x4E9C, 0x3000, 0x5C}));
  // A drawing annotation keeps its view dependency.
  EXPECT_FALSE(called("uc6401"));
}

TEST_F(multibyte_notes, all_chinese_text_gives_rows_a_pitch_apart) {
  // Sub-texts one pitch (1.5 x 2) apart: one note of two rows, one pitch below the text.
  const int id = put({sub({1, 9}, "chinese", 96, 50, 40), sub({11}, "chinese", 96, 50, 37)});
  tag_t tag = 0;
  ASSERT_EQ(wr_chinese_note_ug(&b.block, b.block.count, id, -1, &tag), 0) << log();
  EXPECT_FALSE(logged("Non-chinese"));
  const std::vector<saved_note> notes = saved_notes(path("m.prt"));
  ASSERT_EQ(notes.size(), 1u);
  ASSERT_EQ(notes[0].rows.size(), 2u);
  EXPECT_EQ(utf8_code_points(notes[0].rows[0]), (std::vector<int>{0x3000, 0x3005}));
  EXPECT_EQ(utf8_code_points(notes[0].rows[1]), std::vector<int>{0x2015});
  EXPECT_DOUBLE_EQ(notes[0].origin[0], 50.0);
  // The note is placed by its bottom left, on the last row: 40 - 1 x 3 = 37. The first row then
  // stands at the text's own y of 40.
  EXPECT_DOUBLE_EQ(notes[0].origin[1], 37.0);
  EXPECT_EQ(notes[0].mpi[88], font_of("chinesef"));
  EXPECT_NEAR(notes[0].mpr[45], 0.5, 1e-12);  // width / height
  expect_record_end();
}

TEST_F(multibyte_notes, top_right_notes_move_back_by_their_length_and_down_by_a_height) {
  // Height 2, width 1, spacing 1.5. Chinese: space = 1.5 w - w, x -= 2 (w + space) - w.
  // Kanji: gap = (1.5 - 1.25) / 1.25 w, x -= 2 (w + gap) + w. Both: y -= h.
  gco::stxt* c = sub({1, 9}, "chinese", 96, 50, 40);
  gco::stxt* k = sub({0x88, 0x9F, 0x88, 0x9F}, "KANJI", 0, 50, 40);
  // The spacing must be set before put, which hands the sub-texts over to the record.
  c->params.inter_char_spacing = k->params.inter_char_spacing = 1.5;
  const int chinese = put({c}, 'd', 50, 40, 'r', 't');
  const int kanji = put({k}, 'd', 50, 40, 'r', 't');
  tag_t tag = 0;
  ASSERT_EQ(wr_chinese_note_ug(&b.block, b.block.count, chinese, -1, &tag), 0) << log();
  ASSERT_EQ(wr_kanji_note_ug(&b.block, b.block.count, kanji, -1, &tag), 0) << log();
  const std::vector<saved_note> notes = saved_notes(path("m.prt"));
  ASSERT_EQ(notes.size(), 2u);
  // With these numbers the Chinese note moves 2 x 1.5 - 1 = 2 to x 48, and the Kanji note below 2
  // x 1.2 + 1 = 3.4 to x 46.6.
  EXPECT_NEAR(notes[0].origin[0], 50 - (2 * 1.5 - 1), 1e-12);
  EXPECT_NEAR(notes[1].origin[0], 50 - (2 * 1.2 + 1), 1e-12);
  for (const saved_note& n : notes) EXPECT_NEAR(n.origin[1], 38.0, 1e-12);
  // Entity site 7 and the text justifications of the table.
  EXPECT_EQ(notes[1].mpi[10], 1);
  EXPECT_EQ(notes[1].mpi[40], 3);
}

TEST_F(multibyte_notes, a_long_chinese_text_keeps_132_characters) {
  // Chinese codes are not paired, so 140 codes are 140 characters, eight over the limit.
  const int id = put({sub(std::vector<int>(140, 1), "chinese", 96)});
  tag_t tag = 0;
  ASSERT_EQ(wr_chinese_note_ug(&b.block, b.block.count, id, -1, &tag), 0);
  EXPECT_TRUE(logged("Warning : GCO Chinese Text " + std::to_string(id) + " truncated to 132 Characters\n"));
  const std::vector<saved_note> notes = saved_notes(path("m.prt"));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(utf8_code_points(notes[0].rows[0]).size(), 132u);
}

// One sub-text in a font that is not Chinese is enough to give up the common note of rows. Each
// sub-text then becomes a note at its own position, in its own font.
TEST_F(multibyte_notes, mixed_model_text_gives_a_note_per_sub_text) {
  tag_t wcs = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
  const int id = put({sub({1}, "chinese", 96, 1, 2), sub({'A', '<'}, "latin", 3, 5, 6),
                      sub({9}, "chinese_KAN1", 96, 7, 8)},
                     'm');
  tag_t tag = 0;
  ASSERT_EQ(wr_chinese_note_ug(&b.block, b.block.count, id, -1, &tag), 0) << log();
  EXPECT_TRUE(logged("<WARNING> - Non-chinese text in chinese text string\n"));
  const std::vector<saved_note> notes = saved_notes(path("m.prt"));
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(utf8_code_points(notes[0].rows[0]), std::vector<int>{0x3000});
  EXPECT_EQ(notes[0].mpi[88], font_of("chinesef"));
  EXPECT_DOUBLE_EQ(notes[0].origin[0], 1.0);
  // The Latin note: NX drafting text, no kwq_latin font in the part (preference -1).
  EXPECT_EQ(notes[1].rows, std::vector<std::string>{"A$<"});
  EXPECT_EQ(notes[1].mpi[88], -1);
  // The Latin note gets no CN name and uses up no number, so the third note is CN#2.
  EXPECT_EQ(notes[1].name.rfind("ENT", 0), 0u);
  EXPECT_EQ(utf8_code_points(notes[2].rows[0]), std::vector<int>{0x3005});
  // This font name selects the kanji font for drawing, yet its codes still go through the Chinese
  // table: font 96, code 9 is 0x3005.
  EXPECT_EQ(notes[2].mpi[88], font_of("kanji"));
  EXPECT_EQ(notes[0].name, "CN#1");
  EXPECT_EQ(notes[2].name, "CN#2");
  for (const saved_note& n : notes) EXPECT_FALSE(n.view_dependent);
  tag_t now = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&now), 0);
  EXPECT_EQ(now, wcs);
  expect_record_end();
}

TEST_F(multibyte_notes, a_refused_note_still_gives_the_font_and_text_mode_back) {
  const int id = put({sub({1}, "chinese", 96)});
  // Notes are created with the font and text mode already switched, so a refusal here comes at the
  // point where leaving early would keep both changed.
  ASSERT_EQ(nxk_fault("UF_DRF_create_note", 1, 990008, 0), 0);
  tag_t tag = 0;
  EXPECT_EQ(wr_chinese_note_ug(&b.block, b.block.count, id, -1, &tag), -1);
  EXPECT_TRUE(logged("Error : Failure creating GCO Chinese Text " + std::to_string(id) + "\n"));
  EXPECT_EQ(run_status.write_status, 1);
  expect_record_end();
}

}  // namespace
