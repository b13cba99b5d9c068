// NX fonts of annotation texts: the user mapping file and its refusals, the defaults and
// name rules of each font convention, and the font table additions with their fallback.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_seams.h"
#include "dbio/src/UG/drafting/dimensions/text_codes.h"
#include "dbio/src/UG/drafting/text/ug_text_fonts.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

// The mapping table is global and is filled from the file once, on first use. It is therefore
// reset before and after each test, and the three environment variables are unset so that the
// user's own settings do not choose a font. A test must name its mapping file before its first
// mapping call.
struct text_font_test : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    for (const char* v : {"QV_TFONT_FILE", "QV_DEFAULT_FONT", "QVL_TFONT_DEBUG"}) env(v, nullptr);
    reset_text_font_map();
  }
  void TearDown() override {
    reset_text_font_map();
    ug_fixture::TearDown();
  }
  // A mapping file named by the keyword.
  std::string map_file(const std::string& text) {
    const std::string f = path("fonts.map");
    // Binary mode keeps the line ends as written, which matters for the test line that ends in a
    // carriage return and newline.
    std::ofstream(f, std::ios::binary) << text;
    write_options.tfont_mapping = 1;
    write_options.tfont_file = f;
    return f;
  }
  // A running session with a new displayed part.
  void part() {
    start();
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &p), 0);
    // An object first, so that the font table is not the part's first object.
    tag_t point = 0;
    // The point takes the first object number, so the font table shows up as #2 in the recorded
    // calls and cannot be mistaken for whichever object comes first.
    ASSERT_EQ(nxk_make_object(p, UF_point_type, 0, &point), 0);
    // Setup calls are dropped here, so the recorded lists begin with the first call the mapping
    // makes.
    nxk_clear_calls();
  }
  // Maps with add 0, which returns 0 and needs no running session. The name is copied into a
  // writable buffer because some conventions lower-case the caller's text; a null name is passed
  // on as an empty string.
  static std::string nx_of(int font_id, const char* name = nullptr) {
    std::string buf = name ? name : "";
    std::string nx;
    EXPECT_EQ(map_text_font_ug(font_id, buf.data(), &nx, 0), 0);
    return nx;
  }
};

