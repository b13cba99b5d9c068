// Mapping files read at writer start: layer, width and font tables, font aspects, font
// character maps and their application, the valid attribute list and the attribute maps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_mapping_files.h"
#include "gco/records/dimension2.h"
#include "gco/records/text.h"
#include "ug_tables_fixture.h"

namespace {

using mapping_test = ug_tables_test;

// Layer 5 is listed three times and ends at 9, so a later usable line replaces an earlier one.
// Layer 3 shows that text after the second number is ignored, and the tab before 8 shows that
// leading white space does not hide a row.
TEST_F(mapping_test, layer_map_ranges_overrides_and_pieces) {
  // The mapping lines checked below are looked for with QVL_DEBUG set, as in the other tests here
  // that expect such lines.
  set_env("QVL_DEBUG", "1");
  // A 300-character comment line: its second piece (from character 256) is a line of its own.
  const std::string long_line = "#" + std::string(254, 'x') + "7 8" + std::string(42, ' ');
  ug_layer_table t;
  // The long line has 1 + 254 = 255 characters before "7 8", so a reader taking 255 characters at
  // a time starts its next piece exactly at the 7. That piece no longer begins with "#" and maps
  // layer 7 to 8.
  t.file = file("lay.map", "# layer map\n5 300\n5 7\n5 9\n3 4 extra\nx 2\n-1 3\n2 2.5\n" + long_line +
                        "\n6 99999999999\n\t8 9x\n");
  ASSERT_EQ(read_layer_map(t), 0);
  // The whole table is walked, not just the listed layers, because a layer without a usable row
  // must keep its own number. Layer 6 is such a case: its target does not fit an int, so it stays
  // 6.
  for (int l = 0; l < kUgMapLayers; ++l) {
    // A number reads as far as it goes ("9x" is 9); one beyond an int is no number.
    const int want = l == 5 ? 9 : l == 3 ? 4 : l == 7 ? 8 : l == 8 ? 9 : l;
    EXPECT_EQ(t.value[l], want) << l;
  }
  EXPECT_TRUE(logged("<INFO> - Layer to layer mappings :-\n"));
  EXPECT_TRUE(logged("<INFO> - Layer '5' maps to layer '9'\n"));
  // Layer 1 keeps its own number, and no mapping line is written for it.
  EXPECT_FALSE(logged("Layer '1' maps"));
}

// Width tables start at -1 for "no width given", unlike the layer table, where an unlisted layer
// maps to itself. Both 0 and 256 are valid layers. Layer 1 must stay -1 although 257 is in the
// file: 257 cut to a byte would be 1.
TEST_F(mapping_test, width_and_font_maps) {
  set_env("QVL_DEBUG", "1");
  ug_layer_table w;
  w.file = file("w.map", "-1 1\n256 2\n257 1\n0 7\n10 1\n");
  ASSERT_EQ(read_layer_width_map(w), 0);
  EXPECT_EQ(w.value[256], 2);
  EXPECT_EQ(w.value[0], 7);
  EXPECT_EQ(w.value[10], 1);
  EXPECT_EQ(w.value[1], -1);
  // The names come from the stored width, not from the layer: 2 is Thin, 1 is Thick and 7 is
  // Original.
  EXPECT_STREQ(line_width_name(w.value[256]), "Thin");
  EXPECT_STREQ(line_width_name(w.value[0]), "Original");
  EXPECT_TRUE(logged("<INFO> - Layer '256' maps to width 'Thin'\n"));
  EXPECT_TRUE(logged("<INFO> - Layer '10' maps to width 'Thick'\n"));
  ug_layer_table f;
  f.file = file("f.map", "#\n4 3\n");
  ASSERT_EQ(read_layer_font_map(f), 0);
  EXPECT_EQ(f.value[4], 3);
  EXPECT_TRUE(logged("<INFO> - Layer '4' maps to linefont '3'\n"));
}

// Two kinds of failure are told apart. A path that does not exist clears the table's file name,
// while a path that exists but cannot be read keeps its name. In both cases the table holds its
// defaults.
TEST_F(mapping_test, missing_layer_file_is_not_in_force) {
  set_env("QV_LAY_MAP_FILE", path("none.map").c_str());
  set_env("QV_LAY_THICK_MAP_FILE", dir.c_str());  // a folder: exists, cannot be read
  set_env("QV_LAY_LFONT_MAP_FILE", file("f.map", "4 3\n").c_str());
  load_layer_mapping_files_ug(0);
  // An empty file name marks the table as not in force, and layer 5 still maps to 5.
  EXPECT_TRUE(ug_maps.layer_map.file.empty());
  EXPECT_EQ(ug_maps.layer_map.value[5], 5);
  EXPECT_TRUE(logged("Layer number mapping file '" + path("none.map") + "' does not exist or is not accessible\n"));
  // The folder passes the existence test and fails only when it is read, so its name remains while
  // the widths stay at -1.
  EXPECT_EQ(ug_maps.layer_width.file, dir);
  EXPECT_EQ(ug_maps.layer_width.value[5], -1);
  EXPECT_TRUE(logged("Error opening user specified line width mapping file (" + dir + ")\n"));
  // The font map is read in kwq mode only.
  EXPECT_TRUE(ug_maps.layer_font.file.empty());
  load_layer_mapping_files_ug(1);
  EXPECT_EQ(ug_maps.layer_font.value[4], 3);
}

// Two of the five data rows count. The row for font 3 begins with a space and is passed over, "x"
// is no number and "4" has no aspect. The return value is the number of entries held.
TEST_F(mapping_test, font_aspect_entries) {
  set_env("QVL_DEBUG", "1");
  std::vector<font_aspect_entry> t;
  EXPECT_EQ(read_font_aspect_map(file("a.map", "# aspects\n 3 1.5\n1 0.8\n2 1.25\nx 1\n4\n").c_str(), t), 2);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].font_id, 1);
  EXPECT_DOUBLE_EQ(t[0].aspect, 0.8);
  EXPECT_EQ(t[1].font_id, 2);
  EXPECT_DOUBLE_EQ(t[1].aspect, 1.25);
  EXPECT_TRUE(logged("<INFO> - Fontid '2' maps to aspect ratio '1.250000'\n"));
  // The same vector is passed again on purpose: a missing file must empty it, so no aspects from
  // the earlier read survive.
  EXPECT_EQ(read_font_aspect_map(path("none").c_str(), t), 0);
  EXPECT_TRUE(t.empty());
  EXPECT_TRUE(logged("Fontid aspect ratio mapping file '" + path("none") + "' does not exist or is not accessible\n"));
}

