/*
 * Checks the byte layout that the entity writer produces, by comparing literal big-endian bytes
 * with what it appends to two list files, one holding record data and one holding 16-byte index
 * entries. A scratch part is made for a precision, an entity is opened, sub-records are added to
 * the part's buffer, and closing it writes the record and then its index entry. The writer calls
 * take no part argument, so they work on shared current state, and tests that change globals such
 * as the index limit put them back. Refused values and failed writes are checked through the
 * return code, the counters and the list sizes.
 */
#include "dbio/src/rezur/write/entity_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/matrix_table.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "gco/entity_header.h"
#include "support/write_fixture.h"

namespace {

using namespace rezur_write;
using write_fixture::scratch_part;
using bytes = std::vector<unsigned char>;

// A range past the end gives an empty result, so a list that is too short fails the comparison
// instead of being read out of bounds.
bytes slice(const bytes& b, size_t at, size_t n) {
  if (at + n > b.size()) return {};
  return bytes(b.begin() + at, b.begin() + at + n);
}

entity_header model_header(int layer = 7) {
  entity_header h;
  h.type = 1;
  h.layer = layer;
  h.realm = 'm';
  return h;
}

TEST(EntityRecords, FirstRecordsOfTheEntityDataAndTheMatrixTable) {
  {
    // The leading length counts 16-bit words including the header itself: 12 bytes give 6 here,
    // while the wider double-precision header makes 16 bytes and 8.
    scratch_part p(1);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.list_file(kLfRecords),
              (bytes{0x00, 0x06, 0x00, 0x00, 0x0F, 0xA3, 0x0C, 0x1C, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(p.part.record_words, 6);
    // One zero entry already occupies the index, which is why the first entity gets id 2 and entry
    // n starts at byte 16 * (n - 1).
    EXPECT_EQ(p.list_file(kLfIndex), bytes(16, 0));
  }
  scratch_part p(2);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.list_file(kLfRecords), (bytes{0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x0F, 0xA3,
                                            0x0C, 0x1C, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(p.part.record_words, 8);
}

TEST(EntityRecords, FirstEntityGetsIdTwoAtByteSixteenWithHeaderWordsTwelveAndTwo) {
  scratch_part p(1);
  ASSERT_TRUE(p.ok);
  dw_open_entity_4x();
  // Ten body words: one short sub-record of nine data words.
  const int nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(dw_srec1280(9, nine), 0);
  // The position already includes the header that is still to be written: 6 words in the data, 2
  // of header, then 1 frame word and 9 data words make 18.
  EXPECT_EQ(dw_record_position(), 6 + 2 + 10);
  const entity_header h = model_header(0x1234);
  ASSERT_EQ(dw_close_entity_4x(2, &h, 1, "AB1"), 2);
  EXPECT_EQ(p.part.index_count, 3);
  EXPECT_EQ(p.part.record_words, 18);
  const bytes lf2 = p.list_file(kLfRecords);
  // 0x0C is 2 header words plus 10 body words, 0x0002 is the entity id, and 0x0509 is 1280 + 9,
  // the sub-record type with its count added.
  EXPECT_EQ(slice(lf2, 12, 6), (bytes{0x00, 0x0C, 0x00, 0x02, 0x05, 0x09}));  // at word 6
  const bytes lf1 = p.list_file(kLfIndex);
  ASSERT_EQ(lf1.size(), 32u);
  // Layer's low byte, kind, form 1, record position 6, matrix 1, model, "AB1" = 18082, 0.
  EXPECT_EQ(slice(lf1, 16, 16), (bytes{0x34, 0x02, 0x00, 0x80, 0, 0, 0, 6, 0, 1, 0, 0, 0x46, 0xA2, 0, 0}));
}

TEST(EntityRecords, TagPacking) {
  int w[2];
  dw_pack_tag("AB1", w);
  // Three characters go into one 16-bit word in base 40: a blank is 0, digits are 1 to 10,
  // capitals 11 to 36. The highest code seen here, 37, still fits three times: 37 * 1641 = 60717.
  EXPECT_EQ(w[0], 11 * 1600 + 12 * 40 + 2);
  EXPECT_EQ(w[0], 18082);
  EXPECT_EQ(w[1], 0);
  dw_pack_tag("ab1", w);
  // Lower case is not folded to capitals; it shares code 37 with the hyphen tested below.
  EXPECT_EQ(w[0], 37 * 1600 + 37 * 40 + 2);
  dw_pack_tag("Z9 A-0XYZ", w);  // seventh character on ignored
  EXPECT_EQ(w[0], 36 * 1600 + 10 * 40 + 0);
  EXPECT_EQ(w[1], 11 * 1600 + 37 * 40 + 1);
  unsigned char e[16];
  dw_pack_mi(e, 3, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 100, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(slice(bytes(e, e + 16), 12, 4), bytes(4, 0));
}

TEST(EntityRecords, IndexEntryFlagsAndClasses) {
  unsigned char e[16];
  // Every flag set: a, b, c, usage 3, d, form 3, e, f, g 7.
  dw_pack_mi(e, 0xAB, 0x101, 1, 1, 1, 3, 1, 3, 1, 1, 7, 0x01020304, 0xFFFF, 1, 1, 0x11, "");
  EXPECT_EQ(bytes(e, e + 12), (bytes{0x01, 0xAB, 0xE7, 0xF7, 1, 2, 3, 4, 0xFF, 0xFF, 3, 0x11}));
  dw_pack_mi(e, 1, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  // The form number straddles two bytes: form 2 sets the lowest bit of byte 2, and form 1 sets the
  // top bit of byte 3, seen as 0x80 in the rows below.
  EXPECT_EQ(e[2], 0x01);
  EXPECT_EQ(e[3], 0x00);

  scratch_part p(2);
  ASSERT_TRUE(p.ok);
  c4x_gcf_data g;
  // This value comes back as 19 in byte 11 for the view and drawing classes only, so the global
  // has to point at g before the entities are closed.
  g.current_realm = 16 + 3;
  c4x_current_gcf_data = &g;
  struct row {
    char cls;
    int matrix;
    int sol, dim;
    int byte2, byte3, byte10, byte11;
  };
  const row rows[] = {
      {'v', 0, 0, 0, 0x00, 0x80, 2, 19},  // view-dependent: view flag, 16 + drawing position
      {'d', 0, 1, 0, 0x02, 0x90, 1, 19},  // drawing; a solid's part: flag e, usage 1
      {'m', 5, 1, 1, 0x02, 0xB0, 0, 0},   // dimensions refer to it: usage 3
      {'x', 5, 0, 0, 0x00, 0x80, 1, 0},   // other class with a matrix: drawing flag
      {'x', 0, 0, 0, 0x00, 0x80, 0, 0},
  };
  for (const row& r : rows) {
    entity_header h = model_header();
    h.realm = r.cls;
    // The solid and dimension states are globals read when the entry is made, so they are set
    // before the close and cleared after the loop.
    wrc4x_sol = r.sol;
    wrc4x_dim = r.dim;
    dw_open_entity_4x();
    const int id = dw_close_entity_4x(4, &h, r.matrix, nullptr);
    ASSERT_GT(id, 1);
    const bytes e16 = slice(p.list_file(kLfIndex), 16 * (id - 1), 16);
    ASSERT_EQ(e16.size(), 16u);
    EXPECT_EQ(e16[2], r.byte2) << r.cls;
    EXPECT_EQ(e16[3], r.byte3) << r.cls;
    EXPECT_EQ(e16[9], r.matrix) << r.cls;
    EXPECT_EQ(e16[10], r.byte10) << r.cls;
    EXPECT_EQ(e16[11], r.byte11) << r.cls;
  }
  wrc4x_sol = wrc4x_dim = 0;
  // Double-precision headers: 32-bit length (body + 4) and index number.
  const bytes lf2 = p.list_file(kLfRecords);
  // The first record fills 8 words, so the first entity starts at byte 16; its body is empty,
  // leaving a length of 4.
  EXPECT_EQ(slice(lf2, 16, 8), (bytes{0, 0, 0, 4, 0, 0, 0, 2}));
}

TEST(EntityRecords, SubRecordFramesShortBelowSixtyFourBytes) {
  for (int precision : {1, 2}) {
    scratch_part p(precision);
    ASSERT_TRUE(p.ok);
    dw_open_entity_4x();
    const int w31[31] = {};
    const int w32[32] = {};
    ASSERT_EQ(dw_srec2656(31, w31), 0);  // 62 bytes: one word
    ASSERT_EQ(dw_srec2656(32, w32), 0);  // 64 bytes: two words
    ASSERT_EQ(dw_srec2656(0, nullptr), 0);
    const bytes b = p.record_buffer();
    ASSERT_EQ(b.size(), 2u + 62 + 4 + 64 + 2);
    // Type codes are multiples of 32, so a count up to 31 fits in the low five bits of a single
    // frame word. From 32 words on, the type carries 32768 and the count takes a word of its own.
    EXPECT_EQ(slice(b, 0, 2), (bytes{0x0A, 0x7F}));                // 2656 + 31
    EXPECT_EQ(slice(b, 64, 4), (bytes{0x8A, 0x60, 0x00, 0x20}));   // 2656 + 32768, 32
    EXPECT_EQ(slice(b, 132, 2), (bytes{0x0A, 0x60}));
  }
}

TEST(EntityRecords, LineFonts) {
  scratch_part p(1);
  ASSERT_TRUE(p.ok);
  dw_open_entity_4x();
  ASSERT_EQ(dw_font_4x(1), 0);
  ASSERT_EQ(dw_font_4x(7), 0);
  EXPECT_EQ(dw_font_4x(8), -1);
  EXPECT_EQ(dw_font_4x(0), -1);
  const bytes b = p.record_buffer();
  // Font 1: kind 1, pattern 0 + 256, (5, 5) and (1, -1): 1 x 8192 + 8191.
  const int seg5_font1 = ((5 & 767) | 1280) * 32 + 1;
  const bytes font1 = {0x00, 0x64, 0x00, 0x01, 0x01, 0x00, static_cast<unsigned char>(seg5_font1 >> 8),
                       static_cast<unsigned char>(seg5_font1 & 0xFF), 0x3F, 0xFF};
  EXPECT_EQ(slice(b, 0, 10), font1);
  // Font 7: pattern 55, (5, 0): 1280 x 32 + 4, (1, 50), (0, 50), (2, 786): 16384 + 786, (0, 50).
  std::vector<int> words = {1, 55 + 256, 1280 * 32 + 4, 8192 + 50, 50, 16384 + 786, 50};
  bytes font7 = {0x00, 0x67};
  for (int w : words) font7.insert(font7.end(), {static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w)});
  EXPECT_EQ(slice(b, 10, font7.size()), font7);
}

// Rulings on 16-bit fields: a value that would wrap is refused and nothing is appended.
TEST(EntityRecords, SixteenBitFieldsRefuseToWrap) {
  {
    scratch_part p(2);
    ASSERT_TRUE(p.ok);
    dw_open_entity_4x();
    std::vector<int> words(65536, 7);
    EXPECT_EQ(dw_srec2656(65535, words.data()), 0);  // the largest length word
    const int length = p.part.record_buffer.length;
    // The frame takes two words, so 4 bytes precede the data; the refused calls below must leave
    // this length alone.
    EXPECT_EQ(length, 4 + 2 * 65535);
    EXPECT_EQ(dw_srec2656(65536, words.data()), -1);
    std::vector<double> reals(16384, 1.0);
    // A double takes four data words, so 16384 of them need 65536, one more than the length word
    // holds.
    EXPECT_EQ(dw_srec1184(16384, reals.data()), -1);  // 65536 data words of doubles
    EXPECT_EQ(p.part.record_buffer.length, length);
    // Double-precision records take 32-bit lengths: the long record closes.
    const entity_header h = model_header();
    EXPECT_EQ(dw_close_entity_4x(2, &h, 1, nullptr), 2);
    EXPECT_EQ(p.part.record_words, 8 + 4 + 2 + 65535);
  }
  {
    scratch_part p(1);
    ASSERT_TRUE(p.ok);
    dw_open_entity_4x();
    std::vector<int> words(32767, 1);
    // 2 header + 2 frame + 32763 data = 32767 words: the largest single-precision record.
    ASSERT_EQ(dw_srec2656(32763, words.data()), 0);
    const int length = p.part.record_buffer.length;
    // Even an empty sub-record needs a frame word, which would bring the record to 32768 words,
    // past the signed 16-bit limit. It is refused when appended, so the buffer can still be
    // closed.
    EXPECT_EQ(dw_srec2656(0, words.data()), -1);  // one word more
    EXPECT_EQ(p.part.record_buffer.length, length);
    const entity_header h = model_header();
    ASSERT_EQ(dw_close_entity_4x(2, &h, 1, nullptr), 2);
    const bytes lf2 = p.list_file(kLfRecords);
    EXPECT_EQ(slice(lf2, 12, 4), (bytes{0x7F, 0xFF, 0x00, 0x02}));
    // Matrix record numbers are words of the entry: a larger one writes nothing.
    dw_open_entity_4x();
    EXPECT_EQ(dw_close_entity_4x(2, &h, 65536, nullptr), -1);
    EXPECT_EQ(dw_close_entity_4x(2, &h, -1, nullptr), -1);
    EXPECT_EQ(dw_srec4704(5, 65536), -1);
    const int far[2] = {4, 70000};  // a pointer word cannot hold it
    // One pointer out of range refuses the whole sub-record, although the 4 before it would fit.
    EXPECT_EQ(dw_srec2304(40981, 0, 2, far), -1);
    EXPECT_EQ(p.part.record_buffer.length, 0);
    EXPECT_EQ(p.part.index_count, 3);
    EXPECT_EQ(p.list_file(kLfRecords).size(), lf2.size());
    EXPECT_EQ(p.list_file(kLfIndex).size(), 32u);
  }
}

TEST(EntityRecords, FullIndexKeepsTheRecordButWritesNoEntry) {
  scratch_part p(1);
  ASSERT_TRUE(p.ok);
  // The count is the next free id: it starts at 2 and reaches the limit of 3 after one entity, so
  // the second close finds no room.
  c4x_index_limit = 3;
  const entity_header h = model_header();
  dw_open_entity_4x();
  EXPECT_EQ(dw_close_entity_4x(2, &h, 1, nullptr), 2);
  dw_open_entity_4x();
  EXPECT_EQ(dw_close_entity_4x(2, &h, 1, nullptr), -1);
  EXPECT_EQ(p.part.index_count, 3);
  EXPECT_EQ(p.list_file(kLfIndex).size(), 32u);
  EXPECT_EQ(p.part.record_words, 6 + 2 + 2);  // the second record stays in the data
  c4x_index_limit = 65530;
}

TEST(EntityRecords, ShortWritesFail) {
  scratch_part p(1);
  ASSERT_TRUE(p.ok);
  const entity_header h = model_header();
  const int lf2 = p.part.handles[kLfRecords];
  // An invalid handle makes the data write fail; the word count must then stay at 6, since later
  // record positions are taken from it.
  p.part.handles[kLfRecords] = -1;
  dw_open_entity_4x();
  EXPECT_EQ(dw_close_entity_4x(2, &h, 1, nullptr), -1);
  EXPECT_EQ(p.part.record_words, 6);
  p.part.handles[kLfRecords] = lf2;
  const int lf1 = p.part.handles[kLfIndex];
  p.part.handles[kLfIndex] = -1;
  // The record list works again, so only the index write fails now, and id 2 is not used up.
  EXPECT_EQ(dw_close_entity_4x(2, &h, 1, nullptr), -1);
  EXPECT_EQ(p.part.index_count, 2);
  p.part.handles[kLfIndex] = lf1;
}

}  // namespace
