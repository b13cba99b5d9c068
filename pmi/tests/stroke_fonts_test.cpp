// The stroked font mapping file, the data files, the font tables and the character codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gco/char_codes.h"
#include "pmi/stroke/stroke_fonts.h"
#include "stroke_test_support.h"

namespace {

using stroke_test::StrokeFontTest;

// One call of the loader with what it should give. A result of 0 adds one font to the store and -1
// adds none, in which case symbols is not looked at.
struct font_load {
  int font_id;
  // The wanted character codes, in ascending order in every case here, as the data file is
  // searched forward.
  std::vector<int> codes;
  int result;
  std::vector<int> symbols;  // kept glyphs when result is 0
};

// One row of the table test. The default font id and the table ids are checked for every row, so
// leaving them out means expecting 0 and an empty table. The other lists simply check nothing when
// empty. Designated initialisers must follow the order of these fields.
struct font_case {
  const char* name;
  const char* map;  // mapping file text; nullptr: no mapping file
  int inst = 1;     // QV_INST set
  std::vector<std::pair<std::string, std::string>> files = {};  // extra data files
  int default_id = 0;
  std::vector<int> table_ids = {};
  std::vector<font_load> loads = {};
  std::vector<std::pair<const char*, int>> font_ids = {};  // sub-text font name -> stroke font id
  std::vector<std::string> log_has = {};
  std::vector<std::string> log_lacks = {};
  // The marker for an unchecked lookup cannot be 0, because 0 is a real index: the first loaded
  // font.
  int find_id = 0, find_index = -2;  // find_loaded_font(find_id); -2 not checked
};

// The first line has 16 characters of entry and 1200 blanks, so a cut at 999 falls in the blanks
// and leaves a complete LONGNAME entry. SPURIOUS starts past the cut and must be dropped with the
// rest of its line, while OTHER on the next line must still be read.
std::string long_map_line() {
  // Past 999 characters the line's excess must not become a line of its own.
  return "LONGNAME ENGLISH" + std::string(1200, ' ') + "SPURIOUS KOREAN\nOTHER CHINESE\n";
}

std::string many_numbers_file() {
  std::string points;
  for (int i = 0; i < 550; ++i) points += "10 20 ";
  // The 2047-character cut falls in the blanks before "C66": no character 66 appears.
  return "2\nC65\n" + points + "\nC66\n1 2\nC9633\n10 20" + std::string(2100, ' ') + "C77 5 5\nC99999\n";
}

// KOREAN is font -2, CHINESE -3, JAPANESE -4 and ENGLISH -5; 1 is the built-in default. Without a
// map, or with only comments in it, the table gets all four languages, but a map whose lines are
// all invalid leaves it empty. A map without a DEFAULT line gives -5, while having no map gives 1.
// Table ids stand in the order of the map's entries, one for each language: ARIAL with an unknown
// language takes the later DEFAULT's -4 and so comes before GULIM's -2.
const font_case kCases[] = {
    {.name = "comment-only map: four default files, default -5",
     .map = "* only comments\n  indented comment\n",
     .default_id = -5,
     .table_ids = {-2, -3, -4, -5}},
    {.name = "no map: default 1, the 65/66/9633 span, built-in name starts",
     .map = nullptr,
     .default_id = 1,
     .table_ids = {-2, -3, -4, -5},
     .loads = {{-5, {65, 66, 9633}, 0, {65, 66, 9633}}},
     .font_ids = {{"Kanji", -4}, {"KOHGOTHIC", -2}, {"FangSong", -3}, {"mono821", -5}, {"Arial", 1}, {"", -1}},
     .log_has = {"Found START pos (65) for 1st char '65' at pos 33",
                 "Found END pos (9633) for last char '9633' at pos 95",
                 "ERROR: Font name 'Arial' unsupported - using default font"}},
    {.name = "single-word line: no entries, no table",
     .map = "ONEWORD\n",
     .default_id = -5,
     .table_ids = {},
     .loads = {{-5, {65}, -1, {}}},
     .log_has = {"ERROR: Invalid line (ONEWORD) in font map stroke file", "ERROR - no UTF8 font files read for font -5"}},
    {.name = "late DEFAULT gives the earlier unknown language its id",
     .map = "ARIAL UNKNOWNLANG\nGULIM KOREAN font_gulim.txt\nDEFAULT JAPANESE\n",
     .default_id = -4,
     .table_ids = {-4, -2},
     .loads = {{-4, {65, 9633}, -1, {}}, {-2, {65, 9633}, 0, {65, 9633}}},
     .font_ids = {{"Arial", -4}, {"Gulim", -2}},
     .log_has = {"font_mincho.txt' does not exist or is not accessible"}},
    {.name = "KAN and KANJIX match KANJI; KANA does not",
     .map = "KANJI JAPANESE\n",
     .default_id = -5,
     .table_ids = {-4},
     .font_ids = {{"KAN", -4}, {"kanjix", -4}, {"KANA", -1}}},
    {.name = "same language twice: the first entry's file",
     .map = "GULIM KOREAN font_gulim.txt\nBATANG KOREAN other.txt\n",
     .default_id = -5,
     .table_ids = {-2},
     .loads = {{-2, {65, 66, 9633}, 0, {65, 66, 9633}}}},
    {.name = "missing code: the next wanted code meets the same line",
     .map = nullptr,
     .default_id = 1,
     .table_ids = {-2, -3, -4, -5},
     .loads = {{-2, {65, 68, 69, 9633}, 0, {65, 69, 9633}}},
     .log_has = {"Could not find char '68' (3) in stroking file", "Processing char '69' (3)"}},
    {.name = "glyphs without strokes are dropped",
     .map = nullptr,
     .default_id = 1,
     .table_ids = {-2, -3, -4, -5},
     .loads = {{-2, {66, 67, 69}, 0, {66, 69}}, {-5, {32, 65, 9633}, 0, {65, 9633}}},
     .log_has = {"Previous char '67' (2) has no stroking data - ignoring",
                 "Previous char '32' (0) has no stroking data - ignoring"}},
    {.name = "find_loaded_font through DEFAULT",
     .map = "GULIM KOREAN font_gulim.txt\nDEFAULT KOREAN\n",
     .default_id = -2,
     .table_ids = {-2},
     .loads = {{-2, {65, 9633}, 0, {65, 9633}}},
     .find_id = -4,
     .find_index = 0},
    {.name = "QV_INST unset: no table, built-in default",
     .map = nullptr,
     .inst = 0,
     .default_id = 1,
     .table_ids = {},
     .loads = {{-5, {65, 9633}, -1, {}}},
     .log_has = {"ERROR : QV_INST not set", "ERROR - no UTF8 font files read\n"},
     .log_lacks = {"TMP"}},
    {.name = "a data file name that leaves the data folder is refused",
     .map = "EVIL KOREAN ../x.txt\nSLASH CHINESE a/b.txt\nBACK JAPANESE a\\b.txt\nGOOD ENGLISH\n",
     .default_id = -5,
     .table_ids = {-5},
     .font_ids = {{"EVIL", -1}, {"GOOD", -5}},
     .log_has = {"ERROR: Invalid line (EVIL KOREAN ../x.txt) in font map stroke file",
                 "ERROR: Invalid line (SLASH CHINESE a/b.txt)", "ERROR: Invalid line (BACK JAPANESE a\\b.txt)"}},
    {.name = "words over their limits are refused",
     .map = "SHORT ENGLISH a_data_file_name_too_long.txt\n",
     .default_id = -5,
     .table_ids = {},
     .log_has = {"ERROR: Invalid line (SHORT ENGLISH a_data_file_name_too_long.txt)"}},
    {.name = "a 1200-character map line keeps its first 999",
     .map = nullptr,  // written by the case's file list as font_map.txt
     .files = {{"font_map.txt", long_map_line()}},
     .default_id = -5,
     .table_ids = {-5, -3},
     .font_ids = {{"LONGNAME", -5}, {"SPURIOUS", -1}, {"OTHER", -3}},
     .log_has = {"ERROR : over-long line 1 in"}},
    {.name = "stroke line past 1000 numbers and a data line past 2047 characters",
     .map = "BIG ENGLISH big.txt\n",
     .files = {{"big.txt", many_numbers_file()}},
     .default_id = -5,
     .table_ids = {-5},
     .loads = {{-5, {65, 66, 77, 9633}, 0, {65, 66, 9633}}},
     .log_has = {"ERROR : over-long line 3 in", "ERROR : over-long line 7 in", "Could not find char '77'"}},
    {.name = "odd number count drops the unpaired number",
     .map = "ODD ENGLISH odd.txt\n",
     .files = {{"odd.txt", "2\nC65\n1 2 3\nC9633\n0 0 5 5\n"}},
     .default_id = -5,
     .table_ids = {-5},
     .loads = {{-5, {65, 9633}, 0, {65, 9633}}},
     .log_has = {"ERROR : odd count of numbers on line 3 in"}},
    {.name = "a count below 1",
     .map = "ZERO ENGLISH zero.txt\n",
     .files = {{"zero.txt", "0\nC65\n1 2\n"}},
     .default_id = -5,
     .table_ids = {-5},
     .loads = {{-5, {65}, -1, {}}},
     .log_has = {"Error - Java font file 'nchars = 0'"}},
};

// Joins the fixture's data folder, log and load helper with one row of the table.
class StrokeFontCases : public StrokeFontTest, public ::testing::WithParamInterface<font_case> {};

TEST_P(StrokeFontCases, MapTablesLoadsAndLookups) {
  const font_case& c = GetParam();
  // A bare file name is written into the data folder, whereas a name with the installation path
  // goes where it says.
  for (const auto& f : c.files) write_data(f.first, f.second);
  std::string map_path;
  // The row's own map text is written outside the data folder. A font_map.txt in the row's file
  // list replaces it as the map just below.
  if (c.map) map_path = write_data(inst_.path + "/font_map.txt", c.map);
  for (const auto& f : c.files)
    if (f.first == "font_map.txt") map_path = data_ + "/font_map.txt";
  // Unset only after the files are written and before the table is built, so that the build is
  // what meets the missing variable.
  if (!c.inst) unsetenv("QV_INST");

  build_font_file_table(map_path.empty() ? nullptr : map_path.c_str());
  EXPECT_EQ(stroke_fonts.default_font_id, c.default_id);
  std::vector<int> ids;
  for (const font_file_entry& e : stroke_fonts.font_file_table) {
    ids.push_back(e.font_id);
    // Searching backwards from position 0 tests for a prefix: every table entry must lie in the
    // stroked data folder, whatever the map file names.
    EXPECT_EQ(e.path.rfind(inst_.path + "/data/stroked_data/", 0), 0u) << e.path;
  }
  EXPECT_EQ(ids, c.table_ids);

  for (const font_load& l : c.loads) {
    // Loaded fonts add up over a row's loads, so the size before each call is what the growth is
    // measured against. The assertion also ensures that there is a last font to look at below.
    const size_t before = stroke_fonts.fonts.size();
    EXPECT_EQ(load(l.font_id, l.codes), l.result) << "font " << l.font_id;
    ASSERT_EQ(stroke_fonts.fonts.size(), before + (l.result == 0 ? 1 : 0));
    // All fonts are checked again after each load, not just the new one, so a load that damages an
    // earlier font is caught. An empty text means that no inconsistency was found.
    for (const stroke_font& f : stroke_fonts.fonts) EXPECT_EQ(check_stroke_font(f), "") << "font " << f.font_id;
    if (l.result == 0) {
      EXPECT_EQ(stroke_fonts.fonts.back().symbols, l.symbols);
    }
  }
  for (const auto& [name, id] : c.font_ids) {
    gco::stxt s;
    // Cuts the name to the size of the field and ends it with a zero; an empty name stays empty
    // and is expected to give -1.
    std::snprintf(s.params.font_name, sizeof s.params.font_name, "%s", name);
    EXPECT_EQ(get_stroke_font_id(&s), id) << name;
  }
  // This runs after the loads, because it searches the loaded fonts. In the row that uses it, font
  // -4 was not loaded, so the lookup goes to the DEFAULT font -2, found at index 0.
  if (c.find_index != -2) {
    EXPECT_EQ(find_loaded_font(c.find_id), c.find_index);
  }
  // Taken once at the end, so the expected parts may come from the table build, the loads or the
  // name lookups, such as the message for the unsupported 'Arial'.
  const std::string log = log_.str();
  for (const std::string& part : c.log_has) EXPECT_NE(log.find(part), std::string::npos) << part;
  for (const std::string& part : c.log_lacks) EXPECT_EQ(log.find(part), std::string::npos) << part;
}

INSTANTIATE_TEST_SUITE_P(Cases, StrokeFontCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<font_case>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // descriptive row names cannot be used. The index follows the row's
                           // place: a row inserted in the middle renumbers those after it.
                           return "case" + std::to_string(info.index);
                         });

