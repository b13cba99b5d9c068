// The graphics structure of written parts: record numbers and kinds, the viewport chain,
// display records and masks of view groups, view masks, name texts and the drawing and
// view table, read from the part file the writer main makes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/graphics_records.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/part_folder.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/espace.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "support/layout_check.h"
#include "testsupport/param_names.h"

namespace {

using namespace rezur_write;
using write_fixture::graphics_record;
using write_fixture::record_sub;
using bytes = std::vector<unsigned char>;

// The k-th 16-bit word, high byte first. If the data ends earlier the result is -1, which no word
// can be, so a short record fails the comparison instead of being read past its end.
int word(const bytes& b, size_t k) { return b.size() >= 2 * k + 2 ? b[2 * k] << 8 | b[2 * k + 1] : -1; }

// Owns its slots; copying is off because two copies would free the same ones.
struct graphics_block {
  gco_block block;
  graphics_block() { grow_gco_block(&block, 8); }
  ~graphics_block() { free_gco_block(&block); }
  graphics_block(const graphics_block&) = delete;
  graphics_block& operator=(const graphics_block&) = delete;
  int add(int id, int type, void* record) {
    if (block.count == block.capacity && grow_gco_block(&block, 8) != 0) return -1;
    const int i = block.count++;
    block.slots[i].id = id;
    block.slots[i].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    block.slots[i].record = record;
    return i;
  }
  void drawing(int id, const char* name, const std::vector<int>& view_ids) {
    add(id, GCO_DRAWING,
        create_drawing(1000, name, 1, 1.0, 0, 0, 420, 297, 1.0, static_cast<int>(view_ids.size()), view_ids.data(), 0,
                       nullptr, 0, nullptr, 0, 0));
  }
  // layer_count counts bits, 16 to each word of layer: a count of 16 goes with one word. By
  // default the view carries no mask.
  void view(int id, int number, const char* name, int layer_count = 0, const uint16_t* layer = nullptr) {
    add(id, GCO_VIEW,
        create_view(1600, name, number, 0, 0, 0, 10, 10, -1, 1, 2, 2, 5, 6, nullptr, layer_count, layer, 0, nullptr));
  }
};

class GraphicsRecords : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_rezur5 = 0;
    c4x_write_options = c4x_write_options_rec();
    std::tm t{};
    t.tm_year = 125;
    t.tm_hour = 9;
    c4x_set_clock(&t);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    rezur_read_test::TearDown();
  }
  // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and this function
  // has to return the path.
  std::string write(graphics_block& b, const char* name) {
    const std::string f = dir.file(name);
    EXPECT_EQ(wr_part_4x(f, &b.block, b.block.count), 0) << run_log();
    return f;
  }
  int kind_of(const std::string& f, int n) {
    int kind = -1;
    graphics_record(f, n, &kind);
    return kind;
  }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, GraphicsRecords, ::testing::Values(1, 2),
                         testsupport::precision_name);

TEST_P(GraphicsRecords, PartWithoutDrawingHasThirtyOneRecordsAndItsPlanes) {
  graphics_block b;
  b.add(5, GCO_POINT, create_point(100, 1, 2, 3));
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  b.add(6, GCO_ESPACE, create_espace(1800, "first", 0, 0, 0, 1, 1, 1, m));
  b.add(7, GCO_ESPACE, create_espace(1800, "top_plane#2", 0, 0, 0, 1, 1, 1, m));
  const std::string f = write(b, "nodraw");
  ASSERT_EQ(write_fixture::graphics_entry_count(f), 33);
  // The index is the record number, so entry 0 is unused. Numbers 24 and 31 have kind 0, being the
  // viewport chain, and the two espaces follow the 31 fixed records as 32 and 33 with kind 112.
  const int kinds[34] = {0,   100, 106, 107, 108, 108, 108, 108, 108, 108, 108, 108, 112, 112, 112, 112, 112,
                         112, 112, 102, 103, 106, 108, 109, 0,   108, 108, 104, 106, 108, 109, 0,   112, 112};
  for (int n = 1; n <= 33; ++n) EXPECT_EQ(kind_of(f, n), kinds[n]) << n;
  // The viewport chain: 24 has no predecessor, 31 follows 24.
  bytes e;
  graphics_record(f, 24, nullptr, &e);
  EXPECT_EQ(e[2] << 8 | e[3], 0);
  graphics_record(f, 31, nullptr, &e);
  EXPECT_EQ(e[2] << 8 | e[3], 24);
  // The root names the planes last to first, then the view and drawing.
  int kind = 0;
  const std::vector<record_sub> root = graphics_record(f, 1, &kind);
  ASSERT_GE(root.size(), 4u);
  EXPECT_EQ(root[0].code, 2304);
  EXPECT_EQ(word(root[0].data, 0), 112);
  EXPECT_EQ(prec() == 2 ? word(root[0].data, 3) : word(root[0].data, 2), 33);
  EXPECT_EQ(root[1].code, 32);
  EXPECT_EQ(word(root[1].data, 0), 11);  // "TOP-PLANE#2"
  // Two characters to a word, the first in the high byte, each with 128 added: 'T' and 'O' give
  // 212 x 256 + 207 = 54479. With 11 characters the sixth word of text is half filled.
  if (prec() == 1) {
    EXPECT_EQ(word(root[1].data, 1), ('T' + 128) * 256 + 'O' + 128);
    EXPECT_EQ(word(root[1].data, 5), ('E' + 128) * 256 + '#' + 128);
    EXPECT_EQ(word(root[1].data, 6), ('2' + 128) * 256);  // the odd count's fill is 0
  }
  // An empty text means the layout agrees. A block without a drawing is written with a drawing ISO
  // that holds the view VISO.
  EXPECT_EQ(write_fixture::check_part_layout(f, {prec(), 0, 1.0, {{"ISO", {"VISO"}}}}), "");
}

