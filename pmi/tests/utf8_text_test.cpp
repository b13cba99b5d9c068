/*
 * Checks UTF-8 decoding in its two steps: a lead byte gives the sequence's length, and that length
 * with the bytes gives the code. A table drives the valid sequences; the other tests cover unusual
 * lead bytes and refused lengths.
 */
#include <gtest/gtest.h>

#include "pmi/stroke/utf8_text.h"

namespace {

struct Seq {
  const char* name;
  unsigned char bytes[4];
  int length;
  // For the four-byte row this is 0xF600: 0x1F600 with bit 16 masked off.
  int code;
};

// The codes are the characters' own code points (low 16 bits for the 4-byte one).
const Seq kSeqs[] = {
    {"ascii A", {0x41}, 1, 0x41},
    {"e acute", {0xC3, 0xA9}, 2, 0xE9},
    {"diameter sign", {0xE2, 0x8C, 0x80}, 3, 0x2300},
    {"grinning face", {0xF0, 0x9F, 0x98, 0x80}, 4, 0x1F600 & 0xFFFF},
};

TEST(Utf8Text, SequencesDecodeToTheirCodePoints) {
  for (const Seq& s : kSeqs) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(utf8_sequence_length(s.bytes[0]), s.length);
    // No row expects -7, so a decoder that returned 0 without storing a code would fail.
    int code = -7;
    ASSERT_EQ(utf8_to_unicode(s.bytes, s.length, &code), 0);
    EXPECT_EQ(code, s.code);
  }
}

TEST(Utf8Text, BytesThatCannotLeadGetTheirFixedLengths) {
  EXPECT_EQ(utf8_sequence_length(0x85), 1);  // continuation byte: a one-byte special
  EXPECT_EQ(utf8_sequence_length(0xBF), 1);
  EXPECT_EQ(utf8_sequence_length(0xF8), 3);
  EXPECT_EQ(utf8_sequence_length(0xFF), 3);
  EXPECT_EQ(utf8_sequence_length(0xF7), 4);
  EXPECT_EQ(utf8_sequence_length(0xC0), 2);
}

TEST(Utf8Text, OtherByteCountsFailAndLeaveTheCode) {
  const unsigned char b[5] = {0x41, 0x42, 0x43, 0x44, 0x45};
  for (int n : {0, 5, -1}) {
    int code = 17;
    EXPECT_EQ(utf8_to_unicode(b, n, &code), -1);
    EXPECT_EQ(code, 17);
  }
}

}  // namespace