// The glyph data as loaded: file value / 1000, strokes as cumulative point counts.
TEST_F(StrokeFontTest, LoadedGlyphKeepsTheFileStrokes) {
  build_font_file_table(nullptr);
  // The square is loaded too, so symbol 0 has a following symbol and the start tables can be read
  // at index 1.
  ASSERT_EQ(load(-2, {65, 9633}), 0);
  const stroke_font& f = stroke_fonts.fonts.back();
  // C65: "455 1000 91 45", "455 1000 818 45", "227 364 682 364".
  ASSERT_EQ(f.indexStartPerSymbol[1] - f.indexStartPerSymbol[0] - 1, 3);
  // Each symbol has one more entry than strokes, because its list begins with 0. Three strokes
  // take four entries, which is why 1 is subtracted above.
  EXPECT_EQ(std::vector<int>(f.fontIndices.begin(), f.fontIndices.begin() + 4), (std::vector<int>{0, 2, 4, 6}));
  EXPECT_DOUBLE_EQ(f.fontPoints[0], 0.455);
  // Points are stored as x, y pairs, so number 3 is the second point's y, 45 / 1000. Number 11 is
  // the y of the sixth and last point, 364 / 1000.
  EXPECT_DOUBLE_EQ(f.fontPoints[3], 0.045);
  EXPECT_DOUBLE_EQ(f.fontPoints[11], 0.364);
  // The next symbol starts at 12 because the offset counts numbers: six points of two each.
  EXPECT_EQ(f.pointStartPerSymbol[1], 12);
  EXPECT_EQ(f.symbol_offset, -1);
}

