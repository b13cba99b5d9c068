// The part's font table: made when first asked, fonts added by position, refusals, answers
// and faults, and its record in the part file.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using font_fixture = nx_fixture;

// The cycle starts from tag 0, so this gives the part's first font table. It uses an expectation,
// not an assertion, so after a failure the caller still gets a tag, which may be 0, and must check
// it where that matters.
tag_t font_table(tag_t part) {
  tag_t table = 0;
  EXPECT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_font_table_type, &table), 0);
  return table;
}

// Positions count from 1. A non-zero status becomes the text "(refused)", so callers check names
// and refusals with one string comparison. The name is copied into a string before UF_free
// releases the buffer.
std::string font_at(tag_t table, int position) {
  char* name = nullptr;
  if (UF_UGFONT_ask_font_name(table, position, &name) != 0) return "(refused)";
  std::string s = name;
  UF_free(name);
  return s;
}

TEST_F(font_fixture, a_part_has_blockfont_and_adds_installed_fonts_by_position) {
  tag_t part = 0;
  // Objects first, so that the table's tag is not the part's first object.
  ASSERT_EQ(UF_PART_new(path("f.prt").c_str(), UF_PART_metric, &part), 0);
  tag_t other = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &other), 0);
  const tag_t table = font_table(part);
  ASSERT_NE(table, 0);
  EXPECT_NE(table, other);
  // The cycle goes on from the tag passed in, so starting at the table asks for the one after it;
  // 0 marks the end.
  tag_t again = table;
  EXPECT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_font_table_type, &again), 0);
  EXPECT_EQ(again, 0) << "one table";
  EXPECT_EQ(font_table(part), table) << "asked again, the same table";

  int n = 0;
  EXPECT_EQ(UF_UGFONT_ask_number_of_fonts(table, &n), 0);
  // A new table is not empty: blockfont holds position 1, so the first font added gets 2.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(font_at(table, 1), "blockfont");

  int pos = 0;
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "leroy"), 0);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "kanji"), 0);
  EXPECT_EQ(pos, 3);
  // The third add finds leroy at 2 rather than making a position 4, which is why the count below
  // is 3 after four adds.
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "leroy"), 0);
  EXPECT_EQ(pos, 2) << "a font present gives its position";
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "blockfont"), 0);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(UF_UGFONT_ask_number_of_fonts(table, &n), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(font_at(table, 3), "kanji");

  // Refusals change nothing and give position 0.
  struct row {
    const char* name;
    int status;
  } rows[] = {{"nosuchfont", NXK_ERR_NO_FONT},
              {"Leroy", NXK_ERR_NO_FONT},  // names are exact
              {"", NXK_ERR_INVALID_ARG},
              {"two words", NXK_ERR_INVALID_ARG},
              {nullptr, NXK_ERR_INVALID_ARG}};
  for (const row& r : rows) {
    // With three fonts in the table 7 cannot be a position, so reading 0 afterwards shows that the
    // refused call itself wrote it.
    pos = 7;
    EXPECT_EQ(UF_UGFONT_add_font(table, &pos, r.name), r.status) << (r.name ? r.name : "null");
    EXPECT_EQ(pos, 0);
  }
  const std::string long_name(48, 'a');
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, long_name.c_str()), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_UGFONT_ask_number_of_fonts(table, &n), 0);
  EXPECT_EQ(n, 3);
  // Positions 1 to 3 are in use here: 0 and -1 lie below the range and 4 is the first one past it.
  for (int bad : {0, 4, -1}) EXPECT_EQ(font_at(table, bad), "(refused)") << bad;
  // The two refusals differ: a live object of another kind gives a wrong type, while the part's
  // own tag gives a bad tag.
  EXPECT_EQ(UF_UGFONT_add_font(other, &pos, "leroy"), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_UGFONT_ask_number_of_fonts(part, &n), NXK_ERR_BAD_TAG);
}

TEST_F(font_fixture, answers_and_faults_script_what_add_font_takes) {
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
  const tag_t table = font_table(part);
  int pos = 0;
  // An answer of 1 takes a font the stand-in lacks, for one call.
  ASSERT_EQ(nxk_answer("UF_UGFONT_add_font", {1}), 0);
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "myfont"), 0);
  EXPECT_EQ(pos, 2);
  // The answer was spent on myfont, so the next unknown name meets the ordinary check again.
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "otherfont"), NXK_ERR_NO_FONT);
  // 0 refuses an installed font not in the table, but a present one keeps its position.
  ASSERT_EQ(nxk_answer("UF_UGFONT_add_font", {0}), 0);
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "leroy"), NXK_ERR_NO_FONT);
  ASSERT_EQ(nxk_answer("UF_UGFONT_add_font", {0}), 0);
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "myfont"), 0);
  EXPECT_EQ(pos, 2);
  // One call takes one value here, so nxk_answer itself refuses a list of two.
  EXPECT_EQ(nxk_answer("UF_UGFONT_add_font", {1, 1}), NXK_ERR_INVALID_ARG);
  // The table holds 128 fonts.
  for (int i = 3; i <= NXK_MAX_FONTS; ++i) {
    ASSERT_EQ(nxk_answer("UF_UGFONT_add_font", {1}), 0);
    ASSERT_EQ(UF_UGFONT_add_font(table, &pos, ("f" + std::to_string(i)).c_str()), 0);
    ASSERT_EQ(pos, i);
  }
  // An answer of 1 does not get past a full table, yet a name already in it is still found, as
  // f128 shows next.
  ASSERT_EQ(nxk_answer("UF_UGFONT_add_font", {1}), 0);
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "one_more"), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "f128"), 0);
  EXPECT_EQ(pos, NXK_MAX_FONTS);
  // A fault refuses even blockfont.
  ASSERT_EQ(nxk_fault("UF_UGFONT_add_font", 1, NXK_ERR_NO_FONT, 0), 0);
  pos = 5;
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "blockfont"), NXK_ERR_NO_FONT);
  EXPECT_EQ(pos, 0);
  // The fault struck one call only: the same call now succeeds.
  EXPECT_EQ(UF_UGFONT_add_font(table, &pos, "blockfont"), 0);
  const std::string log = nxk_call_log_text();
  // The log names the table #1 and, on success, adds the position given. A refused call is logged
  // without a position, and the last word tells an answer from an injected fault.
  EXPECT_NE(log.find("UF_UGFONT_add_font(#1,myfont,2) -> 0 answered"), std::string::npos) << log;
  EXPECT_NE(log.find("UF_UGFONT_add_font(#1,blockfont) -> 990027 injected"), std::string::npos) << log;
}

