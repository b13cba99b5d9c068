/*
 * Runs a float buffer and a short buffer through adding, reading, removing and clearing, and
 * compares counts, contents and order with values worked out by hand. Each test builds its own
 * buffer, so no state passes between tests. Reads outside the count answer -1, and the tests pair
 * them with getCount because the answer alone looks like a number.
 */
#include "framework/generic_buffers.h"

#include <gtest/gtest.h>

TEST(GenericFloatBuffer, NewBufferIsEmpty) {
  Generic_Float_Buffer b;
  EXPECT_EQ(b.getCount(), 0);
  EXPECT_EQ(b.getItem(0), -1.0f);
  EXPECT_TRUE(b.toArray().empty());
  EXPECT_EQ(b.clear(), 0);
}

TEST(GenericFloatBuffer, ValuesCrossBlockBoundariesInOrder) {
  // Small blocks exercise the same chaining as 1001 values in blocks of 1000.
  for (int size : {1000, 3}) {
    Generic_Float_Buffer b(size);
    // One value more than a block holds: with size 3, indexes 0 to 2 fill the first block and 1.5
    // at index 3 opens the second. Multiples of 0.5 this small are exact in float, so equality is
    // a fair check.
    const int n = size + 1;
    for (int i = 0; i < n; ++i) ASSERT_EQ(b.addTo((float)i * 0.5f), 1);
    EXPECT_EQ(b.getCount(), n);
    EXPECT_EQ(b.getItem(size), (float)size * 0.5f) << "the value after the first block";
    EXPECT_EQ(b.getItem(n), -1.0f);
    EXPECT_EQ(b.getItem(-1), -1.0f);
    std::vector<float> a = b.toArray();
    ASSERT_EQ((int)a.size(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(a[i], (float)i * 0.5f);
  }
}

TEST(GenericFloatBuffer, ClearStartsAgainAndKeepsWorking) {
  Generic_Float_Buffer b(2);
  // Five values in blocks of 2 span three blocks, so clear has a chain to drop; the three values
  // added later cross a boundary again.
  for (int i = 0; i < 5; ++i) b.addTo(7.0f);
  EXPECT_EQ(b.clear(), 1);
  EXPECT_EQ(b.getCount(), 0);
  EXPECT_EQ(b.getItem(0), -1.0f);
  EXPECT_EQ(b.addTo(3.0f), 1);
  EXPECT_EQ(b.addTo(4.0f), 1);
  EXPECT_EQ(b.addTo(5.0f), 1);
  EXPECT_EQ(b.getItem(2), 5.0f);
}

TEST(GenericFloatBuffer, FromTextTakesEveryField) {
  Generic_Float_Buffer b("1.5,2,abc");
  ASSERT_EQ(b.getCount(), 3);
  EXPECT_EQ(b.getItem(0), 1.5f);
  EXPECT_EQ(b.getItem(1), 2.0f);
  // A field without a number still takes its place, as 0, so later fields would keep their
  // positions.
  EXPECT_EQ(b.getItem(2), 0.0f);
  // Null and empty text append nothing and leave the three earlier values alone.
  b.fromText(nullptr);
  b.fromText("");
  EXPECT_EQ(b.getCount(), 3);
}

TEST(GenericShortBuffer, ListOperations) {
  Generic_Short_Buffer b;
  EXPECT_EQ(b.getItem(0), -1);
  EXPECT_EQ(b.countValue(3), 0);
  b.addTo(3);
  b.addTo(7);
  b.addTo(3);
  EXPECT_EQ(b.countValue(3), 2);
  EXPECT_EQ(b.removeLast(), 1);
  EXPECT_EQ(b.getCount(), 2);
  EXPECT_EQ(b.getItem(0), 3);
  EXPECT_EQ(b.getItem(1), 7);
  EXPECT_EQ(b.removeFirst(), 1);
  EXPECT_EQ(b.removeFirst(), 1);
  EXPECT_EQ(b.removeFirst(), 0);
  EXPECT_EQ(b.getCount(), 0);
  // The list is usable again after being emptied from either end.
  b.addToFront(-5);
  b.addTo(9);
  b.addToFront(-32768);
  EXPECT_EQ(b.getItem(0), -32768) << "values are sign-extended";
  EXPECT_EQ(b.getItem(1), -5);
  EXPECT_EQ(b.getItem(2), 9);
  EXPECT_EQ(b.removeLast(), 1);
  EXPECT_EQ(b.removeLast(), 1);
  EXPECT_EQ(b.removeLast(), 1);
  EXPECT_EQ(b.removeLast(), 0);
  b.addTo(1);
  EXPECT_EQ(b.getItem(0), 1);
}

TEST(GenericShortBuffer, FullListRefusesRatherThanWrapping) {
  Generic_Short_Buffer b;
  for (int i = 0; i < Generic_Short_Buffer::max_count; ++i) ASSERT_EQ(b.addTo(1), 1);
  EXPECT_EQ(b.addTo(2), 0);
  EXPECT_EQ(b.addToFront(2), 0);
  EXPECT_EQ(b.getCount(), 65535);
  // Zero matches show that neither refused call stored its value at either end.
  EXPECT_EQ(b.countValue(2), 0);
  b.clear();
  EXPECT_EQ(b.getCount(), 0);
  EXPECT_EQ(b.addTo(2), 1);
}