TEST_F(StrokeFontTest, MapReadPublishesEntriesAndDefault) {
  // Lower-case words are used on purpose: names and languages are expected back in capitals, and
  // the file name as written.
  const std::string path =
      write_data(inst_.path + "/m.txt", "* fonts\ngulim korean font_gulim.txt\nDEFAULT CHINESE\nDEFAULT mars\n");
  font_name_map map;
  int def = 0;
  ASSERT_EQ(read_stroked_font_map_file(path.c_str(), &map, &def), 0);
  EXPECT_EQ(def, -3);  // the last DEFAULT with a known language
  // DEFAULT lines are kept as entries like any other, so GULIM and the two DEFAULTs make three;
  // the comment line makes none.
  ASSERT_EQ(map.entries.size(), 3u);
  EXPECT_EQ(map.entries[0].font_name, "GULIM");
  EXPECT_EQ(map.entries[0].language, "KOREAN");
  EXPECT_EQ(map.entries[0].data_file, "font_gulim.txt");
  EXPECT_EQ(map.entries[1].has_data_file, 0);
  EXPECT_EQ(map.entries[2].font_id, -3);  // MARS is no language: the default id
  EXPECT_TRUE(log_.has("     :   font 'GULIM' mapped to 'KOREAN'"));
  const std::string comments = write_data(inst_.path + "/c.txt", "* only\n comments\n");
  // A file with nothing but comments counts as a failed read, yet the default is still set, to -5,
  // replacing the -3 from the call before.
  EXPECT_EQ(read_stroked_font_map_file(comments.c_str(), &map, &def), -1);
  EXPECT_EQ(def, -5);
  // The same map object is passed again, so entries of the first read must be gone after a
  // failure.
  EXPECT_EQ(read_stroked_font_map_file((inst_.path + "/none.txt").c_str(), &map, &def), -1);
  EXPECT_TRUE(map.entries.empty());
  EXPECT_TRUE(log_.has("does not exist or is not accessible"));
}