// The first map's variables carry no number; later ones end in _2, _3 and so on. A map whose file
// variable is unset is skipped and the rest close up, so the third map lands at index 1 and the
// count is 2, not 3.
TEST_F(mapping_test, font_char_maps_skip_unset_and_hold_ten) {
  set_env("QV_FONT_MAP_NUM", "3");
  set_env("QV_FONT_CHAR_MAP_FILE", file("m1", "* first\n 1 2\n65 66\n").c_str());
  set_env("QV_FONT_MAP_NAME", "3");
  set_env("QV_FONT_CHAR_MAP_FILE_2", nullptr);
  set_env("QV_FONT_MAP_NAME_2", "4");
  set_env("QV_FONT_CHAR_MAP_FILE_3", file("m3", "70 71\n72 73\n").c_str());
  set_env("QV_FONT_MAP_NAME_3", "5");
  std::vector<font_char_map> maps;
  int count = 0;
  ASSERT_EQ(read_font_char_maps(maps, &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0].font_name, "3");
  // Only 65 is left, because the row " 1 2" starts with a space and is not read as a pair.
  EXPECT_EQ(maps[0].from, std::vector<int>({65}));
  EXPECT_EQ(maps[1].font_name, "5");
  EXPECT_EQ(maps[1].to, std::vector<int>({71, 73}));
  EXPECT_TRUE(logged("Font char mapping file env 'QV_FONT_CHAR_MAP_FILE_2' not set\n"));
  EXPECT_TRUE(logged("<FONT> - Char mappings applicable to font '5'\n"));
  EXPECT_TRUE(logged("<FONT> - char mapped '72' to '73'\n"));

  // Twelve asked for: ten read, and the log says so.
  for (int k = 2; k <= 12; ++k) {
    // The files m1 and m3 written above are used again. The first map still has font name "3" and
    // map k has name k, so the tenth map held is the one named "10".
    set_env(("QV_FONT_CHAR_MAP_FILE_" + std::to_string(k)).c_str(), path("m3").c_str());
    set_env(("QV_FONT_MAP_NAME_" + std::to_string(k)).c_str(), std::to_string(k).c_str());
  }
  set_env("QV_FONT_MAP_NUM", "12");
  ASSERT_EQ(read_font_char_maps(maps, &count), 0);
  EXPECT_EQ(count, 10);
  ASSERT_EQ(maps.size(), 10u);
  EXPECT_EQ(maps[9].font_name, "10");
  EXPECT_TRUE(logged("Font char mapping count 12 is above the 10 maps held - only 10 are read\n"));

  // A missing file or one without entries ends the step.
  set_env("QV_FONT_MAP_NUM", "2");
  // An unset variable only skips its map, but a variable naming a missing file fails the whole
  // read. The first map is good and is still dropped, so a caller gets either a complete set or
  // none.
  set_env("QV_FONT_CHAR_MAP_FILE_2", path("none").c_str());
  EXPECT_EQ(read_font_char_maps(maps, &count), -1);
  EXPECT_TRUE(maps.empty());
  EXPECT_TRUE(logged("Font char mapping file '" + path("none") + "' does not exist or is not accessible\n"));
  // A comment, a blank line and a row with one column give no pair, which counts as a failure just
  // like a missing file.
  set_env("QV_FONT_CHAR_MAP_FILE_2", file("empty", "* nothing\n\nlone\n").c_str());
  EXPECT_EQ(read_font_char_maps(maps, &count), -1);
}

