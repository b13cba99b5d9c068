// The site files of fonts: line-font to layer map, REZUR font names, the font-17 file
// (and the DIN row it replaces) and the font case file, as small temporary files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/text/font_maps.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "geometry/drafting/drawing_scale.h"
#include "testsupport/test_support.h"

namespace {

const char* const kFontVars[] = {"QV_FONT_MAP_FILE", "QV_REZUR_LINEFONT_TO_LAYER_FILE", "QV_REZUR_FONT_NAMES_FILE",
                                 "QVC_KWQ_FONT17", "QV_NO_MAP_MODEL_NFIG_LINES", "QV_NO_MAP_ALL_NFIG_LINES"};

class RezurFontMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_rezur_font_maps();
    for (const char* v : kFontVars) unsetenv(v);
    progress_log.name = dir.file("log.txt");
    ASSERT_EQ(open_progress_file(), 0);
  }
  void TearDown() override {
    for (const char* v : kFontVars) unsetenv(v);
    rezur_line_font_map = rezur_font_map();
    rezur_reading_figure_part = 0;
    reset_rezur_font_maps();
    reset_progress_log();
  }
  std::string log() {
    fflush(progress_log.file);
    return testsupport::read_file(progress_log.name);
  }
  // Writes the file and names it in the variable.
  std::string file_in(const char* var, const std::string& name, const std::string& content) {
    const std::string path = dir.file(name);
    testsupport::write_file(path, content);
    if (var) setenv(var, path.c_str(), 1);
    return path;
  }
  testsupport::scratch_dir dir;
};

int din_code(int c) {
  int code = 0;
  lookup_font_char(4, c, 17, nullptr, &code);
  return code;
}

}  // namespace