TEST_F(StrokeFontTest, DefaultFontWithoutDefaultEntryBecomesEnglish) {
  // The map has a font but no DEFAULT line, so the name and id must come from the ENGLISH
  // fallback.
  build_font_file_table(write_data(inst_.path + "/m.txt", "GULIM KOREAN\n").c_str());
  std::string name;
  int id = 0;
  get_default_font(&name, &id);
  EXPECT_EQ(name, "ENGLISH");
  EXPECT_EQ(id, -5);
  EXPECT_TRUE(log_.has("INFO : Default Font name set to 'ENGLISH'"));
  // Building again replaces the earlier map. Of two DEFAULT lines the run's default id takes the
  // last, -4, but get_default_font takes the first, -2, and logs both ids when they differ.
  build_font_file_table(write_data(inst_.path + "/m2.txt", "DEFAULT KOREAN\nDEFAULT JAPANESE\n").c_str());
  get_default_font(&name, &id);
  EXPECT_EQ(id, -2);  // the first DEFAULT entry, against the run's -4
  EXPECT_TRUE(log_.has("ERROR: Default font id mis-match ! (-4 -2)"));
}

TEST_F(StrokeFontTest, MapFileChoice) {
  // A marker text, so that a failed call can be seen to leave the path alone.
  std::string path = "unchanged";
  // The variable names a file that does not exist, so the choice passes on to the installation's
  // map, which has not been written yet either.
  setenv("QV_MAP_FONT_STROKED_FILE", (inst_.path + "/nowhere.txt").c_str(), 1);
  EXPECT_EQ(set_stroked_font_map_file(&path), -1);  // no installation map either
  EXPECT_TRUE(log_.has("but file does NOT EXIST"));
  // With the installation map in place the same call succeeds, although the variable still points
  // nowhere.
  const std::string inst_map = write_data("font_map.txt", "A ENGLISH\n");
  EXPECT_EQ(set_stroked_font_map_file(&path), 0);
  EXPECT_EQ(path, inst_map);
  const std::string own = write_data(inst_.path + "/own.txt", "A ENGLISH\n");
  // Both files exist now, and the one named by the variable wins.
  setenv("QV_MAP_FONT_STROKED_FILE", own.c_str(), 1);
  EXPECT_EQ(set_stroked_font_map_file(&path), 0);
  EXPECT_EQ(path, own);
  unsetenv("QV_MAP_FONT_STROKED_FILE");
  unsetenv("QV_INST");
  // The marker is put back, because the successful calls above overwrote it.
  path = "unchanged";
  EXPECT_EQ(set_stroked_font_map_file(&path), -1);
  EXPECT_EQ(path, "unchanged");
  EXPECT_TRUE(log_.has("ERROR : QV_INST not set"));
  EXPECT_FALSE(log_.has("TMP"));
}