// A block with a point, a dimension holding three texts and a text record with one line. The stxt
// pointers refer to texts inside the dimension's record, so a test sees through them what a change
// to the block did.
struct font_apply_test : ug_tables_test {
  int dim = -1, txt = -1;
  gco::stxt* font3 = nullptr;
  gco::stxt* font4 = nullptr;
  gco::stxt* utf8 = nullptr;
  void SetUp() override {
    ug_tables_test::SetUp();
    // The point takes index 0, which puts the dimension at index 1 while its slot id is 3. The log
    // check on the gco id relies on the two being different.
    add_slot(70, GCO_POINT);
    dim = add_slot(3, GCO_DIMENSION2);
    auto* d = create_dimension2(0);
    auto* t = create_dim2_char_block(0);
    const int32_t codes[] = {65, 66, 67};
    for (gco::stxt** s : {&font3, &font4, &utf8}) {
      *s = create_dim2_text(0);
      ASSERT_EQ(set_stxt_codes(*s, 3, codes), 0);
      ASSERT_EQ(append_dim2_stxt(t, *s), 0);
    }
    font3->params.font_id = 3;
    font4->params.font_id = 4;
    // The third text is turned into UTF-8 after its codes were set, so its codes are compared with
    // a copy taken before the maps run, not with 65, 66, 67.
    ASSERT_EQ(set_stxt_utf8(utf8, "AB"), 0);
    ASSERT_EQ(append_dim2_text(d, t), 0);
    block.slots[dim].record = d;
    txt = add_slot(1, GCO_TEXT);
    auto* x = create_text(0);
    ASSERT_EQ(add_text_line(x, 3, codes), 0);
    x->font_id = 3;
    block.slots[txt].record = x;
  }
  // Returns a copy of the codes, so a result taken before a call can be compared with the text
  // after it.
  std::vector<int> codes_of(const gco::stxt* s) {
    return std::vector<int>(s->string->gco_chars, s->string->gco_chars + s->string->nchars);
  }
  // Reads the first line of the text record, the only one SetUp adds.
  std::vector<int> text_codes() {
    const auto* x = static_cast<gco::text*>(block.slots[txt].record);
    return std::vector<int>(x->string[0].gco_chars, x->string[0].gco_chars + x->string[0].nchars);
  }
};