TEST_P(GraphicsRecords, SixteenViewsStartTwoGroups) {
  graphics_block b;
  std::vector<int> ids;
  std::vector<std::string> names;
  for (int k = 0; k < 16; ++k) {
    ids.push_back(300 + k);
    names.push_back("V" + std::to_string(k + 1));
  }
  b.drawing(40, "Sheet 1", ids);
  for (int k = 0; k < 16; ++k) b.view(ids[static_cast<size_t>(k)], k + 1, names[static_cast<size_t>(k)].c_str());
  const std::string f = write(b, "sixteen");
  // Drawing records from 19, views from 27: a group's first view takes 5 numbers, others 4.
  std::vector<int> v;
  // Gives 27, 32, 36 and so on up to 84, then 88 for the 16th view, which opens the second group
  // and takes five numbers again.
  for (int k = 0, at = 27; k < 16; ++k) {
    v.push_back(at);
    at += (k % 15 == 0) ? 5 : 4;
  }
  EXPECT_EQ(kind_of(f, v[0] + 3), 109);
  // A later view of a group has no group record; its fourth number, 35 here, is already the kind 0
  // one.
  EXPECT_EQ(kind_of(f, v[1] + 3), 0);
  EXPECT_EQ(kind_of(f, v[15] + 3), 109);
  int kind = 0;
  const std::vector<record_sub> d = graphics_record(f, v[15] + 2, &kind);
  ASSERT_EQ(kind, 108);
  ASSERT_GE(d.size(), 2u);
  EXPECT_EQ(d[1].code, 5280);
  // Word 3 differs by 16 between the groups, 785 here against 769 in the first. Word 4 goes by the
  // position inside the group: 16384 for this first view, 8192 for V2 as the second of its group.
  EXPECT_EQ(word(d[1].data, 3), 785);
  EXPECT_EQ(word(d[1].data, 4), 16384);
  const std::vector<record_sub> d1 = graphics_record(f, v[1] + 2, &kind);
  EXPECT_EQ(word(d1[1].data, 3), 769);
  EXPECT_EQ(word(d1[1].data, 4), 8192);
  std::vector<std::string> upper;
  for (const std::string& n : names) upper.push_back(n);
  EXPECT_EQ(write_fixture::check_part_layout(f, {prec(), 0, 1.0, {{"SHEET-1", upper}}}), "");
}

TEST_P(GraphicsRecords, ViewMasksNamesAndTheDrawingTable) {
  graphics_block b;
  b.drawing(40, "a.b_c", {301, 302, 303});
  const uint16_t layer[1] = {1};  // memory bytes 1, 0
  b.view(301, 1, "front view", 16, layer);
  b.view(302, 2, "top*x");
  b.view(303, 3, "iso");
  const std::string f = write(b, "masks");
  EXPECT_EQ(write_fixture::check_part_layout(f, {prec(), 0, 1.0, {{"A-B-C", {"FRONT-VIEW", "TOP-X", "ISO"}}}}), "");
  int kind = 0;
  const std::vector<record_sub> view = graphics_record(f, 27, &kind);
  ASSERT_EQ(kind, 104);
  std::vector<int> layer_words, entity_words;
  // Word 0 tells layer masks (1044) from entity masks, and word 1 holds the mask bits.
  for (const record_sub& s : view)
    if (s.code == 5536) (word(s.data, 0) == 1044 ? layer_words : entity_words).push_back(word(s.data, 1));
  ASSERT_EQ(layer_words.size(), 1u);
  EXPECT_EQ(layer_words[0], 32768);  // the word's bits reversed, as the view reader takes them
  ASSERT_EQ(entity_words.size(), 1u);
  // The view was given no entity mask, and it is written with all bits set.
  EXPECT_EQ(entity_words[0], 65535);
  // One drawing of three views: E = 5 entries, written as 32.
  const std::vector<record_sub> table = graphics_record(f, 3, &kind);
  ASSERT_EQ(kind, 107);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].code, 5152);
  // 320 bytes at precision 1, with five words to an entry, and 448 at precision 2, with seven.
  EXPECT_EQ(table[0].data.size(), 32u * 2 * (prec() == 2 ? 7 : 5));
  EXPECT_EQ(word(table[0].data, prec() == 2 ? 7 : 5), 2);  // the drawing's sequence number
  EXPECT_EQ(table[1].code, 5248);
  EXPECT_EQ(table[2].code, 5472);
}