TEST_F(font_fixture, the_table_is_saved_and_read_back_byte_identical) {
  const std::string file = path("t.prt");
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(file.c_str(), UF_PART_metric, &part), 0);
  tag_t point = 0;
  // The point is made first and takes id 1, so the table is object 2; the records searched for
  // below depend on this order.
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &point), 0);
  tag_t table = font_table(part);
  int pos = 0;
  ASSERT_EQ(UF_UGFONT_add_font(table, &pos, "iso_font"), 0);
  ASSERT_EQ(UF_UGFONT_add_font(table, &pos, "full_leroy"), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(file);
  EXPECT_NE(first.find("O 2 27 0 "), std::string::npos) << first;
  // The record holds the object id, the font count and then the names in order of position.
  EXPECT_NE(first.find("\nFONTS 2 3 blockfont iso_font full_leroy\n"), std::string::npos) << first;
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);

  nx_load_status st;
  ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
  // The table is asked for again because the tag held before the close belonged to the closed
  // part.
  table = font_table(part);
  EXPECT_EQ(font_at(table, 3), "full_leroy");
  int n = 0;
  EXPECT_EQ(UF_UGFONT_ask_number_of_fonts(table, &n), 0);
  EXPECT_EQ(n, 3);
  ASSERT_EQ(UF_PART_save(), 0);
  // Nothing was changed after opening, so a lost, added or reordered record would show up as a
  // difference in the text.
  EXPECT_EQ(read(file), first);

  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(file.c_str(), &recs, &fault), 0) << fault;
  bool seen = false;
  for (const nxk_prt_record& r : recs)
    if (r.kind == "FONTS") {
      seen = true;
      // The record's kind is kept apart from its fields, and the numbers stay text, so the id and
      // count are compared as strings.
      EXPECT_EQ(r.fields, (std::vector<std::string>{"2", "3", "blockfont", "iso_font", "full_leroy"}));
    }
  EXPECT_TRUE(seen);
}

TEST_F(font_fixture, bad_font_records_are_refused_with_their_line) {
  const std::string head =
      "NXKPRT 1\nPART 1 0.0254 0.5 4\nLAYERS 1 0\nDEFAULTS 1 0 0\n"
      "DISPLAY 1 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n"
      "O 1 2 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n"
      "G 1 POINT 0 0 3 0 0 0\n"
      "O 2 27 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n";
  struct row {
    std::string fonts;
    // Null means that the text must be read; otherwise this is a part of the message expected,
    // with its line number.
    const char* fault;
  } rows[] = {
      {"FONTS 2 2 blockfont leroy\n", nullptr},
      {"", nullptr},  // a table without its line is empty
      {"FONTS 2 1 blockfont\nA 2 1\"T\" i -3 0 5\n", nullptr},  // attributes follow it
      {"FONTS 2 0\n", "line 9: the font count"},
      {"FONTS 2 2 blockfont\n", "line 9: the font count does not match"},
      {"FONTS 2 1 blockfont leroy\n", "line 9: the font count does not match"},
      {"FONTS 2 2 leroy leroy\n", "line 9: font leroy repeated"},
      {"FONTS 2 1 blockfont \n", "line 9: an empty field"},
      {"FONTS 1 1 blockfont\n", "line 9: a font list that follows no object"},
      {"FONTS 2 1 " + std::string(48, 'x') + "\n", "line 9: a font name is not valid"},
      {"FONTS 2 1 bl\x01ock\n", "line 9: a font name is not valid"},
      {"FONTS 2 1 blockfont\nFONTS 2 1 leroy\n", "line 10: a second payload"},
      {"FONTS 2 999999999999 a\n", "line 9: the font count"},
  };
  for (const row& r : rows) {
    std::vector<nxk_prt_record> recs;
    std::string fault;
    const int s = nxk_read_part_text(head + r.fonts + "END\n", &recs, &fault);
    if (!r.fault) {
      EXPECT_EQ(s, 0) << r.fonts << fault;
    } else {
      EXPECT_EQ(s, NXK_ERR_BAD_PART_FILE) << r.fonts;
      EXPECT_NE(fault.find(r.fault), std::string::npos) << r.fonts << " gave " << fault;
    }
  }
  // A font list on a point.
  std::vector<nxk_prt_record> recs;
  std::string fault;
  const std::string on_point =
      "NXKPRT 1\nPART 1 0.0254 0.5 4\nLAYERS 1 0\nDEFAULTS 1 0 0\n"
      "DISPLAY 1 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n"
      "O 1 2 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\nFONTS 1 1 blockfont\nEND\n";
  EXPECT_EQ(nxk_read_part_text(on_point, &recs, &fault), NXK_ERR_BAD_PART_FILE);
  EXPECT_NE(fault.find("line 7: a font list on an object that is no font table"), std::string::npos) << fault;
}

}  // namespace