// The first map turns 65, 66, 67 into 66, 67, 67: the new 66 is not looked up again in the same
// map. The second then turns both 67s into 68, giving 66, 68, 68. Font names are compared as
// numbers, so "03" applies to font 3.
TEST_F(font_apply_test, each_code_looked_up_once_per_map) {
  set_env("QVL_DEBUG", "1");
  std::vector<font_char_map> maps(2);
  maps[0] = {"3", {65, 66}, {66, 67}};
  maps[1] = {"03", {67}, {68}};  // font 3 too: sees the first map's output
  const std::vector<int> utf8_before(utf8->string->gco_chars, utf8->string->gco_chars + utf8->string->nchars);
  EXPECT_EQ(apply_font_char_maps(&block, maps, 2), 0);
  EXPECT_EQ(codes_of(font3), std::vector<int>({66, 68, 68}));
  EXPECT_EQ(codes_of(font4), std::vector<int>({65, 66, 67}));
  EXPECT_EQ(codes_of(utf8), utf8_before);
  EXPECT_EQ(text_codes(), std::vector<int>({66, 68, 68}));
  // The gco id (the slot's index), not its slot id.
  EXPECT_TRUE(logged("<FONT> - gco id 1, itext = 0, stxt = 0, nchar = 0 ('65' => '66')\n"));
  // A count below the maps held applies only the first.
  maps[0] = {"4", {65}, {90}};
  // Codes are changed in place, so this call starts from what the first one left.
  EXPECT_EQ(apply_font_char_maps(&block, maps, 1), 0);
  EXPECT_EQ(codes_of(font4), std::vector<int>({90, 66, 67}));
  EXPECT_EQ(codes_of(font3), std::vector<int>({66, 68, 68}));
}

// The step empties the valid attribute list even when the mode is off, so attribute tables have to
// be loaded after it. The codes change only with the mode on: 65, 66, 67 become 66, 67, 67.
TEST_F(font_apply_test, driver_step_in_kwq_mode_only) {
  set_env("QV_FONT_CHAR_MAP_FILE", file("m1", "65 66\n66 67\n").c_str());
  set_env("QV_FONT_MAP_NAME", "3");
  ug_maps.valid_attr_list = {"kept?"};
  load_font_char_maps_ug(&block, 0);
  EXPECT_TRUE(ug_maps.valid_attr_list.empty());
  EXPECT_EQ(codes_of(font3), std::vector<int>({65, 66, 67}));
  load_font_char_maps_ug(&block, 1);
  EXPECT_EQ(codes_of(font3), std::vector<int>({66, 67, 67}));
  EXPECT_EQ(ug_maps.font_maps.size(), 1u);
  // Without a font name the map is dropped and the held maps are emptied. Applying the old map
  // once more would have given 67, 67, 67, so the unchanged codes show that it did not run.
  set_env("QV_FONT_MAP_NAME", nullptr);
  load_font_char_maps_ug(&block, 1);
  EXPECT_TRUE(ug_maps.font_maps.empty());
  EXPECT_EQ(codes_of(font3), std::vector<int>({66, 67, 67}));
}