// Names are matched upper-cased; only the first entry of a name gets its number, a name
// the line-font map lacks keeps -1, and lines with a layer or number below -1 are passed
// over, as are comments and blank lines.
TEST_F(RezurFontMaps, LineFontLayerMapJoinsTheTwoFilesByName) {
  file_in("QV_FONT_MAP_FILE", "map.txt",
          "* line fonts\n"
          "solid,0\n"
          "DASHED , 2\n"
          "PHANTOM,-4\n"
          "\n"
          "centre,12\n");
  file_in("QV_REZUR_LINEFONT_TO_LAYER_FILE", "layers.txt",
          "* name;layer\n"
          "Dashed;20\n"
          "SOLID;10\n"
          "dashed;21\n"
          "phantom;30\n"
          "hidden;-2\n"
          "ghost;-1\n"
          "\n"
          "centre\n");
  ASSERT_EQ(read_linefont_layer_map(), 0);
  EXPECT_EQ(rezur_linefont_layers.count, 5);
  EXPECT_EQ(rezur_linefont_layers.layers, (std::vector<int>{20, 10, 21, 30, -1}));
  EXPECT_EQ(rezur_linefont_layers.line_fonts, (std::vector<int>{2, 0, -1, -1, -1}));
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(RezurFontMaps, LineFontLayerMapAccessFailures) {
  struct row {
    bool map_var, layer_var, layer_exists, map_exists;
    const char* first;
    const char* second;
  };
  const row rows[] = {
      {false, true, true, true, "Error in font mapping file access\n",
       "QV_FONT_MAP_FILE not set - no font mapping definitions available\n"},
      {true, false, true, true, "Error in linefont to layer mapping file access\n",
       "QV_REZUR_LINEFONT_TO_LAYER_FILE not set - no linefont to layer mapping definitions available\n"},
      {true, true, false, true, "Error in linefont to layer mapping file access\n", "cannot be opened\n"},
      {true, true, true, false, "Error in font mapping file access\n", "cannot be opened\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.first);
    run_status.read_status = 0;
    unsetenv("QV_FONT_MAP_FILE");
    unsetenv("QV_REZUR_LINEFONT_TO_LAYER_FILE");
    if (r.map_var)
      setenv("QV_FONT_MAP_FILE", r.map_exists ? file_in(nullptr, "m.txt", "A,1\n").c_str() : dir.file("none").c_str(), 1);
    if (r.layer_var)
      setenv("QV_REZUR_LINEFONT_TO_LAYER_FILE",
             r.layer_exists ? file_in(nullptr, "l.txt", "A;5\n").c_str() : dir.file("none").c_str(), 1);
    rezur_linefont_layers = rezur_linefont_layer_map();
    rezur_linefont_layers.count = 7;  // left as it was on failure
    const size_t before = log().size();
    EXPECT_EQ(read_linefont_layer_map(), -1);
    EXPECT_EQ(run_status.read_status, 1);
    EXPECT_EQ(rezur_linefont_layers.count, 7);
    const std::string added = log().substr(before);
    EXPECT_NE(added.find(r.first), std::string::npos) << added;
    EXPECT_NE(added.find(r.second), std::string::npos) << added;
  }
}

// 15 characters are stored whole, 16 are cut with the information line; a second name for
// an id is an error and the first stays; ids below 1 and lines without a name are passed
// over; the count is that of the accepted lines.
TEST_F(RezurFontMaps, FontNamesByIdCutAt15Characters) {
  file_in("QV_REZUR_FONT_NAMES_FILE", "names.txt",
          "* id name\n"
          "3 fifteenchars015\n"
          "5 sixteenchars0016\n"
          "3 other\n"
          "0 zero\n"
          "7\n"
          "2 greek extra words\n"
          "99999999999 huge\n");
  ASSERT_EQ(read_rezur_font_names(), 0);
  EXPECT_EQ(rezur_font_names.count, 4);
  ASSERT_EQ(rezur_font_names.names.size(), 6u);
  EXPECT_STREQ(rezur_font_name(3), "FIFTEENCHARS015");
  EXPECT_STREQ(rezur_font_name(5), "SIXTEENCHARS001");
  EXPECT_STREQ(rezur_font_name(2), "GREEK");
  EXPECT_STREQ(rezur_font_name(0), "");
  EXPECT_STREQ(rezur_font_name(6), "");
  EXPECT_STREQ(rezur_font_name(-1), "");
  const std::string text = log();
  EXPECT_NE(text.find("ERROR: REZUR font id (3) mapped twice (wake up!)"), std::string::npos) << text;
  EXPECT_NE(text.find("INFO :  Font name 'SIXTEENCHARS0016' truncated to 'SIXTEENCHARS001'"), std::string::npos)
      << text;
}

TEST_F(RezurFontMaps, FontNamesWithoutAFileGiveAnEmptyTable) {
  rezur_font_names.count = 3;
  EXPECT_EQ(read_rezur_font_names(), 0);  // variable unset
  EXPECT_EQ(rezur_font_names.count, 0);
  setenv("QV_REZUR_FONT_NAMES_FILE", dir.file("missing.txt").c_str(), 1);
  EXPECT_EQ(read_rezur_font_names(), 0);
  EXPECT_TRUE(rezur_font_names.names.empty());
  // A folder exists but does not open as a file of names.
  setenv("QV_REZUR_FONT_NAMES_FILE", dir.path.c_str(), 1);
  const int r = read_rezur_font_names();
  if (r == -1) {
    EXPECT_NE(log().find("Error opening user specified 'REZUR font names' file"), std::string::npos);
  }
}

// The file's values (low 8 bits) replace DIN's codes from 0 upwards; the rest keep theirs
// until the table is reset.
TEST_F(RezurFontMaps, Font17FileReplacesTheDinRow) {
  const int built_in_91 = din_code(91);
  const int built_in_65 = din_code(65);
  std::string content = "KWQ FONT 17 FILE version 2\n";
  for (int k = 0; k < 92; ++k) content += std::to_string(k == 91 ? 300 : k == 3 ? -1 : 200) + "\n";
  file_in("QVC_KWQ_FONT17", "f17.txt", content);
  ASSERT_EQ(read_kwq_font17_file(), 0);
  EXPECT_EQ(din_code(91), 300 & 0xff);
  EXPECT_EQ(din_code(3), 255);
  EXPECT_EQ(din_code(10), 200);
  EXPECT_EQ(din_code(65), 200);
  EXPECT_EQ(din_code(92), 214);  // past the file's values
  // Other rows are not touched.
  int code = 0;
  lookup_font_char(4, 91, 1, nullptr, &code);
  EXPECT_EQ(code, 91);
  const std::string text = log();
  EXPECT_NE(text.find("Note : QVC_KWQ_FONT17 file support activated"), std::string::npos);
  EXPECT_NE(text.find("Note : QVC_KWQ_FONT17 file only defines 92 values"), std::string::npos);
  reset_rezur_font_maps();
  EXPECT_EQ(din_code(91), built_in_91);
  EXPECT_EQ(din_code(65), built_in_65);
}

TEST_F(RezurFontMaps, Font17FileRefusals) {
  EXPECT_EQ(read_kwq_font17_file(), 0);  // unset: nothing done
  const int built_in = din_code(65);
  struct row {
    const char* content;  // null: no file
    const char* message;
  };
  const row rows[] = {
      {nullptr, ""},
      {"", "Failure to read QVC_KWQ_FONT17 header record\n"},
      {"KWQ FONT 16 FILE\n1\n", "File defined for QVC_KWQ_FONT17 does not have correct header\nExpecting : KWQ FONT 17 FILE\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    if (r.content)
      file_in("QVC_KWQ_FONT17", "bad.txt", r.content);
    else
      setenv("QVC_KWQ_FONT17", dir.file("absent.txt").c_str(), 1);
    const size_t before = log().size();
    EXPECT_EQ(read_kwq_font17_file(), -1);
    EXPECT_NE(log().substr(before).find(r.message), std::string::npos);
    EXPECT_EQ(din_code(65), built_in);
  }
}

// Flag 1 upper-cases the letters of its fonts' sub-texts, flag 2 changes nothing, and a
// flag outside 0-2 is an error and ignored.
TEST_F(RezurFontMaps, CaseFileUpperCasesFlaggedFontsOnly) {
  gco_block block;
  ASSERT_EQ(grow_gco_block(&block, 2), 0);
  block.count = 2;
  block.slots[1].id = 1001;
  block.slots[1].header = new entity_header;
  block.slots[1].header->type = GCO_DIMENSION2;
  gco::dimension2* d = create_dimension2(0);
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  const int fonts[] = {3, 4, 5, 9};
  for (int f : fonts) {
    gco::stxt* s = create_dim2_text(0);
    const int32_t codes[] = {'a', 'z', 'A', '1', '{', 132};
    set_stxt_codes(s, 6, codes);
    s->params.font_id = f;
    append_dim2_stxt(t, s);
  }
  append_dim2_text(d, t);
  block.slots[1].record = d;
  const std::string path = file_in(nullptr, "case.txt", "* id,flag\n3,1\n4,2\n5,7\n6\n");
  ASSERT_EQ(apply_font_case_file(&block, path.c_str()), 0);
  auto codes_of = [&](int k) {
    const gco::dim2_string* s = t->stxt[k]->string;
    return std::vector<int32_t>(s->gco_chars, s->gco_chars + s->nchars);
  };
  EXPECT_EQ(codes_of(0), (std::vector<int32_t>{'A', 'Z', 'A', '1', '{', 132}));
  for (int k = 1; k < 4; ++k) EXPECT_EQ(codes_of(k), (std::vector<int32_t>{'a', 'z', 'A', '1', '{', 132})) << k;
  EXPECT_NE(log().find("Error - Invalid case flag (7) for font id 5 - ignoring"), std::string::npos);
  free_gco_block(&block);
}

TEST_F(RezurFontMaps, CaseFileThatCannotBeRead) {
  gco_block block;
  EXPECT_EQ(apply_font_case_file(&block, nullptr), -1);
  EXPECT_NE(log().find("Error in font to case mapping file access\nQV_FONT_CASE_FILE not set"), std::string::npos);
  EXPECT_EQ(run_status.read_status, 1);
  const std::string missing = dir.file("nothing.txt");
  EXPECT_EQ(apply_font_case_file(&block, missing.c_str()), -1);
  EXPECT_NE(log().find("Error in font case mapping file access\nfile " + missing + " cannot be opened"),
            std::string::npos);
}

// The built-in table, then the loaded map: a number it lacks takes its lowest entry's
// target; in a figure part the two switches turn the map off for model curves or for all.
TEST_F(RezurFontMaps, CurveLineFonts) {
  const int table[][2] = {{0, 1}, {22, 2}, {80, 3}, {79, 4}, {23, 5}, {83, 6}, {55, 7}, {3, -1}, {99, -1}};
  for (const auto& row : table) EXPECT_EQ(map_rezur_line_font(row[0], 'm'), row[1]) << row[0];
  EXPECT_NE(log().find("Warning - REZUR Line Font number 3 is of unknown form. Mapped to default font"),
            std::string::npos);
  EXPECT_EQ(lookup_line_font(5), 1);  // no map

  rezur_line_font_map.count = 2;
  rezur_line_font_map.source_fonts = {1, 4};
  rezur_line_font_map.target_fonts = {9, 8};
  read_options.font_mapping = 1;
  EXPECT_EQ(map_rezur_line_font(4, 'm'), 8);
  EXPECT_EQ(map_rezur_line_font(22, 'd'), 9);
  EXPECT_NE(log().find("Curve font map 22 to 9"), std::string::npos);
  rezur_reading_figure_part = 1;
  setenv("QV_NO_MAP_MODEL_NFIG_LINES", "1", 1);
  EXPECT_EQ(map_rezur_line_font(22, 'm'), 2);
  EXPECT_EQ(map_rezur_line_font(22, 'd'), 9);
  setenv("QV_NO_MAP_ALL_NFIG_LINES", "1", 1);
  EXPECT_EQ(map_rezur_line_font(22, 'd'), 2);
  rezur_reading_figure_part = 0;
  EXPECT_EQ(map_rezur_line_font(22, 'd'), 9);
  read_options.font_mapping = 0;
  EXPECT_EQ(map_rezur_line_font(22, 'd'), 2);
}