// Of the lines in the file four are stored, in file order: 12, 4, 7 and 9. Names are lower-cased,
// a tab separates as well as a blank, and words after the name are dropped. A target of 47
// characters is kept and one of 48 refused.
TEST_F(text_font_test, mapping_file_lines_are_stored_or_refused_with_their_warning) {
  // The rest of a line over 255 characters is not a line of its own.
  const std::string long_line = "7 slimfont" + std::string(250, ' ') + "8 greek";
  const std::string f = map_file(
      "# REZUR fonts\n"
      "12 Leroy\n"
      "abc blockfont\n"
      "31 leroy\n"
      "\n"
      "5\n"
      "12345678901234567890 leroy\n"
      "3 " + std::string(48, 'x') + "\n"
      "4 " + std::string(47, 'y') + "\n" + long_line + "\n"
      "9\tGREEK extra words\r\n");
  // The trace has to be on before the next line, since that first call reads the file and prints
  // the messages checked below.
  env("QVL_TFONT_DEBUG", "1");
  EXPECT_EQ(nx_of(12), "leroy");
  EXPECT_TRUE(logged("<FONT_INFO> - REZUR font id '12' mapped to 'leroy'\n")) << log();
  ASSERT_EQ(text_font_map.entries.size(), 4u);
  EXPECT_EQ(text_font_map.entries[1].target, std::string(47, 'y'));
  EXPECT_EQ(nx_of(7), "slimfont");
  // The 8 stands after 260 characters of the long line. If the overflow were read as a line, font
  // 8 would be greek and not its default lubalins.
  EXPECT_EQ(nx_of(8), "lubalins") << "the tail of the long line is no entry";
  EXPECT_EQ(nx_of(9), "greek");
  EXPECT_EQ(nx_of(3), "fastfont") << "a refused line leaves the default";
  const std::string l = log();
  for (const std::string& want :
       {"<FONT_INFO> - User specified font mapping file '" + f + "' via command line arg\n",
        "<FONT_INFO> - Processing font mapping file '" + f + "'....\n",
        "Warning - REZUR text font error in user supplied mapping file '" + f + "'\n"
        "        - non digit 'a' in cadds font id 'abc'\n        - line ignored\n",
        "Warning - REZUR numeric text font id supplied (31) in mapping file (" + f + ")\n"
        "          is greater than max allowable (29) - line ignored\n",
        std::string("Warning - Invalid line '' in supplied font file ignored\n"),
        std::string("Warning - Invalid line '5' in supplied font file ignored\n"),
        std::string("Warning - Invalid line '12345678901234567890 leroy' in supplied font file ignored\n"),
        "Warning - Invalid line '3 " + std::string(48, 'x') + "' in supplied font file ignored\n",
        std::string("User font mappings\n==================\nSource font --mapped to--> Target font\n"
                    "12               -->    leroy           \n"),
        "Warning - REZUR font id (8) not in mapping file (" + f + ")\n"})
    EXPECT_NE(l.find(want), std::string::npos) << want << "\nin\n" << l;
  EXPECT_EQ(l.find("# REZUR"), std::string::npos) << "comments are silent";
  // Refused lines are warnings only and leave the write status at 0.
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(text_font_test, the_file_is_read_once_and_stops_at_the_hundred_and_first_entry) {
  std::string text = "# many\n";
  for (int i = 0; i < 101; ++i) text += std::to_string(i % 29 + 1) + " font" + std::to_string(i) + "\n";
  const std::string f = map_file(text + "2 never\n");
  EXPECT_EQ(nx_of(1), "font0");
  EXPECT_EQ(text_font_map.entries.size(), 100u);
  EXPECT_TRUE(logged("Warning - Max no. of mapping fonts (100) in file (" + f + ") exceeded\n"
                     "        - Mapping beyond line 102 ignored\n"))
      << log();
  // Read once: a changed file and a second call change nothing, and nothing is printed again.
  std::ofstream(f, std::ios::binary) << "1 other\n";
  EXPECT_EQ(nx_of(1), "font0");
  const std::string l = log();
  // Equal first and last positions mean that the listing was not printed a second time.
  EXPECT_EQ(l.find("User font mappings"), l.rfind("User font mappings"));
}

TEST_F(text_font_test, rezur_numbers_take_the_defaults_and_kwq_its_own) {
  struct row {
    int font;
    const char* nx;
  } rows[] = {{1, "blockvar"}, {2, "full_leroy"}, {3, "fastfont"}, {4, "slimfont"},
              {5, "full_leroy"}, {6, "futura"}, {7, "lubalins"}, {8, "lubalins"},
              {9, "blockvar"}, {14, "greek"}, {15, "helvet"}, {16, "iso_font"},
              {17, "iso_font"}, {23, "iso_font"}, {24, "blockvar"}, {26, "full_leroy"},
              {29, "blockvar"}, {0, "blockvar"}, {30, "blockvar"}, {40, "blockvar"},
              {100, "blockvar"}, {-3, "blockvar"}};
  // No mapping file is set, so the built-in defaults answer. Numbers without a font of their own
  // here, among them 0, 30 and -3, fall back to blockvar.
  for (const row& r : rows) EXPECT_EQ(nx_of(r.font), r.nx) << r.font;
  EXPECT_FALSE(logged("not in mapping file")) << "no table, no warning";

  // KWQ: every call in convention 0, whatever the block's aux.
  read_options.kwq = 1;
  // Source 3 would normally let the name decide, so Helvetica would give helvet. With kwq on, the
  // name is passed over and number 40 takes the Latin default.
  ug_write_state.block_source = 3;
  EXPECT_EQ(nx_of(40, "Helvetica"), kwq_latin);
  // Numbers 96, 100 and 127 give chinesef, while 128 is past the range and takes the Latin default
  // again. Number 17 keeps its iso_font.
  EXPECT_EQ(nx_of(100), "chinesef");
  EXPECT_EQ(nx_of(96), "chinesef");
  EXPECT_EQ(nx_of(127), "chinesef");
  EXPECT_EQ(nx_of(128), kwq_latin);
  EXPECT_EQ(nx_of(17), "iso_font");
  // The variable takes effect without a reset of the map, and it replaces the fallback that number
  // 40 got a few lines above.
  env("QV_DEFAULT_FONT", "site_font");
  EXPECT_EQ(nx_of(40), "site_font");
  EXPECT_TRUE(logged("        - using default font (site_font)\n")) << log();
  EXPECT_TRUE(logged("        - using default mapping (iso_font)\n")) << log();
}

// Conventions 1 and 5 compare names with their case and leave the caller's text alone: DSUS is
// known and dsus is not. Conventions 3 and 7 lower-case the caller's buffer and accept longer
// names, such as LEROY2 for leroy. In convention 5 the file's kanj entry does not take KANJ, which
// stays kanji, and a name found nowhere is used as it is.
TEST_F(text_font_test, source_names_by_convention) {
  map_file("mysk sketchfont\nkanj leroy\n");
  struct row {
    int convention;
    const char* name;
    const char* nx;
    const char* name_after;  // the caller's name afterwards
  } rows[] = {
      {1, "DSUS", "leroy", "DSUS"},
      {1, "KANJI2", "kanji", "KANJI2"},
      {1, "dsus", "blockfont", "dsus"},
      {5, "KANJ", "kanji", "KANJ"},
      {5, "mysk", "sketchfont", "mysk"},
      {5, "Other", "Other", "Other"},
      {3, "Futura Bold", "futura", "futura bold"},
      {3, "ISO-3098", "iso_font", "iso-3098"},
      {3, "Full_Leroy", "full_leroy", "full_leroy"},
      {3, "LEROY2", "leroy", "leroy2"},
      {3, "GreekS", "greek", "greeks"},
      {3, "Helvetica", "helvet", "helvetica"},
      {3, "MyFont", "blockfont", "myfont"},
      {7, "ISO", "iso_font", "iso"},
  };
  for (const row& r : rows) {
    ug_write_state.block_source = r.convention;
    // A fresh copy for each row is needed because the mapping may write into the buffer, and that
    // change is checked below.
    char name[20];
    std::snprintf(name, sizeof name, "%s", r.name);
    std::string nx;
    EXPECT_EQ(map_text_font_ug(0, name, &nx, 0), 0);
    EXPECT_EQ(nx, r.nx) << r.convention << " " << r.name;
    EXPECT_STREQ(name, r.name_after) << r.convention << " " << r.name;
  }
  EXPECT_TRUE(logged("Warning - font (Other) not in mapping file (" + path("fonts.map") + ")\n")) << log();
  EXPECT_FALSE(logged("' mapped to '")) << "traces only with QVL_TFONT_DEBUG";
  // An empty value is enough to switch the trace on; what counts is that the variable is set.
  env("QVL_TFONT_DEBUG", "");
  ug_write_state.block_source = 5;
  EXPECT_EQ(nx_of(0, "mysk"), "sketchfont");
  EXPECT_TRUE(logged("<FONT_INFO> - Font 'mysk' mapped to 'sketchfont'\n")) << log();
  // Without a table a convention-5 name is used silently.
  reset_text_font_map();
  // Both keyword options are cleared after the reset, or the next call would read the mapping file
  // again and warn about the unknown name.
  write_options.tfont_mapping = 0;
  write_options.tfont_file.clear();
  ug_write_state.block_source = 5;
  // A new name is used because the log still holds the earlier warning for Other.
  EXPECT_EQ(nx_of(0, "Other2"), "Other2");
  EXPECT_FALSE(logged("font (Other2)"));
}

// A GCO file without its source's code (fennick's of a REZUR part) is of free names: a font
// with a number and no name is the REZUR font of that number, one without either blockfont.
TEST_F(text_font_test, a_number_without_a_name_in_free_names_is_a_rezur_font) {
  for (int convention : {10, 3}) {
    ug_write_state.block_source = convention;
    const struct {
      int font_id;
      const char* nx;
    } rows[] = {{1, "blockvar"}, {2, "full_leroy"}, {3, "fastfont"}, {40, "blockvar"}, {0, "blockfont"}};
    for (const auto& r : rows) EXPECT_EQ(nx_of(r.font_id), r.nx) << convention << " " << r.font_id;
    // The number 2 alone would give full_leroy, so helvet shows that a name comes before the
    // number.
    EXPECT_EQ(nx_of(2, "Helvetica"), "helvet") << "a name decides";
  }
  // The source name conventions keep their own rules.
  ug_write_state.block_source = 1;
  // In convention 1 a missing name gives blockfont even though number 2 has a default font.
  EXPECT_EQ(nx_of(2), "blockfont");
}

TEST_F(text_font_test, an_unopenable_file_leaves_the_defaults_without_the_error_flag) {
  const std::string missing = path("none.map");
  // Here the variable alone names the file; the keyword options are not set. Number 12 then gets
  // its default, blockvar.
  env("QV_TFONT_FILE", missing.c_str());
  EXPECT_EQ(nx_of(12), "blockvar");
  EXPECT_TRUE(logged("<FONT_INFO> - User specified font mapping file '" + missing +
                     "' via environment variable\n"))
      << log();
  EXPECT_TRUE(logged("Error opening user specified text font mapping file (" + missing + ")\n"
                     " No such file or directory - default mapping used\n"))
      << log();
  EXPECT_EQ(run_status.write_status, 0);
  EXPECT_TRUE(text_font_map.entries.empty());
}

TEST_F(text_font_test, adding_gives_the_table_position_and_falls_back_to_blockfont) {
  map_file("12 leroy\n13 nosuchfont\n");
  part();
  std::string nx;
  char none[1] = {0};
  // With add 1 the result is the font's position in the part's font table. Here blockfont has
  // position 1, so leroy becomes 2 and blockvar 3.
  EXPECT_EQ(map_text_font_ug(12, none, &nx, 1), 2);
  EXPECT_EQ(nx, "leroy");
  EXPECT_EQ(map_text_font_ug(1, none, &nx, 1), 3);
  EXPECT_EQ(nx, "blockvar");
  EXPECT_EQ(map_text_font_ug(12, none, &nx, 1), 2) << "present: the same position";
  const std::vector<std::string> adds = args_of("UF_UGFONT_add_font");
  // The repeated request for leroy reaches NX as well, making three calls: the position is asked
  // for each time and not remembered by the mapping.
  ASSERT_EQ(adds.size(), 3u);
  EXPECT_EQ(adds[0], "#2,leroy,2");
  EXPECT_EQ(adds[1], "#2,blockvar,3");
  // The font table is found through the displayed part: its objects of type 27 are cycled,
  // starting from tag 0.
  EXPECT_EQ(routines()[0], "UF_PART_ask_display_part");
  EXPECT_EQ(routines()[1], "UF_OBJ_cycle_objs_in_part");
  EXPECT_EQ(args_of("UF_OBJ_cycle_objs_in_part")[0], "part1,27,0");

  // A font NX refuses: the warning and blockfont.
  nxk_clear_calls();
  EXPECT_EQ(map_text_font_ug(13, none, &nx, 1), 1);
  EXPECT_EQ(nx, "blockfont");
  EXPECT_TRUE(logged("Warning - 'nosuchfont' font is not available - using 'blockfont'\n")) << log();
  // A recorded call shows a position only when the add succeeded, so the entry for nosuchfont ends
  // after the name.
  EXPECT_EQ(args_of("UF_UGFONT_add_font"),
            (std::vector<std::string>{"#2,nosuchfont", "#2,blockfont,1"}));
  EXPECT_EQ(run_status.write_status, 0);

  // blockfont refused too: the error line, the error flag and -1.
  nxk_clear_calls();
  // The fault makes both the add of leroy and the fallback add of blockfont fail, so two calls are
  // recorded. The name returned is still blockfont; the caller learns of the failure from the -1
  // and the write status.
  ASSERT_EQ(nxk_fault("UF_UGFONT_add_font", 1, NXK_ERR_NO_FONT, 1), 0);
  EXPECT_EQ(map_text_font_ug(12, none, &nx, 1), -1);
  EXPECT_EQ(nx, "blockfont");
  EXPECT_TRUE(logged("Warning - 'leroy' font is not available - using 'blockfont'\n")) << log();
  EXPECT_TRUE(logged("Error 990027 adding blockfont to FTE\n")) << log();
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(args_of("UF_UGFONT_add_font").size(), 2u);
}

// In convention 3 a name that matches no rule is first offered to NX in lower case. If NX takes
// it, that font is used; if not, the rules' answer blockfont is added without the warning for an
// unavailable font.
TEST_F(text_font_test, a_free_name_is_tried_as_a_font_of_its_own_first) {
  part();
  ug_write_state.block_source = 3;
  std::string nx;
  char name[20] = "MyFont";
  // The stand-in lacks it: blockfont, after the lower-cased name was tried.
  EXPECT_EQ(map_text_font_ug(0, name, &nx, 1), 1);
  EXPECT_EQ(nx, "blockfont");
  EXPECT_EQ(args_of("UF_UGFONT_add_font"), (std::vector<std::string>{"#2,myfont", "#2,blockfont,1"}));
  EXPECT_FALSE(logged("not available")) << "blockfont by the name rules is no fallback";
  // NX has it: the name itself at its position.
  nxk_clear_calls();
  ASSERT_EQ(nxk_answer("UF_UGFONT_add_font", {1}), 0);
  // The buffer is filled again because the call before changed it to lower case.
  std::snprintf(name, sizeof name, "MyFont");
  EXPECT_EQ(map_text_font_ug(0, name, &nx, 1), 2);
  EXPECT_EQ(nx, "myfont");
  EXPECT_EQ(args_of("UF_UGFONT_add_font"), (std::vector<std::string>{"#2,myfont,2"}));
  // A named rule's font is added without the try.
  nxk_clear_calls();
  std::snprintf(name, sizeof name, "Futura");
  // Position 3 follows from myfont having taken 2 just above. Futura matches a rule, so a single
  // add call is made.
  EXPECT_EQ(map_text_font_ug(0, name, &nx, 1), 3);
  EXPECT_EQ(args_of("UF_UGFONT_add_font"), (std::vector<std::string>{"#2,futura,3"}));
  // add 0 calls nothing.
  nxk_clear_calls();
  // With add 0 the result is 0 and no NX routine is called, even though a part with a font table
  // is open.
  EXPECT_EQ(map_text_font_ug(0, name, &nx, 0), 0);
  EXPECT_TRUE(nxk_calls().empty());
}


// The drafting text's font code takes the font's position in the part's table; the GCO
// name is not changed by the mapping.
TEST_F(text_font_test, a_texts_font_number_is_its_place_in_the_part_table) {
  map_file("12 leroy\n");
  part();
  const char name[] = "";
  // The name is a const array here, so the function must work without changing the caller's text.
  // The next line shows that a null name counts the same as an empty one.
  EXPECT_EQ(text_font_number_ug(12, name), 2);
  EXPECT_EQ(text_font_number_ug(12, nullptr), 2);
  EXPECT_EQ(args_of("UF_UGFONT_add_font")[0], "#2,leroy,2");
}

// The drafting text's size code measures against the part's own preferences, read afresh
// for each text.
TEST_F(text_font_test, a_texts_size_code_measures_against_the_parts_preferences) {
  dimtext::text_state keep;
  part();
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char radius[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, diameter[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  // The preferences are set as whole arrays, so they are read first and a single entry is changed;
  // the others go back as they were.
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, radius, diameter), 0);
  mpr[44] = 3.5;  // drafting-aid text height
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, radius, diameter), 0);
  // The text height 7.0 against the part's 3.5 gives the factor 2, written as <C2.000>.
  gco::stxt* s = dimtext::stxt("AB", 1, 0, 0, 0, 7.0);
  std::string out;
  EXPECT_EQ(text_control_codes_ug(s, 0, &out), 0);
  EXPECT_NE(out.find("<C2.000>"), std::string::npos) << out;
  // The shared preference copy now holds the part's value, filled in by the size code itself.
  EXPECT_EQ(ug_drf_prefs.mpr[44], 3.5);
  // Now 7.0 / 7.0 = 1, and a factor of one writes no size code. A preference copy kept from the
  // first call would still give 2 and fail the check.
  mpr[44] = 7.0;
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, radius, diameter), 0);
  EXPECT_EQ(text_control_codes_ug(s, 0, &out), 0);
  EXPECT_EQ(out.find("<C"), std::string::npos) << out;
  // The test owns the text piece and has to free it; the size code only reads it.
  free_dim2_stxt(&s);
}

}  // namespace
