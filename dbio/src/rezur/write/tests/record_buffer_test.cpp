/*
 * Checks the growable byte buffer that records are appended to, and the two stored forms of a real
 * number. The first test takes one buffer through its life in order: create, append, reserve,
 * clear, refuse a negative request, free. The second holds the buffer writer, the plain array
 * writers and the readers to the same known bytes.
 */
#include "dbio/src/rezur/write/record_buffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"

namespace {

using namespace rezur_write;

// Copies the written length only, so spare capacity never enters a comparison.
std::vector<unsigned char> bytes_of(const c4x_record_buffer& b) {
  return std::vector<unsigned char>(b.data, b.data + b.length);
}

TEST(RecordBuffer, WordsIntegersAndGrowthInWholeSteps) {
  c4x_record_buffer b;
  ASSERT_EQ(c4x_buffer_create(&b), 0);
  EXPECT_EQ(b.capacity, 8192);
  ASSERT_EQ(c4x_put_short(0x10FA3, &b), 0);  // low 16 bits only
  ASSERT_EQ(c4x_put_int(-2, &b), 0);
  EXPECT_EQ(bytes_of(b), (std::vector<unsigned char>{0x0F, 0xA3, 0xFF, 0xFF, 0xFF, 0xFE}));
  // 8192 more bytes from length 6: ((6 + 8192) / 8192 + 1) * 8192.
  ASSERT_EQ(c4x_buffer_reserve(&b, 8192), 0);
  EXPECT_EQ(b.capacity, 16384);
  EXPECT_EQ(b.data[8191], 0);
  EXPECT_EQ(b.data[16383], 0);
  // These 10000 bytes end at 10006, inside the 16384 already held. The last value, 4999 or 0x1387,
  // lies at offsets 10004 and 10005 as 0x13, 0x87: high byte first.
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(c4x_put_short(i, &b), 0);
  EXPECT_EQ(b.data[6 + 2 * 4999], 4999 >> 8);
  EXPECT_EQ(b.data[7 + 2 * 4999], 4999 & 0xff);
  c4x_buffer_clear(&b);
  EXPECT_EQ(b.length, 0);
  EXPECT_EQ(b.data[0], 0);
  // Clearing wipes the old bytes as well as the length: this offset held 0x87.
  EXPECT_EQ(b.data[7 + 2 * 4999], 0);
  EXPECT_EQ(c4x_buffer_reserve(&b, -1), -1);
  c4x_buffer_free(&b);
}

TEST(RecordBuffer, RealsInBothPrecisions) {
  struct golden {
    double value;
    int precision;
    std::vector<unsigned char> bytes;
  };
  const golden cases[] = {
      {1.0, 1, {0x40, 0x80, 0x00, 0x00}},                          // the single 4.0
      {1.0, 2, {0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {2.5, 1, {0x41, 0x20, 0x00, 0x00}},                          // the single 10.0
      {2.5, 2, {0x40, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {-0.1, 1, {0xBE, 0xCC, 0xCC, 0xCD}},                         // 4 x float(-0.1)
  };
  for (const golden& g : cases) {
    c4x_record_buffer b;
    ASSERT_EQ(c4x_buffer_create(&b), 0);
    ASSERT_EQ(c4x_put_real_in(g.value, g.precision, &b), 0);
    EXPECT_EQ(bytes_of(b), g.bytes) << g.value << " precision " << g.precision;
    // The factor 4 of the single form changes only the float's exponent, so reading back gives
    // float(value) exactly; -0.1 must therefore be rounded to float before comparing.
    EXPECT_EQ(g.precision == 2 ? get_real_double(b.data) : get_real_single(b.data),
              g.precision == 2 ? g.value : static_cast<double>(static_cast<float>(g.value)));
    unsigned char arr[8];
    int pos = 0;
    if (g.precision == 2)
      put_real_double(g.value, arr, &pos);
    else
      put_real_single(g.value, arr, &pos);
    // The array writers must also advance pos by the bytes written, 4 or 8, or the lengths differ
    // here.
    EXPECT_EQ(std::vector<unsigned char>(arr, arr + pos), g.bytes);
    c4x_buffer_free(&b);
  }
}

}  // namespace