// A view's layer and entity masks and its depth range read back as they were written, at a
// view scale other than 1 and a drawing of the part's units: the masks word for word (the
// reader takes layer 1 of the last word as absent), the depth range within its rounding.
TEST_P(GraphicsRecords, ViewMasksAndDepthRangeReadBack) {
  graphics_block b;
  b.drawing(40, "sheet", {301});
  // Neighbouring words differ, so a swapped or shifted word would show: layer cycles through FFFF,
  // FEFE and FDFD, while entity climbs from 1234 to F415 (hexadecimal) and stays within 16 bits.
  uint16_t layer[16], entity[16];
  for (int i = 0; i < 16; ++i) {
    layer[i] = static_cast<uint16_t>(0xFFFF - 0x0101 * (i % 3));
    entity[i] = static_cast<uint16_t>(0x1234 + 0x0F0F * i);
  }
  layer[15] = 0xFFFE;  // 65534: every layer of the last word but its first
  b.add(301, GCO_VIEW,
        create_view(1600, "front", 1, 40, 0, 0, 10, 10, -1e25, 1e25, 5, 5, 5, 6, nullptr, 256, layer, 256, entity));
  const std::string f = write(b, "depth");
  read_options.draft_mode = 2;
  read_mask_file("");  // the masks follow the draft mode: drawings and views are read
  ASSERT_EQ(read_rezur_part(f.c_str(), &block), 0) << run_log();
  const gco::view* v = nullptr;
  // Picked by name, in the capitals the name is written with, as the block read back may hold more
  // than this view.
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_VIEW && block.slots[i].record &&
        std::string(static_cast<const gco::view*>(block.slots[i].record)->name) == "FRONT")
      v = static_cast<const gco::view*>(block.slots[i].record);
  ASSERT_NE(v, nullptr) << run_log();
  EXPECT_EQ(v->scale.x, 5.0);
  const double rounding = prec() == 1 ? 1e-7 : 1e-12;  // reals of 32 or 64 bits
  // Compared as ratios, because a fixed tolerance means little at 1e25. A 32-bit real is rounded
  // by at most about 6e-8 of its value, which is within 1e-7.
  EXPECT_NEAR(v->zmin / -1e25, 1.0, rounding);
  EXPECT_NEAR(v->zmax / 1e25, 1.0, rounding);
  ASSERT_EQ(v->layer_mask_count, 256);
  ASSERT_EQ(v->entity_mask_count, 256);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(v->layer_mask[i], layer[i]) << i;
    EXPECT_EQ(v->entity_mask[i], entity[i]) << i;
  }
}

TEST_P(GraphicsRecords, NameTexts) {
  c4x_precision = prec();
  if (prec() == 1) {
    EXPECT_EQ(pack_name_words_4x("AB"), std::vector<int>({193 * 256 + 194}));
    // The length is passed because the literal would otherwise end at the NUL. That NUL stays 0,
    // without the 128, so A stands alone in its word.
    EXPECT_EQ(pack_name_words_4x(std::string("A\0B", 3)), std::vector<int>({193 * 256, 194 * 256}));
  } else {
    EXPECT_EQ(pack_name_words_4x("AB"), std::vector<int>({65, 66}));
    // One character to a word here, with a 0 added to make the count even.
    EXPECT_EQ(pack_name_words_4x("ABC"), std::vector<int>({65, 66, 67, 0}));
  }
  // Blank, &, *, the dot and the underscore become hyphens, while the slash stays.
  EXPECT_EQ(drawing_name_form_4x("a b&c*d.e_f/g"), "A-B-C-D-E-F/G");
  // Of the same characters only the blank and * are replaced in a view's name.
  EXPECT_EQ(view_name_form_4x("a b&c*d.e_f"), "A-B&C-D.E_F");
  // Here the underscore becomes a hyphen, but quote, @ and blank become *, and the name is cut at
  // 20 characters.
  EXPECT_EQ(cpl_name_form_4x("ab_c'd@e(9)Z very long name"), "AB-C*D*E(9)Z*VERY*LO");
}

}  // namespace