// A row needs a name and a type, so LONE is left out, and a row starting with a space is skipped.
// The type is logged in lower case whatever the file has. Reading stops at the line starting with
// "$", so AFTER is not taken.
TEST_F(mapping_test, valid_attr_list_ends_at_dollar) {
  set_env("QVL_DEBUG", "1");
  std::vector<std::string> list;
  ASSERT_EQ(read_valid_attr_list(file("v", "* c\n NOT real\nDIA Real\nLONE\n\nNAME text\n$ end\nAFTER text\n").c_str(), list), 0);
  EXPECT_EQ(list, std::vector<std::string>({"DIA", "NAME"}));
  EXPECT_TRUE(logged("<ATTR> - 'DIA' (real) added to valid attr list\n"));
  // A "$" on the first line leaves the list empty, and an empty list is a failure.
  EXPECT_EQ(read_valid_attr_list(file("v2", "$\nDIA real\n").c_str(), list), -1);
  EXPECT_EQ(read_valid_attr_list(path("none").c_str(), list), -1);
  EXPECT_TRUE(logged("Attr file '" + path("none") + "' does not exist or is not accessible\n"));
}

// The length and the date flag may be missing and are then 0. A length that is no number, as in
// the row for E, is also 0 and the row is kept. F has no target name and is dropped.
TEST_F(mapping_test, attr_map_optional_fields) {
  set_env("QVL_DEBUG", "1");
  attr_map t;
  ASSERT_EQ(read_attr_map(file("m", "* c\n skip me\nA B\nC D 12 1\nE NO_TRANSLATE x\nF\n").c_str(), t), 0);
  ASSERT_EQ(t.entries.size(), 3u);
  EXPECT_EQ(t.entries[0].to, "B");
  EXPECT_EQ(t.entries[0].max_len, 0);
  EXPECT_EQ(t.entries[0].is_date, 0);
  EXPECT_EQ(t.entries[1].max_len, 12);
  EXPECT_EQ(t.entries[1].is_date, 1);
  EXPECT_EQ(t.entries[2].max_len, 0);
  EXPECT_TRUE(logged("<ATTR> - attr 'C' mapped to 'D', max_len = 12, is DATE format\n"));
  EXPECT_TRUE(logged("<ATTR> - attr 'A' mapped to 'B', max_len = 0\n"));
  // The table still holds three entries here; a file without rows must clear them as well as
  // return -1.
  EXPECT_EQ(read_attr_map(file("e", "* only\n").c_str(), t), -1);
  EXPECT_TRUE(t.entries.empty());
  EXPECT_EQ(read_attr_map(path("none").c_str(), t), -1);
  EXPECT_TRUE(logged("Attr mapping file '" + path("none") + "' does not exist or is not accessible\n"));
}

// Both map files are good from the start, so what keeps them out is the valid list or the mode.
// They stay out with the list's variable unset, with the mode off and with a list file that does
// not exist; only the last call meets every condition.
TEST_F(mapping_test, attr_maps_only_after_a_valid_list_in_kwq_mode) {
  set_env("QVC_AUTOANN_ATTR_MAP", file("aa", "X Y\n").c_str());
  set_env("QVC_ATTR_MAP", file("am", "P Q\n").c_str());
  set_env("QVCDATAPROP", nullptr);
  load_attr_tables_ug(1);
  EXPECT_TRUE(ug_maps.autoann_map.entries.empty());
  set_env("QVCDATAPROP", file("v", "DIA real\n").c_str());
  load_attr_tables_ug(0);
  EXPECT_TRUE(ug_maps.valid_attr_list.empty());
  EXPECT_TRUE(ug_maps.attribute_map.entries.empty());
  set_env("QVCDATAPROP", path("none").c_str());
  load_attr_tables_ug(1);
  EXPECT_TRUE(ug_maps.autoann_map.entries.empty());
  // The file v was written for the mode-off call above and is named again here.
  set_env("QVCDATAPROP", path("v").c_str());
  load_attr_tables_ug(1);
  EXPECT_EQ(ug_maps.valid_attr_list, std::vector<std::string>({"DIA"}));
  ASSERT_EQ(ug_maps.autoann_map.entries.size(), 1u);
  EXPECT_EQ(ug_maps.attribute_map.entries.at(0).to, "Q");
  EXPECT_TRUE(logged("<ATTR> - AUTOANN attr mapping table '" + path("aa") + "'\n"));
  EXPECT_TRUE(logged("<ATTR> - ATTRIBUTE mapping table '" + path("am") + "'\n"));
}

}  // namespace