TEST(CharCodes, UnicodeAndBuiltInFontTexts) {
  struct row {
    int code, unicode;
  };
  // -125 is character 131 read as a signed byte (131 - 256), so both must give 8960. 126 is the
  // last plain character kept as it is; 127, the control code 5 and the unmapped 134 become the
  // square 9633.
  for (const row& r : {row{32, 9633}, row{131, 8960}, row{-125, 8960}, row{65, 65}, row{126, 126}, row{127, 9633},
                       row{5, 9633}, row{196, 916}, row{134, 9633}}) {
    // Starts at a value no row expects, so a call that leaves it unset fails the check.
    int u = -1;
    EXPECT_EQ(gco_char_to_unicode(r.code, &u), 0);
    EXPECT_EQ(u, r.unicode) << r.code;
  }
  struct escape {
    int code;
    const char* text;
    int result;
  };
  // The text alone does not tell success: 200 and 128 both give "?", but only 200 returns -1.
  // Character 124 gives "!" in the plain font, and a real bar is reached through font 1, as for
  // -125.
  for (const escape& e : {escape{124, "!", 0}, escape{200, "?", -1}, escape{187, "(c)", 0}, escape{10, "\n", 0},
                          escape{65, "A", 0}, escape{128, "?", 0}, escape{5, "?", -1},
                          escape{167, "<c><F\x09>M", 0}, escape{173, "<F\x09><s>S", 0},
                          escape{145, "<F\x08>s<F\x08>r", 0}, escape{-125, "<F\x01>|", 0}}) {
    // The longest text here, for 145, is 10 characters and its end mark, so 12 bytes hold it. The
    // buffer is zeroed anew for each row, so nothing is left over from the row before.
    char text[12] = {0};
    EXPECT_EQ(gco_char_to_font_escape(e.code, text), e.result) << e.code;
    EXPECT_STREQ(text, e.text) << e.code;
  }
}

}  // namespace
