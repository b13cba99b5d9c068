#include "dbio/src/rezur/write/record_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace rezur_write;

std::vector<unsigned char> bytes_of(const c4x_record_buffer& b) {
  return std::vector<unsigned char>(b.data, b.data + b.length);
}

TEST(RecordBuffer, WordsAndIntegersGoMostSignificantByteFirstAndTheBufferGrows) {
  c4x_record_buffer b;
  ASSERT_EQ(c4x_buffer_create(&b), 0);
  EXPECT_EQ(b.capacity, 8192);
  ASSERT_EQ(c4x_put_short(0x0FA3, &b), 0);
  ASSERT_EQ(c4x_put_int(-2, &b), 0);
  EXPECT_EQ(bytes_of(b), (std::vector<unsigned char>{0x0F, 0xA3, 0xFF, 0xFF, 0xFF, 0xFE}));
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(c4x_put_short(i, &b), 0);
  EXPECT_GE(b.capacity, b.length);
  EXPECT_EQ(b.data[6 + 2 * 4999], 4999 >> 8);
  EXPECT_EQ(b.data[7 + 2 * 4999], 4999 & 0xff);
  c4x_buffer_clear(&b);
  EXPECT_EQ(b.length, 0);
  EXPECT_EQ(b.data[0], 0);
  c4x_buffer_free(&b);
}

}  // namespace
